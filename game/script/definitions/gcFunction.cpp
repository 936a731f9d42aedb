/*
 * Loads, walks and copies a function as its object part followed by an embedded event that holds
 * the statements.
 */
#include "game/script/definitions/gcFunction.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_TYPE(gcFunction, cObject, 116, "Functions", "fn", 5)

gcFunction::gcFunction(cBase* owner) : cObject(owner), event(this) {}

gcFunction::~gcFunction()
{
    // The destructor body runs before the event member is destroyed, so the statement list still
    // exists here.
    event.GetStatements().DeleteExpressions();
}

bool gcFunction::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<cObject>(this, pool, 1)) {
        return false;
    }
    // A body that fails to read leaves what it could read; the function itself was read.
    event.Read(file, cMemPool::GetPoolFromPtr(&event));
    return block.Finish();
}

void gcFunction::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    // The function replaces the caller's referrer, so what the body refers to is reported as held
    // by this function.
    event.VisitReferences(flags, this, visit, context, mode);
}

void gcFunction::AssignCopy(const cBase* source)
{
    const gcFunction& other = *static_cast<const gcFunction*>(source);
    cObject::operator=(other);
    event = other.event;
}
