#pragma once
// The data value that gives the slot of an enumeration entry that a selector names.

#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/values/gcValueFrame.h"

class gcValEnumerationEntry : public gcValueFrame<gcValEnumerationEntry>
{
    SNOW_TYPE(gcValEnumerationEntry)
public:
    static constexpr unsigned int kVersion = 1;

    // A fixed, empty entry without an index expression.
    explicit gcValEnumerationEntry(cBase* owner) : gcValueFrame(owner), m_entry(this) {}
    gcValEnumerationEntry(const gcValEnumerationEntry&) = delete;
    // The selector with a deep copy of its index expression.
    gcValEnumerationEntry& operator=(const gcValEnumerationEntry&) = default;

    // The data-value frame: the entry selector.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The data-value frame: the entry selector.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // The slot of the entry the selector names in the running frame; -1.0 when it names none.
    float Compute() const;

    gcDesiredEnumerationEntry m_entry;
};
