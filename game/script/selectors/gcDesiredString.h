#pragma once
// The string selector: names one string of a string table (a string chosen in data, a string or
// string table among the running event's objects, or the table a relationship leads to), moved on
// within its table by an optional offset expression.

#include "core/objects/cHandle.h"
#include "game/script/selectors/gcDesiredObject.h"
#include "game/script/selectors/gcDesiredValue.h"

class cReadBlock;
class gcString;
class gcStringTable;

// Where a string comes from. Not a cBase: embedded by value in the string selector; text values
// resolve it with offsets of their own.
struct gcDesiredStringHelper
{
    // The string offset places on: kHandle takes the string stringId names in hTable moved on by
    // nOffset; another kind's object is taken as it is when it is a string, or as the table whose
    // string at position nOffset is meant. Null while no script runs, whatever the kind, and
    // whenever nothing is there. bValidate changes nothing.
    gcString* GetString(int nOffset, bool bValidate) const;
    // Appends the display text to buffer (size characters in all, terminator included): "???"
    // unless kHandle; then the table's name, "." and the string's first 79 characters when
    // stringId names a string of it, the table's name alone otherwise.
    void GetText(char* buffer, int size) const;
    // Reads the record block (its version is not checked): the 32-bit kind, the table's handle
    // record (read with the pool that holds the record; one that names no string table reads as
    // null) and the 32-bit string id; the file is left at the block's end. False, with the fields
    // kept, for a damaged block, and false when the handle record ran past it.
    bool Read(cReadBlock& enclosing);
    // The table hTable names; null when it names none, or an object of another class.
    gcStringTable* GetTable() const;

    gcDesiredObjectHelper::gcPrimary nPrimary = gcDesiredObjectHelper::kHandle;
    // The table chosen in data (kHandle).
    cHandleT<gcStringTable> hTable;
    // The string of that table chosen in data (kHandle); 0 for none.
    cSubHandleT<gcString> stringId;
};

// Names a string (kHandle at first), moved on by the offset expression.
class gcDesiredString : public gcDesiredObject
{
    SNOW_TYPE(gcDesiredString)
public:
    // No relationship, kHandle, null table, string id 0, no offset.
    explicit gcDesiredString(cBase* owner);
    gcDesiredString(const gcDesiredString&) = delete;
    // Unless source is this selector: the relationship (deep), the record's words (not resolved)
    // and the offset expression (deep).
    gcDesiredString& operator=(const gcDesiredString& source);
    // Deletes the offset expression and the relationship.
    ~gcDesiredString() override;

    // cBase: outer block version 1 exactly: the base record (version 1 exactly), the record block
    // and the offset slot. Another version, or a base record or record block that fails, is
    // skipped and gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // For holders whose records before version stored the table's handle, the string id and the
    // offset inline in their own block: those, with kHandle (the relationship stays as it is).
    // From version on the holder's block holds the whole selector, read by Read.
    bool ReadHandle(cReadBlock& block, unsigned int version);
    // cBase: as operator= from a source of this class; another class copies nothing.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, the relationship, the table of hTable (whatever the kind), then the offset
    // expression.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The offset expression's value truncated toward zero (saturating; 0 for not a number), 0
    // without one; then the string at that position of the table the relationship yields when one
    // is held, else the record's string with that offset.
    gcString* Get(bool bValidate) const;
    // The same resolution with an offset of the caller's own in place of the offset expression's.
    gcString* GetAt(int offset, bool bValidate) const;
    // The offset as Get computes it.
    int GetOffset() const;
    // gcDesiredObject: Get.
    cBase* GetObject(bool bValidate) const override;
    // gcDesiredObject: the record's text unless a relationship is held, then " + " when there is an
    // offset expression.
    void GetText(char* buffer, int size) const override;
    // gcDesiredObject: the strings' type.
    const cType* GetDesiredType() const override;

    gcDesiredStringHelper m_record;
    gcDesiredValue m_offset;
};
