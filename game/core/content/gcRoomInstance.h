#pragma once
// Room instances: placed content of a region that gives one room of the world its environment as
// soon as it is read.

#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"
#include "game/script/core/gcEvent.h"

class gcRoomInstance : public cObject
{
    SNOW_TYPE(gcRoomInstance)
public:
    explicit gcRoomInstance(cBase* owner);
    // Clears the room's back-reference when the room is live and still names this instance (the
    // room keeps its environment), then deletes the events' statements, the second first.
    ~gcRoomInstance() override;

    // cBase: a block of exactly version 1: the object part, the room and environment references
    // (a reference to an object of another class reads as none) and the two events; then Reset. Another version, an
    // object part that fails or an event that runs past the block leaves the file at the block's end; false, and
    // nothing is applied.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: gives the room (when hRoom resolves) the environment handle word and this instance as
    // its back-reference. Runs on the loader thread: both stores are atomic.
    void Reset(cMemPool* pool, bool flag) override;
    // cBase: itself, the live room, the live environment, then the two events.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the object part, both handle words and both events; the room is not touched.
    void AssignCopy(const cBase* source) override;

    cHandle hRoom;
    cHandle hEnvironment;
    gcEvent event1;
    gcEvent event2;
};
