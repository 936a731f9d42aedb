/*
 * Exercises how a script's entity selector turns its record into an entity. Get starts from the
 * primary, takes two relationship steps, then follows the relationship entry through the entity's
 * own table or its template's, and a held relationship object replaces that whole path. The
 * fixture puts an entity in the player slots and registers a template with one relationship set.
 * The resolving tests open a tRun, fill its params and data, and change the selector's record
 * between calls. Later tests cover text, queries, loading from a chunk file, copying and visiting
 * references.
 */
#include "game/core/gcMap.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/tests/SelectorTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

namespace {

using Helper = gcDesiredEntityHelper;
using Primary = gcDesiredEntityHelper::gcPrimary;
using Step = gcDesiredEntityHelper::gcRelationship;
using EntryRef = gcEnumeration::EntryRef;
using snowtools::ChunkFileWriter;

// Narrows through signed char, where -1, 27 and 100 keep their values, so a test can hand the
// selector primaries that resolve to nothing.
Primary P(int value)
{
    return static_cast<Primary>(static_cast<signed char>(value));
}

Step S(int value)
{
    return static_cast<Step>(static_cast<signed char>(value));
}

std::string Text(const gcDesiredEntity& selector)
{
    // GetText appends to what the buffer already holds, so the buffer must start as an empty
    // string.
    char text[96] = "";
    selector.GetText(text, sizeof(text));
    return text;
}

// Comparisons with NaN are false and C++ leaves its conversion to an integer undefined, so code
// that truncates a number needs an answer for it before the cast.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

} // namespace

class gcDesiredEntityTest : public SelectorTest
{
protected:
    void SetUp() override
    {
        // The base goes first: MakeEntity, MakeList and m_pool come from it.
        SelectorTest::SetUp();
        for (gcEntity*& player : m_players) {
            player = MakeEntity();
        }
        // The player slots are static and outlive a single test, so each SetUp points all of them
        // at this test's fresh entities.
        for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
            gcPlayer::s_players[i].SetEntity(cHandleT<gcEntity>(m_players[i]));
        }
        // A relationship set keyed by "Rel": Friend (slot 0), Foe (slot 1), Pet (slot 2).
        m_rel = MakeList(1, {0x10000, 0x20001, 0x30002});
        // These names reach the selector's text: slot 0 of this list prints as [Rel.Friend].
        m_rel->SetName("Rel");
        m_rel->pEntries[0]->SetName("Friend");
        m_rel->pEntries[1]->SetName("Foe");
        m_rel->pEntries[2]->SetName("Pet");
        m_template = new (&m_pool.pool) gcEntityTemplate(nullptr);
        // Keys and tables run in parallel: key 0 is m_rel, so m_relationshipTables[0] is its row,
        // with one cell per entry slot. The three cells start as null handles, and tests fill in
        // the ones they need.
        ASSERT_TRUE(m_template->m_relationshipSetKeys.SetSize(1, cHandleT<gcEnumeration>(m_rel)));
        ASSERT_TRUE(m_template->m_relationshipTables.SetSize(1, cArray<cHandle>()));
        ASSERT_TRUE(m_template->m_relationshipTables[0].SetSize(3, cHandle()));
        ASSERT_TRUE(cManager::Add(m_template));
    }
    void TearDown() override
    {
        // The template was placed in the inherited m_pool, so it has to go before the base fixture
        // is torn down.
        delete m_template;
        SelectorTest::TearDown();
    }

    // The entity the selector's record names in a run whose parameters were filled by fill.
    gcEntity* Resolve(const gcDesiredEntity& selector, bool validate = false) { return selector.Get(validate); }
    bool ReadEntity(gcDesiredEntity& selector, const sWrite::Entity& e)
    {
        // Writes e out as a chunk file and reads that back into the selector. The result is the
        // read's own success, so a refused record gives false.
        return ReadInto(selector, [&](ChunkFileWriter& w) { sWrite::EntitySelector(w, e); });
    }
    // A selector whose relationship entry names entry (kind 1).
    gcDesiredEntity* Related(const EntryRef& entry)
    {
        // The entry's kind is left as a fresh selector has it, which makes fixedEntry the one that
        // counts. The caller deletes the selector.
        auto* selector = Make<gcDesiredEntity>();
        selector->m_relationshipEntry.m_record.fixedEntry = entry;
        return selector;
    }

    // Indexed like gcPlayer::s_players: m_players[i] is the entity behind player slot i.
    gcEntity* m_players[gcPlayer::kMaxPlayers] = {};
    gcEnumeration* m_rel = nullptr;
    gcEntityTemplate* m_template = nullptr;
};

TEST_F(gcDesiredEntityTest, NothingResolvesOutsideARun)
{
    gcDesiredEntity selector(nullptr);
    // The handle is valid, so a null below comes from the absence of a run and not from an empty
    // record.
    selector.m_record.hEntity = cHandleT<gcEntity>(MakeEntity());
    // Goes one past each end of the known primaries, 0 to 26.
    for (int primary = -1; primary <= 27; ++primary) {
        SCOPED_TRACE(primary);
        selector.m_record.nPrimary = P(primary);
        EXPECT_EQ(selector.Get(false), nullptr);
        EXPECT_EQ(selector.Get(true), nullptr);
        EXPECT_EQ(selector.GetObject(false), nullptr);
    }
}

TEST_F(gcDesiredEntityTest, EachPrimaryNamesItsEntity)
{
    // While this object lives there is a current run, and selectors read their objects and
    // variables from its params and data.
    tRun run;
    // Indexes are shared out by source: 0 to 3 are the event's objects, 4 the loop object, 5 to 14
    // the stack's objects and 15 the map's manager. Entity 14 also serves as the selector's own
    // handle, which is why primaries 9 and 26 expect the same one.
    gcEntity* entities[16];
    for (gcEntity*& entity : entities) {
        entity = MakeEntity();
    }
    for (int i = 0; i < gcEventParams::kNumObjects; ++i) {
        run.params.pObject[i] = entities[i];
    }
    run.data.pLoopObject = entities[4];
    for (int i = 0; i < gcEventStackData::kNumObjects; ++i) {
        run.data.pObjects[i] = entities[5 + i];
    }
    // Counts down from 7 so that a variable's index never equals the player slot it names: fVar[0]
    // is 7 and primary 13 expects m_players[7], while fVar[4] is 3 and primary 20 expects
    // m_players[3].
    for (int i = 0; i < 5; ++i) {
        run.data.fVar[i] = static_cast<float>(7 - i);
    }
    gcMap map(nullptr);
    map.SetManagerEntity(cHandleT<gcEntity>(entities[15]));

    struct Case
    {
        int primary;
        gcEntity* expected;
    };
    const Case kCases[] = {
        {0, nullptr},       {1, entities[0]},   {2, entities[1]},   {3, entities[2]},   {4, entities[3]},
        {5, m_players[0]},  {6, m_players[1]},  {7, m_players[2]},  {8, m_players[3]},  {9, entities[14]},
        {10, entities[4]},  {11, entities[5]},  {12, entities[6]},  {13, m_players[7]}, {14, m_players[6]},
        {15, m_players[5]}, {16, entities[7]},  {17, entities[8]},  {18, entities[9]},  {19, m_players[4]},
        {20, m_players[3]}, {21, entities[15]}, {22, entities[10]}, {23, entities[11]}, {24, entities[12]},
        {25, entities[13]}, {26, entities[14]}, {27, nullptr},      {-1, nullptr},      {100, nullptr},
    };
    gcDesiredEntity selector(nullptr);
    // Stays set for all the cases. Primaries 0, 27, -1 and 100 still expect null, so the handle is
    // no fallback for a primary that names nothing.
    selector.m_record.hEntity = cHandleT<gcEntity>(entities[14]);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.primary);
        selector.m_record.nPrimary = P(c.primary);
        EXPECT_EQ(selector.Get(false), c.expected);
        EXPECT_EQ(selector.Get(true), c.expected);
    }

    // Objects that are not entities, and a player slot without an entity, give null.
    run.params.pObject[0] = MakeThing();
    selector.m_record.nPrimary = Helper::kInitiator;
    EXPECT_EQ(selector.Get(false), nullptr);
    // Slots count from 0, so slot 1 is the one behind kPlayer2.
    gcPlayer::s_players[1].SetEntity(cHandleT<gcEntity>());
    selector.m_record.nPrimary = Helper::kPlayer2;
    EXPECT_EQ(selector.Get(false), nullptr);
    selector.m_record.nPrimary = Helper::kHandle;
    selector.m_record.hEntity = cHandleT<gcEntity>();
    EXPECT_EQ(selector.Get(false), nullptr);
}

TEST_F(gcDesiredEntityTest, APlayerVariableNumbersTheSlotTruncatedTowardZero)
{
    tRun run;
    const struct
    {
        float value;
        int slot; // -1: no player
    } kCases[] = {
        {2.9f, 2}, {-0.5f, 0}, {0.0f, 0}, {7.99f, 7}, {8.0f, -1}, {-1.0f, -1}, {kNaN, -1}, {1e20f, -1}, {-1e20f, -1},
    };
    // kPlayerTemp1 reads fVar[0]. Values above -1 and below 8 name a player: -0.5 truncates to
    // slot 0 and 7.99 to slot 7, while -1 and 8 fall outside. NaN and 1e20 fit no int, so the
    // range has to be settled before any cast.
    gcDesiredEntity selector(nullptr, Helper::kPlayerTemp1);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.value);
        run.data.fVar[0] = c.value;
        EXPECT_EQ(selector.Get(false), c.slot >= 0 ? m_players[c.slot] : nullptr);
    }
}

TEST_F(gcDesiredEntityTest, TheMapPrimaryNeedsAMap)
{
    tRun run;
    gcDesiredEntity selector(nullptr, Helper::kMap);
    // The first check below is about having no map at all, so a map still alive at this point
    // would spoil it.
    ASSERT_EQ(gcMap::Get(), nullptr);
    EXPECT_EQ(selector.Get(false), nullptr);
    // Constructing the map is enough to make it the current one; the selector finds it below
    // without any further registration.
    gcMap map(nullptr);
    EXPECT_EQ(selector.Get(false), nullptr) << "a map without a manager entity";
    gcEntity* manager = MakeEntity();
    map.SetManagerEntity(cHandleT<gcEntity>(manager));
    EXPECT_EQ(selector.Get(false), manager);
}

TEST_F(gcDesiredEntityTest, StepsGoToTheParentAndTheOriginator)
{
    tRun run;
    gcEntity* child = MakeEntity();
    gcEntity* parent = MakeEntity();
    gcEntity* grandparent = MakeEntity();
    gcEntity* originator = MakeEntity();
    // Builds the chain child, parent, grandparent. Only the parent has an originator, so a step
    // that starts from the wrong entity shows up in the result.
    child->AttachToParent(parent, -1, false);
    parent->AttachToParent(grandparent, -1, false);
    parent->SetOriginator(originator);
    run.params.pObject[0] = child;

    struct Case
    {
        int step1;
        int step2;
        gcEntity* expected;
    };
    // Step 1 goes to the parent and step 2 to the originator, applied left to right: {1, 2} goes
    // from child to parent to originator. {2, 1} stops at null because the child has no
    // originator. Unknown steps stay where they are, so {-1, 1} still ends at the parent.
    const Case kCases[] = {
        {0, 0, child},   {1, 0, parent},  {0, 1, parent}, {1, 1, grandparent}, {1, 2, originator},
        {2, 0, nullptr}, {2, 1, nullptr}, {3, 0, child},  {-1, 1, parent},     {1, 7, parent},
    };
    gcDesiredEntity selector(nullptr);
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.step1 << " " << c.step2);
        selector.m_record.nRelationship1 = S(c.step1);
        selector.m_record.nRelationship2 = S(c.step2);
        EXPECT_EQ(selector.Get(false), c.expected);
        EXPECT_EQ(selector.Get(true), c.expected);
    }

    // An unattached entity has no parent, and the second step is not taken from nothing.
    run.params.pObject[0] = grandparent;
    // Gives the grandparent an originator, so a second step wrongly taken from the starting entity
    // would return that instead of null.
    grandparent->SetOriginator(originator);
    selector.m_record.nRelationship1 = Helper::kParent;
    selector.m_record.nRelationship2 = Helper::kOriginator;
    EXPECT_EQ(selector.Get(false), nullptr);

    // The originator is kept by handle: once it is gone the step gives null.
    run.params.pObject[0] = parent;
    selector.m_record.nRelationship1 = Helper::kOriginator;
    selector.m_record.nRelationship2 = Helper::kSelf;
    EXPECT_EQ(selector.Get(false), originator);
    Destroy(originator);
    EXPECT_EQ(selector.Get(false), nullptr);
    // A new originator replaces the dead handle, and null clears it.
    parent->SetOriginator(child);
    EXPECT_EQ(selector.Get(false), child);
    parent->SetOriginator(nullptr);
    EXPECT_EQ(selector.Get(false), nullptr);
}

TEST_F(gcDesiredEntityTest, TheRelationshipEntrySelectsTheRelatedEntity)
{
    tRun run;
    gcEntity* entity = MakeEntity();
    gcEntity* friendOfTemplate = MakeEntity();
    gcEntity* ownFriend = MakeEntity();
    cObject* pet = MakeThing();
    entity->SetTemplate(m_template);
    // Cell 1, Foe, stays null for the case below where the set exists but relates to nothing. The
    // entity has no table of its own yet, so these cells decide the result.
    m_template->m_relationshipTables[0][0] = friendOfTemplate->GetHandle();
    m_template->m_relationshipTables[0][2] = pet->GetHandle();
    run.params.pObject[0] = entity;

    // A fresh selector (kind 1, empty entry) and one of kind 0 keep the primary's entity.
    auto* selector = Make<gcDesiredEntity>();
    EXPECT_EQ(selector->Get(false), entity);
    EXPECT_EQ(Text(*selector), "");
    // Under kNone the entry is ignored even though it names Friend: neither the result nor the
    // text changes.
    selector->m_relationshipEntry.m_record.nKind = gcDesiredEnumerationEntryHelper::kNone;
    selector->m_relationshipEntry.m_record.fixedEntry = m_rel->Get(0);
    EXPECT_EQ(selector->Get(false), entity);
    EXPECT_EQ(Text(*selector), "");
    delete selector;

    struct Case
    {
        const char* what;
        int entry;
        gcEntity* expected;
    };
    const Case kCases[] = {
        {"the template's friend", 0, friendOfTemplate},
        {"no related entity: null, not the primary", 1, nullptr},
        {"a related object that is not an entity", 2, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        gcDesiredEntity* related = Related(m_rel->Get(c.entry));
        EXPECT_EQ(related->Get(false), c.expected);
        delete related;
    }

    // The entity's own relationship wins over the template's while it resolves.
    gcDesiredEntity* friendly = Related(m_rel->Get(0));
    // The entity's own table is indexed like the template's: the outer index is the set's place
    // among the template's keys, here 0 for m_rel, and the inner one is the entry's slot.
    ASSERT_TRUE(entity->GetRelationshipTable().SetSize(1, cArray<cHandle>()));
    ASSERT_TRUE(entity->GetRelationshipTable()[0].SetSize(3, cHandle()));
    entity->GetRelationshipTable()[0][0] = ownFriend->GetHandle();
    EXPECT_EQ(friendly->Get(false), ownFriend);
    // The cell keeps its handle, but that no longer resolves, so the lookup falls back to the
    // template's cell for the same slot.
    Destroy(ownFriend);
    EXPECT_EQ(friendly->Get(false), friendOfTemplate);
    EXPECT_EQ(Text(*friendly), "[Rel.Friend]");

    // The offset moves the entry on, truncated toward zero; a NaN offset moves nothing.
    const struct
    {
        float offset;
        gcEntity* expected;
        const char* text;
    } kOffsets[] = {
        {0.9f, friendOfTemplate, "[Rel.Friend + ]"},
        {-1.0f, nullptr, "[Rel.Friend + ]"},
        {kNaN, friendOfTemplate, "[Rel.Friend + ]"},
        {1e30f, nullptr, "[Rel.Friend + ]"},
    };
    // Friend is slot 0: 0.9 truncates to 0 and stays there, -1 and 1e30 land outside the set and
    // give null, and NaN counts as no move. The text keeps naming the unmoved entry, and this
    // value type adds nothing after the plus sign.
    for (const auto& c : kOffsets) {
        SCOPED_TRACE(c.offset);
        // The value is created with the selector as its owner and then handed to m_offset, where
        // it takes the place of the one from the turn before.
        auto* value = new (&m_pool.pool) gcValNumber(friendly);
        value->SetValue(c.offset);
        friendly->m_relationshipEntry.m_offset.Set(value);
        EXPECT_EQ(friendly->Get(false), c.expected);
        EXPECT_EQ(Text(*friendly), c.text);
    }
    auto* moveOn = new (&m_pool.pool) gcValNumber(friendly);
    moveOn->SetValue(1.0f);
    friendly->m_relationshipEntry.m_offset.Set(moveOn);
    // The Foe cell had to be empty for the earlier cases. Filled now, it gives slot 0 + 1
    // something to find.
    m_template->m_relationshipTables[0][1] = friendOfTemplate->GetHandle();
    EXPECT_EQ(friendly->Get(false), friendOfTemplate) << "Friend + 1 is Foe";
    // Clears the offset so that the remaining cases depend on the entry alone.
    friendly->m_relationshipEntry.m_offset.Set(nullptr);

    // An entry of another enumeration, without a set on the template, gives null; without a
    // template too.
    gcEnumeration* other = MakeList(7, {0x10000});
    friendly->m_relationshipEntry.m_record.fixedEntry = other->Get(0);
    EXPECT_EQ(friendly->Get(false), nullptr);
    friendly->m_relationshipEntry.m_record.fixedEntry = m_rel->Get(0);
    // With ownFriend destroyed and the template taken away, neither source is left to supply
    // Friend.
    entity->SetTemplate(nullptr);
    EXPECT_EQ(friendly->Get(false), nullptr);
    delete friendly;
}

TEST_F(gcDesiredEntityTest, AHeldRelationshipOverridesRecordAndEntry)
{
    tRun run;
    gcEntity* initiator = MakeEntity();
    gcEntity* target = MakeEntity();
    run.params.pObject[0] = initiator;
    // The entry names Friend as well, so the checks below show that the held relationship is asked
    // in its place.
    gcDesiredEntity* selector = Related(m_rel->Get(0));
    auto* relationship = new (&m_pool.pool) tRelationship(selector);
    selector->SetRelationship(relationship);

    // tRelationship answers with s_target and notes the type and the validate flag it was asked
    // with, which shows that the selector passes both on.
    tRelationship::s_target = target;
    EXPECT_EQ(selector->Get(true), target);
    EXPECT_TRUE(tRelationship::s_lastValidate);
    EXPECT_EQ(tRelationship::s_lastType, gcEntity::Type());
    EXPECT_EQ(selector->GetObject(false), target);
    EXPECT_FALSE(tRelationship::s_lastValidate);
    EXPECT_EQ(Text(*selector), "");
    // A target that is not an entity, or no target, gives null. The selector does not go back to
    // the initiator its primary names.
    tRelationship::s_target = MakeThing();
    EXPECT_EQ(selector->Get(false), nullptr);
    tRelationship::s_target = nullptr;
    EXPECT_EQ(selector->Get(false), nullptr);
    delete selector;
}

TEST_F(gcDesiredEntityTest, TextsShowOnlyTheRelationshipEntry)
{
    gcDesiredEntity selector(nullptr, Helper::kPlayer1);
    EXPECT_EQ(Text(selector), "");
    selector.m_relationshipEntry.m_record.fixedEntry = m_rel->Get(2);
    EXPECT_EQ(Text(selector), "[Rel.Pet]");
    // This kind takes its entry from a parameter, so the text can't name one, and the Pet still
    // stored in fixedEntry is not shown.
    selector.m_relationshipEntry.m_record.nKind = gcDesiredEnumerationEntryHelper::kEnumParam1;
    EXPECT_EQ(Text(selector), "[???]");
    selector.m_relationshipEntry.m_record.nKind = gcDesiredEnumerationEntryHelper::kNone;
    EXPECT_EQ(Text(selector), "");

    // The buffer's capacity holds.
    selector.m_relationshipEntry.m_record.nKind = gcDesiredEnumerationEntryHelper::kFixed;
    char text[8];
    std::memset(text, '#', sizeof(text));
    std::strcpy(text, "ab");
    // The capacity counts the text already there and the terminator: "ab", "[Re" and the zero byte
    // fill indexes 0 to 5, so the '#' at index 6 must survive.
    selector.GetText(text, 6);
    EXPECT_STREQ(text, "ab[Re");
    EXPECT_EQ(text[6], '#');

    const struct
    {
        int primary;
        const char* text;
    } kPrimaries[] = {
        {0, "<none>"},
        {1, "<Initiator>"},
        {4, "<Participant3>"},
        {5, "<Player1>"},
        {9, "?"},
        {10, "<Iterator>"},
        {13, "<Player[Temp1]>"},
        {19, "<Player[Temp4]>"},
        {21, "<Map>"},
        {26, "<TempObject10>"},
        {27, "?"},
        {-1, "?"},
    };
    // GetPrimaryText is separate from GetText, which leaves the primary out. Primary 9 resolves
    // through the handle yet has no name of its own, so it prints "?" like the numbers outside the
    // range.
    for (const auto& c : kPrimaries) {
        EXPECT_STREQ(Helper::GetPrimaryText(P(c.primary)), c.text) << c.primary;
    }
}

TEST_F(gcDesiredEntityTest, QueriesAskTheSelectedEntity)
{
    tRun run;
    gcEntity* entity = MakeEntity();
    gcEntity* friendOfTemplate = MakeEntity();
    gcEntity* ownPet = MakeEntity();
    entity->SetTemplate(m_template);
    m_template->m_relationshipTables[0][0] = friendOfTemplate->GetHandle();
    gcEnumeration* category = MakeList(8, {0x10000, 0x20001});
    // Only slot 1 of the category list is put on the template, so slot 0 is a valid entry that the
    // entity does not have.
    ASSERT_TRUE(m_template->m_categories.SetSize(1, category->Get(1)));
    gcDesiredEntity selector(nullptr);
    cObject* out[4] = {};

    // No entity: no, no, none.
    EXPECT_FALSE(selector.HasRelationship(m_rel->Get(0), false));
    EXPECT_FALSE(selector.HasCategory(category->Get(1)));
    EXPECT_EQ(selector.GetRelationships(cHandleT<gcEnumeration>(m_rel), 4, out), 0);

    run.params.pObject[0] = entity;
    // With false as the second argument it is enough that the template has the set. With true, the
    // entry must also lead to an object, which is where Friend and Foe part.
    EXPECT_TRUE(selector.HasRelationship(m_rel->Get(0), false));
    EXPECT_TRUE(selector.HasRelationship(m_rel->Get(1), false)) << "the set is there";
    EXPECT_TRUE(selector.HasRelationship(m_rel->Get(0), true));
    EXPECT_FALSE(selector.HasRelationship(m_rel->Get(1), true)) << "no related object";
    EXPECT_FALSE(selector.HasRelationship(category->Get(0), false)) << "no such set";
    EXPECT_TRUE(selector.HasCategory(category->Get(1)));
    EXPECT_FALSE(selector.HasCategory(category->Get(0)));
    // Shares its low half, slot 1, with the valid 0x20001 but differs in the high half, so
    // matching the slot alone is not enough.
    EXPECT_FALSE(selector.HasCategory(EntryRef(cHandleT<gcEnumeration>(category), gcEnumeration::SubHandle(0x90001))))
        << "an entry that is not valid";

    // As many as the entity's own row holds: its own where they resolve, else the template's.
    EXPECT_EQ(selector.GetRelationships(cHandleT<gcEnumeration>(m_rel), 4, out), 0) << "no row of its own yet";
    ASSERT_TRUE(entity->GetRelationshipTable().SetSize(1, cArray<cHandle>()));
    ASSERT_TRUE(entity->GetRelationshipTable()[0].SetSize(3, cHandle()));
    entity->GetRelationshipTable()[0][2] = ownPet->GetHandle();
    // The count is the length of the entity's own row, not the number of objects found. Slot 0
    // comes from the template, slot 1 has nothing in either table and is written as null, and slot
    // 2 is the entity's own.
    EXPECT_EQ(selector.GetRelationships(cHandleT<gcEnumeration>(m_rel), 4, out), 3);
    EXPECT_EQ(out[0], friendOfTemplate);
    EXPECT_EQ(out[1], nullptr);
    EXPECT_EQ(out[2], ownPet);
    // The last call left null here. A non-null marker makes a write past the maximum of 1 visible.
    out[1] = ownPet;
    EXPECT_EQ(selector.GetRelationships(cHandleT<gcEnumeration>(m_rel), 1, out), 1);
    EXPECT_EQ(out[1], ownPet) << "nothing past the maximum";
    EXPECT_EQ(selector.GetRelationships(cHandleT<gcEnumeration>(m_rel), -1, out), 0);
    EXPECT_EQ(selector.GetRelationships(cHandleT<gcEnumeration>(category), 4, out), 0);

    // The relationship at the end of the row, and past it, is none.
    EXPECT_EQ(entity->GetRelationship(0, 2), ownPet);
    EXPECT_EQ(entity->GetRelationship(0, 3), nullptr);
    EXPECT_EQ(entity->GetRelationship(1, 0), nullptr);
    EXPECT_EQ(entity->GetRelationship(-1, 0), nullptr);
    // Asked directly, the template knows nothing of ownPet, so slot 2 is null here although the
    // entity gave ownPet for it.
    EXPECT_EQ(m_template->GetRelationships(cHandleT<gcEnumeration>(m_rel), 4, out), 3);
    EXPECT_EQ(out[2], nullptr) << "the template's own table";
}

TEST_F(gcDesiredEntityTest, TheRecordIsVersionThreeExactly)
{
    auto* selector = Make<gcDesiredEntity>();
    sWrite::Entity e;
    e.primary = 13;
    e.step1 = 2;
    // Matches no known step. The record must keep the signed value as it was read, without
    // clamping or resetting it.
    e.step2 = -3;
    e.relationship = sWrite::Relationship(4);
    e.entry.modifier = 1;
    // Guid(1) and 0x20001 together name slot 1 of m_rel, the list the fixture made with id 1.
    e.entry.enumeration = dWrite::EnumerationRef(Guid(1));
    e.entry.sub = 0x20001;
    e.entry.offset = tWrite::Number(1.0f);
    ASSERT_TRUE(ReadEntity(*selector, e));
    EXPECT_EQ(selector->m_record.nPrimary, Helper::kPlayerTemp1);
    EXPECT_EQ(selector->m_record.nRelationship1, Helper::kOriginator);
    EXPECT_EQ(selector->m_record.nRelationship2, -3);
    EXPECT_TRUE(selector->m_record.hEntity.IsNull());
    ASSERT_NE(selector->GetRelationship(), nullptr);
    EXPECT_EQ(selector->GetRelationship()->GetOwner(), selector);
    EXPECT_EQ(selector->m_relationshipEntry.m_record.fixedEntry, m_rel->Get(1));
    EXPECT_EQ(selector->m_relationshipEntry.m_record.nModifier, 1);
    ASSERT_NE(selector->m_relationshipEntry.m_offset.Get(), nullptr);
    EXPECT_EQ(selector->m_relationshipEntry.m_offset.Get()->GetOwner(), selector);

    // A record of a later version with one more word: the relationship entry follows the record's end.
    sWrite::Entity longer = e;
    longer.extraWords = 1;
    ASSERT_TRUE(ReadEntity(*selector, longer));
    EXPECT_EQ(selector->m_relationshipEntry.m_record.fixedEntry, m_rel->Get(1));
    EXPECT_EQ(selector->m_relationshipEntry.m_record.nModifier, 1);
    ASSERT_NE(selector->m_relationshipEntry.m_offset.Get(), nullptr);

    // Other outer versions and a failing base record are refused whole.
    const struct
    {
        // Version 3 with base version 1 is the pair that loads. The first two rows change the
        // outer version either way, and the third keeps it and changes the base.
        uint32_t version;
        uint32_t baseVersion;
    } kRefused[] = {{2, 1}, {4, 1}, {3, 2}};
    for (const auto& c : kRefused) {
        SCOPED_TRACE(::testing::Message() << c.version << "/" << c.baseVersion);
        sWrite::Entity refused;
        refused.version = c.version;
        refused.baseVersion = c.baseVersion;
        // Differs from the primary 13 loaded earlier, so a refusal that came after the record was
        // partly stored would show in the check below.
        refused.primary = 5;
        EXPECT_FALSE(ReadEntity(*selector, refused));
        EXPECT_EQ(selector->m_record.nPrimary, Helper::kPlayerTemp1);
    }

    // An entry record of a version the entry refuses leaves the selector's own read standing.
    sWrite::Entity oldEntry;
    oldEntry.primary = 2;
    oldEntry.entry.version = 6;
    // The entry's failure is not passed up: the read still succeeds and the new primary, 2,
    // replaces the old one.
    EXPECT_TRUE(ReadEntity(*selector, oldEntry));
    EXPECT_EQ(selector->m_record.nPrimary, Helper::kParticipant1);
    delete selector;
}

TEST_F(gcDesiredEntityTest, AReferenceWhoseDataRunsPastItsRecordFailsTheSelectorAtItsOwnEnd)
{
    // The entity reference carries the data of an object of a class nothing registered, whose block
    // claims an end past the selector's record, at the relationship entry: the record is refused, and
    // the selector with it, at the end of its own block (ReadInto checks the file's position).
    auto* selector = Make<gcDesiredEntity>();
    sWrite::Entry entry;
    entry.modifier = 1;
    entry.enumeration = dWrite::EnumerationRef(Guid(1));
    entry.sub = 0x20001;
    // The layout is written out by hand because the inner block's end has to be falsified, which
    // needs its position in lead.
    EXPECT_FALSE(ReadInto(*selector, [&](ChunkFileWriter& w) {
        w.BeginBlock(3);
        sWrite::Base(w, tWrite::None());
        w.BeginBlock(2);
        w.U8(2);
        w.U8(0);
        w.U8(0);
        dWrite::WriteRef(w, dWrite::Ref{0x7FF0, cGUID(1, 2), true, "Lost"});
        const std::size_t lead = w.BeginBlock(1);
        w.U32(0);
        w.EndBlock();
        w.EndBlock();
        sWrite::EntrySelector(w, entry);
        // Has to wait until the entry is written: searching from just past lead, FirstBlockFrom
        // finds the entry's block, and that position becomes the inner block's claimed end.
        w.PatchU32(lead + 4, static_cast<uint32_t>(w.FirstBlockFrom(lead + 1)));
        w.EndBlock();
    }));
    delete selector;
}

TEST_F(gcDesiredEntityTest, CopiesOwnTheirRelationshipAndOffset)
{
    tThing owner(nullptr);
    gcEntity* fixed = MakeEntity();
    gcDesiredEntity* source = Related(m_rel->Get(2));
    // The second step, 5, has no meaning to Get, so it shows that copies carry the record over
    // unchanged.
    source->m_record = Helper(Helper::kHandle, Helper::kParent, S(5));
    source->m_record.hEntity = cHandleT<gcEntity>(fixed);
    source->m_relationshipEntry.m_record.nModifier = 2;
    auto* relationship = new (&m_pool.pool) tRelationship(source);
    // A tag other than the default tells a true copy of the relationship from a newly made one.
    relationship->m_tag = 11;
    source->SetRelationship(relationship);
    auto* offset = new (&m_pool.pool) gcValNumber(source);
    offset->SetValue(3.0f);
    source->m_relationshipEntry.m_offset.Set(offset);

    // Values must match the source, while the relationship and the offset must be separate objects
    // owned by the copy. Sharing either would have two selectors delete the same object. A failed
    // ASSERT_NE leaves this lambda only, not the test.
    const auto check = [&](gcDesiredEntity* copy) {
        EXPECT_EQ(copy->m_record.nPrimary, Helper::kHandle);
        EXPECT_EQ(copy->m_record.nRelationship1, Helper::kParent);
        EXPECT_EQ(copy->m_record.nRelationship2, 5);
        EXPECT_EQ(copy->m_record.hEntity, cHandleT<gcEntity>(fixed));
        EXPECT_EQ(copy->m_relationshipEntry.m_record.fixedEntry, m_rel->Get(2));
        EXPECT_EQ(copy->m_relationshipEntry.m_record.nModifier, 2);
        ASSERT_NE(copy->GetRelationship(), nullptr);
        EXPECT_NE(copy->GetRelationship(), relationship);
        EXPECT_EQ(copy->GetRelationship()->GetOwner(), copy);
        EXPECT_EQ(static_cast<tRelationship*>(copy->GetRelationship())->m_tag, 11u);
        ASSERT_NE(copy->m_relationshipEntry.m_offset.Get(), nullptr);
        EXPECT_NE(copy->m_relationshipEntry.m_offset.Get(), offset);
        EXPECT_EQ(copy->m_relationshipEntry.m_offset.Get()->GetOwner(), copy);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(copy->m_relationshipEntry.m_offset.Get()), &m_pool.pool);
    };
    auto* made = dcast<gcDesiredEntity*>(source->Copy(&m_pool.pool, &owner));
    ASSERT_NE(made, nullptr);
    check(made);
    auto* assigned = Make<gcDesiredEntity>();
    *assigned = *source;
    check(assigned);

    // Assigning a plain selector empties both again, each keeping its owner.
    const int live = tLive::s_count;
    gcDesiredEntity plain(nullptr);
    *assigned = plain;
    EXPECT_EQ(assigned->GetRelationship(), nullptr);
    EXPECT_EQ(assigned->m_relationshipEntry.m_offset.Get(), nullptr);
    EXPECT_EQ(assigned->m_relationshipEntry.m_offset.GetOwner(), assigned);
    // One object fewer alive: the relationship that assigned held is destroyed, not merely let go.
    EXPECT_EQ(tLive::s_count, live - 1);
    EXPECT_EQ(assigned->m_record.nPrimary, Helper::kInitiator);
    // The alias makes the next assignment a self-assignment. The held relationship must remain the
    // same object, since dropping it before copying would leave nothing to copy from.
    const gcDesiredEntity& same = *made;
    const gcObjectRelationship* held = made->GetRelationship();
    *made = same;
    EXPECT_EQ(made->GetRelationship(), held);

    delete assigned;
    delete made;
    delete source;
}

TEST_F(gcDesiredEntityTest, VisitsRelationshipEntityAndEntry)
{
    gcEntity* fixed = MakeEntity();
    gcEnumeration* plain = MakeEnumeration(20);
    auto* selector = Make<gcDesiredEntity>();
    // This primary does not use hEntity, yet the handle's entity is expected among the visits:
    // references are reported whether or not Get would follow them.
    selector->m_record.nPrimary = Helper::kInitiator;
    selector->m_record.hEntity = cHandleT<gcEntity>(fixed);
    // Names an enumeration without an entry in it, which is enough for the enumeration to be
    // visited.
    selector->m_relationshipEntry.m_record.fixedEntry = EntryRef(cHandleT<gcEnumeration>(plain), {});
    auto* relationship = new (&m_pool.pool) tRelationship(selector);
    selector->SetRelationship(relationship);
    auto* offset = new (&m_pool.pool) gcValNumber(selector);
    selector->m_relationshipEntry.m_offset.Set(offset);
    tThing parent(nullptr);
    tVisits seen;
    selector->VisitReferences(0x2000, &parent, tNoteVisit, &seen, 1);
    gcDesiredEnumerationEntry* entry = &selector->m_relationshipEntry;
    // The pairs give the holder and then the object it refers to. The entry is reported under the
    // selector, while the enumeration and the offset come under the entry, even though the
    // offset's owner is the selector.
    EXPECT_EQ(seen, (tVisits{{&parent, selector},
                             {selector, relationship},
                             {selector, fixed},
                             {selector, entry},
                             {entry, plain},
                             {entry, offset}}));
    delete selector;
}
