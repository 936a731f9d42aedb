#pragma once
// The text value that gives the text of one string-table entry, chosen by a string selector and
// moved on within its table by the selector's index argument.

#include "game/script/core/gcStringValueFrame.h"
#include "game/script/selectors/gcDesiredString.h"

class gcStringTableValue : public gcStringValueFrame<gcStringTableValue>
{
    SNOW_TYPE(gcStringTableValue)
public:
    // Version 2 stored the table, the entry and the index inline; 3 stores the whole selector.
    static constexpr unsigned int kLowestVersion = 2;
    static constexpr unsigned int kVersion = 3;

    // A selector of the stored kind (7) with no table, entry 0 and no index: no string.
    explicit gcStringTableValue(cBase* owner) : gcStringValueFrame(owner), m_selector(this) {}
    gcStringTableValue(const gcStringTableValue&) = delete;
    // The selector, its nested selector and index deep-copied.
    gcStringTableValue& operator=(const gcStringTableValue&) = default;

    // The text-value frame: the selector in the form the record's version gives.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The text-value frame: the selector.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);

    // gcStringValue: the entry's characters within capacity; the empty text when no entry resolves.
    void Get(char16_t* buffer, int capacity) const override;
    // gcStringValue: the entry's own characters; the empty text when no entry resolves.
    const char16_t* GetInPlace(int& count) const override;
    // gcStringValue: the owning table's handle (0 when the owner is no table) and the entry's own
    // sub-handle; the empty reference when no entry resolves.
    void Get(gcStringEntry* out) const override;

    // The entry the selector names in the running event, its index argument truncated toward zero
    // (gcTruncateToInt); null when none resolves.
    gcString* Resolve() const;

    gcDesiredString m_selector;
};
