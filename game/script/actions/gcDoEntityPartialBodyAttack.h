#pragma once
// The partial-body attack statement: starts, queues or blocks attacks of the first partial-body controller of an
// entity in a category.

#include "game/script/actions/gcEntityAttackAction.h"
#include "game/script/actions/gcEntityActionFrame.h"

// Only on an entity this machine controls. Refuses a chain slot other than 0 and 1 before anything else; switches
// the controller on before it may start an attack.
class gcDoEntityPartialBodyAttack : public gcEntityActionFrame<gcDoEntityPartialBodyAttack, gcEntityAttackAction>
{
    SNOW_TYPE(gcDoEntityPartialBodyAttack)
public:
    static constexpr gcEntityActionRow kRow = Row(329);

    // As the base makes it; the category of a fixed, empty entry (which matches no controller).
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntityPartialBodyAttack(const gcDoEntityPartialBodyAttack&) = delete;
    // The base's fields and the category.
    gcDoEntityPartialBodyAttack& operator=(const gcDoEntityPartialBodyAttack&) = default;

    // Own block versions 3 and 4: the statement blocks, the entity selector, the chain slot's argument
    // block, the attack entry, the mode, the category and, from version 4, the use-custom word and the custom
    // attack's own record.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // After the base's visit: the category.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: as the attack statement's on the controller; kMissing also for a chain slot other than 0
    // and 1 in any mode, and without a partial-body controller of the category.
    float Evaluate() const override;

    gcDesiredEnumerationEntry category{this};
};
