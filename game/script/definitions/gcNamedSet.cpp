#include "game/script/definitions/gcNamedSet.h"

#include "core/containers/cArray.h"
#include "core/files/cReadBlock.h"
#include "game/script/core/gcExpression.h"

SNOW_DEFINE_ABSTRACT_TYPE(gcNamedSet, cBase, 173)
SNOW_DEFINE_TYPE(gcBoolSet, gcNamedSet, 175)
SNOW_DEFINE_TYPE(gcFloatSet, gcNamedSet, 174)

bool gcNamedSet::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1) {
        block.Skip();
        return false;
    }
    hEnumeration = cHandleT<gcEnumeration>();
    hEnumeration.Read(block, pool);
    return true;
}

void gcNamedSet::Reset(cMemPool*, bool)
{
    const gcEnumeration* enumeration = hEnumeration.Get();
    if (enumeration != nullptr && !enumeration->HasFlags(cObject::kFlagNotLoaded)) {
        SetSize(enumeration->GetSize());
    }
}

void gcNamedSet::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    gcVisitChild(hEnumeration.Get(), flags, this, visit, context, mode);
}

template <class TArray>
bool gcNamedSet::ReadValues(cFile& file, cMemPool* pool, TArray& values, unsigned int elementSize)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !gcNamedSet::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // The array itself only knows that a value takes a byte; a float count is held to four.
    const unsigned int start = file.GetCurrentPos();
    unsigned int count = 0;
    if (!file.Read(count)) {
        block.Skip();
        return false;
    }
    file.SetCurrentPos(start);
    const unsigned int left = start + 4 <= block.GetEnd() ? block.GetEnd() - start - 4 : 0;
    if (count > left / elementSize || !values.Read(block)) {
        block.Skip();
        return false;
    }
    Reset(pool, false);
    return true;
}

bool gcBoolSet::Read(cFile& file, cMemPool* pool)
{
    return ReadValues(file, pool, values, 1);
}

void gcBoolSet::AssignCopy(const cBase* source)
{
    const gcBoolSet& other = *static_cast<const gcBoolSet*>(source);
    hEnumeration = other.hEnumeration;
    values = other.values;
}

bool gcFloatSet::Read(cFile& file, cMemPool* pool)
{
    return ReadValues(file, pool, values, 4);
}

void gcFloatSet::AssignCopy(const cBase* source)
{
    const gcFloatSet& other = *static_cast<const gcFloatSet*>(source);
    hEnumeration = other.hEnumeration;
    values = other.values;
}
