/*
 * Gives motor configurations their name, by copy or from a file through ePhysicsControllerConfig's
 * block reader.
 */
#include "engine/physics/constraints/ePhysicsMotorConfig.h"

#include "engine/physics/controllers/ePhysicsControllerConfig.h"

SNOW_DEFINE_ABSTRACT_TYPE(ePhysicsMotorConfig, cBase, 608)

ePhysicsMotorConfig::ePhysicsMotorConfig(cBase* owner) : cBase(owner) {}

ePhysicsMotorConfig& ePhysicsMotorConfig::operator=(const ePhysicsMotorConfig& other)
{
    // No cBase assignment runs here; the target's base part stays untouched.
    m_name = other.m_name;
    return *this;
}

bool ePhysicsMotorConfig::Read(cFile& file, cMemPool*)
{
    return ePhysicsControllerConfig::ReadNameBlock(file, &m_name);
}
