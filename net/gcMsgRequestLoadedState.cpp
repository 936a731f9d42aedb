/*
 * Hands the sender's connection to the receipt, if one is installed.
 */
#include "net/gcMsgRequestLoadedState.h"

void gcMsgRequestLoadedState::Read(cInStream&, nwSocketHandle, const nwAddress&, nwConnectionHandle from)
{
    if (s_pReceived != nullptr) {
        s_pReceived(from);
    }
}
