/*
 * Passes the same width and mode in both directions, so Read mirrors Write.
 */
#include "core/objects/cObjectKey.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

void cObjectKey::Write(cOutStream& stream) const
{
    stream.Write(m_key, 32, true);
}

void cObjectKey::Read(cInStream& stream)
{
    stream.Read(m_key, 32, true);
}
