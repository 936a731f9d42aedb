// The map's run: its start, the update's steps and what holds the world, the pause under dialogs,
// the end, and the wait for the map's own loads.

#include "core/memory/cMemPool.h"
#include "core/objects/eConfigBase.h"
#include "core/system/cCommandLine.h"
#include "core/system/cRand.h"
#include "engine/physics/ePhysics.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/input/eInput.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicEvent.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcCamera.h"
#include "game/core/content/gcTimer.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcConfig.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcMap.h"
#include "game/core/gcRegion.h"
#include "game/core/tests/GameCoreFixture.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/saves/gcDoSaveGameOp.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcViewport.h"
#include "net/gcMsgLoadMap.h"
#include "net/gcMsgLoadedState.h"
#include "net/gcMsgRequestPlayerId.h"
#include "net/gcMsgRequestLoadedState.h"
#include "net/gcNetGame.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"
#include "platform/os/OSControl.h"
#include "platform/os/StandInRecord.h"
#include "tools/testsupport/NetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using gctest::WithLongEvent;

// What ran, in order: the stand-ins' recorded calls and the tests' statements.
std::vector<std::string> s_log;
// Called with each recorded call name; lets a test look at the state at that point.
std::function<void(const std::string&)> s_onCall;
// Runs inside every input read of a frame, after the remotes were read.
std::function<void()> s_feed;

// Installed as the platform's call observer by SetUp. The name goes into the log before the hook
// runs, so whatever the hook logs itself stands after the call it reacts to.
void Observe(const char* name)
{
    s_log.push_back(name);
    if (s_onCall) {
        s_onCall(name);
    }
}

// SetUp installs this once as the keyboard's host feed. Tests swap s_feed instead of the installed
// pointer, and an empty s_feed makes the read a no-op.
void Feed()
{
    if (s_feed) {
        s_feed();
    }
}

// A statement that logs its text and its event's first argument, then runs a hook.
class tNote : public gcAction
{
public:
    // The text is the first half of the log entry. The hook is optional, and an empty one is
    // skipped in Evaluate.
    tNote(const std::string& text, std::function<void()> hook = nullptr)
        : gcAction(nullptr), m_text(text), m_hook(std::move(hook))
    {
    }
    // Left empty: a note gets its text and hook from the constructor, and nothing is taken over
    // from another object.
    void AssignCopy(const cBase*) override {}
    // Must run from within an event, since it reads the current event's stack data. The first
    // argument is cut to an int: text "timer" with 0 logs "timer 0", and "OnConnectionError" with
    // -1 logs "OnConnectionError -1".
    float Evaluate() const override
    {
        const gcEventStackData* data = gcEvent::GetCurStackData();
        s_log.push_back(m_text + " " + std::to_string(static_cast<int>(data->fArg[0])));
        // The entry is already in the log here, so a hook's own entries follow it. The end-of-run
        // test relies on that when it expects "in world" directly after "map OnMapEnded 0".
        if (m_hook) {
            m_hook();
        }
        return 1.0f;
    }
    std::string m_text;
    std::function<void()> m_hook;
};

// Appends the note behind whatever statements the event already has. Add it before the step under
// test, or that step's events go unlogged.
void Note(gcEvent& event, const std::string& text, std::function<void()> hook = nullptr)
{
    event.GetStatements().Append(new tNote(text, std::move(hook)));
}

// The log entries that are among names, in order.
std::vector<std::string> Only(const std::vector<std::string>& names)
{
    // The result follows the order of the log, not of names, and keeps duplicates, so comparing it
    // with a literal list checks order and number of calls together. Entries must match whole: a
    // noted event needs its argument, as in "timer 0".
    std::vector<std::string> out;
    for (const std::string& entry : s_log) {
        if (std::find(names.begin(), names.end(), entry) != names.end()) {
            out.push_back(entry);
        }
    }
    return out;
}

// Matches whole entries too: after one region load Count("OnRegionLoaded") is 0, while
// Count("OnRegionLoaded 0") is 1.
int Count(const std::string& name)
{
    return static_cast<int>(std::count(s_log.begin(), s_log.end(), name));
}

// The steps of the game world, as the stand-ins record them.
const std::vector<std::string> kWorldSteps = {"gcGameSettings::SaveGameCapture",
                                              "eWeatherSystem::Update",
                                              "eDecalSystem::Update",
                                              "timer 0",
                                              "gcEntity::UpdateAll",
                                              "gcPlayer::UpdateAll"};

// What the game socket and the server connection were handed.
struct tSent
{
    int typeId;
    int method;
    // Holds the send mask of a socket send, but the converted int argument of a connection send.
    // toServer tells which of the two it is.
    unsigned int mask;
    // False for what went through the game socket, true for what went straight to a connection.
    bool toServer;
    // Carries a meaning for gcMsgLoadedState alone; both watchers store false for other message
    // types.
    bool wantsReply;
};
// Filled by the two watchers in sending order. It outlives a test, so SetUp empties it, and table
// tests empty it again just before the step they measure.
std::vector<tSent> s_sent;

// Watches the game socket; OpenNetwork hands it over when it opens the socket.
void SeeSocketSend(const nwSocket&, nwConnection::nwSendMethod method, const nwMsg& msg, unsigned int mask,
                   nwConnectionHandle, void*)
{
    // The type id is compared before the cast. For any other message the short circuit skips the
    // cast and leaves the flag false.
    const bool wants =
        msg.GetTypeId() == gcMsgLoadedState::kTypeId && static_cast<const gcMsgLoadedState&>(msg).m_bWantsReply;
    s_sent.push_back({msg.GetTypeId(), static_cast<int>(method), mask, false, wants});
}

// The counterpart for sends on a single connection, installed through
// nwConnection::s_pSendObserver. Its entries are marked toServer, so a test can tell a message for
// the server from one given to the whole socket.
void SeeConnectionSend(const nwConnection&, nwConnection::nwSendMethod method, const nwMsg& msg, int arg, void*)
{
    const bool wants =
        msg.GetTypeId() == gcMsgLoadedState::kTypeId && static_cast<const gcMsgLoadedState&>(msg).m_bWantsReply;
    s_sent.push_back({msg.GetTypeId(), static_cast<int>(method), static_cast<unsigned int>(arg), true, wants});
}

// The server's connection on the game socket, once OpenNetwork made it.
nwConnectionHandle s_hServerConnection = 0;

} // namespace

// Gives each test a preset game and map, a closed network, empty logs and the call observer. Much
// of what the tests touch is static and outlives them, so TearDown has to put back whatever SetUp
// or a test changed.
class gcMapFrameTest : public GameCoreTest
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the helper ends SetUp here. The game and map pointers are then
        // still null, which TearDown has to cope with.
        ASSERT_NO_FATAL_FAILURE(SetUpFrameServices());
        eInputKeyboard::s_pHostFeed = Feed;
        gcViewport::Initialize();
        // Passes out the two time values in force before the test, which TearDown writes back.
        StartSynchronousFrames(&m_savedTime, &m_savedScaled);
        gcCamera::s_bPauseModeEnabled = false;
        ResetNetwork();
        s_log.clear();
        s_sent.clear();
        s_onCall = nullptr;
        s_feed = nullptr;
        // Comes after the hooks and logs are emptied, so no hook of an earlier test can be called
        // while the game and map are made below.
        platform::SetCallObserver(Observe);

        ASSERT_NO_FATAL_FAILURE(MakePresetGameAndMap(m_gamePool, m_mapPool, &m_game, &m_map));
        // Past its initial load, as the loader hands it over.
        m_map->SetStateFlags(0);
    }

    // Runs after failed setups as well. Hooks go first, then dialogs, then the map with what
    // belongs to it, then the game, and last the services and the base fixture.
    void TearDown() override
    {
        // Tests that end a run set this request; left standing, it would carry over into the next
        // test's run.
        platform::os::RequestEndOfRun(false);
        // Must precede the deletes below. Hooks capture locals of the test body by reference, and
        // those are gone by now, so a call recorded during destruction must not reach them.
        platform::SetCallObserver(nullptr);
        s_onCall = nullptr;
        s_feed = nullptr;
        // The full-screen UI is static, while m_dialog belongs to this fixture. Closing takes the
        // dialog out of the UI before it is destroyed.
        gcUI::s_fullscreenUI.CloseAllDialogs();
        // Null when SetUp stopped before the map was made.
        if (m_map != nullptr) {
            // Empties the slots first, so the map no longer refers to the region when the two are
            // deleted one after the other.
            for (int slot = 0; slot < gcMap::kNumRegionSlots; ++slot) {
                m_map->SetRegion(slot, nullptr);
            }
            delete m_map;
        }
        // Null in tests that did not call PutRegion, where the delete does nothing.
        delete m_region;
        for (gcTimer* timer : m_timers) {
            delete timer;
        }
        delete m_game;
        // Tests point this at string literals, so there is nothing to free.
        s_sCommandLine = nullptr;
        eConfigBase::s_updateTime = m_savedTime;
        gcConfig::s_updateTimeScaled = m_savedScaled;
        gcCamera::s_bPauseModeEnabled = false;
        gcViewport::Initialize();
        // Leaves events enabled for the next test even if a run was cut short with them off.
        gcEvent::s_nEnableEvents = 1;
        ResetNetwork();
        eAudio::Reset();
        eInputKeyboard::s_pHostFeed = nullptr;
        eInput::Uninitialize();
        eVideoPlatform::Uninitialize();
        // The base goes last. The memory pools are members, so they still exist during all the
        // deletes above and go only with the fixture object.
        GameCoreTest::TearDown();
    }

    // Back to a local game: no flags, no client connection, no socket. Table tests call it between
    // cases too. s_hServerConnection keeps its old handle until the next OpenNetwork, which is why
    // its users check for a null connection.
    static void ResetNetwork()
    {
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_hClientConnection = 0;
        snowtools::CloseGameSocket();
    }

    // The server connection's peer reports ready (send-mask bit 0), or not.
    static void SetServerReady(bool ready)
    {
        // Changes bit 0 and keeps the rest: a mask of 0xFFFF0002 becomes 0xFFFF0003 when ready and
        // goes back when not. With no connection behind the handle nothing happens.
        if (nwConnection* server = nwSocket::GetConnection(s_hServerConnection)) {
            server->SetSendMask(ready ? server->GetSendMask() | 1u : server->GetSendMask() & ~1u);
        }
    }
    // Gives 0 when the connection is gone, so a test that expects high bits in the mask also shows
    // that the connection still exists.
    static unsigned int ServerMask()
    {
        const nwConnection* server = nwSocket::GetConnection(s_hServerConnection);
        return server != nullptr ? server->GetSendMask() : 0u;
    }

    // The game socket with the server's connection, both watched.
    static void OpenNetwork(unsigned int flags)
    {
        // The flags decide the role: 0 is a local game that still has a socket and one connection,
        // which lets its sends be seen.
        gcNetGame::s_nFlags = flags;
        ASSERT_TRUE(snowtools::OpenGameSocket(SeeSocketSend, nullptr));
        s_hServerConnection = snowtools::AddConnection();
        ASSERT_NE(s_hServerConnection, 0u);
        nwConnection::s_pSendObserver = SeeConnectionSend;
        // Only a client treats the connection as its server. It begins as not ready, so that the
        // map's start has something to wait for until a test calls SetServerReady(true).
        if ((flags & gcNetGame::kFlagClient) != 0) {
            gcNetGame::s_hClientConnection = s_hServerConnection;
            SetServerReady(false);
        }
    }

    // A region of the test's own in slot 0, its two events noted.
    gcRegion* PutRegion()
    {
        // Allocated from the map pool and kept in m_region, through which TearDown deletes it. One
        // call per test: a second would overwrite the pointer to the first region.
        m_region = new (&m_mapPool) gcRegion(m_map);
        Note(m_region->m_onRegionLoaded, "OnRegionLoaded");
        Note(m_region->m_onRegionUnloading, "OnRegionUnloading");
        // Set into the slot once both notes are in place, so no load or unload event can pass
        // unlogged.
        m_map->SetRegion(0, m_region);
        return m_region;
    }

    // A running timer that notes each advance.
    gcTimer* StartTimer()
    {
        auto* timer = new (&m_mapPool) gcTimer(m_map);
        // Far longer than the few frames of 20 that a test runs, so the timer does not run out:
        // 100000 / 20 would be 5000 frames.
        timer->duration = cTimeValue(100000);
        Note(timer->OnUpdated, "timer");
        timer->Activate(true, true);
        // Kept for TearDown, which deletes the timers after the map.
        m_timers.push_back(timer);
        return timer;
    }

    // Fades the music group's second fader; only an audio update moves it.
    static void StartFade() { eAudio::SetGroupVolume(eAudio::kGroupMusic, eAudioGroup::kFader1, 0.0f, 600); }
    // Checks only that the fader has left 1.0, not how far it got, so the tests do not depend on
    // the shape of the fade.
    static bool FadeMoved() { return eAudio::GetGroupVolume(eAudio::kGroupMusic, eAudioGroup::kFader1) < 1.0f; }

    gcGameSettings& Settings() { return *gcGameSettings::Get(); }

    // Sets the pause flag at each opening, because m_dialog is reused and a test may have cleared
    // it. Callers assert that the result is not null.
    gcUIDialog* OpenPausingDialog()
    {
        m_dialog.m_nFlags |= gcUIDialog::kFlagPausesGame;
        return gcUI::s_fullscreenUI.OpenDialog(&m_dialog, nullptr, cHandle(), cHandle(), 0.0f, 0.0f, 0.0f);
    }

    // The pools stand before the objects placed in them and, as members, outlast TearDown, which
    // deletes those objects.
    cStaticMemPool m_gamePool{"Game", 0x600000, 0};
    cDynamicMemPool m_mapPool{"Test Map", 0x100000, 0};
    gcGame* m_game = nullptr;
    gcMap* m_map = nullptr;
    gcRegion* m_region = nullptr;
    std::vector<gcTimer*> m_timers;
    gcUIDialog m_dialog;
    cTimeValue m_savedTime;
    cTimeValue m_savedScaled;
};

// ---- The update ----

TEST_F(gcMapFrameTest, TheUpdateRunsItsStepsInOrder)
{
    StartTimer();
    StartFade();
    // The two update counters as they stood when a given call was recorded. Comparing them places
    // calls around the viewport and network updates, which leave no entry in the checked log.
    struct tSeen
    {
        int viewportUpdates;
        int networkUpdates;
    };
    std::map<std::string, tSeen> seen;
    s_onCall = [&](const std::string& name) {
        // emplace keeps the first snapshot of each name, so the further updates in this test do
        // not overwrite what the first one saw.
        seen.emplace(name, tSeen{gcViewport::s_viewports[0].m_nUpdates, gcNetGame::s_nUpdateCalls});
    };
    // These counters are static and may hold counts from earlier tests; the checks below compare
    // absolute numbers.
    gcNetGame::s_nUpdateCalls = 0;
    gcNetGame::s_nSendBufferedCalls = 0;
    // Without a request the capture step would not be called and could not be placed in the order.
    Settings().m_nStateFlags = gcGameSettings::kCaptureRequested;

    EXPECT_TRUE(m_map->Update(cTimeValue(20), false));

    EXPECT_EQ(Only({"gcEntity::ProcessQueuedMessages", "gcGameSettings::SaveGameCapture", "eWeatherSystem::Update",
                    "eDecalSystem::Update", "timer 0", "gcEntity::UpdateAll", "gcPlayer::UpdateAll",
                    "gcEntity::RemoveAllInactive"}),
              (std::vector<std::string>{"gcEntity::ProcessQueuedMessages", "gcGameSettings::SaveGameCapture",
                                        "eWeatherSystem::Update", "eDecalSystem::Update", "timer 0",
                                        "gcEntity::UpdateAll", "gcPlayer::UpdateAll", "gcEntity::RemoveAllInactive"}));
    // Messages come before the network update, the world after it and before the viewports, the
    // removal of inactive entities after the viewports.
    EXPECT_EQ(seen["gcEntity::ProcessQueuedMessages"].networkUpdates, 0);
    // A counter of 0 means the call came before that update, 1 that it came after. A name missing
    // from the map would read as zeros, but the log comparison above already demands each of these
    // calls.
    EXPECT_EQ(seen["gcGameSettings::SaveGameCapture"].networkUpdates, 1);
    EXPECT_EQ(seen["gcPlayer::UpdateAll"].viewportUpdates, 0);
    EXPECT_EQ(seen["gcEntity::RemoveAllInactive"].viewportUpdates, 1);
    // The viewport receives the very time that was passed to the map's update.
    EXPECT_EQ(gcViewport::s_viewports[0].m_lastUpdateTime, cTimeValue(20));
    EXPECT_TRUE(FadeMoved());
    // Buffered sends go when the network game buffers them, and whenever a session is active: held back,
    // acks and resends would stop and every connection would time out.
    EXPECT_EQ(gcNetGame::s_nSendBufferedCalls, 0);
    // The first of two separate reasons to send: this flag without a session takes the counter
    // from 0 to 1. An active client without this flag then takes it from 1 to 2.
    gcNetGame::s_nFlags = gcNetGame::kFlagBufferedSends;
    m_map->Update(cTimeValue(20), false);
    EXPECT_EQ(gcNetGame::s_nSendBufferedCalls, 1);
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    m_map->Update(cTimeValue(20), false);
    EXPECT_EQ(gcNetGame::s_nSendBufferedCalls, 2);
    gcNetGame::s_nFlags = 0;

    // A capture request goes before a restore request. Without a current profile neither can be
    // honoured, so its request bit stays and is asked for again next frame.
    struct Case
    {
        // Written over the whole state word, which also drops request bits left by the case
        // before.
        unsigned int requests;
        // The calls expected over two frames, not one. A request that stays set shows up twice;
        // one cleared by the first frame would show up once.
        std::vector<std::string> calls;
    };
    const Case kCases[] = {
        {gcGameSettings::kRestoreRequested, {"gcGameSettings::SaveGameRestore", "gcGameSettings::SaveGameRestore"}},
        {gcGameSettings::kCaptureRequested | gcGameSettings::kRestoreRequested,
         {"gcGameSettings::SaveGameCapture", "gcGameSettings::SaveGameCapture"}},
        {0, {}},
    };
    // With both bits set the expected log is capture, capture: the capture bit is still there in
    // the second frame, so the restore gets no turn in either.
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.requests);
        Settings().m_nStateFlags = c.requests;
        s_log.clear();
        m_map->Update(cTimeValue(20), false);
        m_map->Update(cTimeValue(20), false);
        EXPECT_EQ(Only({"gcGameSettings::SaveGameCapture", "gcGameSettings::SaveGameRestore"}), c.calls);
    }
}

TEST_F(gcMapFrameTest, AHeldWorldStandsWhileViewportsAudioAndTheNetworkGoOnForcingRunsIt)
{
    StartTimer();
    struct Case
    {
        const char* what;
        // Sets up the hold. It runs anew for each pass, because the end of a pass undoes it.
        std::function<void()> hold;
    };
    const Case kCases[] = {
        {"paused by a dialog", [this] { ASSERT_NE(OpenPausingDialog(), nullptr); }},
        {"the pause-mode camera over a paused first viewport",
         [] {
             // Both settings are needed for this hold; either one alone leaves the world running,
             // as the test of buttons 12 and 13 shows.
             gcCamera::s_bPauseModeEnabled = true;
             gcViewport::s_viewports[0].m_gameCamera.m_bFreeLook = true;
         }},
    };
    // Two holds, each unforced and then forced, make four passes, and each must leave the map
    // running for the next.
    for (const Case& c : kCases) {
        for (bool force : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (force ? ", forced" : ""));
            c.hold();
            // Gives the first entry of kWorldSteps a reason to be called in the forced passes.
            Settings().m_nStateFlags = gcGameSettings::kCaptureRequested;
            // Undoes the last pass's fade. Otherwise the fader could already be below 1 and
            // FadeMoved would say nothing about this update.
            eAudio::Reset();
            StartFade();
            // The counters grow over the passes, so each pass compares with its own starting
            // values.
            const int viewportUpdates = gcViewport::s_viewports[0].m_nUpdates;
            const int networkUpdates = gcNetGame::s_nUpdateCalls;
            s_log.clear();

            EXPECT_TRUE(m_map->Update(cTimeValue(20), force));

            // Forced, all six steps run in their usual order; unforced, not even the requested
            // capture is tried.
            EXPECT_EQ(Only(kWorldSteps), force ? kWorldSteps : std::vector<std::string>{});
            EXPECT_EQ(Count("gcEntity::ProcessQueuedMessages"), 1);
            EXPECT_EQ(Count("gcEntity::RemoveAllInactive"), 1);
            EXPECT_EQ(gcViewport::s_viewports[0].m_nUpdates, viewportUpdates + 1);
            EXPECT_EQ(gcNetGame::s_nUpdateCalls, networkUpdates + 1);
            EXPECT_TRUE(FadeMoved());

            // Lifts both kinds of hold, whichever was used. The paused flag itself goes only with
            // the next update, so one more frame follows before it is checked.
            gcUI::s_fullscreenUI.CloseAllDialogs();
            gcCamera::s_bPauseModeEnabled = false;
            gcViewport::s_viewports[0].m_gameCamera.m_bFreeLook = false;
            m_map->Update(cTimeValue(20), false);
            EXPECT_EQ(m_map->GetStateFlags() & gcMap::kPaused, 0u);
        }
    }
}

TEST_F(gcMapFrameTest, AnEndRequestedUnderAPausingDialogKeepsTheMapUntilTheDialogCloses)
{
    ASSERT_NE(OpenPausingDialog(), nullptr);
    EXPECT_TRUE(m_map->Update(cTimeValue(20), false));
    EXPECT_NE(m_map->GetStateFlags() & gcMap::kPaused, 0u);
    // Added with an or, since writing kEndRequested alone would also wipe the paused flag.
    m_map->SetStateFlags(m_map->GetStateFlags() | gcMap::kEndRequested);
    // Two frames show that the end is held for as long as the dialog is open, not just put off by
    // one frame.
    EXPECT_TRUE(m_map->Update(cTimeValue(20), false));
    EXPECT_TRUE(m_map->Update(cTimeValue(20), false));

    gcUI::s_fullscreenUI.CloseDialog(&m_dialog, nullptr, nullptr, false);
    // A single update both notices the closed dialog and acts on the waiting end: it clears the
    // paused flag and returns false.
    EXPECT_FALSE(m_map->Update(cTimeValue(20), false));
    EXPECT_EQ(m_map->GetStateFlags() & gcMap::kPaused, 0u);
}

TEST_F(gcMapFrameTest, ThePauseModeCameraHoldsEntitiesButton12RunsThemEachFrameAPressOf13StepsOne)
{
    gcCamera::s_bPauseModeEnabled = true;
    gcViewport::s_viewports[0].m_gameCamera.m_bFreeLook = true;
    // Per frame: button 12's value on remote 2, whether remote 3 pressed button 13.
    struct Frame
    {
        // An analogue value, not a press: 0.5 is expected to run the entities just as 1.0 does.
        float run;
        bool step;
        bool updated;
    };
    // Entities update in four of the seven frames: at 1.0, at 0.5 and at the two presses. The
    // frame without a press between those two shows that one press buys one frame and does not
    // switch the hold off.
    const Frame kFrames[] = {
        {0.0f, false, false}, {1.0f, false, true},  {0.5f, false, true}, {0.0f, false, false},
        {0.0f, true, true},   {0.0f, false, false}, {0.0f, true, true},
    };
    int frame = 0;
    for (const Frame& f : kFrames) {
        SCOPED_TRACE(frame++);
        // Writes the buttons from inside the frame's input read, after the remotes were read.
        // Values set before the update could be overwritten by that read.
        s_feed = [f] {
            eInputJoystick::s_state[2].m_buttons[12].m_value = f.run;
            eInputJoystick::s_state[3].m_buttons[13].m_pressed = f.step;
        };
        s_log.clear();
        m_map->Update(cTimeValue(20), false);
        EXPECT_EQ(Count("gcEntity::UpdateAll"), f.updated ? 1 : 0);
    }

    // The camera alone, or a paused viewport alone, holds nothing.
    s_feed = nullptr;
    for (bool camera : {false, true}) {
        SCOPED_TRACE(camera);
        gcCamera::s_bPauseModeEnabled = camera;
        // The opposite of the camera setting, so each pass has exactly one of the two conditions.
        gcViewport::s_viewports[0].m_gameCamera.m_bFreeLook = !camera;
        s_log.clear();
        m_map->Update(cTimeValue(20), false);
        EXPECT_EQ(Count("gcEntity::UpdateAll"), 1);
    }
}

TEST_F(gcMapFrameTest, AtScaledTimeZeroCinematicInstancesStandWhileTimersEntitiesAndPlayersUpdate)
{
    auto* cinematic = WithLongEvent(new (&m_mapPool) gcCinematic(m_map));
    // Three instances give the ring a first, a middle and a last member; skipping or repeating one
    // would show in its play time.
    std::vector<gcCinematicInstance*> instances;
    for (int i = 0; i < 3; ++i) {
        instances.push_back(new (&m_mapPool) gcCinematicInstance(cinematic));
        ASSERT_TRUE(instances.back()->Play(cHandle(), 0.0f, false));
    }
    gcTimer* timer = StartTimer();
    // Time 20 goes first so that the play times have a value to stay at. They read 20 after the
    // first frame, and must still read 20 after the one at zero.
    for (int t : {20, 0}) {
        SCOPED_TRACE(t);
        // Only the scaled time changes. The update is passed 20 in both frames, so what stops the
        // instances is the scaled time and not the argument.
        gcConfig::s_updateTimeScaled = cTimeValue(t);
        // A stopped timer stays listed until the timers' update drops it.
        timer->Activate(true, false);
        timer->Activate(false, false);
        ASSERT_TRUE(timer->IsListed());
        s_log.clear();
        m_map->Update(cTimeValue(20), false);
        // Each instance of the ring once in the first frame (20 ticks), and not at all at time zero.
        for (gcCinematicInstance* instance : instances) {
            EXPECT_EQ(static_cast<int>(instance->m_playTime), 20);
        }
        // Being dropped from the list proves that the timers' update ran, even at time zero, when
        // a running timer's progress would show nothing.
        EXPECT_FALSE(timer->IsListed());
        EXPECT_EQ(Count("gcEntity::UpdateAll"), 1);
        EXPECT_EQ(Count("gcPlayer::UpdateAll"), 1);
    }
    // The instances go before the cinematic they were created from.
    for (gcCinematicInstance* instance : instances) {
        delete instance;
    }
    // Each destructor has to take its instance out of the ring, so the ring is empty after the
    // last one.
    EXPECT_EQ(gcCinematicInstance::s_pFirstActive, nullptr);
    delete cinematic;
}

// ---- The pause ----

TEST_F(gcMapFrameTest, APausingDialogPausesTheMapUntilItCloses)
{
    m_map->HandlePaused();
    EXPECT_EQ(m_map->GetStateFlags() & gcMap::kPaused, 0u);
    ASSERT_NE(OpenPausingDialog(), nullptr);
    m_map->HandlePaused();
    EXPECT_NE(m_map->GetStateFlags() & gcMap::kPaused, 0u);
    // A second call under the same dialog must leave the flag set: the state follows the dialog
    // and is not toggled.
    m_map->HandlePaused();
    EXPECT_NE(m_map->GetStateFlags() & gcMap::kPaused, 0u);
    // A dialog that does not pause leaves the map running.
    gcUI::s_fullscreenUI.CloseAllDialogs();
    m_map->HandlePaused();
    EXPECT_EQ(m_map->GetStateFlags() & gcMap::kPaused, 0u);
    // The same dialog without its flag, which shows that the flag pauses the map and not the mere
    // presence of a dialog.
    m_dialog.m_nFlags &= ~gcUIDialog::kFlagPausesGame;
    gcUI::s_fullscreenUI.OpenDialog(&m_dialog, nullptr, cHandle(), cHandle(), 0.0f, 0.0f, 0.0f);
    m_map->HandlePaused();
    EXPECT_EQ(m_map->GetStateFlags() & gcMap::kPaused, 0u);
}

// ---- The start ----

TEST_F(gcMapFrameTest, TheStartRaisesItsEventsByHowTheMapWasReached)
{
    Note(m_game->GetEvent(gcGame::kEventMapStarted), "game OnMapStarted");
    Note(m_map->m_onMapStarted, "map OnMapStarted");
    PutRegion();
    struct Case
    {
        const char* what;
        std::function<void()> set;
        // The expected entries out of kNames, in order. An empty list means that none of those
        // names may appear.
        std::vector<std::string> log;
        // The restore-pending bit expected after the start. All the cases leave it at 0, including
        // the one that sets it beforehand, so the start must clear it.
        unsigned int pending = 0;
    };
    // Two of these names, "OnRegionUnloading 0" and the controller assignment with false, are
    // expected in no case. They are listed so that the filter lets them through and an unwanted
    // call makes the comparison fail.
    const std::vector<std::string> kNames = {"game OnMapStarted 0",
                                             "game OnMapStarted 1",
                                             "map OnMapStarted 0",
                                             "OnRegionLoaded 0",
                                             "OnRegionUnloading 0",
                                             "gcGameSettings::SaveGameRestore(0)",
                                             "gcPlayer::AssignLocalControllers(true)",
                                             "gcPlayer::AssignLocalControllers(false)"};
    // The game event's argument is 1 only for the pending restore. Joining a running map and the
    // command line's cinematic both leave out the map's and the region's events, but still assign
    // the controllers.
    const Case kCases[] = {
        {"its own start",
         [] {},
         {"game OnMapStarted 0", "map OnMapStarted 0", "OnRegionLoaded 0", "gcPlayer::AssignLocalControllers(true)"}},
        // Its capture has gone: the restore ends, and the map starts as a fresh one.
        {"a restore that switched maps, with no capture to finish from",
         [this] { Settings().m_nStateFlags = gcGameSettings::kRestorePending; },
         {"game OnMapStarted 1", "gcGameSettings::SaveGameRestore(0)", "map OnMapStarted 0", "OnRegionLoaded 0",
          "gcPlayer::AssignLocalControllers(true)"}},
        {"joined a running map",
         [this] { m_map->SetStateFlags(gcMap::kJoinedRunningMap); },
         {"game OnMapStarted 0", "gcPlayer::AssignLocalControllers(true)"}},
        {"the command line's cinematic",
         [this] {
             // The cinematic start needs this bit as well as the command line. The start uses it
             // up, as the check of bit 0 below shows.
             m_game->m_nFlags |= 1u;
             s_sCommandLine = "snowvale /cinematic 0000000A0000000B";
         },
         {"game OnMapStarted 0", "gcPlayer::AssignLocalControllers(true)"}},
        {"an end requested meanwhile", [this] { m_map->SetStateFlags(gcMap::kEndRequested); }, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The previous case left the map in the world, and the start has to put it there itself.
        m_map->RemoveFromWorld();
        // Cleared before set() runs, since set() writes these same flags for some cases.
        m_map->SetStateFlags(0);
        Settings().m_nStateFlags = 0;
        c.set();
        s_log.clear();
        m_map->OnMapStarted();
        EXPECT_EQ(Only(kNames), c.log);
        // Holds for the case with a requested end too: the map enters the world and the players
        // are reset although no event is raised.
        EXPECT_TRUE(m_map->IsInWorld());
        EXPECT_EQ(Count("gcPlayer::Reset"), 1);
        EXPECT_EQ(m_game->m_nFlags & 1u, 0u);
        EXPECT_EQ(Settings().m_nStateFlags & gcGameSettings::kRestorePending, c.pending);
        // Cleared so that the next case does not find the cinematic on the command line.
        s_sCommandLine = nullptr;
    }
}

TEST_F(gcMapFrameTest, TheStartSetsGravityAndSeedsTheRandomNumbersForPeersThatBufferSends)
{
    // Physics keeps only the length of the vector: the root of 9 + 0 + 16 is 5.
    m_map->m_gravity = mVec3(3.0f, 0.0f, -4.0f);
    m_map->OnMapStarted();
    EXPECT_FLOAT_EQ(ePhysics::GetGravity(), 5.0f);

    cSetRandomSeed(1, 0);
    // The first number after the seed (1, 0), used as the mark by which a reseeded generator is
    // recognised.
    const unsigned int first = cRand();
    for (unsigned int flags : {0u, static_cast<unsigned int>(gcNetGame::kFlagBufferedSends)}) {
        SCOPED_TRACE(flags);
        m_map->RemoveFromWorld();
        // Puts the generator on another sequence. The next number can then equal the mark only if
        // the start seeded it again.
        cSetRandomSeed(99, 5);
        gcNetGame::s_nFlags = flags;
        m_map->OnMapStarted();
        // Checks both directions: with buffered sends the numbers must match, in a local game they
        // must differ.
        EXPECT_EQ(cRand() == first, flags != 0);
    }
    // Gravity is global, so later tests would otherwise run with 5.
    ePhysics::SetGravity(9.8f);
}

TEST_F(gcMapFrameTest, ANetworkClientWaitsForItsServerAServerOrALocalGameDoesNot)
{
    Note(m_game->GetEvent(gcGame::kEventInGameLobbyStarted), "OnInGameLobbyStarted");
    const unsigned int renderFlags = eCamera::s_nRenderFlags;
    struct Case
    {
        const char* what;
        unsigned int flags;
        // Three kinds of value: -1 for no wait loop at all, 0 for a loop that ends at its first
        // check, and 3 for a real wait. They turn into 0, 1 and 3 updated frames.
        int waitFrames;
        // The expected messages in sending order. The server speaks through the socket, first
        // asking for states and then giving its own; the client speaks to its server connection
        // and wants a reply to its state.
        std::vector<tSent> sent;
    };
    const int kReliable = nwConnection::kReliable;
    const Case kCases[] = {
        {"a local game", 0, -1, {}},
        {"a server",
         gcNetGame::kFlagActive | gcNetGame::kFlagServer,
         0,
         {{gcMsgRequestLoadedState::kTypeId, kReliable, 0, false, false},
          {gcMsgLoadedState::kTypeId, kReliable, 1, false, false}}},
        // Then the client asks its server for a player for its default controller.
        {"a client",
         gcNetGame::kFlagActive | gcNetGame::kFlagClient,
         3,
         {{gcMsgLoadedState::kTypeId, kReliable, 0, true, true},
          {gcMsgRequestPlayerId::kTypeId, kReliable, 0, true, false}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        gcPlayer::s_nDefaultController = 0;
        // Clears the ids left by the previous case, so that the client's default controller 0 is
        // without a player and has to ask for one.
        for (int& id : gcPlayer::s_nLocalControllerId) {
            id = -1;
        }
        m_map->RemoveFromWorld();
        ResetNetwork();
        if (c.flags != 0) {
            OpenNetwork(c.flags);
        }
        // Emptied after the network is open, so only what the start itself sends is compared.
        s_sent.clear();
        s_log.clear();
        // Begins with the opposite of the expected result. A network start must clear the bits
        // 0x38 and a local one must set them, so a start that left them alone fails in either
        // case.
        eCamera::s_nRenderFlags = c.flags != 0 ? 0x38u : 0u;
        // The server reports ready after three frames of waiting.
        int frames = 0;
        // Begins as true and falls to false at the first frame without the waiting flag. A local
        // game updates no frame here and so keeps true.
        bool waitingSeen = true;
        s_feed = [&] {
            waitingSeen = waitingSeen && (m_map->GetStateFlags() & gcMap::kWaitingForPeers) != 0;
            // Without this the client's loop would have no end, because OpenNetwork left the
            // server not ready.
            if (++frames == 3) {
                SetServerReady(true);
            }
        };
        m_map->OnMapStarted();
        s_feed = nullptr;

        // A loop that ends at its first check has still updated one frame.
        EXPECT_EQ(frames, c.waitFrames < 0 ? 0 : std::max(c.waitFrames, 1));
        EXPECT_TRUE(waitingSeen);
        EXPECT_EQ(m_map->GetStateFlags() & gcMap::kWaitingForPeers, 0u);
        EXPECT_EQ(Count("OnInGameLobbyStarted 0"), c.flags != 0 ? 1 : 0);
        EXPECT_EQ(eCamera::s_nRenderFlags & 0x38u, c.flags != 0 ? 0u : 0x38u);
        // An ASSERT, because the loop below indexes s_sent by the length of the expected list.
        ASSERT_EQ(s_sent.size(), c.sent.size());
        for (size_t i = 0; i < c.sent.size(); ++i) {
            EXPECT_EQ(s_sent[i].typeId, c.sent[i].typeId) << i;
            EXPECT_EQ(s_sent[i].method, c.sent[i].method) << i;
            EXPECT_EQ(s_sent[i].mask, c.sent[i].mask) << i;
            EXPECT_EQ(s_sent[i].toServer, c.sent[i].toServer) << i;
            EXPECT_EQ(s_sent[i].wantsReply, c.sent[i].wantsReply) << i;
        }
    }
    eCamera::s_nRenderFlags = renderFlags;
}

// ---- The run and the end ----

TEST_F(gcMapFrameTest, AClientThatLosesItsServerStopsAndTheGameHearsWhoseConnectionItWas)
{
    Note(m_game->GetEvent(gcGame::kEventConnectionError), "OnConnectionError");
    // Connects the network game's errors to the game's event. The hooks are taken out right after
    // the error, so they do not reach into other tests.
    gcGame::InstallNetGameHooks(true);
    OpenNetwork(gcNetGame::kFlagActive | gcNetGame::kFlagClient);
    // A connection no player is bound to: the event's number is -1.
    gcNetGame::OnConnectionError(s_hServerConnection, nwConnection::kErrorTimeout);
    gcGame::InstallNetGameHooks(false);
    EXPECT_EQ(Count("OnConnectionError -1"), 1);
    // Losing the server ends the session: both role flags go, and the game socket can no longer be
    // found.
    EXPECT_EQ(gcNetGame::s_nFlags & (gcNetGame::kFlagActive | gcNetGame::kFlagClient), 0u);
    EXPECT_EQ(nwSocket::GetSocket(nwNetwork::GetGameSocket()), nullptr);
}

TEST_F(gcMapFrameTest, TheRunRunsFramesUntilTheUpdateSaysEndThenEndsTheMapInOrder)
{
    // Runs inside the map's end event and records what a script on that event would still find.
    Note(m_map->m_onMapEnded, "map OnMapEnded", [this] {
        // The map is still in the world; the save requests are still there.
        s_log.push_back(m_map->IsInWorld() ? "in world" : "out of world");
        s_log.push_back((Settings().m_nStateFlags & 0x3u) == 0x3u ? "requests kept" : "requests cleared");
    });
    Note(m_game->GetEvent(gcGame::kEventMapEnded), "game OnMapEnded");
    PutRegion();
    // A local game with an open socket: flags of 0 keep the start from waiting, while the watchers
    // can still see the message sent at the end.
    OpenNetwork(0);
    const int mapEnds = gcViewport::s_nMapEnds;
    const int resets = gcViewport::s_nResets;

    // The host ends the run during the third frame's update.
    int frames = 0;
    bool runningSeen = true;
    s_onCall = [&](const std::string& name) {
        // The message step comes once in each update, held or not, which makes it a frame counter.
        if (name == "gcEntity::ProcessQueuedMessages") {
            runningSeen = runningSeen && (m_map->GetStateFlags() & gcMap::kRunning) != 0;
            ++frames;
        }
        // The end is requested in the middle of frame 3. That frame still finishes, and the count
        // of 3 afterwards shows that no fourth one began.
        if (name == "gcPlayer::UpdateAll" && frames == 3) {
            platform::os::RequestEndOfRun(true);
            // Sets the two low request bits together with the pending restore. The end must clear
            // the first two and keep the third.
            Settings().m_nStateFlags = 0x3u | gcGameSettings::kRestorePending;
            // Set only now: at the start this flag would suppress the map's and the region's start
            // events.
            m_map->SetStateFlags(m_map->GetStateFlags() | gcMap::kJoinedRunningMap);
        }
        if (name == "gcNetGame::ResetAllNetworkConnections") {
            s_log.push_back(m_map->IsInWorld() ? "in world" : "out of world");
        }
    };
    m_map->Run();

    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(runningSeen);
    EXPECT_EQ(m_map->GetStateFlags() & (gcMap::kRunning | gcMap::kJoinedRunningMap), 0u);
    // The region's unloading event is in the filter but not in the expected list, so it must not
    // be raised at this point. "in world" and "out of world" bracket the moment when the map
    // leaves the world, which is before the connections are reset.
    EXPECT_EQ(Only({"OnRegionLoaded 0", "map OnMapEnded 0", "in world", "out of world", "requests kept",
                    "game OnMapEnded 0", "OnRegionUnloading 0", "gcNetGame::ResetAllNetworkConnections"}),
              (std::vector<std::string>{"OnRegionLoaded 0", "map OnMapEnded 0", "in world", "requests kept",
                                        "game OnMapEnded 0", "gcNetGame::ResetAllNetworkConnections", "out of world"}));
    EXPECT_EQ(gcEvent::s_nEnableEvents, 1);
    EXPECT_EQ(Settings().m_nStateFlags, static_cast<unsigned int>(gcGameSettings::kRestorePending));
    EXPECT_EQ(gcViewport::s_nMapEnds, mapEnds + 1);
    EXPECT_GT(gcViewport::s_nResets, resets);
    // The low 16 bits of the send mask are cleared and the high 16 are all set, so the server no
    // longer counts as ready.
    EXPECT_EQ(ServerMask(), 0xFFFF0000u);
    // A local game tells peers the next map.
    ASSERT_EQ(s_sent.size(), 1u);
    EXPECT_EQ(s_sent[0].typeId, gcMsgLoadMap::kTypeId);
    EXPECT_EQ(s_sent[0].method, static_cast<int>(nwConnection::kReliable));
    EXPECT_EQ(s_sent[0].mask, 0u);
}

TEST_F(gcMapFrameTest, ACaptureStillWaitingForABatchWhenTheMapEndsIsTakenBeforeItsRequestIsCleared)
{
    gctest::ReadyCaptures(Settings(), m_gamePool);
    m_map->SetGUID(cGUID(0x4D415000, 0x0C));
    // Records the map's state at the moment of saving: the run must not be over yet, and the batch
    // must already have been reported.
    Note(m_game->GetEvent(gcGame::kEventGameSaved), "OnGameSaved", [this] {
        s_log.push_back((m_map->GetStateFlags() & gcMap::kRunning) != 0 ? "running" : "not running");
        s_log.push_back((m_map->GetStateFlags() & gcMap::kObjectLoadsRunning) == 0 ? "batch reported" : "batch on");
    });
    Note(m_map->m_onMapEnded, "map OnMapEnded");

    // A script opens a batch of one object in the second frame; in the third, with the batch on the loader, it
    // asks for a capture and the run ends.
    int frames = 0;
    s_onCall = [&](const std::string& name) {
        if (name == "gcEntity::ProcessQueuedMessages") {
            ++frames;
        }
        // Both script actions below happen at the players' step, after the frame was counted at
        // its message step.
        if (name != "gcPlayer::UpdateAll") {
            return;
        }
        if (frames == 2) {
            // The batch is opened by hand: first the request flag, then the one object in it.
            m_map->SetStateFlags(m_map->GetStateFlags() | gcMap::kObjectLoadRequested);
            gcMap::LoadObjectBackgroundAdd(0, gcEntityTemplate::Type(), cGUID(0x5E, 1));
        } else if (frames == 3) {
            // The operation reports 1.0 when it accepts the request. Asking and ending the run in
            // the same frame leaves no later regular frame to take the capture in.
            s_log.push_back(gctest::SaveGameOperation(gcDoSaveGameOp::kSaveCapture) == 1.0f ? "asked" : "refused");
            platform::os::RequestEndOfRun(true);
        }
    };
    m_map->Run();

    EXPECT_EQ(frames, 3);
    // The save has to stand between the request and the map's end event, so the end waits for the
    // batch instead of dropping the capture.
    EXPECT_EQ(Only({"asked", "OnGameSaved 0", "running", "batch reported", "map OnMapEnded 0"}),
              (std::vector<std::string>{"asked", "OnGameSaved 0", "running", "batch reported", "map OnMapEnded 0"}));
    EXPECT_TRUE(Settings().m_captureValid[0]);
    // Neither the request nor a pending restore is left once the capture has been taken.
    EXPECT_EQ(Settings().m_nStateFlags, 0u);
    EXPECT_TRUE(Settings().GetGameSaveAvailOnDisk(0));
}

TEST_F(gcMapFrameTest, OnlyTheServerOrALocalGameSendsTheNextMapAsAMapEnds)
{
    struct Case
    {
        const char* what;
        unsigned int flags;
        bool sends;
    };
    const Case kCases[] = {
        {"a local game", 0, true},
        {"a server", gcNetGame::kFlagActive | gcNetGame::kFlagServer, true},
        {"a client", gcNetGame::kFlagActive | gcNetGame::kFlagClient, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ResetNetwork();
        OpenNetwork(c.flags);
        // Ready at once: the client's wait at the start ends at its first check.
        SetServerReady(true);
        // Requested before the run begins, so Run passes through start and end without a test hook
        // having to stop it.
        m_map->SetStateFlags(gcMap::kEndRequested);
        s_sent.clear();
        m_map->Run();
        // Searches for the one message type, because the start of a network game sends other
        // messages through the same watchers.
        const bool sent =
            std::any_of(s_sent.begin(), s_sent.end(), [](const tSent& s) { return s.typeId == gcMsgLoadMap::kTypeId; });
        EXPECT_EQ(sent, c.sends);
        // The low bits are cleared in each role, also for the client that sends no next map.
        EXPECT_EQ(ServerMask() & 0xFFFFu, 0u);
    }
}

TEST_F(gcMapFrameTest, TheLoadMapMessageNamesTheGamesNextMapWithTheSlotsOnlyOfThisReadyMapOnceItStopped)
{
    PutRegion();
    const cGUID regionGuid(0x52470000, 3);
    m_region->SetGUID(regionGuid);
    m_map->SetGUID(cGUID(0x4D415000, 9));
    m_game->m_nMapLoadTag = 0x55;
    m_game->m_nextLoadingScreen = cGUIDT<gcLoadingScreen>(cGUID(0x4C530000, 1));
    struct Case
    {
        const char* what;
        cGUID next;
        unsigned int flags;
        bool ready;
        // Whether slot 0 is expected to carry the region. That takes three things together: the
        // next map is this one, it is not running, and it is loaded.
        bool regions;
    };
    // Each row after the first breaks exactly one of those conditions: not loaded, still running,
    // or a different map.
    const Case kCases[] = {
        {"this map, stopped", cGUID(0x4D415000, 9), 0, true, true},
        {"this map, stopped, not ready", cGUID(0x4D415000, 9), 0, false, false},
        {"this map, running", cGUID(0x4D415000, 9), gcMap::kRunning, true, false},
        {"another map", cGUID(0x4D415000, 8), 0, true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        m_game->m_nextMap = cGUIDT<gcMap>(c.next);
        m_map->SetStateFlags(c.flags);
        // The loaded flag stays on the map from case to case, so it is set or cleared explicitly
        // each time.
        if (c.ready) {
            m_map->AddFlags(cObject::kFlagLoaded);
        } else {
            m_map->ClearFlags(cObject::kFlagLoaded);
        }
        const gcMsgLoadMap msg = gcMsgLoadMap::Current();
        EXPECT_EQ(msg.GetTypeId(), gcMsgLoadMap::kTypeId);
        EXPECT_EQ(msg.m_map, c.next);
        EXPECT_EQ(msg.m_nLoadTag, 0x55u);
        EXPECT_EQ(msg.m_loadingScreen, cGUID(0x4C530000, 1));
        // When the slots do not apply, the message carries an empty GUID instead of the region's.
        EXPECT_EQ(msg.m_regions[0], c.regions ? regionGuid : cGUID());
        // Slot 1 holds no region in this test, so it stays empty even when slot 0 is named.
        EXPECT_EQ(msg.m_regions[1], cGUID());
    }
}

// ---- The wait for the map's loads ----

TEST_F(gcMapFrameTest, TheWaitForTheMapsLoadsDrivesThemToTheirEnd)
{
    // The same batch is waited for in two ways, by the map's own wait and by the loader's, and
    // both must leave the same state.
    for (bool throughLoader : {false, true}) {
        SCOPED_TRACE(throughLoader);
        // An object requested and on its way: the file does not exist, so the batch fails.
        gcMap::LoadObjectBackgroundAdd(0, gcRegion::Type(), cGUID(0x52470000, 1));
        // Both flags are set by hand, as the object was added without a script's load request.
        m_map->SetStateFlags(gcMap::kObjectLoadRequested | gcMap::kObjectLoadInProgress);
        if (throughLoader) {
            gcBackgroundLoader::Get().WaitForFinish();
        } else {
            m_map->WaitForBackgroundLoad();
        }
        // A failed batch counts as ended: the flags and the object count must be cleared although
        // nothing was loaded, or a wait on them would not finish.
        EXPECT_EQ(m_map->GetStateFlags() & (gcMap::kObjectLoadRequested | gcMap::kObjectLoadInProgress), 0u);
        EXPECT_EQ(gcMap::s_nObjectsToLoad, 0);
        EXPECT_FALSE(gcBackgroundLoader::Get().IsRunning());
    }
    // Nothing pending: it returns at once.
    m_map->SetStateFlags(0);
    m_map->WaitForBackgroundLoad();
    EXPECT_EQ(m_map->GetStateFlags(), 0u);
}
