#pragma once
// The walking controllers' shared part: a creature that moves through the model's biped physics
// controller by the root motion of its animations, stays upright unless it walks on walls, counts
// its time in the air and smooths positions received from the network.

#include "game/entity/controllers/gcCreatureController.h"
#include "math/mVec3.h"

class eBipedController;

// Template of the walking controllers.
class gcBipedControllerTemplate : public gcCreatureControllerTemplate
{
    SNOW_TYPE(gcBipedControllerTemplate)
public:
    explicit gcBipedControllerTemplate(cBase* owner) : gcCreatureControllerTemplate(owner) {}

    // cBase: one block of version 1 or 2 around the creature template block; version 2 then holds
    // the own-orientation byte. Another version is skipped, false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the base fields, then the own-orientation flag.
    void AssignCopy(const cBase* source) override;

    // False: a biped that is not wall walking stays upright. True: its pitch and roll are left as
    // they are, and a player biped takes its orientation from the controller, not the physics.
    bool m_bOwnOrientation = false;
};

// Controller of a walking entity; the player and non-player bipeds derive from it.
class gcBipedController : public gcCreatureController
{
    SNOW_TYPE(gcBipedController)
public:
    explicit gcBipedController(cBase* owner);

    // cBase: one block of version 1 around the creature controller block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the cNamed copy, then the biped's fields in order.
    void AssignCopy(const cBase* source) override;

    // gcEntityController: the base update, the airborne time, and upright unless wall walking.
    void Update(cTimeValue dt) override;
    // gcEntityController: the model walks through its biped physics controller while active.
    void OnActivated() override;
    void OnDeactivated() override;
    void OnSelected() override;
    void OnDeselected() override;
    // gcEntityController: a reset also stops the vertical speed.
    void OnSnappedTo(const mOCS& frame, bool reset) override;
    // gcEntityController: the biped's movement record.
    void WriteMovement(cOutStream& out, bool force) const override;
    void ReadMovement(cInStream& in, bool force) override;

    // True when the model's current physics controller is a biped that walks on walls.
    bool IsWallWalkEnabled() const;
    // The entity's next frame from the clip's root motion turned toward the travel heading, with
    // the network correction of a remote entity; hpr receives the orientation of the frame.
    void UpdateLocalToWorld(cTimeValue dt, mOCS* frame, mVec3* hpr);

    // ---- Handing a move to the biped physics ----
    // Sets the biped physics' flags from the current animation choice and its target velocity and
    // orientation toward next and m_hpr over dt; nothing without a biped physics controller.
    void SetPhysicsTarget(cTimeValue dt, const mOCS& next);

    // The model's current physics controller when it is a biped; null otherwise.
    eBipedController* GetBipedPhysics() const;
    const gcBipedControllerTemplate* GetBipedTemplate() const;

    // Fields after the base's, in order.
    unsigned short m_nBipedWord = 0;
    // Orientation computed by the last move (degrees; the fourth word is carried along).
    mVec3 m_hpr;
    // Ticks since the biped physics last stood on ground.
    cTimeValue m_airborneTime;
    // The common state's vertical velocity after the last physics step.
    float m_fVerticalSpeed = 0.0f;
    // Multiplies the vertical part of the root motion.
    float m_fVerticalRootMotionScale = 1.0f;
};
