/*
 * Keeps a list of values matched by position to an enumeration's entries. A derived Read goes
 * through ReadValues, which reads the base block with the enumeration, then the values, and last
 * calls Reset. That order matters, because Reset resizes the values through the virtual SetSize.
 */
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
    if (!block.CheckVersion(1)) {
        return false;
    }
    hEnumeration = cHandleT<gcEnumeration>();
    hEnumeration.Read(block, pool);
    return block.Finish();
}

void gcNamedSet::Reset(cMemPool*, bool)
{
    const gcEnumeration* enumeration = hEnumeration.Get();
    if (enumeration != nullptr && !enumeration->HasFlags(cObject::kFlagNotLoaded)) {
        // With 5 values read, an enumeration of 7 entries appends two defaults, and one of 3 drops
        // the last two.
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
    // Four bytes a value: a count of 10 is accepted only if the block can hold 40 bytes.
    return ReadValues(file, pool, values, 4);
}

void gcFloatSet::AssignCopy(const cBase* source)
{
    const gcFloatSet& other = *static_cast<const gcFloatSet*>(source);
    hEnumeration = other.hEnumeration;
    values = other.values;
}
