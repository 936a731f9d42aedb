#pragma once
// The break statement.

#include "game/script/core/gcAction.h"

// Sets the running frame's break flag: the innermost loop ends after its current pass and clears
// the flag; outside every loop the rest of the frame is passed over with its result kept.
class gcDoBreak : public gcAction
{
    SNOW_TYPE(gcDoBreak)
public:
    explicit gcDoBreak(cBase* owner) : gcAction(owner) {}

    // cBase: block version 1 exactly around the statement record.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the flag bits.
    void AssignCopy(const cBase* source) override;
    // gcExpression: 1.0 once the flag is set; 0.0, doing nothing, outside any run.
    float Evaluate() const override;
};
