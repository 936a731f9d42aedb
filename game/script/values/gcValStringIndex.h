#pragma once
// The data value that gives the slot of a string-table entry.

#include "game/script/core/gcStringValue.h"
#include "game/script/values/gcValueFrame.h"

class gcValStringIndex : public gcValueFrame<gcValStringIndex>
{
    SNOW_TYPE(gcValStringIndex)
public:
    static constexpr unsigned int kVersion = 1;

    // The empty reference.
    explicit gcValStringIndex(cBase* owner) : gcValueFrame(owner) {}
    gcValStringIndex(const gcValStringIndex&) = delete;
    gcValStringIndex& operator=(const gcValStringIndex&) = default;

    // The data-value frame: the table's reference, then the entry's sub-handle.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The data-value frame: the table when it resolves.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // The sub-handle's slot (its low 16 bits) while the table is loaded, whether or not the slot
    // holds an entry; 0.0 otherwise, and 0.0 for a table marked not loaded.
    float Compute() const;

    gcStringValue::gcStringEntry m_entry;
};
