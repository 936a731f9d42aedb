#pragma once
// The template of the simulated controllers: one rigid body per configuration, each configuration naming a
// collision shape of the model's mesh. Given the mesh, it derives every body's inverse mass and inertia from the
// configuration and the shape.

#include "engine/physics/controllers/ePhysicsControllerTemplate.h"

class eSimulatedControllerConfig;

class eSimulatedControllerTemplate : public ePhysicsControllerTemplate
{
    SNOW_TYPE(eSimulatedControllerTemplate)
public:
    // The base's defaults and gravity multiplier 1.
    explicit eSimulatedControllerTemplate(cBase* owner);
    // The base's fields and the gravity multiplier.
    eSimulatedControllerTemplate& operator=(const eSimulatedControllerTemplate& other);

    // cBase: one block, versions 5 and 6, holding the template block; version 5 then holds the first
    // configuration's mass, damping, drag and buoyancy with the gravity multiplier and the collision mask, version
    // 6 the gravity multiplier. Another version or a rejected template block is skipped and answers false.
    bool Read(cFile& file, cMemPool* pool) override;

    // ePhysicsControllerTemplate: with a new handle, recomputes every configuration's inverse mass and inertia
    // from the mesh's collision shape of its name. Without a usable mesh or shape, or for a triangle-mesh shape,
    // the body is immovable. The same handle again changes nothing.
    void SetMesh(cHandleT<eDynamicMesh> mesh) override;

    // Scales each body's weight and buoyancy.
    float m_fGravityMultiplier;

private:
    // Configuration i as a simulated configuration; null for an empty slot or another class.
    eSimulatedControllerConfig* GetSimulatedConfig(int i) const;
};
