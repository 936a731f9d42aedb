#pragma once
// The statement that sets one of the running frame's two enumeration-entry parameters.

#include "game/script/core/gcAction.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"

// Stores the entry key its entry selector names in entry parameter nIndex of the running frame,
// where later statements, loops and entry selectors of kinds 2 and 3 find it.
class gcDoSetEventEnumParam : public gcAction
{
    SNOW_TYPE(gcDoSetEventEnumParam)
public:
    // A fixed, empty entry without offset; parameter 0.
    explicit gcDoSetEventEnumParam(cBase* owner) : gcAction(owner), entry(this), nIndex(0) {}
    gcDoSetEventEnumParam(const gcDoSetEventEnumParam&) = delete;
    // The flag bits, the selector (its offset deeply) and the index.
    gcDoSetEventEnumParam& operator=(const gcDoSetEventEnumParam&) = default;

    // cBase: block version 1 or 2: the statement record, the entry selector's record, and in
    // version 2 the parameter index (version 1 keeps it).
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then the entry selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;
    // gcExpression: 1.0 once the key is stored; 1.0 with nothing stored outside any run; 0.0,
    // storing nothing, for an index other than 0 and 1.
    float Evaluate() const override;

    gcDesiredEnumerationEntry entry;
    int nIndex;
};
