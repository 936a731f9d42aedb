#pragma once
// The walking controller of a character the game itself drives: its move hands the root motion's
// next frame to the biped physics as the player biped's does, and after the physics step the
// entity takes the result and keeps its nav-mesh bookkeeping.

#include "game/entity/controllers/gcBipedController.h"

// Template of the non-player biped; its entity queries triggers while it moves.
class gcNPCBipedControllerTemplate : public gcBipedControllerTemplate
{
    SNOW_TYPE(gcNPCBipedControllerTemplate)
public:
    explicit gcNPCBipedControllerTemplate(cBase* owner);

    // cBase: one block of version 2 around the biped template block, then the non-player word.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the biped's copy, then the non-player word.
    void AssignCopy(const cBase* source) override;
    // gcEntityControllerTemplate: gcNPCBipedController.
    const cType* GetInstanceType() const override;

    // Carried from data for the scripts; nothing here interprets it.
    unsigned int m_nNonPlayerWord = 1;
};

class gcNPCBipedController : public gcBipedController
{
    SNOW_TYPE(gcNPCBipedController)
public:
    explicit gcNPCBipedController(cBase* owner) : gcBipedController(owner) {}

    // cBase: one block of version 1 around the biped controller block.
    bool Read(cFile& file, cMemPool* pool) override;

    // gcEntityController: the animation step, then the root motion's next frame (held to a ground
    // path) as the biped physics' target. An attached entity only animates.
    void Move(cTimeValue dt) override;
    // gcEntityController: takes the physics result as the entity's frame and marks a tracked
    // nav-mesh position current.
    void PostPhysicsMove(cTimeValue dt) override;
};
