/*
 * Loads and copies one named entry of an enumeration, the name through cNamed and the id and flags
 * here.
 */
#include "game/script/definitions/gcEnumerationEntry.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_TYPE(gcEnumerationEntry, cNamed, 170)

gcEnumerationEntry::gcEnumerationEntry(cBase* owner) : cNamed(owner), nFlags(kFlagReplicated), nId(0) {}

gcEnumerationEntry::~gcEnumerationEntry() = default;

bool gcEnumerationEntry::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (!block.CheckVersion<cNamed>(this, pool, 2)) {
        return false;
    }
    // Read into locals, so that a record ending early leaves the id and flags as they were,
    // although the name has been read by then.
    unsigned int id = 0;
    unsigned char flags = 0;
    if (!block.Read(id) || !block.Read(flags)) {
        block.Skip();
        return false;
    }
    nId = id;
    nFlags = flags;
    return block.Finish();
}

void gcEnumerationEntry::AssignCopy(const cBase* source)
{
    const gcEnumerationEntry& other = *static_cast<const gcEnumerationEntry*>(source);
    cNamed::operator=(other);
    nFlags = other.nFlags;
    nId = other.nId;
}
