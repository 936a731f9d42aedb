/*
 * Exercises gcReplicationVisitor one mode at a time, checking the bits it leaves in a stream and
 * what it does to a gcReplicationGroup record. A visitor is built for a mode, given a stream and
 * connection or just a slot, then brackets a block with BeginWrite and EndWrite or BeginRead and
 * EndRead. What outlives a visitor is the record's digest, stamp and repeat count for a slot,
 * compared against the static s_nUpdateCount. That count is the only clock here, so the tests move
 * it by hand to make an interval pass.
 */
#include "core/files/cCRC.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "game/core/gcReplicationVisitor.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The connection every networked visitor here uses: slot 0 on the game socket, made by each test's set-up.
nwConnectionHandle kConnection = 0;

class gcReplicationVisitorTest : public ::testing::Test
{
protected:
    // The update count is static and would carry over from one test to the next. Starting it at 0
    // matches the zero stamp of a new record, so no interval has passed until a test moves the
    // count.
    void SetUp() override
    {
        gcReplicationGroup::s_nUpdateCount = 0;
        ASSERT_TRUE(snowtools::OpenGameSocket());
        // Made first on the newly opened socket, which is why the tests look at index 0 of the
        // record's arrays.
        kConnection = snowtools::AddConnection();
        ASSERT_NE(kConnection, 0u);
        std::memset(m_buffer, 0, sizeof(m_buffer));
    }
    void TearDown() override
    {
        snowtools::CloseGameSocket();
        gcReplicationGroup::s_nUpdateCount = 0;
    }

    // One update pass over the record with a 16-bit field; whether the block was written.
    struct Pass
    {
        // True when BeginWrite handed out a stream. That does not mean the block was sent: one
        // that EndWrite takes back has opened true and bits 1.
        bool opened;
        // 17 for a sent block, the presence bit plus the 16-bit field, and 1 for a skipped or
        // withdrawn one.
        int bits; // what the pass left in the stream
        bool send;
    };
    // Stream and visitor are new on every call and write from the start of m_buffer, so successive
    // calls are linked only through the record and s_nUpdateCount.
    Pass Update(gcReplicationGroup& record, unsigned int value, int interval, bool force = false,
                nwConnectionHandle connection = kConnection)
    {
        cOutStream out(m_buffer, sizeof(m_buffer));
        gcReplicationVisitor visitor(gcReplicationVisitor::kModeUpdateWrite);
        visitor.SetNetStream(&out, connection, force, false);
        cOutStream* stream = visitor.BeginWrite(&record, interval);
        // A null stream means the block is skipped, and EndWrite is not called. The checks below
        // therefore also require a refused BeginWrite to leave no current group and no block start
        // behind.
        if (stream != nullptr) {
            stream->Write(value, 16, false);
            visitor.EndWrite();
        }
        EXPECT_FALSE(out.IsCRCEnabled());
        EXPECT_EQ(visitor.m_pCurrentGroup, nullptr);
        EXPECT_EQ(visitor.m_nBlockStart, -1);
        return {stream != nullptr, out.GetPosition(), out.GetSendFlag()};
    }

    // The digest a block holding value alone gets.
    static unsigned short DigestOf(unsigned int value)
    {
        // The bytes go in low first, so 0xBEEF is digested as EF BE, and the low 16 bits of the
        // CRC are kept. The presence bit is not part of the digest.
        unsigned char bytes[2] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8)};
        return static_cast<unsigned short>(cCRC::Calc(bytes, 0, 16, 0) & 0xFFFFu);
    }

    unsigned char m_buffer[64];
};

TEST_F(gcReplicationVisitorTest, AFirstUpdateWritesTheBlockAndStoresItsDigestWithTwoRepeats)
{
    // Wider than 8 bits on purpose, to show that the stamp keeps only the low byte.
    gcReplicationGroup::s_nUpdateCount = 0x1234;
    gcReplicationGroup record;
    const Pass pass = Update(record, 0xBEEF, 30);
    EXPECT_TRUE(pass.opened);
    EXPECT_EQ(pass.bits, 17);
    EXPECT_TRUE(pass.send);
    EXPECT_EQ(m_buffer[0] & 1, 1) << "presence bit";
    cInStream in(m_buffer, sizeof(m_buffer));
    // Bit 0 is the presence bit, so the field begins at bit 1.
    in.SetPosition(1);
    unsigned int field = 0;
    in.Read(field, 16, false);
    EXPECT_EQ(field, 0xBEEFu);
    EXPECT_EQ(record.m_nDigest[0], DigestOf(0xBEEF));
    EXPECT_EQ(record.m_nRepeatCount[0], 2);
    EXPECT_EQ(record.m_nUpdateStamp[0], 0x34) << "the low 8 bits of the count";
    EXPECT_EQ(record.m_nLastSlot, 0);
}

TEST_F(gcReplicationVisitorTest, AnUnchangedBlockIsSentTwiceMoreThenCostsOneBit)
{
    gcReplicationGroup record;
    // Count and stamp are both 0, so no interval has passed. The new record's zero digest is what
    // lets this block out.
    ASSERT_TRUE(Update(record, 7, 30).opened);

    // Within the interval nothing is written: one 0 bit, the object is not asked.
    gcReplicationGroup::s_nUpdateCount = 29;
    Pass pass = Update(record, 7, 30);
    EXPECT_FALSE(pass.opened);
    EXPECT_EQ(pass.bits, 1);
    EXPECT_FALSE(pass.send);

    // The two repeats.
    for (int repeat = 1; repeat >= 0; --repeat) {
        // The count goes from 29 to 59 and then 89. The second step is exactly 30 past the
        // previous stamp, so a full interval is enough for an update.
        gcReplicationGroup::s_nUpdateCount = static_cast<unsigned short>(gcReplicationGroup::s_nUpdateCount + 30);
        pass = Update(record, 7, 30);
        EXPECT_TRUE(pass.opened);
        EXPECT_EQ(pass.bits, 17);
        EXPECT_EQ(record.m_nRepeatCount[0], repeat);
    }

    // Unchanged with no repeats left: the object writes, the visitor takes it back to one 0 bit.
    gcReplicationGroup::s_nUpdateCount = static_cast<unsigned short>(gcReplicationGroup::s_nUpdateCount + 30);
    // With every bit set beforehand, bit 0 can only read 0 afterwards if the pass itself left a 0
    // there.
    m_buffer[0] = 0xFF;
    pass = Update(record, 7, 30);
    EXPECT_TRUE(pass.opened);
    EXPECT_EQ(pass.bits, 1) << "the position is just after the presence bit";
    EXPECT_EQ(m_buffer[0] & 1, 0);
    EXPECT_FALSE(pass.send);
    // The stamp moves to 119 although nothing was sent, so the next look at the object is again a
    // full interval away.
    EXPECT_EQ(record.m_nUpdateStamp[0], gcReplicationGroup::s_nUpdateCount & 0xFF) << "checked on this count";

    // A change is sent at once with two repeats again.
    gcReplicationGroup::s_nUpdateCount = static_cast<unsigned short>(gcReplicationGroup::s_nUpdateCount + 30);
    // The visitor sees a new value only by having the object write it, so the count had to move on
    // to 149 before the change could be noticed.
    pass = Update(record, 8, 30);
    EXPECT_EQ(pass.bits, 17);
    EXPECT_EQ(record.m_nDigest[0], DigestOf(8));
    EXPECT_EQ(record.m_nRepeatCount[0], 2);
}

TEST_F(gcReplicationVisitorTest, TheIntervalIsCountedModulo256)
{
    gcReplicationGroup record;
    gcReplicationGroup::s_nUpdateCount = 250;
    ASSERT_TRUE(Update(record, 7, 30).opened);
    struct Case
    {
        unsigned short count;
        bool opened;
    };
    // 250 + 10 wraps to 4 (10 counts later); 250 + 30 to 24.
    const Case kCases[] = {{260, false}, {0x100 + 4 + 0x300, false}, {280, true}};
    // Refused passes must leave the stamp at 250. Had the first one restamped the record to 4,
    // count 280 (24) would be only 20 later and the last case would fail. The second case, 1028,
    // really is 778 counts on but also looks like 10.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.count);
        gcReplicationGroup::s_nUpdateCount = c.count;
        EXPECT_EQ(Update(record, 7, 30).opened, c.opened);
    }
}

// The count stays at 0 and the value stays 7, so after the first pass neither the interval nor a
// change could open the block; force alone does.
TEST_F(gcReplicationVisitorTest, AForcedVisitorWritesEveryTimeAndClearsTheRepeats)
{
    gcReplicationGroup record;
    for (int i = 0; i < 3; ++i) {
        const Pass pass = Update(record, 7, 30, true);
        EXPECT_TRUE(pass.opened);
        EXPECT_EQ(pass.bits, 17);
        EXPECT_TRUE(pass.send);
        // An unforced first pass would leave 2 here.
        EXPECT_EQ(record.m_nRepeatCount[0], 0);
        EXPECT_EQ(record.m_nDigest[0], DigestOf(7));
    }
}

TEST_F(gcReplicationVisitorTest, AcknowledgementsCarryOneDigestByteAndDropEmptyBlocks)
{
    struct Case
    {
        bool lowHalf;
        bool empty;
    };
    // High byte of the digest, low byte of the digest, and a block into which the object writes
    // nothing.
    const Case kCases[] = {{false, false}, {true, false}, {false, true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.lowHalf * 10 + c.empty);
        gcReplicationGroup record;
        record.m_nDigest[0] = 0x1111;
        // The stamp is 0 and an acknowledgement needs more than 30 counts, so 31 is the first
        // count that opens the block.
        gcReplicationGroup::s_nUpdateCount = 31;
        // Set bits make sure that the 0 presence bit of the empty case was really written.
        std::memset(m_buffer, 0xFF, sizeof(m_buffer));
        cOutStream out(m_buffer, sizeof(m_buffer));
        gcReplicationVisitor visitor(gcReplicationVisitor::kModeAckWrite);
        visitor.SetNetStream(&out, kConnection, false, c.lowHalf);
        cOutStream* stream = visitor.BeginWrite(&record, 30);
        ASSERT_NE(stream, nullptr);
        // Stamped already by BeginWrite, before it is known whether the block will be empty.
        EXPECT_EQ(record.m_nUpdateStamp[0], 31);
        if (!c.empty) {
            stream->Write(0xBEEFu, 16, false);
        }
        // The object's 16 bits are only there to be digested. EndWrite replaces them with the
        // chosen digest byte, or turns the presence bit to 0 if nothing was written.
        visitor.EndWrite();
        EXPECT_EQ(record.m_nDigest[0], 0x1111) << "acknowledging leaves the record's digest";
        cInStream in(m_buffer, sizeof(m_buffer));
        unsigned int present = 0;
        in.Read(present, 1, false);
        if (c.empty) {
            EXPECT_EQ(present, 0u);
            EXPECT_EQ(out.GetPosition(), 1);
            EXPECT_FALSE(out.GetSendFlag());
            continue;
        }
        EXPECT_EQ(present, 1u);
        unsigned int half = 0;
        in.Read(half, 8, true);
        const unsigned int digest = DigestOf(0xBEEF);
        EXPECT_EQ(half, c.lowHalf ? (digest & 0xFF) : (digest >> 8));
        // The acknowledgement ends right after the digest byte, so none of the object's field is
        // left in the stream.
        EXPECT_EQ(out.GetPosition(), in.GetPosition());
        EXPECT_TRUE(out.GetSendFlag());

        // Not again until more than 30 counts have passed.
        gcReplicationVisitor again(gcReplicationVisitor::kModeAckWrite);
        cOutStream out2(m_buffer, sizeof(m_buffer));
        again.SetNetStream(&out2, kConnection, false, c.lowHalf);
        gcReplicationGroup::s_nUpdateCount = 31 + 30;
        // An interval of 0 is passed and 30 counts are still refused, so that argument does not
        // shorten the spacing of acknowledgements. Unlike an update, exactly 30 is not enough.
        EXPECT_EQ(again.BeginWrite(&record, 0), nullptr);
        gcReplicationGroup::s_nUpdateCount = 31 + 31;
        EXPECT_NE(again.BeginWrite(&record, 0), nullptr);
    }
}

TEST_F(gcReplicationVisitorTest, AMismatchedAcknowledgementMakesTheNextUpdateWrite)
{
    struct Case
    {
        bool lowHalf;
        unsigned int half;
        unsigned short digestAfter;
    };
    // lowHalf tells which byte of 0xABCD the received one is compared with. In the last two cases
    // the byte belongs to the other half, so it mismatches and the digest drops to 0.
    const Case kCases[] = {
        {false, 0xAB, 0xABCD}, // the high byte matches
        {true, 0xCD, 0xABCD},  // the low byte matches
        {false, 0xCD, 0},
        {true, 0xAB, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.half + (c.lowHalf ? 0x100 : 0));
        gcReplicationGroup record;
        record.m_nDigest[0] = 0xABCD;
        // One count before the current one, so the Update at the end falls well within its
        // interval of 30.
        record.m_nUpdateStamp[0] = 5;
        gcReplicationGroup::s_nUpdateCount = 6;
        cOutStream out(m_buffer, sizeof(m_buffer));
        out.Write(1u, 1, false);
        out.Write(c.half, 8, true);
        out.Write(0u, 1, false); // a second, absent block
        cInStream in(m_buffer, sizeof(m_buffer));
        gcReplicationVisitor visitor(gcReplicationVisitor::kModeAckRead);
        visitor.SetNetStream(&in, kConnection, false, c.lowHalf);
        EXPECT_EQ(visitor.BeginRead(&record), nullptr) << "an acknowledgement has no fields";
        EXPECT_EQ(visitor.BeginRead(&record), nullptr);
        // Both presence bits and the digest byte must be consumed, or whatever followed in the
        // message would be read from the wrong bit.
        EXPECT_EQ(in.GetPosition(), out.GetPosition());
        EXPECT_EQ(record.m_nDigest[0], c.digestAfter);
        // Reading an acknowledgement does not count as an update, so the stamp stays.
        EXPECT_EQ(record.m_nUpdateStamp[0], 5);
        // Within the interval, only an unknown digest makes the block go out.
        EXPECT_EQ(Update(record, 1, 30).opened, c.digestAfter == 0);
    }
}

TEST_F(gcReplicationVisitorTest, AnUpdateReadStampsTheRecordAndHandsOutTheStream)
{
    gcReplicationGroup record;
    gcReplicationGroup::s_nUpdateCount = 0x0142;
    cOutStream out(m_buffer, sizeof(m_buffer));
    out.Write(0u, 1, false);
    out.Write(1u, 1, false);
    out.Write(0x5Au, 8, false);
    cInStream in(m_buffer, sizeof(m_buffer));
    gcReplicationVisitor visitor(gcReplicationVisitor::kModeUpdateRead);
    visitor.SetNetStream(&in, kConnection, false, false);
    // Takes the 0 bit and returns null; no EndRead is needed before the next block.
    EXPECT_EQ(visitor.BeginRead(&record), nullptr);
    EXPECT_EQ(record.m_nUpdateStamp[0], 0) << "an absent block is not received";
    cInStream* stream = visitor.BeginRead(&record);
    // The same stream comes back, standing just after the presence bit, so the caller reads its
    // fields directly.
    ASSERT_EQ(stream, &in);
    EXPECT_EQ(visitor.m_pCurrentGroup, &record);
    EXPECT_EQ(record.m_nUpdateStamp[0], 0x42);
    unsigned int field = 0;
    stream->Read(field, 8, false);
    visitor.EndRead();
    EXPECT_EQ(field, 0x5Au);
    EXPECT_EQ(visitor.m_pCurrentGroup, nullptr);
}

// BeginWrite does the reset itself and returns null, so the object writes nothing. With a zero
// digest, the next update for that slot goes out without waiting for the interval.
TEST_F(gcReplicationVisitorTest, ASlotResetNeedsNoStreamAndZeroesDigestAndStamp)
{
    gcReplicationGroup records[3];
    for (gcReplicationGroup& r : records) {
        r.m_nDigest[0] = 0x1234;
        r.m_nUpdateStamp[0] = 9;
        r.m_nRepeatCount[0] = 1;
    }
    gcReplicationVisitor visitor(gcReplicationVisitor::kModeResetSlot);
    visitor.SetNetConnection(0);
    for (gcReplicationGroup& r : records) {
        EXPECT_EQ(visitor.BeginWrite(&r, 30), nullptr);
        visitor.EndWrite();
        EXPECT_EQ(r.m_nDigest[0], 0);
        EXPECT_EQ(r.m_nUpdateStamp[0], 0);
        // The repeat count is left alone; the next sent update sets it anyway.
        EXPECT_EQ(r.m_nRepeatCount[0], 1);
    }
}

TEST_F(gcReplicationVisitorTest, ASaveCaptureAndRestoreTakeEveryBlockAndLeaveTheRecords)
{
    gcReplicationGroup records[2];
    records[0].m_nDigest[0] = 0x1234;
    records[1].m_nUpdateStamp[0] = 3;
    const gcReplicationGroup before0 = records[0];

    cOutStream out(m_buffer, sizeof(m_buffer));
    gcReplicationVisitor capture(&out);
    EXPECT_EQ(capture.m_nMode, unsigned(gcReplicationVisitor::kModeSaveWrite));
    for (int i = 0; i < 2; ++i) {
        // In update mode records[0] would be refused here: its digest is known and no count has
        // passed since its stamp. A save takes it regardless.
        cOutStream* stream = capture.BeginWrite(&records[i], 30);
        ASSERT_NE(stream, nullptr);
        stream->Write(static_cast<unsigned int>(0x40 + i), 8, false);
        capture.EndWrite();
    }
    // Two blocks of one presence bit and 8 field bits each.
    EXPECT_EQ(out.GetPosition(), 18);
    EXPECT_FALSE(out.IsCRCEnabled());

    cInStream in(m_buffer, out.GetByteSize());
    gcReplicationVisitor restore(&in);
    for (int i = 0; i < 2; ++i) {
        cInStream* stream = restore.BeginRead(&records[i]);
        ASSERT_NE(stream, nullptr);
        unsigned int value = 0;
        stream->Read(value, 8, false);
        restore.EndRead();
        EXPECT_EQ(value, 0x40u + i);
    }
    EXPECT_EQ(std::memcmp(&records[0], &before0, sizeof(before0)), 0);
    EXPECT_EQ(records[1].m_nUpdateStamp[0], 3);
    EXPECT_EQ(records[1].m_nDigest[0], 0);
}

TEST_F(gcReplicationVisitorTest, AConnectionWithoutASlotTouchesNoRecord)
{
    // A connection that is gone, and a handle that never named one, have no slot at all.
    const nwConnectionHandle gone = snowtools::AddConnection();
    ASSERT_NE(gone, 0u);
    nwSocket::GetSocket(nwNetwork::GetGameSocket())->DestroyConnection(gone);
    for (const nwConnectionHandle connection : {gone, nwConnectionHandle(0x0500)}) {
        SCOPED_TRACE(connection);
        gcReplicationGroup record;
        // With a slot this record would cost a single 0 bit, since its digest matches 7 and its
        // stamp equals the count. Without one there is nothing to compare with, so the full 17
        // bits go out both times.
        record.m_nDigest[0] = DigestOf(7);
        record.m_nUpdateStamp[0] = 0;
        const gcReplicationGroup before = record;

        // Updates write every block, unchanged or not.
        for (int i = 0; i < 2; ++i) {
            const Pass pass = Update(record, 7, 30, false, connection);
            EXPECT_EQ(pass.bits, 17);
            EXPECT_TRUE(pass.send);
        }
        // Acknowledgements write none.
        gcReplicationGroup::s_nUpdateCount = 100;
        cOutStream out(m_buffer, sizeof(m_buffer));
        gcReplicationVisitor ack(gcReplicationVisitor::kModeAckWrite);
        ack.SetNetStream(&out, connection, false, false);
        EXPECT_EQ(ack.m_nConnectionSlot, -1);
        EXPECT_EQ(ack.BeginWrite(&record, 30), nullptr);
        // The 0 presence bit is still written, so the reader finds the next block where it expects
        // it.
        EXPECT_EQ(out.GetPosition(), 1);
        // Reads consume their bits.
        cOutStream msg(m_buffer, sizeof(m_buffer));
        msg.Write(1u, 1, false);
        msg.Write(0xCDu, 8, true);
        msg.Write(1u, 1, false);
        cInStream in(m_buffer, sizeof(m_buffer));
        gcReplicationVisitor ackRead(gcReplicationVisitor::kModeAckRead);
        ackRead.SetNetStream(&in, connection, false, false);
        EXPECT_EQ(ackRead.BeginRead(&record), nullptr);
        // The digest byte is consumed even though there is no slot to compare it for. This leaves
        // the stream at the last 1 bit, which the update read below takes as its presence bit.
        EXPECT_EQ(in.GetPosition(), 10);
        gcReplicationVisitor updateRead(gcReplicationVisitor::kModeUpdateRead);
        updateRead.SetNetStream(&in, connection, false, false);
        EXPECT_EQ(updateRead.BeginRead(&record), &in);
        // A reset of no slot resets nothing.
        gcReplicationVisitor reset(gcReplicationVisitor::kModeResetSlot);
        reset.SetNetConnection(connection == 0x0409 ? 9 : -1);
        EXPECT_EQ(reset.BeginWrite(&record, 30), nullptr);
        // Compares the whole record after all five modes above have run on it, so a change to any
        // slot would show.
        EXPECT_EQ(std::memcmp(&record, &before, sizeof(record)), 0);
        // Back to the count at which the next handle's round expects its updates to run.
        gcReplicationGroup::s_nUpdateCount = 0;
    }
}

TEST_F(gcReplicationVisitorTest, EndWriteWithoutAnOpenBlockOnlyClearsTheGroup)
{
    gcReplicationGroup record;
    cOutStream out(m_buffer, sizeof(m_buffer));
    gcReplicationVisitor visitor(gcReplicationVisitor::kModeUpdateWrite);
    visitor.SetNetStream(&out, kConnection, false, false);
    // Set by hand, without BeginWrite, so there is a current group but no block has been opened in
    // the stream.
    visitor.m_pCurrentGroup = &record;
    visitor.EndWrite();
    EXPECT_EQ(visitor.m_pCurrentGroup, nullptr);
    // No presence bit is written or taken back, and no digest is stored for the group.
    EXPECT_EQ(out.GetPosition(), 0);
    EXPECT_EQ(record.m_nDigest[0], 0);
    EXPECT_FALSE(out.GetSendFlag());
}

} // namespace
