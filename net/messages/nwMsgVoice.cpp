/*
 * Carries one talker's voice bytes over the game socket. Write and Read share an unmarked bit
 * layout, so they must change together. After unpacking, Read splits by side: a client hands the
 * data straight to the headset, while a host puts the sender's own talker number in place of the
 * claimed one, lets the headset decide on playing it, and hands on a rebuilt message.
 */
#include "net/messages/nwMsgVoice.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "net/messages/nwHeadset.h"
#include "net/messages/nwMsgType.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"

#include <cstring>

nwMsgType* nwMsgVoice::s_pType = nullptr;

// A length of 600 is kept as 512 and one of -5 as 0. Null data keeps the length, and the zeros of
// m_data are sent.
nwMsgVoice::nwMsgVoice(int talker, const char* data, int length)
    : m_nTalker(static_cast<signed char>(talker)),
      m_nLength(static_cast<unsigned short>(length < 0 ? 0 : (length > kMaxData ? kMaxData : length)))
{
    if (data != nullptr) {
        std::memcpy(m_data, data, m_nLength);
    }
}

const nwMsgType& nwMsgVoice::GetType() const
{
    return nwMsgType::Registered(s_pType, kTypeId, 0, "nwMsgVoice", &New);
}

void nwMsgVoice::Write(cOutStream& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) const
{
    stream.Write(static_cast<int>(m_nTalker), 4, true);
    stream.Write(static_cast<unsigned int>(m_nLength), 10, true);
    stream.WriteRaw(m_nLength, m_data);
}

void nwMsgVoice::Read(cInStream& stream, nwSocketHandle socket, const nwAddress&, nwConnectionHandle connection)
{
    nwSocket* game = nwSocket::GetSocket(nwNetwork::GetGameSocket());
    nwConnection* sender = nwSocket::GetConnection(connection);
    if (game == nullptr || socket != game->GetHandle() || sender == nullptr) {
        return;
    }
    int talker = 0;
    unsigned int length = 0;
    stream.Read(talker, 4, true);
    stream.Read(length, 10, true);
    // Ten bits can claim up to 1023 bytes but data holds 512, so this test has to precede ReadRaw.
    if (length > static_cast<unsigned int>(kMaxData)) {
        return;
    }
    char data[kMaxData] = {};
    stream.ReadRaw(static_cast<int>(length), data);
    if (!game->AcceptsConnections()) {
        nwHeadset::ReceiveVoiceData(talker, data, static_cast<int>(length));
        return;
    }
    // The host: the sender's talker number follows from its slot, whatever the message claims.
    const int senderTalker = static_cast<int>(connection & 0xFFu) + 1;
    if (!nwHeadset::IsTalkingOrCanTalk(senderTalker)) {
        return;
    }
    // Sender numbers start at 1, so talker 0 is never a sender. This test governs playing here
    // only; the message is handed on either way.
    if (nwHeadset::IsVoiceAvailable(0) && nwHeadset::OnSameChannel(0, senderTalker)) {
        nwHeadset::ReceiveVoiceData(senderTalker, data, static_cast<int>(length));
    }
    nwHeadset::SendVoiceData(nwMsgVoice(senderTalker, data, static_cast<int>(length)), socket, connection);
}

nwMsg* nwMsgVoice::New(nwMsgBuffer& buffer)
{
    return buffer.New<nwMsgVoice>();
}
