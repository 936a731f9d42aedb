/*
 * Stores, copies and reads the name that ties a configuration to its collision shape. The reading
 * is in a static method, so that other classes can read the same block into a name of their own.
 */
#include "engine/physics/controllers/ePhysicsControllerConfig.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_ABSTRACT_TYPE(ePhysicsControllerConfig, cBase, 573)

ePhysicsControllerConfig::ePhysicsControllerConfig(cBase* owner) : cBase(owner) {}

ePhysicsControllerConfig& ePhysicsControllerConfig::operator=(const ePhysicsControllerConfig& other)
{
    m_name = other.m_name;
    return *this;
}

bool ePhysicsControllerConfig::Read(cFile& file, cMemPool*)
{
    return ReadNameBlock(file, &m_name);
}

bool ePhysicsControllerConfig::ReadNameBlock(cFile& file, cName* name)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    // Read into a local, so that the caller's name changes only after the position test has
    // passed.
    cName read;
    if (!read.Read(block) || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    *name = read;
    return block.Finish();
}
