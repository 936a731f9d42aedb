/*
 * Takes a message's wire id from its virtual GetType, so an override decides it.
 */
#include "net/messages/nwMsg.h"

#include "net/messages/nwMsgType.h"

const nwMsgType& nwMsg::GetType() const
{
    return nwMsgType::GetRecord(0);
}

unsigned char nwMsg::GetTypeId() const
{
    return GetType().GetId();
}
