#pragma once
// A string table: a localised resource of wide texts, one file per language for the same GUID,
// whose entries are named by sub-handles (slot in the low 16 bits, an odd tag in the high 16).

#include "core/containers/cBaseArray.h"
#include "core/objects/cObject.h"

class gcString;

class gcStringTable : public cObject
{
    SNOW_TYPE(gcStringTable)
public:
    // A string reference: a table's handle and an entry's sub-handle; both 0 is the empty reference.
    using gcStringRef = cHandlePairT<gcStringTable, gcString>;

    // Versions of the record block that Read accepts; 2 adds the flag byte.
    static constexpr unsigned int kLowestVersion = 1;
    static constexpr unsigned int kVersion = 2;
    // Slots a sub-handle can name.
    static constexpr int kMaxSlots = 0x10000;

    // No entries, the flag set, and marked localised so that its file comes from the language's
    // folder.
    explicit gcStringTable(cBase* owner);
    // Deletes its entries.
    ~gcStringTable() override;
    gcStringTable(const gcStringTable&) = delete;
    gcStringTable& operator=(const gcStringTable&) = delete;

    // cBase: a block of version 1 or 2: the object part, the entry count, the entries (type id 135
    // and a record, or -1 for an empty slot), and in version 2 the flag byte. A count the block
    // cannot hold fails the table; an entry that fails to read stays in its slot, empty.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part, deep copies of the entries and the flag of a gcStringTable source.
    void AssignCopy(const cBase* source) override;
    // cBase: the object part, then each entry.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The run-time writer of entries: the empty text (or null) deletes the slot's entry; an entry
    // already there takes the text and keeps its sub-handle; otherwise a new entry with a new
    // sub-handle (slot | odd random tag << 16). A slot outside the entries, or one no sub-handle can
    // name, is left alone.
    void Set(int slot, const char16_t* text);

    // Whether the entry index slots after the one sub names exists: sub names an entry of this
    // table in all 32 bits, and the target slot lies in the table and holds an entry (its own tag
    // is not compared). Sub-handle 0 is never valid.
    bool IsValid(cSubHandleT<gcString> sub, int index) const;
    // That entry; null where IsValid is false.
    gcString* GetSubObject(cSubHandleT<gcString> sub, int index) const;
    // This table's reference to that entry; the table with sub-handle 0 when there is none (sub 0
    // is not refused by itself here).
    gcStringRef GetSubObjectHandle(cSubHandleT<gcString> sub, int index) const;

    int GetNumStrings() const { return m_strings.GetSize(); }
    // The entry in slot, no tag compared; null outside the table and for an empty slot.
    gcString* GetString(int slot) const;
    // The flag byte of the data; nothing depends on it.
    bool GetFlag() const { return m_bFlag; }

    // The entries, owned; slots may be empty.
    cBaseArrayT<gcString*> m_strings;

private:
    // The shared resolution of the look-ups.
    gcString* Resolve(cSubHandleT<gcString> sub, int index) const;

    bool m_bFlag = true;
};
