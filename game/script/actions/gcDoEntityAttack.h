#pragma once
// The attack statement: starts, queues or blocks attacks of an entity's primary movement controller.

#include "game/script/actions/gcEntityAttackAction.h"
#include "game/script/actions/gcEntityActionFrame.h"

// Only on an entity this machine controls. A started attack becomes the controller's next attack and its
// configuration the controller's request, with no start and no blend time.
class gcDoEntityAttack : public gcEntityActionFrame<gcDoEntityAttack, gcEntityAttackAction>
{
    SNOW_TYPE(gcDoEntityAttack)
public:
    static constexpr gcEntityActionRow kRow = Row(328);

    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntityAttack(const gcDoEntityAttack&) = delete;
    // The base's fields.
    gcDoEntityAttack& operator=(const gcDoEntityAttack&) = default;

    // Own block versions 3 and 4: the statement blocks, the entity selector, the chain slot's argument
    // block, the attack entry, the mode and, from version 4, the use-custom word and the custom attack's own
    // record.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // gcExpression: kDone for modes 1 and 2; for the others the seconds until the started attack's clip will
    // have finished (-1.0 synchronised), or one tick in seconds when the controller keeps no attack state or an
    // attack runs. kMissing without a locally controlled target, a primary controller or an attack, and for
    // modes 1 and 2 with a chain slot other than 0 and 1 (nothing is changed then).
    float Evaluate() const override;
};
