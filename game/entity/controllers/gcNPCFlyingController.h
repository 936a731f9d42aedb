#pragma once
// The flying controller of a character the game itself drives: never physics-driven, its move
// applies the next frame of its animation, turning and path following straight to the entity.

#include "game/entity/controllers/gcFlyingController.h"
#include "math/mVec3.h"

// Template of the non-player flyer; its entity queries triggers while it moves.
class gcNPCFlyingControllerTemplate : public gcFlyingControllerTemplate
{
    SNOW_TYPE(gcNPCFlyingControllerTemplate)
public:
    explicit gcNPCFlyingControllerTemplate(cBase* owner);

    // cBase: one block of version 2 around the flying template block, then the non-player word.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the base fields, then the non-player word.
    void AssignCopy(const cBase* source) override;
    // gcEntityControllerTemplate: gcNPCFlyingController.
    const cType* GetInstanceType() const override;

    // Carried from data for the scripts; nothing here interprets it.
    unsigned int m_nNonPlayerWord = 1;
};

class gcNPCFlyingController : public gcFlyingController
{
    SNOW_TYPE(gcNPCFlyingController)
public:
    explicit gcNPCFlyingController(cBase* owner);

    // cBase: one block of version 1 around the flying controller block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the flyer's copy, then the heading-pitch-roll field.
    void AssignCopy(const cBase* source) override;

    // gcEntityController: the animation step, then the base step's frame (held to a ground path)
    // applied to the entity. An attached entity only animates.
    void Move(cTimeValue dt) override;
    // gcEntityController: applies the model's frame and marks a tracked nav-mesh position
    // current. The frame pass never calls it, a flyer not being physics-driven.
    void PostPhysicsMove(cTimeValue dt) override;

    // Orientation computed by the last move (degrees; the fourth word is carried along).
    mVec3 m_hpr;
};
