/*
 * Loads and copies the settings of a walking character: a mass for a body configuration, gravity
 * scale and maximum slope for the template. Each Read works inside a versioned block and assigns
 * these numbers only once they have been read within the block's bounds; on failure it skips the
 * block and returns false. Configurations in older blocks also hand a collision mask up to the
 * template that owns them.
 */
#include "engine/physics/controllers/eBipedControllerTemplate.h"

#include "core/files/cReadBlock.h"
#include "engine/physics/controllers/eBipedController.h"

SNOW_DEFINE_TYPE(eBipedControllerConfig, ePhysicsControllerConfig, 576)
SNOW_DEFINE_TYPE(eBipedControllerTemplate, ePhysicsControllerTemplate, 567)

eBipedControllerConfig::eBipedControllerConfig(cBase* owner) : ePhysicsControllerConfig(owner), m_fMass(1.0f) {}

eBipedControllerConfig& eBipedControllerConfig::operator=(const eBipedControllerConfig& other)
{
    ePhysicsControllerConfig::operator=(other);
    m_fMass = other.m_fMass;
    return *this;
}

void eBipedControllerConfig::AssignCopy(const cBase* source)
{
    if (const auto* other = dcast<const eBipedControllerConfig*>(source)) {
        *this = *other;
    }
}

bool eBipedControllerConfig::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 4);
    const unsigned int version = block.GetVersion();
    if (!block.IsValid() || version < 2 || version > 4) {
        block.Skip();
        return false;
    }
    // ReadNameBlock writes straight into m_name, so the old name is kept here and put back on each
    // later failure.
    const cName name = m_name;
    if (!ReadNameBlock(file, &m_name)) {
        m_name = name;
        block.Skip();
        return false;
    }
    // Read into locals so that a block that ends early leaves the configuration as it was.
    unsigned int mask = 0;
    float mass = m_fMass;
    bool ok = true;
    // The version decides the fields: 2 holds only the mask, 3 the mask and then the mass, 4 only
    // the mass. A version 2 block therefore keeps the mass the configuration already had.
    if (version <= 3) {
        ok = block.Read(mask);
    }
    if (ok && version >= 3) {
        ok = block.Read(mass);
    }
    if (!ok || file.GetCurrentPos() > block.GetEnd()) {
        m_name = name;
        block.Skip();
        return false;
    }
    m_fMass = mass;
    // The mask has since moved into the template; data that set it there already wins.
    if (version <= 3) {
        if (auto* tmpl = dcast<ePhysicsControllerTemplate*>(GetOwner())) {
            // With several old configurations under one template, the first mask that differs from
            // the default stays; later ones find the template changed and are dropped.
            if (tmpl->m_nCollisionMask == ePhysicsControllerTemplate::kDefaultCollisionMask) {
                tmpl->m_nCollisionMask = mask;
            }
        }
    }
    // A block longer than its version's fields ends where it says, not where the reading stopped.
    return block.Finish();
}

eBipedControllerTemplate::eBipedControllerTemplate(cBase* owner)
    : ePhysicsControllerTemplate(owner), m_fGravityScale(1.0f), m_fMaxSlope(kDefaultMaxSlope)
{
}

eBipedControllerTemplate& eBipedControllerTemplate::operator=(const eBipedControllerTemplate& other)
{
    ePhysicsControllerTemplate::operator=(other);
    m_fGravityScale = other.m_fGravityScale;
    m_fMaxSlope = other.m_fMaxSlope;
    return *this;
}

void eBipedControllerTemplate::AssignCopy(const cBase* source)
{
    if (const auto* other = dcast<const eBipedControllerTemplate*>(source)) {
        if (other != this) {
            *this = *other;
        }
    }
}

bool eBipedControllerTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4);
    const unsigned int version = block.GetVersion();
    // The base's data lies ahead of the two floats, so it must be read first; the version is
    // tested before that, leaving the base untouched for an unsupported block.
    if (!block.IsValid() || version < 3 || version > 4 || !ePhysicsControllerTemplate::Read(file, pool)) {
        block.Skip();
        return false;
    }
    float gravityScale = 0.0f;
    float maxSlope = 0.0f;
    if (!block.Read(gravityScale) || !block.Read(maxSlope) || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    m_fGravityScale = gravityScale;
    m_fMaxSlope = maxSlope;
    return block.Finish();
}

void eBipedControllerTemplate::SetMesh(cHandleT<eDynamicMesh>) {}

const cType* eBipedControllerTemplate::GetInstanceType() const
{
    return eBipedController::Type();
}

// Null for an index outside the list, such as -1 or the size itself, and for an entry of another
// configuration type.
const eBipedControllerConfig* eBipedControllerTemplate::GetBipedConfig(int i) const
{
    if (i < 0 || i >= m_configs.GetSize()) {
        return nullptr;
    }
    return dcast<const eBipedControllerConfig*>(static_cast<const cBase*>(m_configs[i]));
}
