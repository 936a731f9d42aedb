/*
 * Loads and copies a constraint's name, leaving the block format to a reader in
 * ePhysicsControllerConfig.
 */
#include "engine/physics/constraints/ePhysicsConstraintConfig.h"

#include "engine/physics/controllers/ePhysicsControllerConfig.h"

SNOW_DEFINE_ABSTRACT_TYPE(ePhysicsConstraintConfig, cBase, 604)

ePhysicsConstraintConfig::ePhysicsConstraintConfig(cBase* owner) : cBase(owner) {}

ePhysicsConstraintConfig& ePhysicsConstraintConfig::operator=(const ePhysicsConstraintConfig& other)
{
    // The cBase part is not assigned, so whatever it holds stays with the target.
    m_name = other.m_name;
    return *this;
}

bool ePhysicsConstraintConfig::Read(cFile& file, cMemPool*)
{
    return ePhysicsControllerConfig::ReadNameBlock(file, &m_name);
}
