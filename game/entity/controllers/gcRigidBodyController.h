#pragma once
// The controller that hands an entity's motion to the rigid-body physics of its model: the bodies
// move in the physics world, the entity follows them, an animation may push them toward its root
// motion, and the whole simulated state travels in the movement stream.

#include "game/entity/controllers/gcEntityController.h"

class eSimulatedController;

// Template of the rigid-body controller; its entity queries triggers while it moves.
class gcRigidBodyControllerTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(gcRigidBodyControllerTemplate)
public:
    explicit gcRigidBodyControllerTemplate(cBase* owner);

    // cBase: one block of version 1 around the template base; another version is skipped, false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the base fields.
    void AssignCopy(const cBase* source) override;
    // gcEntityControllerTemplate: gcRigidBodyController.
    const cType* GetInstanceType() const override;
};

class gcRigidBodyController : public gcEntityController
{
    SNOW_TYPE(gcRigidBodyController)
public:
    explicit gcRigidBodyController(cBase* owner) : gcEntityController(owner) {}

    // cBase: one block of version 1 around the controller base; another version is skipped, false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the cNamed copy.
    void AssignCopy(const cBase* source) override;

    // gcEntityController: the animation step, the body's gravity switch, and while the animation
    // drives the entity an impulse toward the root motion's next frame.
    void Move(cTimeValue dt) override;
    // gcEntityController: the entity takes the body's frame; the touched surfaces run
    // "OnTouchedRigidBody" on the owning machine.
    void PostPhysicsMove(cTimeValue dt) override;
    // gcEntityController: the entity's frame and every body's frame, velocities and sleep state.
    void WriteMovement(cOutStream& out, bool exact) const override;
    void ReadMovement(cInStream& in, bool exact) override;
    // gcEntityController: the model runs its rigid-body physics while the entity is active and
    // this controller is selected.
    void OnActivated() override;
    void OnDeactivated() override;
    void OnSelected() override;
    void OnDeselected() override;

    // The model's current physics controller when it simulates bodies; null otherwise.
    eSimulatedController* GetSimulatedPhysics() const;
};
