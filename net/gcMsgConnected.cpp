#include "net/gcMsgConnected.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "net/gcNetGame.h"

void gcMsgConnected::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    stream.Write(m_nClientId, 8, true);
}

void gcMsgConnected::Read(cInStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    int id = 0;
    stream.Read(id, 8, true);
    if (stream.IsOverrun() || !gcNetGame::IsFromServer(from)) {
        return;
    }
    m_nClientId = id;
    gcNetGame::s_nServerClientId = id;
}
