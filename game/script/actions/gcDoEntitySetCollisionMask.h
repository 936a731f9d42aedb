#pragma once
// The collision-mask statement: sets the collision mask of an entity's physics controller.

#include "game/script/actions/gcEntityAction.h"
#include "game/script/selectors/gcDesiredEntity.h"

// Sets the collision mask of an entity's physics controller, to the mask field or to another entity's mask.
// Tests nothing about who controls the entities.
class gcDoEntitySetCollisionMask : public gcEntityAction
{
    SNOW_TYPE(gcDoEntitySetCollisionMask)
public:
    static constexpr gcEntityActionRow kRow = Row(332);

    // Mask 0, no copy, both selectors as made.
    explicit gcDoEntitySetCollisionMask(cBase* owner);
    gcDoEntitySetCollisionMask(const gcDoEntitySetCollisionMask&) = delete;
    gcDoEntitySetCollisionMask& operator=(const gcDoEntitySetCollisionMask& source) = default;
    ~gcDoEntitySetCollisionMask() override;

    // cBase: own block version 7 only: the statement blocks, the mask, the copy word, the target and the
    // source selectors.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then the two selectors.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from another mask statement.
    void AssignCopy(const cBase* source) override;
    // gcExpression: kDone once the target's whole mask is replaced; kMissing when the target, or with copying
    // the source, lacks an entity, a primary controller or a physics controller.
    float Evaluate() const override;

    unsigned int nMask = 0;
    int nCopyMask = 0;
    gcDesiredEntity target;
    gcDesiredEntity source;
};
