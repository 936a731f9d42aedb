#pragma once
// The opacity statement: sets how opaque an entity's model is drawn.

#include "game/script/actions/gcEntityAction.h"
#include "game/script/selectors/gcDesiredEntity.h"

// Acts only on an entity this machine controls.
class gcDoEntitySetOpacity : public gcEntityAction
{
    SNOW_TYPE(gcDoEntitySetOpacity)
public:
    static constexpr gcEntityActionRow kRow = Row(666);

    // The selector as made, no opacity value (0.0).
    explicit gcDoEntitySetOpacity(cBase* owner);
    gcDoEntitySetOpacity(const gcDoEntitySetOpacity&) = delete;
    // The flag bits and the selector; the opacity value deep.
    gcDoEntitySetOpacity& operator=(const gcDoEntitySetOpacity& source);
    ~gcDoEntitySetOpacity() override;

    // cBase: own block version 4 only: the statement blocks, the entity selector, the opacity value.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the selector, then the opacity value.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from another opacity statement.
    void AssignCopy(const cBase* source) override;
    // gcExpression: stores the value clamped to 0-1 and gives kDone; kMissing without a locally controlled
    // target.
    float Evaluate() const override;

    gcDesiredEntity entity;
    gcDesiredValue opacity;
};
