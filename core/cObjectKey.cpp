/*
 * Writes and reads m_key with the same 32 and true arguments, so both directions agree.
 */
#include "core/cObjectKey.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"

void cObjectKey::Write(cOutStream& stream) const
{
    stream.Write(m_key, 32, true);
}

void cObjectKey::Read(cInStream& stream)
{
    stream.Read(m_key, 32, true);
}
