#pragma once
// The opacity statement: sets how opaque an entity's model is drawn.

#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/selectors/gcDesiredEntity.h"

// Acts only on an entity this machine controls.
class gcDoEntitySetOpacity : public gcEntityActionFrame<gcDoEntitySetOpacity>
{
    SNOW_TYPE(gcDoEntitySetOpacity)
public:
    static constexpr gcEntityActionRow kRow = Row(666);

    // The selector as made, no opacity value (0.0).
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntitySetOpacity(const gcDoEntitySetOpacity&) = delete;
    // The flag bits and the selector; the opacity value deep.
    gcDoEntitySetOpacity& operator=(const gcDoEntitySetOpacity&) = default;

    // Own block version 4 only: the statement blocks, the entity selector, the opacity value.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The selector, then the opacity value.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: stores the value clamped to 0-1 and gives kDone; kMissing without a locally controlled
    // target.
    float Evaluate() const override;

    gcDesiredEntity entity{this};
    gcDesiredValue opacity{this};
};
