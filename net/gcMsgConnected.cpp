#include "net/gcMsgConnected.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "net/gcNetGame.h"

void gcMsgConnected::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    stream.Write(m_nClientId, 8, true);
}

bool gcMsgConnected::ReadFields(cInStream& stream)
{
    return ReadWhole(stream, [&](gcMsgConnected& read) { stream.Read(read.m_nClientId, 8, true); });
}

void gcMsgConnected::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    // The session's own message: the host's session sends it as it accepts, the client's takes it in here.
    // An id no client can have (ids are connection slots plus one) is not taken.
    if (ReadFields(stream) && gcNetGame::IsFromServer(from) && m_nClientId >= 1 &&
        m_nClientId <= gcNetGame::kMaxClients) {
        gcNetGame::s_nServerClientId = m_nClientId;
    }
}
