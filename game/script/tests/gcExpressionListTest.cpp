#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpressionList.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/tests/ScriptFileTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace tWrite;

class gcExpressionListTest : public ScriptFileTest
{
protected:
    // The statements of a list, in order.
    static std::vector<gcAction*> Statements(const gcExpressionList& list)
    {
        std::vector<gcAction*> out;
        for (gcAction* s = list.GetHead(); s != nullptr; s = static_cast<gcAction*>(s->GetNext())) {
            out.push_back(s);
        }
        return out;
    }
    static std::vector<unsigned int> Tags(const gcExpressionList& list)
    {
        std::vector<unsigned int> out;
        for (gcAction* s : Statements(list)) {
            auto* record = dcast<tRecord*>(s);
            out.push_back(record != nullptr ? record->m_tag : 0u);
        }
        return out;
    }
    // Reads a list record made of entries into list; returns Read's answer.
    bool ReadList(gcExpressionList& list, const std::vector<Body>& entries)
    {
        bool ok = false;
        ReadBack([&](ChunkFileWriter& w) { List(w, entries); },
                 [&](cReadBlock& outer, cFile&) { ok = list.Read(outer); });
        return ok;
    }
    void Run(const gcEvent& event)
    {
        gcEventParams params;
        gcEventStackData data;
        event.Run(params, data);
    }

    tPool m_pool{"ListTest"};
};

} // namespace

TEST_F(gcExpressionListTest, ReadKeepsStatementsInOrderAndLeavesOutWhatIsNotOne)
{
    gcEvent* event = static_cast<gcEvent*>(gcEvent::New(&m_pool.pool, nullptr));
    gcExpressionList& list = event->GetStatements();
    EXPECT_TRUE(ReadList(list, {Record(1), None(), Uncreatable(107), Uncreatable(900), Record(2), Number(5.0f),
                                Record(3, true), Probe(1.0f), Record(4)}));
    EXPECT_EQ(Tags(list), (std::vector<unsigned int>{1, 2, 3, 4}));
    // Values were deleted, not linked: four statements live.
    EXPECT_EQ(tLive::s_count, m_liveBefore + 4);
    for (gcAction* s : Statements(list)) {
        EXPECT_EQ(s->GetOwner(), event);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(s), &m_pool.pool);
    }
    // The disabled statement stays in the list and does not run.
    EXPECT_TRUE(Statements(list)[2]->IsDisabled());
    Run(*event);
    EXPECT_EQ(tRecord::s_log, (std::vector<unsigned int>{1, 2, 4}));
    delete event;
    EXPECT_EQ(m_pool.Used(), 0u);
}

TEST_F(gcExpressionListTest, ReadingReplacesWhatTheListHeld)
{
    gcEvent event(nullptr);
    gcExpressionList& list = event.GetStatements();
    ASSERT_TRUE(ReadList(list, {Record(1), Record(2), Record(3)}));
    EXPECT_EQ(tLive::s_count, m_liveBefore + 3);

    ASSERT_TRUE(ReadList(list, {Record(7)}));
    EXPECT_EQ(Tags(list), (std::vector<unsigned int>{7}));
    EXPECT_EQ(tLive::s_count, m_liveBefore + 1);

    ASSERT_TRUE(ReadList(list, {}));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(tLive::s_count, m_liveBefore);

    // A statement whose own read fails is kept as its read left it, and the list reads on.
    EXPECT_TRUE(ReadList(list, {[](ChunkFileWriter& w) {
                                    w.BeginObject(730, 1);
                                    ActionRecord(w, false, 4);
                                    w.U32(1);
                                    w.EndBlock();
                                },
                                Record(8)}));
    EXPECT_EQ(Tags(list), (std::vector<unsigned int>{0, 8}));
}

// A statement of an unknown version between two good ones: it stays with what it read, the statements
// after it are read, and neither the list nor the event holding it fails; the event's words after the
// list are read in step.
TEST_F(gcExpressionListTest, RefusedStatementStaysAndItsListAndHolderReadOn)
{
    const Body refused = [](ChunkFileWriter& w) {
        w.BeginObject(730, 9);
        ActionRecord(w);
        w.U32(6);
        w.EndBlock();
    };
    gcEvent event(nullptr);
    bool ok = false;
    ReadBack([&](ChunkFileWriter& w) { Event(w, {Record(1), refused, Record(2), Record(3)}, 0x11, 0x22); },
             [&](cReadBlock&, cFile& file) { ok = event.Read(file, nullptr); });
    EXPECT_TRUE(ok);
    EXPECT_EQ(Tags(event.GetStatements()), (std::vector<unsigned int>{1, 0, 2, 3}));
    EXPECT_EQ(event.GetStoredWord(0), 0x11u);
    EXPECT_EQ(event.GetStoredWord(1), 0x22u);
    // The refused statement keeps the defaults of a new one: enabled, its tag unread.
    Run(event);
    EXPECT_EQ(tRecord::s_log, (std::vector<unsigned int>{1, 0, 2, 3}));
}

// A statement whose block claims an end past the list's own leaves nothing more of the list to read: the
// entries after it would be taken from the bytes that follow the list (here a whole statement record), so
// the list stops there and the holder reads on from the list's end.
TEST_F(gcExpressionListTest, AStatementRunningPastTheListEndsIt)
{
    gcEvent event(nullptr);
    bool ok = true;
    ReadBack(
        [&](ChunkFileWriter& w) {
            w.BeginBlock(2);
            w.BeginBlock(1);
            w.S32(2);
            const std::size_t entry = w.Position();
            Record(1)(w);
            const std::size_t entryLead = w.FirstBlockFrom(entry);
            w.EndBlock();
            const std::size_t after = w.Position();
            w.U32(0x11);
            Record(9)(w);
            w.EndBlock();
            w.Runaway(entryLead, static_cast<uint32_t>(after));
        },
        [&](cReadBlock&, cFile& file) { ok = event.Read(file, nullptr); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(Tags(event.GetStatements()), (std::vector<unsigned int>{0}))
        << "a statement was made from outside the list";
    EXPECT_EQ(event.GetStoredWord(0), 0x11u) << "the event's words are read from the list's end";
}

// A count the block cannot hold is refused before anything is made; the list stays empty.
TEST_F(gcExpressionListTest, CountBeyondTheBlockIsRefused)
{
    gcEvent event(nullptr);
    gcExpressionList& list = event.GetStatements();
    for (int32_t count : {20, 1000, 0x7FFFFFFF, -1}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(ReadList(list, {Record(1), Record(2)}));
        bool ok = true;
        ReadBack(
            [&](ChunkFileWriter& w) {
                w.BeginBlock(1);
                w.S32(count);
                Record(5)(w);
                w.EndBlock();
            },
            [&](cReadBlock& outer, cFile&) { ok = list.Read(outer); });
        EXPECT_FALSE(ok);
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ(tLive::s_count, m_liveBefore);
    }
}

TEST_F(gcExpressionListTest, AssignmentCopiesEveryStatementIntoTheTargetsPoolAndOwner)
{
    gcEvent source(nullptr, "OnSource");
    ASSERT_TRUE(ReadList(source.GetStatements(), {Record(1), Record(2, true), Return(Number(6.0f))}));
    gcEvent* target = static_cast<gcEvent*>(gcEvent::New(&m_pool.pool, nullptr));
    target->GetStatements() = source.GetStatements();
    const std::vector<gcAction*> copies = Statements(target->GetStatements());
    const std::vector<gcAction*> originals = Statements(source.GetStatements());
    ASSERT_EQ(copies.size(), 3u);
    for (std::size_t i = 0; i < copies.size(); ++i) {
        EXPECT_NE(copies[i], originals[i]);
        EXPECT_EQ(copies[i]->GetType(), originals[i]->GetType());
        EXPECT_EQ(copies[i]->GetOwner(), target);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(copies[i]), &m_pool.pool);
        EXPECT_EQ(copies[i]->GetLinkFlags(), originals[i]->GetLinkFlags());
    }
    // The returned value was copied too.
    const gcValue* value = static_cast<tReturn*>(copies[2])->m_value;
    ASSERT_NE(value, nullptr);
    EXPECT_NE(value, static_cast<tReturn*>(originals[2])->m_value);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(value), &m_pool.pool);

    gcEventParams params;
    gcEventStackData data;
    target->Run(params, data);
    EXPECT_EQ(tRecord::s_log, (std::vector<unsigned int>{1}));
    EXPECT_EQ(data.fResult, 6.0f);

    // Self-assignment keeps the list; an empty source empties it.
    target->GetStatements() = target->GetStatements();
    EXPECT_EQ(Statements(target->GetStatements()).size(), 3u);
    gcEvent empty(nullptr);
    target->GetStatements() = empty.GetStatements();
    EXPECT_TRUE(target->GetStatements().IsEmpty());
    delete target;
    EXPECT_EQ(m_pool.Used(), 0u);
}

TEST_F(gcExpressionListTest, EvaluateOutsideARunDoesNothing)
{
    gcEvent event(nullptr);
    ASSERT_TRUE(ReadList(event.GetStatements(), {Record(1)}));
    EXPECT_EQ(event.GetStatements().Evaluate(), 0.0f);
    EXPECT_TRUE(tRecord::s_log.empty());
}
