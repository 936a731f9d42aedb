/*
 * Holds the tuning values of one simulated body and loads them from any of seven block layouts.
 * Read collects the fields in locals and assigns the members only after everything was read within
 * the block, then may pass an old collision mask up to the owning template. The inverse mass and
 * inertia are not part of the data: they keep their values until the template derives them from
 * mass, flags and shape.
 */
#include "engine/physics/controllers/eSimulatedControllerConfig.h"

#include "core/files/cReadBlock.h"
#include "engine/physics/controllers/ePhysicsControllerTemplate.h"

SNOW_DEFINE_ABSTRACT_TYPE(eSimulatedControllerConfig, ePhysicsControllerConfig, 574)

eSimulatedControllerConfig::eSimulatedControllerConfig(cBase* owner)
    : ePhysicsControllerConfig(owner), m_fMass(1.0f), m_fLinearDamping(1.0f), m_fAngularDamping(1.0f),
      m_fLinearDampingInFluid(0.98f), m_fAngularDampingInFluid(0.96f), m_fDrag(0.25f), m_fVerticalDrag(0.25f),
      m_fBuoyancy(1.3f), m_nFlags(0), m_fInvMass(0.0f), m_invInertia(0.0f, 0.0f, 0.0f)
{
    // The initializer passes only x, y and z, so the fourth component gets its value here.
    m_invInertia.w = 0.0f;
}

// Takes over the derived inverses as well, so the copy moves, or stays immovable, like its source
// without being derived again.
eSimulatedControllerConfig& eSimulatedControllerConfig::operator=(const eSimulatedControllerConfig& other)
{
    ePhysicsControllerConfig::operator=(other);
    m_fMass = other.m_fMass;
    m_fLinearDamping = other.m_fLinearDamping;
    m_fAngularDamping = other.m_fAngularDamping;
    m_fLinearDampingInFluid = other.m_fLinearDampingInFluid;
    m_fAngularDampingInFluid = other.m_fAngularDampingInFluid;
    m_fDrag = other.m_fDrag;
    m_fVerticalDrag = other.m_fVerticalDrag;
    m_fBuoyancy = other.m_fBuoyancy;
    m_nFlags = other.m_nFlags;
    m_fInvMass = other.m_fInvMass;
    m_invInertia = other.m_invInertia;
    return *this;
}

bool eSimulatedControllerConfig::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 7);
    const unsigned int version = block.GetVersion();
    if (version < 1 || version > 7) {
        block.Skip();
        return false;
    }
    // The name is read straight into the member, unlike the fields below, so the old one is kept
    // to be put back if a later read fails.
    const cName name = m_name;
    if (!ReadNameBlock(file, &m_name)) {
        block.Skip();
        return false;
    }
    // Read into locals so that a block that ends early leaves the configuration as it was.
    float mass = 0.0f;
    float linear = 0.0f;
    float angular = 0.0f;
    // Starts from the current value because blocks before version 4 do not carry it; on a fresh
    // configuration such a block leaves 0.98. The fluid angular damping and the vertical drag work
    // the same way.
    float linearInFluid = m_fLinearDampingInFluid;
    float angularInFluid = m_fAngularDampingInFluid;
    float drag = 0.0f;
    float verticalDrag = m_fVerticalDrag;
    float buoyancy = 0.0f;
    unsigned int mask = 0;
    unsigned int flags = 0;
    bool ok = block.Read(mass) && block.Read(linear) && block.Read(angular);
    if (ok && version >= 4) {
        ok = block.Read(linearInFluid) && block.Read(angularInFluid);
    }
    ok = ok && block.Read(drag);
    if (ok && version >= 4) {
        ok = block.Read(verticalDrag);
    }
    ok = ok && block.Read(buoyancy);
    // Version 6 carries both the mask and the flag word, in that order; older versions have only
    // the mask, version 7 only the flags.
    if (ok && version <= 6) {
        ok = block.Read(mask);
    }
    if (ok && version >= 6) {
        ok = block.Read(flags);
    } else if (ok) {
        // Older blocks carry one byte per flag, in this order; any nonzero byte sets its flag.
        struct FlagByte
        {
            unsigned int minVersion;
            unsigned int flag;
        };
        static constexpr FlagByte kBytes[] = {
            {2, kFlagRecordContacts}, {2, kFlagReportsNonSolid}, {3, kFlagNoRotation},
            {5, kFlagInfiniteMass},   {4, kFlagSplitDrag},
        };
        // The table follows the order of the bytes in the data, not the versions. Version 3 reads
        // three bytes, and 1, 0, 1 give 0x001 | 0x004 = 0x005; version 4 skips the infinite mass
        // entry and reads four; version 1 reads none and ends with no flags.
        for (const FlagByte& byte : kBytes) {
            unsigned char value = 0;
            if (ok && version >= byte.minVersion) {
                ok = block.Read(value);
                flags |= value != 0 ? byte.flag : 0u;
            }
        }
    }
    if (!ok || file.GetCurrentPos() > block.GetEnd()) {
        m_name = name;
        block.Skip();
        return false;
    }
    m_fMass = mass;
    m_fLinearDamping = linear;
    m_fAngularDamping = angular;
    m_fLinearDampingInFluid = linearInFluid;
    m_fAngularDampingInFluid = angularInFluid;
    m_fDrag = drag;
    m_fVerticalDrag = verticalDrag;
    m_fBuoyancy = buoyancy;
    m_nFlags = flags;
    // The mask has since moved into the template; data that set it there already wins.
    if (version <= 6) {
        if (auto* tmpl = dcast<ePhysicsControllerTemplate*>(GetOwner())) {
            // With several old configurations under one template, the first mask that differs from
            // the default stays: 4 followed by 8 leaves 4.
            if (tmpl->m_nCollisionMask == ePhysicsControllerTemplate::kDefaultCollisionMask) {
                tmpl->m_nCollisionMask = mask;
            }
        }
    }
    // A block longer than its version's fields ends where it says, not where the reading stopped.
    return block.Finish();
}
