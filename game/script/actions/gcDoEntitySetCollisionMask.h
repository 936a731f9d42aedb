#pragma once
// The collision-mask statement: sets the collision mask of an entity's physics controller.

#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/selectors/gcDesiredEntity.h"

// Sets the collision mask of an entity's physics controller, to the mask field or to another entity's mask.
// Tests nothing about who controls the entities.
class gcDoEntitySetCollisionMask : public gcEntityActionFrame<gcDoEntitySetCollisionMask>
{
    SNOW_TYPE(gcDoEntitySetCollisionMask)
public:
    static constexpr gcEntityActionRow kRow = Row(332);

    // Mask 0, no copy, both selectors as made.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntitySetCollisionMask(const gcDoEntitySetCollisionMask&) = delete;
    gcDoEntitySetCollisionMask& operator=(const gcDoEntitySetCollisionMask&) = default;

    // Own block version 7 only: the statement blocks, the mask, the copy word, the target and the source
    // selectors.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The two selectors.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: kDone once the target's whole mask is replaced; kMissing when the target, or with copying
    // the source, lacks an entity, a primary controller or a physics controller.
    float Evaluate() const override;

    unsigned int nMask = 0;
    int nCopyMask = 0;
    gcDesiredEntity target{this};
    gcDesiredEntity source{this};
};
