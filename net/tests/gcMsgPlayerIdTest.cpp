// The player-id and connected messages: wire forms, names cut to fit, payloads cut short, and a client that
// takes its id from its server only.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "math/mOCS.h"
#include "net/gcMsgAssignPlayerId.h"
#include "net/gcMsgConnected.h"
#include "net/gcMsgRequestPlayerId.h"
#include "net/gcNetGame.h"
#include "net/tests/NetTestPeer.h"
#include "net/transport/nwAddress.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Payload(const nwMsg& msg)
{
    unsigned char bytes[256] = {};
    cOutStream out(bytes, sizeof(bytes));
    msg.Write(out, 0, nwAddress(), 0);
    EXPECT_FALSE(out.HasOverflowed());
    return std::vector<unsigned char>(bytes, bytes + out.GetByteSize());
}

// Returns the message's own verdict, which tells a refused payload from one that was read. A
// template, so it calls ReadFields on the concrete type.
template <class M> bool ReadFields(M& msg, const std::vector<unsigned char>& payload, int size)
{
    cInStream in(payload.data(), size);
    return msg.ReadFields(in);
}

} // namespace

TEST(gcMsgPlayerIdTest, RequestRoundTripsSignedCompactFieldsAndKeeps19NameCharacters)
{
    // name is what the peer sends and kept is what the message must hold afterwards.
    struct Case
    {
        int controller;
        std::string name;
        const char* kept;
    };
    // 15 and -16 are the ends of a signed 5-bit field. The names cover empty, short, exactly 19
    // characters, and 25 characters, of which 19 are kept.
    const Case cases[] = {
        {-1, "", ""},
        {3, "Pad", "Pad"},
        {15, "ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS"},
        {-16, "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A peer may announce any length: write the whole name by hand after the controller.
        unsigned char bytes[256] = {};
        cOutStream out(bytes, sizeof(bytes));
        // The widths, compact flags and order written here must match what ReadFields expects:
        // controller, name length, characters, join parameter, load tag. A change to the message's
        // format has to be repeated here.
        out.Write(c.controller, 5, true);
        out.Write(static_cast<unsigned int>(c.name.size()), 16, true);
        for (char ch : c.name) {
            out.Write(static_cast<int>(ch), 8, false);
        }
        out.Write(0.5f, true);
        out.Write(0x80000001u, 32, true);
        const std::vector<unsigned char> payload(bytes, bytes + out.GetByteSize());
        gcMsgRequestPlayerId got;
        ASSERT_TRUE(ReadFields(got, payload, static_cast<int>(payload.size())));
        EXPECT_EQ(got.m_nControllerId, c.controller);
        EXPECT_STREQ(got.m_name, c.kept);
        // This and the tag follow the name on the wire, so they are right only if the reader also
        // consumed the characters it dropped. For the 25-character name that is six more bytes
        // after the 19 kept.
        EXPECT_EQ(got.m_fJoinParam, 0.5f);
        EXPECT_EQ(got.m_nMapLoadTag, 0x80000001u);

        // What the message writes itself reads back the same.
        gcMsgRequestPlayerId again;
        // got holds the cut name, so the last case now travels with 19 characters instead of 25.
        const std::vector<unsigned char> rewritten = Payload(got);
        ASSERT_TRUE(ReadFields(again, rewritten, static_cast<int>(rewritten.size())));
        EXPECT_EQ(again.m_nControllerId, c.controller);
        EXPECT_STREQ(again.m_name, c.kept);
    }
}

TEST(gcMsgPlayerIdTest, AssignRoundTripsAndDefaultsToNoSlot)
{
    // The -1 defaults matter to the truncation test below, which takes them as proof that nothing
    // was stored.
    const gcMsgAssignPlayerId defaults;
    EXPECT_EQ(defaults.m_nControllerId, -1);
    EXPECT_EQ(defaults.m_nSlot, -1);
    gcMsgAssignPlayerId sent;
    sent.m_nControllerId = 2;
    sent.m_nSlot = 7;
    std::snprintf(sent.m_name, sizeof(sent.m_name), "%s", "Seven");
    const std::vector<unsigned char> payload = Payload(sent);
    gcMsgAssignPlayerId got;
    ASSERT_TRUE(ReadFields(got, payload, static_cast<int>(payload.size())));
    EXPECT_EQ(got.m_nControllerId, 2);
    EXPECT_EQ(got.m_nSlot, 7);
    // sent never had its entity set, so this checks how an unset entity arrives.
    EXPECT_EQ(got.m_entity.Get(), nullptr) << "key 0 names nothing";
    EXPECT_STREQ(got.m_name, "Seven");
}

// Cut anywhere, a payload is refused whole and the message keeps what it held.
TEST(gcMsgPlayerIdTest, TruncatedPayloadsAreRefusedWhole)
{
    gcMsgRequestPlayerId request;
    request.m_nControllerId = 1;
    std::snprintf(request.m_name, sizeof(request.m_name), "%s", "Cut");
    request.m_fJoinParam = 2.0f;
    request.m_nMapLoadTag = 0xFFFFFFFFu;
    const std::vector<unsigned char> requestBytes = Payload(request);
    for (int size = 0; size < static_cast<int>(requestBytes.size()); ++size) {
        gcMsgRequestPlayerId got;
        EXPECT_FALSE(ReadFields(got, requestBytes, size)) << size;
        // The controller is the first field on the wire and was sent as 1, so most cuts leave it
        // readable. Still finding -1 shows that fields are stored only once the whole payload has
        // been read.
        EXPECT_EQ(got.m_nControllerId, -1) << size;
        EXPECT_STREQ(got.m_name, "") << size;
    }
    gcMsgAssignPlayerId assign;
    // 0 and 3 both differ from the default of -1, so a stored field could not pass for an
    // untouched one.
    assign.m_nControllerId = 0;
    assign.m_nSlot = 3;
    std::snprintf(assign.m_name, sizeof(assign.m_name), "%s", "Cut");
    const std::vector<unsigned char> assignBytes = Payload(assign);
    for (int size = 0; size < static_cast<int>(assignBytes.size()); ++size) {
        gcMsgAssignPlayerId got;
        EXPECT_FALSE(ReadFields(got, assignBytes, size)) << size;
        EXPECT_EQ(got.m_nSlot, -1) << size;
    }
}

// A frame keeps its position within 1/2048 and its angles within a quarter degree.
TEST(gcMsgPlayerIdTest, AFrameRoundTripsWithinItsFixedPoint)
{
    struct Case
    {
        mVec3 position;
        float h, p, r;
    };
    // The last case has the awkward values: a large negative x, a y just under 4096, and a z of
    // 0.0004. That z is below the tolerance of 1/2048, about 0.00049, so it may come back as 0 and
    // still pass.
    const Case cases[] = {
        {mVec3(0.0f, 0.0f, 0.0f), 0.0f, 0.0f, 0.0f},
        {mVec3(1.25f, -3.5f, 100.0f), 90.0f, 0.0f, 0.0f},
        {mVec3(-8000.123f, 4095.999f, 0.0004f), -135.3f, 30.1f, -10.9f},
    };
    for (const Case& c : cases) {
        mOCS frame;
        frame.SetHPR(c.h, c.p, c.r);
        frame.origin = c.position;
        unsigned char bytes[64] = {};
        cOutStream out(bytes, sizeof(bytes));
        gcMsgFields::WriteFrame(out, frame);
        cInStream in(bytes, out.GetByteSize());
        mOCS got = mOCS::Identity();
        gcMsgFields::ReadFrame(in, got);
        // ReadFrame's result isn't used here, so the stream's overrun flag tells whether the frame
        // was complete. ASSERT stops before values from a short read are compared.
        ASSERT_FALSE(in.IsOverrun());
        EXPECT_NEAR(got.origin.x, c.position.x, 1.0f / 2048.0f);
        EXPECT_NEAR(got.origin.y, c.position.y, 1.0f / 2048.0f);
        EXPECT_NEAR(got.origin.z, c.position.z, 1.0f / 2048.0f);
        float h = 0.0f, p = 0.0f, r = 0.0f;
        got.GetHPR(&h, &p, &r);
        // Angles are compared as plain numbers, without wrapping. A heading of -135.3 that came
        // back as 224.7 would fail although it is the same direction, so new cases should stay in
        // the range GetHPR returns.
        EXPECT_NEAR(h, c.h, 0.2f);
        EXPECT_NEAR(p, c.p, 0.2f);
        EXPECT_NEAR(r, c.r, 0.2f);
    }
}

// Takes NetTest's cleanup of the game socket, the observers and the link before and after each
// test. That cleanup doesn't touch gcNetGame's flags, client id or client connection, so the test
// below sets and resets them itself.
class gcMsgConnectedTest : public NetTest
{
};

// Over the in-memory link: the client takes the id its server sends, and no other peer's.
TEST_F(gcMsgConnectedTest, AClientTakesItsIdFromItsServerOnly)
{
    snowtools::SocketPair pair;
    ASSERT_TRUE(pair.Open(kTransportLink));
    // Both ends of the pair run in this process and share gcNetGame's statics, so the flags decide
    // which role a received message meets. They are saved after the ASSERT, which would leave the
    // test before anything was changed.
    const unsigned int flags = gcNetGame::s_nFlags;
    gcNetGame::s_nServerClientId = -1;
    gcNetGame::s_hClientConnection = 0;

    // Not yet its server: a client that has no server connection ignores it.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    // The pair has to be stepped before the result is checked, so that the message can travel from
    // the host's end to the client's.
    pair.Connection(snowtools::SocketPair::kHost)->Send(nwConnection::kReliable, gcMsgConnected(4), 0);
    pair.Step(1);
    pair.Step(1);
    EXPECT_EQ(gcNetGame::s_nServerClientId, -1);

    // From here the client's end of the pair counts as the connection to its server, so the same
    // kind of message is now accepted.
    gcNetGame::s_hClientConnection = pair.Handle(snowtools::SocketPair::kClient);
    pair.Connection(snowtools::SocketPair::kHost)->Send(nwConnection::kReliable, gcMsgConnected(3), 0);
    pair.Step(1);
    pair.Step(1);
    EXPECT_EQ(gcNetGame::s_nServerClientId, 3);
    // An id no client can have (the host's own, or one past the connection cap) is not taken.
    for (int id : {0, -1, 8, 100}) {
        // The 3 taken above must survive each of these, so a refusal shows as an unchanged id. 8
        // equals nwSocket::kMaxConnections and is the lowest id refused for being too high.
        pair.Connection(snowtools::SocketPair::kHost)->Send(nwConnection::kReliable, gcMsgConnected(id), 0);
        pair.Step(1);
        pair.Step(1);
        EXPECT_EQ(gcNetGame::s_nServerClientId, 3) << id;
    }

    // The host ignores one sent by a client.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagHost;
    gcNetGame::s_nServerClientId = 0;
    // The direction is reversed: the client's end sends and the host's end receives.
    pair.Connection(snowtools::SocketPair::kClient)->Send(nwConnection::kReliable, gcMsgConnected(9), 0);
    pair.Step(1);
    pair.Step(1);
    EXPECT_EQ(gcNetGame::s_nServerClientId, 0);

    pair.Close();
    // The statics outlive the test, and the handle names a connection of the pair just closed, so
    // both are put back for later tests.
    gcNetGame::s_nFlags = flags;
    gcNetGame::s_hClientConnection = 0;
    gcNetGame::s_nServerClientId = 0;
}
