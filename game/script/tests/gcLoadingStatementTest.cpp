/*
 * Tests for the script statements that request a map, a region set or entity templates, and for
 * the value that reports how far such loading is. A test writes a record with the writer helpers,
 * reads it back as an expression, evaluates it, and then checks both the result and what was left
 * in the game, the map and the statics of gcMap. The loader does not run here, so a region request
 * stays pending until a test replaces it. Game, map, statics, network flags and random source are
 * shared state, which the fixture sets to known values before a test and tidies afterwards. The
 * map must exist and the base fixture must be set up before a statement is evaluated.
 */
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/system/cRandControl.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/core/gcMapHandshake.h"
#include "game/core/gcRegion.h"
#include "game/core/gcRegionSet.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/loading/gcDoLoadMap.h"
#include "game/script/loading/gcDoLoadRegionSet.h"
#include "game/script/loading/gcDoObjectLoad.h"
#include "game/script/loading/gcValMapLoading.h"
#include "game/script/tests/ScriptTestClasses.h"
#include "game/script/tests/TableTestSupport.h"
#include "net/gcMsgLoadMap.h"
#include "net/gcMsgLoadRegions.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/LoadingWriter.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

namespace sw = snowtools;

namespace {

// The first half is the one the test records write for a map, so a record holding {0x1A0, 2} reads
// back equal to MapGuid(2).
cGUIDT<gcMap> MapGuid(unsigned int low)
{
    return cGUIDT<gcMap>(cGUID(0x1A0, low));
}
cGUIDT<gcRegion> RegionGuid(unsigned int low)
{
    // Regions differ in the low half alone, which is why OnSendToAll can log just that half and
    // still tell them apart.
    return cGUIDT<gcRegion>(cGUID(0x1A1, low));
}
// Matches the first half written by the records: a loading screen given as {0x18F, 5} compares
// equal to ScreenGuid(5).
cGUIDT<gcLoadingScreen> ScreenGuid(unsigned int low)
{
    return cGUIDT<gcLoadingScreen>(cGUID(0x18F, low));
}

// The regions of each load-regions message sent to all, by number.
std::vector<std::pair<unsigned int, unsigned int>> s_sent;
// Holds the method of the latest message. SetUp clears s_sent but not this, so read it after
// checking that a message was logged.
int s_sentMethod = 0;

// Send callback handed to OpenGameSocket. It checks what all region messages here have in common
// and logs the part that varies, so a test can compare s_sent with the regions of the set it asked
// for.
void OnSendToAll(const nwSocket&, nwConnection::nwSendMethod method, const nwMsg& msg, unsigned int mask,
                 nwConnectionHandle except, void*)
{
    const auto* load = dynamic_cast<const gcMsgLoadRegions*>(&msg);
    // A failed ASSERT returns from this callback alone, not from the test. That is enough to keep
    // the lines below from using a null pointer when another kind of message arrives.
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(mask, 1u);
    EXPECT_EQ(except, 0u);
    EXPECT_FALSE(load->m_bFlag);
    s_sentMethod = method;
    // A null region guid is logged as 0, so set 11, which has one region, appears as {3, 0}, and a
    // message naming no region as {0, 0}.
    s_sent.emplace_back(load->m_regions[0].m_low, load->m_regions[1].m_low);
}

unsigned int s_nextRand = 0;
// Gives the same number at each call, so the load tag of a new request is known beforehand: from
// 0x100 the tests expect 0x101.
unsigned int ScriptedRand()
{
    return s_nextRand;
}

} // namespace

// Fixture with one map that has no region sets until AddRegionSets is called. The statements are
// not handed m_map but find the current map themselves, so deleting m_map is how a test produces
// the case without a map.
class gcLoadingStatementTest : public TableTest
{
protected:
    // The base runs first because m_game, filled in below, comes from it. The next map, next
    // screen and load tag get values that ExpectNoRequest later looks for.
    void SetUp() override
    {
        TableTest::SetUp();
        m_map = new (&m_mapPool) gcMap(nullptr);
        m_map->SetGUID(MapGuid(1));
        // Maps 1, 2, 3; loading screens 1 and 2; the start map is 3.
        ASSERT_TRUE(m_game->GetMaps().SetSize(3, cGUIDT<gcMap>()));
        // Entry i holds map i + 1, so an index and the map it names differ by one: index 2 means
        // map 3.
        for (int i = 0; i < 3; ++i) {
            m_game->GetMaps()[i] = MapGuid(i + 1);
        }
        ASSERT_TRUE(m_game->GetMapLoadingScreens().SetSize(2, cGUIDT<gcLoadingScreen>()));
        m_game->GetMapLoadingScreens()[0] = ScreenGuid(1);
        m_game->GetMapLoadingScreens()[1] = ScreenGuid(2);
        m_game->SetStartMap(MapGuid(3));
        // Map 1 is next already, so a test that wants to see a request must ask for another map.
        // Screen 9 is not in the list of two and 77 is not the scripted tag, so either one still
        // being there shows that nothing replaced it.
        m_game->m_nextMap = MapGuid(1);
        m_game->m_nextLoadingScreen = ScreenGuid(9);
        m_game->m_nMapLoadTag = 77;
        // In both statics -1 means that no region set was chosen, whereas 0 would name the first
        // one.
        gcMap::s_nInitialRegionSetGroup = -1;
        gcMap::s_nInitialRegionSetIndex = -1;
        gcMap::s_nObjectsToLoad = 0;
        gcNetGame::s_nFlags = 0;
        s_sent.clear();
        s_nextRand = 0x100;
        // The previous source is kept because the random source is global and TearDown has to put
        // it back for the tests that follow.
        m_oldRand = cRandControl::SetIRandSource(ScriptedRand);
        tProbe::s_evaluations = 0;
    }
    // Undoes SetUp in an order that matters: the regions leave their slots before they are
    // deleted, then the map goes while its pool still exists, and the base comes last. It uses
    // m_map directly, so a test that deletes the map must create another before it ends.
    void TearDown() override
    {
        cRandControl::SetIRandSource(m_oldRand);
        snowtools::CloseGameSocket();
        gcNetGame::s_nFlags = 0;
        // Empties the slots first, so that the map holds no pointer to a region that the next loop
        // deletes.
        for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
            m_map->SetRegion(slot, nullptr);
        }
        for (gcRegion* region : m_regions) {
            delete region;
        }
        delete m_map;
        gcMap::s_nInitialRegionSetGroup = -1;
        gcMap::s_nInitialRegionSetIndex = -1;
        gcMap::s_nObjectsToLoad = 0;
        gcMap::s_nObjectDeleteGroup = 0;
        TableTest::TearDown();
    }

    // Group 0 holds sets 10 {1, 2} and 11 {3, 0}; group 1 set 20 {4, 5}.
    void AddRegionSets()
    {
        AddGroup({{10, 1, 2}, {11, 3, 0}});
        AddGroup({{20, 4, 5}});
    }
    // Appends one group to the map. Its number is the group count before the call, so the order of
    // calls in AddRegionSets is what makes them groups 0 and 1. The tuples are set id, first
    // region and second region, where region 0 becomes a null guid.
    void AddGroup(std::initializer_list<std::tuple<unsigned int, unsigned int, unsigned int>> sets)
    {
        cBaseArrayT<gcRegionSetGroup*>& groups = m_map->GetRegionSetGroups();
        const int g = groups.GetSize();
        ASSERT_TRUE(groups.SetSize(g + 1));
        auto* group = new (&m_mapPool) gcRegionSetGroup(m_map);
        groups[g] = group;
        ASSERT_TRUE(group->m_regionSets.SetSize(static_cast<int>(sets.size())));
        int i = 0;
        for (const auto& [id, first, second] : sets) {
            auto* set = new (&m_mapPool) gcRegionSet(group);
            set->m_nId = id;
            set->m_firstRegion = first != 0 ? RegionGuid(first) : cGUIDT<gcRegion>();
            set->m_secondRegion = second != 0 ? RegionGuid(second) : cGUIDT<gcRegion>();
            group->m_regionSets[i++] = set;
        }
    }
    // Puts a region standing for number n into slot, as if it had loaded.
    void PlaceRegion(int slot, unsigned int n)
    {
        // The fixture keeps the pointer in m_regions because TearDown is what deletes the region.
        // Setting the guid is what lets a statement recognise the region as loaded.
        auto* region = new (&m_mapPool) gcRegion(nullptr);
        region->SetGUID(RegionGuid(n));
        m_regions.push_back(region);
        m_map->SetRegion(slot, region);
    }

    // Reads the record and evaluates it once. If the read fails the result is -2, which no test
    // here expects, so the caller's comparison fails too instead of the test crashing on a null
    // pointer.
    float Evaluate(const ScriptObject& record)
    {
        auto* statement = Read<gcExpression>(record);
        EXPECT_NE(statement, nullptr);
        return statement != nullptr ? statement->Evaluate() : -2.0f;
    }

    // Compares with the values from SetUp, so a test that has already made a request must restore
    // the next map, screen and tag before calling this.
    void ExpectNoRequest()
    {
        EXPECT_EQ(m_game->m_nextMap, MapGuid(1));
        EXPECT_EQ(m_game->m_nextLoadingScreen, ScreenGuid(9));
        EXPECT_EQ(m_game->m_nMapLoadTag, 77u);
        EXPECT_EQ(m_map->GetStateFlags() & gcMap::kEndRequested, 0u);
    }

    // Backs the map, its region sets and the regions. Being a member, it outlives TearDown, where
    // the regions and the map are deleted.
    cDynamicMemPool m_mapPool{"Map", 0x40000, 0};
    gcMap* m_map = nullptr;
    std::vector<gcRegion*> m_regions;
    cRandControl::Source m_oldRand = nullptr;
};

// ---- The map statement ----

TEST_F(gcLoadingStatementTest, ChangingMapRequestsTheChosenMapUnlessItIsAlreadyNext)
{
    struct Case
    {
        const char* what;
        sw::LoadMapData d;
        float result;
        unsigned int nextMap; // 0: no request made
        unsigned int nextScreen;
        bool ends;
    };
    // The guid is written even when the index is to be used, so a case can show which of the two
    // the statement follows. Screen 5 is taken by guid and need not be in the game's list.
    auto data = [](int op, bool byIndex, ScriptObject index, unsigned int map) {
        sw::LoadMapData d;
        d.operation = op;
        d.mapByIndex = byIndex;
        d.mapIndex = std::move(index);
        d.map = map != 0 ? std::make_pair(0x1A0u, map) : std::make_pair(0u, 0u);
        d.loadingScreen = {0x18F, 5};
        return d;
    };
    // An index is cut to a whole number: 2.7 becomes 2, and entry 2 is map 3, although the guid in
    // that record says 9. With three maps the last valid index is 2, so 3.0 is refused, and the
    // usable guid 2 in the same record is not taken instead.
    const Case cases[] = {
        {"already the next map", data(0, false, {}, 1), 1.0f, 0, 0, false},
        {"by guid", data(0, false, {}, 2), 1.0f, 2, 5, true},
        {"op 1 does not end the map", data(1, false, {}, 2), 1.0f, 2, 5, false},
        {"empty index takes entry 0, already next", data(0, true, {}, 9), 1.0f, 0, 0, false},
        {"index 2", data(0, true, sw::NumberObject(2.7f), 9), 1.0f, 3, 5, true},
        {"index equal to the list's length", data(0, true, sw::NumberObject(3.0f), 2), 0.0f, 0, 0, false},
        {"negative index", data(1, true, sw::NumberObject(-1.0f), 2), 0.0f, 0, 0, false},
        // The field's default would end the map and leave the game loop waiting for no map.
        {"zero map on op 0", data(0, false, {}, 0), 0.0f, 0, 0, false},
        {"zero map on op 1", data(1, false, {}, 0), 0.0f, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_game->m_nextMap = MapGuid(1);
        m_game->m_nextLoadingScreen = ScreenGuid(9);
        m_game->m_nMapLoadTag = 77;
        // Replaces all the flags, which also drops an end request left by the case before.
        m_map->SetStateFlags(gcMap::kRunning);
        // Region 7 is a marker: an accepted request clears this entry, while a refused or needless
        // one must leave it as it is.
        gcMap::s_initialRegionsToLoad[0] = RegionGuid(7);
        s_nextRand = 0x100;
        EXPECT_EQ(Evaluate(sw::LoadMapObject(c.d)), c.result);
        if (c.nextMap == 0) {
            ExpectNoRequest();
            EXPECT_EQ(gcMap::s_initialRegionsToLoad[0], RegionGuid(7));
            continue;
        }
        EXPECT_EQ(m_game->m_nextMap, MapGuid(c.nextMap));
        EXPECT_EQ(m_game->m_nextLoadingScreen, ScreenGuid(c.nextScreen));
        // An even random number still gives an odd serial.
        EXPECT_EQ(m_game->m_nMapLoadTag, 0x101u);
        EXPECT_TRUE(gcMap::s_initialRegionsToLoad[0].IsNull());
        EXPECT_EQ((m_map->GetStateFlags() & gcMap::kEndRequested) != 0, c.ends);
    }
}

TEST_F(gcLoadingStatementTest, RegionSetStaticsFollowTheRecordVersion)
{
    struct Case
    {
        const char* what;
        uint32_t version;
        ScriptObject group;
        ScriptObject index;
        int statics[2];
    };
    // Version 7 is given group 5 and still ends with 0, so the group is taken from the record from
    // version 8 on. Without an index the static becomes -1 in versions 6 and 8, and 3.5 is cut to
    // 3.
    const Case cases[] = {
        {"version 6: group 0, no index", 6, {}, {}, {0, -1}},
        {"version 7: group 0, the index", 7, sw::NumberObject(5.0f), sw::NumberObject(1.0f), {0, 1}},
        {"version 8 empty: none", 8, {}, {}, {-1, -1}},
        {"version 8: both", 8, sw::NumberObject(2.0f), sw::NumberObject(3.5f), {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sw::LoadMapData d;
        d.version = c.version;
        d.map = {0x1A0, 2};
        d.group = c.group;
        d.index = c.index;
        // Map 2 was made next by the previous case. Without this reset the statement would find it
        // already next and make no request, leaving the statics alone.
        m_game->m_nextMap = MapGuid(1);
        // No case expects 9, so a static that the statement failed to write would show.
        gcMap::s_nInitialRegionSetGroup = 9;
        gcMap::s_nInitialRegionSetIndex = 9;
        EXPECT_EQ(Evaluate(sw::LoadMapObject(d)), 1.0f);
        EXPECT_EQ(gcMap::s_nInitialRegionSetGroup, c.statics[0]);
        EXPECT_EQ(gcMap::s_nInitialRegionSetIndex, c.statics[1]);
    }
}

TEST_F(gcLoadingStatementTest, EndRestartAndStartMapOperations)
{
    // Op 3 evaluates neither choice, so indexes out of range do not stop it.
    sw::LoadMapData end;
    // The probes count their evaluations. Index 50 lies outside both lists, so evaluating and
    // checking it would also turn the result into 0.
    end.operation = gcDoLoadMap::kEndMap;
    end.mapByIndex = true;
    end.mapIndex = tWrite::Probe(50.0f);
    end.loadingScreenByIndex = true;
    end.loadingScreenIndex = tWrite::Probe(50.0f);
    EXPECT_EQ(Evaluate(sw::LoadMapObject(end)), 1.0f);
    EXPECT_EQ(tProbe::s_evaluations, 0);
    EXPECT_NE(m_map->GetStateFlags() & gcMap::kEndRequested, 0u);
    EXPECT_EQ(m_game->m_nextMap, MapGuid(1));
    // The map loaded next is a new playing of it.
    EXPECT_EQ(m_game->m_nMapLoadTag, 0x101u);

    // Restart: the running map again, with the game's next screen for an empty index.
    m_map->SetGUID(MapGuid(2));
    m_map->SetStateFlags(gcMap::kRunning);
    sw::LoadMapData restart;
    restart.operation = gcDoLoadMap::kRestartMap;
    restart.loadingScreenByIndex = true;
    restart.group = sw::NumberObject(1.0f);
    EXPECT_EQ(Evaluate(sw::LoadMapObject(restart)), 1.0f);
    EXPECT_EQ(m_game->m_nextMap, MapGuid(2));
    EXPECT_EQ(m_game->m_nextLoadingScreen, ScreenGuid(9));
    EXPECT_EQ(gcMap::s_nInitialRegionSetGroup, 1);
    EXPECT_NE(m_map->GetStateFlags() & gcMap::kEndRequested, 0u);

    // Start map: the statics keep their values; the indexed screen is taken.
    m_map->SetStateFlags(gcMap::kRunning);
    // Index 1 picks the second screen. The group static still holds 1 from the restart above, so
    // the 3 written in this record would show if this operation used it.
    sw::LoadMapData start;
    start.operation = gcDoLoadMap::kStartMap;
    start.loadingScreenByIndex = true;
    start.loadingScreenIndex = sw::NumberObject(1.0f);
    start.group = sw::NumberObject(3.0f);
    EXPECT_EQ(Evaluate(sw::LoadMapObject(start)), 1.0f);
    EXPECT_EQ(m_game->m_nextMap, MapGuid(3));
    EXPECT_EQ(m_game->m_nextLoadingScreen, ScreenGuid(2));
    EXPECT_EQ(gcMap::s_nInitialRegionSetGroup, 1);
    EXPECT_NE(m_map->GetStateFlags() & gcMap::kEndRequested, 0u);

    // Other operations do nothing.
    m_map->SetStateFlags(gcMap::kRunning);
    // The record names map 1 while map 3 is next from the step before, so a change of map would be
    // noticed. The result is 1 all the same, hence it does not tell whether anything was
    // requested.
    sw::LoadMapData other;
    other.operation = 5;
    other.map = {0x1A0, 1};
    EXPECT_EQ(Evaluate(sw::LoadMapObject(other)), 1.0f);
    EXPECT_EQ(m_game->m_nextMap, MapGuid(3));
    EXPECT_EQ(m_map->GetStateFlags() & gcMap::kEndRequested, 0u);

    // Restart without a map.
    delete m_map;
    m_map = nullptr;
    EXPECT_EQ(Evaluate(sw::LoadMapObject(restart)), 0.0f);
    // TearDown walks the slots of m_map, so a map has to be in place again when the test ends.
    m_map = new (&m_mapPool) gcMap(nullptr);
}

// A host that ends its map tells its clients of a new instance, so that they end theirs too and follow it into the
// restarted map; a client (allowed during a full-screen package) keeps the instance of the host it follows.
TEST_F(gcLoadingStatementTest, EndingTheMapOnAHostGivesTheNextPlayingANewInstance)
{
    // The hooks are installed for this test alone and TearDown does not remove them, so the last
    // line has to.
    gcGame::InstallNetGameHooks(true);
    ASSERT_TRUE(snowtools::OpenGameSocket());
    const nwConnectionHandle server = snowtools::AddConnection();
    ASSERT_NE(server, 0u);
    // The map counts as loaded and carries tag 77, the same as the game's. The later message with
    // 0x101 therefore names a different playing of the same map.
    m_map->AddFlags(cObject::kFlagLoaded);
    m_map->m_nLoadTag = 77;
    sw::LoadMapData end;
    end.operation = gcDoLoadMap::kEndMap;
    struct Case
    {
        const char* what;
        unsigned int flags;
        unsigned int tag;
    };
    const Case cases[] = {
        {"host", gcNetGame::kFlagActive | gcNetGame::kFlagHost, 0x101},
        {"client", gcNetGame::kFlagActive | gcNetGame::kFlagClient, 77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gcNetGame::s_nFlags = c.flags;
        m_game->m_nMapLoadTag = 77;
        // The cinematic flags are what let a client past the network check. The host gets them as
        // well, so the role is the one thing in which the two cases differ.
        m_map->SetStateFlags(gcMap::kRunning | gcMap::kCinematicFullScreen | gcMap::kCinematicLoadStarted);
        EXPECT_EQ(Evaluate(sw::LoadMapObject(end)), 1.0f);
        EXPECT_NE(m_map->GetStateFlags() & gcMap::kEndRequested, 0u);
        EXPECT_EQ(m_game->m_nMapLoadTag, c.tag);
    }

    // What the host's map end sends names the new instance: a client still on the old one ends its map.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagHost;
    m_game->m_nMapLoadTag = 77;
    m_map->SetStateFlags(gcMap::kRunning);
    Evaluate(sw::LoadMapObject(end));
    const gcMsgLoadMap told = gcMsgLoadMap::Current();
    EXPECT_EQ(told.m_nLoadTag, 0x101u);
    EXPECT_EQ(told.m_map, MapGuid(1));
    // One process plays both sides: the message was built as the host, and the role changes before
    // it is handled. The map still carries tag 77, so the tag 0x101 in the message makes it end,
    // although the map guid is the same.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    gcNetGame::s_hClientConnection = server;
    m_map->SetStateFlags(gcMap::kRunning);
    gcMapHandshake::OnLoadMap(told, server);
    EXPECT_NE(m_map->GetStateFlags() & gcMap::kEndRequested, 0u);
    EXPECT_EQ(m_game->m_nextMap, MapGuid(1));
    gcNetGame::s_hClientConnection = 0;
    gcGame::InstallNetGameHooks(false);
}

// While the game is read on the loader's thread no operation reads or writes it: its lists are not whole.
TEST_F(gcLoadingStatementTest, WhileTheGameIsReadNoOperationTouchesIt)
{
    // An index the list does not hold: read, it would refuse the statement.
    ASSERT_TRUE(m_game->GetMapLoadingScreens().SetSize(0, cGUIDT<gcLoadingScreen>()));
    // The flag sits in the loader shared by all tests. The screen list is emptied before it is
    // set, and the flag is taken back at the end.
    gcBackgroundLoader::Get().SetGameLoad(true);
    struct Case
    {
        int op;
        float result;
    };
    // Operations 0, 1, 2 and 4 would have to choose a map and give 0. Operation 3 and the unknown
    // 5 and -1 give 1, but operation 3 must then leave out the new load tag it normally takes, so
    // the tag stays 77. Since nothing changes, the loop needs no reset of the game between cases.
    const Case cases[] = {{0, 0.0f}, {1, 0.0f}, {2, 0.0f}, {3, 1.0f}, {4, 0.0f}, {5, 1.0f}, {-1, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        m_map->SetStateFlags(gcMap::kRunning);
        sw::LoadMapData d;
        d.operation = c.op;
        d.map = {0x1A0, 2};
        d.loadingScreenByIndex = true;
        d.loadingScreenIndex = sw::NumberObject(1.0f);
        EXPECT_EQ(Evaluate(sw::LoadMapObject(d)), c.result);
        EXPECT_EQ(m_game->m_nextMap, MapGuid(1));
        EXPECT_EQ(m_game->m_nextLoadingScreen, ScreenGuid(9));
        EXPECT_EQ(m_game->m_nMapLoadTag, 77u);
    }
    gcBackgroundLoader::Get().SetGameLoad(false);
}

TEST_F(gcLoadingStatementTest, AClientLoadsNothingUnlessAFullScreenCinematicPlays)
{
    ASSERT_TRUE(snowtools::OpenGameSocket(OnSendToAll));
    ASSERT_NE(snowtools::AddConnection(), 0u);
    AddRegionSets();
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    sw::LoadMapData map;
    map.map = {0x1A0, 2};
    sw::LoadRegionSetData set;
    set.id = 10;
    EXPECT_EQ(Evaluate(sw::LoadMapObject(map)), 0.0f);
    EXPECT_EQ(Evaluate(sw::LoadRegionSetObject(set)), 0.0f);
    ExpectNoRequest();
    EXPECT_EQ(m_map->GetRegionRequestCount(), 0);
    EXPECT_TRUE(s_sent.empty());

    // During one the region set loads here and is not sent.
    m_map->SetStateFlags(m_map->GetStateFlags() | gcMap::kCinematicFullScreen | gcMap::kCinematicLoadStarted);
    EXPECT_EQ(Evaluate(sw::LoadRegionSetObject(set)), 1.0f);
    // Set 10 names regions 1 and 2, hence two requests.
    EXPECT_EQ(m_map->GetRegionRequestCount(), 2);
    EXPECT_TRUE(s_sent.empty());

    // The host sends, reliably.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagHost;
    set.id = 20;
    m_map->SetStateFlags(gcMap::kRunning);
    // The request for set 10 has neither run nor been cleared, so this checks the message alone
    // and not the result of the load.
    Evaluate(sw::LoadRegionSetObject(set));
    ASSERT_EQ(s_sent.size(), 1u);
    EXPECT_EQ(s_sent[0], std::make_pair(4u, 5u));
    EXPECT_EQ(s_sentMethod, static_cast<int>(nwConnection::kReliable));
}

// ---- The region-set statement ----

TEST_F(gcLoadingStatementTest, RegionSetByIdOrIndexTellsPeersFirst)
{
    ASSERT_TRUE(snowtools::OpenGameSocket(OnSendToAll));
    ASSERT_NE(snowtools::AddConnection(), 0u);
    AddRegionSets();
    struct Case
    {
        const char* what;
        sw::LoadRegionSetData d;
        float result;
        std::pair<unsigned int, unsigned int> sent;
    };
    auto byId = [](unsigned int id) {
        sw::LoadRegionSetData d;
        d.id = id;
        return d;
    };
    // The record also carries id 20, whose regions are 4 and 5, so the logged pair shows whether
    // the index or the id was followed.
    auto byIndex = [](ScriptObject group, ScriptObject index, uint32_t version = 5) {
        sw::LoadRegionSetData d;
        d.id = 20;
        d.byIndex = true;
        d.group = std::move(group);
        d.index = std::move(index);
        d.version = version;
        return d;
    };
    // Index 1.9 is cut to 1, which in group 0 is set 11 with regions {3, 0}. Group 1 has a single
    // set, so index 1 is past its end. A version 4 record falls back to its id 20 and gives {4,
    // 5}, where version 5 with the same empty values gives {1, 2}.
    const Case cases[] = {
        {"no set has the id", byId(99), 0.0f, {0, 0}},
        {"by id", byId(11), 1.0f, {3, 0}},
        {"by index", byIndex(sw::NumberObject(0.0f), sw::NumberObject(1.9f)), 1.0f, {3, 0}},
        {"empty values take set 0 of group 0", byIndex({}, {}), 1.0f, {1, 2}},
        {"index past its group", byIndex(sw::NumberObject(1.0f), sw::NumberObject(1.0f)), 0.0f, {0, 0}},
        {"negative group", byIndex(sw::NumberObject(-1.0f), {}), 0.0f, {0, 0}},
        {"version 4 has no select-by-index byte", byIndex({}, {}, 4), 1.0f, {4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s_sent.clear();
        m_map->UnloadAllRegions();
        EXPECT_EQ(Evaluate(sw::LoadRegionSetObject(c.d)), c.result);
        // One message goes out even when no set is found. It then names two null regions and is
        // logged as {0, 0}, while the statement itself returns 0.
        ASSERT_EQ(s_sent.size(), 1u);
        EXPECT_EQ(s_sent[0], c.sent);
        // Nothing runs the request here; the next case starts afresh.
        const cGUIDT<gcRegion> none[2];
        // Two null guids without events replace the pending request with an empty one. Otherwise
        // the next case would be parked behind this request instead of starting its own.
        m_map->LoadRegionsBackground(none, nullptr, nullptr, false, false);
    }
}

TEST_F(gcLoadingStatementTest, RegionSetAlreadyLoadedGivesZeroAndRunsNoEvent)
{
    AddRegionSets();
    // The regions of set 10 sit in the opposite slots, so the set must count as loaded whatever
    // the order.
    PlaceRegion(0, 2);
    PlaceRegion(1, 1);
    sw::LoadRegionSetData d;
    d.id = 10;
    d.preLoad = {tWrite::Record(1)};
    d.postLoad = {tWrite::Record(2)};
    // The log is static and may hold entries of earlier tests, so it is emptied before it is
    // checked for staying empty.
    tRecord::s_log.clear();
    EXPECT_EQ(Evaluate(sw::LoadRegionSetObject(d)), 0.0f);
    EXPECT_TRUE(tRecord::s_log.empty());
    EXPECT_EQ(m_map->GetRegionRequestCount(), 0);
    EXPECT_EQ(m_map->GetRegionStartEvent(), nullptr);
}

TEST_F(gcLoadingStatementTest, RequestsDuringALoadParkTheLastOne)
{
    AddRegionSets();
    sw::LoadRegionSetData first;
    first.id = 11;
    first.preLoad = {tWrite::Record(1)};
    // Read directly, not through Evaluate, because the statement itself is needed: the map is
    // expected to hold the address of its event. The post-load event has no statements, and the
    // map is given null for it.
    auto* running = Read<gcDoLoadRegionSet>(sw::LoadRegionSetObject(first));
    ASSERT_NE(running, nullptr);
    ASSERT_EQ(running->Evaluate(), 1.0f);
    EXPECT_EQ(m_map->GetRegionStartEvent(), &running->m_onPreRegionLoad);
    EXPECT_EQ(m_map->GetRegionEndEvent(), nullptr);

    // Id 20 is set 0 of group 1 and id 10 is set 0 of group 0. The second request is blocking and
    // the third is not, so the multi flag has to go off again when the third takes the place of
    // the second.
    sw::LoadRegionSetData second;
    second.id = 20;
    second.blocking = true;
    second.postLoad = {tWrite::Record(2)};
    sw::LoadRegionSetData third = second;
    third.id = 10;
    third.blocking = false;
    for (const auto& [d, group, index, queuedFlag] :
         {std::make_tuple(second, 1, 0, true), std::make_tuple(third, 0, 0, false)}) {
        auto* parked = Read<gcDoLoadRegionSet>(sw::LoadRegionSetObject(d));
        ASSERT_NE(parked, nullptr);
        EXPECT_EQ(parked->Evaluate(), 1.0f);
        EXPECT_EQ(m_map->GetQueuedRegionSetGroup(), group);
        EXPECT_EQ(m_map->GetQueuedRegionSet(), index);
        EXPECT_EQ((m_map->GetStateFlags() & gcMap::kQueuedRequestMulti) != 0, queuedFlag);
        EXPECT_TRUE(gcBackgroundLoader::Get().IsRegionWait());
    }
    // The running request is untouched.
    EXPECT_EQ(m_map->GetRegionRequestCount(), 1);
    EXPECT_EQ(m_map->GetRegionRequest(0), RegionGuid(3));
    // The wait flag belongs to the shared loader and would otherwise reach later tests. The pair
    // -1, -1 with no events empties the queue, so the map keeps no pointer to the events of a
    // parked statement.
    gcBackgroundLoader::Get().SetRegionWait(false);
    m_map->QueueRegionSet(-1, -1, nullptr, nullptr, false);
}

TEST_F(gcLoadingStatementTest, RegionSetRecordFrameCopiesEventsAndVisits)
{
    // Writes the version 5 fields without the frame around them, which the helpers below supply.
    // The last two bytes are blocking and select-by-index, in that order.
    const auto fields = [](sw::ChunkFileWriter& w) {
        w.U32(10);
        sw::WriteDesiredValue(w, {});
        sw::WriteDesiredValue(w, {});
        sw::WriteEventBlock(w, {tWrite::Record(1)});
        sw::WriteEventBlock(w, {});
        w.U8(1);
        w.U8(0);
    };
    ExpectFrameRefusals(sw::kLoadRegionSetTypeId, 5, sw::ScriptBase::kAction, fields);
    ExpectDisabledFlag(sw::kLoadRegionSetTypeId, 5, fields);

    const gcDoLoadRegionSet fresh(nullptr);
    EXPECT_STREQ(fresh.m_onPreRegionLoad.GetName(), "OnPreRegionLoad");
    EXPECT_STREQ(fresh.m_onPostRegionLoad.GetName(), "OnPostRegionLoad");

    AddRegionSets();
    sw::LoadRegionSetData d;
    d.id = 11;
    // Version 3 has the blocking byte but not yet the select-by-index byte, so the set is found by
    // its id.
    d.version = 3;
    d.preLoad = {tWrite::Record(1)};
    d.blocking = true;
    auto* statement = Read<gcDoLoadRegionSet>(sw::LoadRegionSetObject(d));
    ASSERT_NE(statement, nullptr);
    EXPECT_TRUE(statement->m_bBlocking);
    ExpectCopyOutlivesSource(statement, [this](cBase* copy) {
        auto* c = static_cast<gcDoLoadRegionSet*>(copy);
        EXPECT_EQ(c->m_nRegionSetId, 11u);
        EXPECT_FALSE(c->m_onPreRegionLoad.GetStatements().IsEmpty());
        EXPECT_STREQ(c->m_onPreRegionLoad.GetName(), "OnPreRegionLoad");
        EXPECT_EQ(c->Evaluate(), 1.0f);
        // The address must be that of the copy's own event. A pointer to the source's event would
        // dangle once the source is deleted.
        EXPECT_EQ(m_map->GetRegionStartEvent(), &c->m_onPreRegionLoad);
        // The blocking byte makes it a multi-region load.
        EXPECT_NE(m_map->GetStateFlags() & gcMap::kMultiRegionRequest, 0u);
        const cGUIDT<gcRegion> none[2];
        // Replaces the request so that the map stops pointing at the copy's event, as the copy may
        // not outlive this check.
        m_map->LoadRegionsBackground(none, nullptr, nullptr, false, false);
    });
}

// A statement of an unknown version in the pre-load event costs only itself: the event keeps it with the
// statements around it, and the post-load event, the blocking byte and the select-by-index byte are read.
TEST_F(gcLoadingStatementTest, RefusedStatementInThePreLoadEventLeavesTheRestOfTheRecordRead)
{
    // The frame is complete and just the version, 9, is unknown, so the reader can tell where the
    // record ends and go on with the next statement.
    const ScriptObject refused = [](sw::ChunkFileWriter& w) {
        w.BeginObject(static_cast<int32_t>(tRecord::Type()->GetTypeId()), 9);
        tWrite::ActionRecord(w);
        w.U32(6);
        w.EndBlock();
    };
    sw::LoadRegionSetData d;
    d.id = 11;
    d.preLoad = {tWrite::Record(1), refused, tWrite::Record(2)};
    d.postLoad = {tWrite::Record(3), tWrite::Record(4)};
    d.blocking = true;
    d.byIndex = true;
    bool ok = false;
    auto* statement = Read<gcDoLoadRegionSet>(sw::LoadRegionSetObject(d), &ok);
    ASSERT_NE(statement, nullptr);
    EXPECT_TRUE(ok);
    const auto count = [](const gcEvent& event) {
        int n = 0;
        for (const gcAction* s = event.GetStatements().GetHead(); s != nullptr;
             s = static_cast<const gcAction*>(s->GetNext())) {
            ++n;
        }
        return n;
    };
    // Two readable statements and the refused one, which keeps its place in the list.
    EXPECT_EQ(count(statement->m_onPreRegionLoad), 3);
    EXPECT_EQ(count(statement->m_onPostRegionLoad), 2);
    EXPECT_TRUE(statement->m_bBlocking);
    EXPECT_TRUE(statement->m_bByIndex);
    EXPECT_EQ(statement->m_nRegionSetId, 11u);
}

// ---- The object-load statement ----

TEST_F(gcLoadingStatementTest, AddingQueuesTemplatesNamedByATableCell)
{
    sw::TableData t;
    // Row 0 of the first column names a template and row 1 holds a zero guid. The second column
    // holds bytes, which cannot name a template.
    t.columns = {sw::GuidColumn({{0x8E, 1}, {0, 0}}), sw::ByteColumn({4, 5})};
    t.rows = {0, 1};
    ASSERT_NE(MakeTable(1, t), nullptr);
    auto add = [](ScriptObject group, float row = 0.0f, float column = 0.0f) {
        sw::ObjectLoadData d;
        d.table = TableRefData(1);
        d.row = sw::NumberObject(row);
        d.column = sw::NumberObject(column);
        d.group = std::move(group);
        return sw::ObjectLoadObject(d);
    };
    struct Case
    {
        const char* what;
        ScriptObject record;
        int queued;
    };
    sw::ObjectLoadData noTable;
    noTable.row = sw::NumberObject(0.0f);
    // The statement returns 1 whether or not it queues anything, so the queue length is what tells
    // the cases apart. Groups 0, 2 and 3 are accepted in this test, while 4 and -1 are dropped and
    // not clamped.
    const Case cases[] = {
        {"group 2", add(sw::NumberObject(2.0f)), 1},
        {"empty group is 0", add({}), 1},
        {"group 4", add(sw::NumberObject(4.0f)), 0},
        {"group -1", add(sw::NumberObject(-1.0f)), 0},
        {"a zero cell", add({}, 1.0f), 0},
        {"a byte column", add({}, 0.0f, 1.0f), 0},
        {"row past the table", add({}, 2.0f), 0},
        {"column past the table", add({}, 0.0f, 2.0f), 0},
        {"no table", sw::ObjectLoadObject(noTable), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gcMap::s_nObjectsToLoad = 0;
        EXPECT_EQ(Evaluate(c.record), 1.0f);
        ASSERT_EQ(gcMap::s_nObjectsToLoad, c.queued);
        if (c.queued != 0) {
            EXPECT_EQ(gcMap::s_objectsToLoad[0].guid, cGUID(0x8E, 1));
            EXPECT_EQ(gcMap::s_objectsToLoad[0].pManagedType, gcEntityTemplate::Type());
        }
    }
    // Resetting the count does not wipe the entries, and the cases after the empty group queue
    // nothing. Entry 0 is therefore still the one queued for group 0.
    EXPECT_EQ(gcMap::s_objectsToLoad[0].nVisitMask, gcMap::kObjectGroupBit);

    // The queue holds 100; the 101st is dropped.
    auto* statement = Read<gcDoObjectLoad>(add(sw::NumberObject(3.0f)));
    ASSERT_NE(statement, nullptr);
    gcMap::s_nObjectsToLoad = 0;
    for (int i = 0; i < gcMap::kMaxObjectLoads + 1; ++i) {
        EXPECT_EQ(statement->Evaluate(), 1.0f);
    }
    EXPECT_EQ(gcMap::s_nObjectsToLoad, gcMap::kMaxObjectLoads);

    // Without a map nothing is queued.
    gcMap* map = m_map;
    m_map = nullptr;
    delete map;
    gcMap::s_nObjectsToLoad = 0;
    EXPECT_EQ(statement->Evaluate(), 1.0f);
    EXPECT_EQ(gcMap::s_nObjectsToLoad, 0);
    m_map = new (&m_mapPool) gcMap(nullptr);
}

TEST_F(gcLoadingStatementTest, BatchesAndDeletionsTakeOneRequestAtATime)
{
    tRun run;
    auto* notify = new (&m_mapPool) gcEntity(nullptr);
    ASSERT_TRUE(cManager::Add(notify));
    // The object in this slot is the one the statement records as requester. Setting it to null
    // before a second request shows whether that request would overwrite the first requester.
    run.params.pObject[0] = notify;
    auto op = [](int operation, ScriptObject group = {}) {
        sw::ObjectLoadData d;
        d.operation = operation;
        d.group = std::move(group);
        return sw::ObjectLoadObject(d);
    };
    m_map->SetStateFlags(gcMap::kRunning);

    // Open: the queue is emptied and the flag set; a second open changes nothing.
    gcMap::LoadObjectBackgroundAdd(0, gcEntityTemplate::Type(), cGUID(0x8E, 1));
    EXPECT_EQ(Evaluate(op(gcDoObjectLoad::kOpenBatch)), 1.0f);
    EXPECT_EQ(gcMap::s_nObjectsToLoad, 0);
    EXPECT_NE(m_map->GetStateFlags() & gcMap::kObjectLoadRequested, 0u);
    EXPECT_EQ(m_map->GetObjectLoadRequester().Get(), notify);
    // One entry is queued after opening, so a second open that emptied the queue again would be
    // seen as a count of 0.
    gcMap::LoadObjectBackgroundAdd(0, gcEntityTemplate::Type(), cGUID(0x8E, 1));
    run.params.pObject[0] = nullptr;
    EXPECT_EQ(Evaluate(op(gcDoObjectLoad::kOpenBatch)), 1.0f);
    EXPECT_EQ(gcMap::s_nObjectsToLoad, 1);
    EXPECT_EQ(m_map->GetObjectLoadRequester().Get(), notify);

    // Cancel clears only an empty batch: not one in progress, whose queue the loader has taken.
    EXPECT_EQ(Evaluate(op(gcDoObjectLoad::kCancelEmptyBatch)), 1.0f);
    EXPECT_NE(m_map->GetStateFlags() & gcMap::kObjectLoadRequested, 0u);
    // Cancelling needs both an empty queue and no load in progress. The steps are one entry
    // queued, then an empty queue with the load in progress, then an empty queue without it, and
    // the last alone clears the flag.
    gcMap::s_nObjectsToLoad = 0;
    m_map->SetStateFlags(m_map->GetStateFlags() | gcMap::kObjectLoadInProgress);
    EXPECT_EQ(Evaluate(op(gcDoObjectLoad::kCancelEmptyBatch)), 1.0f);
    EXPECT_NE(m_map->GetStateFlags() & gcMap::kObjectLoadRequested, 0u);
    m_map->SetStateFlags(m_map->GetStateFlags() & ~gcMap::kObjectLoadInProgress);
    EXPECT_EQ(Evaluate(op(gcDoObjectLoad::kCancelEmptyBatch)), 1.0f);
    EXPECT_EQ(m_map->GetStateFlags() & gcMap::kObjectLoadRequested, 0u);

    // Delete: the first request is taken, a second dropped.
    run.params.pObject[0] = notify;
    EXPECT_EQ(Evaluate(op(gcDoObjectLoad::kDeleteGroup, sw::NumberObject(-1.0f))), 1.0f);
    EXPECT_NE(m_map->GetStateFlags() & gcMap::kObjectDeleteRequested, 0u);
    // Unlike adding, deleting accepts group -1. The later request for group 2 also returns 1, but
    // it must change neither this group nor the requester.
    EXPECT_EQ(gcMap::s_nObjectDeleteGroup, -1);
    EXPECT_EQ(m_map->GetObjectDeleteRequester().Get(), notify);
    run.params.pObject[0] = nullptr;
    EXPECT_EQ(Evaluate(op(gcDoObjectLoad::kDeleteGroup, sw::NumberObject(2.0f))), 1.0f);
    EXPECT_EQ(gcMap::s_nObjectDeleteGroup, -1);
    EXPECT_EQ(m_map->GetObjectDeleteRequester().Get(), notify);
    m_map->SetStateFlags(gcMap::kRunning);
    delete notify;
}

TEST_F(gcLoadingStatementTest, ObjectLoadRecordVersionsAndFrame)
{
    // The version 3 fields: the operation, the table reference, the three values for row, column
    // and group, and the entity selector.
    const auto fields = [](sw::ChunkFileWriter& w) {
        w.S32(2);
        sw::WriteRef(w, {});
        sw::WriteDesiredValue(w, {});
        sw::WriteDesiredValue(w, {});
        sw::WriteDesiredValue(w, {});
        sw::WriteEntitySelector(w, sw::EntitySelector(2));
    };
    ExpectFrameRefusals(sw::kObjectLoadTypeId, 3, sw::ScriptBase::kAction, fields);
    ExpectDisabledFlag(sw::kObjectLoadTypeId, 3, fields);
    // The group follows the row and the column in the file.
    for (uint32_t version : {1u, 2u, 3u}) {
        SCOPED_TRACE(version);
        // Row, column and group get the different numbers 1, 2 and 3, so fields read in the wrong
        // order would show up.
        sw::ObjectLoadData d;
        d.version = version;
        d.operation = 1;
        d.row = sw::NumberObject(1.0f);
        d.column = sw::NumberObject(2.0f);
        d.group = sw::NumberObject(3.0f);
        d.entity = sw::EntitySelector(4);
        auto* statement = Read<gcDoObjectLoad>(sw::ObjectLoadObject(d));
        ASSERT_NE(statement, nullptr);
        EXPECT_EQ(statement->m_nOperation, 1);
        EXPECT_EQ(statement->m_row.EvaluateToInt(), 1);
        EXPECT_EQ(statement->m_column.EvaluateToInt(), 2);
        // Version 1 has no group and gives 0. The entity selector comes with version 3, and the
        // older versions leave its primary value at 1 although the test data asks for 4.
        EXPECT_EQ(statement->m_group.EvaluateToInt(), version >= 2 ? 3 : 0);
        EXPECT_EQ(statement->m_entity.m_record.nPrimary, version >= 3 ? 4 : 1);
    }
}

// ---- The loading state ----

TEST_F(gcLoadingStatementTest, MapLoadingModes)
{
    // Mode 1 asks whether the map has loaded. Making map 1 the start map as well lets the same
    // mode succeed with the flag set.
    m_map->AddFlags(cObject::kFlagLoaded);
    m_game->SetStartMap(MapGuid(1));
    struct Case
    {
        const char* what;
        int mode;
        bool flag;
        float result;
    };
    // For mode 2 the result 0 is a position, not a failure: map 1 is both the next and the start
    // map and stands at entry 0. The flag chooses the start map instead of the next one.
    const Case cases[] = {
        {"no map job", 0, false, 0.0f},         {"the map has loaded", 1, false, 1.0f},
        {"it is the start map", 1, true, 1.0f}, {"next map's index", 2, false, 0.0f},
        {"start map's index", 2, true, 0.0f},   {"no region queued", 3, false, 0.0f},
        {"no object queued", 4, false, 0.0f},   {"other mode", 7, false, 0.0f},
        {"negative mode", -1, true, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Evaluate(sw::MapLoadingObject(c.mode, c.flag)), c.result);
    }

    m_game->SetStartMap(MapGuid(3));
    // The loaded map is 1 and the start map now 3, so mode 1 with the flag gives 0, while mode 2
    // gives 2, the entry that holds map 3.
    EXPECT_EQ(Evaluate(sw::MapLoadingObject(1, true)), 0.0f);
    EXPECT_EQ(Evaluate(sw::MapLoadingObject(2, true)), 2.0f);
    // A null next map and map 8, which is not in the list, both give -1, so neither can be
    // mistaken for entry 0.
    m_game->m_nextMap = cGUIDT<gcMap>();
    EXPECT_EQ(Evaluate(sw::MapLoadingObject(2)), -1.0f);
    m_game->m_nextMap = MapGuid(8);
    EXPECT_EQ(Evaluate(sw::MapLoadingObject(2)), -1.0f);

    AddRegionSets();
    sw::LoadRegionSetData d;
    d.id = 20;
    // Modes 3 and 4 gave 0 in the table above. A pending region request and one queued object now
    // turn them to 1, one after the other.
    EXPECT_EQ(Evaluate(sw::LoadRegionSetObject(d)), 1.0f);
    EXPECT_EQ(Evaluate(sw::MapLoadingObject(3)), 1.0f);
    gcMap::LoadObjectBackgroundAdd(0, gcEntityTemplate::Type(), cGUID(0x8E, 1));
    EXPECT_EQ(Evaluate(sw::MapLoadingObject(4)), 1.0f);
    const cGUIDT<gcRegion> none[2];
    m_map->LoadRegionsBackground(none, nullptr, nullptr, false, false);

    const auto fields = [](sw::ChunkFileWriter& w) {
        w.S32(2);
        w.U8(1);
    };
    ExpectFrameRefusals(sw::kMapLoadingTypeId, 2, sw::ScriptBase::kValue, fields);
}

TEST_F(gcLoadingStatementTest, LoadMapRecordFrameCopiesValues)
{
    const auto fields = [](sw::ChunkFileWriter& w) {
        w.U8(1);
        sw::WriteDesiredValue(w, sw::NumberObject(1.0f));
        w.Guid(0x1A0, 2);
        w.U8(0);
        sw::WriteDesiredValue(w, {});
        w.Guid(0, 0);
        w.S32(1);
        sw::WriteDesiredValue(w, {});
        sw::WriteDesiredValue(w, {});
    };
    ExpectFrameRefusals(sw::kLoadMapTypeId, 8, sw::ScriptBase::kAction, fields);
    ExpectDisabledFlag(sw::kLoadMapTypeId, 8, fields);

    sw::LoadMapData d;
    // Version 6 records hold no region set fields. Reading one still creates a group value, which
    // evaluates to 0, but no index value, which is why the index static becomes -1 for such
    // records.
    d.version = 6;
    d.mapByIndex = true;
    d.mapIndex = sw::NumberObject(1.0f);
    d.operation = 1;
    auto* statement = Read<gcDoLoadMap>(sw::LoadMapObject(d));
    ASSERT_NE(statement, nullptr);
    ASSERT_NE(statement->m_regionSetGroup.Get(), nullptr);
    // The value created by the reader must come from the same pool as the values read from the
    // record, as it belongs to the statement like them.
    EXPECT_EQ(cMemPool::GetPoolFromPtr(statement->m_regionSetGroup.Get()), &m_pool.pool);
    EXPECT_EQ(statement->m_regionSetIndex.Get(), nullptr);
    // Evaluating the copy gives group 0 only if the copy has its own group value. Index 1 chooses
    // map 2.
    ExpectCopyOutlivesSource(statement, [this](cBase* copy) {
        auto* c = static_cast<gcDoLoadMap*>(copy);
        EXPECT_EQ(c->Evaluate(), 1.0f);
        EXPECT_EQ(m_game->m_nextMap, MapGuid(2));
        EXPECT_EQ(gcMap::s_nInitialRegionSetGroup, 0);
        // Map 2 is next now. Putting map 1 back lets a further evaluation make a request again
        // instead of finding its map already chosen.
        m_game->m_nextMap = MapGuid(1);
    });
}
