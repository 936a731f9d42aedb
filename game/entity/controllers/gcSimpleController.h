#pragma once
// The light controller of an entity moved straight by its animation, turning and path following,
// with no physics controller; on a ground path it is held to the path's height.

#include "game/entity/controllers/gcEntityController.h"

// Template of the simple controller; its entity queries triggers while it moves.
class gcSimpleControllerTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(gcSimpleControllerTemplate)
public:
    explicit gcSimpleControllerTemplate(cBase* owner);

    // cBase: one block of version 1 around the template base block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the base fields.
    void AssignCopy(const cBase* source) override;
    // gcEntityControllerTemplate: gcSimpleController.
    const cType* GetInstanceType() const override;
};

class gcSimpleController : public gcEntityController
{
    SNOW_TYPE(gcSimpleController)
public:
    explicit gcSimpleController(cBase* owner) : gcEntityController(owner) {}

    // cBase: one block of version 1 around the controller base block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the cNamed copy.
    void AssignCopy(const cBase* source) override;

    // gcEntityController: the animation step, then the base step's frame applied to the entity.
    // An attached entity only animates.
    void Move(cTimeValue dt) override;

    // While entity follows a path on the ground, eases frame's height toward the path's height
    // under the follower plus the model's collider height. Shared with the other controllers that
    // follow ground paths without a physics body doing it for them.
    static void PullTowardGroundPath(gcEntity* entity, mOCS* frame);
    // Keeps the model exactly where it is when frame lies within rounding of it, so that an entity
    // at rest neither creeps nor reports a speed.
    static void KeepWhenUnmoved(gcEntity* entity, mOCS* frame);
};
