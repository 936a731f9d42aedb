#pragma once
// The creatable simulated controller: moves a dynamic model as one free rigid body, the body of its template's
// single configuration, and places the model where that body is after each physics update. Its configuration and
// template are the creatable forms of the simulated ones.

#include "engine/physics/controllers/eSimulatedController.h"
#include "engine/physics/controllers/eSimulatedControllerConfig.h"
#include "engine/physics/controllers/eSimulatedControllerTemplate.h"

class eRigidBodyController : public eSimulatedController
{
    SNOW_TYPE(eRigidBodyController)
public:
    explicit eRigidBodyController(cBase* owner);

    // cBase: copies another rigid-body controller, keeping this one's world links.
    void AssignCopy(const cBase* source) override;
    // cBase: one block of version 1 holding the simulated controller block.
    bool Read(cFile& file, cMemPool* pool) override;

    // Exactly one configuration, whose body exists with a shape whose second data word is 0; an unusable
    // controller never activates, never moves its model and culls by an empty box.
    bool IsUsable() const;

    // Simulates the body from rest: forces and velocities cleared, flags from the configuration, bounds rebuilt.
    void Activate(eDynamicModel* model) override;
    // Gives the body back to the model with collision mask 0.
    void Deactivate(eDynamicModel* model) override;
    // The model frame that puts the body's shape where the body is; the model's own frame while the body waits
    // to be placed; untouched when unusable.
    void PostUpdate(mOCS* frame, eDynamicModel* model) const override;
    void GetCullAABB(mBox* box, mVec3* centre) const override;
};

class eRigidBodyControllerConfig : public eSimulatedControllerConfig
{
    SNOW_TYPE(eRigidBodyControllerConfig)
public:
    explicit eRigidBodyControllerConfig(cBase* owner) : eSimulatedControllerConfig(owner) {}
    void AssignCopy(const cBase* source) override;
    // cBase: one block of version 1 holding the simulated configuration block.
    bool Read(cFile& file, cMemPool* pool) override;
};

class eRigidBodyControllerTemplate : public eSimulatedControllerTemplate
{
    SNOW_TYPE(eRigidBodyControllerTemplate)
public:
    explicit eRigidBodyControllerTemplate(cBase* owner) : eSimulatedControllerTemplate(owner) {}
    void AssignCopy(const cBase* source) override;
    // cBase: versions 1 and 2 (1 makes one default configuration), then the simulated template block; true for
    // both versions even when that block is rejected.
    bool Read(cFile& file, cMemPool* pool) override;
    const cType* GetInstanceType() const override { return eRigidBodyController::Type(); }
};
