/*
 * Makes identifiers from two random draws and converts them to text, blocks and bit streams. The
 * high word goes first throughout, so readers and writers must keep that order.
 */
#include "core/cGUID.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"
#include "core/cRand.h"
#include "core/cReadBlock.h"
#include "core/cStringUtil.h"

cGUID cGUID::Generate()
{
    // Two statements: the high word takes the earlier value.
    const unsigned int high = cIRand();
    const unsigned int low = cIRand();
    return cGUID(high, low);
}

void cGUID::GetText(char (&out)[kTextSize]) const
{
    cStrFormat(out, kTextSize, "%08X%08X", m_high, m_low);
}

bool cGUID::Read(cReadBlock& block)
{
    // Both reads run before the test, so a failed first one does not skip the second.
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
