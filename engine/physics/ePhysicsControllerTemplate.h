#pragma once
// Base of the templates that physics controllers are made from. So far only what model templates ask of one: it
// is read from their data (its blocks passed over) and told the mesh of the model; the controllers it makes and
// its settings come with the physics controllers.

#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"

class eDynamicMesh;

class ePhysicsControllerTemplate : public cBase
{
    SNOW_TYPE(ePhysicsControllerTemplate)
public:
    // No mesh.
    explicit ePhysicsControllerTemplate(cBase* owner);
    // Copies the mesh.
    ePhysicsControllerTemplate& operator=(const ePhysicsControllerTemplate& other);

    // cBase: one block of any version, passed over; false only for a damaged block.
    bool Read(cFile& file, cMemPool* pool) override;

    // The mesh of the models whose controllers this template makes.
    virtual void SetMesh(cHandleT<eDynamicMesh> mesh);
    const cHandleT<eDynamicMesh>& GetMesh() const { return m_mesh; }

protected:
    cHandleT<eDynamicMesh> m_mesh;
};
