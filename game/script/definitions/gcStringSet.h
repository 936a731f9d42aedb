#pragma once
// One default text per entry of an enumeration: text i is a reference to the string-table entry
// that holds the default of the enumeration's entry in slot i. Profiles copy these texts into their
// own strings when they are reset.

#include "game/script/definitions/gcNamedSet.h"
#include "game/script/text/gcStringTable.h"

class gcStringSet : public gcNamedSet
{
    SNOW_TYPE(gcStringSet)
public:
    using gcStringRef = gcStringTable::gcStringRef;

    // No enumeration, no texts.
    explicit gcStringSet(cBase* owner) : gcNamedSet(owner) {}

    // cBase: a block of exactly version 1: the set's block, a count and that many string
    // references (a table reference and an entry's sub-handle each); then Reset, which fits the
    // texts to the enumeration when it resolves and loaded.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the enumeration and the texts of another string set; another class copies nothing.
    void AssignCopy(const cBase* source) override;
    // gcNamedSet: keeps the first references and appends empty ones; the same count keeps the
    // storage.
    void SetSize(int n) override { m_texts.SetSize(n, gcStringRef()); }
    int GetSize() const override { return m_texts.GetSize(); }

    // The default text of position i: the entry's characters, the empty text when the reference
    // does not resolve or i lies outside the set.
    const char16_t* GetText(int i) const;

    cArray<gcStringRef> m_texts;
};
