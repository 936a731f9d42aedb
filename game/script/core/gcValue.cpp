#include "game/script/core/gcValue.h"

#include "core/files/cReadBlock.h"

// Type flags 128 mark the value branch for the type registry.
SNOW_DEFINE_ABSTRACT_TYPE(gcValue, gcExpression, 108, nullptr, nullptr, 128)
SNOW_DEFINE_ABSTRACT_TYPE(gcLValue, gcValue, 109)

bool gcValue::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !gcExpression::Read(file, pool)) {
        block.Skip();
        return false;
    }
    return true;
}

gcValue::~gcValue() = default;

bool gcLValue::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !gcValue::Read(file, pool)) {
        block.Skip();
        return false;
    }
    return true;
}

gcLValue::~gcLValue() = default;
