#include "core/system/cTimeValue.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/system/cSaturate.h"

cTimeValue cTimeValue::FromSeconds(float seconds)
{
    // The product is rounded to single precision before truncation, as the data's timings assume.
    const float ticks = seconds * static_cast<float>(TICKS_PER_SECOND);
    return cTimeValue(cSaturateCast<int>(static_cast<double>(ticks)));
}

void cTimeValue::Write(cOutStream& stream) const
{
    stream.Write(m_ticks, 32, true);
}

void cTimeValue::Read(cInStream& stream)
{
    stream.Read(m_ticks, 32, true);
}
