#pragma once
// The two statements over the entities attached to an entity: one stores the first it finds in a temp-object
// slot, the other runs a body for each.

#include "game/script/actions/gcEntityAction.h"
#include "game/script/core/gcExpressionList.h"
#include "game/script/statements/gcDoEntityFindAttachedBase.h"

// Stores the first listed child (or, among siblings, the first other than the selected entity) in a
// temp-object slot. Tests nothing about who controls the entities.
class gcDoEntityFindAttached : public gcDoEntityFindAttachedBase
{
    SNOW_TYPE(gcDoEntityFindAttached)
public:
    static constexpr gcEntityActionRow kRow = gcEntityAction::Row(345);
    // What Evaluate answers: an entity was stored, or none was.
    static constexpr float kFound = 0.0f;
    static constexpr float kNotFound = 1.0f;

    // Children, no filter, active or not, forward; slot 0.
    explicit gcDoEntityFindAttached(cBase* owner);
    gcDoEntityFindAttached(const gcDoEntityFindAttached&) = delete;
    // The walk's fields and the slot.
    gcDoEntityFindAttached& operator=(const gcDoEntityFindAttached& source) = default;
    ~gcDoEntityFindAttached() override;

    // cBase: own block version 1 only holding the walk's record, then the slot. A refused walk record skips
    // the own block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: operator= from another find statement.
    void AssignCopy(const cBase* source) override;
    // gcExpression: kFound when an entity went into the slot, else kNotFound with the slot cleared. A slot
    // outside 0-9 is never written, and the answer is then kNotFound.
    float Evaluate() const override;
    // gcDoEntityFindAttachedBase: stores the entity unless it is start among siblings; false once stored.
    bool Iterate(gcEvent::gcLoop& loop, gcEntity* entity, gcEntity* start) const override;

    int nResultSlot = 0;
};

// Runs its body once per listed entity, the selected entity itself included among siblings.
class gcDoEntityForEachAttached : public gcDoEntityFindAttachedBase
{
    SNOW_TYPE(gcDoEntityForEachAttached)
public:
    static constexpr gcEntityActionRow kRow = gcEntityAction::Row(346);

    // Children, no filter, active or not, forward; an empty body.
    explicit gcDoEntityForEachAttached(cBase* owner);
    gcDoEntityForEachAttached(const gcDoEntityForEachAttached&) = delete;
    // The walk's fields and a copy of the body.
    gcDoEntityForEachAttached& operator=(const gcDoEntityForEachAttached& source) = default;
    ~gcDoEntityForEachAttached() override;

    // cBase: own block version 1 only holding the walk's record, then the body.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the walk's references, then the body's statements.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= from another loop statement.
    void AssignCopy(const cBase* source) override;
    // gcExpression: the running event's result after the last pass (0.0 when the body never ran); a break ends
    // the loop and is cleared, a return stays set.
    float Evaluate() const override;
    // gcDoEntityFindAttachedBase: one pass of the body; false once the return or break flag is set.
    bool Iterate(gcEvent::gcLoop& loop, gcEntity* entity, gcEntity* start) const override;

    gcExpressionList body;
};
