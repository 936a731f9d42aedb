#pragma once
// Root of every script statement and value: a float-valued expression that statement lists link.

#include "core/objects/cBase.h"

// A script expression read from data. Statements (gcAction) link into lists; values (gcValue) are
// evaluated by whoever holds them. Evaluation state lives in the running event's stack item, never
// in the expression.
class gcExpression : public cBase
{
    SNOW_TYPE(gcExpression)
public:
    explicit gcExpression(cBase* owner) : cBase(owner) {}
    // cBase: the expression block, version 1 and empty.
    bool Read(cFile& file, cMemPool* pool) override;
    ~gcExpression() override;

    // The expression's value.
    virtual float Evaluate() const = 0;
    // The next expression of the list this one is linked in; none here.
    virtual gcExpression* GetNext() const;
    // Links the next expression; expressions outside lists ignore it.
    virtual void SetNext(gcExpression* next);
};

// Visits child, held by holder, in a reference visit: an object already marked in this pass only
// reports itself to visit, anything else visits its own references with holder as referrer. Null
// children are skipped.
void gcVisitChild(cBase* child, unsigned int flags, cBase* holder, cBase::VisitFunc visit, void* context,
                  unsigned int mode);
