/*
 * A script value holding one constant float, read after the base value's block and returned
 * unchanged by Evaluate; a refused version leaves it as it was.
 */
#include "game/script/core/gcValNumber.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_TYPE(gcValNumber, gcValue, 114)

gcValNumber::~gcValNumber() = default;

bool gcValNumber::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<gcValue>(this, pool, 1)) {
        return false;
    }
    block.Read(m_fValue);
    return block.Finish();
}

void gcValNumber::AssignCopy(const cBase* source)
{
    // The cast is unchecked, so source must be a gcValNumber.
    const gcValNumber& other = *static_cast<const gcValNumber*>(source);
    gcValue::operator=(other);
    m_fValue = other.m_fValue;
}

float gcValNumber::Evaluate() const
{
    return m_fValue;
}
