/*
 * Gives text values their defaults: no in-place text, an empty string-table entry and a block
 * without fields. The assignable form passes another value's text through a local buffer to the
 * Set that derived classes supply.
 */
#include "game/script/core/gcStringValue.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_ABSTRACT_TYPE(gcStringValue, cBase, 368)
SNOW_DEFINE_ABSTRACT_TYPE(gcStringLValue, gcStringValue, 369)

bool gcStringValue::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    return true;
}

gcStringValue::~gcStringValue() = default;

void gcStringValue::Get(gcStringEntry* out) const
{
    *out = gcStringEntry();
}

const char16_t* gcStringValue::GetInPlace(int&) const
{
    return nullptr;
}

bool gcStringLValue::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<gcStringValue>(this, pool, 1) && block.Finish();
}

gcStringLValue::~gcStringLValue() = default;

void gcStringLValue::Set(const gcStringValue* source) const
{
    // At most 4095 characters and the terminator get through, so longer text is cut; the array
    // takes 8 KB of stack.
    char16_t buffer[kTransferSize];
    buffer[0] = 0;
    if (source != nullptr) {
        source->Get(buffer, kTransferSize);
        // A source that fills the whole buffer still leaves a terminated text.
        buffer[kTransferSize - 1] = 0;
    }
    Set(buffer);
}
