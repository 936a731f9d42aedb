/*
 * Holds the settings of a body-to-world constraint and loads them from a versioned block. Read
 * fills a scratch object and assigns it to this one only after every field has arrived, and
 * GetInstanceType ties the settings to the constraint class that interprets them.
 */
#include "engine/physics/constraints/eBodyWorldConstraintConfig.h"

#include "core/files/cReadBlock.h"
#include "engine/physics/constraints/eBodyWorldConstraint.h"

SNOW_DEFINE_TYPE(eBodyWorldConstraintConfig, ePhysicsConstraintConfig, 605)

namespace {

bool ReadVec(cReadBlock& block, mVec3* v)
{
    return block.Read(v->x) && block.Read(v->y) && block.Read(v->z);
}

} // namespace

eBodyWorldConstraintConfig::eBodyWorldConstraintConfig(cBase* owner)
    : ePhysicsConstraintConfig(owner), m_axis(0.0f, 0.0f, 1.0f), m_pivot(0.0f, 0.0f, 0.0f), m_slack(0.0f, 0.0f, 0.0f),
      m_fConeLimit(45.0f), m_nBodyIndex(0), m_bPin(true), m_bCone(false)
{
}

eBodyWorldConstraintConfig& eBodyWorldConstraintConfig::operator=(const eBodyWorldConstraintConfig& other)
{
    ePhysicsConstraintConfig::operator=(other);
    m_axis = other.m_axis;
    m_pivot = other.m_pivot;
    m_slack = other.m_slack;
    m_fConeLimit = other.m_fConeLimit;
    m_nBodyIndex = other.m_nBodyIndex;
    m_bPin = other.m_bPin;
    m_bCone = other.m_bCone;
    return *this;
}

bool eBodyWorldConstraintConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    // Read into a copy, so that a short block leaves the configuration as it was.
    eBodyWorldConstraintConfig read(nullptr);
    read = *this;
    if (!read.ePhysicsConstraintConfig::Read(file, pool)) {
        block.Skip();
        return false;
    }
    int bodyIndex = 0;
    // The reads run in file order and stop at the first failure. The position test also rejects
    // fields that were read successfully but from beyond the block's end.
    const bool ok = ReadVec(block, &read.m_axis) && block.Read(read.m_fConeLimit) && ReadVec(block, &read.m_pivot) &&
                    ReadVec(block, &read.m_slack) && block.Read(bodyIndex) && block.Read(read.m_bPin) &&
                    block.Read(read.m_bCone) && file.GetCurrentPos() <= block.GetEnd();
    if (!ok) {
        block.Skip();
        return false;
    }
    // No range is checked here: the constraint passes the index to its controller's GetState, and
    // a null state leaves it without a body.
    read.m_nBodyIndex = bodyIndex;
    *this = read;
    return block.Finish();
}

void eBodyWorldConstraintConfig::AssignCopy(const cBase* source)
{
    if (const auto* other = dcast<const eBodyWorldConstraintConfig*>(source)) {
        *this = *other;
    }
}

const cType* eBodyWorldConstraintConfig::GetInstanceType() const
{
    // That class's Initialize casts the configuration back to this type, so the two must stay
    // paired.
    return eBodyWorldConstraint::Type();
}
