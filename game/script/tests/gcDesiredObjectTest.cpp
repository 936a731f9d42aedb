/*
 * Tests the part that selectors share: resolving a kind and a handle to an object of the running
 * event, reading the base record with its relationship, visiting references, and the text of an
 * empty value slot. A live tRun supplies the event; its params and data hold the objects that
 * GetDesiredObject looks up by kind, and without it nothing resolves. The record and visit tests
 * use gcDesiredEnumeration as the concrete selector but call gcDesiredObject's methods by
 * qualified name, so only the base part runs.
 */
#include "core/objects/cManager.h"
#include "game/script/selectors/gcDesiredEnumeration.h"
#include "game/script/selectors/gcDesiredObject.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/tests/SelectorTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

using Primary = gcDesiredObjectHelper::gcPrimary;
using snowtools::ChunkFileWriter;

// Takes any int, so kinds without a slot, such as -1 or 1000, can be passed too.
Primary P(int value)
{
    return static_cast<Primary>(value);
}

} // namespace

class gcDesiredObjectTest : public SelectorTest
{
protected:
    // Reads the base record that content writes into selector; the read's result.
    bool ReadBase(gcDesiredObject& selector, const tWrite::Body& content)
    {
        bool ok = false;
        // The qualified call picks the base class's Read, so content must hold the base record
        // alone, without a derived selector's fields.
        ReadBack(content, [&](cReadBlock&, cFile& file) { ok = selector.gcDesiredObject::Read(file, &m_pool.pool); });
        return ok;
    }
};

TEST_F(gcDesiredObjectTest, NothingResolvesOutsideARun)
{
    cObject* fixed = MakeThing();
    // Runs past both ends of the kinds that resolve, 1 to 16. Kind 7 is included: its handle names
    // a live object, yet it gives null as well.
    for (int kind = -1; kind <= 18; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(gcDesiredObjectHelper::GetDesiredObject(P(kind), fixed->GetHandle()), nullptr);
        EXPECT_EQ(gcDesiredObjectHelper::GetDesiredObject(P(kind), fixed->GetHandle(), cObject::Type(), false),
                  nullptr);
    }
}

TEST_F(gcDesiredObjectTest, EachKindNamesItsSlotOfTheRunningEvent)
{
    tRun run;
    // A distinct object for each slot, so a kind that read its neighbour's slot would return the
    // wrong pointer and fail.
    cObject* objects[16];
    for (cObject*& object : objects) {
        object = MakeThing();
    }
    for (int i = 0; i < gcEventParams::kNumObjects; ++i) {
        run.params.pObject[i] = objects[i];
    }
    run.data.pLoopObject = objects[4];
    for (int i = 0; i < gcEventStackData::kNumObjects; ++i) {
        run.data.pObjects[i] = objects[5 + i];
    }
    cObject* fixed = objects[15];

    struct Case
    {
        int kind;
        cBase* expected;
    };
    // Kind 7, the handle, sits inside the pObjects range and shifts the rest by one: kind 6 is
    // pObjects[0], but kind 8 is pObjects[1], stored above from objects[6], and so on up to kind
    // 16 for pObjects[9].
    const Case kCases[] = {
        {0, nullptr},      {1, objects[0]},   {2, objects[1]},   {3, objects[2]},   {4, objects[3]},
        {5, objects[4]},   {6, objects[5]},   {7, fixed},        {8, objects[6]},   {9, objects[7]},
        {10, objects[8]},  {11, objects[9]},  {12, objects[10]}, {13, objects[11]}, {14, objects[12]},
        {15, objects[13]}, {16, objects[14]}, {17, nullptr},     {1000, nullptr},   {-1, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(gcDesiredObjectHelper::GetDesiredObject(P(c.kind), fixed->GetHandle()), c.expected);
    }
    // The fixed object: a null or stale handle names nothing.
    EXPECT_EQ(gcDesiredObjectHelper::GetDesiredObject(gcDesiredObjectHelper::kHandle, cHandle()), nullptr);
    // Taken before the object is destroyed. The event's slot is cleared as well, so the run keeps
    // no pointer to it.
    const cHandle stale = objects[0]->GetHandle();
    Destroy(objects[0]);
    run.params.pObject[0] = nullptr;
    EXPECT_EQ(gcDesiredObjectHelper::GetDesiredObject(gcDesiredObjectHelper::kHandle, stale), nullptr);
}

TEST_F(gcDesiredObjectTest, TheTypedFormKeepsObjectsOfTheTypeOrDerivedFromIt)
{
    tRun run;
    gcEntity* entity = MakeEntity();
    run.params.pObject[0] = entity;
    // Kind and handle stay fixed, so with an object in the slot the type alone decides between it
    // and null.
    const auto typed = [](const cType* type) {
        return gcDesiredObjectHelper::GetDesiredObject(gcDesiredObjectHelper::kInitiator, cHandle(), type, true);
    };
    EXPECT_EQ(typed(gcEntity::Type()), entity);
    EXPECT_EQ(typed(cObject::Type()), entity) << "a derived class";
    EXPECT_EQ(typed(gcEnumeration::Type()), nullptr) << "an unrelated class";
    EXPECT_EQ(typed(nullptr), nullptr);
    run.params.pObject[0] = nullptr;
    EXPECT_EQ(typed(cBase::Type()), nullptr);
}

TEST_F(gcDesiredObjectTest, EveryPrimaryShowsAsQuestionMarks)
{
    for (int kind : {0, 1, 7, 16, 17, -5}) {
        EXPECT_STREQ(gcDesiredObjectHelper::GetPrimaryText(P(kind)), "???");
    }
}

TEST_F(gcDesiredObjectTest, TheBaseRecordHoldsOneOwnedRelationship)
{
    auto* selector = Make<gcDesiredEnumeration>();
    // The baseline for the counts below: a difference from it comes from relationships that the
    // reads create or delete.
    const int live = tLive::s_count;

    ASSERT_TRUE(ReadBase(*selector, [](ChunkFileWriter& w) { sWrite::Base(w, sWrite::Relationship(5)); }));
    auto* first = dcast<tRelationship*>(selector->GetRelationship());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_tag, 5u);
    EXPECT_EQ(first->GetOwner(), selector);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(first), &m_pool.pool);

    // The same class is read over in place; another replaces it.
    ASSERT_TRUE(ReadBase(*selector, [](ChunkFileWriter& w) { sWrite::Base(w, sWrite::Relationship(6)); }));
    EXPECT_EQ(selector->GetRelationship(), first);
    EXPECT_EQ(first->m_tag, 6u);
    ASSERT_TRUE(ReadBase(*selector, [](ChunkFileWriter& w) { sWrite::Base(w, sWrite::Relationship(7, true)); }));
    EXPECT_TRUE(selector->GetRelationship()->IsExactlyA(tOtherRelationship::Type()));
    EXPECT_EQ(tLive::s_count, live + 1) << "the replaced relationship was deleted";

    // Another version: skipped, the relationship stays.
    const gcObjectRelationship* held = selector->GetRelationship();
    // The trailing 2 is the base record's version. Read returns false and leaves the held
    // relationship alone: its tag stays 7 and does not become 8.
    EXPECT_FALSE(ReadBase(*selector, [](ChunkFileWriter& w) { sWrite::Base(w, sWrite::Relationship(8), 2); }));
    EXPECT_EQ(selector->GetRelationship(), held);
    EXPECT_EQ(static_cast<const tRelationship*>(held)->m_tag, 7u);

    // "None", and a class that cannot be created, empty the slot; it keeps the selector as owner.
    ASSERT_TRUE(ReadBase(*selector, [](ChunkFileWriter& w) { sWrite::Base(w, tWrite::None()); }));
    EXPECT_EQ(selector->GetRelationship(), nullptr);
    EXPECT_EQ(tLive::s_count, live);
    // Fills the slot again, so the read of the uncreatable class has a relationship to remove.
    ASSERT_TRUE(ReadBase(*selector, [](ChunkFileWriter& w) { sWrite::Base(w, sWrite::Relationship(9)); }));
    ASSERT_TRUE(ReadBase(*selector, [](ChunkFileWriter& w) { sWrite::Base(w, tWrite::Uncreatable(305)); }));
    EXPECT_EQ(selector->GetRelationship(), nullptr);
    EXPECT_EQ(tLive::s_count, live);
    ASSERT_TRUE(ReadBase(*selector, [](ChunkFileWriter& w) { sWrite::Base(w, sWrite::Relationship(10)); }));
    EXPECT_EQ(selector->GetRelationship()->GetOwner(), selector);

    delete selector;
    EXPECT_EQ(tLive::s_count, live) << "the selector deletes what it owns";
}

TEST_F(gcDesiredObjectTest, VisitsItselfThenItsRelationship)
{
    auto* selector = Make<gcDesiredEnumeration>();
    selector->nPrimary = gcDesiredObjectHelper::kInitiator;
    auto* relationship = new (&m_pool.pool) tRelationship(selector);
    selector->SetRelationship(relationship);
    tThing parent(nullptr);
    tVisits seen;
    selector->gcDesiredObject::VisitReferences(0x2000, &parent, tNoteVisit, &seen, 1);
    // Each pair is the visiting object, then the visited one. The comparison covers order too, so
    // the selector has to be reported before its relationship.
    EXPECT_EQ(seen, (tVisits{{&parent, selector}, {selector, relationship}}));
    seen.clear();
    selector->gcDesiredObject::VisitReferences(0x2000, &parent, nullptr, &seen, 1);
    EXPECT_TRUE(seen.empty());
    delete selector;
}

TEST_F(gcDesiredObjectTest, SelectorsWithoutRelationshipQueriesAnswerNo)
{
    tRun run;
    gcEnumeration* e = MakeList(1, {0x10000});
    auto* selector = Make<gcDesiredEnumeration>();
    selector->hObject = e->GetHandle();
    // The selector must resolve first; otherwise the negative answers below could come from its
    // finding no object.
    ASSERT_EQ(selector->Get(false), e);
    cObject* out[2] = {};
    EXPECT_FALSE(selector->HasRelationship(e->Get(0), true));
    EXPECT_FALSE(selector->HasRelationship(e->Get(0), false));
    EXPECT_FALSE(selector->HasCategory(e->Get(0)));
    EXPECT_EQ(selector->GetRelationships(cHandleT<gcEnumeration>(e), 2, out), 0);
    EXPECT_EQ(out[0], nullptr);
    delete selector;
}

TEST_F(gcDesiredObjectTest, AnEmptyValueSlotShowsZeroWithinTheBuffer)
{
    gcDesiredValue slot(nullptr);
    char text[4] = "ab";
    slot.GetText(text, 4);
    // GetText appends: the two characters present, the new 0 and the terminator fill the four
    // bytes exactly.
    EXPECT_STREQ(text, "ab0");
    slot.GetText(text, 4);
    EXPECT_STREQ(text, "ab0") << "a full buffer takes nothing more";
    char cut[3] = {'x', 'y', 'z'};
    slot.GetText(cut, 3);
    // Comparing three bytes includes the terminator, which has to replace the z.
    EXPECT_EQ(std::memcmp(cut, "xy", 3), 0) << "an unterminated buffer is cut and terminated";
}
