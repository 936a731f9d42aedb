/*
 * Holds, copies and loads a motor's settings and names the runtime type made from them. Read fills
 * a temporary and hands it over through operator=, the same path AssignCopy takes, so a field left
 * out of operator= is lost on load as well as on copy.
 */
#include "engine/physics/constraints/eSimpleMotorConfig.h"

#include "core/files/cReadBlock.h"
#include "engine/physics/constraints/eSimpleMotor.h"

SNOW_DEFINE_TYPE(eSimpleMotorConfig, ePhysicsMotorConfig, 611)

eSimpleMotorConfig::eSimpleMotorConfig(cBase* owner)
    : ePhysicsMotorConfig(owner), m_axis(0.0f, 0.0f, 1.0f), m_fSpeed(45.0f), m_fTorque(0.1f), m_nBodyIndex(0),
      m_bEnabled(true), m_bVelocityMode(false)
{
}

eSimpleMotorConfig& eSimpleMotorConfig::operator=(const eSimpleMotorConfig& other)
{
    ePhysicsMotorConfig::operator=(other);
    m_axis = other.m_axis;
    m_fSpeed = other.m_fSpeed;
    m_fTorque = other.m_fTorque;
    m_nBodyIndex = other.m_nBodyIndex;
    m_bEnabled = other.m_bEnabled;
    m_bVelocityMode = other.m_bVelocityMode;
    return *this;
}

bool eSimpleMotorConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3);
    const unsigned int version = block.GetVersion();
    if (version < 1 || version > 3) {
        block.Skip();
        return false;
    }
    // Read into a copy, so that a short block leaves the configuration as it was.
    eSimpleMotorConfig read(nullptr);
    // Starting from the current values means that an older block, which ends before the newer
    // flags, keeps what this object already had: a version 1 block leaves both flags alone.
    read = *this;
    if (!read.ePhysicsMotorConfig::Read(file, pool)) {
        block.Skip();
        return false;
    }
    int bodyIndex = 0;
    bool ok = block.Read(read.m_axis.x) && block.Read(read.m_axis.y) && block.Read(read.m_axis.z) &&
              block.Read(read.m_fSpeed) && block.Read(read.m_fTorque) && block.Read(bodyIndex);
    if (ok && version >= 2) {
        ok = block.Read(read.m_bEnabled);
    }
    if (ok && version >= 3) {
        ok = block.Read(read.m_bVelocityMode);
    }
    // The position check also catches a nested read that ran past this block's end although each
    // single read succeeded.
    if (!ok || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    read.m_nBodyIndex = bodyIndex;
    *this = read;
    return block.Finish();
}

void eSimpleMotorConfig::AssignCopy(const cBase* source)
{
    if (const auto* other = dcast<const eSimpleMotorConfig*>(source)) {
        *this = *other;
    }
}

const cType* eSimpleMotorConfig::GetInstanceType() const
{
    return eSimpleMotor::Type();
}
