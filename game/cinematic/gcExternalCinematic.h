#pragma once
// A cinematic kept in a data file of its own; playing it plays the cinematic it embeds.

#include "core/objects/cObject.h"
#include "game/cinematic/gcCinematic.h"

class gcExternalCinematic : public cObject
{
    SNOW_TYPE(gcExternalCinematic)
public:
    explicit gcExternalCinematic(cBase* owner);
    ~gcExternalCinematic() override;

    // cBase: a block of version 1 exactly: the object part, then the embedded cinematic's own
    // block. Another version or a failing object part leaves the file at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: gives the embedded cinematic this object's name.
    void Reset(cMemPool* pool, bool) override;
    // cBase: the object part, then the embedded cinematic.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the object part and the embedded cinematic.
    void AssignCopy(const cBase* source) override;

    gcCinematic m_cinematic;
};
