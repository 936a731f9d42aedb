/*
 * Checks that the load handshake messages keep their fields across a write and a read, and that a
 * shortened payload changes nothing. Payload writes a message into a byte vector, ReadInto reads
 * back as many of those bytes as the test allows, and ExpectSame compares the result field by
 * field. The two Sample functions supply filled-in messages, which the round-trip tests and the
 * truncation test share. No socket or connection is involved: messages are written and read with
 * zero arguments and an empty address.
 */
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "net/gcMsgLoadMap.h"
#include "net/gcMsgLoadRegions.h"
#include "net/gcMsgLoadedState.h"
#include "net/gcMsgRequestLoadedState.h"
#include "net/transport/nwAddress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// msg's payload, as a connection would write it for one peer.
std::vector<unsigned char> Payload(const nwMsg& msg, int* bits = nullptr)
{
    // Every message here must fit in 256 bytes; a longer one fails the overflow check below.
    unsigned char bytes[256] = {};
    cOutStream out(bytes, sizeof(bytes));
    msg.Write(out, 0, nwAddress(), 0);
    EXPECT_FALSE(out.HasOverflowed());
    // The bit count shows what the vector can't, since GetByteSize counts whole bytes.
    if (bits != nullptr) {
        *bits = out.GetPosition();
    }
    return std::vector<unsigned char>(bytes, bytes + out.GetByteSize());
}

// Reads payload's first size bytes into msg.
void ReadInto(nwMsg& msg, const std::vector<unsigned char>& payload, int size)
{
    // The stream is told of size bytes only, so a smaller size acts as a cut packet. size must not
    // exceed the payload's length.
    cInStream in(payload.data(), size);
    msg.Read(in, 0, nwAddress(), 0);
}

// Each field gets a value of its own, so two fields swapped between Write and Read show up. The
// screen (1, 0) and region 0 (0, 1) also catch swapped GUID halves.
gcMsgLoadMap SampleLoadMap()
{
    gcMsgLoadMap msg;
    msg.m_map = cGUID(0x12345678u, 0x9ABCDEF0u);
    msg.m_nLoadTag = 0x80000001u;
    msg.m_loadingScreen = cGUID(1, 0);
    msg.m_regions[0] = cGUID(0, 1);
    msg.m_regions[1] = cGUID(0xFFFFFFFFu, 7);
    return msg;
}

// Region 0 keeps its default, so one unset and one set region travel together.
gcMsgLoadedState SampleLoadedState()
{
    gcMsgLoadedState msg;
    msg.m_bWantsReply = true;
    msg.m_map = cGUID(0xAAAA0000u, 0x5555u);
    msg.m_nLoadTag = 3;
    msg.m_regions[1] = cGUID(9, 9);
    msg.m_bRunning = true;
    return msg;
}

// EXPECT rather than ASSERT, so one run reports every field that differs.
void ExpectSame(const gcMsgLoadMap& a, const gcMsgLoadMap& b)
{
    EXPECT_EQ(a.m_map, b.m_map);
    EXPECT_EQ(a.m_nLoadTag, b.m_nLoadTag);
    EXPECT_EQ(a.m_loadingScreen, b.m_loadingScreen);
    EXPECT_EQ(a.m_regions[0], b.m_regions[0]);
    EXPECT_EQ(a.m_regions[1], b.m_regions[1]);
}

void ExpectSame(const gcMsgLoadedState& a, const gcMsgLoadedState& b)
{
    EXPECT_EQ(a.m_bWantsReply, b.m_bWantsReply);
    EXPECT_EQ(a.m_map, b.m_map);
    EXPECT_EQ(a.m_nLoadTag, b.m_nLoadTag);
    EXPECT_EQ(a.m_regions[0], b.m_regions[0]);
    EXPECT_EQ(a.m_regions[1], b.m_regions[1]);
    EXPECT_EQ(a.m_bRunning, b.m_bRunning);
}

TEST(gcMsgHandshakeTest, LoadMapRoundTripsAndKeepsWireOrder)
{
    const gcMsgLoadMap sent = SampleLoadMap();
    const std::vector<unsigned char> payload = Payload(sent);
    gcMsgLoadMap got;
    ReadInto(got, payload, static_cast<int>(payload.size()));
    ExpectSame(sent, got);

    // The map's GUID leads: its high word is the first compact field.
    cInStream in(payload.data(), static_cast<int>(payload.size()));
    unsigned int high = 0;
    in.Read(high, 32, true);
    EXPECT_EQ(high, 0x12345678u);
}

TEST(gcMsgHandshakeTest, LoadedStateRoundTripsWithTheReplyFlagFirst)
{
    const gcMsgLoadedState sent = SampleLoadedState();
    const std::vector<unsigned char> payload = Payload(sent);
    gcMsgLoadedState got;
    ReadInto(got, payload, static_cast<int>(payload.size()));
    ExpectSame(sent, got);
    EXPECT_EQ(payload[0] & 1, 1); // wants reply is bit 0

    const gcMsgLoadedState empty;
    // Starts from the filled message, so the read must overwrite set flags and GUIDs with empty
    // ones. A fresh message would pass even if Read skipped them.
    gcMsgLoadedState gotEmpty = sent;
    const std::vector<unsigned char> emptyPayload = Payload(empty);
    ReadInto(gotEmpty, emptyPayload, static_cast<int>(emptyPayload.size()));
    ExpectSame(empty, gotEmpty);
}

TEST(gcMsgHandshakeTest, LoadRegionsRoundTripsBothFlags)
{
    for (const bool flag : {false, true}) {
        const cGUID regions[] = {cGUID(4, 5), cGUID()};
        const gcMsgLoadRegions sent(regions, flag);
        const std::vector<unsigned char> payload = Payload(sent);
        // A new message has the flag clear, so only the pass with true shows that the flag is
        // really read.
        gcMsgLoadRegions got;
        ReadInto(got, payload, static_cast<int>(payload.size()));
        EXPECT_EQ(got.m_regions[0], regions[0]);
        EXPECT_EQ(got.m_regions[1], regions[1]);
        EXPECT_EQ(got.m_bFlag, flag);
    }
}

TEST(gcMsgHandshakeTest, RequestLoadedStateHasNoPayload)
{
    // Starts at -1, so the 0 below must come from Payload.
    int bits = -1;
    EXPECT_TRUE(Payload(gcMsgRequestLoadedState(), &bits).empty());
    EXPECT_EQ(bits, 0);
}

// A payload cut short anywhere is refused whole: the message keeps what it held.
TEST(gcMsgHandshakeTest, TruncatedPayloadsLeaveTheMessageUnchanged)
{
    const std::vector<unsigned char> loadMap = Payload(SampleLoadMap());
    const std::vector<unsigned char> loadedState = Payload(SampleLoadedState());
    // Both regions and the flag differ from a new message's, so any field taken from a cut payload
    // is noticed.
    const cGUID regions[] = {cGUID(0x10000000u, 2), cGUID(3, 0x40000000u)};
    const std::vector<unsigned char> loadRegions = Payload(gcMsgLoadRegions(regions, true));

    // Runs from 0 to one byte short of the whole. The last byte holds at least one written bit, so
    // each of these prefixes lacks something.
    for (int size = 0; size < static_cast<int>(loadMap.size()); ++size) {
        gcMsgLoadMap got;
        ReadInto(got, loadMap, size);
        ExpectSame(gcMsgLoadMap(), got);
    }
    for (int size = 0; size < static_cast<int>(loadedState.size()); ++size) {
        gcMsgLoadedState got;
        ReadInto(got, loadedState, size);
        ExpectSame(gcMsgLoadedState(), got);
    }
    for (int size = 0; size < static_cast<int>(loadRegions.size()); ++size) {
        gcMsgLoadRegions got;
        ReadInto(got, loadRegions, size);
        EXPECT_TRUE(got.m_regions[0].IsNull() && got.m_regions[1].IsNull()) << size;
        EXPECT_FALSE(got.m_bFlag) << size;
    }
}

} // namespace
