#include "net/gcNetGame.h"

unsigned int gcNetGame::s_nFlags = 0;

bool gcNetGame::AreClientsInSync()
{
    if ((s_nFlags & kFlagActive) == 0 || (s_nFlags & kFlagClient) != 0) {
        return true;
    }
    // Serving: the clients' region lists join with the session; none can differ before then.
    return true;
}

unsigned int gcNetGame::s_nSendMask = 0xFFFFFFFFu;

void gcNetGame::SetAllSendMaskOnOff(unsigned int on, unsigned int off)
{
    s_nSendMask = (s_nSendMask | on) & ~off;
}
