#pragma once
// The entry selector: names one enumeration entry in script data (a fixed entry, one of the running
// event's enumeration parameters, or the enumeration that an event object is), optionally turned
// into its enumeration's first or last entry and moved on by a computed offset.

#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"
#include "game/script/selectors/gcDesiredValue.h"

class cReadBlock;
class gcEnumeration;
class gcEnumerationEntry;

// The selection record, embedded by value; resolves the entry reference without the offset.
struct gcDesiredEnumerationEntryHelper
{
    using EntryRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;

    // Where the entry comes from; stored in script data. Other values, negative ones included,
    // select nothing.
    enum gcKind : signed char
    {
        kNone = 0,
        kFixed = 1,        // fixedEntry
        kEnumParam1 = 2,   // the running event's first enumeration parameter
        kEnumParam2 = 3,   // its second
        kObject0 = 4,      // event parameter objects 0 to 3, as enumerations
        kObject3 = 7,      //
        kTempObject1 = 8,  // event object slots 0 to 9, as enumerations (never the loop object)
        kTempObject10 = 17 //
    };

    // The selected entry reference: kind 1 whether or not a script runs, the other kinds only in a
    // run; the empty reference otherwise. A modifier of 1 turns it into its enumeration's first
    // entry, any other nonzero one into its last, when the enumeration resolves.
    void Get(EntryRef* out) const;
    // Reads the record from the enclosing block: blocks older than version hold the old layout
    // directly (a 32-bit kind of which the low 8 bits count, no modifier, the enumeration handle
    // record, the sub-handle); newer ones a nested block (version not checked) with the 8-bit kind,
    // the 8-bit modifier, the handle record and the sub-handle. Handles are read with the pool
    // that holds the record. The nested block leaves the file at its end; false when it is damaged
    // or its handle record ran past it.
    bool ReadHandle(cReadBlock& block, unsigned int version);
    // Appends the record's display text (buffer of size characters in all, terminator included);
    // bAny shows an empty fixed entry as "<any>" rather than "<none>".
    void GetText(char* out, int size, bool bAny) const;

    gcKind nKind = kFixed;
    // 0: as selected; 1: the first entry of the selected enumeration; any other: its last.
    signed char nModifier = 0;
    EntryRef fixedEntry;
};

class gcDesiredEnumerationEntry : public cBase
{
    SNOW_TYPE(gcDesiredEnumerationEntry)
public:
    using EntryRef = gcDesiredEnumerationEntryHelper::EntryRef;

    // Kind 1, modifier 0, empty entry, empty offset (whose empty slot keeps owner).
    explicit gcDesiredEnumerationEntry(cBase* owner);
    gcDesiredEnumerationEntry(const gcDesiredEnumerationEntry&) = delete;
    // Copies the record; the offset becomes a deep copy of source's (or empty).
    gcDesiredEnumerationEntry& operator=(const gcDesiredEnumerationEntry& source);
    // Deletes the offset expression.
    ~gcDesiredEnumerationEntry() override;

    // cBase: block version 3 to 5 (5 holds the record in a nested block, 3 and 4 in the old
    // layout), then the offset's block. Another version, or a nested record block that is damaged
    // or ran past its end, is skipped and gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // For holders: Read with the enclosing block's file and the pool that holds this selector.
    bool Read(cReadBlock& enclosing);
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, then the enumeration of fixedEntry (whatever the kind) and the offset.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The entry key in the running event: the empty pair for kind 0; otherwise the record's pair,
    // moved on by the offset's value truncated toward zero when an offset is held (the empty pair
    // when that pair's enumeration does not resolve). Evaluated afresh on every call.
    EntryRef GetKey() const;
    // The index of key's entry in its enumeration: the sub-handle's low 16 bits when the enumeration
    // resolves and has the entry, else -1.
    static int GetEntryIndex(const EntryRef& key);
    // GetEntryIndex of GetKey().
    int GetEntryIndex() const { return GetEntryIndex(GetKey()); }

    // Appends the display text (", " first with bComma, "Enum=" with bEnumPrefix, then the record's
    // text, then " + " when an offset is held) and returns true; appends nothing and returns false
    // for kind 0 and for a fixed, unmodified entry that is not valid.
    bool GetTextEx(char* out, int size, bool bComma, bool bEnumPrefix) const;

    gcDesiredEnumerationEntryHelper m_record;
    // Moves the entry on by its value, truncated toward zero.
    gcDesiredValue m_offset;
};
