#pragma once
// One named value of a list enumeration.

#include "core/objects/cNamed.h"

// An entry of a list enumeration: its name, its id (the sub-handle that entry references carry:
// slot in the low 16 bits, a nonzero tag in the high 16) and its flags.
class gcEnumerationEntry : public cNamed
{
    SNOW_TYPE(gcEnumerationEntry)
public:
    // Bit 0 of nFlags: the per-entry values named by this entry are replicated to peers.
    static constexpr unsigned char kFlagReplicated = 0x01;

    // Replicated, id 0 (never valid) until data says otherwise.
    explicit gcEnumerationEntry(cBase* owner);
    ~gcEnumerationEntry() override;

    // cBase: a block of exactly version 2: the name, the id, the flags. Another version or a name
    // that fails leaves the file at the block's end, the fields as they were, and gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the name, flags and id of another entry; the owner stays.
    void AssignCopy(const cBase* source) override;

    // Whether any bit of mask is set in the flags.
    bool GetFlag(int mask) const { return (nFlags & mask) != 0; }

    unsigned char nFlags;
    unsigned int nId;
};
