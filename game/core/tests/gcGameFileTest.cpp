/*
 * Builds game, map and loading-screen files in memory and checks what gcGame makes of them: its
 * lists, references, events and memory pools, and the map and loading screen it loads. The writers
 * in the unnamed namespace lay out each record field by field, so a test changes one value in
 * GameData and reads the result back. The fixture creates the configuration before the game,
 * because the game takes its pool sizes from it. ReadGame stores a file, reads it into the one
 * game object and reports where the read stopped. State carries over between reads in a test,
 * since the game, the current map and the current loading screen stay in place.
 */
#include "core/files/cCRC.h"
#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "engine/platform/audio/eSoundData.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/video/eGraphicsData.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcConfig.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcLoadingScreen.h"
#include "game/core/gcMap.h"
#include "game/core/tests/GameCoreFixture.h"
#include "game/script/core/gcAction.h"
#include "tools/testsupport/MapFileWriter.h"

#include <cstring>
#include <string>
#include <vector>

// A statement that carries a tag from its data, to tell which event got which data.
class tGameTag : public gcAction
{
    SNOW_TYPE(tGameTag)
public:
    explicit tGameTag(cBase* owner) : gcAction(owner) {}
    // Expects a version 1 block holding a single 32-bit tag, the layout EventRecord writes. Any
    // other version makes the read fail with m_tag still 0.
    bool Read(cFile& file, cMemPool*) override
    {
        cReadBlock block(file, 1);
        if (!block.CheckVersion(1)) {
            return false;
        }
        block.Read(m_tag);
        return true;
    }
    void AssignCopy(const cBase*) override {}
    unsigned int m_tag = 0;
};
SNOW_DEFINE_TYPE(tGameTag, gcAction, 726)

// A dialog: an external object of a class under the dialog record, so the dialog groups manage it.
class tGameDialog : public cObject
{
    SNOW_TYPE(tGameDialog)
public:
    explicit tGameDialog(cBase* owner) : cObject(owner) {}
    void AssignCopy(const cBase*) override {}
};
SNOW_DEFINE_TYPE(tGameDialog, gcGameTypeRecord<129>, 727, "Dialogs", "dlg", 0x5)

namespace {

using gctest::GuidText;
using gctest::Guid;

using snowtools::ChunkFileWriter;
using gctest::NullReference;
using gctest::LoadedReference;
using gctest::FactoryPart;
using gctest::SettingsBlock;

constexpr cGUID kMapA{0x4D415000, 1};
constexpr cGUID kMapB{0x4D415000, 2};
constexpr cGUID kStart{0x4D415000, 3};
// Written after the start map from version 31 on. It differs from the other GUIDs, so a reader
// that failed to pass over it would show it as the default loading screen.
constexpr cGUID kUnused{0x55000000, 9};
constexpr cGUID kScreen{0x4C530000, 1};
constexpr cGUID kScreen2{0x4C530000, 2};
constexpr cGUID kDialog{0x444C4700, 1};
// Follows the game block in the file. Reading this value right after the game shows that the read
// ended exactly at the block's end.
constexpr unsigned int kMarker = 0xC0FFEE02u;

// An event record with one tagged statement (tag 0: no statements).
void EventRecord(ChunkFileWriter& w, unsigned int tag)
{
    // The outer block of version 2 holds an inner block of version 1 with the statement count and
    // the statements, then two zero words. The calls to EndBlock must mirror this nesting, or the
    // records after it shift.
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.U32(tag != 0 ? 1 : 0);
    if (tag != 0) {
        // The statement goes in as an object of type tGameTag with block version 1, which is what
        // tGameTag::Read checks before it takes the tag.
        w.BeginObject(tGameTag::Type()->GetTypeId(), 1);
        w.U32(tag);
        w.EndBlock();
    }
    w.EndBlock();
    w.U32(0);
    w.U32(0);
    w.EndBlock();
}

// Positions (from 1) of the events in the file's order for a version.
std::vector<int> FileEventOrder(unsigned int version)
{
    // Position p stands for the event with index p - 1. The order is not sorted: 21 comes after
    // 24, and 35 before 34. Version 30 writes 31 events, leaving out 8, 14, 15 and 32; version 32
    // adds 8, version 33 adds 14 and 15, and version 34 adds 32 for 35 in all.
    std::vector<int> order = {1, 2, 3, 4, 5, 6, 7};
    if (version >= 32) {
        order.push_back(8);
    }
    for (int p : {9, 10, 11, 12, 13}) {
        order.push_back(p);
    }
    if (version >= 33) {
        order.push_back(14);
        order.push_back(15);
    }
    for (int p : {16, 17, 18, 19, 20, 22, 23, 24, 21, 25, 26, 27, 28, 29, 30, 31}) {
        order.push_back(p);
    }
    if (version == 34) {
        order.push_back(32);
    }
    for (int p : {33, 35, 34}) {
        order.push_back(p);
    }
    return order;
}

// Describes one game file; the defaults give a version 34 file that the game accepts. The zero
// GUID between the two maps and the repeated kScreen are deliberate list entries: both lists must
// keep their three entries, with neither blanks nor duplicates dropped.
struct GameData
{
    unsigned int version = 34;
    std::vector<cGUID> maps = {kMapA, cGUID(), kMapB};
    std::vector<cGUID> screens = {kScreen, kScreen2, kScreen};
    // Counts written instead of the real ones (0xFFFFFFFF: the real one).
    unsigned int mapCount = 0xFFFFFFFFu;
    // As with mapCount, another value changes just the written count and not the entries after it,
    // so a test can announce far more entries than the block holds.
    unsigned int screenCount = 0xFFFFFFFFu;
    // GameFile writes no camera records after this count, so any value but 0 promises data that is
    // not there.
    unsigned int cameraCount = 0;
    // Version 9 is read by the game; the test of refused settings writes 10.
    unsigned int settingsVersion = 9;
    // Reference records by data position: a type id (0: the null record) and the GUID it names.
    int16_t referenceTypes[gcGame::kNumReferences] = {};
    cGUID referenceGuids[gcGame::kNumReferences];
};

// Writes the fields in the order the game reads them: group records, maps, start map, loading
// screens, references, settings, events and the camera count. The game block lies inside the
// file's outer block, and the marker sits between the ends of the two.
ChunkFileWriter GameFile(const GameData& d)
{
    ChunkFileWriter w;
    w.BeginFile();
    gctest::ObjectHeader(w, "Game");
    w.BeginBlock(d.version);
    FactoryPart(w, "Game");
    w.U32(0); // group records
    w.U32(d.mapCount != 0xFFFFFFFFu ? d.mapCount : static_cast<unsigned int>(d.maps.size()));
    for (const cGUID& g : d.maps) {
        Guid(w, g);
    }
    Guid(w, kStart);
    // Version 30 lacks this GUID, so its default loading screen directly follows the start map.
    if (d.version >= 31) {
        Guid(w, kUnused);
    }
    Guid(w, kScreen);
    w.U32(d.screenCount != 0xFFFFFFFFu ? d.screenCount : static_cast<unsigned int>(d.screens.size()));
    for (const cGUID& g : d.screens) {
        Guid(w, g);
    }
    for (int i = 0; i < gcGame::kNumReferences; ++i) {
        if (d.referenceTypes[i] != 0) {
            LoadedReference(w, d.referenceTypes[i], d.referenceGuids[i]);
        } else {
            NullReference(w);
        }
        // References 2 and 3 each have an extra number behind them, 50 + 2 = 52 and 50 + 3 = 53.
        // The version test expects these as the cinematic and the streamed sub-index, so a swap
        // would show.
        if (i == 2 || i == 3) {
            w.U32(50 + i);
        }
    }
    SettingsBlock(w, d.settingsVersion);
    for (int position : FileEventOrder(d.version)) {
        // The tag is the event's position, which starts at 1. It is therefore never 0, and every
        // event written here gets exactly one statement.
        EventRecord(w, static_cast<unsigned int>(position));
    }
    w.U32(d.cameraCount);
    w.EndBlock();
    // Written after the game block is closed, so the game's own read must not consume it.
    w.U32(kMarker);
    w.EndFile();
    return w;
}

// A map file: its header carries the preset.
ChunkFileWriter MapFile(unsigned int preset)
{
    snowtools::MapRecord map;
    map.preset = preset;
    return snowtools::MapFile(map);
}

// A loading screen file: version 2 carries (no) group records, both carry the dialog.
ChunkFileWriter ScreenFile(unsigned int version, bool dialog)
{
    ChunkFileWriter w;
    w.BeginFile();
    gctest::ObjectHeader(w, "Screen");
    w.BeginBlock(version);
    FactoryPart(w, "Screen");
    if (version >= 2) {
        w.U32(0);
    }
    if (dialog) {
        LoadedReference(w, tGameDialog::Type()->GetTypeId(), kDialog);
    } else {
        NullReference(w);
    }
    w.EndBlock();
    w.EndFile();
    return w;
}

// Collects the tags in list order. The cast is unchecked, so the event may hold tGameTag
// statements only, which is all that EventRecord writes.
std::vector<unsigned int> Tags(const gcEvent& event)
{
    std::vector<unsigned int> tags;
    for (const gcExpression* e = event.GetStatements().GetHead(); e != nullptr; e = e->GetNext()) {
        tags.push_back(static_cast<const tGameTag*>(e)->m_tag);
    }
    return tags;
}

} // namespace

// Gives each test a configuration and a fresh game in a pool of its own. Tests may delete or
// replace m_game, but must leave it null or pointing to a live game, since TearDown deletes it.
class gcGameFileTest : public GameCoreTest
{
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        tGameTag::Type();
        tGameDialog::Type();
        // Must come before the game is made: a game constructed without a configuration gets pools
        // without memory.
        ASSERT_NE(gcConfiguration::Create(), nullptr);
        m_game = static_cast<gcGame*>(gcGame::New(&m_gamePool, nullptr));
        ASSERT_NE(m_game, nullptr);
    }
    void TearDown() override
    {
        delete m_game;
        // The slots are static and would carry pointers into the next test. They are just cleared,
        // not deleted, because the pool that held the objects can be a local of the finished test.
        for (gcStreamedCinematic*& streamed : gcStreamedCinematic::s_pStreamedCinematics) {
            streamed = nullptr;
        }
        GameCoreTest::TearDown();
    }

    // Reads the game from a file written by the test; whether the read succeeded and whether the
    // file was left at the game block's end.
    bool ReadGame(const ChunkFileWriter& file, bool* atEnd = nullptr)
    {
        EXPECT_TRUE(Put("Games/game.gam", file));
        cFile in;
        if (!in.Open("/Games/game.gam")) {
            return false;
        }
        bool ok = false;
        {
            // The extra scope ends the outer block before the file is closed, as the block works
            // on that file.
            cReadBlock outer(in, 1);
            cObject::cFileInfo info;
            // The object header comes before the game's block and has to be consumed first, or
            // m_game->Read would start on the wrong bytes.
            cObject::ReadHeader(in, &info);
            ok = m_game->Read(in, &m_gamePool);
            unsigned int marker = 0;
            // Read whether or not the game succeeded, because a refused game must also leave the
            // file at its block's end. The variable starts at 0, so a read that delivers nothing
            // cannot pass for the marker.
            in.Read(marker);
            if (atEnd != nullptr) {
                *atEnd = marker == kMarker;
            }
            outer.Skip();
        }
        in.Close(true);
        return ok;
    }

    // A member of the fixture, so it still exists when TearDown deletes the game placed in it.
    cStaticMemPool m_gamePool{"Game", 0x600000, 0};
    gcGame* m_game = nullptr;
};

TEST_F(gcGameFileTest, ConstructionMakesThePoolsInTableOrderOnTheConfiguredSizes)
{
    gcGame& game = *m_game;
    EXPECT_EQ(gcGame::s_pGame, &game);
    EXPECT_STREQ(game.GetName().Get(), "Game");
    EXPECT_EQ(game.GetGUID(), cGUID(1, 1));
    EXPECT_EQ(m_gamePool.GetOwner(), &game);

    struct Pool
    {
        cMemPool* pool;
        const char* name;
        unsigned int requested;
        unsigned int flags;
    };
    // Lists the pools in the order they must be linked. The requested sizes of the slots are half
    // of those of the loading pools: 0x30000 of 0x60000, and 15 * 18432 = 276480 of 30 * 18432 =
    // 552960 bytes.
    const Pool kPools[] = {
        {&game.GetGameVideoPool(), "Game Video", 0x200000, 0x2},
        {&game.GetGameAudioPool(), "Game Audio", 100 * 18432, 0x4},
        {&game.GetLoadingPool(), "Loading/Cinematic", 0x60000, 0},
        {&game.GetLoadingVideoPool(), "Loading/Cinematic Video", 0x60000, 0x2},
        {&game.GetLoadingAudioPool(), "Loading/Cinematic Audio", 30 * 18432, 0x4},
        {&game.GetCinematicPool(0), "Cinematic[0]", 0x30000, 0x10},
        {&game.GetCinematicPool(1), "Cinematic[1]", 0x30000, 0x10},
        {&game.GetCinematicVideoPool(0), "CinematicVideo[0]", 0x30000, 0x10},
        {&game.GetCinematicVideoPool(1), "CinematicVideo[1]", 0x30000, 0x10},
        {&game.GetCinematicAudioPool(0), "CinematicAudio[0]", 15 * 18432, 0x10},
        {&game.GetCinematicAudioPool(1), "CinematicAudio[1]", 15 * 18432, 0x10},
        {&game.GetMapPool(), "Map", 0, 0},
        {&game.GetMapAudioPool(), "Map Audio", 0, 0x4},
        {&game.GetMapVideoPool(), "Map Video", 0, 0x2},
        {&game.GetDynamicInstancesPool(), "Dynamic Instances", 0x60000, 0},
    };
    // Walks the linked pools alongside the table, starting at the first game pool. A pool made too
    // early, too late or in between breaks the match from that entry on.
    cMemPool* listed = kPools[0].pool;
    for (const Pool& p : kPools) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(listed, p.pool) << "made out of order";
        listed = listed->GetNext();
        EXPECT_STREQ(p.pool->GetName(), p.name);
        EXPECT_EQ(p.pool->GetNameHash(), cCRC::CalcBytes(p.name, std::strlen(p.name)));
        EXPECT_EQ(p.pool->GetAllocator()->GetRequestedSize(), p.requested);
        EXPECT_EQ(p.pool->GetAllocator()->GetFlags(), p.flags);
    }
    // Each slot's pools lie on halves of the loading pools, slot 1 right after slot 0.
    const struct
    {
        cMemPool* loading;
        cMemPool* slot0;
        cMemPool* slot1;
    } kSlots[] = {
        {&game.GetLoadingPool(), &game.GetCinematicPool(0), &game.GetCinematicPool(1)},
        {&game.GetLoadingVideoPool(), &game.GetCinematicVideoPool(0), &game.GetCinematicVideoPool(1)},
        {&game.GetLoadingAudioPool(), &game.GetCinematicAudioPool(0), &game.GetCinematicAudioPool(1)},
    };
    for (const auto& s : kSlots) {
        const cMemAllocator* loading = s.loading->GetAllocator();
        // Without this check, slots and loading pools that all lacked memory would compare equal
        // as null pointers.
        ASSERT_NE(loading->GetMemory(), nullptr);
        EXPECT_EQ(s.slot0->GetAllocator()->GetMemory(), loading->GetMemory());
        EXPECT_EQ(s.slot1->GetAllocator()->GetMemory(), loading->GetMemory() + s.slot0->GetAllocator()->GetActualSize());
        // The two halves must fill the loading pool exactly, with neither a gap nor an overrun.
        // Actual sizes are compared here, as these decide where slot 1 begins.
        EXPECT_EQ(s.slot0->GetAllocator()->GetActualSize() + s.slot1->GetAllocator()->GetActualSize(),
                  loading->GetActualSize());
    }

    // Owners and companion values.
    for (cMemPool* owned : {&game.GetGameVideoPool(), &game.GetGameAudioPool(), &game.GetDynamicInstancesPool()}) {
        EXPECT_EQ(owned->GetOwner(), &game) << owned->GetName();
    }
    // The loading pool has no owner until a loading screen is loaded into it; the screen then
    // becomes its owner.
    EXPECT_EQ(game.GetLoadingPool().GetOwner(), nullptr);
    const struct
    {
        cMemPool* pool;
        cMemPool* video;
        cMemPool* audio;
    } kValues[] = {
        {&m_gamePool, &game.GetGameVideoPool(), &game.GetGameAudioPool()},
        {&game.GetLoadingPool(), &game.GetLoadingVideoPool(), &game.GetLoadingAudioPool()},
        {&game.GetCinematicPool(0), &game.GetCinematicVideoPool(0), &game.GetCinematicAudioPool(0)},
        {&game.GetCinematicPool(1), &game.GetCinematicVideoPool(1), &game.GetCinematicAudioPool(1)},
    };
    // Each main pool stores the addresses of its video and audio companions under two fixed GUID
    // keys, so code that has just the main pool can find the other two.
    for (const auto& v : kValues) {
        void* value = nullptr;
        EXPECT_TRUE(v.pool->GetValue(cGUID(0x812D2B72u, 0xB1E8A1F9u), &value));
        EXPECT_EQ(value, v.video) << v.pool->GetName();
        EXPECT_TRUE(v.pool->GetValue(cGUID(0x912D2B72u, 0xB1E8A1FAu), &value));
        EXPECT_EQ(value, v.audio) << v.pool->GetName();
    }
    int count = 0;
    game.GetGroups(&count);
    EXPECT_EQ(count, 28);
}

TEST_F(gcGameFileTest, AGameWithoutAConfigurationHasPoolsWithoutMemory)
{
    // SetUp has already made a game with a configuration, so both go, the game first. The second
    // game is stored in m_game for TearDown to delete.
    delete m_game;
    delete gcConfiguration::s_pInstance;
    m_game = new gcGame(nullptr);
    EXPECT_EQ(m_game->GetGameVideoPool().GetAllocator()->GetMemory(), nullptr);
    EXPECT_EQ(m_game->GetCinematicPool(1).GetAllocator()->GetMemory(), nullptr);
    EXPECT_EQ(m_game->GetCinematicPool(1).GetAllocator()->GetActualSize(), 0u);
    EXPECT_EQ(m_game->GetDynamicInstancesPool().GetAllocator()->GetActualSize(), 0u);
}

TEST_F(gcGameFileTest, EachVersionReadsItsFieldsAndEventsInTheFilesOrder)
{
    // All versions are read into the same game object, so a list that grew instead of being
    // replaced would show more than three entries from the second round on.
    for (unsigned int version : {30u, 31u, 32u, 33u, 34u}) {
        SCOPED_TRACE(version);
        GameData data;
        data.version = version;
        bool atEnd = false;
        ASSERT_TRUE(ReadGame(GameFile(data), &atEnd));
        EXPECT_TRUE(atEnd);
        ASSERT_EQ(m_game->GetMaps().GetSize(), 3);
        EXPECT_EQ(m_game->GetMaps()[0], kMapA);
        EXPECT_EQ(m_game->GetMaps()[2], kMapB);
        EXPECT_EQ(m_game->GetStartMap(), kStart);
        // Version 30 has no GUID after the start map: the default loading screen comes right after.
        EXPECT_EQ(m_game->GetDefaultLoadingScreen(), kScreen);
        ASSERT_EQ(m_game->GetMapLoadingScreens().GetSize(), 3);
        EXPECT_EQ(m_game->GetMapLoadingScreens()[1], kScreen2);
        EXPECT_EQ(m_game->GetCinematicVOSubIndex(), 52u);
        EXPECT_EQ(m_game->GetStreamedVOSubIndex(), 53u);
        EXPECT_EQ(m_game->m_settings.m_profiles.GetSize(), 2);
        EXPECT_EQ(m_game->m_settings.m_saveGameHeaders.GetSize(), 3);

        // Indexed by position from 1, hence the extra element; entry 0 stays unused.
        std::vector<bool> written(gcGame::kNumEvents + 1, false);
        for (int p : FileEventOrder(version)) {
            written[static_cast<std::size_t>(p)] = true;
        }
        for (int i = 0; i < gcGame::kNumEvents; ++i) {
            // Event i must carry tag i + 1 wherever its record stood in the file. For example,
            // position 21 is written after 24 but must still end up in event 20, and an event the
            // version does not write must be empty.
            const gcEvent& event = m_game->GetEvent(static_cast<gcGame::eEvent>(i));
            const std::vector<unsigned int> expected =
                written[static_cast<std::size_t>(i + 1)] ? std::vector<unsigned int>{static_cast<unsigned int>(i + 1)}
                                                          : std::vector<unsigned int>{};
            EXPECT_EQ(Tags(event), expected) << event.GetName();
        }
        const bool v34 = version == 34;
        // This event's record exists in version 34 alone, which makes it position 32 in
        // FileEventOrder.
        EXPECT_EQ(Tags(m_game->GetEvent(gcGame::kEventNetworkConnectionEstablished)).size(), v34 ? 1u : 0u);
        // Empties the events so that the next round's tags are not mixed with those of this one.
        for (gcEvent& event : m_game->m_events) {
            event.GetStatements().DeleteExpressions();
        }
    }
    // Named: in version 30 these four stay empty.
    GameData data;
    // The loop above left the events empty, so whatever they hold now comes from this version 30
    // file.
    data.version = 30;
    ASSERT_TRUE(ReadGame(GameFile(data)));
    for (const char* name :
         {"OnControllerBatteryLow", "OnConsoleUserChanged", "OnConsoleUI", "OnNetworkConnectionEstablished"}) {
        for (const gcEvent& event : m_game->m_events) {
            if (std::strcmp(event.GetName(), name) == 0) {
                EXPECT_TRUE(event.GetStatements().IsEmpty()) << name;
            }
        }
    }
}

TEST_F(gcGameFileTest, OtherVersionsAndCountsTheBlockCannotHoldFailAtTheBlockEnd)
{
    // Fills both lists with three entries. Each case then shows how far its read got: a list still
    // at 3 was not replaced, while a list at 1 was.
    ASSERT_TRUE(ReadGame(GameFile(GameData())));
    struct Case
    {
        const char* what;
        GameData data;
        int maps;    // map list after the read
        int screens; // per-map loading screens after the read
    };
    GameData v29;
    v29.version = 29;
    GameData v35;
    v35.version = 35;
    GameData maps;
    maps.maps = {kMapB};
    // The count is refused before the map list changes, so both lists keep their earlier three
    // entries.
    maps.mapCount = 0x10000000u;
    GameData screens;
    screens.maps = {kMapB};
    screens.screens = {kScreen2};
    // The maps stand before this count and are already replaced when it is refused, which leaves
    // one map but still three screens.
    screens.screenCount = 0x7FFFFFFFu;
    GameData cameras;
    cameras.maps = {kMapB};
    cameras.screens = {kScreen2};
    // This count stands at the end of the block, so both lists have already been replaced by their
    // single entries when the read fails.
    cameras.cameraCount = 0x40000000u;
    const Case kCases[] = {
        {"version 29", v29, 3, 3},
        {"version 35", v35, 3, 3},
        {"map count", maps, 3, 3},
        {"loading-screen count", screens, 1, 3},
        {"camera-effect count", cameras, 1, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const unsigned int used = m_gamePool.GetAllocator()->GetUsedSize();
        bool atEnd = false;
        EXPECT_FALSE(ReadGame(GameFile(c.data), &atEnd));
        EXPECT_TRUE(atEnd);
        EXPECT_EQ(m_game->GetMaps().GetSize(), c.maps);
        EXPECT_EQ(m_game->GetMapLoadingScreens().GetSize(), c.screens);
        // The pool's use is compared only where both lists stayed as they were; in the other cases
        // the replaced lists may change it.
        if (c.maps == 3 && c.screens == 3) {
            EXPECT_EQ(m_gamePool.GetAllocator()->GetUsedSize(), used) << "a refused count allocated";
        }
        // Put the first state back.
        ASSERT_TRUE(ReadGame(GameFile(GameData())));
        for (gcEvent& event : m_game->m_events) {
            event.GetStatements().DeleteExpressions();
        }
    }
}

// Settings of another version are passed over: the game reads its events after them and succeeds.
TEST_F(gcGameFileTest, RefusedSettingsAreSkippedAndTheEventsAfterThemRead)
{
    GameData data;
    data.maps = {kMapB};
    // One above the version the game reads. The game must step over the whole settings block to
    // find the first event record.
    data.settingsVersion = 10;
    bool atEnd = false;
    EXPECT_TRUE(ReadGame(GameFile(data), &atEnd));
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(m_game->GetMaps().GetSize(), 1);
    // Counts the events that have at least one statement. The default file writes 35 of them, so a
    // misplaced start after the skipped settings would push the number down.
    int statements = 0;
    for (const gcEvent& event : m_game->m_events) {
        statements += event.GetStatements().IsEmpty() ? 0 : 1;
    }
    EXPECT_GT(statements, 30) << "every event read its own record";
}

TEST_F(gcGameFileTest, AMouseCursorNamingAnythingButASpriteLeavesTheGameWithoutOne)
{
    // The mouse draws whatever the cursor names as a sprite: a dialog there is refused, while a dialog
    // as the skip dialog is kept.
    constexpr cGUID kSprite{0x53505200, 1};
    GameData data;
    data.referenceTypes[gcGame::kRefCinematicSkipDialog] = static_cast<int16_t>(tGameDialog::Type()->GetTypeId());
    data.referenceGuids[gcGame::kRefCinematicSkipDialog] = kDialog;
    data.referenceTypes[gcGame::kRefMouseCursor] = static_cast<int16_t>(tGameDialog::Type()->GetTypeId());
    data.referenceGuids[gcGame::kRefMouseCursor] = kDialog;
    bool atEnd = false;
    ASSERT_TRUE(ReadGame(GameFile(data), &atEnd));
    EXPECT_TRUE(atEnd);
    EXPECT_NE(dcast<tGameDialog*>(static_cast<cBase*>(m_game->GetReference(gcGame::kRefCinematicSkipDialog))), nullptr);
    EXPECT_EQ(m_game->GetReference(gcGame::kRefMouseCursor), nullptr);
    // The typed handle is checked as well as the plain reference, since a refused cursor must not
    // be reachable through either.
    EXPECT_EQ(cHandleT<eSprite>(m_game->GetReferenceHandle(gcGame::kRefMouseCursor)).Get(), nullptr);

    // The same slot now names an eSprite, which shows that the refusal depends on the object's
    // class and not on the slot.
    data.referenceTypes[gcGame::kRefMouseCursor] = static_cast<int16_t>(eSprite::Type()->GetTypeId());
    data.referenceGuids[gcGame::kRefMouseCursor] = kSprite;
    ASSERT_TRUE(ReadGame(GameFile(data), &atEnd));
    EXPECT_TRUE(atEnd);
    EXPECT_NE(dcast<eSprite*>(static_cast<cBase*>(m_game->GetReference(gcGame::kRefMouseCursor))), nullptr);
}

TEST_F(gcGameFileTest, MapIndexOfAZeroGUIDIsMinusOneEvenWithAZeroEntry)
{
    ASSERT_TRUE(ReadGame(GameFile(GameData())));
    ASSERT_EQ(m_game->GetMaps()[1], cGUID());
    // The list holds kMapA, a zero GUID and kMapB at 0, 1 and 2. A plain search would return 1
    // here, but a zero GUID means no map. The start map also gives -1 below, as it is not in the
    // list.
    EXPECT_EQ(m_game->GetMapIndex(cGUIDT<gcMap>()), -1);
    EXPECT_EQ(m_game->GetMapIndex(cGUIDT<gcMap>(kMapA)), 0);
    EXPECT_EQ(m_game->GetMapIndex(cGUIDT<gcMap>(kMapB)), 2);
    EXPECT_EQ(m_game->GetMapIndex(cGUIDT<gcMap>(kStart)), -1);
}

TEST_F(gcGameFileTest, ReadingOutsideTheLoaderDeletesTheMapAndLoadingScreenTheGameLoadKeepsThem)
{
    ASSERT_TRUE(Put("Maps/" + GuidText(kMapA) + ".map", MapFile(0)));
    ASSERT_TRUE(Put("LoadingScreens/" + GuidText(kScreen) + ".ls", ScreenFile(2, false)));
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.PreLoad();
    // Set after PreLoad, because PreLoad ends a game load: the second PreLoad below is all that
    // changes before the read that deletes both objects.
    loader.SetGameLoad(true);
    ASSERT_NE(m_game->LoadMap(cGUIDT<gcMap>(kMapA), false), nullptr);
    ASSERT_NE(m_game->LoadLoadingScreen(cGUIDT<gcLoadingScreen>(kScreen)), nullptr);
    ASSERT_TRUE(ReadGame(GameFile(GameData())));
    EXPECT_NE(gcMap::Get(), nullptr);
    EXPECT_NE(gcLoadingScreen::s_pLoadingScreen, nullptr);
    loader.PreLoad();
    ASSERT_TRUE(ReadGame(GameFile(GameData())));
    EXPECT_EQ(gcMap::Get(), nullptr);
    EXPECT_EQ(gcLoadingScreen::s_pLoadingScreen, nullptr);
}

TEST_F(gcGameFileTest, LoadMapSizesTheMapPoolsByTheHeadersPreset)
{
    // The preset in the map's header picks the pool sizes. For preset 2 the map size is rounded
    // down to a multiple of 256: 132180 & ~255 = 516 * 256 = 132096.
    const struct
    {
        unsigned int preset;
        unsigned int map;
        unsigned int video;
        unsigned int audio;
    } kCases[] = {
        {0, 0x400000, 0xC00000, 1843200},
        {1, 0x340000, 0xC00000, 1843200},
        {2, 132180 & ~255u, 8192, 8192},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.preset);
        // A GUID of its own for each preset, so that every round loads a new map; asking for the
        // current one would leave the pools alone.
        const cGUID guid(0x4D415000, 0x10 + c.preset);
        ASSERT_TRUE(Put("Maps/" + GuidText(guid) + ".map", MapFile(c.preset)));
        EXPECT_EQ(gcMap::GetPreset(cGUIDT<gcMap>(guid)), static_cast<int>(c.preset));
        gcMap* map = m_game->LoadMap(cGUIDT<gcMap>(guid), false);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(gcMap::Get(), map);
        EXPECT_EQ(map->GetGUID(), guid);
        EXPECT_EQ(map->GetOwner(), m_game);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(map), &m_game->GetMapPool());
        EXPECT_EQ(m_game->GetMapPool().GetAllocator()->GetRequestedSize(), c.map);
        EXPECT_EQ(m_game->GetMapVideoPool().GetAllocator()->GetRequestedSize(), c.video);
        EXPECT_EQ(m_game->GetMapAudioPool().GetAllocator()->GetRequestedSize(), c.audio);
    }

    // Loading the current map again touches no pool.
    gcMap* current = gcMap::Get();
    // An extra block in the map pool makes a reset visible: the used size would drop if LoadMap
    // cleared the pool and read the map again.
    void* marker = m_game->GetMapPool().GetAllocator()->Malloc(64, 8, "marker", __LINE__);
    ASSERT_NE(marker, nullptr);
    const unsigned char* memory = m_game->GetMapPool().GetAllocator()->GetMemory();
    const unsigned int used = m_game->GetMapPool().GetAllocator()->GetUsedSize();
    EXPECT_EQ(m_game->LoadMap(cGUIDT<gcMap>(current->GetGUID()), false), current);
    EXPECT_EQ(m_game->GetMapPool().GetAllocator()->GetMemory(), memory);
    EXPECT_EQ(m_game->GetMapPool().GetAllocator()->GetUsedSize(), used);

    // A zero GUID gives nothing and keeps the map; a map without a file gives nothing, the old one gone.
    EXPECT_EQ(m_game->LoadMap(cGUIDT<gcMap>(), false), nullptr);
    EXPECT_EQ(gcMap::Get(), current);
    // Without a file there is no header to read, and the preset comes back as 0.
    EXPECT_EQ(gcMap::GetPreset(cGUIDT<gcMap>(kMapB)), 0);
    EXPECT_EQ(m_game->LoadMap(cGUIDT<gcMap>(kMapB), false), nullptr);
    EXPECT_EQ(gcMap::Get(), nullptr);
    // Called while no map is loaded, which DeleteMap has to accept.
    m_game->DeleteMap();
}

TEST_F(gcGameFileTest, LoadingAScreenResetsTheLoadingPoolsAndEmptiesTheCinematicSlotsEvenWhenItFails)
{
    cDynamicMemPool streamedPool("Streamed", 0x10000, 0);
    // The static index selects the slot in which a new streamed cinematic enters itself. It is set
    // before each construction and put back to 0 afterwards.
    gcStreamedCinematic::s_nStreamedCinematic = 0;
    new (&streamedPool) gcStreamedCinematic(nullptr);
    gcStreamedCinematic::s_nStreamedCinematic = 1;
    new (&streamedPool) gcStreamedCinematic(nullptr);
    gcStreamedCinematic::s_nStreamedCinematic = 0;
    ASSERT_NE(gcStreamedCinematic::s_pStreamedCinematics[0], nullptr);
    ASSERT_NE(gcStreamedCinematic::s_pStreamedCinematics[1], nullptr);
    // Puts data into the companion pools, so that a used size of 0 later proves they were reset
    // rather than never used.
    for (cMemPool* pool : {&m_game->GetLoadingVideoPool(), &m_game->GetLoadingAudioPool()}) {
        ASSERT_NE(pool->GetAllocator()->Malloc(256, 8, "data", __LINE__), nullptr);
    }

    // The load fails for want of a file, yet the slots and pools have been cleared by then.
    // Callers cannot count on a failed load leaving streamed cinematics alive.
    EXPECT_EQ(m_game->LoadLoadingScreen(cGUIDT<gcLoadingScreen>(kScreen)), nullptr) << "no file";
    EXPECT_EQ(gcStreamedCinematic::s_pStreamedCinematics[0], nullptr);
    EXPECT_EQ(gcStreamedCinematic::s_pStreamedCinematics[1], nullptr);
    EXPECT_EQ(gcLoadingScreen::s_pLoadingScreen, nullptr);
    EXPECT_EQ(m_game->GetLoadingVideoPool().GetAllocator()->GetUsedSize(), 0u);
    EXPECT_EQ(m_game->GetLoadingAudioPool().GetAllocator()->GetUsedSize(), 0u);
    for (int slot = 0; slot < gcGame::kNumCinematicSlots; ++slot) {
        for (cMemPool* pool : {&m_game->GetCinematicPool(slot), &m_game->GetCinematicVideoPool(slot),
                               &m_game->GetCinematicAudioPool(slot)}) {
            // The slot pools share memory with the loading pools, so they have to be inactive
            // while a loading screen may use that memory. The address lookup below then finds the
            // loading pool instead of slot 1.
            EXPECT_NE(pool->GetAllocator()->GetFlags() & cMemAllocator::kFlagInactive, 0u) << pool->GetName();
        }
    }
    // Addresses there now belong to the loading pool.
    EXPECT_EQ(cMemPool::GetPoolFromPtr(m_game->GetCinematicPool(1).GetAllocator()->GetMemory()),
              &m_game->GetLoadingPool());

    // A loading screen that loads: in the loading pool, owner of it and its companions, the game
    // its parent; asked again it is returned as it is.
    ASSERT_TRUE(Put("LoadingScreens/" + GuidText(kScreen) + ".ls", ScreenFile(2, false)));
    gcLoadingScreen* screen = m_game->LoadLoadingScreen(cGUIDT<gcLoadingScreen>(kScreen));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(gcLoadingScreen::s_pLoadingScreen, screen);
    EXPECT_EQ(screen->GetGUID(), kScreen);
    EXPECT_EQ(screen->GetOwner(), m_game);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(screen), &m_game->GetLoadingPool());
    EXPECT_EQ(m_game->GetLoadingPool().GetOwner(), screen);
    EXPECT_EQ(m_game->GetLoadingVideoPool().GetOwner(), screen);
    EXPECT_EQ(m_game->GetLoadingAudioPool().GetOwner(), screen);
    EXPECT_EQ(m_game->LoadLoadingScreen(cGUIDT<gcLoadingScreen>(kScreen)), screen);
    EXPECT_EQ(m_game->LoadLoadingScreen(cGUIDT<gcLoadingScreen>()), nullptr);
    gcGame::DeleteLoadingScreen();
    EXPECT_EQ(gcLoadingScreen::s_pLoadingScreen, nullptr);
    // Deleting the screen must also clear the pool's owner, which would otherwise point to a
    // deleted object.
    EXPECT_EQ(m_game->GetLoadingPool().GetOwner(), nullptr);
}

TEST_F(gcGameFileTest, AVersionOneScreenResolvesItsDialogThroughTheGameTheGamesOwnOnlyWithinItself)
{
    cGroup* dialogs = m_game->FindGroup(tGameDialog::Type());
    ASSERT_NE(dialogs, nullptr);
    // Placed in the game's group under the GUID that the screen files name, so that a reference
    // resolved through the game finds this very object.
    tGameDialog* dialog = new (&m_gamePool) tGameDialog(nullptr);
    ASSERT_TRUE(dialogs->AddObject(dialog, kDialog, false, false));

    ASSERT_TRUE(Put("LoadingScreens/" + GuidText(kScreen) + ".ls", ScreenFile(1, true)));
    gcLoadingScreen* screen = m_game->LoadLoadingScreen(cGUIDT<gcLoadingScreen>(kScreen));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetDialog().Get(), dialog);

    // The game's own loading screen has no parent: the reference makes a dialog of its own.
    ASSERT_TRUE(Put("LoadingScreens/" + GuidText(cGUID(1, 1)) + ".ls", ScreenFile(1, true)));
    // The GUID (1, 1) is also the game's own. A screen loaded under it gets no owner, so its
    // lookup cannot reach the dialog in the game's group.
    gcLoadingScreen* own = m_game->LoadLoadingScreen(cGUIDT<gcLoadingScreen>(cGUID(1, 1)));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetOwner(), nullptr);
    const cObject* ownDialog = own->GetDialog().Get();
    EXPECT_NE(ownDialog, dialog);
    // The screen may end up with no dialog at all; if it has one, that dialog must lie in the
    // loading pool.
    if (ownDialog != nullptr) {
        EXPECT_EQ(cMemPool::GetPoolFromPtr(ownDialog), &m_game->GetLoadingPool());
    }

    // A block of another version fails and leaves no loading screen.
    ASSERT_TRUE(Put("LoadingScreens/" + GuidText(kScreen2) + ".ls", ScreenFile(3, true)));
    EXPECT_EQ(m_game->LoadLoadingScreen(cGUIDT<gcLoadingScreen>(kScreen2)), nullptr);
    EXPECT_EQ(gcLoadingScreen::s_pLoadingScreen, nullptr);
}

TEST_F(gcGameFileTest, DeletingTheGameDeletesItsMapAndLoadingScreen)
{
    ASSERT_TRUE(Put("Maps/" + GuidText(kMapA) + ".map", MapFile(1)));
    ASSERT_TRUE(Put("LoadingScreens/" + GuidText(kScreen) + ".ls", ScreenFile(2, false)));
    ASSERT_NE(m_game->LoadMap(cGUIDT<gcMap>(kMapA), false), nullptr);
    ASSERT_NE(m_game->LoadLoadingScreen(cGUIDT<gcLoadingScreen>(kScreen)), nullptr);
    delete m_game;
    // Cleared because TearDown deletes m_game again, and deleting a null pointer does nothing.
    m_game = nullptr;
    EXPECT_EQ(gcGame::s_pGame, nullptr);
    EXPECT_EQ(gcMap::Get(), nullptr);
    EXPECT_EQ(gcLoadingScreen::s_pLoadingScreen, nullptr);
    // Its pool outlives it: nothing there leads to the game or its pools any more.
    EXPECT_EQ(m_gamePool.GetOwner(), nullptr);
    // Starts as its own address, a value that is not null, so the null checked below can only have
    // been written by GetValue.
    void* video = &video;
    m_gamePool.GetValue(cGUID(0x812D2B72u, 0xB1E8A1F9u), &video);
    EXPECT_EQ(video, nullptr);
}
