#pragma once
// The walking controller of a character moved by its animations through the biped physics: the
// move hands a target velocity and orientation to the physics, and after the physics step the
// result becomes the entity's frame and the touched surfaces run their "OnTouched" events.

#include "game/entity/controllers/gcBipedController.h"

// Template of the player biped; its entity queries triggers while it moves.
class gcPCBipedControllerTemplate : public gcBipedControllerTemplate
{
    SNOW_TYPE(gcPCBipedControllerTemplate)
public:
    explicit gcPCBipedControllerTemplate(cBase* owner);

    // cBase: one block of version 1 around the biped template block.
    bool Read(cFile& file, cMemPool* pool) override;
    // gcEntityControllerTemplate: gcPCBipedController.
    const cType* GetInstanceType() const override;
};

class gcPCBipedController : public gcBipedController
{
    SNOW_TYPE(gcPCBipedController)
public:
    explicit gcPCBipedController(cBase* owner);

    // cBase: one block of version 1 around the biped controller block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the biped's copy, then the reset vector.
    void AssignCopy(const cBase* source) override;

    // gcEntityController: the animation step, then the target velocity and orientation of the
    // biped physics toward the root motion's next frame. An attached entity only animates.
    void Move(cTimeValue dt) override;
    // gcEntityController: takes the physics result as the entity's frame and runs the touched
    // surfaces' events.
    void PostPhysicsMove(cTimeValue dt) override;
    // gcEntityController: the biped's, and a reset clears the reset vector.
    void OnSnappedTo(const mOCS& frame, bool reset) override;

    mVec3 m_resetVector;
};
