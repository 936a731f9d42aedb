// The background loader: which job a start runs, the game and map loads behind a loading screen,
// region and object jobs with the pools they lock, and the real thread while the main thread
// allocates from the same pools.

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "engine/render/video/eVideoPlatform.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcConfig.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/core/gcLoadingScreen.h"
#include "game/core/gcMap.h"
#include "game/core/gcMapHandshake.h"
#include "game/core/gcRegion.h"
#include "game/core/gcRegionSet.h"
#include "game/core/tests/GameCoreFixture.h"
#include "game/core/tests/LoaderHoldPoint.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntitySoundConfig.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcConstant.h"
#include "game/script/definitions/gcVariable.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "net/gcMsgLoadMap.h"
#include "net/gcNetGame.h"
#include "net/socket/nwSocket.h"
#include "platform/disc/DVDControl.h"
#include "platform/os/OSControl.h"
#include "tools/testsupport/EntityWriter.h"
#include "tools/testsupport/MapFileWriter.h"
#include "tools/testsupport/NetTestSupport.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using gctest::GuidText;
using gctest::Guid;

// What a loaded object saw while it was read.
struct tRead
{
    cGUID guid;
    bool mapLocked;
    bool slotLocked;
    std::thread::id thread;
};

// The pools whose locked mode the objects note.
cMemPool* s_pMapPool = nullptr;
cMemPool* s_pSlotPool = nullptr;
std::mutex s_mutex;
std::vector<tRead> s_reads;
std::vector<std::pair<cGUID, unsigned int>> s_visits;

bool Locked(const cMemPool* pool)
{
    return pool != nullptr && (pool->GetAllocator()->GetFlags() & cMemAllocator::kFlagThreadSafe) != 0;
}

// Skips the object's block and notes the read with the pools' locked mode and the reading thread.
bool NoteRead(cFile& file, const cGUID& guid)
{
    cReadBlock block(file, 1);
    block.Skip();
    std::lock_guard<std::mutex> guard(s_mutex);
    s_reads.push_back({guid, Locked(s_pMapPool), Locked(s_pSlotPool), std::this_thread::get_id()});
    return true;
}

} // namespace

// An object in a file of its own under the constant record, so that the map's constant group
// manages it: notes the pools' locked mode while it is read, and every reference visit.
class tLoaderObject : public gcConstant
{
    SNOW_TYPE(tLoaderObject)
public:
    explicit tLoaderObject(cBase* owner) : gcConstant(owner) {}
    bool Read(cFile& file, cMemPool*) override { return NoteRead(file, GetGUID()); }
    void VisitReferences(unsigned int flags, cBase*, VisitFunc, void*, unsigned int) override
    {
        std::lock_guard<std::mutex> guard(s_mutex);
        s_visits.emplace_back(GetGUID(), flags);
    }
};
SNOW_DEFINE_TYPE(tLoaderObject, gcConstant, 712, "LoaderObjects", "lob", cType::kFlagExternal)

// The same under the variable record: another type for the same GUIDs.
class tLoaderVariable : public gcVariable
{
    SNOW_TYPE(tLoaderVariable)
public:
    explicit tLoaderVariable(cBase* owner) : gcVariable(owner) {}
    bool Read(cFile& file, cMemPool*) override { return NoteRead(file, GetGUID()); }
};
SNOW_DEFINE_TYPE(tLoaderVariable, gcVariable, 713, "LoaderVariables", "lov", cType::kFlagExternal)

// A placed entity that meets the main thread once it is being read: the rest of its region is read
// while the main thread is known to be busy with entities of its own.
class tMeetingEntity : public gcEntity
{
    SNOW_TYPE(tMeetingEntity)
public:
    explicit tMeetingEntity(cBase* owner) : gcEntity(owner) {}
    bool Read(cFile& file, cMemPool* pool) override
    {
        gctest::HoldOnce();
        return gcEntity::Read(file, pool);
    }
};
SNOW_DEFINE_TYPE(tMeetingEntity, gcEntity, 714)

namespace {

using snowtools::ChunkFileWriter;
using snowtools::EmptyEvent;
using gctest::NullReference;
using gctest::LoadedReference;
using gctest::FactoryPart;

constexpr cGUID kGameGUID{1, 1};
constexpr cGUID kMapA{0x4D415000, 1};
constexpr cGUID kMapB{0x4D415000, 2};
constexpr cGUID kMapOther{0x4D415000, 7};
constexpr cGUID kStart{0x4D415000, 3};
constexpr cGUID kScreen1{0x4C530000, 1};
constexpr cGUID kScreen2{0x4C530000, 2};
constexpr cGUID kScreen3{0x4C530000, 3};
constexpr cGUID kDefaultScreen{0x4C530000, 9};
constexpr cGUID kRegion{0x52470000, 1};
constexpr cGUID kDialog{0x444C4700, 1};

// A game of version 34 with the given map list, per-map loading screens and default screen.
ChunkFileWriter GameFile(const std::vector<cGUID>& maps, const std::vector<cGUID>& screens)
{
    ChunkFileWriter w;
    w.BeginFile();
    gctest::ObjectHeader(w, "Game");
    w.BeginBlock(34);
    FactoryPart(w, "Game");
    w.U32(0);
    w.U32(static_cast<unsigned int>(maps.size()));
    for (const cGUID& g : maps) {
        Guid(w, g);
    }
    Guid(w, kStart);
    Guid(w, cGUID());
    Guid(w, kDefaultScreen);
    w.U32(static_cast<unsigned int>(screens.size()));
    for (const cGUID& g : screens) {
        Guid(w, g);
    }
    for (int i = 0; i < gcGame::kNumReferences; ++i) {
        NullReference(w);
        if (i == 2 || i == 3) {
            w.U32(0);
        }
    }
    gctest::SettingsBlock(w);
    for (int i = 0; i < gcGame::kNumEvents; ++i) {
        EmptyEvent(w);
    }
    w.U32(0);
    w.EndBlock();
    w.EndFile();
    return w;
}

// A loading screen naming a dialog (or none).
ChunkFileWriter ScreenFile(const cGUID& dialog)
{
    ChunkFileWriter w;
    w.BeginFile();
    gctest::ObjectHeader(w, "Screen");
    w.BeginBlock(2);
    FactoryPart(w, "Screen");
    w.U32(0);
    if (dialog == cGUID()) {
        NullReference(w);
    } else {
        LoadedReference(w, static_cast<int16_t>(gcUIDialog::kTypeId), dialog);
    }
    w.EndBlock();
    w.EndFile();
    return w;
}

// The region base part (version 6) named name, whose room-set reference loads object from its own
// file while it is read.
void RegionBasePart(ChunkFileWriter& w, const std::string& name, const cGUID& object)
{
    w.BeginBlock(6);
    FactoryPart(w, name);
    w.U32(0);
    LoadedReference(w, static_cast<int16_t>(tLoaderObject::Type()->GetTypeId()), object);
    NullReference(w);
    w.S32(0);
    w.EndBlock();
}

// A region whose room-set reference loads an object from its own file while the region is read.
ChunkFileWriter RegionFile(const cGUID& object)
{
    ChunkFileWriter w;
    w.BeginFile();
    gctest::ObjectHeader(w, "Region");
    w.BeginBlock(3);
    RegionBasePart(w, "Region", object);
    EmptyEvent(w);
    w.EndBlock();
    w.EndFile();
    return w;
}

// A map whose room-set reference loads an object from its own file while the map is read.
ChunkFileWriter MapFile(const cGUID& object)
{
    ChunkFileWriter w;
    w.BeginFile();
    gctest::ObjectHeader(w, "Map");
    RegionBasePart(w, "Map", object);
    w.EndFile();
    return w;
}

// The top folders of the files read since the log was cleared, in order, without repeats.
std::vector<std::string> FoldersRead()
{
    std::vector<std::string> folders;
    for (const platform::disc::ReadRequest& r : platform::disc::GetRequestLog()) {
        std::string path = r.path;
        if (!path.empty() && path[0] == '/') {
            path.erase(0, 1);
        }
        const std::string folder = path.substr(0, path.find('/'));
        if (folders.empty() || folders.back() != folder) {
            folders.push_back(folder);
        }
    }
    return folders;
}

std::vector<std::string> FilesRead()
{
    std::vector<std::string> files;
    for (const platform::disc::ReadRequest& r : platform::disc::GetRequestLog()) {
        if (files.empty() || files.back() != r.path) {
            files.push_back(r.path);
        }
    }
    return files;
}

gcMap::cObjectLoad Record(const cType* type, const cGUID& guid, unsigned int mask)
{
    gcMap::cObjectLoad record;
    record.pManagedType = type;
    record.guid = guid;
    record.nVisitMask = mask;
    return record;
}

} // namespace

class gcBackgroundLoaderTest : public GameCoreTest
{
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        tLoaderObject::Type();
        tLoaderVariable::Type();
        m_game = StartLoaderGame(m_gamePool);
        ASSERT_NE(m_game, nullptr);
        s_reads.clear();
        s_visits.clear();
        s_pMapPool = nullptr;
        s_pSlotPool = nullptr;
    }
    void TearDown() override
    {
        RestartLoader(true);
        gcUI::s_fullscreenUI.CloseAllDialogs();
        if (m_ownMap) {
            delete gcMap::Get();
        }
        s_pMapPool = nullptr;
        s_pSlotPool = nullptr;
        delete m_game;
        GameCoreTest::TearDown();
    }

    // A current map of the test's own in a pool whose allocator the test watches, with slotSize bytes
    // in region slot 0's pool.
    gcMap* MakeMap(unsigned int slotSize = 0x40000)
    {
        gcMap* map = new (&m_mapPool) gcMap(m_game);
        m_mapPool.SetOwner(map);
        map->SetGUID(kMapOther);
        cStaticMemPool& slot = map->GetRegionPool(0);
        slot.Allocator().AllocPoolMemory(slotSize, nullptr);
        slot.SetOwner(map);
        s_pMapPool = &m_mapPool;
        s_pSlotPool = &slot;
        m_ownMap = true;
        return map;
    }

    bool PutObject(const cType* type, const cGUID& guid)
    {
        return Put(std::string(type->GetDataDirectory()) + "/" + GuidText(guid) + "." + type->GetFileExtension(),
                   gctest::OneWordFile("Object"));
    }

    cStaticMemPool m_gamePool{"Game", 0x600000, 0};
    cDynamicMemPool m_mapPool{"Test Map", 0x100000, 0};
    gcGame* m_game = nullptr;
    bool m_ownMap = false;
};

TEST_F(gcBackgroundLoaderTest, AStartRunsTheFirstJobPresentOnlyNoJobFails)
{
    MakeMap();
    const cGUID object{0x4F420000, 1};
    ASSERT_TRUE(Put("Games/" + GuidText(kGameGUID) + ".gam", GameFile({kMapA}, {})));
    ASSERT_TRUE(Put("LoadingScreens/" + GuidText(kScreen1) + ".ls", ScreenFile(cGUID())));
    ASSERT_TRUE(Put("Regions/" + GuidText(kRegion) + ".rgn", RegionFile(cGUID(0x4F420000, 2))));
    ASSERT_TRUE(PutObject(tLoaderObject::Type(), object));
    ASSERT_TRUE(PutObject(tLoaderObject::Type(), cGUID(0x4F420000, 2)));

    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    const gcMap::cObjectLoad records[] = {Record(tLoaderObject::Type(), object, 0x200)};
    // Level 0 sets every job, level 1 every job but the game's, and so on. What each level reads
    // first is its own job's file (the map job finds no map file: nothing is read).
    const struct
    {
        std::vector<std::string> folders;
        bool failed;
    } kLevels[] = {
        {{"Games"}, false},
        {{"LoadingScreens"}, false},
        {{}, true},
        {{"Regions", "LoaderObjects"}, false},
        {{}, true},
        {{"LoaderObjects"}, false},
        {{}, true},
    };
    for (int level = 0; level < 7; ++level) {
        SCOPED_TRACE(level);
        if (gcMap::Get() == nullptr) {
            MakeMap();
        }
        loader.PreLoad();
        loader.SetGameLoad(level <= 0);
        loader.SetLoadingScreenJob(cGUIDT<gcLoadingScreen>(level <= 1 ? kScreen1 : cGUID()));
        loader.SetMapJob(cGUIDT<gcMap>(level <= 2 ? kMapA : cGUID()));
        loader.SetRegionJob(0, cGUIDT<gcRegion>(level <= 3 ? kRegion : cGUID()), 0);
        loader.SetStreamedCinematicJob(level <= 4 ? cGUID(0x5C, 1) : cGUID());
        loader.SetObjectJobs(records, level <= 5 ? 1 : 0);
        platform::disc::ClearRequestLog();
        loader.Start();
        EXPECT_EQ(FoldersRead(), kLevels[level].folders);
        EXPECT_EQ(loader.IsFailed(), kLevels[level].failed);
        // The jobs below the one that ran are left alone.
        EXPECT_EQ(loader.GetObjectJobCount(), level <= 5 ? 1 : 0);
        // The streamed-cinematic job takes its GUID when it runs.
        EXPECT_EQ(loader.GetStreamedCinematicJob().IsNull(), level >= 4);
        loader.OnExit();
        // The game job read the game; the loading-screen job made the current loading screen.
        if (level == 1) {
            EXPECT_NE(gcLoadingScreen::s_pLoadingScreen, nullptr);
            gcGame::DeleteLoadingScreen();
        }
    }
}

TEST_F(gcBackgroundLoaderTest, ARegionJobWithANegativeSlotIsSkippedNotFailed)
{
    MakeMap();
    ASSERT_TRUE(Put("Regions/" + GuidText(kRegion) + ".rgn", RegionFile(cGUID(0x4F420000, 2))));
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    const struct
    {
        int slot0;
        int slot1;
        bool failed;
        bool loaded0;
    } kCases[] = {
        {-1, -1, false, false}, // both skipped
        {-1, 0, false, false},  // job 1 has no GUID
        {0, -1, false, true},
        {2, -1, true, false}, // no such slot
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.slot0 << " " << c.slot1);
        loader.PreLoad();
        loader.SetRegionJob(0, cGUIDT<gcRegion>(kRegion), c.slot0);
        loader.SetRegionJob(1, cGUIDT<gcRegion>(), c.slot1);
        platform::disc::ClearRequestLog();
        loader.Start();
        EXPECT_EQ(loader.IsFailed(), c.failed);
        EXPECT_EQ(loader.GetLoadedRegion(0) != nullptr, c.loaded0);
        EXPECT_EQ(loader.GetLoadedRegion(1), nullptr);
        if (!c.loaded0) {
            EXPECT_TRUE(FoldersRead().empty());
        }
        loader.OnExit();
    }
    // A missing region file fails the job.
    loader.PreLoad();
    loader.SetRegionJob(1, cGUIDT<gcRegion>(cGUID(0x52470000, 5)), 0);
    loader.Start();
    EXPECT_TRUE(loader.IsFailed());
    EXPECT_EQ(loader.GetLoadedRegion(1), nullptr);
}

TEST_F(gcBackgroundLoaderTest, RegionAndObjectJobsLockTheirPoolsOnlyWhileTheyAllocate)
{
    gcMap* map = MakeMap();
    const cGUID inRegion{0x4F420000, 2};
    const cGUID object{0x4F420000, 3};
    ASSERT_TRUE(Put("Regions/" + GuidText(kRegion) + ".rgn", RegionFile(inRegion)));
    ASSERT_TRUE(PutObject(tLoaderObject::Type(), inRegion));
    ASSERT_TRUE(PutObject(tLoaderObject::Type(), object));
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();

    // The region: the map pool and the slot pool are locked while it reads.
    loader.PreLoad();
    loader.SetRegionJob(0, cGUIDT<gcRegion>(kRegion), 0);
    loader.Start();
    ASSERT_FALSE(loader.IsFailed());
    ASSERT_NE(loader.GetLoadedRegion(0), nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(loader.GetLoadedRegion(0)), &map->GetRegionPool(0));
    ASSERT_EQ(s_reads.size(), 1u);
    EXPECT_EQ(s_reads[0].guid, inRegion);
    EXPECT_TRUE(s_reads[0].mapLocked);
    EXPECT_TRUE(s_reads[0].slotLocked);
    EXPECT_FALSE(Locked(&m_mapPool));
    EXPECT_FALSE(Locked(&map->GetRegionPool(0)));

    // An object: the map pool alone.
    s_reads.clear();
    loader.PreLoad();
    const gcMap::cObjectLoad records[] = {Record(tLoaderObject::Type(), object, 0x400)};
    loader.SetObjectJobs(records, 1);
    loader.Start();
    EXPECT_FALSE(loader.IsFailed());
    ASSERT_EQ(s_reads.size(), 1u);
    EXPECT_TRUE(s_reads[0].mapLocked);
    EXPECT_FALSE(s_reads[0].slotLocked);
    EXPECT_FALSE(Locked(&m_mapPool));

    // A map job locks nothing: the game's map pool stays as it was throughout (what the map reads
    // notes it).
    const cGUID inMap{0x4F420000, 4};
    ASSERT_TRUE(Put("Maps/" + GuidText(kMapA) + ".map", MapFile(inMap)));
    ASSERT_TRUE(PutObject(tLoaderObject::Type(), inMap));
    s_reads.clear();
    loader.PreLoad();
    loader.SetMapJob(cGUIDT<gcMap>(kMapA));
    s_pMapPool = &m_game->GetMapPool();
    s_pSlotPool = nullptr;
    loader.Start();
    for (const tRead& read : s_reads) {
        EXPECT_FALSE(read.mapLocked);
    }
    EXPECT_FALSE(Locked(&m_game->GetMapPool()));
    m_ownMap = false;
}

TEST_F(gcBackgroundLoaderTest, RecordsOfOneObjectShareItAndEachVisitsWithItsMask)
{
    gcMap* map = MakeMap();
    const cGUID a{0x4F420000, 5};
    const cGUID b{0x10, 1};
    const cGUID missing{0x4F420000, 9};
    ASSERT_TRUE(PutObject(tLoaderObject::Type(), a));
    ASSERT_TRUE(PutObject(tLoaderObject::Type(), b));
    ASSERT_TRUE(PutObject(tLoaderVariable::Type(), a));
    gcMap::cObjectLoad records[] = {
        Record(tLoaderObject::Type(), a, 0x200),
        Record(tLoaderObject::Type(), b, 0x800),
        Record(tLoaderObject::Type(), missing, 0x200),
        Record(tLoaderObject::Type(), a, 0x400),
    };
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    EXPECT_FALSE(loader.LoadObjects(4, records));

    // The same type and GUID: read once, one object for both records.
    ASSERT_EQ(s_reads.size(), 2u);
    ASSERT_NE(records[0].pObject, nullptr);
    EXPECT_EQ(records[3].pObject, records[0].pObject);
    EXPECT_EQ(records[0].pObject->GetType(), tLoaderObject::Type());
    EXPECT_EQ(map->FindObject(tLoaderObject::Type(), a, false), records[0].pObject);
    ASSERT_NE(records[1].pObject, nullptr);
    // The missing one stays null and fails the job; the others still loaded.
    EXPECT_EQ(records[2].pObject, nullptr);

    std::vector<unsigned int> masksOfA;
    for (const auto& [guid, mask] : s_visits) {
        if (guid == a) {
            masksOfA.push_back(mask);
        }
    }
    std::sort(masksOfA.begin(), masksOfA.end());
    EXPECT_EQ(masksOfA, (std::vector<unsigned int>{0x200, 0x400}));

    // Already loaded: found, not read again, still visited; every record has an object. The same
    // GUID under another type is another object.
    s_reads.clear();
    s_visits.clear();
    gcMap::cObjectLoad again[] = {Record(tLoaderObject::Type(), b, 0x2000), Record(tLoaderVariable::Type(), a, 0x1000)};
    EXPECT_TRUE(loader.LoadObjects(2, again));
    EXPECT_EQ(again[0].pObject, records[1].pObject);
    ASSERT_NE(again[1].pObject, nullptr);
    EXPECT_NE(again[1].pObject, records[0].pObject);
    EXPECT_EQ(again[1].pObject->GetType(), tLoaderVariable::Type());
    ASSERT_EQ(s_reads.size(), 1u);
    EXPECT_EQ(s_reads[0].guid, a);
    ASSERT_GE(s_visits.size(), 1u);
    EXPECT_EQ(s_visits[0], std::make_pair(b, 0x2000u));
}

TEST_F(gcBackgroundLoaderTest, AnObjectJobOverAHundredRecordsLoadsTheFirstHundred)
{
    MakeMap();
    std::vector<gcMap::cObjectLoad> records;
    for (unsigned int i = 0; i < 101; ++i) {
        const cGUID guid{0x4F430000, 101 - i};
        ASSERT_TRUE(PutObject(tLoaderObject::Type(), guid));
        records.push_back(Record(tLoaderObject::Type(), guid, 0x200));
    }
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    EXPECT_TRUE(loader.LoadObjects(101, records.data()));
    for (int i = 0; i < 100; ++i) {
        EXPECT_NE(records[i].pObject, nullptr) << i;
    }
    EXPECT_EQ(records[100].pObject, nullptr);
    EXPECT_EQ(s_reads.size(), 100u);

    // The job itself holds a hundred.
    loader.PreLoad();
    loader.SetObjectJobs(records.data(), 101);
    EXPECT_EQ(loader.GetObjectJobCount(), 100);
}

TEST_F(gcBackgroundLoaderTest, TheMapLoadPicksItsLoadingScreen)
{
    ASSERT_TRUE(eVideoPlatform::Preinitialize());
    for (const cGUID& screen : {kScreen1, kScreen2, kScreen3, kDefaultScreen}) {
        ASSERT_TRUE(Put("LoadingScreens/" + GuidText(screen) + ".ls", ScreenFile(cGUID())));
    }
    const std::vector<cGUID> maps = {kMapA, cGUID(), kMapB};
    const struct
    {
        std::vector<cGUID> screens;
        cGUID map;
        cGUID given;
        bool cinematic;
        cGUID expected;
    } kCases[] = {
        {{kScreen1, kScreen2, kScreen3}, kMapB, cGUID(), false, kScreen3},
        {{kScreen1, kScreen2, kScreen3}, kMapA, cGUID(), false, kScreen1},
        {{kScreen1, kScreen2, kScreen3}, kMapOther, cGUID(), false, kDefaultScreen}, // not in the list
        {{kScreen1, kScreen2}, kMapA, cGUID(), false, kDefaultScreen},               // list too short
        {{kScreen1, kScreen2}, kMapB, cGUID(), false, kDefaultScreen},
        {{kScreen1, kScreen2, kScreen3}, kMapB, kScreen2, false, kScreen2}, // given
        {{kScreen1, kScreen2, kScreen3}, kMapB, kScreen2, true, cGUID()},   // "cinematic": none
    };
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.screens.size() << " " << GuidText(c.map) << " " << c.cinematic);
        ASSERT_TRUE(Put("Games/" + GuidText(kGameGUID) + ".gam", GameFile(maps, c.screens)));
        loader.LoadGame();
        ASSERT_FALSE(loader.IsFailed());
        ASSERT_EQ(m_game->GetMapLoadingScreens().GetSize(), static_cast<int>(c.screens.size()));
        m_game->m_nFlags = c.cinematic ? 1 : 0;
        platform::disc::ClearRequestLog();
        loader.Load(cGUIDT<gcMap>(c.map), cGUIDT<gcLoadingScreen>(c.given));
        std::vector<std::string> screens;
        for (const std::string& file : FilesRead()) {
            if (file.find("LoadingScreens") != std::string::npos) {
                screens.push_back(file);
            }
        }
        if (c.expected == cGUID()) {
            EXPECT_TRUE(screens.empty());
        } else {
            ASSERT_EQ(screens.size(), 1u);
            EXPECT_NE(screens[0].find(GuidText(c.expected)), std::string::npos) << screens[0];
        }
        // No map file: the map job failed, and the loading screen is gone again.
        EXPECT_TRUE(loader.IsFailed());
        EXPECT_EQ(gcLoadingScreen::s_pLoadingScreen, nullptr);
        EXPECT_EQ(loader.GetLoadingDialog(), nullptr);
    }
    eVideoPlatform::Uninitialize();
}

TEST_F(gcBackgroundLoaderTest, TheMapLoadShowsTheScreensDialogUntilTheLoadEndsThenClosesNothing)
{
    ASSERT_TRUE(eVideoPlatform::Preinitialize());
    ASSERT_TRUE(Put("Games/" + GuidText(kGameGUID) + ".gam", GameFile({kMapA}, {kScreen1})));
    ASSERT_TRUE(Put("LoadingScreens/" + GuidText(kScreen1) + ".ls", ScreenFile(kDialog)));
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.LoadGame();
    ASSERT_FALSE(loader.IsFailed());
    EXPECT_FALSE(loader.IsGameLoad());
    // The dialog lives in the game, where the loading screen's reference finds it.
    gcUIDialog dialog;
    cGroup* dialogs = m_game->FindGroup(cType::FromId(gcUIDialog::kTypeId));
    ASSERT_NE(dialogs, nullptr);
    ASSERT_TRUE(dialogs->AddObject(&dialog, kDialog, false, false));

    loader.Load(cGUIDT<gcMap>(kMapA), cGUIDT<gcLoadingScreen>());
    // Opened in the full-screen interface and run by the loop: one updated, undrawn frame.
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_EQ(dialog.m_nUpdates, 1);
    EXPECT_EQ(dialog.m_nDraws, 0);
    EXPECT_EQ(loader.GetLoadingDialog(), nullptr);
    gcUI::s_fullscreenUI.CloseDialog(&dialog, nullptr, nullptr, false);
    eVideoPlatform::Uninitialize();
}

TEST_F(gcBackgroundLoaderTest, TheGameLoadsBehindItsOwnLoadingScreenAndAMissingFileFails)
{
    ASSERT_TRUE(eVideoPlatform::Preinitialize());
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.LoadGame();
    EXPECT_TRUE(loader.IsFailed());
    EXPECT_FALSE(loader.IsGameLoad());

    ASSERT_TRUE(Put("Games/" + GuidText(kGameGUID) + ".gam", GameFile({kMapA, kMapB}, {})));
    ASSERT_TRUE(Put("LoadingScreens/" + GuidText(kGameGUID) + ".ls", ScreenFile(cGUID())));
    platform::disc::ClearRequestLog();
    loader.LoadGame();
    EXPECT_FALSE(loader.IsFailed());
    EXPECT_FALSE(loader.IsGameLoad());
    EXPECT_EQ(m_game->GetMaps().GetSize(), 2);
    // Its own loading screen first, then the game; the screen is gone afterwards.
    const std::vector<std::string> folders = FoldersRead();
    ASSERT_GE(folders.size(), 2u);
    EXPECT_EQ(folders[0], "LoadingScreens");
    EXPECT_EQ(folders[1], "Games");
    EXPECT_EQ(gcLoadingScreen::s_pLoadingScreen, nullptr);
    eVideoPlatform::Uninitialize();
}

TEST_F(gcBackgroundLoaderTest, TheThreadLoadsObjectsWhileTheMainThreadAllocatesFromTheSamePool)
{
    MakeMap();
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    gcBackgroundLoader::SetSynchronous(false);
    ASSERT_TRUE(loader.IsCreated());
    constexpr unsigned int kRounds = 3;
    constexpr unsigned int kPerRound = 40;
    for (unsigned int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        std::vector<gcMap::cObjectLoad> records;
        for (unsigned int i = 0; i < kPerRound; ++i) {
            const cGUID guid{0x4F440000 + round, i + 1};
            ASSERT_TRUE(PutObject(tLoaderObject::Type(), guid));
            records.push_back(Record(tLoaderObject::Type(), guid, 0x200));
        }
        loader.PreLoad();
        loader.SetObjectJobs(records.data(), static_cast<int>(records.size()));
        loader.Start();
        // The main thread keeps allocating from the map's pool, as a frame would.
        cMemAllocator* allocator = m_mapPool.GetAllocator();
        std::vector<void*> blocks;
        do {
            for (int i = 0; i < 16; ++i) {
                if (void* p = allocator->Malloc(48 + 16 * i, 8, "frame", __LINE__)) {
                    blocks.push_back(p);
                }
            }
            while (blocks.size() > 8) {
                allocator->Free(blocks.front());
                blocks.erase(blocks.begin());
            }
        } while (loader.IsRunning());
        for (void* p : blocks) {
            allocator->Free(p);
        }
        loader.WaitForFinish();
        EXPECT_FALSE(loader.IsFailed());
        for (int i = 0; i < loader.GetObjectJobCount(); ++i) {
            EXPECT_NE(loader.GetObjectJobs()[i].pObject, nullptr) << i;
        }
        EXPECT_FALSE(Locked(&m_mapPool));
    }
    // Read once each, on the loader's thread, under the map pool's lock.
    std::lock_guard<std::mutex> guard(s_mutex);
    ASSERT_EQ(s_reads.size(), kRounds * kPerRound);
    for (const tRead& read : s_reads) {
        EXPECT_NE(read.thread, std::this_thread::get_id());
        EXPECT_TRUE(read.mapLocked);
    }
}

TEST_F(gcBackgroundLoaderTest, AClientsHandshakeLeavesTheMapTheThreadBuildsAlone)
{
    // A client whose map the thread makes behind its loading screen, where the session's messages still arrive:
    // the host's request for the loaded state and its naming of the map find no ready map, answer nothing and do
    // not read the current map, which the thread sets meanwhile.
    const cGUID inMap{0x4F420000, 4};
    ASSERT_TRUE(Put("Maps/" + GuidText(kMapA) + ".map", MapFile(inMap)));
    ASSERT_TRUE(PutObject(tLoaderObject::Type(), inMap));
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    ASSERT_TRUE(snowtools::OpenGameSocket());
    const nwConnectionHandle server = snowtools::AddConnection();
    ASSERT_NE(server, 0u);
    gcNetGame::s_hClientConnection = server;
    int sent = 0;
    nwConnection::s_pSendObserver = [](const nwConnection&, nwConnection::nwSendMethod, const nwMsg&, int,
                                       void* count) { ++*static_cast<int*>(count); };
    nwConnection::s_pSendContext = &sent;
    gcMsgLoadMap named;
    named.m_map = kMapA;
    named.m_nLoadTag = 7;

    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    gcBackgroundLoader::SetSynchronous(false);
    loader.PreLoad();
    loader.SetMapJob(cGUIDT<gcMap>(kMapA));
    s_pMapPool = &m_game->GetMapPool();
    loader.Start();
    do {
        gcMapHandshake::OnRequestLoadedState(server);
        gcMapHandshake::OnLoadMap(named, server);
    } while (loader.IsRunning());
    loader.WaitForFinish();
    EXPECT_EQ(sent, 0);

    nwConnection::s_pSendObserver = nullptr;
    nwConnection::s_pSendContext = nullptr;
    gcNetGame::s_nFlags = 0;
    gcNetGame::s_hClientConnection = 0;
    snowtools::CloseGameSocket();
}

TEST_F(gcBackgroundLoaderTest, TheThreadLoadsARegionWhileTheMainThreadAllocatesFromTheMapPool)
{
    gcMap* map = MakeMap();
    ASSERT_TRUE(Put("Regions/" + GuidText(kRegion) + ".rgn", RegionFile(cGUID(0x4F420000, 2))));
    ASSERT_TRUE(PutObject(tLoaderObject::Type(), cGUID(0x4F420000, 2)));
    gcBackgroundLoader& loader = StartRegionJobOnThread(kRegion);
    cMemAllocator* allocator = m_mapPool.GetAllocator();
    int frames = 0;
    do {
        void* p = allocator->Malloc(256, 8, "frame", __LINE__);
        allocator->Free(p);
        ++frames;
    } while (loader.IsRunning());
    loader.WaitForFinish();
    EXPECT_FALSE(loader.IsFailed());
    ASSERT_NE(loader.GetLoadedRegion(0), nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(loader.GetLoadedRegion(0)), &map->GetRegionPool(0));
    EXPECT_GE(frames, 1);
}

namespace {

// The length of the all-entities ring; -1 when it does not come back within a bound.
int CountWorldEntities()
{
    int n = 0;
    const gcEntity* first = gcEntity::s_pFirstEntity;
    for (const gcEntity* e = first; e != nullptr; e = e->GetNextEntity()) {
        if (++n > 100000) {
            return -1;
        }
        if (e->GetNextEntity() == first) {
            return n;
        }
    }
    return first == nullptr ? 0 : -1;
}

TEST_F(gcBackgroundLoaderTest, PlacedEntitiesBuiltOnTheThreadJoinNoListWhileTheMainThreadAttachesAndDeletesItsOwn)
{
    gcMap* map = MakeMap(0x200000);
    // A template in the map with sound slots, so that the entities' reset builds emitters of their own.
    static constexpr cGUID kTemplate{0x54500000, 1};
    auto* tmpl = new (&m_mapPool) gcEntityTemplate(map);
    ASSERT_TRUE(tmpl->m_soundConfigs.SetSize(2));
    for (int i = 0; i < 2; ++i) {
        tmpl->m_soundConfigs[i] = new (&m_mapPool) gcEntitySoundConfig(tmpl);
    }
    ASSERT_TRUE(map->FindGroup(gcEntityTemplate::Type())->AddObject(tmpl, kTemplate, false, false));

    constexpr int kPlaced = 120;
    snowtools::RegionRecord region;
    region.groupRecords.resize(8);
    region.groupRecords[7].typeId = 141;
    for (int i = 0; i < kPlaced; ++i) {
        region.groupRecords[7].entries.push_back([i](ChunkFileWriter& w) {
            snowtools::RefData ref;
            ref.typeId = static_cast<int16_t>(i == 0 ? tMeetingEntity::Type()->GetTypeId() : 140);
            ref.high = 0x454E0000;
            ref.low = static_cast<uint32_t>(i + 1);
            ref.name = "Placed";
            ref.memorySize = 0x800;
            ref.load = true;
            ref.data = [](ChunkFileWriter& data) {
                snowtools::EntityData d;
                d.templateRef.type = snowtools::kEntityTemplateTypeId;
                d.templateRef.high = kTemplate.m_high;
                d.templateRef.low = kTemplate.m_low;
                d.model.hasColors = false;
                snowtools::WriteEntity(data, d);
            };
            snowtools::WriteRef(w, ref);
        });
    }
    ASSERT_TRUE(Put("Regions/" + GuidText(kRegion) + ".rgn", snowtools::RegionFile(region)));

    // Entities of the main thread's own, in the world and so in the rings the clean-up walks.
    cDynamicMemPool dynamicPool{"Dynamic", 0x80000, 0};
    std::vector<gcEntity*> kept;
    for (int i = 0; i < 8; ++i) {
        kept.push_back(new (&dynamicPool) gcEntity(nullptr));
        kept.back()->AddToWorld(nullptr);
    }
    // One frame's worth of churn: a dynamic entity attached below a kept one and deleted with its parent
    // still holding it, then one that loses its parent. Whether every clean-up cleared what it should.
    bool cleared = true;
    int round = 0;
    auto churn = [&] {
        gcEntity* parent = new (&dynamicPool) gcEntity(nullptr);
        gcEntity* child = new (&dynamicPool) gcEntity(nullptr);
        // Built from the template the placed entities' region marks with its visit bit meanwhile.
        parent->SetTemplate(tmpl);
        parent->Reset(&dynamicPool, false);
        child->Reset(&dynamicPool, false);
        parent->AddToWorld(nullptr);
        child->AddToWorld(nullptr);
        parent->AttachToParent(kept[round % kept.size()], -1, false);
        child->AttachToParent(parent, -1, false);
        cleared = cleared && child->GetParent() == parent && parent->GetFirstChild() == child;
        delete parent;
        cleared = cleared && child->GetParent() == nullptr && kept[round % kept.size()]->GetFirstChild() == nullptr;
        delete child;
        ++round;
    };

    gctest::tHoldPoint hold;
    hold.Arm();
    gcBackgroundLoader& loader = StartRegionJobOnThread(kRegion);
    // The loader waits inside its first entity until the main thread is churning; the main thread goes on
    // until the loader has built the rest.
    const bool met = hold.RunBeside(loader, churn);
    EXPECT_TRUE(met);
    EXPECT_TRUE(cleared) << "an attached entity kept a link to one deleted in round " << round;
    ASSERT_FALSE(loader.IsFailed());
    gcRegion* loaded = loader.GetLoadedRegion(0);
    ASSERT_NE(loaded, nullptr);

    // The placed entities are built whole and in no ring yet.
    std::vector<gcEntity*> placed;
    cGroup* group = loaded->FindGroup(gcEntity::Type());
    ASSERT_NE(group, nullptr);
    if (cObject* first = group->GetFirstObject()) {
        cObject* object = first;
        do {
            if (auto* entity = dcast<gcEntity*>(object)) {
                placed.push_back(entity);
            }
            object = object->GetNextInGroup();
        } while (object != first && object != nullptr && placed.size() <= kPlaced);
    }
    ASSERT_EQ(placed.size(), static_cast<std::size_t>(kPlaced));
    for (const gcEntity* entity : placed) {
        EXPECT_EQ(entity->GetEntityTemplate(), tmpl);
        EXPECT_EQ(entity->GetSoundCount(), 2);
        EXPECT_EQ(entity->GetNextEntity(), nullptr);
    }
    EXPECT_EQ(gcEntity::GetLiveCount(), static_cast<int>(kept.size()));
    EXPECT_EQ(CountWorldEntities(), static_cast<int>(kept.size()));

    // Added to the world on the main thread they join both rings, and deleting them all leaves none.
    for (gcEntity* entity : placed) {
        entity->AddToWorld(nullptr);
    }
    placed[1]->AttachToParent(placed[0], -1, false);
    EXPECT_EQ(gcEntity::GetLiveCount(), static_cast<int>(kept.size()) + kPlaced);
    EXPECT_EQ(CountWorldEntities(), static_cast<int>(kept.size()) + kPlaced);
    for (gcEntity* entity : kept) {
        delete entity;
    }
    loader.OnExit();
    loader.PreLoad();
    EXPECT_EQ(gcEntity::GetLiveCount(), 0);
    EXPECT_EQ(gcEntity::s_pFirstEntity, nullptr);
}

} // namespace

// ---- A loader whose thread the OS refused ----

namespace {

// A statement that counts its runs.
class tCountRuns : public gcAction
{
public:
    explicit tCountRuns(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        ++s_runs;
        return 1.0f;
    }
    static inline int s_runs = 0;
};

// What the child process found wrong, one bit each; 0 when the loads behaved.
enum : int
{
    kLoaderMadeEarlier = 1,
    kThreadCreated = 2,
    kGameLoadSucceeded = 4,
    kGameRead = 8,
    kRegionLoadRunsOn = 16,
    kRegionStartRaisedAgain = 32,
    kRegionInstalled = 64,
    kSetUpFailed = 128,
};

// Makes the loader, with its thread refused, and runs a game load and a single-region load on it.
int LoadsWithTheThreadRefused(const std::string& disc)
{
    if (gcBackgroundLoader::GetIfCreated() != nullptr) {
        return kLoaderMadeEarlier;
    }
    platform::os::FailNextThreadCreation();
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    gcBackgroundLoader::SetSynchronous(false);
    int faults = loader.IsCreated() ? kThreadCreated : 0;

    // The game's file is there: only the missing thread can fail the load.
    if (gcConfiguration::Create() == nullptr || !eVideoPlatform::Preinitialize() ||
        !GameFile({kMapA, kMapB}, {}).WriteFile(disc + "/Games/" + GuidText(kGameGUID) + ".gam")) {
        return kSetUpFailed;
    }
    {
        cStaticMemPool gamePool{"Game", 0x600000, 0};
        auto* game = static_cast<gcGame*>(gcGame::New(&gamePool, nullptr));
        loader.LoadGame();
        faults |= loader.IsFailed() ? 0 : kGameLoadSucceeded;
        faults |= game->GetMaps().GetSize() == 0 ? 0 : kGameRead;
        delete game;
    }
    eVideoPlatform::Uninitialize();

    // A single-region load: it starts its job once, sees it fail and ends.
    cDynamicMemPool mapPool{"Map", 0x80000, 0};
    auto* map = new (&mapPool) gcMap(nullptr, gcConfig::kPresetMapWithRegions);
    for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
        if (map->GetRegionPool(slot).GetAllocator()->GetMemory() == nullptr) {
            map->GetRegionPool(slot).GetAllocator()->AllocPoolMemory(0x20000, nullptr);
        }
    }
    const cGUIDT<gcRegion> regions[2] = {cGUIDT<gcRegion>(kRegion), cGUIDT<gcRegion>()};
    cBaseArrayT<gcRegionSetGroup*>& groups = map->GetRegionSetGroups();
    if (!groups.SetSize(1)) {
        return kSetUpFailed;
    }
    groups[0] = new (&mapPool) gcRegionSetGroup(map);
    if (!groups[0]->m_regionSets.SetSize(1)) {
        return kSetUpFailed;
    }
    groups[0]->m_regionSets[0] = new (&mapPool) gcRegionSet(groups[0]);
    groups[0]->m_regionSets[0]->m_firstRegion = regions[0];
    map->AddFlags(cObject::kFlagLoaded);
    map->SetStateFlags(0x1);
    gcEvent start(nullptr, "Start");
    start.GetStatements().Append(new (&mapPool) tCountRuns(&start));
    gcEvent::s_nEnableEvents = 1;
    tCountRuns::s_runs = 0;
    if (!map->LoadRegionsBackground(regions, &start, nullptr, false, false)) {
        return kSetUpFailed;
    }
    for (int frame = 0; frame < 30; ++frame) {
        map->HandleSingleRegionLoading();
    }
    faults |= (map->GetStateFlags() & gcMap::kRegionLoadRunning) == 0 && map->GetRegionRequestCount() == 0
                  ? 0
                  : kRegionLoadRunsOn;
    faults |= tCountRuns::s_runs == 1 ? 0 : kRegionStartRaisedAgain;
    faults |= map->GetRegionInSlot(0) == nullptr && map->GetRegionInSlot(1) == nullptr ? 0 : kRegionInstalled;
    map->UnloadAllRegions();
    delete map;
    loader.PreLoad();
    return faults;
}

class gcLoaderWithoutThreadTest : public GameCoreTest
{
};

TEST_F(gcLoaderWithoutThreadTest, AJobItsThreadCannotRunFailsOnceAndIsNotStartedAgain)
{
    // A child process that runs only this test: the loader is made there, under the refusal.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string disc = m_disc.Path();
    EXPECT_EXIT(std::exit(LoadsWithTheThreadRefused(disc)), ::testing::ExitedWithCode(0), "");
}

} // namespace
