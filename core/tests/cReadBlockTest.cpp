/*
 * Checks how cReadBlock reads versioned, nested blocks and the objects stored in them. A test
 * writes a small file with ChunkFileWriter, opens it through the fixture's cFile, puts an outer
 * cReadBlock around the contents and then reads, skips or damages what lies inside. Blocks share
 * the one file position, so a mistake in an inner block shows up as a wrong value in the field
 * that follows; kNext is that field in many tests. The fixture also compares the number of live
 * tBase objects before and after, which catches objects that a failed or replacing read forgot to
 * delete.
 */
#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "core/files/cReadBlock.h"
#include "core/tests/DataFileFixture.h"
#include "core/tests/TestClasses.h"

#include <cstdint>

using snowtools::ChunkFileWriter;

namespace {

constexpr uint32_t kNext = 0x600DF00Du; // the field after the object under test

// Holds the pool, the file and the live count used by the tests below. A test has to delete what
// ReadBase hands it before its body ends, because TearDown compares the counts then, while the
// pool is still alive.
class cReadBlockTest : public DataFileTest
{
protected:
    void TearDown() override { EXPECT_EQ(tBase::s_live, m_liveBefore); }

    // Opens the file and its outer block.
    bool OpenFile(const ChunkFileWriter& w) { return m_file.Open(Put("Data/test.dat", w).c_str()); }

    // A type 744 record holds a single word in a version 1 block. The type id comes first and the
    // block follows it, which is why a reader that cannot create the class can still skip the
    // record.
    static void WriteBase(ChunkFileWriter& w, uint32_t value)
    {
        w.BeginObject(744, 1);
        w.U32(value);
        w.EndBlock();
    }
    // A type 745 record nests the base class's own block in front of its own fields, so each class
    // checks its own version. The extra2 argument is ignored for version 1, which has no such
    // field.
    static void WriteDerived(ChunkFileWriter& w, uint32_t version, uint32_t value, uint32_t extra, uint32_t extra2)
    {
        w.BeginObject(745, version);
        w.BeginBlock(1); // tBase's block
        w.U32(value);
        w.EndBlock();
        w.U32(extra);
        if (version >= 2) {
            w.U32(extra2);
        }
        w.EndBlock();
    }

    cDynamicMemPool m_pool{"ReadBlock", 0x4000, 0};
    cFile m_file;
    // Taken while the fixture is being constructed, before the test body creates anything.
    // GoogleTest makes a new fixture for each test, so one test's count does not carry over into
    // the next.
    int m_liveBefore = tBase::s_live;
};

} // namespace

// Runs the same record with 0 to 3 bytes in front of it, so the block header has to be found from
// each possible offset within a word, once with the payload read to its end and once with it
// skipped part way.
TEST_F(cReadBlockTest, PaddingBeforeABlockIsSkippedWhetherReadOrSkipped)
{
    for (int pad = 0; pad <= 3; ++pad) {
        for (bool skip : {false, true}) {
            ChunkFileWriter w;
            w.BeginFile();
            for (int i = 0; i < pad; ++i) {
                w.U8(0xEE);
            }
            // BeginBlock returns where the header really starts, after any filler it had to write.
            // Comparing reader positions with this value shows that the constructor stepped over
            // the same filler.
            const std::size_t header = w.BeginBlock(5);
            w.U32(0x11223344);
            w.U16(0x5566);
            w.EndBlock();
            w.U32(kNext);
            w.EndFile();
            ASSERT_TRUE(OpenFile(w));
            {
                cReadBlock outer(m_file, 1);
                for (int i = 0; i < pad; ++i) {
                    unsigned char b = 0;
                    outer.Read(b);
                }
                {
                    cReadBlock block(m_file, 5);
                    // The header takes 12 bytes and the payload 4 + 2 = 6, so the constructor
                    // leaves the file at header + 12 and the block ends at header + 18.
                    EXPECT_EQ(m_file.GetCurrentPos(), header + 12);
                    EXPECT_EQ(block.GetVersion(), 5u);
                    EXPECT_EQ(block.GetSize(), 6u);
                    EXPECT_EQ(block.GetEnd(), header + 18);
                    EXPECT_TRUE(block.IsValid());
                    unsigned int word = 0;
                    block.Read(word);
                    EXPECT_EQ(word, 0x11223344u);
                    if (skip) {
                        // Four of the six bytes are already read here. Skip has to go to the
                        // block's end, two bytes on; moving by the full size would land four bytes
                        // too far and the marker would not match.
                        block.Skip();
                    } else {
                        unsigned short half = 0;
                        block.Read(half);
                        EXPECT_EQ(half, 0x5566);
                    }
                }
                unsigned int next = 0;
                outer.Read(next);
                EXPECT_EQ(next, kNext) << "pad " << pad << (skip ? " skipped" : " read");
            }
            // The inner scope has ended the blocks by now, so none of them still refers to the
            // file when it is closed and the next variant is opened.
            m_file.Close(true);
        }
    }
}

// Reads a tNode whose payload is a word followed by a whole tDerived record. This makes ReadBase
// recurse: the node's own read creates the child from the nested record, and the outer block must
// then stand right behind both.
TEST_F(cReadBlockTest, ReadBaseCreatesAndReadsNestedObjects)
{
    ChunkFileWriter w;
    w.BeginFile();
    w.BeginObject(749, 1); // tNode
    w.U32(3);
    WriteDerived(w, 2, 10, 11, 12);
    w.EndBlock();
    w.U32(kNext);
    w.EndFile();
    ASSERT_TRUE(OpenFile(w));
    cReadBlock outer(m_file, 1);
    // Stands in as the owner passed to ReadBase, which hands it on to the new node. The child must
    // get the node as its owner instead, as checked further down.
    tNode owner(nullptr);
    cBase* object = nullptr;
    EXPECT_TRUE(outer.ReadBase(&m_pool, &owner, object));
    auto* node = dcast<tNode*>(object);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetOwner(), &owner);
    // The object has to come from the pool passed in, not from the general heap.
    EXPECT_EQ(cMemPool::GetPoolFromPtr(node), &m_pool);
    EXPECT_EQ(node->m_value, 3u);
    auto* child = dcast<tDerived*>(node->m_pChild);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetOwner(), node);
    EXPECT_EQ(child->m_value, 10u);
    EXPECT_EQ(child->m_extra, 11u);
    EXPECT_EQ(child->m_extra2, 12u);
    unsigned int next = 0;
    outer.Read(next);
    EXPECT_EQ(next, kNext);
    // Deleting the node has to delete its child as well; otherwise the live count in TearDown
    // would be one too high.
    delete object;
}

// Covers the choice between reusing and replacing the object a field already holds. It is reused
// only when its class equals the class in the file; a derived object does not do for a base
// record, nor the reverse, and a type id of -1 empties the field.
TEST_F(cReadBlockTest, CreateBaseKeepsOnlyAnObjectOfExactlyTheClassRead)
{
    struct Case
    {
        const char* what;
        int existing; // 0 none, 744 tBase, 745 tDerived
        int inFile;   // type id written
        bool kept;
        int result; // class of the result, 0 for null
    };
    const Case cases[] = {
        {"same class kept", 744, 744, true, 744},
        {"derived replaced by base", 745, 744, false, 744},
        {"base replaced by derived", 744, 745, false, 745},
        {"none created", 0, 745, false, 745},
        {"-1 deletes", 744, -1, false, 0},
        {"-1 with none", 0, -1, false, 0},
    };
    for (const Case& c : cases) {
        ChunkFileWriter w;
        w.BeginFile();
        if (c.inFile == 744) {
            WriteBase(w, 42);
        } else if (c.inFile == 745) {
            WriteDerived(w, 1, 42, 43, 0);
        } else {
            w.NoObject();
        }
        w.U32(kNext);
        w.EndFile();
        ASSERT_TRUE(OpenFile(w));
        {
            cReadBlock outer(m_file, 1);
            cBase* object = nullptr;
            if (c.existing == 744) {
                object = tBase::New(&m_pool, nullptr);
            } else if (c.existing == 745) {
                object = tDerived::New(&m_pool, nullptr);
            }
            cBase* before = object;
            // A kept object means the same pointer, no new construction and a non-null start. The
            // last condition matters for the row with neither an old nor a new object, where null
            // equals null but nothing was kept.
            const int constructed = tBase::s_constructed;
            EXPECT_TRUE(outer.ReadBase(&m_pool, nullptr, object)) << c.what;
            // The pool may hand a replacement the same address: count constructions instead.
            EXPECT_EQ(object == before && tBase::s_constructed == constructed && before != nullptr, c.kept) << c.what;
            if (c.result == 0) {
                EXPECT_EQ(object, nullptr) << c.what;
            } else {
                ASSERT_NE(object, nullptr) << c.what;
                EXPECT_EQ(object->GetType()->GetTypeId(), static_cast<unsigned int>(c.result)) << c.what;
                // The cast holds for both possible results, since a tDerived is a tBase and each
                // record stores 42 in the base value.
                EXPECT_EQ(static_cast<tBase*>(object)->m_value, 42u) << c.what;
            }
            // A replaced object was deleted: only the result is alive.
            EXPECT_EQ(tBase::s_live, m_liveBefore + (object != nullptr ? 1 : 0)) << c.what;
            unsigned int next = 0;
            outer.Read(next);
            EXPECT_EQ(next, kNext) << c.what;
            delete object;
        }
        m_file.Close(true);
    }
}

// An object that cannot be created counts as a successful read of nothing: ReadBase returns true,
// deletes what the field held, sets it to null and skips the record.
TEST_F(cReadBlockTest, ObjectsThatCannotBeCreatedAreSkippedWhole)
{
    // Type ids with no class to create: abstract, a failing creation function, unregistered, and
    // ids outside the type table.
    const int ids[] = {746, 747, 743, 0, 750, 751, 100000, -2, INT32_MIN, INT32_MAX};
    for (int id : ids) {
        ChunkFileWriter w;
        w.BeginFile();
        w.BeginObject(id, 1);
        w.U32(1);
        // The nested block and the single byte after it give a payload of 4 + 12 + 4 + 1 = 21
        // bytes. The reader knows nothing about this content, so only the end stored in the
        // record's header can bring it to the marker.
        w.BeginBlock(3); // nested data of the unknown class
        w.U32(2);
        w.EndBlock();
        w.U8(9);
        w.EndBlock();
        w.U32(kNext);
        w.EndFile();
        ASSERT_TRUE(OpenFile(w));
        {
            cReadBlock outer(m_file, 1);
            // Starting from an existing object shows that the field is emptied, not left with its
            // old value, and TearDown shows that the old object was deleted.
            cBase* object = tBase::New(&m_pool, nullptr);
            EXPECT_TRUE(outer.ReadBase(&m_pool, nullptr, object)) << id;
            EXPECT_EQ(object, nullptr) << id;
            unsigned int next = 0;
            outer.Read(next);
            EXPECT_EQ(next, kNext) << id;
        }
        m_file.Close(true);
    }
}

// Three records of different shape are skipped in a row without creating anything, so an error in
// one of the steps would move all later ones.
TEST_F(cReadBlockTest, SkipBaseSkipsObjectsAndNoObjectMarks)
{
    ChunkFileWriter w;
    w.BeginFile();
    WriteDerived(w, 2, 1, 2, 3);
    w.NoObject();
    WriteBase(w, 5);
    w.U32(kNext);
    w.EndFile();
    ASSERT_TRUE(OpenFile(w));
    cReadBlock outer(m_file, 1);
    outer.SkipBase();
    const unsigned int afterFirst = m_file.GetCurrentPos();
    outer.SkipBase();
    EXPECT_EQ(m_file.GetCurrentPos(), afterFirst + 4); // -1 is the whole record
    outer.SkipBase();
    unsigned int next = 0;
    outer.Read(next);
    EXPECT_EQ(next, kNext);
}

// An unknown version differs from an unknown class: the object is created and returned, yet the
// read reports failure. The block is still skipped whole, so the record behind it reads normally.
TEST_F(cReadBlockTest, UnknownVersionIsSkippedAndFailsTheRead)
{
    ChunkFileWriter w;
    w.BeginFile();
    w.BeginObject(745, 3); // tDerived knows 1 and 2
    w.BeginBlock(1);
    w.U32(1);
    w.EndBlock();
    w.U32(2);
    w.U32(3);
    w.U32(4);
    w.EndBlock();
    WriteBase(w, 77);
    w.EndFile();
    ASSERT_TRUE(OpenFile(w));
    cReadBlock outer(m_file, 1);
    cBase* object = nullptr;
    EXPECT_FALSE(outer.ReadBase(&m_pool, nullptr, object));
    ASSERT_NE(object, nullptr); // created; its caller decides what to do with it
    delete object;
    // ReadBase looks at the object the field holds in order to keep or replace it, so the pointer
    // just deleted must be cleared first.
    object = nullptr;
    EXPECT_TRUE(outer.ReadBase(&m_pool, nullptr, object));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<tBase*>(object)->m_value, 77u);
    delete object;
}

// For a typed field the class is checked against the field's static type. A wrong object is read
// to its end first, then deleted and reported as a failure, which keeps the file in step for the
// next field.
TEST_F(cReadBlockTest, TypedFieldRejectsAnObjectOfAnotherClassAfterReadingIt)
{
    ChunkFileWriter w;
    w.BeginFile();
    w.BeginObject(749, 1); // a tNode where a tBase belongs
    w.U32(1);
    WriteBase(w, 2);
    w.EndBlock();
    WriteDerived(w, 1, 5, 6, 0); // a tDerived is a tBase
    w.U32(kNext);
    w.EndFile();
    ASSERT_TRUE(OpenFile(w));
    cReadBlock outer(m_file, 1);
    // The field starts with a valid object, so the failed read must get rid of three things: this
    // object, the rejected tNode and the tBase inside that node.
    tBase* field = static_cast<tBase*>(tBase::New(&m_pool, nullptr));
    EXPECT_FALSE(outer.ReadBase(&m_pool, nullptr, field));
    EXPECT_EQ(field, nullptr);
    EXPECT_TRUE(outer.ReadBase(&m_pool, nullptr, field));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->IsExactlyA(tDerived::Type()));
    EXPECT_EQ(field->m_value, 5u);
    unsigned int next = 0;
    outer.Read(next);
    EXPECT_EQ(next, kNext);
    delete field;
}

// Damages the end stored in a block header and reads each file twice: through ReadBase, which must
// fail, and then by hand, to look at the block itself.
TEST_F(cReadBlockTest, BlockEndBeforeItsPayloadOrPastTheFileFailsTheRead)
{
    enum Kind
    {
        kBeforePayload,
        kZero,
        kJustPastTheFile,
        kAllOnes,
    };
    for (Kind kind : {kBeforePayload, kZero, kJustPastTheFile, kAllOnes}) {
        ChunkFileWriter w;
        w.BeginFile();
        const std::size_t header = w.BeginObject(745, 2);
        w.BeginBlock(1);
        w.U32(1);
        w.EndBlock();
        w.U32(2);
        w.U32(3);
        w.EndBlock();
        w.U32(kNext);
        w.EndFile();
        const uint32_t payload = static_cast<uint32_t>(header + 12);
        const uint32_t size = static_cast<uint32_t>(w.Data().size());
        // The entries follow the order of Kind, which indexes them. With a header at 24, for
        // example, the payload starts at 36 and the first entry is 35, one byte inside the header.
        const uint32_t ends[] = {payload - 1, 0, size + 1, 0xFFFFFFFFu};
        // The end is the second word of the header and holds a position in the file, not a length.
        // It is patched after the file is complete, so the rest of the record stays sound.
        w.PatchU32(header + 4, ends[kind]);
        ASSERT_TRUE(OpenFile(w));
        {
            cReadBlock outer(m_file, 1);
            cBase* object = nullptr;
            EXPECT_FALSE(outer.ReadBase(&m_pool, nullptr, object)) << kind;
            EXPECT_LE(m_file.GetCurrentPos(), m_file.GetSize()) << kind;
            // Depending on how far the read got, this is null or an object with preset fields;
            // delete accepts both.
            delete object;
        }
        m_file.Close(true);

        ASSERT_TRUE(OpenFile(w));
        {
            cReadBlock outer(m_file, 1);
            int id = 0;
            // The type id lies in front of the block header, so it must be read before a
            // cReadBlock can be constructed on the header.
            outer.Read(id);
            cReadBlock damaged(m_file, 2);
            EXPECT_FALSE(damaged.IsValid()) << kind;
            EXPECT_EQ(damaged.GetVersion(), cReadBlock::kBadVersion) << kind;
            // With no usable end to go to, Skip moves to the end of the file, so later reads find
            // nothing instead of taking stray bytes for fields.
            damaged.Skip();
            EXPECT_EQ(m_file.GetCurrentPos(), m_file.GetSize()) << kind;
        }
        m_file.Close(true);
    }

    // An end exactly at the payload (empty block) or at the end of the file is sound.
    ChunkFileWriter w;
    w.BeginFile();
    const std::size_t header = w.BeginBlock(4);
    w.EndBlock();
    w.EndFile();
    ASSERT_TRUE(OpenFile(w));
    cReadBlock outer(m_file, 1);
    {
        cReadBlock empty(m_file, 4);
        EXPECT_TRUE(empty.IsValid());
        EXPECT_EQ(empty.GetSize(), 0u);
        EXPECT_EQ(empty.GetEnd(), header + 12);
    }
}

// Cuts the file at several points while the stored block ends still name positions of the full
// file. The result of the read is not checked; what counts is that the position stays within the
// file and that no object is left over.
TEST_F(cReadBlockTest, TruncatedFileLeavesThePresetsThatFailTheRead)
{
    ChunkFileWriter w;
    w.BeginFile();
    WriteDerived(w, 2, 1, 2, 3);
    w.EndFile();
    const std::size_t full = w.Data().size();
    // Cut inside the type id, the block header, the base block and the derived fields.
    for (std::size_t cut : {std::size_t{22}, std::size_t{28}, std::size_t{40}, full - 16, full - 9}) {
        // Each cut works on a fresh copy, so a shorter file does not limit the cuts that follow.
        ChunkFileWriter t = w;
        t.Truncate(cut);
        ASSERT_TRUE(OpenFile(t));
        {
            cReadBlock outer(m_file, 1);
            cBase* object = nullptr;
            outer.ReadBase(&m_pool, nullptr, object); // must neither crash nor read past the file
            EXPECT_LE(m_file.GetCurrentPos(), m_file.GetSize());
            delete object;
        }
        m_file.Close(true);
    }
}

// Versions 0 and 3 lie just outside the accepted range on either side. The last case has a good
// outer version but a bad base version, and must fail the whole object.
TEST_F(cReadBlockTest, CheckVersionAcceptsItsRangeAndSkipsTheBlockOtherwiseOrWhenTheBaseFails)
{
    // tDerived reads versions 1-2 around tBase's block (version 1 only); each record is followed by a
    // marker that must be read in place whatever happened to the record.
    struct Case
    {
        uint32_t version;
        uint32_t baseVersion;
        bool ok;
    };
    for (const Case& c : {Case{0, 1, false}, Case{1, 1, true}, Case{2, 1, true}, Case{3, 1, false},
                          Case{2, 2, false}}) {
        ChunkFileWriter w;
        w.BeginFile();
        w.BeginObject(745, c.version);
        w.BeginBlock(c.baseVersion);
        w.U32(11);
        w.EndBlock();
        w.U32(22);
        if (c.version != 1) {
            w.U32(33);
        }
        w.EndBlock();
        w.U32(kNext);
        w.EndFile();
        ASSERT_TRUE(OpenFile(w));
        cReadBlock outer(m_file, 1);
        cBase* object = nullptr;
        EXPECT_EQ(outer.ReadBase(&m_pool, nullptr, object), c.ok) << c.version << " " << c.baseVersion;
        ASSERT_NE(object, nullptr);
        // The object exists and is a tDerived even after a failed read, since the class is chosen
        // by the type id before any version is looked at.
        const auto* derived = static_cast<tDerived*>(object);
        // A failed check has to happen before the class's own fields are read, so both extras keep
        // the zero they were constructed with.
        EXPECT_EQ(derived->m_extra, c.ok ? 22u : 0u);
        EXPECT_EQ(derived->m_extra2, c.ok && c.version == 2 ? 33u : 0u);
        uint32_t next = 0;
        outer.Read(next);
        EXPECT_EQ(next, kNext);
        delete object;
    }
}

// Finish does two jobs for the holder: it brings the file back to the holder's own end, and it
// returns false if the reader had gone beyond that end.
TEST_F(cReadBlockTest, ANestedBlockThatClaimsTooMuchLeavesItsHolderAtItsOwnEnd)
{
    // The nested block's end: as written, inside the field after its holder, or past the file. Its reader
    // skips to that end; the holder ending with Finish leaves the file at its own end, so the field after it
    // is read in step, and Finish tells whether the fields stayed inside.
    enum Claim
    {
        kSound,
        kIntoTheNext,
        kPastTheFile,
    };
    for (Claim claim : {kSound, kIntoTheNext, kPastTheFile}) {
        {
            SCOPED_TRACE(testing::Message() << "claim " << claim);
            ChunkFileWriter w;
            w.BeginFile();
            const auto holder = [](ChunkFileWriter& out) {
                out.BeginBlock(1);
                out.BeginBlock(1);
                out.U32(5);
                out.EndBlock();
                out.EndBlock();
            };
            if (claim == kSound) {
                holder(w);
            } else {
                // The holder's own block comes first: claim through the nested one written inside it.
                w.BeginBlock(1);
                snowtools::WriteClaimingMore(
                    w,
                    [](ChunkFileWriter& out) {
                        out.BeginBlock(1);
                        out.U32(5);
                        out.EndBlock();
                    },
                    claim == kPastTheFile ? snowtools::kEndPastTheFile : 12);
                w.EndBlock();
            }
            w.U32(kNext);
            w.EndFile();
            ASSERT_TRUE(OpenFile(w));
            {
                cReadBlock outer(m_file, 1);
                {
                    cReadBlock block(m_file, 1);
                    {
                        cReadBlock nested(m_file, 1);
                        // Skip trusts the end the nested block claims, so in the two damaged cases
                        // the file now stands beyond the holder's end.
                        nested.Skip();
                    }
                    EXPECT_EQ(block.Finish(), claim == kSound);
                    // Holds whether or not Finish reported success, which is what lets the next
                    // field be read in step.
                    EXPECT_EQ(m_file.GetCurrentPos(), block.GetEnd());
                }
                uint32_t next = 0;
                EXPECT_TRUE(m_file.Read(next));
                EXPECT_EQ(next, kNext);
            }
            m_file.Close(true);
        }
    }
}

// ReadBase must refuse a record unless its type id lies wholly inside the block it is called on,
// even when the bytes there form a perfectly good record.
TEST_F(cReadBlockTest, NoObjectIsMadeFromARecordPastTheBlocksEnd)
{
    // A reader out of step stands past the block's end where another record's object lies, or the
    // block ends two bytes into a record's type id.
    for (const bool crossing : {false, true}) {
        SCOPED_TRACE(crossing);
        ChunkFileWriter w;
        w.BeginFile();
        w.BeginBlock(1);
        const std::size_t lead = w.BeginBlock(1);
        std::size_t record = 0;
        if (crossing) {
            record = w.Position();
            WriteBase(w, 99);
        } else {
            w.U32(0);
        }
        w.EndBlock();
        if (crossing) {
            // The record starts right behind the 12-byte header, at lead + 12, so the new end is
            // lead + 14 and cuts the 4-byte type id in half.
            w.PatchU32(lead + 4, static_cast<uint32_t>(record + 2));
        } else {
            record = w.Position();
            WriteBase(w, 99);
        }
        w.EndBlock();
        w.EndFile();
        ASSERT_TRUE(OpenFile(w));
        {
            // The three readers match the nesting in the file: the block written by BeginFile, the
            // one around both records, and the lead block whose end is being tested.
            cReadBlock whole(m_file, 1);
            cReadBlock outer(m_file, 1);
            cReadBlock block(m_file, 1);
            m_file.SetCurrentPos(static_cast<unsigned int>(record));
            cBase* field = tBase::New(&m_pool, nullptr);
            block.ReadBase(&m_pool, nullptr, field);
            EXPECT_EQ(field, nullptr);
            delete field;
            tBase* typed = static_cast<tBase*>(tBase::New(&m_pool, nullptr));
            // The first ReadBase may have moved the position, so the typed variant is put back to
            // the same place.
            m_file.SetCurrentPos(static_cast<unsigned int>(record));
            EXPECT_FALSE(block.ReadBase(&m_pool, nullptr, typed));
            EXPECT_EQ(typed, nullptr);
            delete typed;
            EXPECT_FALSE(block.Finish());
        }
        m_file.Close(true);
    }
}

// The refused reads must leave both the variable and the file position alone, so a preset value
// survives.
TEST_F(cReadBlockTest, AFieldThatWouldEndPastTheBlockIsNotReadAndFailsTheBlock)
{
    // A block holding two bytes, followed by the next record's word: a 4-byte field read through the
    // block must not take the next record's bytes, and the block must not report itself sound.
    ChunkFileWriter w;
    w.BeginFile();
    w.BeginBlock(1);
    w.U16(0xABCD);
    w.EndBlock();
    w.U32(kNext);
    w.EndFile();
    ASSERT_TRUE(OpenFile(w));
    {
        cReadBlock outer(m_file, 1);
        {
            cReadBlock block(m_file, 1);
            uint16_t first = 0;
            EXPECT_TRUE(block.Read(first));
            EXPECT_EQ(first, 0xABCDu);
            uint32_t word = 7;
            EXPECT_FALSE(block.Read(word));
            EXPECT_EQ(word, 7u);
            bool flag = true;
            EXPECT_FALSE(block.Read(flag)) << "nothing is left in the block after its two bytes";
            EXPECT_TRUE(flag);
            // The position sits exactly at the end, as it did after the first field. The refused
            // reads therefore show only through IsPastEnd and Finish.
            EXPECT_EQ(m_file.GetCurrentPos(), block.GetEnd());
            EXPECT_TRUE(block.IsPastEnd()) << "readers that check the position see the refusal too";
            EXPECT_FALSE(block.Finish());
        }
        uint32_t next = 0;
        EXPECT_TRUE(m_file.Read(next));
        EXPECT_EQ(next, kNext);
    }
}
