#pragma once
// A string table: the localised strings scripts show, each named by its id.

#include "core/containers/cBaseArray.h"
#include "core/objects/cObject.h"

class gcString;

class gcStringTable : public cObject
{
    SNOW_TYPE(gcStringTable)
public:
    explicit gcStringTable(cBase* owner);
    // Deletes its strings.
    ~gcStringTable() override;
    gcStringTable(const gcStringTable&) = delete;
    gcStringTable& operator=(const gcStringTable&) = delete;

    // cBase: the object part and deep copies of the strings of a gcStringTable source.
    void AssignCopy(const cBase* source) override;

    // The string offset slots after the one id names: null for id 0, when the slot id names or
    // the target slot lies outside the table, when the target slot is empty, and when the string
    // in the named slot does not carry id.
    gcString* GetSubObject(cSubHandleT<gcString> id, int offset) const;
    // Whether GetSubObject(id, offset) yields a string.
    bool IsValid(cSubHandleT<gcString> id, int offset) const;

    int GetNumStrings() const { return m_strings.GetSize(); }
    // The string in slot index; null outside the table and for an empty slot.
    gcString* GetString(int index) const;

    // The strings, owned; slots may be empty.
    cBaseArrayT<gcString*> m_strings;
};
