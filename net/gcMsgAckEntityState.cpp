/*
 * Sends and takes in an acknowledgement of an entity's state. Write leaves the wire fields to the
 * installed writer, which must put them out in the order ReadFields expects.
 */
#include "net/gcMsgAckEntityState.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/objects/cObjectKey.h"
#include "core/system/cRand.h"

void gcMsgAckEntityState::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle to) const
{
    // Drawn first, because the writer is handed this message.
    m_bHalf = (cIRand() & 1u) != 0;
    if (s_pWriteState == nullptr || !s_pWriteState(*this, stream, to)) {
        stream.SetSendFlag(false);
    }
}

bool gcMsgAckEntityState::ReadFields(cInStream& stream)
{
    return ReadWhole(stream, [&](gcMsgAckEntityState& read) {
        cObjectKey key;
        key.Read(stream);
        read.m_nKey = key.m_key;
        read.m_bHalf = gcMsgFields::ReadBool(stream);
        read.m_bDynamic = gcMsgFields::ReadBool(stream);
        // The template follows only when this bit is set.
        if (read.m_bDynamic) {
            read.m_template.Read(stream);
        }
    });
}

void gcMsgAckEntityState::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    ReadAndReceive(stream, from);
}
