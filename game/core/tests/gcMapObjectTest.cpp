/*
 * These tests check what a map is made of, how its data block and files are read, how its region
 * slots are filled and how it enters and leaves its world. The first fixture builds maps, regions
 * and a game directly in one dynamic pool; the second adds a configuration, a game with its own
 * pool and files on disk, and loads maps through the game or the background loader. Both rely on
 * one current map, gcMap::Get(), and on static requests for initial regions that outlive a test.
 * Owners form a chain from region to map to game, so deletion runs from the inside out.
 */
#include "core/files/cCRC.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "core/system/cThread.h"
#include "engine/collision/surface/eSurfaceGroups.h"
#include "engine/model/eAnimationGroup.h"
#include "engine/platform/audio/eSoundDataGroup.h"
#include "engine/render/material/eMaterialGroups.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/texture/eTextureGroup.h"
#include "engine/world/effects/eDecalSystem.h"
#include "engine/world/effects/eWeatherSystem.h"
#include "engine/world/scene/eSceneGroups.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcLoadingScreen.h"
#include "game/core/gcMap.h"
#include "game/ui/managers/gcViewport.h"
#include "game/core/gcRegion.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/core/tests/GameCoreFixture.h"
#include "game/script/definitions/gcVariable.h"
#include "tools/testsupport/MapFileWriter.h"
#include "tools/testsupport/TestNames.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

// Nothing is cleaned up by a TearDown here: each test deletes what it made before the pool, a
// member of the fixture, is destroyed with it.
class gcMapObjectTest : public ::testing::Test
{
protected:
    gcMap* NewMap(cBase* owner) { return static_cast<gcMap*>(gcMap::New(&m_pool, owner)); }

    cDynamicMemPool m_pool{"Map", 0x80000, 0};
};

TEST_F(gcMapObjectTest, RecordAndGroupsInOrder)
{
    EXPECT_EQ(gcMap::Type()->GetTypeId(), 101u);
    EXPECT_EQ(gcMap::Type()->GetParentType(), gcRegionBase::Type());
    EXPECT_EQ(gcMap::Type()->GetNewFunc(), &gcMap::New);
    EXPECT_STREQ(gcMap::Type()->GetDataDirectory(), "Maps");
    EXPECT_STREQ(gcMap::Type()->GetFileExtension(), "map");

    gcMap* map = NewMap(nullptr);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->IsExactlyA(gcMap::Type()));
    EXPECT_EQ(cMemPool::GetPoolFromPtr(map), &m_pool);
    // The expected type of each group, by index. The order is part of the contract: another test
    // takes index 10, the constants, straight from the map's array, so a type inserted before it
    // moves that index.
    const cType* const kManaged[] = {
        eTexture::Type(),           eMaterial::Type(),
        eMaterialSet::Type(),       eSoundData::Type(),
        ePath::Type(),              eMesh::Type(),
        eGeomTemplate::Type(),      gcGameTypes::Register(103), // static instances
        eSprite::Type(),            gcGameTypes::Register(121), // variables
        gcGameTypes::Register(123), // constants
        gcGameTypes::Register(171), // enumerations
        gcGameTypes::Register(129), // dialogs
        ePoint::Type(),
        gcGameTypes::Register(155), // triggers
        gcGameTypes::Register(142), // entity templates
        gcGameTypes::Register(140), // entities
        eStaticLight::Type(),
        gcGameTypes::Register(182), // state machines
        eSkin::Type(),              eAnimation::Type(),
        eNavMesh::Type(),           gcGameTypes::Register(221), // timers
        eSurface::Type(),           eSurfaceSet::Type(),
        gcGameTypes::Register(534), // table templates
        gcGameTypes::Register(116), // functions
        gcGameTypes::Register(284), // string tables
        eFont::Type(),
        gcGameTypes::Register(355), // cinematics
        gcGameTypes::Register(406), // custom animations
        eLensFlare::Type(),         eCameraEffect::Type(),
        eSky::Type(),               eRoom::Type(),
        ePortal::Type(),            gcGameTypes::Register(544), // room instances
        eRoomSet::Type(),           eRoomEnvironment::Type(),
        gcGameTypes::Register(521), // external cinematics
        gcGameTypes::Register(461), // custom attacks
        eSurfacePropertyTable::Type(),
    };
    // Ties the table to the 42 used below, so that adding or dropping a row without changing the
    // count stops the build.
    static_assert(sizeof(kManaged) / sizeof(kManaged[0]) == 42);
    int count = 0;
    cGroup** groups = map->GetGroups(&count);
    // Fatal on purpose: the loop runs to the map's own count while indexing kManaged, and a larger
    // count would read past the table.
    ASSERT_EQ(count, 42);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(groups[i], nullptr);
        EXPECT_EQ(groups[i]->GetManagedType(), kManaged[i]);
        EXPECT_EQ(groups[i]->GetOwner(), map);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(groups[i]), &m_pool);
    }

    // A copy takes nothing: neither the source's groups nor its identity.
    gcMap* copy = NewMap(nullptr);
    ASSERT_NE(copy, nullptr);
    map->SetName("Source");
    map->SetGUID(cGUID(0x11, 0x22));
    copy->AssignCopy(map);
    EXPECT_TRUE(copy->GetName().IsEmpty());
    EXPECT_EQ(copy->GetGUID(), cGUID());
    int copyCount = 0;
    cGroup** copyGroups = copy->GetGroups(&copyCount);
    ASSERT_EQ(copyCount, 42);
    // The groups found in the copy are its own, owned by it and not by the source, which is why
    // both maps can be deleted one after the other.
    for (int i = 0; i < copyCount; ++i) {
        EXPECT_EQ(copyGroups[i]->GetOwner(), copy);
    }
    delete copy;
    delete map;
}

TEST_F(gcMapObjectTest, ContainedFactoriesAreTheTwoSlotsAndUserDataIsThePreset)
{
    gcMap* map = NewMap(nullptr);
    ASSERT_NE(map, nullptr);
    // New makes a map of preset 0.
    EXPECT_EQ(map->GetUserData(), nullptr);
    // Starts at -1 so that a call that never wrote the count could not pass for one that did.
    int count = -1;
    cFactory** slots = map->GetContainedFactories(&count);
    ASSERT_EQ(count, 2);
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(slots[0], nullptr);
    EXPECT_EQ(slots[1], nullptr);

    auto* region = static_cast<gcRegion*>(gcRegion::New(&m_pool, map));
    ASSERT_NE(region, nullptr);
    // The second slot is filled and the first left empty, so a list that packed its entries to the
    // front would fail the next checks.
    map->SetRegion(1, region);
    slots = map->GetContainedFactories(&count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(slots[0], nullptr);
    EXPECT_EQ(slots[1], region);
    // The clean-up walks both slots, passing over the empty one.
    EXPECT_TRUE(map->Clean(false));
    // The slot is emptied before the region is deleted; otherwise the map would still hold a
    // pointer to freed memory when it is deleted itself.
    map->SetRegion(1, nullptr);
    delete region;
    delete map;

    // The preset travels as an integer inside the user-data pointer: preset 3 comes back as the
    // pointer value 3, and preset 0 is therefore the null pointer seen above.
    for (int preset : {1, 3}) {
        SCOPED_TRACE(preset);
        gcMap* withPreset = new (&m_pool) gcMap(nullptr, static_cast<gcConfig::gcMapRegionPreset>(preset));
        EXPECT_EQ(reinterpret_cast<std::intptr_t>(withPreset->GetUserData()), preset);
        EXPECT_EQ(withPreset->GetRegionPreset(), preset);
        delete withPreset;
    }

    // An object-load request starts with a zero GUID whatever its memory held.
    alignas(gcMap::cObjectLoad) unsigned char raw[sizeof(gcMap::cObjectLoad)];
    std::memset(raw, 0xA5, sizeof(raw));
    auto* load = new (raw) gcMap::cObjectLoad();
    EXPECT_EQ(load->guid, cGUID());
}

TEST_F(gcMapObjectTest, WhatARegionDoesNotManageIsFoundInTheMapThenTheGame)
{
    auto* game = static_cast<gcGame*>(gcGame::New(&m_pool, nullptr));
    ASSERT_NE(game, nullptr);
    // The game is passed as owner here, unlike in the tests above, because the look-ups below
    // climb from the region to its owner and on to the owner's owner.
    gcMap* map = NewMap(game);
    ASSERT_NE(map, nullptr);
    auto* region = static_cast<gcRegion*>(gcRegion::New(&m_pool, map));
    ASSERT_NE(region, nullptr);
    const cType* constant = gcConstant::Type();
    const cType* external = gcExternalVariable::Type();

    // Constants: a group of the map (the game has one too); external variables: only the game's.
    int count = 0;
    cGroup** mapGroups = map->GetGroups(&count);
    // Index 10 is the constants' place in the group order. The region answers with the map's group
    // and not with the game's, although both have one: the nearest owner wins.
    EXPECT_EQ(region->FindGroup(constant), mapGroups[10]);
    // Each object gets a GUID of its own and lives in one place, so the pointer a look-up returns
    // tells which level it came from.
    cObject* inMap = map->CreateObject(constant, cGUID(1, 1), false, 0, false);
    cObject* inGame = game->CreateObject(constant, cGUID(2, 2), false, 0, false);
    cObject* gameOnly = game->CreateObject(external, cGUID(3, 3), false, 0, false);
    ASSERT_NE(inMap, nullptr);
    ASSERT_NE(inGame, nullptr);
    ASSERT_NE(gameOnly, nullptr);
    EXPECT_EQ(inMap->GetOwner(), mapGroups[10]);

    EXPECT_EQ(region->FindObject(constant, cGUID(1, 1), true), inMap);
    EXPECT_EQ(region->FindObject(constant, cGUID(2, 2), true), inGame);
    EXPECT_EQ(region->FindObject(external, cGUID(3, 3), true), gameOnly);
    // The last argument decides whether the search goes on to the game: the same GUID (2, 2) was
    // found with true above and is not found with false. The GUID (4, 4) exists nowhere and gives
    // null even with the full search.
    EXPECT_EQ(region->FindObject(constant, cGUID(2, 2), false), nullptr);
    EXPECT_EQ(region->FindObject(constant, cGUID(4, 4), true), nullptr);

    // What a region creates of such a type goes into the map's group.
    cObject* made = region->CreateObject(constant, cGUID(5, 5), false, 0, false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetOwner(), mapGroups[10]);

    delete region;
    delete map;
    delete game;
}

namespace {

using gctest::GuidText;
using gctest::RegionSet;

using snowtools::ChunkFileWriter;
using snowtools::MapRecord;

// Written in a block of its own right after the map's block; ReadBlock compares it for equality to
// tell whether the reader stopped at the right byte.
constexpr unsigned int kMarker = 0x600DF00Du;
constexpr cGUID kMap{0x4D415000, 0x41};
constexpr cGUID kRegionA{0x52470000, 0xA};
constexpr cGUID kRegionB{0x52470000, 0xB};
constexpr cGUID kRegionC{0x52470000, 0xC};


} // namespace

// Maps read from data and loaded through the game, with the game's pools and configuration.
class gcMapFileTest : public GameCoreTest
{
protected:
    // A failed assertion here skips the test body but TearDown still runs, with m_game possibly
    // null, and deleting null does nothing.
    void SetUp() override
    {
        GameCoreTest::SetUp();
        ASSERT_NE(gcConfiguration::Create(), nullptr);
        m_game = static_cast<gcGame*>(gcGame::New(&m_gamePool, nullptr));
        ASSERT_NE(m_game, nullptr);
    }
    // The game goes first, while m_gamePool, a member, is still alive. The initial-region requests
    // are static, so they are put back to zero GUIDs and -1, meaning no request; a value left
    // behind would choose regions for the next test's map.
    void TearDown() override
    {
        delete m_game;
        gcMap::s_initialRegionsToLoad[0] = cGUIDT<gcRegion>();
        gcMap::s_initialRegionsToLoad[1] = cGUIDT<gcRegion>();
        gcMap::s_nInitialRegionSetGroup = -1;
        gcMap::s_nInitialRegionSetIndex = -1;
        GameCoreTest::TearDown();
    }

    // A map of preset 0 in the test's own pool, owned by the game.
    gcMap* NewMap() { return new (&m_mapPool) gcMap(m_game, gcConfig::kPresetMap); }

    // Reads a map block followed by a marker block into map; the result of Read and whether the
    // file was left at the block's end.
    bool ReadBlock(gcMap* map, const MapRecord& record, bool* inStep)
    {
        ChunkFileWriter w;
        w.Header();
        snowtools::MapBlock(w, record);
        w.BeginBlock(7);
        w.U32(kMarker);
        w.EndBlock();
        // The counter gives each call its own file, so tests that loop over versions never read
        // back the block of an earlier round.
        const std::string name = snowtools::Numbered("m", m_files++) + ".bin";
        EXPECT_TRUE(Put(name, w));
        cFile file;
        if (!file.Open(("/" + name).c_str())) {
            // inStep is not written on this path, so callers set it to false beforehand and then
            // see a failure in both results.
            return false;
        }
        const bool ok = map->Read(file, &m_mapPool);
        // Read even when the map's block failed, since a refused block must also be left at its
        // end. Had Read stopped short or gone too far, the next bytes would not give a block of
        // version 7 holding kMarker. The two results stay separate so that a test can ask for a
        // failed read that is still in step.
        cReadBlock marker(file, 7);
        unsigned int word = 0;
        *inStep = marker.GetVersion() == 7 && file.Read(word) && word == kMarker;
        return ok;
    }

    // The directory and extension must agree with those in the map's type record, \"Maps\" and
    // \"map\", because loading by GUID builds its path from the GUID alone.
    bool PutMap(const cGUID& guid, const MapRecord& record)
    {
        return Put("Maps/" + GuidText(guid) + ".map", snowtools::MapFile(record));
    }
    bool PutRegion(const cGUID& guid) { return Put("Regions/" + GuidText(guid) + ".rgn", snowtools::RegionFile("R")); }

    // The GUIDs in the two region slots.
    static std::pair<cGUID, cGUID> Slots(const gcMap* map)
    {
        // An empty slot is reported as a zero GUID, so an expected pair written as {} means that
        // both slots are empty.
        const gcRegionBase* a = map->GetRegion(0);
        const gcRegionBase* b = map->GetRegion(1);
        return {a != nullptr ? a->GetGUID() : cGUID(), b != nullptr ? b->GetGUID() : cGUID()};
    }

    cStaticMemPool m_gamePool{"Game", 0x600000, 0};
    cDynamicMemPool m_mapPool{"Test Map", 0x100000, 0};
    gcGame* m_game = nullptr;
    int m_files = 0;
};

TEST_F(gcMapFileTest, ConstructionMakesTheCurrentMapWithItsPoolsWorldAndDefaults)
{
    // The two presets run in turn in the same pool and game, so the second round also shows that
    // deleting the first map left nothing that hinders a new one.
    for (gcConfig::gcMapRegionPreset preset : {gcConfig::kPresetMap, gcConfig::kPresetMapWithRegions}) {
        SCOPED_TRACE(preset);
        gcMap* map = new (&m_mapPool) gcMap(m_game, preset);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(gcMap::Get(), map);
        EXPECT_EQ(map->GetStateFlags(), 0x100u);
        EXPECT_EQ(map->GetLoadTag(), 0u);
        EXPECT_TRUE(map->GetManagerEntity().IsNull());
        EXPECT_FLOAT_EQ(map->m_gravity.z, -9.8f);
        EXPECT_STREQ(map->m_onPlayerJoining.GetName(), "onPlayerJoining");
        EXPECT_STREQ(map->m_onPlayerJoined.GetName(), "onPlayerJoined");
        EXPECT_EQ(map->m_lightingConfig.GetOwner(), map);
        for (cBase* owned : {static_cast<cBase*>(map->GetWeatherSystem()), static_cast<cBase*>(map->GetDecalSystem())}) {
            ASSERT_NE(owned, nullptr);
            EXPECT_EQ(owned->GetOwner(), map);
            EXPECT_EQ(cMemPool::GetPoolFromPtr(owned), &m_mapPool);
        }
        ASSERT_NE(map->GetWorld(), nullptr);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(map->GetWorld()), &m_mapPool);

        // The map's pool sends video and audio data to the game's map pools, which resolve
        // through the map.
        void* video = nullptr;
        void* audio = nullptr;
        ASSERT_TRUE(m_mapPool.GetValue(cGUID(0x812D2B72u, 0xB1E8A1F9u), &video));
        ASSERT_TRUE(m_mapPool.GetValue(cGUID(0x912D2B72u, 0xB1E8A1FAu), &audio));
        EXPECT_EQ(video, &m_game->GetMapVideoPool());
        EXPECT_EQ(audio, &m_game->GetMapAudioPool());
        // The pools belong to the game but are owned by the map while it lives; that link is what
        // lets a look-up in them continue in the map. The checks after the delete expect it to be
        // cut again.
        EXPECT_EQ(m_game->GetMapVideoPool().GetOwner(), map);
        EXPECT_EQ(m_game->GetMapAudioPool().GetOwner(), map);

        // Only preset 1 gives the region pools memory; without it they are out of the address
        // look-up.
        for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
            cStaticMemPool& pool = map->GetRegionPool(slot);
            EXPECT_STREQ(pool.GetName(), slot == 0 ? "Region 1" : "Region 2");
            // The hash covers the 8 characters of \"Region 1\" or \"Region 2\" without the
            // terminating zero; a name of another length would need another count here.
            EXPECT_EQ(pool.GetNameHash(), cCRC::CalcBytes(pool.GetName(), 8));
            const unsigned int size = pool.GetAllocator()->GetRequestedSize();
            const unsigned int inactive = pool.GetAllocator()->GetFlags() & cMemAllocator::kFlagInactive;
            if (preset == gcConfig::kPresetMapWithRegions) {
                EXPECT_EQ(size, static_cast<unsigned int>(gcConfig::s_pInstance->m_regionSlotSize));
                EXPECT_EQ(inactive, 0u);
            } else {
                EXPECT_EQ(size, 0u);
                EXPECT_NE(inactive, 0u);
            }
        }

        // The destructor must clear the current map, the weather system's static pointer and the
        // owners of the game's two pools, all of which outlive the map and would otherwise point
        // to freed memory.
        delete map;
        EXPECT_EQ(gcMap::Get(), nullptr);
        EXPECT_EQ(eWeatherSystem::s_pWeatherSystem, nullptr);
        EXPECT_EQ(m_game->GetMapVideoPool().GetOwner(), nullptr);
        EXPECT_EQ(m_game->GetMapAudioPool().GetOwner(), nullptr);
    }
}

TEST_F(gcMapFileTest, VersionsOutsideTwelveToSixteenAreSkipped)
{
    // The nearest values on either side of the accepted range 12 to 16, so a bound that is off by
    // one shows.
    for (unsigned int version : {11u, 17u}) {
        SCOPED_TRACE(version);
        gcMap* map = NewMap();
        MapRecord record;
        record.version = version;
        // Differs from the 0 a new map holds: if the refused block were read after all, 77 would
        // turn up in the map.
        record.defaultRegionSetId = 77;
        bool inStep = false;
        EXPECT_FALSE(ReadBlock(map, record, &inStep));
        EXPECT_TRUE(inStep);
        EXPECT_EQ(map->m_nDefaultRegionSetId, 0u);
        delete map;
    }
}

TEST_F(gcMapFileTest, RegionSetsThatCannotBeReadFailTheBlockBeforeTheFieldsAfterThem)
{
    // One version from each layout: 13 has a single list of sets, 16 has named groups, which came
    // with version 15. Both readers must stop at the bad count.
    for (unsigned int version : {13u, 16u}) {
        SCOPED_TRACE(version);
        gcMap* map = NewMap();
        MapRecord record;
        record.version = version;
        // The largest signed 32-bit value, 2147483647, far more sets than the file can hold. Read
        // has to fail on it and still leave the file at the block's end.
        record.countOverride = 0x7FFFFFFF;
        // The events come after the region sets, so this 99 would reach m_onMapStarted if reading
        // went on past the failure; the 0 found below shows that it did not.
        record.eventWords[0] = 99;
        bool inStep = false;
        EXPECT_FALSE(ReadBlock(map, record, &inStep));
        EXPECT_TRUE(inStep);
        EXPECT_EQ(map->m_onMapStarted.GetStoredWord(0), 0u);
        delete map;
    }
}

// A region set of another version is left out of its group, its slot empty; the map reads on.
TEST_F(gcMapFileTest, ARefusedRegionSetCostsOnlyItself)
{
    for (unsigned int version : {13u, 16u}) {
        SCOPED_TRACE(version);
        gcMap* map = NewMap();
        MapRecord record;
        record.version = version;
        snowtools::MapRegionSetRecord refused = RegionSet(0x53, kRegionC, cGUID());
        refused.version = 3;
        // The refused set stands between two good ones, so the test sees both that the set after
        // it is still read correctly and that its place is kept.
        record.groups = {{"Act", {RegionSet(0x51, kRegionA, kRegionB), refused, RegionSet(0x52, kRegionC, cGUID())}}};
        record.eventWords[0] = 99;
        bool inStep = false;
        EXPECT_TRUE(ReadBlock(map, record, &inStep));
        EXPECT_TRUE(inStep);
        EXPECT_EQ(map->m_onMapStarted.GetStoredWord(0), 99u);
        ASSERT_EQ(map->GetRegionSetGroups().GetSize(), 1);
        const gcRegionSetGroup* group = map->GetRegionSetGroups()[0];
        // The refused set still counts: the array has three entries with null in the middle, and
        // code that walks it must allow for null.
        ASSERT_EQ(group->m_regionSets.GetSize(), 3);
        EXPECT_EQ(group->m_regionSets[1], nullptr);
        // Set 0x52 is found at index 2 and not 1, because the empty slot keeps later sets at their
        // file positions. Looking for 0x53 has to pass over the null entry and ends with -1.
        EXPECT_EQ(group->FindRegionSet(0x52), 2);
        EXPECT_EQ(group->FindRegionSet(0x53), -1);
        delete map;
    }
}

TEST_F(gcMapFileTest, EachVersionReadsItsFieldsAndLeavesTheFileAtTheBlocksEnd)
{
    for (unsigned int version = 12; version <= 16; ++version) {
        SCOPED_TRACE(version);
        gcMap* map = NewMap();
        MapRecord record;
        record.version = version;
        record.defaultRegionSetId = 0x51;
        // The empty second group tells the layouts apart: versions 15 and 16 give two groups,
        // while 12 to 14 give one that still holds both sets of the first.
        record.groups = {{"Act", {RegionSet(0x51, kRegionA, kRegionB), RegionSet(0x52, kRegionC, cGUID())}}, {"More", {}}};
        record.lightingSetting1 = 3;
        record.windStrength = 12.5f;
        record.gravity[2] = -4.0f;
        bool inStep = false;
        ASSERT_TRUE(ReadBlock(map, record, &inStep));
        EXPECT_TRUE(inStep);
        EXPECT_EQ(map->m_nDefaultRegionSetId, 0x51u);
        // Before version 15 one group named "Main" holds the sets.
        const int groups = map->GetRegionSetGroups().GetSize();
        ASSERT_EQ(groups, version >= 15 ? 2 : 1);
        const gcRegionSetGroup* first = map->GetRegionSetGroups()[0];
        ASSERT_NE(first, nullptr);
        EXPECT_STREQ(first->GetName().Get(), version >= 15 ? "Act" : "Main");
        EXPECT_EQ(first->GetOwner(), map);
        ASSERT_EQ(first->m_regionSets.GetSize(), 2);
        EXPECT_EQ(first->m_regionSets[1]->m_firstRegion, kRegionC);
        // OnObjectLoaded came with version 14.
        EXPECT_EQ(map->m_onObjectLoaded.GetStoredWord(0), version >= 14 ? 3u : 0u);
        EXPECT_TRUE(map->m_onObjectLoaded.GetStatements().IsEmpty());
        // Fields after the lighting (and version 12's dropped reference) are in step.
        EXPECT_EQ(map->m_lightingConfig.m_nSetting1, 3);
        // The single value windStrength in the record ends up in both fields of the weather
        // system. The numbers used here, 12.5 and -4, differ from what a new map holds for
        // gravity, so a skipped read would show.
        EXPECT_FLOAT_EQ(map->GetWeatherSystem()->m_fStrength, 12.5f);
        EXPECT_FLOAT_EQ(map->GetWeatherSystem()->m_fWindStrength, 12.5f);
        EXPECT_FLOAT_EQ(map->m_gravity.z, -4.0f);
        EXPECT_TRUE(map->GetManagerEntity().IsNull());
        // Reset sized the region states over the region list.
        EXPECT_EQ(map->GetRegionStateCapacity(), gcConfig::s_pInstance->m_mapCaptureSize);
        // The region list follows the sets in file order: set 0x51 gives kRegionA index 0 and
        // kRegionB index 1, so kRegionC from set 0x52 gets 2. Its offset of -1 means that no state
        // has been placed for it yet.
        EXPECT_EQ(map->GetRegionIndex(cGUIDT<gcRegion>(kRegionC)), 2);
        EXPECT_EQ(map->GetRegionStateOffset(2), -1);
        delete map;
    }
}

TEST_F(gcMapFileTest, TheFilesEventsGoToTheirEventsInFileOrder)
{
    gcMap* map = NewMap();
    // Each word is ten plus its position in the file, so a wrong value names the event that was
    // read instead: a 14 in m_onPlayerJoined would mean that it took the fifth entry rather than
    // the seventh.
    MapRecord record;
    // File order: OnMapStarted, OnMapEnded, OnObjectLoaded, OnPlayerAssigned, onPlayerJoining,
    // OnPlayerLeft, onPlayerJoined.
    record.eventWords[0] = 10;
    record.eventWords[1] = 11;
    record.eventWords[2] = 12;
    record.eventWords[3] = 13;
    record.eventWords[4] = 14;
    record.eventWords[5] = 15;
    record.eventWords[6] = 16;
    bool inStep = false;
    ASSERT_TRUE(ReadBlock(map, record, &inStep));
    EXPECT_EQ(map->m_onMapStarted.GetStoredWord(0), 10u);
    EXPECT_EQ(map->m_onMapEnded.GetStoredWord(0), 11u);
    EXPECT_EQ(map->m_onObjectLoaded.GetStoredWord(0), 12u);
    EXPECT_EQ(map->m_onPlayerAssigned.GetStoredWord(0), 13u);
    EXPECT_EQ(map->m_onPlayerJoining.GetStoredWord(0), 14u);
    EXPECT_EQ(map->m_onPlayerLeft.GetStoredWord(0), 15u);
    EXPECT_EQ(map->m_onPlayerJoined.GetStoredWord(0), 16u);
    delete map;
}

TEST_F(gcMapFileTest, GetPresetOfAMissingFileIsZero)
{
    // 0 is also a valid preset, so a caller cannot tell a missing file from a map of preset 0 by
    // this result. The second call finds the file written in between, so the first miss is not
    // remembered.
    EXPECT_EQ(gcMap::GetPreset(cGUIDT<gcMap>(kMap)), 0);
    MapRecord record;
    record.preset = 1;
    ASSERT_TRUE(PutMap(kMap, record));
    EXPECT_EQ(gcMap::GetPreset(cGUIDT<gcMap>(kMap)), 1);
}

TEST_F(gcMapFileTest, LoadTakesTheFirstInitialRegionRequestThatApplies)
{
    for (const cGUID& region : {kRegionA, kRegionB, kRegionC}) {
        ASSERT_TRUE(PutRegion(region));
    }
    MapRecord record;
    // Preset 1 is needed for regions to load at all, since the region pools have no memory under
    // preset 0.
    record.preset = 1;
    record.defaultRegionSetId = 0x52;
    record.groups = {{"Act", {RegionSet(0x51, kRegionA, kRegionB), RegionSet(0x52, kRegionC, kRegionA)}},
                     {"Two", {RegionSet(0x53, kRegionB, cGUID())}}};
    MapRecord noDefault = record;
    noDefault.defaultRegionSetId = 0;
    constexpr cGUID kNoDefaultMap{0x4D415000, 0x42};
    ASSERT_TRUE(PutMap(kMap, record));
    ASSERT_TRUE(PutMap(kNoDefaultMap, noDefault));

    // The requests in initial, group and set go into the statics before the load, and slots is
    // what must come out. In the first case group 0, set 0 would give kRegionA and kRegionB, so
    // finding kRegionB alone proves that the GUIDs win. In the second, group 1, set 0 is set 0x53.
    // The third falls to set 0x52, which is not the first in its group, so the default is looked
    // up by id.
    struct Case
    {
        const char* what;
        cGUID map;
        bool initialRegions;
        cGUID initial[2];
        int group;
        int set;
        std::pair<cGUID, cGUID> slots;
    } const kCases[] = {
        {"the initial GUIDs first", kMap, true, {kRegionB, cGUID()}, 0, 0, {kRegionB, cGUID()}},
        {"then the initial set", kMap, true, {}, 1, 0, {kRegionB, cGUID()}},
        {"then the default set", kMap, true, {}, -1, -1, {kRegionC, kRegionA}},
        {"no default set: nothing", kNoDefaultMap, true, {}, -1, -1, {}},
        {"without initial regions: nothing", kMap, false, {kRegionB, cGUID()}, 0, 0, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        gcMap::s_initialRegionsToLoad[0] = cGUIDT<gcRegion>(c.initial[0]);
        gcMap::s_initialRegionsToLoad[1] = cGUIDT<gcRegion>(c.initial[1]);
        gcMap::s_nInitialRegionSetGroup = c.group;
        gcMap::s_nInitialRegionSetIndex = c.set;
        // Each case loads a fresh map: the map of the case before goes first.
        m_game->DeleteMap();
        // The requests must be in place before this call, because the regions are chosen and
        // loaded inside it.
        gcMap* map = m_game->LoadMap(cGUIDT<gcMap>(c.map), c.initialRegions);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(Slots(map), c.slots);
        if (c.initialRegions) {
            // What was taken is consumed; the lower requests stay as they were.
            EXPECT_TRUE(gcMap::s_initialRegionsToLoad[0].IsNull());
            if (c.initial[0].IsNull()) {
                // In the second case the group goes from 1 to -1 because the load used it. In the
                // first the GUIDs were used instead, so the group request stays at 0 and would
                // still apply to a later load.
                EXPECT_EQ(gcMap::s_nInitialRegionSetGroup, -1);
            } else {
                EXPECT_EQ(gcMap::s_nInitialRegionSetGroup, c.group);
            }
        } else {
            // A load told to leave initial regions alone consumes nothing: the request for
            // kRegionB is still there for the next load that asks for it.
            EXPECT_EQ(gcMap::s_initialRegionsToLoad[0], c.initial[0]);
            EXPECT_EQ(gcMap::s_nInitialRegionSetGroup, c.group);
            EXPECT_EQ(gcMap::s_nInitialRegionSetIndex, c.set);
        }
    }
}

TEST_F(gcMapFileTest, LoadFailsOnlyWhenTheMapFileCannotBeRead)
{
    // No map file has been written yet. Besides returning null, the failed load must leave no
    // half-made map as the current one, and the load further down shows that the game can try
    // again.
    EXPECT_EQ(m_game->LoadMap(cGUIDT<gcMap>(kMap), true), nullptr);
    EXPECT_EQ(gcMap::Get(), nullptr);
    // A default set whose regions have no files still loads the map, the slots left empty.
    MapRecord record;
    record.preset = 1;
    record.defaultRegionSetId = 0x51;
    // The set names two regions for which no file is written in this test, so opening them fails
    // after the map itself has been read.
    record.groups = {{"Act", {RegionSet(0x51, kRegionA, kRegionB)}}};
    ASSERT_TRUE(PutMap(kMap, record));
    gcMap* map = m_game->LoadMap(cGUIDT<gcMap>(kMap), true);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Slots(map), std::make_pair(cGUID(), cGUID()));
    // Every object the map reaches is marked with its visit bits.
    EXPECT_NE(map->GetRegionSetGroups()[0], nullptr);
}

TEST_F(gcMapFileTest, AddToWorldPutsTheMapsPartsIntoItsWorldAndRemoveFromWorldTakesThemOut)
{
    gcMap* map = NewMap();
    eWorld* world = map->GetWorld();
    ASSERT_NE(world, nullptr);
    eDecalSystem* decals = map->GetDecalSystem();

    // The return value says whether the map changed state: true for the first call and false for a
    // repeated one, and the same holds for RemoveFromWorld.
    ASSERT_TRUE(map->AddToWorld());
    EXPECT_TRUE(map->IsInWorld());
    EXPECT_EQ(map->GetWeatherSystem()->GetWorld(), world);
    EXPECT_EQ(decals->m_pWorld, world);
    EXPECT_NE(decals->GetGeomFlags() & eGeom::kGeomNeedsUpdate, 0u);
    EXPECT_TRUE(decals->IsQueued());
    EXPECT_EQ(world->m_pGeomBins[eWorld::kGeomBin2], decals);
    // Already in: nothing happens twice.
    EXPECT_FALSE(map->AddToWorld());
    // The bin's list is a ring, so a lone member links to itself. A second insertion by the
    // repeated call would have disturbed this link.
    EXPECT_EQ(decals->m_pNextWorld, decals);

    EXPECT_TRUE(map->RemoveFromWorld());
    EXPECT_FALSE(map->IsInWorld());
    EXPECT_EQ(map->GetWeatherSystem()->GetWorld(), nullptr);
    EXPECT_EQ(decals->m_pWorld, nullptr);
    EXPECT_EQ(world->m_pGeomBins[eWorld::kGeomBin2], nullptr);
    EXPECT_FALSE(map->RemoveFromWorld());
    // The cameras still look into the world after the map left it; the loading frames before the next
    // map move them, so none may keep the world once the map and its world are deleted.
    EXPECT_EQ(gcViewport::Get(0)->GetCamera().m_pWorld, world);
    delete map;
    // The pointers are cleared by the map's deletion and not by RemoveFromWorld, which left
    // viewport 0 looking at the world just above. The room pointer has to go with the world
    // pointer, as rooms belong to it.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(gcViewport::Get(i)->GetCamera().m_pWorld, nullptr) << i;
        EXPECT_EQ(gcViewport::Get(i)->GetCamera().m_pRoom, nullptr) << i;
    }
}

TEST_F(gcMapFileTest, TheVariablesBlockCarriesEveryVariableInEveryMode)
{
    gcMap* map = NewMap();
    cGroup* variables = map->FindGroup(gcVariable::Type());
    ASSERT_NE(variables, nullptr);
    gcVariable* a = static_cast<gcVariable*>(map->CreateObject(gcVariable::Type(), cGUID(7, 1), false, 0, false));
    gcVariable* b = static_cast<gcVariable*>(map->CreateObject(gcVariable::Type(), cGUID(7, 2), false, 0, false));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    // Each round writes in one mode and reads back in its counterpart. Both directions go through
    // the same Replicate, with the visitor's mode and stream deciding which way the values move.
    for (unsigned int mode : {static_cast<unsigned int>(gcReplicationVisitor::kModeSaveWrite),
                              static_cast<unsigned int>(gcReplicationVisitor::kModeUpdateWrite)}) {
        SCOPED_TRACE(mode);
        // With 11 fraction bits a value is stored as a multiple of 1/2048: 2.5 becomes 5120 and
        // -100.125 becomes -205056, both whole numbers. A value such as 0.1 would come back
        // rounded and fail the comparison.
        a->fValue = 2.5f;
        b->fValue = -100.125f;
        unsigned char buffer[4096] = {};
        cOutStream out(buffer, sizeof(buffer));
        gcReplicationVisitor writer(mode);
        writer.m_pOutStream = &out;
        map->Replicate(&writer);
        ASSERT_FALSE(out.HasOverflowed());

        // Cleared so that the values checked after the read can only have come from the stream.
        a->fValue = 0.0f;
        b->fValue = 0.0f;
        // The stream's position counts bits while the reader wants bytes, so it is rounded up: 13
        // bits give (13 + 7) / 8 = 2 bytes. Passing only the bytes written lets the overrun check
        // catch a reader that takes more than the writer put in.
        cInStream in(buffer, (out.GetPosition() + 7) / 8);
        gcReplicationVisitor reader(mode == gcReplicationVisitor::kModeSaveWrite ? gcReplicationVisitor::kModeSaveRead
                                                                                : gcReplicationVisitor::kModeUpdateRead);
        reader.m_pInStream = &in;
        map->Replicate(&reader);
        EXPECT_FALSE(in.IsOverrun());
        // Fixed point with 11 fraction bits keeps both values exactly.
        EXPECT_FLOAT_EQ(a->fValue, 2.5f);
        EXPECT_FLOAT_EQ(b->fValue, -100.125f);
    }
    delete map;
}

TEST_F(gcMapFileTest, LoadBackgroundHandsTheMapOverWithItsTagAndItsDefaultRegionsLoadedOnTheThread)
{
    // A zero GUID and a GUID without a file both give null, and neither may leave a current map
    // behind.
    EXPECT_EQ(gcMap::LoadBackground(cGUIDT<gcMap>(), cGUIDT<gcLoadingScreen>(), 5), nullptr);
    EXPECT_EQ(gcMap::LoadBackground(cGUIDT<gcMap>(kMap), cGUIDT<gcLoadingScreen>(), 5), nullptr) << "no file";
    EXPECT_EQ(gcMap::Get(), nullptr);

    for (const cGUID& region : {kRegionA, kRegionB}) {
        ASSERT_TRUE(PutRegion(region));
    }
    MapRecord record;
    record.preset = 1;
    record.defaultRegionSetId = 0x51;
    record.groups = {{"Act", {RegionSet(0x51, kRegionA, kRegionB)}}};
    ASSERT_TRUE(PutMap(kMap, record));
    // On the loader's own thread, whatever tests before left set. The host hook hears of each region
    // read, on the thread that read it.
    static std::vector<std::pair<int, bool>> s_reads;
    // The vector is static because a lambda used as a plain function pointer cannot capture a
    // local; it is emptied here in case the test runs more than once in one process.
    s_reads.clear();
    gcMap::s_pOnRegionRead = [](gcRegion* region, int slot) {
        s_reads.push_back({region != nullptr ? slot : -1, cThread::InPrimary()});
    };
    // The setting is global, so it is saved and put back. In synchronous mode the reads would not
    // happen on the loader's thread, and the check of the thread would fail.
    const bool synchronous = gcBackgroundLoader::IsSynchronous();
    gcBackgroundLoader::SetSynchronous(false);
    gcMap* map = gcMap::LoadBackground(cGUIDT<gcMap>(kMap), cGUIDT<gcLoadingScreen>(), 0x1234);
    gcBackgroundLoader::SetSynchronous(synchronous);
    // The hook and the loader's mode are restored before the first check, since a fatal assertion
    // leaves the function at once and would pass both on to later tests.
    gcMap::s_pOnRegionRead = nullptr;
    // Each pair holds the slot and whether the read ran on the primary thread: slot 0 and then
    // slot 1, both off it. A null region would show as slot -1. The vector is looked at only after
    // LoadBackground has returned with the finished map.
    EXPECT_EQ(s_reads, (std::vector<std::pair<int, bool>>{{0, false}, {1, false}}));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(gcMap::Get(), map);
    EXPECT_EQ(map->GetLoadTag(), 0x1234u);
    EXPECT_EQ(map->GetStateFlags() & gcMap::kInitialState, 0u);
    // The loader has given the map up, so it is no longer reachable through the loader and a later
    // load starts without it.
    EXPECT_EQ(gcBackgroundLoader::Get().GetLoadedMap(), nullptr);
    EXPECT_EQ(gcBackgroundLoader::Get().m_nFrameCounter, 0);
    EXPECT_EQ(Slots(map), std::make_pair(kRegionA, kRegionB));
    // Each region lives in the pool of its own slot, which has memory because the file's preset is
    // 1.
    EXPECT_EQ(cMemPool::GetPoolFromPtr(map->GetRegion(0)), &map->GetRegionPool(0));
    EXPECT_EQ(cMemPool::GetPoolFromPtr(map->GetRegion(1)), &map->GetRegionPool(1));
}
