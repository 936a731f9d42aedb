/*
 * Carries one change of voice state, whose 2-bit kind decides which fields follow. Read works in
 * two passes: the first switch takes the payload into a second message, forward, and the second
 * acts on it through the lobby or the headset. For the two kinds that go to the lobby, a talker of
 * zero or more names whom the change concerns, while -1 stands for the sender, whose number comes
 * from its connection slot; forward may then go on to peers.
 */
#include "net/messages/nwMsgVoiceUpdateStatus.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "net/messages/nwHeadset.h"
#include "net/messages/nwMsgType.h"
#include "net/network/nwNetwork.h"
#include "net/services/nwLobby.h"
#include "net/socket/nwSocket.h"

nwMsgType* nwMsgVoiceUpdateStatus::s_pType = nullptr;

const nwMsgType& nwMsgVoiceUpdateStatus::GetType() const
{
    return nwMsgType::Registered(s_pType, kTypeId, 0, "nwMsgVoiceUpdateStatus", &New);
}

// Read repeats these widths and this order for each kind; a change to one side alone would misread
// every later field.
void nwMsgVoiceUpdateStatus::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    stream.Write(static_cast<int>(m_nTalker), 4, true);
    stream.Write(static_cast<unsigned int>(m_nKind), 2, false);
    switch (m_nKind) {
    case kKindTalkerState:
        stream.Write(static_cast<int>(m_nChannel), 4, true);
        stream.Write(m_bFlag ? 1u : 0u, 1, false);
        break;
    case kKindVoiceFlags:
        stream.Write(m_bFlagA ? 1u : 0u, 1, false);
        stream.Write(m_bFlagB ? 1u : 0u, 1, false);
        break;
    case kKindChannelIndex:
        stream.Write(static_cast<int>(m_nChannelIndex), 4, true);
        break;
    default:
        stream.Write(m_bAllow ? 1u : 0u, 1, false);
        break;
    }
}

void nwMsgVoiceUpdateStatus::Read(cInStream& stream, nwSocketHandle socket, const nwAddress&,
                                  nwConnectionHandle connection)
{
    nwSocket* game = nwSocket::GetSocket(nwNetwork::GetGameSocket());
    if (game == nullptr || socket != game->GetHandle() || nwSocket::GetConnection(connection) == nullptr) {
        return;
    }
    int talker = 0;
    unsigned int kind = 0;
    stream.Read(talker, 4, true);
    stream.Read(kind, 2, false);
    // Holds only what the kind carries. The talker and channel read stay in locals, so a branch
    // that sends forward must first set the members the receiver needs.
    nwMsgVoiceUpdateStatus forward;
    forward.m_nKind = static_cast<unsigned char>(kind);
    int channel = 0;
    switch (kind) {
    case kKindTalkerState:
        stream.Read(channel, 4, true);
        forward.m_bFlag = stream.ReadBit();
        break;
    case kKindVoiceFlags:
        forward.m_bFlagA = stream.ReadBit();
        forward.m_bFlagB = stream.ReadBit();
        break;
    case kKindChannelIndex:
        stream.Read(channel, 4, true);
        break;
    default:
        forward.m_bAllow = stream.ReadBit();
        break;
    }
    // The sender's talker number follows from its slot, whatever the message claims.
    const int senderTalker = static_cast<int>(connection & 0xFFu) + 1;
    nwLobby* lobby = nwNetwork::GetLobby();
    switch (kind) {
    case kKindTalkerState:
        if (lobby == nullptr) {
            return;
        }
        // With talker -1 and channel 0, a sender in slot 2 is stored as talker 3. Below -1 no
        // branch applies and the message is dropped.
        if (talker >= 0) {
            lobby->SetTalkerState(talker, forward.m_bFlag);
        } else if (talker == -1 && channel == 0) {
            lobby->SetTalkerState(senderTalker, forward.m_bFlag);
        } else if (talker == -1) {
            // The channel names the peer here by talker number, one above its slot: channel 4 goes
            // to slot 3. Without a connection there, nothing is sent.
            if (nwConnection* target = nwSocket::GetConnection(game->GetConnection(channel - 1))) {
                // The receiver gets a positive talker, so it stores the state in its lobby instead
                // of forwarding it again.
                forward.m_nTalker = static_cast<signed char>(senderTalker);
                forward.m_nChannel = static_cast<signed char>(channel);
                target->Send(nwConnection::kReliable, forward, 0);
            }
        }
        break;
    case kKindVoiceFlags:
        if (lobby == nullptr) {
            return;
        }
        if (talker >= 0) {
            lobby->SetTalkerVoiceFlags(talker, forward.m_bFlagA, forward.m_bFlagB);
        } else {
            forward.m_nTalker = static_cast<signed char>(senderTalker);
            // The sender is left out, as the change came from it; the others receive its real
            // number in place of the negative one.
            game->SendToAll(nwConnection::kReliable, forward, 0, connection);
            lobby->SetTalkerVoiceFlags(senderTalker, forward.m_bFlagA, forward.m_bFlagB);
            // Either flag alone is enough to count as voice being available.
            nwHeadset::SetVoiceAvailableIndex(senderTalker, forward.m_bFlagA || forward.m_bFlagB);
        }
        break;
    case kKindChannelIndex:
        // The talker in the message plays no part: a peer changes only its own channel index.
        nwHeadset::SetChannelIndex(senderTalker, channel);
        break;
    default:
        nwHeadset::AllowVoice(forward.m_bAllow);
        break;
    }
}

nwMsg* nwMsgVoiceUpdateStatus::New(nwMsgBuffer& buffer)
{
    return buffer.New<nwMsgVoiceUpdateStatus>();
}
