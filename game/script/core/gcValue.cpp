/*
 * Reads the nested records of the two abstract value types. Each Read opens a block of version 1
 * and reads its base's record inside it, so an assignable value's record wraps a plain value's,
 * which wraps the expression's.
 */
#include "game/script/core/gcValue.h"

#include "core/files/cReadBlock.h"

// Type flags 128 mark the value branch for the type registry.
SNOW_DEFINE_ABSTRACT_TYPE(gcValue, gcExpression, 108, nullptr, nullptr, 128)
SNOW_DEFINE_ABSTRACT_TYPE(gcLValue, gcValue, 109)

bool gcValue::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcExpression>(this, pool, 1) && block.Finish();
}

gcValue::~gcValue() = default;

bool gcLValue::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcValue>(this, pool, 1) && block.Finish();
}

gcLValue::~gcLValue() = default;
