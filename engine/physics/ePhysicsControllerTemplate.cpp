/*
 * Holds the mesh a controller template is told of, copies it on assignment, and passes over the
 * template's data block while reporting whether that block was valid.
 */
#include "engine/physics/ePhysicsControllerTemplate.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_ABSTRACT_TYPE(ePhysicsControllerTemplate, cBase, 559)

ePhysicsControllerTemplate::ePhysicsControllerTemplate(cBase* owner) : cBase(owner) {}

ePhysicsControllerTemplate& ePhysicsControllerTemplate::operator=(const ePhysicsControllerTemplate& other)
{
    // The cBase part is not assigned, so the owner given at construction stays.
    m_mesh = other.m_mesh;
    return *this;
}

bool ePhysicsControllerTemplate::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    const bool valid = block.IsValid();
    block.Skip();
    return valid;
}

void ePhysicsControllerTemplate::SetMesh(cHandleT<eDynamicMesh> mesh)
{
    m_mesh = mesh;
}
