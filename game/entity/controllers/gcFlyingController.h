#pragma once
// The flying creatures: characters without a biped physics controller that run their animation
// choice and turning, and whose movement record snaps the entity onto every position received.

#include "game/entity/controllers/gcCreatureController.h"

// Template of the flying controllers; adds nothing to the creature's.
class gcFlyingControllerTemplate : public gcCreatureControllerTemplate
{
    SNOW_TYPE(gcFlyingControllerTemplate)
public:
    explicit gcFlyingControllerTemplate(cBase* owner) : gcCreatureControllerTemplate(owner) {}

    // cBase: one block of version 1 around the creature template block.
    bool Read(cFile& file, cMemPool* pool) override;
};

// Controller of a flying entity; the non-player flyer derives from it.
class gcFlyingController : public gcCreatureController
{
    SNOW_TYPE(gcFlyingController)
public:
    explicit gcFlyingController(cBase* owner) : gcCreatureController(owner) {}

    // cBase: one block of version 1 around the creature controller block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the cNamed copy, then the flyer's fields in order.
    void AssignCopy(const cBase* source) override;

    // gcEntityController: the base update.
    void Update(cTimeValue dt) override;
    // gcEntityController: the base selection and deselection; a flyer switches no physics.
    void OnSelected() override;
    void OnDeselected() override;
    // gcEntityController: position, orientation and the root-motion scale and travel angles.
    void WriteMovement(cOutStream& out, bool force) const override;
    // gcEntityController: snaps the entity onto the received position; with force the received
    // orientation is taken at once, otherwise it becomes the orientation to turn toward.
    void ReadMovement(cInStream& in, bool force) override;

    // Copied with the controller; not otherwise used.
    unsigned short m_nFlightWord = 0;
    // Read by scripts as the flyer's first variable; nothing here changes it.
    short m_nFlightState = 0;
    gcReplicationGroup m_flightGroup;
};
