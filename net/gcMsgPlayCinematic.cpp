/*
 * Sends either a lone phase bit or that bit with the full description of a cinematic, and passes
 * what was read whole to the receipt. Writing a full-screen start also changes the send mask of
 * the receiving connection.
 */
#include "net/gcMsgPlayCinematic.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "net/gcNetGame.h"
#include "net/socket/nwConnection.h"

void gcMsgPlayCinematic::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle to) const
{
    // Any phase other than 0 goes out as 1.
    stream.Write(m_nPhase != 0 ? 1u : 0u, 1, false);
    if (m_nPhase == 0) {
        return;
    }
    m_streamedCinematic.Write(stream);
    m_cinematic.Write(stream);
    m_initiator.Write(stream);
    gcMsgFields::WriteBool(stream, m_bFullScreen);
    gcMsgFields::WriteBool(stream, m_bStreamed);
    stream.Write(m_fParam, true);
    // Write is const for the message but not for the connection: it clears the kMaskResettable
    // bits there, and does nothing when no live connection is found.
    if (m_bFullScreen) {
        if (nwConnection* connection = gcNetGame::LiveConnection(to)) {
            connection->SetSendMask(connection->GetSendMask() & ~gcNetGame::kMaskResettable);
        }
    }
}

bool gcMsgPlayCinematic::ReadFields(cInStream& stream)
{
    return ReadWhole(stream, [&](gcMsgPlayCinematic& read) {
        read.m_nPhase = gcMsgFields::ReadBool(stream) ? 1 : 0;
        // This leaves only the lambda; ReadWhole still checks for overrun and takes the message
        // with its other fields at their defaults.
        if (read.m_nPhase == 0) {
            return;
        }
        read.m_streamedCinematic.Read(stream);
        read.m_cinematic.Read(stream);
        read.m_initiator.Read(stream);
        read.m_bFullScreen = gcMsgFields::ReadBool(stream);
        read.m_bStreamed = gcMsgFields::ReadBool(stream);
        stream.Read(read.m_fParam, true);
    });
}

void gcMsgPlayCinematic::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    ReadAndReceive(stream, from);
}
