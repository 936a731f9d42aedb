// The list subscribers of the interface's lists: the generic one that scripts fill (with and without
// slots), and the two over the game settings' profile and save-game lists with their rings.

#include "core/text/cListSubscriber.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/script/tests/ExpressionTestSupport.h"
#include "game/script/text/gcGenericSubscriber.h"
#include "game/script/text/gcSettingsSubscribers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using snowtools::ChunkFileWriter;
using snowtools::ScriptObject;

ScriptObject Generic(int32_t capacity, uint32_t version = 2, uint32_t baseVersion = 1)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(515, version);
        w.BeginBlock(baseVersion);
        w.EndBlock();
        w.S32(capacity);
        w.EndBlock();
    };
}

ScriptObject SettingsList(int32_t typeId, uint32_t version = 1, uint32_t baseVersion = 1, int trailingWords = 0)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(typeId, version);
        w.BeginBlock(baseVersion);
        w.EndBlock();
        for (int i = 0; i < trailingWords; ++i) {
            w.U32(0xDEADBEEFu);
        }
        w.EndBlock();
    };
}

void* Item(float value)
{
    return gcGenericSubscriber::MakeItem(value);
}

void* Position(int item)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(item));
}

std::vector<float> Counted(const gcGenericSubscriber& s)
{
    std::vector<float> values;
    for (int i = 0; i < s.GetNumItems(); ++i) {
        values.push_back(gcGenericSubscriber::GetItemValue(s.GetItem(i)));
    }
    return values;
}

} // namespace

class gcListSubscriberTest : public ExpressionTest
{
protected:
    gcGameSettings& Settings() { return *m_game->m_pSettings; }

    void SetUp() override
    {
        ExpressionTest::SetUp();
        Settings().m_profileHeaders.SetSize(gcGameSettings::kNumProfileHeaders, gcProfileHeader());
        Settings().m_saveGameHeaders.SetSize(2, gcSaveGameHeader());
    }

    gcGenericSubscriber* Filled(int32_t capacity, std::initializer_list<float> values)
    {
        gcGenericSubscriber* s = Read<gcGenericSubscriber>(Generic(capacity));
        if (s != nullptr) {
            s->Attach();
            for (float v : values) {
                s->OnAdded(Item(v));
            }
        }
        return s;
    }

    // The members of a ring from its head on.
    static std::vector<cListSubscriber*> Ring(cListSubscriber* head)
    {
        std::vector<cListSubscriber*> members;
        for (cListSubscriber* s = head; s != nullptr && members.size() < 16; s = s->GetNext()) {
            members.push_back(s);
            if (s->GetNext() == head) {
                break;
            }
        }
        return members;
    }
};

TEST_F(gcListSubscriberTest, AGenericListWithSlotsKeepsAddsUpToItsCapacityAndClosesGapsOnRemoval)
{
    gcGenericSubscriber* s = Filled(3, {1.0f, 2.0f, 3.0f, 4.0f});
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->IsModifiable());
    // A full list takes nothing.
    EXPECT_EQ(s->GetNumItems(), 3);
    EXPECT_EQ(Counted(*s), (std::vector<float>{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(s->GetSelection(), 0);

    s->OnRemoved(Item(2.0f));
    EXPECT_EQ(Counted(*s), (std::vector<float>{1.0f, 3.0f}));
    // The slot past the count keeps its old value and is still read.
    EXPECT_EQ(gcGenericSubscriber::GetItemValue(s->GetItem(2)), 3.0f);
    EXPECT_EQ(s->GetItem(3), nullptr);
    EXPECT_EQ(s->GetItem(-1), nullptr);

    // A value the list does not hold changes nothing: the last item stays counted.
    s->Select(1);
    for (float absent : {5.0f, 2.0f, std::numeric_limits<float>::quiet_NaN()}) {
        s->OnRemoved(Item(absent));
        EXPECT_EQ(Counted(*s), (std::vector<float>{1.0f, 3.0f})) << absent;
        EXPECT_EQ(s->GetSelection(), 1) << absent;
    }

    // Removing the last counted item moves no slot.
    s->OnRemoved(Item(3.0f));
    EXPECT_EQ(Counted(*s), (std::vector<float>{1.0f}));
    EXPECT_EQ(s->GetSelection(), 0);
    s->OnRemoved(Item(1.0f));
    EXPECT_EQ(s->GetNumItems(), 0);
    EXPECT_EQ(s->GetSelection(), -1);
    EXPECT_EQ(s->GetFirstVisible(), -1);
}

TEST_F(gcListSubscriberTest, GenericLookUpsCompareNumbersAndWithoutSlotsCountPositionsFromOne)
{
    gcGenericSubscriber* s = Filled(4, {7.0f, -0.0f, 0.0f});
    ASSERT_NE(s, nullptr);
    // The word 0 is the number 0.0, which -0.0 equals.
    EXPECT_EQ(s->GetIndex(nullptr), 1);
    EXPECT_EQ(s->GetIndex(Item(7.0f)), 0);
    // Slot 3 holds 0.0 from the read but is not counted.
    EXPECT_EQ(s->GetIndex(Item(8.0f)), -1);

    gcGenericSubscriber* plain = Read<gcGenericSubscriber>(Generic(0));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetCapacity(), 0);
    EXPECT_EQ(plain->GetItem(5), Position(6));
    EXPECT_EQ(plain->GetIndex(nullptr), -1);
    EXPECT_EQ(plain->GetIndex(Position(4)), 3);
    for (int i = 0; i < 40; ++i) {
        plain->OnAdded(plain->GetItem(i));
    }
    EXPECT_EQ(plain->GetNumItems(), 40);
    plain->OnRemoved(Position(40));
    EXPECT_EQ(plain->GetNumItems(), 39);
    // Positions past the count, and no item, are not held: nothing changes, and the count never goes below 0.
    plain->Select(38);
    for (int absent : {40, 41, 1000, 0}) {
        plain->OnRemoved(Position(absent));
        EXPECT_EQ(plain->GetNumItems(), 39) << absent;
        EXPECT_EQ(plain->GetSelection(), 38) << absent;
    }
    plain->OnCleared();
    plain->OnRemoved(Position(1));
    EXPECT_EQ(plain->GetNumItems(), 0);
    EXPECT_EQ(plain->GetSelection(), -1);
}

TEST_F(gcListSubscriberTest, GenericRecordsResizeTheSlotsKeepingOldValuesAndRefuseOtherVersions)
{
    gcGenericSubscriber* s = Filled(2, {1.5f, 2.5f});
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(ReadOver(*s, Generic(4)));
    ASSERT_EQ(s->GetCapacity(), 4);
    EXPECT_EQ(s->GetSlot(0), 1.5f);
    EXPECT_EQ(s->GetSlot(1), 2.5f);
    EXPECT_EQ(s->GetSlot(3), 0.0f);
    ASSERT_TRUE(ReadOver(*s, Generic(-3)));
    EXPECT_EQ(s->GetCapacity(), 0);
    EXPECT_EQ(s->GetItem(2), Position(3));

    // A wrong own or base version fails and the next record still reads.
    const std::vector<Result> results =
        ReadAll({Generic(3, 1), Generic(3, 2, 2), SettingsList(495, 2), SettingsList(437, 1, 3), Generic(3)});
    ASSERT_EQ(results.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(results[i].ok) << i;
    }
    EXPECT_TRUE(results[4].ok);
    auto* last = dcast<gcGenericSubscriber*>(results[4].object);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetCapacity(), 3);
}

TEST_F(gcListSubscriberTest, SettingsListRecordsWithTrailingBytesLeaveTheRecordsAfterThemInStep)
{
    const std::vector<Result> results = ReadAll({SettingsList(495, 1, 1, 2), SettingsList(437, 1, 1, 3), Generic(3)});
    ASSERT_EQ(results.size(), 3u);
    EXPECT_TRUE(results[0].ok);
    EXPECT_TRUE(results[1].ok);
    EXPECT_TRUE(results[2].ok);
    auto* last = dcast<gcGenericSubscriber*>(results[2].object);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetCapacity(), 3);
}

TEST_F(gcListSubscriberTest, ACopyTakesTheFieldsAndTheSlots)
{
    gcGenericSubscriber* s = Filled(3, {4.0f, 5.0f});
    ASSERT_NE(s, nullptr);
    s->SetNumVisible(2);
    s->Select(1);
    gcGenericSubscriber* copy = CopyOf(*s);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsAttached());
    EXPECT_EQ(copy->GetSelection(), 1);
    EXPECT_EQ(copy->GetNumVisible(), 2);
    EXPECT_EQ(Counted(*copy), (std::vector<float>{4.0f, 5.0f}));
    EXPECT_EQ(copy->GetCapacity(), 3);
    // The generic list keeps its values through Detach.
    s->Detach();
    EXPECT_EQ(s->GetNumItems(), 0);
    EXPECT_EQ(gcGenericSubscriber::GetItemValue(s->GetItem(1)), 5.0f);
}

TEST_F(gcListSubscriberTest, AProfileListHearsOfTheFoundSavesAndNamesTwelvePositions)
{
    Settings().m_nFoundProfiles = 3;
    gcProfileSubscriber* s = Read<gcProfileSubscriber>(SettingsList(495));
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->IsModifiable());
    s->SetNumVisible(2);
    s->Attach();
    EXPECT_EQ(s->GetNumItems(), 3);
    EXPECT_EQ(s->GetSelection(), 0);
    EXPECT_EQ(s->GetFirstVisible(), 0);
    struct Case
    {
        int position;
        int item;
    };
    for (const Case& c : {Case{0, 1}, Case{3, 4}, Case{11, 12}, Case{12, 0}, Case{-1, 0}}) {
        EXPECT_EQ(s->GetItem(c.position), Position(c.item)) << c.position;
    }
    EXPECT_EQ(s->GetIndex(Position(4)), 3);
    EXPECT_EQ(s->GetIndex(nullptr), -1);

    // A rescan that finds fewer saves removes the surplus; one without a card clears.
    cListSubscriber* head = Settings().GetSubscribers(gcGameSettings::kSubscriptionProfiles);
    ASSERT_EQ(head, s);
    s->Select(2);
    cListSubscriber::NotifyRemove(head, Position(3));
    EXPECT_EQ(s->GetNumItems(), 2);
    EXPECT_EQ(s->GetSelection(), 1);
    cListSubscriber::NotifyClear(head);
    EXPECT_EQ(s->GetNumItems(), 0);
    EXPECT_EQ(s->GetSelection(), -1);
    s->Detach();
}

TEST_F(gcListSubscriberTest, SettingsSubscribersJoinTheirRingOnceAndLeaveItWhenDetachedOrDestroyed)
{
    Settings().m_nFoundProfiles = 2;
    gcProfileSubscriber* first = Read<gcProfileSubscriber>(SettingsList(495));
    gcProfileSubscriber* second = Read<gcProfileSubscriber>(SettingsList(495));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto head = [this] { return Settings().GetSubscribers(gcGameSettings::kSubscriptionProfiles); };

    first->Attach();
    // A second Attach leaves the ring first: one member, counted once.
    first->Attach();
    EXPECT_EQ(Ring(head()), (std::vector<cListSubscriber*>{first}));
    EXPECT_EQ(first->GetNumItems(), 2);
    second->Attach();
    EXPECT_EQ(Ring(head()), (std::vector<cListSubscriber*>{first, second}));

    // A copy carries a member's links but is no member: destroying it leaves the ring alone.
    Delete(CopyOf(*second));
    EXPECT_EQ(Ring(head()), (std::vector<cListSubscriber*>{first, second}));

    first->Detach();
    EXPECT_EQ(Ring(head()), (std::vector<cListSubscriber*>{second}));
    EXPECT_EQ(first->GetNext(), nullptr);
    EXPECT_EQ(first->GetNumItems(), 0);
    EXPECT_FALSE(first->IsAttached());
    // Destroyed while attached: the lone member goes and the ring empties.
    Delete(second);
    EXPECT_EQ(head(), nullptr);
    // A new Attach heads a new ring.
    first->Attach();
    EXPECT_EQ(Ring(head()), (std::vector<cListSubscriber*>{first}));
    first->Detach();
    EXPECT_EQ(head(), nullptr);
}

TEST_F(gcListSubscriberTest, ASaveGameListShowsTheSlotsAsTheyWereAtItsAttach)
{
    gcSaveGameSubscriber* s = Read<gcSaveGameSubscriber>(SettingsList(437));
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->IsModifiable());
    s->Attach();
    EXPECT_EQ(s->GetNumItems(), 2);
    EXPECT_EQ(Settings().GetSubscribers(gcGameSettings::kSubscriptionSaveGames), s);
    EXPECT_EQ(Settings().GetSubscribers(gcGameSettings::kSubscriptionProfiles), nullptr);
    EXPECT_EQ(s->GetItem(1), Position(2));
    EXPECT_EQ(s->GetItem(2), nullptr);
    Settings().m_saveGameHeaders.SetSize(3, gcSaveGameHeader());
    EXPECT_EQ(s->GetNumItems(), 2);
    EXPECT_EQ(s->GetItem(2), Position(3));
    s->Attach();
    EXPECT_EQ(s->GetNumItems(), 3);
    s->Detach();
    EXPECT_EQ(Settings().GetSubscribers(gcGameSettings::kSubscriptionSaveGames), nullptr);

    // Without a running game it attaches alone and names nothing.
    gcGame::s_pGame = nullptr;
    s->Attach();
    EXPECT_TRUE(s->IsAttached());
    EXPECT_EQ(s->GetNumItems(), 0);
    EXPECT_EQ(s->GetItem(0), nullptr);
    s->Detach();
    gcGame::s_pGame = m_game;
}
