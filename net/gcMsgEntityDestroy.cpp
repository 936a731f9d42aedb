/*
 * Carries an object key as its whole payload and hands the message to the receipt only when that
 * key was read whole.
 */
#include "net/gcMsgEntityDestroy.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/objects/cObjectKey.h"

void gcMsgEntityDestroy::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    cObjectKey(m_nKey).Write(stream);
}

bool gcMsgEntityDestroy::ReadFields(cInStream& stream)
{
    // The key passes through a temporary cObjectKey, as in Write, so both sides share one
    // encoding.
    return ReadWhole(stream, [&](gcMsgEntityDestroy& read) {
        cObjectKey key;
        key.Read(stream);
        read.m_nKey = key.m_key;
    });
}

void gcMsgEntityDestroy::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    ReadAndReceive(stream, from);
}
