#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/objects/cObject.h"
#include "core/tests/DataFileFixture.h"
#include "core/text/cStr.h"
#include "engine/world/navigation/ePoint.h"
#include "engine/world/scene/eSceneGroups.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcMap.h"
#include "game/core/gcMapHandshake.h"
#include "game/core/gcRegion.h"
#include "game/core/gcRegionSet.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/core/tests/GameCoreFixture.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcVariable.h"
#include "game/script/loading/gcDoLoadRegionSet.h"
#include "game/script/saves/gcDoSaveGameOp.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"
#include "net/gcMsgLoadMap.h"
#include "net/gcMsgLoadRegions.h"
#include "net/gcMsgLoadedState.h"
#include "net/gcNetGame.h"
#include "net/network/nwNetwork.h"
#include "net/services/nwLobby.h"
#include "net/socket/nwBlockLayout.h"
#include "net/socket/nwSocket.h"
#include "platform/disc/DVDControl.h"
#include "platform/os/OSControl.h"
#include "tools/testsupport/MapFileWriter.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// A statement that logs its tag when it runs; region files carry it in their OnRegionLoaded.
class tRegionLogStatement : public gcAction
{
    SNOW_TYPE(tRegionLogStatement)
public:
    explicit tRegionLogStatement(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase*) override {}
    bool Read(cFile& file, cMemPool*) override
    {
        cReadBlock block(file, 1);
        return block.Read(m_tag);
    }
    float Evaluate() const override
    {
        if (s_onRun) {
            s_onRun(static_cast<int>(m_tag));
        }
        s_log.push_back(static_cast<int>(m_tag));
        return 1.0f;
    }
    unsigned int m_tag = 0;
    static std::vector<int> s_log;
    static std::function<void(int)> s_onRun;
};
SNOW_DEFINE_TYPE(tRegionLogStatement, gcAction, 737)
std::vector<int> tRegionLogStatement::s_log;
std::function<void(int)> tRegionLogStatement::s_onRun;

namespace {

constexpr int kSlotPoolSize = 0x20000;
constexpr int kStateCapacity = 64;
constexpr int kStartTag = 100;
constexpr int kEndTag = 200;

// A region whose saved state is a run of bytes of its own choosing.
class tStateRegion : public gcRegion
{
public:
    explicit tStateRegion(cBase* owner) : gcRegion(owner) {}
    void MemCardReplicate(gcReplicationVisitor& visitor) override
    {
        if (visitor.IsWriting()) {
            for (int i = 0; i < m_size; ++i) {
                visitor.m_pOutStream->Write(static_cast<unsigned int>(m_fill), 8, false);
            }
        } else if (visitor.IsReading()) {
            ++m_restores;
            unsigned int first = 0;
            visitor.m_pInStream->Read(first, 8, false);
            m_restoredFirst = static_cast<int>(first);
        }
    }
    int m_size = 4;
    int m_fill = 0;
    int m_restores = 0;
    int m_restoredFirst = -1;
};

cGUIDT<gcRegion> Guid(unsigned int n)
{
    return cGUIDT<gcRegion>(cGUID(0x52474E00u, n));
}

struct tSent
{
    unsigned int loadTag;
    cGUID map;
    cGUID regions[2];
    bool running;
    int method;
    int arg;
};

void RecordSend(const nwConnection&, nwConnection::nwSendMethod method, const nwMsg& msg, int arg, void* context)
{
    auto* sent = static_cast<std::vector<tSent>*>(context);
    ASSERT_EQ(msg.GetTypeId(), gcMsgLoadedState::kTypeId);
    const auto& state = static_cast<const gcMsgLoadedState&>(msg);
    sent->push_back({state.m_nLoadTag,
                     state.m_map,
                     {state.m_regions[0], state.m_regions[1]},
                     state.m_bRunning,
                     static_cast<int>(method),
                     arg});
}

} // namespace

class gcRegionLoadingTest : public DataFileTest
{
protected:
    void SetUp() override
    {
        DataFileTest::SetUp();
        gcEvent::s_nEnableEvents = 1;
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_hClientConnection = 0;
        tRegionLogStatement::s_log.clear();
        m_map = new (&m_pool) gcMap(nullptr, gcConfig::kPresetMapWithRegions);
        ASSERT_NE(m_map, nullptr);
        for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
            cMemAllocator* allocator = m_map->GetRegionPool(slot).GetAllocator();
            if (allocator->GetMemory() == nullptr) {
                allocator->AllocPoolMemory(kSlotPoolSize, nullptr);
            }
        }
        // Sets {1, 2}, {3, 0}, {2, 4}; group 1: {5, 1}.
        AddGroup({{1, 2}, {3, 0}, {2, 4}});
        AddGroup({{5, 1}});
        m_map->SizeRegionStates(kStateCapacity);
        m_map->AddFlags(cObject::kFlagLoaded);
        m_map->SetStateFlags(0x1); // running, past its initial load
        nwConnection::s_pSendObserver = &RecordSend;
        nwConnection::s_pSendContext = &m_sent;
    }
    void TearDown() override
    {
        if (m_map != nullptr) {
            m_map->UnloadAllRegions();
            delete m_map;
        }
        nwConnection::s_pSendObserver = nullptr;
        nwConnection::s_pSendContext = nullptr;
        snowtools::CloseGameSocket();
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_hClientConnection = 0;
    }

    // Appends a group of sets, each naming two regions by number (0: none).
    void AddGroup(std::initializer_list<std::pair<unsigned int, unsigned int>> sets, unsigned int firstId = 0)
    {
        cBaseArrayT<gcRegionSetGroup*>& groups = m_map->GetRegionSetGroups();
        const int g = groups.GetSize();
        ASSERT_TRUE(groups.SetSize(g + 1));
        auto* group = new (&m_pool) gcRegionSetGroup(m_map);
        groups[g] = group;
        ASSERT_TRUE(group->m_regionSets.SetSize(static_cast<int>(sets.size())));
        int i = 0;
        for (const auto& [first, second] : sets) {
            auto* set = new (&m_pool) gcRegionSet(group);
            set->m_nId = firstId != 0 ? firstId + i : 1000 * (g + 1) + i;
            set->m_firstRegion = first != 0 ? Guid(first) : cGUIDT<gcRegion>();
            set->m_secondRegion = second != 0 ? Guid(second) : cGUIDT<gcRegion>();
            group->m_regionSets[i++] = set;
        }
    }

    // The region's data file: no groups, OnRegionLoaded logging tag (none for tag 0).
    void PutRegion(unsigned int n, unsigned int tag)
    {
        const snowtools::ChunkFileWriter w =
            snowtools::RegionFile("Region", tag != 0 ? 1 : 0, [tag](snowtools::ChunkFileWriter& out, int) {
                out.BeginObject(static_cast<int32_t>(tRegionLogStatement::Type()->GetTypeId()), 1);
                out.U32(tag);
                out.EndBlock();
            });
        cStr path;
        cObject::BuildFilename(gcRegion::Type(), Guid(n), false, false, &path);
        const std::string disc = path.c_str();
        ASSERT_FALSE(Put(disc.substr(disc[0] == '/' ? 1 : 0), w).empty());
    }

    // Slot regions by number, 0 for empty.
    std::pair<unsigned int, unsigned int> Slots() const
    {
        auto number = [this](int slot) {
            const gcRegion* region = m_map->GetRegionInSlot(slot);
            return region != nullptr ? region->GetGUID().m_low : 0u;
        };
        return {number(0), number(1)};
    }

    void LoadSlots(unsigned int first, unsigned int second)
    {
        PutRegion(first, first);
        PutRegion(second, second);
        const cGUIDT<gcRegion> regions[2] = {first != 0 ? Guid(first) : cGUIDT<gcRegion>(),
                                             second != 0 ? Guid(second) : cGUIDT<gcRegion>()};
        m_map->LoadRegionSet(regions);
        ASSERT_EQ(Slots(), std::make_pair(first, second));
    }

    // A client connected to its server: loaded-state sends are recorded.
    void BecomeClient()
    {
        ASSERT_TRUE(snowtools::OpenGameSocket());
        gcNetGame::s_hClientConnection = snowtools::AddConnection();
        ASSERT_NE(gcNetGame::s_hClientConnection, 0u);
        gcNetGame::s_nFlags = 0x1;
    }

    // Puts a state region for number n into slot, in the world.
    tStateRegion* AddStateRegion(int slot, unsigned int n, int size, int fill)
    {
        auto* region = new (&m_map->GetRegionPool(slot)) tStateRegion(m_map);
        region->SetGUID(Guid(n));
        region->m_size = size;
        region->m_fill = fill;
        m_map->SetRegion(slot, region);
        region->AddToWorld();
        return region;
    }

    bool Capture(tStateRegion* region, int size, int fill)
    {
        region->m_size = size;
        region->m_fill = fill;
        return m_map->CaptureRegionState(region);
    }

    cDynamicMemPool m_pool{"Map", 0x80000, 0};
    gcMap* m_map = nullptr;
    std::vector<tSent> m_sent;
};

TEST_F(gcRegionLoadingTest, RegionListAndLookUps)
{
    // Distinct regions in order of first appearance across the groups: 1, 2, 3, 4, 5.
    cGUIDT<gcRegion> list[gcMap::kMaxRegionList];
    ASSERT_EQ(m_map->FillRegionList(list, gcMap::kMaxRegionList), 5);
    for (unsigned int i = 0; i < 5; ++i) {
        EXPECT_EQ(list[i], Guid(i + 1));
        EXPECT_EQ(m_map->GetRegionIndex(Guid(i + 1)), static_cast<int>(i));
    }
    EXPECT_EQ(m_map->GetRegionIndex(cGUIDT<gcRegion>()), -1);
    EXPECT_EQ(m_map->GetRegionIndex(Guid(99)), -1);

    int group = -1;
    int set = -1;
    EXPECT_TRUE(m_map->FindRegionSet(1002, &group, &set));
    EXPECT_EQ(group, 0);
    EXPECT_EQ(set, 2);
    EXPECT_TRUE(m_map->FindRegionSet(2000, &group, &set));
    EXPECT_EQ(group, 1);
    EXPECT_EQ(set, 0);
    EXPECT_FALSE(m_map->FindRegionSet(77, &group, &set));

    // A map naming more than 400 regions: the 401st has no index.
    std::vector<std::pair<unsigned int, unsigned int>> many;
    for (unsigned int n = 10; n < 10 + 402; n += 2) {
        many.emplace_back(n, n + 1);
    }
    cBaseArrayT<gcRegionSetGroup*>& groups = m_map->GetRegionSetGroups();
    ASSERT_TRUE(groups.SetSize(groups.GetSize() + 1));
    auto* big = new (&m_pool) gcRegionSetGroup(m_map);
    groups[groups.GetSize() - 1] = big;
    ASSERT_TRUE(big->m_regionSets.SetSize(static_cast<int>(many.size())));
    for (std::size_t i = 0; i < many.size(); ++i) {
        auto* s = new (&m_pool) gcRegionSet(big);
        s->m_firstRegion = Guid(many[i].first);
        s->m_secondRegion = Guid(many[i].second);
        big->m_regionSets[static_cast<int>(i)] = s;
    }
    EXPECT_EQ(m_map->GetRegionIndex(Guid(10 + 394)), 399);
    EXPECT_EQ(m_map->GetRegionIndex(Guid(10 + 395)), -1);
}

TEST_F(gcRegionLoadingTest, LoadRegionFillsTheSlotWithItsVisitBit)
{
    PutRegion(1, 0);
    PutRegion(2, 0);
    EXPECT_EQ(m_map->LoadRegion(cGUIDT<gcRegion>(), 0, true), nullptr);

    gcRegion* first = m_map->LoadRegion(Guid(1), 0, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_map->GetRegionInSlot(0), first);
    EXPECT_EQ(first->GetVisitMask(), 0x4000u);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(first), &m_map->GetRegionPool(0));
    EXPECT_EQ(first->GetOwner(), m_map);
    // Asked again, for either slot: the loaded one comes back and nothing is read.
    EXPECT_EQ(m_map->LoadRegion(Guid(1), 1, true), first);
    EXPECT_EQ(m_map->GetRegionInSlot(1), nullptr);

    // The loader's form: not installed.
    gcRegion* second = m_map->LoadRegion(Guid(2), 1, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetVisitMask(), 0x8000u);
    EXPECT_EQ(m_map->GetRegionInSlot(1), nullptr);
    m_map->SetRegion(1, second);

    // A region without a file: null, and the slot it was to fill is empty.
    EXPECT_EQ(m_map->LoadRegion(Guid(3), 1, true), nullptr);
    EXPECT_EQ(Slots(), std::make_pair(1u, 0u));

    // Preset 0: the slot pools have no memory and no region can be made.
    m_map->UnloadAllRegions();
    delete m_map;
    m_map = new (&m_pool) gcMap(nullptr, gcConfig::kPresetMap);
    AddGroup({{1, 2}});
    EXPECT_EQ(m_map->LoadRegion(Guid(1), 0, true), nullptr);
    EXPECT_EQ(m_map->GetRegionInSlot(0), nullptr);
}

TEST_F(gcRegionLoadingTest, DeleteRegionClearsItsSendMaskBitAndRenewsThePool)
{
    // A peer holding every region: its connection's mask loses a region's bit when the region goes.
    ASSERT_TRUE(snowtools::OpenGameSocket());
    const nwConnectionHandle peer = snowtools::AddConnection();
    auto mask = [peer] {
        const nwConnection* connection = nwSocket::GetConnection(peer);
        return connection != nullptr ? connection->GetSendMask() : 0u;
    };
    m_map->DeleteRegion(0); // empty: nothing
    m_map->DeleteRegion(5);
    EXPECT_EQ(mask(), 0xFFFFFFFFu);

    LoadSlots(3, 2); // indices 2 and 1
    cStaticMemPool& pool = m_map->GetRegionPool(0);
    EXPECT_GT(pool.GetAllocator()->GetUsedSize(), 0u);
    pool.SetName("Renamed");
    m_map->DeleteRegion(0);
    EXPECT_EQ(m_map->GetRegionInSlot(0), nullptr);
    EXPECT_EQ(mask(), ~(2u << 2));
    EXPECT_EQ(pool.GetAllocator()->GetUsedSize(), 0u);
    EXPECT_STREQ(pool.GetName(), "Region 1");
    const cStaticMemPool named("Region 1", 0, 0);
    EXPECT_EQ(pool.GetNameHash(), named.GetNameHash());
    m_map->UnloadAllRegions();
    EXPECT_EQ(mask(), ~((2u << 2) | (2u << 1)));
    EXPECT_STREQ(m_map->GetRegionPool(1).GetName(), "Region 2");

    // Only indices 0 to 30 have a bit: add 32 more regions so that one lands at index 31.
    std::initializer_list<std::pair<unsigned int, unsigned int>> more = {
        {10, 11}, {12, 13}, {14, 15}, {16, 17}, {18, 19}, {20, 21}, {22, 23},
        {24, 25}, {26, 27}, {28, 29}, {30, 31}, {32, 33}, {34, 35}, {36, 37}};
    AddGroup(more); // indices 5 to 32
    ASSERT_EQ(m_map->GetRegionIndex(Guid(36)), 31);
    ASSERT_EQ(m_map->GetRegionIndex(Guid(35)), 30);
    PutRegion(35, 0);
    PutRegion(36, 0);
    nwSocket::GetConnection(peer)->SetSendMask(0xFFFFFFFFu);
    const cGUIDT<gcRegion> regions[2] = {Guid(36), Guid(35)};
    m_map->LoadRegionSet(regions);
    m_map->DeleteRegion(0);
    EXPECT_EQ(mask(), 0xFFFFFFFFu);
    m_map->DeleteRegion(1);
    EXPECT_EQ(mask(), ~(2u << 30));
}

TEST_F(gcRegionLoadingTest, LoadRegionSetByIndexLoadsBothOrNothing)
{
    for (unsigned int n : {1u, 2u, 3u, 4u, 5u}) {
        PutRegion(n, 0);
    }
    struct Case
    {
        int group;
        int set;
        std::pair<unsigned int, unsigned int> slots;
    };
    const Case kCases[] = {
        {0, 2, {2, 4}}, {1, 0, {5, 1}}, {0, 1, {3, 0}},  {-1, 0, {3, 0}},
        {2, 0, {3, 0}}, {0, 3, {3, 0}}, {0, -1, {3, 0}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.group << "/" << c.set);
        m_map->LoadRegionSet(c.group, c.set);
        EXPECT_EQ(Slots(), c.slots);
    }
    // A null set entry loads nothing either.
    m_map->GetRegionSetGroups()[1]->m_regionSets.SetSize(2);
    m_map->LoadRegionSet(1, 1);
    EXPECT_EQ(Slots(), std::make_pair(3u, 0u));
}

TEST_F(gcRegionLoadingTest, RequestsFreeTheSlotsThatKeepNeitherRegion)
{
    struct Case
    {
        const char* what;
        std::pair<unsigned int, unsigned int> loaded;
        unsigned int ask[2];
        bool multi;
        bool reloadAll;
        bool result;
        std::vector<unsigned int> request;
        std::vector<int> freeSlots;
        std::pair<unsigned int, unsigned int> loading;
    };
    const Case kCases[] = {
        {"both loaded", {1, 2}, {1, 2}, false, false, false, {}, {}, {1, 2}},
        {"one asked, both loaded", {1, 2}, {2, 0}, false, false, false, {}, {}, {1, 2}},
        // Slot 1 still holds its region until the load empties it.
        {"one while two others", {1, 2}, {3, 0}, false, false, true, {3}, {0, 1}, {3, 2}},
        {"A in slot 1, C in slot 0", {3, 1}, {1, 2}, false, false, true, {2}, {0}, {2, 1}},
        {"reload all", {1, 2}, {1, 2}, false, true, true, {1, 2}, {0, 1}, {1, 2}},
        {"named by no set", {1, 0}, {9, 0}, false, false, false, {}, {}, {1, 0}},
        {"into empty slots", {0, 0}, {2, 4}, false, false, true, {2, 4}, {0, 1}, {2, 4}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        m_map->UnloadAllRegions();
        if (c.loaded.first != 0 || c.loaded.second != 0) {
            LoadSlots(c.loaded.first, c.loaded.second);
        }
        BecomeClient();
        m_sent.clear();
        m_map->SetStateFlags(0x1);
        const cGUIDT<gcRegion> ask[2] = {c.ask[0] != 0 ? Guid(c.ask[0]) : cGUIDT<gcRegion>(),
                                         c.ask[1] != 0 ? Guid(c.ask[1]) : cGUIDT<gcRegion>()};
        EXPECT_EQ(m_map->LoadRegionsBackground(ask, nullptr, nullptr, c.multi, c.reloadAll), c.result);
        ASSERT_EQ(m_map->GetRegionRequestCount(), static_cast<int>(c.request.size()));
        for (std::size_t i = 0; i < c.request.size(); ++i) {
            EXPECT_EQ(m_map->GetRegionRequest(static_cast<int>(i)), Guid(c.request[i]));
        }
        if (c.result) {
            ASSERT_EQ(m_map->GetFreeSlotCount(), static_cast<int>(c.freeSlots.size()));
            for (std::size_t i = 0; i < c.freeSlots.size(); ++i) {
                EXPECT_EQ(m_map->GetFreeSlot(static_cast<int>(i)), c.freeSlots[i]);
            }
            EXPECT_EQ((m_map->GetStateFlags() & 0x10) != 0, c.request.size() >= 2);
            EXPECT_TRUE(m_sent.empty());
        } else {
            // Nothing to load: the loaded state goes to the server and nothing is unloaded.
            ASSERT_EQ(m_sent.size(), 1u);
            EXPECT_EQ(m_sent[0].method, 2);
            EXPECT_EQ(m_sent[0].arg, 1);
            EXPECT_TRUE(m_sent[0].running);
            EXPECT_EQ(Slots(), c.loaded);
        }
        cGUIDT<gcRegion> loading[2];
        m_map->GetLoadingRegions(loading);
        EXPECT_EQ(loading[0].m_low, c.loading.first);
        EXPECT_EQ(loading[1].m_low, c.loading.second);
        // Finished by hand: no loader here.
        const cGUIDT<gcRegion> none[2];
        gcNetGame::s_hClientConnection = 0;
        m_map->LoadRegionsBackground(none, nullptr, nullptr, false, false);
        m_map->SetStateFlags(0x1);
    }
}

TEST_F(gcRegionLoadingTest, RequestEventsAndMultiFlag)
{
    gcEvent empty(nullptr, "Empty");
    gcEvent start(nullptr, "Start");
    start.GetStatements().Append(new (&m_pool) tRegionLogStatement(start.GetStatements().GetOwner()));
    const cGUIDT<gcRegion> one[2] = {Guid(3), cGUIDT<gcRegion>()};
    ASSERT_TRUE(m_map->LoadRegionsBackground(one, &start, &empty, true, false));
    EXPECT_EQ(m_map->GetRegionStartEvent(), &start);
    EXPECT_EQ(m_map->GetRegionEndEvent(), nullptr);
    EXPECT_NE(m_map->GetStateFlags() & 0x10, 0u);
}

// The statement that made a request may go before the request runs its events: a spawned dialog's script goes
// with the instance at the end of its manager's update. The map then runs none of them.
TEST_F(gcRegionLoadingTest, AStatementThatGoesTakesItsEventsOutOfTheRequestAndTheQueue)
{
    auto* statement = new (&m_pool) gcDoLoadRegionSet(nullptr);
    for (gcEvent* event : {&statement->m_onPreRegionLoad, &statement->m_onPostRegionLoad}) {
        event->GetStatements().Append(new (&m_pool) tRegionLogStatement(event->GetStatements().GetOwner()));
    }
    const gcEvent* pre = &statement->m_onPreRegionLoad;
    const gcEvent* post = &statement->m_onPostRegionLoad;
    const cGUIDT<gcRegion> one[2] = {Guid(3), cGUIDT<gcRegion>()};
    ASSERT_TRUE(m_map->LoadRegionsBackground(one, pre, post, true, false));
    m_map->QueueRegionSet(0, 2, pre, post, true);
    ASSERT_EQ(m_map->GetRegionStartEvent(), pre);
    ASSERT_EQ(m_map->GetRegionEndEvent(), post);

    delete statement;
    EXPECT_EQ(m_map->GetRegionStartEvent(), nullptr);
    EXPECT_EQ(m_map->GetRegionEndEvent(), nullptr);
    // The queued set starts without them.
    const cGUIDT<gcRegion> none[2];
    m_map->LoadRegionsBackground(none, nullptr, nullptr, false, false);
    m_map->HandleNextRegionLoad();
    EXPECT_EQ(m_map->GetRegionStartEvent(), nullptr);
    EXPECT_EQ(m_map->GetRegionEndEvent(), nullptr);
    m_map->LoadRegionsBackground(none, nullptr, nullptr, false, false);
}

TEST_F(gcRegionLoadingTest, LoadedStateSendIsAClientsOnly)
{
    const cGUIDT<gcRegion> loaded[2] = {Guid(1), Guid(2)};
    LoadSlots(1, 2);
    // No client connection: nothing goes out.
    EXPECT_FALSE(m_map->LoadRegionsBackground(loaded, nullptr, nullptr, false, false));
    EXPECT_TRUE(m_sent.empty());

    BecomeClient();
    m_map->SetGUID(cGUID(0x4D41, 7));
    m_map->m_nLoadTag = 5;
    m_map->SetStateFlags(0);
    m_map->SendLoadedState();
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0].map, cGUID(0x4D41, 7));
    EXPECT_EQ(m_sent[0].loadTag, 5u) << "the server matches the state to the map load it asked for";
    EXPECT_FALSE(m_sent[0].running);
    // Regions travel only while the map runs.
    EXPECT_TRUE(m_sent[0].regions[0].IsNull());
    m_map->SetStateFlags(0x1);
    m_map->SendLoadedState();
    ASSERT_EQ(m_sent.size(), 2u);
    EXPECT_EQ(m_sent[1].regions[0], Guid(1));
    EXPECT_EQ(m_sent[1].regions[1], Guid(2));
    EXPECT_TRUE(m_sent[1].running);

    // A map that is not ready names no map, instance or regions, and does not run.
    m_map->ClearFlags(cObject::kFlagLoaded);
    m_map->SendLoadedState();
    ASSERT_EQ(m_sent.size(), 3u);
    EXPECT_TRUE(m_sent[2].map.IsNull());
    EXPECT_EQ(m_sent[2].loadTag, 0u);
    EXPECT_TRUE(m_sent[2].regions[0].IsNull() && m_sent[2].regions[1].IsNull());
    EXPECT_FALSE(m_sent[2].running);
}

TEST_F(gcRegionLoadingTest, LoadRegionsNamesTheSetOfAGroupAndSetNumberOrNothing)
{
    struct Case
    {
        int group;
        int set;
        std::pair<unsigned int, unsigned int> regions;
    };
    // Sets {1, 2}, {3, 0}, {2, 4}; group 1: {5, 1}, then a null entry.
    m_map->GetRegionSetGroups()[1]->m_regionSets.SetSize(2);
    const Case kCases[] = {
        {0, 2, {2, 4}}, {1, 0, {5, 1}}, {0, 1, {3, 0}},  {-1, 0, {0, 0}},
        {2, 0, {0, 0}}, {0, 3, {0, 0}}, {0, -1, {0, 0}}, {1, 1, {0, 0}},
    };
    for (const Case& c : kCases) {
        for (const bool flag : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.group << "/" << c.set << " " << flag);
            const gcMsgLoadRegions msg(c.group, c.set, flag);
            auto region = [](unsigned int n) { return n != 0 ? Guid(n) : cGUIDT<gcRegion>(); };
            EXPECT_EQ(msg.m_regions[0], region(c.regions.first));
            EXPECT_EQ(msg.m_regions[1], region(c.regions.second));
            EXPECT_EQ(msg.m_bFlag, flag);
        }
    }
    // Without a map there is no set to name.
    gcMap* map = m_map;
    m_map = nullptr;
    map->UnloadAllRegions();
    delete map;
    const gcMsgLoadRegions none(0, 0, true);
    EXPECT_TRUE(none.m_regions[0].IsNull() && none.m_regions[1].IsNull());
}

TEST_F(gcRegionLoadingTest, QueuedSetIsRequestedOnceAndTheQueueEmptied)
{
    LoadSlots(1, 2);
    m_map->QueueRegionSet(0, 2, nullptr, nullptr, true);
    EXPECT_NE(m_map->GetStateFlags() & 0x20, 0u);
    m_map->HandleNextRegionLoad();
    EXPECT_EQ(m_map->GetQueuedRegionSetGroup(), -1);
    EXPECT_EQ(m_map->GetQueuedRegionSet(), -1);
    EXPECT_EQ(m_map->GetStateFlags() & 0x20, 0u);
    // {2, 4} with 1 and 2 loaded: 4 goes where 1 is; the queued multi flag makes it multi.
    ASSERT_EQ(m_map->GetRegionRequestCount(), 1);
    EXPECT_EQ(m_map->GetRegionRequest(0), Guid(4));
    EXPECT_EQ(m_map->GetFreeSlotCount(), 1);
    EXPECT_EQ(m_map->GetFreeSlot(0), 0);
    EXPECT_NE(m_map->GetStateFlags() & 0x10, 0u);

    // An index out of range only empties the queue.
    const cGUIDT<gcRegion> none[2];
    m_map->LoadRegionsBackground(none, nullptr, nullptr, false, false);
    m_map->QueueRegionSet(4, 0, nullptr, nullptr, true);
    m_map->HandleNextRegionLoad();
    EXPECT_EQ(m_map->GetQueuedRegionSetGroup(), -1);
    EXPECT_EQ(m_map->GetRegionRequestCount(), 0);
    EXPECT_EQ(m_map->GetStateFlags() & 0x20, 0u);
}

// ---- Saved region states ----

TEST_F(gcRegionLoadingTest, CaptureKeepsTheOldStateWhenNotTheServersRunningMap)
{
    tStateRegion* region = AddStateRegion(0, 2, 4, 0x11);
    ASSERT_TRUE(Capture(region, 4, 0x11));
    const int index = m_map->GetRegionIndex(Guid(2));
    ASSERT_EQ(m_map->GetRegionStateOffset(index), 0);
    ASSERT_EQ(m_map->GetRegionStateSize(index), 4);

    // The restore bit lives in the current game's settings.
    gcGame game;
    gcGameSettings settings(nullptr);
    game.m_pSettings = &settings;
    gcGame::s_pGame = &game;
    struct Case
    {
        const char* what;
        unsigned int mapFlags;
        unsigned int netFlags;
        bool restoring;
        bool captured;
    };
    const Case kCases[] = {
        {"not running", 0x0, 0, false, false},
        {"network client", 0x1, 0x1, false, false},
        {"restore in progress", 0x1, 0, true, false},
        {"network server", 0x1, 0x5, false, true},
    };
    int fill = 0x20;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        m_map->SetStateFlags(c.mapFlags);
        gcNetGame::s_nFlags = c.netFlags;
        settings.m_nStateFlags = c.restoring ? static_cast<unsigned int>(gcGameSettings::kRestoring) : 0u;
        ASSERT_EQ(gcGameSettings::Get(), &settings);
        EXPECT_TRUE(Capture(region, 6, ++fill));
        EXPECT_EQ(m_map->GetRegionStateSize(index), c.captured ? 6 : 4);
        EXPECT_EQ(m_map->GetRegionStateBuffer()[0], c.captured ? fill : 0x11);
    }
    game.m_pSettings = nullptr;
    gcGame::s_pGame = nullptr;
    gcNetGame::s_nFlags = 0;
    m_map->SetStateFlags(0x1);

    // Out of the world: kept as it was.
    region->RemoveFromWorld();
    const int used = m_map->GetRegionStateBytesUsed();
    EXPECT_TRUE(Capture(region, 2, 0x77));
    EXPECT_EQ(m_map->GetRegionStateBytesUsed(), used);

    // A region the list does not name, and a state beyond the scratch buffer: refused.
    tStateRegion* stranger = AddStateRegion(1, 99, 4, 0x55);
    EXPECT_FALSE(Capture(stranger, 4, 0x55));
    m_map->SetRegion(1, nullptr);
    stranger->RemoveFromWorld();
    delete stranger;
    region->AddToWorld();
    EXPECT_FALSE(Capture(region, gcMap::kRegionStateScratchSize + 1, 0x66));
    EXPECT_EQ(m_map->GetRegionStateBytesUsed(), used);
}

TEST_F(gcRegionLoadingTest, StatesStayGaplessAsTheyGrowShrinkAndGo)
{
    tStateRegion* a = AddStateRegion(0, 1, 0, 0);
    tStateRegion* b = AddStateRegion(1, 2, 0, 0);
    const int ia = m_map->GetRegionIndex(Guid(1));
    const int ib = m_map->GetRegionIndex(Guid(2));
    ASSERT_TRUE(Capture(b, 5, 0xB1)); // b at 0
    ASSERT_TRUE(Capture(a, 7, 0xA1)); // a at 5
    EXPECT_EQ(m_map->GetRegionStateOffset(ib), 0);
    EXPECT_EQ(m_map->GetRegionStateOffset(ia), 5);
    EXPECT_EQ(m_map->GetRegionStateBytesUsed(), 12);

    // b shrinks: a moves down by the difference, its bytes intact.
    ASSERT_TRUE(Capture(b, 2, 0xB2));
    EXPECT_EQ(m_map->GetRegionStateOffset(ia), 2);
    EXPECT_EQ(m_map->GetRegionStateBytesUsed(), 9);
    EXPECT_EQ(m_map->GetRegionStateSize(ib), 2);
    EXPECT_EQ(m_map->GetRegionStateSize(ia), 7);
    const unsigned char* buffer = m_map->GetRegionStateBuffer();
    EXPECT_EQ(buffer[1], 0xB2);
    EXPECT_EQ(buffer[2], 0xA1);
    EXPECT_EQ(buffer[8], 0xA1);

    // b grows: a moves up.
    ASSERT_TRUE(Capture(b, 10, 0xB3));
    EXPECT_EQ(m_map->GetRegionStateOffset(ia), 10);
    EXPECT_EQ(m_map->GetRegionStateBytesUsed(), 17);
    EXPECT_EQ(buffer[9], 0xB3);
    EXPECT_EQ(buffer[10], 0xA1);
    EXPECT_EQ(buffer[16], 0xA1);

    // The last state changes size in place.
    ASSERT_TRUE(Capture(a, 3, 0xA2));
    EXPECT_EQ(m_map->GetRegionStateBytesUsed(), 13);

    // Clearing the last state only lowers the bytes used.
    m_map->ClearRegionState(Guid(1));
    EXPECT_EQ(m_map->GetRegionStateOffset(ia), -1);
    EXPECT_EQ(m_map->GetRegionStateOffset(ib), 0);
    EXPECT_EQ(m_map->GetRegionStateBytesUsed(), 10);
    EXPECT_EQ(buffer[9], 0xB3);

    // Clearing the first moves the later one down.
    ASSERT_TRUE(Capture(a, 3, 0xA3)); // at 10
    m_map->ClearRegionState(Guid(2));
    EXPECT_EQ(m_map->GetRegionStateOffset(ia), 0);
    EXPECT_EQ(m_map->GetRegionStateBytesUsed(), 3);
    EXPECT_EQ(buffer[0], 0xA3);
    EXPECT_EQ(m_map->GetRegionStateSize(ib), -1);
    m_map->ClearRegionState(Guid(2)); // none: nothing
    m_map->ClearRegionState(Guid(99));
    EXPECT_EQ(m_map->GetRegionStateBytesUsed(), 3);

    m_map->ResetRegionStates();
    EXPECT_EQ(m_map->GetRegionStateOffset(ia), -1);
    EXPECT_EQ(m_map->GetRegionStateBytesUsed(), 0);
}

TEST_F(gcRegionLoadingTest, AnEmptyCaptureStillTakesAByteSoStatesNeverShareTheirStart)
{
    tStateRegion* a = AddStateRegion(0, 1, 0, 0);
    tStateRegion* b = AddStateRegion(1, 2, 0, 0);
    const int ia = m_map->GetRegionIndex(Guid(1));
    const int ib = m_map->GetRegionIndex(Guid(2));
    ASSERT_TRUE(Capture(a, 0, 0));
    ASSERT_TRUE(Capture(b, 0, 0));
    EXPECT_EQ(m_map->GetRegionStateOffset(ia), 0);
    EXPECT_EQ(m_map->GetRegionStateOffset(ib), 1);
    EXPECT_EQ(m_map->GetRegionStateBytesUsed(), 2);
    // a grows and shrinks back to nothing: b moves with it and keeps its own byte.
    ASSERT_TRUE(Capture(a, 4, 0xA1));
    EXPECT_EQ(m_map->GetRegionStateOffset(ib), 4);
    ASSERT_TRUE(Capture(a, 0, 0));
    EXPECT_EQ(m_map->GetRegionStateOffset(ib), 1);
    EXPECT_EQ(m_map->GetRegionStateSize(ib), 1);
    EXPECT_EQ(m_map->GetRegionStateBytesUsed(), 2);
}

TEST_F(gcRegionLoadingTest, AStateThatWouldFillTheBufferToItsLastByteIsRefused)
{
    tStateRegion* a = AddStateRegion(0, 1, 0, 0);
    tStateRegion* b = AddStateRegion(1, 2, 0, 0);
    const int ib = m_map->GetRegionIndex(Guid(2));
    ASSERT_TRUE(Capture(a, 10, 0xA1));
    // New state: 10 + 54 = 64 would use the last byte.
    EXPECT_FALSE(Capture(b, kStateCapacity - 10, 0xB1));
    EXPECT_EQ(m_map->GetRegionStateOffset(ib), -1);
    EXPECT_TRUE(Capture(b, kStateCapacity - 11, 0xB1));
    EXPECT_EQ(m_map->GetRegionStateBytesUsed(), kStateCapacity - 1);
    // Growing a state followed by another, and the last one: both refused, both kept.
    EXPECT_FALSE(Capture(a, 11, 0xA2));
    EXPECT_FALSE(Capture(b, kStateCapacity - 10, 0xB2));
    EXPECT_EQ(m_map->GetRegionStateBytesUsed(), kStateCapacity - 1);
    EXPECT_EQ(m_map->GetRegionStateBuffer()[0], 0xA1);
    EXPECT_EQ(m_map->GetRegionStateBuffer()[10], 0xB1);
    // Shrinking still works.
    EXPECT_TRUE(Capture(a, 1, 0xA3));
    EXPECT_EQ(m_map->GetRegionStateBytesUsed(), kStateCapacity - 10);
}

// ---- The saved-regions block ----

namespace {

std::vector<unsigned char> WriteBlock(gcMap& map)
{
    std::vector<unsigned char> bytes(4096);
    cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
    gcReplicationVisitor visitor(gcReplicationVisitor::kModeSaveWrite);
    visitor.SetMemCardStream(&out);
    map.ReplicateSavedRegions(visitor);
    EXPECT_FALSE(out.HasOverflowed());
    bytes.resize(static_cast<std::size_t>(out.GetByteSize()));
    return bytes;
}

void ReadBlock(gcMap& map, const std::vector<unsigned char>& bytes)
{
    cInStream in(bytes.data(), static_cast<int>(bytes.size()));
    gcReplicationVisitor visitor(gcReplicationVisitor::kModeSaveRead);
    visitor.SetMemCardStream(&in);
    map.ReplicateSavedRegions(visitor);
}

// The block as its values: bytes used, then one value per region, then raw bytes.
void PutBlock(cOutStream& out, int used, const std::vector<int>& values, const std::vector<unsigned char>& raw)
{
    out.Write(1u, 1, false);
    out.Write(used, 32, true);
    for (int value : values) {
        out.Write(value, 32, true);
    }
    out.WriteRaw(static_cast<int>(raw.size()), raw.data());
}

std::vector<unsigned char> MakeBlock(int used, const std::vector<int>& values, const std::vector<unsigned char>& raw,
                                     int cut = 0)
{
    std::vector<unsigned char> bytes(4096);
    cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
    PutBlock(out, used, values, raw);
    bytes.resize(static_cast<std::size_t>(out.GetByteSize() - cut));
    return bytes;
}

} // namespace

TEST_F(gcRegionLoadingTest, EmptySavedRegionsBlockCarriesAZeroPerRegion)
{
    const std::vector<unsigned char> bytes = WriteBlock(*m_map);
    EXPECT_EQ(bytes, MakeBlock(0, {0, 0, 0, 0, 0}, {}));
}

TEST_F(gcRegionLoadingTest, SavedRegionsRoundTripAndRestoreTheSlots)
{
    tStateRegion* a = AddStateRegion(0, 4, 3, 0xA1);
    tStateRegion* b = AddStateRegion(1, 1, 2, 0xB1);
    // The write captures both slots first: 4 (index 3) at 0, 1 (index 0) at 3.
    const std::vector<unsigned char> bytes = WriteBlock(*m_map);
    EXPECT_EQ(bytes, MakeBlock(5, {4, 0, 0, 1, 0}, {0xA1, 0xA1, 0xA1, 0xB1, 0xB1}));

    m_map->ResetRegionStates();
    ReadBlock(*m_map, bytes);
    EXPECT_EQ(m_map->GetRegionStateBytesUsed(), 5);
    EXPECT_EQ(m_map->GetRegionStateOffset(3), 0);
    EXPECT_EQ(m_map->GetRegionStateOffset(0), 3);
    EXPECT_EQ(a->m_restores, 1);
    EXPECT_EQ(a->m_restoredFirst, 0xA1);
    EXPECT_EQ(b->m_restores, 1);
    EXPECT_EQ(b->m_restoredFirst, 0xB1);

    // A region outside the list restores nothing.
    tStateRegion* stranger = AddStateRegion(1, 99, 2, 0xC1);
    ReadBlock(*m_map, bytes);
    EXPECT_EQ(stranger->m_restores, 0);
    EXPECT_EQ(a->m_restores, 2);
    m_map->SetRegion(1, nullptr);
    stranger->RemoveFromWorld();
    delete stranger;
    m_map->SetRegion(1, b);
}

TEST_F(gcRegionLoadingTest, SavedRegionsThatDoNotFitResetTheStatesAndRestoreNothing)
{
    tStateRegion* a = AddStateRegion(0, 1, 3, 0xA1);
    ASSERT_TRUE(Capture(a, 3, 0xA1));
    struct Case
    {
        const char* what;
        std::vector<unsigned char> block;
    };
    const std::vector<unsigned char> raw(3, 0xEE);
    const Case kCases[] = {
        {"bytes used past the buffer", MakeBlock(kStateCapacity, {1, 0, 0, 0, 0}, std::vector<unsigned char>(64, 1))},
        {"negative bytes used", MakeBlock(-3, {1, 0, 0, 0, 0}, raw)},
        {"offset past the bytes used", MakeBlock(3, {4, 0, 0, 0, 0}, raw)},
        {"offset below -1", MakeBlock(3, {-1, 0, 0, 0, 0}, raw)},
        {"two regions on the same bytes", MakeBlock(3, {1, 0, 1, 0, 0}, raw)},
        {"the lowest offset", MakeBlock(3, {1, -2147483647 - 1, 0, 0, 0}, raw)},
        {"stream cut in the offsets", MakeBlock(3, {1, 0, 0, 0, 0}, {}, 4)},
        {"stream cut in the bytes", MakeBlock(3, {1, 0, 0, 0, 0}, raw, 2)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Capture(a, 3, 0xA1));
        ASSERT_EQ(m_map->GetRegionStateBytesUsed(), 3);
        a->m_restores = 0;
        ReadBlock(*m_map, c.block);
        EXPECT_EQ(a->m_restores, 0);
        EXPECT_EQ(m_map->GetRegionStateBytesUsed(), 0);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(m_map->GetRegionStateOffset(i), -1);
        }
    }
    // The same block whole restores.
    a->m_restores = 0;
    ReadBlock(*m_map, MakeBlock(3, {1, 0, 0, 0, 0}, raw));
    EXPECT_EQ(a->m_restores, 1);
    EXPECT_EQ(a->m_restoredFirst, 0xEE);
}

TEST_F(gcRegionLoadingTest, ARefusedSavedRegionsBlockIsPassedOverSoTheVariablesAfterItRestoreExactly)
{
    auto* variable = static_cast<gcVariable*>(m_map->CreateObject(gcVariable::Type(), cGUID(7, 1), false, 0, false));
    ASSERT_NE(variable, nullptr);
    const std::vector<unsigned char> raw(3, 0xEE);
    struct Case
    {
        const char* what;
        int used;
        std::vector<int> values;
        std::vector<unsigned char> raw;
        int restoredBytes; // -1: the block's end is unknown and nothing after it is read
    };
    const Case kCases[] = {
        {"whole", 3, {1, 0, 0, 0, 0}, raw, 3},
        {"offset past the bytes used", 3, {4, 0, 0, 0, 0}, raw, 0},
        {"bytes used past the buffer",
         kStateCapacity + 9,
         {1, 0, 0, 0, 0},
         std::vector<unsigned char>(kStateCapacity + 9, 1),
         0},
        {"two regions on the same bytes", 3, {1, 0, 1, 0, 0}, raw, 0},
        {"negative bytes used", -3, {1, 0, 0, 0, 0}, raw, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes(4096);
        cOutStream out(bytes.data(), static_cast<int>(bytes.size()));
        gcReplicationVisitor writer(&out);
        // The map's own blocks, the block under test, then the variables block as the map writes it.
        m_map->gcRegionBase::Replicate(&writer);
        PutBlock(out, c.used, c.values, c.raw);
        out.Write(1u, 1, false);
        out.Write(-1234.5f, 17, 11, true);
        ASSERT_FALSE(out.HasOverflowed());

        variable->fValue = 7.0f;
        cInStream in(bytes.data(), out.GetByteSize());
        gcReplicationVisitor reader(&in);
        m_map->Replicate(&reader);
        EXPECT_FALSE(in.IsOverrun());
        if (c.restoredBytes < 0) {
            EXPECT_TRUE(reader.IsLost());
            EXPECT_EQ(variable->fValue, 7.0f);
            EXPECT_EQ(m_map->GetRegionStateBytesUsed(), 0);
            continue;
        }
        EXPECT_FALSE(reader.IsLost());
        EXPECT_EQ(in.GetPosition(), out.GetPosition());
        EXPECT_EQ(variable->fValue, -1234.5f);
        EXPECT_EQ(m_map->GetRegionStateBytesUsed(), c.restoredBytes);
    }
}

// ---- The single- and multi-region paths ----

class gcRegionPathTest : public gcRegionLoadingTest
{
protected:
    void SetUp() override
    {
        gcRegionLoadingTest::SetUp();
        gcBackgroundLoader::SetSynchronous(true);
        gcBackgroundLoader::Get().PreLoad();
        m_start.GetStatements().Append(Statement(m_start, kStartTag));
        m_end.GetStatements().Append(Statement(m_end, kEndTag));
        for (unsigned int n : {1u, 2u, 3u, 4u, 5u}) {
            PutRegion(n, n);
        }
    }
    void TearDown() override
    {
        tRegionLogStatement::s_onRun = nullptr;
        gcBackgroundLoader::Get().PreLoad();
        gcRegionLoadingTest::TearDown();
    }
    tRegionLogStatement* Statement(gcEvent& event, unsigned int tag)
    {
        auto* statement = new (&m_pool) tRegionLogStatement(event.GetStatements().GetOwner());
        statement->m_tag = tag;
        return statement;
    }
    // Both slots loaded and in the world.
    void Loaded(unsigned int first, unsigned int second)
    {
        LoadSlots(first, second);
        for (int slot = 0; slot < 2; ++slot) {
            if (gcRegion* region = m_map->GetRegionInSlot(slot)) {
                region->AddToWorld();
            }
        }
        tRegionLogStatement::s_log.clear();
    }
    bool Ask(unsigned int first, unsigned int second, bool reloadAll = false)
    {
        const cGUIDT<gcRegion> regions[2] = {first != 0 ? Guid(first) : cGUIDT<gcRegion>(),
                                             second != 0 ? Guid(second) : cGUIDT<gcRegion>()};
        return m_map->LoadRegionsBackground(regions, &m_start, &m_end, false, reloadAll);
    }
    // Frames of the single path until the request is done; their number.
    int RunSingle()
    {
        int frames = 0;
        while (m_map->GetRegionRequestCount() != 0 && frames < 20) {
            m_map->HandleSingleRegionLoading();
            m_map->HandleMultiRegionLoading(false, true);
            ++frames;
        }
        return frames;
    }

    gcEvent m_start{nullptr, "Start"};
    gcEvent m_end{nullptr, "End"};
};

// A game whose settings keep one capture buffer, on the path fixture's map.
class gcRegionRestoreTest : public gcRegionPathTest
{
protected:
    void SetUp() override
    {
        gcRegionPathTest::SetUp();
        ASSERT_NE(gcConfiguration::Create(), nullptr);
        m_game = new (&m_gamePool) gcGame(nullptr);
        ASSERT_NE(m_game, nullptr);
        gctest::ReadyCaptures(m_game->m_settings, m_gamePool);
        m_map->SetGUID(cGUID(0x4D415000, 0x52));
    }
    void TearDown() override
    {
        gcRegionPathTest::TearDown();
        delete m_game;
        gcGame::s_pGame = nullptr;
        delete gcConfiguration::s_pInstance;
    }

    cDynamicMemPool m_gamePool{"Game", 0x200000, 0};
    gcGame* m_game = nullptr;
};

// A region's own script (a death pit's trigger or a timer of the region) restores a capture taken with other regions
// loaded: the restore would delete the region, its statements and its pool under the script. The script runs to its
// end with the region in place, and the restore follows outside it, whole.
TEST_F(gcRegionRestoreTest, ARegionsScriptThatRestoresACaptureWithoutItsRegionRunsToItsEndAndTheRestoreFollows)
{
    gcGameSettings& settings = m_game->m_settings;
    Loaded(2, 4);
    settings.SaveGameCapture(0);
    ASSERT_TRUE(settings.m_captureValid[0]);
    Loaded(1, 3);
    gcRegion* region = m_map->GetRegionInSlot(0);
    ASSERT_EQ(region->GetGUID(), Guid(1));
    int restored = 0;
    m_game->GetEvent(gcGame::kEventGameRestored).GetStatements().Append(Statement(m_end, 7));
    std::pair<unsigned int, unsigned int> slotsInScript;
    bool regionInScript = false;
    tRegionLogStatement::s_onRun = [&](int tag) {
        if (tag == 7) {
            ++restored;
        }
        if (tag != 1) {
            return;
        }
        gctest::SaveGameOperation(gcDoSaveGameOp::kRestoreCapture, 0.0f, 0.0f);
        slotsInScript = Slots();
        regionInScript = m_map->GetRegionInSlot(0) == region && region->GetGUID() == Guid(1);
    };
    gcEventParams params;
    gcEventStackData data;
    region->m_onRegionLoaded.Run(params, data);
    EXPECT_EQ(slotsInScript, std::make_pair(1u, 3u));
    EXPECT_TRUE(regionInScript);
    EXPECT_EQ(tRegionLogStatement::s_log, std::vector<int>{1}) << "the statement ran to its end";
    EXPECT_EQ(restored, 0);
    EXPECT_TRUE(settings.IsRestoreAsked());

    // The map's update carries it out (here its restore step, which runs the update once more after it).
    settings.CarryOutAskedRestore(false);
    EXPECT_EQ(Slots(), std::make_pair(2u, 4u));
    EXPECT_EQ(restored, 1);
    EXPECT_EQ(settings.m_nStateFlags, 0u);
    EXPECT_EQ(gcEvent::s_nEnableEvents, 1);
    m_game->GetEvent(gcGame::kEventGameRestored).GetStatements().DeleteExpressions();
}

TEST_F(gcRegionPathTest, SinglePathRemovesThenRaisesTheStartThenDeletesThenLoads)
{
    Loaded(1, 2);
    BecomeClient();
    ASSERT_TRUE(Ask(3, 0));
    std::vector<std::string> seen;
    tRegionLogStatement::s_onRun = [&](int tag) {
        if (tag == kStartTag) {
            const gcRegion* first = m_map->GetRegionInSlot(0);
            const gcRegion* second = m_map->GetRegionInSlot(1);
            seen.push_back(first != nullptr && second != nullptr && !first->IsInWorld() && !second->IsInWorld()
                               ? "out of the world, not yet deleted"
                               : "wrong");
        }
    };
    m_map->HandleSingleRegionLoading();
    EXPECT_NE(m_map->GetStateFlags() & 0x4, 0u);
    EXPECT_FALSE(m_map->GetRegionInSlot(0)->IsInWorld());
    EXPECT_TRUE(tRegionLogStatement::s_log.empty());
    m_map->HandleSingleRegionLoading();
    EXPECT_EQ(tRegionLogStatement::s_log, std::vector<int>{kStartTag});
    EXPECT_EQ(seen, std::vector<std::string>{"out of the world, not yet deleted"});
    EXPECT_EQ(Slots(), std::make_pair(0u, 0u));
    EXPECT_TRUE(m_sent.empty());
    RunSingle();
    // OnRegionLoaded of the new region; no end event on this path.
    EXPECT_EQ(tRegionLogStatement::s_log, (std::vector<int>{kStartTag, 3}));
    EXPECT_EQ(Slots(), std::make_pair(3u, 0u));
    EXPECT_TRUE(m_map->GetRegionInSlot(0)->IsInWorld());
    EXPECT_EQ(m_map->GetStateFlags() & 0x4, 0u);
    EXPECT_EQ(m_map->GetFreeSlotCount(), 0);
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_sent[0].regions[0], Guid(3));
}

TEST_F(gcRegionPathTest, SinglePathFillsOnlyTheFreeSlot)
{
    // {A, B} with A in slot 1 and C in slot 0: B goes where C was.
    Loaded(3, 1);
    ASSERT_TRUE(Ask(1, 2));
    RunSingle();
    EXPECT_EQ(Slots(), std::make_pair(2u, 1u));
    EXPECT_EQ(tRegionLogStatement::s_log, (std::vector<int>{kStartTag, 2}));
    EXPECT_TRUE(m_map->GetRegionInSlot(1)->IsInWorld());
}

TEST_F(gcRegionPathTest, MultiPathRaisesStartThenEachLoadedThenEnd)
{
    Loaded(1, 2);
    BecomeClient();
    // Reload-all: both slots are freed and both regions read again.
    ASSERT_TRUE(Ask(2, 4, true));
    ASSERT_NE(m_map->GetStateFlags() & 0x10, 0u);
    m_map->HandleSingleRegionLoading(); // not its request
    EXPECT_EQ(m_map->GetStateFlags() & 0x4, 0u);
    m_map->HandleMultiRegionLoading(false, true);
    EXPECT_EQ(tRegionLogStatement::s_log, (std::vector<int>{kStartTag, 2, 4, kEndTag}));
    EXPECT_EQ(Slots(), std::make_pair(2u, 4u));
    EXPECT_TRUE(m_map->GetRegionInSlot(0)->IsInWorld());
    EXPECT_TRUE(m_map->GetRegionInSlot(1)->IsInWorld());
    EXPECT_EQ(m_map->GetRegionRequestCount(), 0);
    EXPECT_EQ(m_map->GetStateFlags() & 0x10, 0u);
    ASSERT_EQ(m_sent.size(), 1u);

    // Reload-all of what is loaded reads it again; forced without events, as a save restore does.
    tRegionLogStatement::s_log.clear();
    ASSERT_TRUE(Ask(2, 4, true));
    m_map->HandleMultiRegionLoading(true, false);
    EXPECT_TRUE(tRegionLogStatement::s_log.empty());
    EXPECT_EQ(Slots(), std::make_pair(2u, 4u));
    EXPECT_EQ(m_map->GetRegionStartEvent(), &m_start) << "left for an event-firing run";
}

TEST_F(gcRegionPathTest, MultiPathLoadsQueuedObjectsBeforeTheRegions)
{
    Loaded(1, 2);
    // An object queued meanwhile (not on the disc: its load fails) is done with before the regions
    // take the loader; the region load is not held up by it.
    gcMap::LoadObjectBackgroundAdd(0, gcRegion::Type(), cGUID(0x0B1, 1));
    ASSERT_EQ(gcMap::s_nObjectsToLoad, 1);
    ASSERT_TRUE(Ask(2, 4, true));
    m_map->HandleMultiRegionLoading(false, true);
    EXPECT_EQ(gcMap::s_nObjectsToLoad, 0);
    EXPECT_EQ(m_map->GetStateFlags() & (gcMap::kObjectLoadRequested | gcMap::kObjectLoadInProgress), 0u);
    EXPECT_EQ(Slots(), std::make_pair(2u, 4u));
}

TEST_F(gcRegionPathTest, TheMultiPathTakesTheRegionsOnlyOnceTheThreadHasStoppedWhenTheHostEndsTheRun)
{
    Loaded(1, 2);
    ASSERT_TRUE(Ask(2, 4, true));
    // The loading loop ends at once while the thread still reads the regions from a slow disc.
    gcBackgroundLoader::SetSynchronous(false);
    platform::disc::SetReadLatency(20000);
    platform::os::RequestEndOfRun(true);
    m_map->HandleMultiRegionLoading(false, true);
    platform::os::RequestEndOfRun(false);
    platform::disc::SetReadLatency(0);
    gcBackgroundLoader::SetSynchronous(true);
    EXPECT_FALSE(gcBackgroundLoader::Get().IsRunning());
    EXPECT_EQ(Slots(), std::make_pair(2u, 4u));
    EXPECT_EQ(tRegionLogStatement::s_log, (std::vector<int>{kStartTag, 2, 4, kEndTag}));
}

TEST_F(gcRegionPathTest, AFailingRegionLeavesItsSlotEmptyOnBothPaths)
{
    cStr path;
    cObject::BuildFilename(gcRegion::Type(), Guid(4), false, false, &path);
    ASSERT_TRUE(std::filesystem::remove(m_disc.Path() + path.c_str()));

    // Multi: the region that loads is installed, the other slot stays empty.
    Loaded(1, 2);
    ASSERT_TRUE(Ask(2, 4, true));
    m_map->HandleMultiRegionLoading(false, true);
    EXPECT_EQ(Slots(), std::make_pair(2u, 0u));
    EXPECT_EQ(tRegionLogStatement::s_log, (std::vector<int>{kStartTag, 2, kEndTag}));

    // Single: it ends as the multi path does instead of trying every frame for ever; the queued
    // set starts.
    BecomeClient();
    m_sent.clear();
    tRegionLogStatement::s_log.clear();
    m_map->QueueRegionSet(1, 0, nullptr, nullptr, false);
    ASSERT_TRUE(Ask(2, 4));
    int frames = 0;
    do {
        m_map->HandleSingleRegionLoading();
    } while ((m_map->GetStateFlags() & 0x4) != 0 && ++frames < 20);
    EXPECT_LT(frames, 20);
    EXPECT_EQ(tRegionLogStatement::s_log, std::vector<int>{kStartTag});
    EXPECT_EQ(m_map->GetStateFlags() & 0x4, 0u);
    EXPECT_EQ(m_map->GetRegionInSlot(1), nullptr);
    ASSERT_EQ(m_sent.size(), 1u);
    EXPECT_EQ(m_map->GetQueuedRegionSetGroup(), -1);
    // The queued set {5, 1} is the request now.
    EXPECT_EQ(m_map->GetRegionRequestCount(), 2);

    // A new request while a failing single load is in progress waits for it and returns.
    const cGUIDT<gcRegion> none[2];
    m_map->LoadRegionsBackground(none, nullptr, nullptr, false, false);
    m_map->SetStateFlags(0x1);
    ASSERT_TRUE(Ask(4, 0));
    m_map->HandleSingleRegionLoading();
    ASSERT_NE(m_map->GetStateFlags() & 0x4, 0u);
    EXPECT_TRUE(Ask(2, 0));
    EXPECT_EQ(m_map->GetStateFlags() & 0x4, 0u);
    EXPECT_EQ(m_map->GetRegionRequest(0), Guid(2));
}

TEST_F(gcRegionPathTest, PresetZeroFailsEveryRegionAndStillEnds)
{
    m_map->UnloadAllRegions();
    delete m_map;
    m_map = new (&m_pool) gcMap(nullptr, gcConfig::kPresetMap);
    AddGroup({{1, 2}});
    m_map->SetStateFlags(0x1);
    ASSERT_TRUE(Ask(1, 0));
    EXPECT_LT(RunSingle(), 20);
    EXPECT_EQ(Slots(), std::make_pair(0u, 0u));
    EXPECT_EQ(m_map->GetStateFlags() & 0x4, 0u);
}

// What slot 0 holds: the region's number and whether it is in the world, or "empty".
std::string SlotZeroState(const gcMap& map)
{
    const gcRegion* region = map.GetRegionInSlot(0);
    if (region == nullptr) {
        return "empty";
    }
    return std::to_string(region->GetGUID().m_low) + (region->IsInWorld() ? " in" : " out");
}

// A single request made while a load or a delete holds the path back keeps its place and takes no step; once the
// bit clears it goes through every step in order from the first, whatever another load left in the loader's frame
// counter.
TEST_F(gcRegionPathTest, ASingleRequestWaitsForWhatHoldsItBackThenTakesEveryStepFromTheFirst)
{
    struct Case
    {
        const char* what;
        unsigned int blocker;
        int counter;
    };
    const Case kCases[] = {
        {"a streamed-cinematic load", gcMap::kCinematicLoadRunning, 0},
        {"a package's load that starts a frame later", gcMap::kCinematicLoadRunning, 1},
        {"a package's hand-over frames", gcMap::kCinematicLoadRunning, 12},
        {"an object batch", gcMap::kObjectLoadInProgress, 3},
        {"a delete asked for", gcMap::kObjectDeleteRequested, 0},
        {"a delete's second phase", gcMap::kObjectDeleteSecondPhase, 0},
        {"frames another load counted", 0, 7},
    };
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Loaded(1, 2);
        m_map->SetStateFlags(gcMap::kRunning | c.blocker);
        loader.m_nFrameCounter = c.counter;
        std::vector<std::string> seen;
        tRegionLogStatement::s_onRun = [&](int tag) {
            if (tag == kStartTag) {
                seen.push_back("start, 1 " + SlotZeroState(*m_map).substr(2));
            }
        };
        // Region 1 goes for 3; region 2 stays.
        ASSERT_TRUE(Ask(3, 2));
        if (c.blocker != 0) {
            for (int frame = 0; frame < 5; ++frame) {
                m_map->HandleSingleRegionLoading();
                m_map->HandleMultiRegionLoading(false, true);
            }
            EXPECT_EQ(m_map->GetStateFlags() & gcMap::kRegionLoadRunning, 0u);
            EXPECT_EQ(SlotZeroState(*m_map), "1 in");
            EXPECT_TRUE(seen.empty());
            ASSERT_EQ(m_map->GetRegionRequestCount(), 1);
            m_map->SetStateFlags(m_map->GetStateFlags() & ~c.blocker);
        }
        for (int frame = 0; frame < 20 && m_map->GetRegionRequestCount() != 0; ++frame) {
            m_map->HandleSingleRegionLoading();
            m_map->HandleMultiRegionLoading(false, true);
            const std::string state = SlotZeroState(*m_map);
            if (seen.empty() || seen.back() != state) {
                seen.push_back(state);
            }
        }
        // Out of the world (its state captured) in a frame of its own; the start event in the next, the region
        // still there; then deleted, read and installed.
        EXPECT_EQ(seen, (std::vector<std::string>{"1 out", "start, 1 out", "empty", "3 in"}));
        EXPECT_EQ(tRegionLogStatement::s_log, (std::vector<int>{kStartTag, 3}));
        EXPECT_EQ(Slots(), std::make_pair(3u, 2u));
        EXPECT_EQ(m_map->GetStateFlags() & gcMap::kRegionLoadRunning, 0u);
        EXPECT_EQ(loader.m_nFrameCounter, 0);
        tRegionLogStatement::s_onRun = nullptr;
        m_map->UnloadAllRegions();
    }
}

// A start event that waits for the map's loads (as a movie it plays does) takes the request to its end inside the
// wait: the step it interrupted does nothing more, and the next request starts from its first step again.
TEST_F(gcRegionPathTest, AStartEventThatWaitsForTheMapsLoadsEndsTheRequestOnce)
{
    constexpr int kWaitTag = 150;
    m_start.GetStatements().Append(Statement(m_start, kWaitTag));
    tRegionLogStatement::s_onRun = [this](int tag) {
        if (tag == kWaitTag) {
            m_map->WaitForBackgroundLoad();
        }
    };
    Loaded(1, 2);
    ASSERT_TRUE(Ask(3, 2));
    EXPECT_LT(RunSingle(), 20);
    EXPECT_EQ(tRegionLogStatement::s_log, (std::vector<int>{kStartTag, 3, kWaitTag}));
    EXPECT_EQ(Slots(), std::make_pair(3u, 2u));
    EXPECT_EQ(m_map->GetStateFlags() & gcMap::kRegionLoadRunning, 0u);
    EXPECT_EQ(gcBackgroundLoader::Get().m_nFrameCounter, 0);

    tRegionLogStatement::s_onRun = nullptr;
    ASSERT_TRUE(m_map->LoadRegionsBackground(std::array{Guid(4), Guid(2)}.data(), nullptr, nullptr, false, false));
    m_map->HandleSingleRegionLoading();
    EXPECT_EQ(SlotZeroState(*m_map), "3 out");
    EXPECT_LT(RunSingle(), 20);
    EXPECT_EQ(Slots(), std::make_pair(4u, 2u));
}

// The loader's form of the read never deletes: a slot that still holds a region fails the job, and the region
// stays in the world. The map's own start-up form empties the slot first.
TEST_F(gcRegionPathTest, TheLoadersReadFailsOnAnOccupiedSlotAndLeavesItsRegionInTheWorld)
{
    Loaded(1, 2);
    gcRegion* first = m_map->GetRegionInSlot(0);
    EXPECT_EQ(m_map->LoadRegion(Guid(3), 0, false), nullptr);
    EXPECT_EQ(m_map->GetRegionInSlot(0), first);
    EXPECT_TRUE(first->IsInWorld());

    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.PreLoad();
    loader.SetRegionJob(0, Guid(3), 0);
    loader.Start();
    EXPECT_TRUE(loader.IsFailed());
    EXPECT_EQ(loader.GetLoadedRegion(0), nullptr);
    EXPECT_EQ(Slots(), std::make_pair(1u, 2u));
    loader.PreLoad();

    gcRegion* third = m_map->LoadRegion(Guid(3), 0, true);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(m_map->GetRegionInSlot(0), third);
    EXPECT_EQ(Slots(), std::make_pair(3u, 2u));
}

// A new request first drives the pending one to its end, whether it has started or not: its events run and its
// regions are installed; the new one is set up after it.
TEST_F(gcRegionPathTest, ANewRequestDrivesThePendingOneToItsEndFirstStartedOrNot)
{
    struct Case
    {
        const char* what;
        unsigned int ask[2];
        int frames;
        std::vector<int> log;
        std::pair<unsigned int, unsigned int> slots;
    };
    const Case kCases[] = {
        {"a two-region request not run yet", {3, 4}, 0, {kStartTag, 3, 4, kEndTag}, {3, 4}},
        {"a single request not started yet", {3, 2}, 0, {kStartTag, 3}, {3, 2}},
        {"a single request under way", {3, 2}, 1, {kStartTag, 3}, {3, 2}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Loaded(1, 2);
        ASSERT_TRUE(Ask(c.ask[0], c.ask[1]));
        for (int frame = 0; frame < c.frames; ++frame) {
            m_map->HandleSingleRegionLoading();
        }
        const cGUIDT<gcRegion> next[2] = {Guid(5), cGUIDT<gcRegion>()};
        EXPECT_TRUE(m_map->LoadRegionsBackground(next, nullptr, nullptr, false, false));
        EXPECT_EQ(tRegionLogStatement::s_log, c.log);
        EXPECT_EQ(Slots(), c.slots);
        ASSERT_EQ(m_map->GetRegionRequestCount(), 1);
        EXPECT_EQ(m_map->GetRegionRequest(0), Guid(5));
        EXPECT_EQ(m_map->GetStateFlags() & (gcMap::kRegionLoadRunning | gcMap::kMultiRegionRequest), 0u);
        EXPECT_LT(RunSingle(), 20);
        EXPECT_EQ(m_map->GetRegionInSlot(0)->GetGUID(), Guid(5));
        m_map->UnloadAllRegions();
    }
}

// A cancel forgets what waits without carrying it out; a single request under way ends first, since its regions
// have left the world.
// A region's own script asks for a set while a request that frees its slot is pending: that request is not driven to
// its end under the script (its region would go with the statement still running); the new one follows it.
TEST_F(gcRegionPathTest, ARequestAScriptMakesWhileAnotherIsPendingFollowsItFromTheFrame)
{
    Loaded(1, 2);
    ASSERT_TRUE(Ask(3, 4));
    gcRegion* region = m_map->GetRegionInSlot(0);
    ASSERT_EQ(region->GetGUID(), Guid(1));
    bool asked = false;
    bool keptInScript = false;
    tRegionLogStatement::s_onRun = [&](int tag) {
        if (tag == 1 && !asked) {
            asked = true;
            EXPECT_TRUE(Ask(5, 1));
            keptInScript = m_map->GetRegionInSlot(0) == region && Slots() == std::make_pair(1u, 2u);
        }
    };
    gcEventParams params;
    gcEventStackData data;
    region->m_onRegionLoaded.Run(params, data);
    EXPECT_TRUE(keptInScript);
    EXPECT_EQ(tRegionLogStatement::s_log, std::vector<int>{1}) << "the statement ran to its end";
    RunSingle();
    const std::pair<unsigned int, unsigned int> slots = Slots();
    EXPECT_TRUE(slots == std::make_pair(5u, 1u) || slots == std::make_pair(1u, 5u)) << slots.first << slots.second;
    EXPECT_FALSE(m_map->HasHeldRegionRequest());
}

TEST_F(gcRegionPathTest, ACancelForgetsTheRequestsThatWaitAndLoadsNothing)
{
    for (const int frames : {0, 1}) {
        SCOPED_TRACE(frames);
        Loaded(1, 2);
        ASSERT_TRUE(Ask(3, frames == 0 ? 4 : 2));
        m_map->QueueRegionSet(1, 0, nullptr, nullptr, true);
        for (int frame = 0; frame < frames; ++frame) {
            m_map->HandleSingleRegionLoading();
        }
        m_map->CancelRegionRequests();
        EXPECT_EQ(m_map->GetRegionRequestCount(), 0);
        EXPECT_EQ(m_map->GetQueuedRegionSetGroup(), -1);
        EXPECT_EQ(m_map->GetStateFlags() & (gcMap::kRegionLoadRunning | gcMap::kMultiRegionRequest |
                                            gcMap::kQueuedRequestMulti),
                  0u);
        EXPECT_EQ(Slots(), frames == 0 ? std::make_pair(1u, 2u) : std::make_pair(3u, 2u));
        const std::vector<int> ran = frames == 0 ? std::vector<int>() : std::vector<int>{kStartTag, 3};
        EXPECT_EQ(tRegionLogStatement::s_log, ran);
        for (int frame = 0; frame < 5; ++frame) {
            m_map->HandleSingleRegionLoading();
            m_map->HandleMultiRegionLoading(false, true);
        }
        EXPECT_EQ(m_map->GetRegionRequestCount(), 0);
        m_map->UnloadAllRegions();
    }
}

// A request made in OnRegionLoaded of a new region or in the end event (the statement sees no request pending and
// asks the map itself) is not replaced by the queued set: the queued set, asked for first, loads next, then it.
TEST_F(gcRegionPathTest, ARequestMadeAsALoadEndsLoadsAfterTheQueuedSet)
{
    struct Case
    {
        const char* what;
        unsigned int ask[2];
        int madeAt;
        unsigned int made;
        std::vector<int> log;
    };
    // The queued set is group 1's {5, 1}.
    const Case kCases[] = {
        {"OnRegionLoaded of a single request", {3, 2}, 3, 4, {kStartTag, 3, 5, 1, 4}},
        {"the end event of a two-region request", {3, 4}, kEndTag, 2, {kStartTag, 3, 4, kEndTag, 5, 1, 2}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Loaded(1, 2);
        ASSERT_TRUE(Ask(c.ask[0], c.ask[1]));
        m_map->QueueRegionSet(1, 0, nullptr, nullptr, false);
        bool made = false;
        tRegionLogStatement::s_onRun = [&](int tag) {
            if (tag == c.madeAt && !made) {
                made = true;
                const cGUIDT<gcRegion> regions[2] = {Guid(c.made), cGUIDT<gcRegion>()};
                EXPECT_TRUE(m_map->LoadRegionsBackground(regions, nullptr, nullptr, false, false));
            }
        };
        for (int frame = 0; frame < 60 && m_map->GetRegionRequestCount() != 0; ++frame) {
            m_map->HandleSingleRegionLoading();
            m_map->HandleMultiRegionLoading(false, true);
        }
        EXPECT_TRUE(made);
        EXPECT_EQ(tRegionLogStatement::s_log, c.log);
        EXPECT_EQ(Slots(), std::make_pair(c.made, 0u));
        EXPECT_FALSE(m_map->HasHeldRegionRequest());
        EXPECT_EQ(m_map->GetQueuedRegionSetGroup(), -1);
        tRegionLogStatement::s_onRun = nullptr;
        m_map->UnloadAllRegions();
    }
}

// ---- Messages received in the multi-region loop ----

namespace {

// A lobby that has news every network update, so that the game's notification hook runs in every frame of a
// frame loop.
class tFrameLobby : public nwLobby
{
public:
    int HasNotification() override { return 1; }
};

std::function<void()> s_onNetworkFrame;

} // namespace

class gcRegionLoopTest : public gcRegionPathTest
{
protected:
    void SetUp() override
    {
        gcRegionPathTest::SetUp();
        m_savedHook = gcNetGame::s_hooks.lobbyNotification;
        gcNetGame::s_hooks.lobbyNotification = [] {
            if (s_onNetworkFrame) {
                s_onNetworkFrame();
            }
        };
        nwNetwork::s_pPlatformLobby = &m_lobby;
        // A client whose server is the first connection.
        ASSERT_TRUE(snowtools::OpenGameSocket());
        m_server = snowtools::AddConnection();
        m_peer = snowtools::AddConnection();
        ASSERT_NE(m_peer, 0u);
        gcNetGame::s_hClientConnection = m_server;
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    }
    void TearDown() override
    {
        s_onNetworkFrame = nullptr;
        nwNetwork::s_pPlatformLobby = nullptr;
        gcNetGame::s_hooks.lobbyNotification = m_savedHook;
        gcRegionPathTest::TearDown();
    }
    // Delivers the message once, in the first network update of a frame loop.
    void DeliverInTheLoop(std::function<void()> deliver)
    {
        s_onNetworkFrame = [this, deliver = std::move(deliver)] {
            if (!m_bDelivered) {
                m_bDelivered = true;
                deliver();
            }
        };
    }
    static gcMsgLoadRegions Regions(unsigned int first, unsigned int second, bool multi)
    {
        const cGUIDT<gcRegion> regions[2] = {first != 0 ? Guid(first) : cGUIDT<gcRegion>(),
                                             second != 0 ? Guid(second) : cGUIDT<gcRegion>()};
        return gcMsgLoadRegions(regions, multi);
    }

    // One reliable block from the server holding msgs, dispatched as its connection dispatches a block.
    void Arrive(std::initializer_list<const nwMsg*> msgs) const
    {
        unsigned char bytes[1024] = {};
        cOutStream out(bytes, sizeof(bytes));
        for (const nwMsg* msg : msgs) {
            const std::vector<unsigned char> payload = snowtools::MessagePayload(*msg, m_server);
            out.SetPosition(out.GetByteSize() * 8);
            nwBlockLayout::WriteMessageHeader(out, msg->GetTypeId(), static_cast<unsigned int>(payload.size()));
            out.WriteRaw(static_cast<int>(payload.size()), payload.data());
        }
        nwConnection::DispatchMessages(bytes, out.GetByteSize(), nwNetwork::GetGameSocket(), nwAddress(), m_server);
    }
    // Frames of the map's region handling until no request is pending or kept.
    void RunRequests()
    {
        for (int frame = 0; frame < 20 && (m_map->GetRegionRequestCount() != 0 || m_map->HasHeldRegionRequest());
             ++frame) {
            m_map->HandleSingleRegionLoading();
            m_map->HandleMultiRegionLoading(false, true);
        }
    }

    tFrameLobby m_lobby;
    void (*m_savedHook)() = nullptr;
    nwConnectionHandle m_server = 0;
    nwConnectionHandle m_peer = 0;
    bool m_bDelivered = false;
};

// The server's next set, heard while the loop waits for the loader, is carried out once the request it interrupts
// has installed its own results in the slots that request freed: never over a region left in the world.
TEST_F(gcRegionLoopTest, ALoadRegionsMessageHeardInTheLoopIsCarriedOutAfterTheRequestItInterrupts)
{
    struct Case
    {
        const char* what;
        unsigned int ask[2];
        bool multi;
        std::pair<unsigned int, unsigned int> first;
        unsigned int message[2];
        std::pair<unsigned int, unsigned int> second;
    };
    const Case kCases[] = {
        {"two regions, then two others", {3, 4}, false, {3, 4}, {5, 1}, {5, 1}},
        // The first keeps region 1 in slot 0; the second names neither region.
        {"a request that keeps a slot", {1, 3}, true, {1, 3}, {2, 4}, {2, 4}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Loaded(1, 2);
        m_bDelivered = false;
        const gcMsgLoadRegions msg = Regions(c.message[0], c.message[1], false);
        DeliverInTheLoop([&] { gcMapHandshake::OnLoadRegions(msg, m_server); });
        const cGUIDT<gcRegion> ask[2] = {Guid(c.ask[0]), Guid(c.ask[1])};
        ASSERT_TRUE(m_map->LoadRegionsBackground(ask, &m_start, &m_end, c.multi, false));
        const gcRegion* kept = m_map->FindLoadedRegion(Guid(1));
        m_map->HandleMultiRegionLoading(false, true);
        ASSERT_TRUE(m_bDelivered);
        EXPECT_EQ(Slots(), c.first);
        for (int slot = 0; slot < 2; ++slot) {
            const gcRegion* region = m_map->GetRegionInSlot(slot);
            ASSERT_NE(region, nullptr);
            EXPECT_TRUE(region->IsInWorld());
        }
        if (c.first.first == 1) {
            EXPECT_EQ(m_map->GetRegionInSlot(0), kept) << "the kept region was replaced";
        }
        // The message's request is the pending one now; the next frame carries it out.
        EXPECT_EQ(m_map->GetRegionRequestCount(), 2);
        EXPECT_FALSE(m_map->HasHeldRegionRequest());
        m_map->HandleMultiRegionLoading(false, true);
        EXPECT_EQ(Slots(), c.second);
        EXPECT_EQ(m_map->GetRegionRequestCount(), 0);
        std::vector<int> expected = {kStartTag};
        for (unsigned int n : {c.ask[0], c.ask[1]}) {
            if (n != 1) {
                expected.push_back(static_cast<int>(n));
            }
        }
        expected.push_back(kEndTag);
        expected.push_back(static_cast<int>(c.message[0]));
        expected.push_back(static_cast<int>(c.message[1]));
        EXPECT_EQ(tRegionLogStatement::s_log, expected);
        m_map->UnloadAllRegions();
    }
}

// Only a server names the regions: a client takes them from its server alone, and a host from no client (the other
// clients would never hear of the load).
TEST_F(gcRegionLoopTest, ALoadRegionsMessageIsTakenOnlyFromTheServer)
{
    struct Case
    {
        const char* what;
        unsigned int flags;
        bool fromServer;
        bool loads;
    };
    const Case kCases[] = {
        {"a client, from its server", gcNetGame::kFlagActive | gcNetGame::kFlagClient, true, true},
        {"a client, from another peer", gcNetGame::kFlagActive | gcNetGame::kFlagClient, false, false},
        {"a host, from a client", gcNetGame::kFlagActive | gcNetGame::kFlagHost, true, false},
        {"a host, from another client", gcNetGame::kFlagActive | gcNetGame::kFlagHost, false, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Loaded(1, 2);
        gcNetGame::s_nFlags = c.flags;
        gcMapHandshake::OnLoadRegions(Regions(3, 4, false), c.fromServer ? m_server : m_peer);
        EXPECT_EQ(m_map->GetRegionRequestCount(), c.loads ? 2 : 0);
        m_map->HandleMultiRegionLoading(false, true);
        EXPECT_EQ(Slots(), c.loads ? std::make_pair(3u, 4u) : std::make_pair(1u, 2u));
        m_map->UnloadAllRegions();
    }
}

// Region messages that find a request of the client's pending wait for it: the receipts run no loading frames,
// so a later block is never heard inside them, the messages are handled in the order they were sent, and the
// last one names what the client holds in the end.
TEST_F(gcRegionLoopTest, RegionMessagesThatFindALoadPendingWaitForItInTheirOrder)
{
    static std::vector<std::pair<unsigned int, unsigned int>> s_heard;
    s_heard.clear();
    gcMapHandshake::Install(true);
    gcMsgLoadRegions::s_pReceived = [](const gcMsgLoadRegions& msg, nwConnectionHandle from) {
        s_heard.emplace_back(msg.m_regions[0].m_low, msg.m_regions[1].m_low);
        gcMapHandshake::OnLoadRegions(msg, from);
    };
    Loaded(1, 2);
    ASSERT_TRUE(Ask(3, 4));
    const gcMsgLoadRegions first = Regions(2, 4, false);
    const gcMsgLoadRegions second = Regions(3, 5, false);
    const gcMsgLoadRegions later = Regions(5, 1, false);
    // The later block arrives with the next network update, wherever that runs.
    DeliverInTheLoop([&] { Arrive({&later}); });
    Arrive({&first, &second});
    EXPECT_FALSE(m_bDelivered) << "a network update ran inside the receipts";
    if (!m_bDelivered) {
        m_bDelivered = true;
        Arrive({&later});
    }
    EXPECT_EQ(s_heard, (std::vector<std::pair<unsigned int, unsigned int>>{{2, 4}, {3, 5}, {5, 1}}));
    RunRequests();
    EXPECT_EQ(Slots(), std::make_pair(5u, 1u));
    EXPECT_EQ(m_map->GetRegionRequestCount(), 0);
    gcMapHandshake::Install(false);
}

// The server's region message heard with its ready report, while the client's map still starts, is kept for the
// map's frames: nothing would send it again.
TEST_F(gcRegionLoopTest, ARegionMessageHeardWhileTheMapStartsIsCarriedOut)
{
    gcMapHandshake::Install(true);
    Loaded(1, 2);
    m_map->SetStateFlags(gcMap::kWaitingForPeers);
    gcMsgLoadedState ready;
    ready.m_map = m_map->GetGUID();
    ready.m_nLoadTag = m_map->GetLoadTag();
    ready.m_regions[0] = Guid(1);
    ready.m_regions[1] = Guid(2);
    ready.m_bRunning = true;
    const gcMsgLoadRegions next = Regions(3, 4, false);
    Arrive({&ready, &next});
    EXPECT_TRUE(gcNetGame::IsServerReady());
    m_map->SetStateFlags(gcMap::kRunning);
    RunRequests();
    EXPECT_EQ(Slots(), std::make_pair(3u, 4u));
    gcMapHandshake::Install(false);
}

// A load-map heard in the loop closes every dialog, the loop's own among them, and a spawned instance of it is
// freed in that frame: the loop closes its dialog through the template, which finds none open.
TEST_F(gcRegionLoopTest, ALoadMapHeardInTheLoopLeavesTheLoopNoDialogToCloseTwice)
{
    cDynamicMemPool instances{"Dynamic Instances", 0x20000, 0};
    gcGame game;
    game.m_pDynamicInstancesPool = &instances;
    gcGame::s_pGame = &game;
    for (const bool spawnable : {true, false}) {
        SCOPED_TRACE(spawnable ? "spawnable" : "plain");
        auto* dialog = new (&m_pool) gcUIDialog(nullptr);
        ASSERT_TRUE(cManager::Add(dialog));
        if (spawnable) {
            dialog->m_nFlags |= gcUIDialog::kFlagSpawnable;
        }
        game.SetReference(gcGame::kRefRegionLoadingDialog, dialog);
        m_map->SetStateFlags(gcMap::kRunning);
        m_map->m_nLoadTag = 3;
        Loaded(1, 2);
        m_bDelivered = false;
        int openInTheLoop = -1;
        DeliverInTheLoop([&] {
            openInTheLoop = gcUI::s_fullscreenUI.GetNumOpenDialogs();
            gcMsgLoadMap next;
            next.m_map = cGUID(0x4D41, 9);
            next.m_nLoadTag = 7;
            gcMapHandshake::OnLoadMap(next, m_server);
        });
        ASSERT_TRUE(Ask(3, 4));
        m_map->HandleMultiRegionLoading(false, true);
        ASSERT_TRUE(m_bDelivered);
        EXPECT_EQ(openInTheLoop, 1);
        EXPECT_EQ(gcUI::s_fullscreenUI.GetNumOpenDialogs(), 0);
        EXPECT_NE(m_map->GetStateFlags() & gcMap::kEndRequested, 0u);
        EXPECT_EQ(Slots(), std::make_pair(3u, 4u));
        m_map->UnloadAllRegions();
        game.SetReference(gcGame::kRefRegionLoadingDialog, nullptr);
        gcUI::s_fullscreenUI.Update(cTimeValue(0));
        delete dialog;
    }
    EXPECT_EQ(instances.GetAllocator()->GetUsedSize(), 0u);
    gcGame::s_pGame = nullptr;
    for (cGUIDT<gcRegion>& region : gcMap::s_initialRegionsToLoad) {
        region = cGUIDT<gcRegion>();
    }
}

// ---- Points named by ordinary region files ----

namespace {

cGUID PointGuid(unsigned int n)
{
    return cGUID(0x504E5400u, n);
}

// A point's data: its block around the object part, the frame rows and the value.
void PointData(snowtools::ChunkFileWriter& w, unsigned int n)
{
    w.BeginBlock(2);
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name("Signpost");
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
    w.Vec3(0.0f, static_cast<float>(n), 0.0f);
    w.Vec3(1, 0, 0);
    w.Vec3(0, 1, 0);
    w.Vec3(0, 0, 1);
    w.U32(0x00FFFFFFu);
    w.EndBlock();
}

} // namespace

class gcRegionPointTest : public gcRegionPathTest
{
protected:
    // Region n's ordinary (not packed) data file, its point group naming point n; the point's data
    // follows the reference only when withData is set.
    std::string PutPointRegion(unsigned int n, bool withData)
    {
        snowtools::ChunkFileWriter w;
        w.BeginFile(false);
        gctest::ObjectHeader(w, "Region");
        w.BeginBlock(4);
        w.BeginBlock(6);
        gctest::FactoryPart(w, "Region");
        w.U32(1);
        w.U8(1);
        w.S32(static_cast<int32_t>(ePointGroup::Type()->GetTypeId()));
        w.BeginBlock(1);
        w.BeginBlock(2);
        w.U8(1);
        w.S16(static_cast<int16_t>(ePoint::Type()->GetTypeId()));
        w.S16(1);
        w.Guid(PointGuid(n).m_high, PointGuid(n).m_low);
        w.U32(0);
        w.Name("Signpost");
        w.Bool(true);
        if (withData) {
            PointData(w, n);
        }
        w.U8(0);
        w.EndBlock();
        w.EndBlock();
        gctest::NullReference(w); // room set
        gctest::NullReference(w); // room environment
        w.U32(0);                 // configuration groups
        w.EndBlock();
        for (int event = 0; event < 2; ++event) {
            snowtools::EmptyEvent(w);
        }
        w.EndBlock();
        w.EndFile();
        cStr path;
        cObject::BuildFilename(gcRegion::Type(), Guid(n), false, false, &path);
        std::string disc = path.c_str();
        disc = disc.substr(disc[0] == '/' ? 1 : 0);
        EXPECT_FALSE(Put(disc, w).empty());
        return disc;
    }

    // Point n's own data file.
    std::string PutPointFile(unsigned int n)
    {
        snowtools::ChunkFileWriter w;
        w.BeginFile(false);
        gctest::ObjectHeader(w, "Signpost");
        PointData(w, n);
        w.EndFile();
        cStr path;
        cObject::BuildFilename(ePoint::Type(), PointGuid(n), false, false, &path);
        std::string disc = path.c_str();
        disc = disc.substr(disc[0] == '/' ? 1 : 0);
        EXPECT_FALSE(Put(disc, w).empty());
        return disc;
    }

    static const ePoint* Point(const gcRegion* region, unsigned int n)
    {
        auto* factory = const_cast<gcRegion*>(region);
        return static_cast<const ePoint*>(factory->FindObject(ePoint::Type(), PointGuid(n), false));
    }

    static bool WasRead(const std::string& path)
    {
        for (const platform::disc::ReadRequest& request : platform::disc::GetRequestLog()) {
            if (request.path == path) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(gcRegionPointTest, AnOrdinaryRegionFileCarriesItsPointsOnEveryPath)
{
    enum class Path
    {
        Foreground,
        LoaderInline,
        LoaderThread
    };
    for (Path path : {Path::Foreground, Path::LoaderInline, Path::LoaderThread}) {
        SCOPED_TRACE(static_cast<int>(path));
        m_map->UnloadAllRegions();
        PutPointRegion(2, true);
        PutPointRegion(4, true);
        if (path == Path::Foreground) {
            ASSERT_NE(m_map->LoadRegion(Guid(2), 0, true), nullptr);
            ASSERT_NE(m_map->LoadRegion(Guid(4), 1, true), nullptr);
        } else {
            gcBackgroundLoader::SetSynchronous(path == Path::LoaderInline);
            ASSERT_TRUE(Ask(2, 4, true));
            m_map->HandleMultiRegionLoading(false, true);
            gcBackgroundLoader::SetSynchronous(true);
        }
        ASSERT_EQ(Slots(), std::make_pair(2u, 4u));
        for (unsigned int n : {2u, 4u}) {
            const ePoint* point = Point(m_map->GetRegionInSlot(n == 2 ? 0 : 1), n);
            ASSERT_NE(point, nullptr);
            EXPECT_FALSE(point->HasFlags(cObject::kFlagNotLoaded));
            EXPECT_EQ(point->GetFrame().origin.y, static_cast<float>(n));
            EXPECT_STREQ(point->GetName().Get(), "Signpost");
        }
    }
}

TEST_F(gcRegionPointTest, APointIsNeverReadFromItsOwnFileSoAGroupWithoutItsDataCostsOnlyItself)
{
    // Points are not an external class: even an ordinary file carries their data after the
    // reference. A region that leaves it out has its following bytes taken for the point's; the
    // point group's record fails alone, and the region reads on from that record's end.
    const std::string own = PutPointFile(2);
    const std::string region = PutPointRegion(2, false);
    PutPointRegion(4, true);
    platform::disc::ClearRequestLog();
    EXPECT_NE(m_map->LoadRegion(Guid(2), 0, true), nullptr);
    EXPECT_NE(m_map->GetRegionInSlot(0), nullptr);
    EXPECT_TRUE(WasRead(region));
    EXPECT_FALSE(WasRead(own));

    // The background loader reads it the same way, on the thread and inline, beside the other
    // region of the request.
    for (bool inlineLoader : {false, true}) {
        SCOPED_TRACE(inlineLoader);
        m_map->UnloadAllRegions();
        gcBackgroundLoader::SetSynchronous(inlineLoader);
        ASSERT_TRUE(Ask(2, 4, true));
        m_map->HandleMultiRegionLoading(false, true);
        gcBackgroundLoader::SetSynchronous(true);
        EXPECT_EQ(Slots(), std::make_pair(2u, 4u));
        EXPECT_FALSE(WasRead(own));
    }
}
