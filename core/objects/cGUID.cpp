/*
 * Makes 64-bit object identifiers from two random words and carries them as text, data-file fields
 * and bit-stream values, with the high word first in each form.
 */
#include "core/objects/cGUID.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/system/cRand.h"
#include "core/files/cReadBlock.h"
#include "core/text/cStringUtil.h"

cGUID cGUID::Generate()
{
    // Two statements: the high word takes the earlier value.
    const unsigned int high = cIRand();
    const unsigned int low = cIRand();
    return cGUID(high, low);
}

void cGUID::GetText(char (&out)[kTextSize]) const
{
    // Zero padding keeps the length fixed: words 0x1A and 0xFF give 0000001A000000FF, 16 digits
    // plus the terminator.
    cStrFormat(out, kTextSize, "%08X%08X", m_high, m_low);
}

bool cGUID::Read(cReadBlock& block)
{
    const bool high = block.Read(m_high);
    const bool low = block.Read(m_low);
    return high && low;
}

void cGUID::Write(cOutStream& stream) const
{
    stream.Write(m_high, 32, true);
    stream.Write(m_low, 32, true);
}

void cGUID::Read(cInStream& stream)
{
    stream.Read(m_high, 32, true);
    stream.Read(m_low, 32, true);
}
