#pragma once
// Functions: named statement lists that scripts call.

#include "core/objects/cObject.h"
#include "game/script/core/gcEvent.h"

// A managed resource whose body is an embedded event; callers run it in a frame of their own.
class gcFunction : public cObject
{
    SNOW_TYPE(gcFunction)
public:
    // An empty body, owned by the function.
    explicit gcFunction(cBase* owner);
    // Deletes the body's statements before the object part goes.
    ~gcFunction() override;

    // cBase: a block of exactly version 1: the object part, then the event's own record. True once
    // the object part was read, whatever the event's read gave. Another version, an object part
    // that fails, or an event that ran past this block's end leaves the file at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then the body with the function as referrer.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the object part, then copies of the source's statements made in this function's pool.
    void AssignCopy(const cBase* source) override;

    gcEvent event;
};
