/*
 * Loads and copies an object part plus one float for the definitions that derive from it.
 */
#include "game/script/definitions/gcFloatDefinition.h"

#include "core/files/cReadBlock.h"

bool gcFloatDefinition::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    float value = 0.0f;
    if (block.GetVersion() != 1 || !cObject::Read(file, pool) || !block.Read(value)) {
        block.Skip();
        return false;
    }
    // Stored only after both parts were read, so a failure above keeps the old value.
    fValue = value;
    return block.Finish();
}

void gcFloatDefinition::AssignCopy(const cBase* source)
{
    const gcFloatDefinition& other = *static_cast<const gcFloatDefinition*>(source);
    cObject::operator=(other);
    fValue = other.fValue;
}
