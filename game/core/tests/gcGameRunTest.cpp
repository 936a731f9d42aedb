#include "core/files/cFileSystem.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/system/cCommandLine.h"
#include "core/system/cReset.h"
#include "core/text/cStringUtil.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/eMemCard.h"
#include "engine/platform/eUser.h"
#include "engine/platform/input/eInput.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/platform/media/eHomeButton.h"
#include "engine/platform/media/eMovie.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameCore.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/core/tests/EventNoteTest.h"
#include "game/core/tests/GameCoreFixture.h"
#include "game/core/tests/LoaderHoldPoint.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcAction.h"
#include "game/script/loading/gcDoLoadMap.h"
#include "game/script/loading/gcValMapLoading.h"
#include "game/script/players/gcInputActions.h"
#include "game/script/values/gcValControllerState.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "net/gcNetGame.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"
#include "platform/disc/DVD.h"
#include "platform/disc/DVDControl.h"
#include "platform/gx/GXControl.h"
#include "platform/movie/THPControl.h"
#include "platform/os/OSControl.h"
#include "platform/os/StandInRecord.h"
#include "platform/settings/SCControl.h"
#include "platform/vi/VI.h"
#include "platform/vi/VIControl.h"
#include "tools/testsupport/DialogWriter.h"
#include "tools/testsupport/MapFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using gctest::FactoryPart;
using snowtools::ChunkFileWriter;

constexpr cGUID kStart{0x4D415000, 1};
constexpr cGUID kOther{0x4D415000, 2};
constexpr const char* kGamePath = "Games/0000000100000001.gam";

// What the tests' statements and hooks saw, in order.
std::vector<std::string> s_log;

// A statement that notes its event's name and first argument.
class tNote : public gcAction
{
public:
    tNote(cBase* owner, const char* name) : gcAction(owner), m_pName(name) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        const gcEventStackData* data = gcEvent::GetCurStackData();
        s_log.push_back(std::string(m_pName) + " " + std::to_string(static_cast<int>(data->fArg[0])));
        return 1.0f;
    }
    const char* m_pName;
};

void Note(gcGame& game, gcGame::eEvent which)
{
    game.GetEvent(which).GetStatements().Append(new tNote(nullptr, gcGame::s_eventNames[which]));
}

// Runs once per frame of every loop that updates input: the keyboard's host feed.
std::function<void()> s_frame;
void Frame()
{
    if (s_frame) {
        s_frame();
    }
}

// The game's data: the two maps (other first), the start map, no loading screens, no references,
// two profiles and empty events. With a statement type, every event holds one statement of it; a
// camera effect, when given, is read from its own file of that type last.
ChunkFileWriter GameFile(uint32_t statementType = 0, int16_t effectType = -1, const cGUID& effect = cGUID())
{
    ChunkFileWriter w;
    w.BeginFile();
    gctest::ObjectHeader(w, "Game");
    w.BeginBlock(34);
    FactoryPart(w, "Game");
    w.U32(0); // group records
    w.U32(2);
    w.Guid(kOther.m_high, kOther.m_low);
    w.Guid(kStart.m_high, kStart.m_low);
    w.Guid(kStart.m_high, kStart.m_low);
    w.Guid(0, 0); // unused
    w.Guid(0, 0); // default loading screen
    w.U32(0);     // per-map loading screens
    for (int i = 0; i < gcGame::kNumReferences; ++i) {
        w.S16(-1);
        w.S16(0);
        if (i == gcGame::kRefCinematicVODialog || i == gcGame::kRefStreamedVODialog) {
            w.U32(0);
        }
    }
    // Settings: two profiles, three save-game slots, one capture, nothing else.
    w.BeginBlock(9);
    for (unsigned int value : {2u, 3u, 1u, 0u, 0u, 0u, 0u, 0u, 0u, 0u}) {
        w.U32(value);
    }
    w.S16(-1);
    w.S16(0);
    w.U32(0);
    w.S16(-1);
    w.S16(0);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.EndBlock();
    for (int i = 0; i < gcGame::kNumEvents; ++i) {
        if (statementType != 0) {
            WriteNotingEvent(w, statementType);
        } else {
            snowtools::EmptyEvent(w);
        }
    }
    if (effectType >= 0) {
        w.U32(1);
        gctest::LoadedReference(w, effectType, effect);
    } else {
        w.U32(0); // camera effects
    }
    w.EndBlock();
    w.EndFile();
    return w;
}

} // namespace

class gcGameRunTest : public GameCoreTest
{
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        ASSERT_NE(gcConfiguration::Create(), nullptr);
        platform::vi::Reset();
        platform::gx::Reset();
        platform::gx::SetRasterizing(false);
        platform::movie::Reset();
        // Flips wait for the (immediate) retrace, not for the clock, which tests may stop.
        platform::settings::SetEuRgb60Mode(1);
        platform::vi::SetTvFormat(VI_EURGB60);
        ASSERT_TRUE(eVideoPlatform::Preinitialize());
        ASSERT_TRUE(eInput::Initialize());
        eInputKeyboard::s_pHostFeed = Frame;
        eAudio::s_nAllPausedCount = 0;
        eHomeButton::s_nHomeButtonDisableCounter = 0;
        s_log.clear();
        s_frame = nullptr;
        s_sCommandLine = nullptr;
        gcGame::s_pOnGameLoaded = nullptr;
        gcBackgroundLoader::SetSynchronous(true);
        eUser::s_nUserChangedMask = 0;
        eUser::s_nSigninChangedMask = 0;
        for (cGUIDT<gcRegion>& region : gcMap::s_initialRegionsToLoad) {
            region = cGUIDT<gcRegion>();
        }
        gcMap::s_nInitialRegionSetGroup = -1;
        gcMap::s_nInitialRegionSetIndex = -1;
        ASSERT_TRUE(Put(kGamePath, GameFile()));
    }

    void TearDown() override
    {
        delete m_game;
        m_game = nullptr;
        delete gcGame::s_pGame;
        gcBackgroundLoader::SetSynchronous(false);
        gcGame::s_pOnGameLoaded = nullptr;
        gcGame::s_pOnLoopEnded = nullptr;
        s_sCommandLine = nullptr;
        s_frame = nullptr;
        eInputKeyboard::s_pHostFeed = nullptr;
        eMovie::SetDrawCallback(nullptr);
        eInput::Uninitialize();
        eVideoPlatform::Uninitialize();
        platform::os::SetManualClock(false);
        platform::os::RequestEndOfRun(false);
        platform::disc::ClearDriveScript();
        platform::movie::Reset();
        platform::settings::Reset();
        cFileSystem::s_errorNotify = nullptr;
        cFileSystem::s_errorDisplay = nullptr;
        nwNetwork::s_errorNotify = nullptr;
        nwNetwork::s_networkConnEst = nullptr;
        gcUI::s_fullscreenUI.CloseAllDialogs();
        gcEvent::s_nEnableEvents = 1;
        eUser::s_nUserChangedMask = 0;
        eUser::s_nSigninChangedMask = 0;
        GameCoreTest::TearDown();
    }

    // The game read from the disc on this thread, in a pool of the test's own.
    gcGame& LoadGame()
    {
        m_game = new (&m_gamePool) gcGame(nullptr);
        EXPECT_NE(m_game, nullptr);
        EXPECT_TRUE(m_game->Load());
        return *m_game;
    }

    static std::vector<std::string> Calls(const char* prefix)
    {
        std::vector<std::string> calls;
        for (const std::string& call : platform::GetCallRecord()) {
            if (call.rfind(prefix, 0) == 0) {
                calls.push_back(call);
            }
        }
        return calls;
    }

    cStaticMemPool m_gamePool{"Game", 0x600000, 0};
    gcGame* m_game = nullptr;
};

// ---- The game update and the network callbacks ----

TEST_F(gcGameRunTest, TheUpdateTurnsControllerAndConsoleUserChangesIntoEvents)
{
    gcGame& game = LoadGame();
    for (gcGame::eEvent event :
         {gcGame::kEventControllerChanged, gcGame::kEventControllerBatteryLow, gcGame::kEventConsoleUserChanged}) {
        Note(game, event);
    }
    struct Case
    {
        const char* what;
        std::function<void()> set;
        std::vector<std::string> fired;
    };
    const Case kCases[] = {
        {"a controller's presence changed",
         [] { eInputJoystick::s_state[2].m_presenceChanged = true; },
         {"OnControllerChanged 0"}},
        {"a controller's battery warning",
         [] {
             eInputJoystick::s_state[1].m_batteryWarningTime = cTimeValue(gcValControllerState::kBatteryWarningTicks);
         },
         {"OnControllerBatteryLow 0"}},
        {"users 1 and 3 changed",
         [] {
             eUser::s_nUserChangedMask = 0xA;
             eUser::s_nSigninChangedMask = 0x2F;
         },
         {"OnConsoleUserChanged 1", "OnConsoleUserChanged 3"}},
        {"nothing changed", [] {}, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        s_log.clear();
        for (eInputJoystick::eInputState& state : eInputJoystick::s_state) {
            state = eInputJoystick::eInputState();
        }
        c.set();
        game.Update(cTimeValue(0));
        EXPECT_EQ(s_log, c.fired);
    }
    // Each fired user's bit goes from both masks; the others stay.
    EXPECT_EQ(eUser::s_nUserChangedMask, 0);
    EXPECT_EQ(eUser::s_nSigninChangedMask, 0x25);

    // While the loader thread reads the game, its events are not touched.
    s_log.clear();
    eUser::s_nUserChangedMask = 0x1;
    gcBackgroundLoader::Get().SetGameLoad(true);
    game.Update(cTimeValue(0));
    gcBackgroundLoader::Get().SetGameLoad(false);
    EXPECT_TRUE(s_log.empty());
    EXPECT_EQ(eUser::s_nUserChangedMask, 0x1);
    for (eInputJoystick::eInputState& state : eInputJoystick::s_state) {
        state = eInputJoystick::eInputState();
    }
}

TEST_F(gcGameRunTest, TheNetworkCallbacksFireTheirEventsOnTheCurrentGame)
{
    // Without a game they do nothing.
    gcGame::NetworkError();
    gcGame::OnNetworkConnectionEstablished();
    gcGame& game = LoadGame();
    Note(game, gcGame::kEventNetworkError);
    Note(game, gcGame::kEventNetworkConnectionEstablished);
    gcGame::NetworkError();
    gcGame::OnNetworkConnectionEstablished();
    EXPECT_EQ(s_log, (std::vector<std::string>{"OnNetworkError 0", "OnNetworkConnectionEstablished 0"}));
}

// ---- Disc errors ----

namespace {
struct tDisplaySeen
{
    int calls = 0;
    int depth = 0;
    int maxDepth = 0;
    std::uint32_t clearColor = 0;
    std::uint64_t frames = 0;
    int paused = 0;
};
tDisplaySeen s_seen;
std::uint64_t s_framesBefore = 0;

void SeeDisplay()
{
    ++s_seen.calls;
    ++s_seen.depth;
    s_seen.maxDepth = std::max(s_seen.maxDepth, s_seen.depth);
    s_seen.clearColor = eVideo::s_nClearColor.GetColor();
    s_seen.frames = platform::gx::FrameCount() - s_framesBefore;
    s_seen.paused = eAudio::s_nAllPausedCount;
    // A disc error met while the handler runs does not nest.
    gcGame::FileSystemError(cFileSystem::kStatusCoverOpen);
    --s_seen.depth;
}
} // namespace

TEST_F(gcGameRunTest, WithoutAFileErrorDialogTheDisplayRunsOnBlackBetweenTwoBlankFramesEachSide)
{
    s_seen = tDisplaySeen();
    cFileSystem::s_errorDisplay = SeeDisplay;
    eVideo::SetClearColor4f(1.0f, 0.5f, 0.25f, 0.0f);
    const std::uint32_t colour = eVideo::s_nClearColor.GetColor();
    platform::disc::ScriptDriveStatus(DVD_STATE_COVER_OPEN, 3);
    platform::ClearCallRecord();
    s_framesBefore = platform::gx::FrameCount();

    gcGame::FileSystemError(cFileSystem::kStatusCoverOpen);

    EXPECT_GE(s_seen.calls, 1);
    EXPECT_EQ(s_seen.maxDepth, 1);
    EXPECT_EQ(s_seen.clearColor, 0xFF000000u);
    EXPECT_EQ(s_seen.frames, 2u);
    EXPECT_EQ(s_seen.paused, 1);
    EXPECT_EQ(platform::gx::FrameCount() - s_framesBefore, 4u);
    EXPECT_EQ(eVideo::s_nClearColor.GetColor(), colour);
    EXPECT_EQ(eAudio::s_nAllPausedCount, 0);
    EXPECT_EQ(Calls("eInputJoystick::StopRumble"), (std::vector<std::string>{"eInputJoystick::StopRumble(-1)"}));
    EXPECT_EQ(cFileSystem::GetFileStatus(), cFileSystem::kStatusReady);
}

TEST_F(gcGameRunTest, ADiscErrorDuringTheFileErrorDialogsFramesOpensNoSecondDialog)
{
    gcGame& game = LoadGame();
    gcUIDialog* dialog = new (&m_gamePool) gcUIDialog(&game);
    ASSERT_NE(dialog, nullptr);
    // In the instance table, so that a handle names it.
    dialog->SetGUID(cGUID(0x444C4700, 1));
    ASSERT_TRUE(cManager::Add(dialog));
    game.m_references[gcGame::kRefFileErrorDialog] = cHandle(dialog);
    ASSERT_EQ(gcUIDialog::FromHandle(game.m_references[gcGame::kRefFileErrorDialog]), dialog);
    // The loop's own OS updates meet the disc error again.
    cFileSystem::s_errorNotify = gcGame::FileSystemError;
    cFileSystem::s_errorDisplay = SeeDisplay;
    s_seen = tDisplaySeen();
    std::vector<int> open;
    s_frame = [&open, dialog] {
        open.push_back(gcUI::s_fullscreenUI.GetNumOpenDialogs());
        EXPECT_TRUE(dialog->IsOpen());
    };
    const std::uint32_t colour = eVideo::s_nClearColor.GetColor();
    platform::disc::ScriptDriveStatus(DVD_STATE_COVER_OPEN, 4);

    gcGame::FileSystemError(cFileSystem::kStatusCoverOpen);

    ASSERT_FALSE(open.empty());
    EXPECT_EQ(std::count(open.begin(), open.end(), 1), static_cast<long>(open.size()));
    EXPECT_GT(dialog->m_nUpdates, 0);
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_EQ(gcUI::s_fullscreenUI.GetNumOpenDialogs(), 0);
    // The dialog shows the error: no display, no black screen.
    EXPECT_EQ(s_seen.calls, 0);
    EXPECT_EQ(eVideo::s_nClearColor.GetColor(), colour);
    EXPECT_EQ(eAudio::s_nAllPausedCount, 0);
    EXPECT_EQ(cFileSystem::GetFileStatus(), cFileSystem::kStatusReady);
    s_frame = nullptr;
    delete dialog;
}

// ---- Movies ----

class gcGameMovieTest : public gcGameRunTest
{
protected:
    void SetUp() override
    {
        gcGameRunTest::SetUp();
        platform::os::SetManualClock(true);
        platform::os::SetTime(5000);
    }

    // The clock moves a sixtieth of a second per frame; the skip key goes down on frame pressFrame
    // (counted from the movie's first input update) and is held for holdFrames.
    void Play(int pressFrame, int holdFrames)
    {
        m_frame = 0;
        s_frame = [this, pressFrame, holdFrames] {
            platform::os::AdvanceTime(OSSecondsToTicks(1) / 60);
            const bool down = m_frame >= pressFrame && m_frame < pressFrame + holdFrames;
            // Key 1 is one of the keys behind the movie skip key.
            eInputKeyboard::s_state.m_keys[1].m_raw = down ? 255 : 0;
            ++m_frame;
        };
    }

    int m_frame = 0;
};

TEST_F(gcGameMovieTest, AMovieThatCannotOpenGivesZeroWithTheSoundsResumed)
{
    gcGame& game = LoadGame();
    EXPECT_EQ(game.PlayMovie("missing", true, nullptr, cHandle(), 0.0f), 0);
    EXPECT_EQ(eAudio::s_nAllPausedCount, 0);
    EXPECT_EQ(eHomeButton::s_nHomeButtonDisableCounter, 0);
}

TEST_F(gcGameMovieTest, NoSkipBeforeOneAndAHalfSecondsOrWhenNotSkippableALaterPressGivesTwo)
{
    gcGame& game = LoadGame();
    ASSERT_TRUE(m_disc.Write("Movies/intro.thp", [] {
        const std::vector<unsigned char> bytes = platform::movie::MovieFile(64, 32, 240);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }()));
    struct Case
    {
        const char* what;
        bool skippable;
        int pressFrame;
        int holdFrames;
        int result;
        int framesAtMost;
    };
    const Case kCases[] = {
        {"no press plays to the end", true, 1000, 1, 1, 1000},
        {"a press at one second", true, 60, 3, 1, 1000},
        {"a press held from one second on counts only as it goes down", true, 60, 1000, 1, 1000},
        {"a press at two seconds skips", true, 120, 3, 2, 125},
        {"a movie that cannot be skipped", false, 120, 3, 1, 1000},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Play(c.pressFrame, c.holdFrames);
        EXPECT_EQ(game.PlayMovie("intro", c.skippable, nullptr, cHandle(), 0.0f), c.result);
        EXPECT_LE(m_frame, c.framesAtMost);
        EXPECT_EQ(eAudio::s_nAllPausedCount, 0);
        EXPECT_EQ(eMovie::s_pDrawCallback, gcGame::OnMovieDraw);
        EXPECT_EQ(eHomeButton::s_nHomeButtonDisableCounter, 0);
    }
    s_frame = nullptr;
}

// ---- The game loop ----

namespace {
// The request and the game's state at the first frame the loop ran.
struct tFirstFrame
{
    bool seen = false;
    cGUID next;
    cGUID nextScreen;
    unsigned int tag = 0;
    cGUID regions[2];
    int group = 0;
    int set = 0;
    unsigned int flags = 0;
    bool callbacks = false;
};
} // namespace

class gcGameLoopTest : public gcGameRunTest
{
protected:
    // Runs the loop with the command line; at its first frame notes the request, then asks for
    // the start map, which cannot load and ends the loop.
    tFirstFrame RunLoop(gcGame& game, const char* commandLine)
    {
        m_line = std::string("snowvale ") + commandLine;
        s_sCommandLine = m_line.c_str();
        tFirstFrame first;
        s_frame = [&first, &game] {
            if (first.seen) {
                return;
            }
            first.seen = true;
            first.next = game.m_nextMap;
            first.nextScreen = game.m_nextLoadingScreen;
            first.tag = game.m_nMapLoadTag;
            first.regions[0] = gcMap::s_initialRegionsToLoad[0];
            first.regions[1] = gcMap::s_initialRegionsToLoad[1];
            first.group = gcMap::s_nInitialRegionSetGroup;
            first.set = gcMap::s_nInitialRegionSetIndex;
            first.flags = game.m_nFlags;
            first.callbacks = cFileSystem::s_errorNotify == gcGame::FileSystemError &&
                              nwNetwork::s_errorNotify == gcGame::NetworkError &&
                              nwNetwork::s_networkConnEst == gcGame::OnNetworkConnectionEstablished;
            game.m_nextMap = cGUIDT<gcMap>(kStart);
        };
        game.Loop();
        s_frame = nullptr;
        s_sCommandLine = nullptr;
        return first;
    }

    std::string m_line;
};

TEST_F(gcGameLoopTest, TheCommandLineChoosesTheFirstMapAndOnlyTheStartMapFiresOnGameStarted)
{
    gcGame& game = LoadGame();
    Note(game, gcGame::kEventGameStarted);
    struct Case
    {
        const char* line;
        cGUID map;
    };
    // The map list is {other, start}.
    const Case kCases[] = {
        {"", kStart},
        {"/map 1", kStart},
        {"/map 2", kStart},
        {"/map -1", kStart},
        {"/map 0", kOther},
        {"/connect host", kOther},
        {"/map 1 /connect host", kStart},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        s_log.clear();
        platform::ClearCallRecord();
        game.m_nMapLoadTag = 0;
        const tFirstFrame first = RunLoop(game, c.line);
        ASSERT_TRUE(first.seen);
        EXPECT_EQ(first.next, c.map);
        EXPECT_TRUE(first.nextScreen.IsNull());
        EXPECT_EQ(first.tag & 1u, 1u);
        EXPECT_TRUE(first.callbacks);
        const bool start = c.map == kStart;
        EXPECT_EQ(s_log, start ? std::vector<std::string>{"OnGameStarted 0"} : std::vector<std::string>{});
        EXPECT_EQ(Calls("gcGameSettings::ProfileList").size(), start ? 0u : 1u);
        // The start map cannot load: the loop ends, stops the network game and drops its callbacks.
        ASSERT_FALSE(Calls("gcNetGame::").empty());
        EXPECT_EQ(Calls("gcNetGame::").back(), "gcNetGame::Stop");
        EXPECT_EQ(cFileSystem::s_errorNotify, nullptr);
        EXPECT_EQ(nwNetwork::s_errorNotify, nullptr);
        EXPECT_EQ(nwNetwork::s_networkConnEst, nullptr);
    }
}

TEST_F(gcGameLoopTest, RegionsAndRegionSetsFromTheCommandLine)
{
    gcGame& game = LoadGame();
    constexpr cGUID kRegionA{0xA, 0xB};
    constexpr cGUID kRegionB{0xC0000000, 0xD};
    struct Case
    {
        const char* line;
        cGUID regions[2];
        int group;
        int set;
    };
    const Case kCases[] = {
        // Without a set the GUIDs are taken and the set statics keep their values.
        {"/region0 0000000A0000000B /region1 c00000000000000D", {kRegionA, kRegionB}, 7, 8},
        {"", {cGUID(), cGUID()}, 7, 8},
        // A set clears the GUIDs a region value gave.
        {"/region0 0000000A0000000B /regionSetGroup 3 /regionSet 0", {cGUID(), cGUID()}, 3, 0},
        {"/regionSet 2", {cGUID(), cGUID()}, -1, 2},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        gcMap::s_initialRegionsToLoad[0] = cGUIDT<gcRegion>(cGUID(1, 1));
        gcMap::s_initialRegionsToLoad[1] = cGUIDT<gcRegion>(cGUID(2, 2));
        gcMap::s_nInitialRegionSetGroup = 7;
        gcMap::s_nInitialRegionSetIndex = 8;
        const tFirstFrame first = RunLoop(game, c.line);
        ASSERT_TRUE(first.seen);
        EXPECT_EQ(first.regions[0], c.regions[0]);
        EXPECT_EQ(first.regions[1], c.regions[1]);
        EXPECT_EQ(first.group, c.group);
        EXPECT_EQ(first.set, c.set);
        EXPECT_EQ(first.flags & 1u, 0u);
    }
    // "cinematic" alone sets the switch.
    EXPECT_EQ(RunLoop(game, "/cinematic").flags & 1u, 1u);
}

TEST_F(gcGameLoopTest, StartedIntoAnotherMapTheNewestSavedProfileLoadsOnlyWhenOneWasFound)
{
    gcGame& game = LoadGame();
    gcGameSettings& settings = game.m_settings;
    ASSERT_EQ(settings.m_profiles.GetSize(), 2);
    ASSERT_NE(settings.m_profiles[1], nullptr);
    ASSERT_TRUE(eMemCard::Initialize());
    gcProfile& current = *settings.m_profiles[1];
    auto title = [](const gcProfile& profile) { return std::u16string(profile.m_firstTitle); };
    // Saved files carry the title "Saved"; the profiles in memory are set back to another one.
    auto saveFiles = [&] {
        for (gcProfile* profile : {&current, &settings.m_globalProfile}) {
            cStrCopy(profile->m_firstTitle, u"Saved");
            profile->Save(false, true, false);
            ASSERT_EQ(eMemCard::s_status, eMemCard::kStatusOK);
        }
    };
    struct Case
    {
        const char* what;
        int current;
        bool files;
        bool loaded;
    };
    // With no folder times there is no newest found profile (-1): the current profile loads its own
    // file by its own name.
    const Case kCases[] = {
        {"none found", 1, false, false},
        {"found, current entry exists", 1, true, true},
        {"current entry beyond the list", 2, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        if (c.files) {
            saveFiles();
        }
        for (gcProfile* profile : {&current, &settings.m_globalProfile}) {
            cStrCopy(profile->m_firstTitle, u"Memory");
        }
        settings.m_nCurrentProfile = c.current;
        gcPlayer::s_nDefaultController = 3;
        platform::ClearCallRecord();
        RunLoop(game, "/map 0");
        EXPECT_EQ(Calls("gcGameSettings::ProfileList").size(), 1u);
        EXPECT_EQ(settings.m_nFoundProfiles, c.files ? 1 : 0);
        EXPECT_EQ(title(current), c.loaded ? u"Saved" : u"Memory");
        EXPECT_EQ(title(settings.m_globalProfile), c.loaded ? u"Saved" : u"Memory");
        // No remote is present: controller 0.
        EXPECT_EQ(gcPlayer::s_nDefaultController, 0);
    }
}

namespace {
// What a loop over a map the disc lacks saw: the maps named as failed, the maps played, why the loop ended.
struct tMissingMap
{
    std::vector<cGUID> failed;
    std::vector<cGUID> played;
    std::vector<bool> ends;
};
tMissingMap s_missing;
} // namespace

class gcGameMissingMapTest : public gcGameLoopTest
{
protected:
    void SetUp() override
    {
        gcGameLoopTest::SetUp();
        s_missing = tMissingMap();
        gcGame::s_pOnMapLoadFailed = [](const cGUIDT<gcMap>& map) { s_missing.failed.push_back(map); };
        gcGame::s_pOnLoopEnded = [](bool startMapFailed) { s_missing.ends.push_back(startMapFailed); };
        // The first map frame ends the run.
        gcMap::s_pOnFrameDrawn = [](gcMap* map) {
            if (map != nullptr) {
                s_missing.played.push_back(map->GetGUID());
            }
            platform::os::RequestEndOfRun(true);
        };
    }

    void TearDown() override
    {
        gcGame::s_pOnMapLoadFailed = nullptr;
        gcMap::s_pOnFrameDrawn = nullptr;
        gcNetGame::s_nFlags = 0;
        gcGameLoopTest::TearDown();
    }

    // Runs the loop started into the map list's first entry, which the disc lacks; each loading frame notes the
    // request. A loop that keeps loading is ended after 50 loading frames.
    void RunIntoMissingMap(gcGame& game, const std::function<void(int frame)>& atFrame = nullptr)
    {
        s_sCommandLine = "snowvale /map 0";
        s_frame = [&] {
            m_requests.push_back({game.m_nextMap, game.m_nMapLoadTag});
            if (atFrame) {
                atFrame(static_cast<int>(m_requests.size()));
            }
            if (m_requests.size() == 50) {
                platform::os::RequestEndOfRun(true);
            }
        };
        game.Loop();
        s_frame = nullptr;
        s_sCommandLine = nullptr;
    }

    long Loads(const cGUID& map) const
    {
        return std::count_if(m_requests.begin(), m_requests.end(), [&](const auto& r) { return r.first == map; });
    }

    std::vector<std::pair<cGUID, unsigned int>> m_requests;
};

TEST_F(gcGameMissingMapTest, OfflineAMapThatCannotLoadIsNamedOnceAndTheStartMapPlaysInItsPlace)
{
    ASSERT_TRUE(Put("Maps/4D41500000000001.map", snowtools::MapFile(snowtools::MapRecord())));
    gcGame& game = LoadGame();
    struct Case
    {
        const char* what;
        bool replaced;
    };
    // The load's own frames may ask for the start map meanwhile (a server's request, a restore): then the start
    // map is tried, not taken for the map that failed.
    const Case kCases[] = {{"the game goes back to its start map", false},
                           {"the load's frames ask for the start map", true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        s_missing = tMissingMap();
        m_requests.clear();
        platform::os::RequestEndOfRun(false);
        constexpr unsigned int kReplacedTag = 0x2B;
        RunIntoMissingMap(game, [&](int frame) {
            if (c.replaced && frame == 1) {
                game.m_nextMap = cGUIDT<gcMap>(kStart);
                game.m_nMapLoadTag = kReplacedTag;
            }
        });
        EXPECT_EQ(s_missing.failed, std::vector<cGUID>{kOther});
        EXPECT_EQ(Loads(kOther), 1);
        EXPECT_EQ(s_missing.played, std::vector<cGUID>{kStart});
        EXPECT_EQ(s_missing.ends, std::vector<bool>{false});
        // A fresh request for the start map: an odd tag of its own.
        ASSERT_FALSE(m_requests.empty());
        EXPECT_EQ(m_requests.back().first, kStart);
        EXPECT_NE(m_requests.back().second, m_requests.front().second);
        EXPECT_EQ(m_requests.back().second & 1u, 1u);
        if (c.replaced) {
            EXPECT_EQ(m_requests.back().second, kReplacedTag);
        }
    }
}

TEST_F(gcGameMissingMapTest, OfflineWithoutItsStartMapTheGameEndsAfterTheMapThatFailed)
{
    gcGame& game = LoadGame();
    RunIntoMissingMap(game);
    EXPECT_EQ(s_missing.failed, std::vector<cGUID>{kOther});
    EXPECT_EQ(Loads(kOther), 1);
    EXPECT_EQ(Loads(kStart), 1);
    EXPECT_TRUE(s_missing.played.empty());
    EXPECT_EQ(s_missing.ends, std::vector<bool>{true});
}

TEST_F(gcGameMissingMapTest, AClientWaitsForItsServersNextRequestInsteadOfLoadingTheMapAgain)
{
    ASSERT_TRUE(Put("Maps/4D41500000000001.map", snowtools::MapFile(snowtools::MapRecord())));
    gcGame& game = LoadGame();
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    gcNetGame::s_nUpdateCalls = 0;
    // Waiting runs no loading frame: the run is ended from outside after a while.
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        platform::os::RequestEndOfRun(true);
    });
    RunIntoMissingMap(game);
    stopper.join();
    EXPECT_EQ(s_missing.failed, std::vector<cGUID>{kOther});
    EXPECT_EQ(Loads(kOther), 1);
    EXPECT_EQ(Loads(kStart), 0);
    EXPECT_TRUE(s_missing.played.empty());
    // The request stays the server's; the loop ran the network while it waited.
    EXPECT_EQ(game.m_nextMap, cGUIDT<gcMap>(kOther));
    EXPECT_GT(gcNetGame::s_nUpdateCalls, 1);
}

// ---- The game run ----

class gcGameRunLoopTest : public gcGameRunTest
{
protected:
    void SetUp() override
    {
        gcGameRunTest::SetUp();
        // The game is read on the loader thread.
        gcBackgroundLoader::SetSynchronous(false);
        s_games.clear();
        s_restarts = 0;
    }

    static void Loaded(gcGame* game)
    {
        const gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated();
        s_games.push_back({game == gcGame::s_pGame, cMemPool::GetPoolFromPtr(game) == &gcGame::s_gamePool,
                           gcGame::s_gamePool.GetAllocator()->GetUsedSize(), game->GetMaps().GetSize(),
                           loader != nullptr && !loader->IsGameLoad(), s_bAppRestarted,
                           loader != nullptr && !loader->IsRunning()});
        if (s_restarts > 0) {
            --s_restarts;
            cRestartApp(true);
        }
    }

    struct tLoaded
    {
        bool current;
        bool inGamePool;
        unsigned int used;
        int maps;
        bool loadDone;
        bool restarted;
        bool loaderStopped;
    };
    static inline std::vector<tLoaded> s_games;
    static inline int s_restarts = 0;
};

TEST_F(gcGameRunLoopTest, TheGameIsReadOnTheLoaderThreadThenLoopedUntilTheStartMapCannotLoad)
{
    gcGame::s_pOnGameLoaded = Loaded;
    gcGame::Run();
    ASSERT_EQ(s_games.size(), 1u);
    EXPECT_TRUE(s_games[0].current);
    EXPECT_TRUE(s_games[0].inGamePool);
    EXPECT_EQ(s_games[0].maps, 2);
    EXPECT_TRUE(s_games[0].loadDone);
    EXPECT_EQ(gcGame::s_pGame, nullptr);
    EXPECT_FALSE(s_bAppRestarted);
    EXPECT_EQ(Calls("gcNetGame::Stop").size(), 1u);
}

TEST_F(gcGameRunLoopTest, ARestartRequestRerunsWithANewGameInFreshPoolMemory)
{
    gcGame::s_pOnGameLoaded = Loaded;
    s_restarts = 1;
    gcGame::Run();
    ASSERT_EQ(s_games.size(), 2u);
    EXPECT_FALSE(s_games[0].restarted);
    EXPECT_TRUE(s_games[1].restarted);
    // The pool was reset between the runs: nothing of the first game is left in it.
    EXPECT_TRUE(s_games[1].inGamePool);
    EXPECT_EQ(s_games[1].used, s_games[0].used);
    EXPECT_FALSE(cIsAppRestarting());
    EXPECT_FALSE(s_bAppRestarted);
    EXPECT_EQ(gcGame::s_pGame, nullptr);
    EXPECT_EQ(Calls("gcNetGame::Stop").size(), 2u);
}

TEST_F(gcGameRunLoopTest, AnEndOfRunRequestDuringTheLoadStillWaitsForTheWholeGameThenEndsTheGameLoop)
{
    gcGame::s_pOnGameLoaded = Loaded;
    // The loading loop ends at its first OS update, long before the slow reads end; the game is
    // read to its end all the same.
    platform::disc::SetReadLatency(20000);
    platform::os::RequestEndOfRun(true);
    gcGame::Run();
    platform::os::RequestEndOfRun(false);
    platform::disc::SetReadLatency(0);
    ASSERT_EQ(s_games.size(), 1u);
    EXPECT_TRUE(s_games[0].loaderStopped);
    EXPECT_EQ(s_games[0].maps, 2);
    EXPECT_EQ(gcGame::s_pGame, nullptr);
    EXPECT_TRUE(Calls("gcMap::").empty()) << "no map is loaded once the run is to end";
    EXPECT_EQ(Calls("gcNetGame::Stop").size(), 1u);
}

TEST_F(gcGameRunLoopTest, AnEndOfRunRequestAfterAMapFrameUnwindsTheMapTheGameLoopAndTheRun)
{
    // The start map, with region preset 1 and one region in its default set.
    static constexpr cGUID kRegion{0x52474E00, 1};
    snowtools::MapRecord map;
    map.preset = 1;
    map.defaultRegionSetId = 1;
    map.groups = {{"Main", {gctest::RegionSet(1, kRegion)}}};
    ASSERT_TRUE(Put("Maps/4D41500000000001.map", snowtools::MapFile(map)));
    ASSERT_TRUE(Put("Regions/52474E0000000001.rgn", snowtools::RegionFile("Village")));

    struct tFrames
    {
        int drawn = 0;
        bool regionInSlot = false;
    };
    static tFrames s_frames;
    s_frames = {};
    gcMap::s_pOnFrameDrawn = [](gcMap* drawn) {
        s_frames.regionInSlot =
            drawn != nullptr && drawn->GetRegionInSlot(0) != nullptr && drawn->GetRegionInSlot(0)->GetGUID() == kRegion;
        if (++s_frames.drawn == 3) {
            platform::os::RequestEndOfRun(true);
        }
    };
    gcGame::s_pOnGameLoaded = Loaded;
    gcGame::Run();
    gcMap::s_pOnFrameDrawn = nullptr;
    platform::os::RequestEndOfRun(false);

    // Three frames, then the map, the game loop and the run ended, each once, and the map is gone.
    EXPECT_EQ(s_frames.drawn, 3);
    EXPECT_TRUE(s_frames.regionInSlot);
    ASSERT_EQ(s_games.size(), 1u);
    EXPECT_EQ(gcMap::Get(), nullptr);
    EXPECT_EQ(gcGame::s_pGame, nullptr);
    EXPECT_FALSE(gcBackgroundLoader::Get().IsRunning());
    EXPECT_EQ(gcBackgroundLoader::Get().GetLoadedMap(), nullptr);
    EXPECT_EQ(Calls("gcNetGame::Stop").size(), 1u);
    EXPECT_EQ(cFileSystem::s_errorNotify, nullptr);
}

TEST_F(gcGameRunLoopTest, TheLoopTellsItsEndOnceWithWhyAndASessionStoppedInPlayEndsNothing)
{
    static std::vector<bool> s_ends;
    static int s_drawn;
    static std::size_t s_endsAtStop;
    s_ends.clear();
    s_drawn = 0;
    s_endsAtStop = 99;
    gcGame::s_pOnLoopEnded = [](bool startMapFailed) { s_ends.push_back(startMapFailed); };

    // No start map on the disc: the loop ends because it cannot load it.
    gcGame::Run();
    EXPECT_EQ(s_ends, std::vector<bool>{true});

    // The start map's second frame stops the network session, as a script's network stop does; the map plays on
    // until the run is asked to end, and only then does the loop end.
    s_ends.clear();
    ASSERT_TRUE(Put("Maps/4D41500000000001.map", snowtools::MapFile(snowtools::MapRecord())));
    gcMap::s_pOnFrameDrawn = [](gcMap*) {
        if (++s_drawn == 2) {
            gcNetGame::Stop();
            s_endsAtStop = s_ends.size();
        }
        if (s_drawn == 4) {
            platform::os::RequestEndOfRun(true);
        }
    };
    gcGame::Run();
    gcMap::s_pOnFrameDrawn = nullptr;
    platform::os::RequestEndOfRun(false);
    EXPECT_EQ(s_endsAtStop, 0u);
    EXPECT_EQ(s_drawn, 4);
    EXPECT_EQ(s_ends, std::vector<bool>{false});
}

TEST_F(gcGameRunLoopTest, AGameThatCannotBeReadEndsTheRun)
{
    ASSERT_TRUE(Put(kGamePath, ChunkFileWriter()));
    gcGame::s_pOnGameLoaded = Loaded;
    gcGame::Run();
    EXPECT_TRUE(s_games.empty());
    EXPECT_EQ(gcGame::s_pGame, nullptr);
    EXPECT_TRUE(Calls("gcNetGame::").empty());
}

// ---- The game read against the loading frames ----

// A statement that notes the name of the event it runs in.
class tEventNote : public gcAction
{
    SNOW_TYPE(tEventNote)
public:
    explicit tEventNote(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        s_log.push_back(gcEvent::gcStack::s_pCurStackItem->pEvent->GetName());
        return 1.0f;
    }
};
SNOW_DEFINE_TYPE(tEventNote, gcAction, 738)

// A camera effect in a file of its own, the last thing the game reads before its reset: while a hold point is
// armed, its read holds the loader's thread there until the main thread releases it.
class tHeldEffect : public eCameraEffect
{
    SNOW_TYPE(tHeldEffect)
public:
    explicit tHeldEffect(cBase* owner) : eCameraEffect(owner) {}
    bool Read(cFile& file, cMemPool*) override
    {
        cReadBlock block(file, 1);
        block.Skip();
        gctest::HoldOnce();
        return true;
    }
};
SNOW_DEFINE_TYPE(tHeldEffect, eCameraEffect, 739, "HeldEffects", "hfx", cType::kFlagExternal)

namespace {

constexpr cGUID kHeldEffect{0x43460000, 1};
constexpr cGUID kLoadingDialog{0x444C4700, 1};
// The loading dialog's one control: slot 0, serial 1.
constexpr uint32_t kLoadingItem = 0x10000;

// The game's own loading screen, naming its dialog.
ChunkFileWriter LoadingScreenFile()
{
    ChunkFileWriter w;
    w.BeginFile();
    gctest::ObjectHeader(w, "Screen");
    w.BeginBlock(2);
    FactoryPart(w, "Screen");
    w.U32(0); // group records
    gctest::LoadedReference(w, static_cast<int16_t>(snowtools::kDialogTypeId), kLoadingDialog);
    w.EndBlock();
    w.EndFile();
    return w;
}

// The loading dialog: it pauses, and its one control, a group, takes the focus as the dialog opens.
ChunkFileWriter LoadingDialogFile()
{
    snowtools::WidgetGroupData item = snowtools::MakeWidgetGroup(1, 1, {}, kLoadingItem);
    item.widget.name = "Item";
    item.widget.flags =
        gcUIWidget::kFlagSizeDirty | gcUIWidget::kFlagEnabled | gcUIWidget::kFlagShown | gcUIWidget::kFlagFocusable;
    snowtools::DialogData dialog;
    dialog.name = "Loading";
    dialog.flags = gcUIDialog::kFlagFillsRect | gcUIDialog::kFlagPausesGame;
    dialog.numControls = 1;
    dialog.firstControl = kLoadingItem;
    dialog.root = snowtools::MakeWidgetGroup(1, 1, {{snowtools::WidgetGroup(item)}});
    ChunkFileWriter w;
    w.BeginFile();
    gctest::ObjectHeader(w, "Loading");
    snowtools::WriteDialogBlock(w, dialog);
    w.EndFile();
    return w;
}

// The devices a profile reset sets.
struct tDevices
{
    float movieVolume;
    bool rumble;
    long long playTime;
    bool operator==(const tDevices&) const = default;
};

} // namespace

// The game read on the loader's thread while the main thread runs the loading frames: every game event
// notes itself, the loading dialog pauses (the frames go on after the thread has ended until the test
// closes it) and player slot 0 has controller 0.
class gcGameReadTest : public gcGameRunLoopTest
{
protected:
    void SetUp() override
    {
        gcGameRunLoopTest::SetUp();
        tEventNote::Type();
        tHeldEffect::Type();
        ASSERT_TRUE(Put(kGamePath, GameFile(tEventNote::Type()->GetTypeId(),
                                            static_cast<int16_t>(tHeldEffect::Type()->GetTypeId()), kHeldEffect)));
        ASSERT_TRUE(Put("LoadingScreens/0000000100000001.ls", LoadingScreenFile()));
        ASSERT_TRUE(Put("Dialogs/" + gctest::GuidText(kLoadingDialog) + ".dlg", LoadingDialogFile()));
        ASSERT_TRUE(Put("HeldEffects/" + gctest::GuidText(kHeldEffect) + ".hfx", gctest::OneWordFile("Held")));
        // Events run, so that one run while the game is read would be noted.
        gcEvent::s_nEnableEvents = 1;
        gcPlayer::s_players = m_players;
        m_players[0].SetControllerId(0);
        s_pTest = this;
        gcGame::s_pOnGameLoaded = [](gcGame* game) { s_pTest->Loaded(game); };
        s_frame = [] { s_pTest->LoadingFrame(); };
    }
    void TearDown() override
    {
        gcPlayer::s_players = nullptr;
        s_pTest = nullptr;
        eMovie::s_fVolume = 1.0f;
        gcGameRunLoopTest::TearDown();
    }

    static tDevices Devices()
    {
        const gcPlayer* player = gcPlayer::Get(0);
        return {eMovie::s_fVolume, eInputJoystick::s_state[0].m_rumbleEnabled,
                player != nullptr ? static_cast<long long>(player->GetPlayTime()) : -1};
    }

    // One loading frame (its input update): while the thread reads, the loading dialog confirms and backs, the
    // HOME menu opens and closes, player slot 0 joins and scripts ask for the game's settings, map index, a map
    // change and the game's cursor; the frame that first finds the thread ended notes the devices and closes the
    // dialog.
    void LoadingFrame()
    {
        if (m_bLoaded) {
            return;
        }
        gcBackgroundLoader& loader = gcBackgroundLoader::Get();
        gcUIDialog* dialog = loader.GetLoadingDialog();
        if (loader.IsRunning()) {
            m_bFocused = m_bFocused || (dialog != nullptr && dialog->GetFocusedControl() != nullptr);
            if (dialog != nullptr) {
                gcEventParams params;
                dialog->HandleOnConfirm(params);
                dialog->HandleOnBack(params);
            }
            gcGameCoreOnSystemUI(1);
            gcGameCoreOnSystemUI(0);
            m_players[0].AssignController(0, true);
            m_bSettingsWhileRead = m_bSettingsWhileRead || gcGameSettings::Get() != nullptr;
            gcValMapLoading index(nullptr);
            index.m_nMode = gcValMapLoading::kMapIndex;
            index.m_bFlag = true;
            m_indexesWhileRead.push_back(index.Evaluate());
            gcDoLoadMap change(nullptr);
            change.m_nOperation = gcDoLoadMap::kChangeMap;
            change.m_map = cGUIDT<gcMap>(kOther);
            m_changesWhileRead.push_back(change.Evaluate());
            // The game's cursor: only a game that is whole is asked for it.
            gcDoMouseOp cursor(nullptr);
            cursor.m_nOp = gcDoMouseOp::kGameCursorSprite;
            cursor.Evaluate();
            if (m_hold.IsReached()) {
                // The thread waits inside the read, past the events: this frame overlapped it for certain.
                m_bOverlapped = true;
                m_hold.Release();
            }
        } else if (!m_bAfterRead) {
            m_bAfterRead = true;
            m_devicesAfterRead = Devices();
            m_bSettingsAfterRead = gcGameSettings::Get() != nullptr;
            if (dialog != nullptr) {
                gcUI::s_fullscreenUI.CloseDialog(dialog, nullptr, nullptr, false);
            }
        }
    }

    void Loaded(gcGame* game)
    {
        m_bLoaded = true;
        m_eventsDuringLoad = s_log;
        m_devicesLoaded = Devices();
        m_bSettingsLoaded = gcGameSettings::Get() == game->m_pSettings;
        m_nextMapLoaded = game->m_nextMap;
    }

    static inline gcGameReadTest* s_pTest = nullptr;
    gcPlayer m_players[gcPlayer::kMaxPlayers];
    // Armed, the held effect's read waits there for a loading frame.
    gctest::tHoldPoint m_hold;
    bool m_bLoaded = false;
    bool m_bFocused = false;
    bool m_bOverlapped = false;
    bool m_bSettingsWhileRead = false;
    std::vector<float> m_indexesWhileRead;
    std::vector<float> m_changesWhileRead;
    bool m_bAfterRead = false;
    bool m_bSettingsAfterRead = true;
    tDevices m_devicesAfterRead{};
    std::vector<std::string> m_eventsDuringLoad;
    tDevices m_devicesLoaded{};
    bool m_bSettingsLoaded = false;
    cGUIDT<gcMap> m_nextMapLoaded;
};

TEST_F(gcGameReadTest, NoGameEventRunsAndTheGamesDataAnswersAsForNoGameUntilTheReadHasEnded)
{
    m_hold.Arm();
    gcGame::Run();

    EXPECT_TRUE(m_bOverlapped) << "no loading frame ran while the thread was inside the read";
    EXPECT_TRUE(m_bFocused) << "the loading dialog never took the focus";
    // Focus, confirm, back, the HOME menu and a join ran no event of the game being read.
    EXPECT_EQ(m_eventsDuringLoad, std::vector<std::string>());
    EXPECT_FALSE(m_bSettingsWhileRead);
    // The thread has ended, but the game counts as being read until its loading screen is gone.
    EXPECT_FALSE(m_bSettingsAfterRead);
    // The start map's index answers as for a zero start map; a map change is refused and asks for nothing.
    EXPECT_EQ(m_indexesWhileRead, std::vector<float>(m_indexesWhileRead.size(), -1.0f));
    EXPECT_EQ(m_changesWhileRead, std::vector<float>(m_changesWhileRead.size(), 0.0f));
    EXPECT_TRUE(m_nextMapLoaded.IsNull());
    // Once read, the game is there with its settings, and its events run.
    EXPECT_TRUE(m_bSettingsLoaded);
    EXPECT_NE(std::find(s_log.begin(), s_log.end(), "OnGameStarted"), s_log.end()) << testing::PrintToString(s_log);
}

TEST_F(gcGameReadTest, TheProfileResetLeavesTheDevicesToTheMainThreadWhichResetsThemOnceTheGameIsRead)
{
    eMovie::s_fVolume = 0.25f;
    eInputJoystick::s_state[0].m_rumbleEnabled = false;
    m_players[0].SetPlayTime(cTimeValue(3000));
    const tDevices before{0.25f, false, 3000};
    gcGame::Run();

    ASSERT_TRUE(m_bAfterRead);
    EXPECT_EQ(m_devicesAfterRead, before) << "the loader's thread wrote a device";
    // The same end state as a reset on this thread: the movie at full volume, the profile's controller
    // rumbling again, no play time.
    EXPECT_EQ(m_devicesLoaded, (tDevices{1.0f, true, 0}));
}
