// The map's draw: which viewports cull the world, the order of the frame and the draw skipped after
// a cinematic skip; and the skip of a full-screen streamed cinematic itself.

#include "core/memory/cMemPool.h"
#include "core/objects/eConfigBase.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/input/eInput.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "core/objects/cManager.h"
#include "engine/world/camera/eCameraEffect.h"
#include "engine/world/camera/eCameraEffectMgr.h"
#include "engine/world/camera/eLensFlare.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eStaticLight.h"
#include "engine/world/scene/eWorld.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicEvent.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcConfig.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/core/tests/GameCoreFixture.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcEvent.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUIStackDialog.h"
#include "game/ui/managers/gcViewport.h"
#include "platform/gx/GXControl.h"
#include "platform/os/OS.h"
#include "platform/os/OSControl.h"
#include "platform/os/StandInRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using gctest::WithLongEvent;

// Empties both streamed-cinematic slots; a streamed cinematic stops its instance as it goes.
void DeleteStreamedCinematics()
{
    for (gcStreamedCinematic*& streamed : gcStreamedCinematic::s_pStreamedCinematics) {
        delete streamed;
        streamed = nullptr;
    }
}

// Where the frame stood when a record was drawn.
struct tDrawn
{
    int bin;
    size_t gxCalls;
    int viewportClears;
    int viewportDraws;
};

// What a cull was given.
struct tCulled
{
    int bin;
    const eCamera* camera;
    int overrideCount;
    const cHandleT<eMaterial>* overrides;
    float opacity;
};

// Geometry around the origin that every camera sees: each cull adds one record, each draw of it
// notes how far the frame had come.
class tDrawGeom : public eGeom
{
public:
    explicit tDrawGeom(eWorld* world) : eGeom(nullptr)
    {
        m_fRadius = 1.0e4f;
        m_nCullFlags = 0x01;
        m_pWorld = world;
        SetGeomFlagsOnOff(kGeomActive, 0);
    }
    void AssignCopy(const cBase*) override {}
    void Cull(unsigned int, const eCamera& camera, const mFrustum&, eCameraBins* bins, unsigned int, int overrideCount,
              const cHandleT<eMaterial>* overrides, float opacity) const override
    {
        s_culled.push_back({bins->m_nCurrentBin, &camera, overrideCount, overrides, opacity});
        eDrawInfo* info = bins->AddLayerDrawInfo(2, 0);
        if (info == nullptr) {
            return;
        }
        info->m_nTextureKey = 0;
        info->m_nSubObject = 0;
        info->m_nIntensity = 255;
        info->m_pVertexShader = nullptr;
        info->m_pMaterial = nullptr;
        info->m_pGeom = this;
        info->m_pCamera = &camera;
        info->m_fOpacity = 1.0f;
        info->m_nDepthKey = 0;
    }
    void Draw(const eDrawInfo& info) const override
    {
        s_drawn.push_back(
            {info.m_nBin, platform::gx::Log().size(), gcViewport::s_nClears, gcViewport::s_viewports[0].m_nDraws});
    }

    static inline std::vector<tCulled> s_culled;
    static inline std::vector<tDrawn> s_drawn;
};

// Index of the first (or last) logged graphics call of that name; -1 when none.
long FindCall(const char* name, bool last = false)
{
    const auto& log = platform::gx::Log();
    long found = -1;
    for (size_t i = 0; i < log.size(); ++i) {
        if (std::strcmp(log[i].name, name) == 0) {
            found = static_cast<long>(i);
            if (!last) {
                break;
            }
        }
    }
    return found;
}

} // namespace

class gcMapDrawTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(eVideoPlatform::Preinitialize());
        gcViewport::Initialize();
        gcViewport::s_nClears = 0;
        tDrawGeom::s_culled.clear();
        tDrawGeom::s_drawn.clear();
        s_frames.clear();
        gcMap::s_pOnFrameDrawn = &OnFrameDrawn;
        m_map = new (&m_mapPool) gcMap(nullptr);
        m_map->SetWorld(&m_world);
        platform::gx::ClearLog();
    }
    void TearDown() override
    {
        m_map->SetWorld(nullptr);
        delete m_map;
        gcMap::s_pOnFrameDrawn = nullptr;
        gcViewport::Initialize();
        eVideoPlatform::Uninitialize();
    }

    static void OnFrameDrawn(gcMap* map) { s_frames.push_back(map); }
    static void Show(int index, bool active, bool drawWorld)
    {
        gcViewport::s_viewports[index].m_bActive = active;
        gcViewport::s_viewports[index].m_bDrawWorld = drawWorld;
    }
    static std::vector<int> CulledBins()
    {
        std::vector<int> bins;
        for (const tCulled& cull : tDrawGeom::s_culled) {
            bins.push_back(cull.bin);
        }
        return bins;
    }

    static inline std::vector<gcMap*> s_frames;
    cDynamicMemPool m_mapPool{"Map", 0x40000, 0};
    eWorld m_world;
    tDrawGeom m_geom{&m_world};
    gcMap* m_map = nullptr;
};

namespace {

// The worlds of the lens flare's occlusion rays, one per flare drawn.
// Every cull and every occlusion ray through the world takes one cull id.
unsigned int CullIdsTakenBy(gcMap* map)
{
    const unsigned int before = eWorld::GetNextCullId();
    map->Draw();
    return eWorld::GetNextCullId() - before - 1;
}

} // namespace

TEST_F(gcMapDrawTest, WhileTheMapRunsEveryActiveViewDrawsTheMapsSunsLensFlare)
{
    // A flare of one element (its sprite missing: the flare still looks for what hides it), and a sun a little
    // left of straight ahead of an unturned camera.
    eLensFlare flare(nullptr);
    flare.m_sprites.SetSize(1);
    flare.m_sprites[0] = new eLensFlareSprite(&flare);
    ASSERT_TRUE(cManager::Add(&flare));
    eStaticSunLight sun(nullptr);
    sun.m_fHeading = 190.0f;
    sun.m_fPitch = -12.0f;
    sun.m_lensFlare = cHandle(&flare);
    ASSERT_TRUE(cManager::Add(&sun));
    m_map->m_sunLight = cHandleT<eStaticSunLight>(&sun);
    Show(0, true, true);
    Show(1, true, false); // an active view draws its overlays whether or not it draws the world
    Show(2, false, true);
    // Not running yet: no flare, so no occlusion ray.
    const unsigned int stoppedWithSun = CullIdsTakenBy(m_map);
    m_map->m_sunLight = cHandleT<eStaticSunLight>();
    EXPECT_EQ(CullIdsTakenBy(m_map), stoppedWithSun);
    // Running: each of the two active views casts one ray toward the sun; without a sun light, none.
    m_map->SetStateFlags(m_map->GetStateFlags() | gcMap::kRunning);
    const unsigned int runningWithoutSun = CullIdsTakenBy(m_map);
    m_map->m_sunLight = cHandleT<eStaticSunLight>(&sun);
    EXPECT_EQ(CullIdsTakenBy(m_map), runningWithoutSun + 2u);

    m_map->SetStateFlags(m_map->GetStateFlags() & ~gcMap::kRunning);
    cManager::Remove(&sun);
    cManager::Remove(&flare);
}

TEST_F(gcMapDrawTest, EnteringTheWorldGivesEveryViewTheGamesCameraEffects)
{
    cDynamicMemPool gamePool{"Game", 0x100000, 0};
    gcGame* game = static_cast<gcGame*>(gcGame::New(&gamePool, nullptr));
    ASSERT_NE(game, nullptr);
    // Five effects: the cameras show the first four.
    std::vector<eCameraEffect*> effects;
    for (int i = 0; i < 5; ++i) {
        effects.push_back(static_cast<eCameraEffect*>(
            game->CreateObject(eCameraEffect::Type(), cGUID(0xCE, static_cast<unsigned int>(i) + 1), false, 0, false)));
        ASSERT_NE(effects.back(), nullptr);
    }
    game->GetCameraEffects().SetSize(5, cHandleT<eCameraEffect>());
    for (int i = 0; i < 5; ++i) {
        game->GetCameraEffects()[i] = cHandleT<eCameraEffect>(effects[static_cast<std::size_t>(i)]);
    }
    eRoom somewhere(nullptr);
    for (gcViewport& viewport : gcViewport::s_viewports) {
        viewport.GetCamera().m_pRoom = &somewhere;
    }

    gcViewport::AddToWorld(&m_world);
    for (const gcViewport& viewport : gcViewport::s_viewports) {
        EXPECT_EQ(viewport.GetCamera().m_pWorld, &m_world);
        EXPECT_EQ(viewport.GetCamera().m_pRoom, nullptr);
        for (int i = 0; i < eCameraEffectMgr::kPermanentCount; ++i) {
            EXPECT_EQ(viewport.GetCamera().m_effects.m_permanent[i].Get(), effects[static_cast<std::size_t>(i)]);
        }
    }

    // A game without camera effects leaves the cameras none.
    game->GetCameraEffects().SetSize(0, cHandleT<eCameraEffect>());
    gcViewport::AddToWorld(nullptr);
    for (const gcViewport& viewport : gcViewport::s_viewports) {
        EXPECT_EQ(viewport.GetCamera().m_pWorld, nullptr);
        for (const cHandleT<eCameraEffect>& effect : viewport.GetCamera().m_effects.m_permanent) {
            EXPECT_TRUE(effect.IsNull());
        }
    }
    // No longer the current game, it leaves the fixture's map alone as it goes.
    gcGame::s_pGame = nullptr;
    delete game;
}

TEST_F(gcMapDrawTest, EachActiveViewportThatDrawsTheWorldCullsItThenTheFrameIsDrawnInOrder)
{
    Show(0, true, true);
    Show(1, true, false); // its interface only
    Show(2, false, true); // switched off
    Show(3, true, true);
    eVideo::SetFullscreenViewport(eViewport{5, 5, 10, 10});
    eVideoPlatform::s_rstate.fogCamera = &gcViewport::s_viewports[0].GetCamera();

    m_map->Draw();

    EXPECT_EQ(s_frames, std::vector<gcMap*>{m_map});
    int width = 0;
    int height = 0;
    eVideo::GetMaxWidthHeight(&width, &height);
    EXPECT_EQ(*eVideo::GetFullscreenViewport(), (eViewport{0, 0, width, height}));

    // One cull per drawing viewport, in its own bin with its own camera, unscaled and unreplaced.
    ASSERT_EQ(CulledBins(), (std::vector<int>{0, 3}));
    for (const tCulled& cull : tDrawGeom::s_culled) {
        EXPECT_EQ(cull.camera, &gcViewport::s_viewports[cull.bin].GetCamera());
        EXPECT_EQ(cull.overrideCount, 0);
        EXPECT_EQ(cull.overrides, nullptr);
        EXPECT_EQ(cull.opacity, 1.0f);
    }

    // Cleared (colour chosen, viewports' targets cleared) before the bins draw; the viewports and
    // the display copy after them; the fog reset between.
    ASSERT_EQ(tDrawGeom::s_drawn.size(), 2u);
    const long copyClear = FindCall("GXSetCopyClear");
    const long fog = FindCall("GXSetFog", true);
    const long copy = FindCall("GXCopyDisp");
    ASSERT_GE(copyClear, 0);
    for (const tDrawn& drawn : tDrawGeom::s_drawn) {
        EXPECT_GT(static_cast<long>(drawn.gxCalls), copyClear);
        EXPECT_EQ(drawn.viewportClears, 1);
        EXPECT_EQ(drawn.viewportDraws, 0);
        EXPECT_GE(fog, static_cast<long>(drawn.gxCalls));
    }
    EXPECT_EQ(tDrawGeom::s_drawn[0].bin, 0);
    EXPECT_EQ(tDrawGeom::s_drawn[1].bin, 3);
    EXPECT_LT(fog, copy);
    EXPECT_EQ(eVideoPlatform::s_rstate.fogCamera, nullptr);
    EXPECT_EQ(gcViewport::s_viewports[0].m_nDraws, 1);
    EXPECT_EQ(platform::gx::CountCalls("GXCopyDisp"), 1u);
}

TEST_F(gcMapDrawTest, AfterAResetEverySplitViewDrawsTheWorldAndAViewSwitchedOffDrawsAgain)
{
    // Two split views after a reset, as a map's start scripts lay them out.
    gcViewport::ResetAll();
    gcViewport::SetConfiguration(gcViewport::kConfigStacked);
    m_map->Draw();
    EXPECT_EQ(CulledBins(), (std::vector<int>{0, 1}));

    // A script switched viewport 0's world view off; the map's end resets the views for the next map.
    gcViewport::SetConfiguration(gcViewport::kConfigSingle);
    gcViewport::s_viewports[0].m_bDrawWorld = false;
    gcViewport::s_viewports[0].m_bListener = false;
    gcViewport::ResetAll();
    tDrawGeom::s_culled.clear();
    m_map->Draw();
    EXPECT_EQ(CulledBins(), (std::vector<int>{0}));
    mOCS listeners[gcViewport::kNumViewports];
    EXPECT_EQ(gcViewport::GetListeners(listeners, gcViewport::kNumViewports), 1);
}

TEST_F(gcMapDrawTest, NoViewportDrawingTheWorldStillDrawsTheFrame)
{
    Show(0, true, false);
    m_map->Draw();
    EXPECT_TRUE(tDrawGeom::s_culled.empty());
    EXPECT_EQ(gcViewport::s_nClears, 1);
    EXPECT_EQ(gcViewport::s_viewports[0].m_nDraws, 1);
    EXPECT_EQ(platform::gx::CountCalls("GXCopyDisp"), 1u);
}

TEST_F(gcMapDrawTest, AFifthViewportDrawingTheWorldIsLeftOut)
{
    for (int i = 0; i < gcViewport::kNumViewports; ++i) {
        Show(i, true, true);
    }
    m_map->Draw();
    // The bins hold four views' cameras: the first four are culled and drawn, the fifth is not.
    EXPECT_EQ(CulledBins(), (std::vector<int>{0, 1, 2, 3}));
    ASSERT_EQ(tDrawGeom::s_drawn.size(), 4u);
    for (const tDrawn& drawn : tDrawGeom::s_drawn) {
        EXPECT_NE(drawn.bin, 4);
    }
    EXPECT_EQ(gcViewport::s_viewports[4].m_nDraws, 1);
    EXPECT_EQ(platform::gx::CountCalls("GXCopyDisp"), 1u);
}

TEST_F(gcMapDrawTest, TheDrawAfterASkipDrawsNothingAndClearsItsBitTheNextDraws)
{
    Show(0, true, true);
    m_map->SetStateFlags(m_map->GetStateFlags() | gcMap::kSkipNextDraw);

    m_map->Draw();
    // The host still hears of the frame.
    EXPECT_EQ(s_frames.size(), 1u);
    EXPECT_EQ(m_map->GetStateFlags() & gcMap::kSkipNextDraw, 0u);
    EXPECT_TRUE(tDrawGeom::s_culled.empty());
    EXPECT_EQ(gcViewport::s_nClears, 0);
    EXPECT_EQ(gcViewport::s_viewports[0].m_nDraws, 0);
    EXPECT_EQ(platform::gx::CountCalls("GXCopyDisp"), 0u);

    m_map->Draw();
    EXPECT_EQ(s_frames.size(), 2u);
    EXPECT_EQ(CulledBins(), std::vector<int>{0});
    EXPECT_EQ(platform::gx::CountCalls("GXCopyDisp"), 1u);
}

// ---- The cinematic skip ----

namespace {

// Called with each recorded call: lets a skip test act in the middle of the map's updates.
std::function<void(const std::string&)> s_onCall;

void Observe(const char* name)
{
    if (s_onCall) {
        s_onCall(name);
    }
}

// The three ways to ask for a skip on a controller (or the keyboard).
enum class tInput
{
    kNone,
    kButton33,
    kKey105,
    kButton30,
    kButtonA, // asks for nothing
};

} // namespace

class gcMapCinematicSkipTest : public GameCoreTest
{
protected:
    // Recorded once per map update, after the cinematic instances were updated.
    static constexpr const char* kPerUpdate = "gcEntity::UpdateAll";

    void SetUp() override
    {
        GameCoreTest::SetUp();
        ASSERT_NE(gcConfiguration::Create(), nullptr);
        ASSERT_TRUE(eVideoPlatform::Preinitialize());
        // The notice's flips wait for the retrace, not for the manual clock to move.
        m_savedPal60 = eVideoPlatform::s_bPal60;
        eVideoPlatform::s_bPal60 = true;
        ASSERT_TRUE(eInput::Initialize());
        // The controller the game loop picks when it starts outside the start map.
        gcPlayer::s_nDefaultController = 0;
        gcViewport::Initialize();
        StartSynchronousFrames(&m_savedTime, &m_savedScaled);
        gcStreamedCinematic::s_nStreamedCinematic = 0;
        platform::os::SetManualClock(true);
        platform::os::SetTime(0);
        s_onCall = nullptr;
        platform::SetCallObserver(Observe);
        gcUIStackDialog::s_nDraws = 0;
        eAudio::s_fMasterVolume = 0.75f;
        eInputJoystick::s_bMasterRumbleEnabled = true;

        ASSERT_NO_FATAL_FAILURE(MakePresetGameAndMap(m_gamePool, m_mapPool, &m_game, &m_map));
        m_map->SetStateFlags(0);
    }

    void TearDown() override
    {
        platform::SetCallObserver(nullptr);
        s_onCall = nullptr;
        platform::os::RequestEndOfRun(false);
        gcUI::s_fullscreenUI.CloseAllDialogs();
        DeleteStreamedCinematics();
        gcStreamedCinematic::s_nStreamedCinematic = 0;
        delete m_map;
        delete m_game;
        eConfigBase::s_updateTime = m_savedTime;
        gcConfig::s_updateTimeScaled = m_savedScaled;
        eAudio::s_fMasterVolume = 1.0f;
        eInputJoystick::s_bMasterRumbleEnabled = true;
        eInputKeyboard::s_state.Reset();
        eInput::Uninitialize();
        platform::os::SetManualClock(false);
        gcViewport::Initialize();
        eVideoPlatform::s_bPal60 = m_savedPal60;
        eVideoPlatform::Uninitialize();
        GameCoreTest::TearDown();
    }

    // A streamed cinematic in the current slot whose instance has played for ticks; the map's flags
    // say it plays full screen.
    gcCinematicInstance* Play(int ticks, unsigned int flags = gcMap::kCinematicInProgress | gcMap::kCinematicFullScreen)
    {
        auto* streamed = new (&m_cinematicPool) gcStreamedCinematic(nullptr, false);
        gcStreamedCinematic::s_nStreamedCinematic = streamed->GetSlot();
        gcCinematic* cinematic = WithLongEvent(streamed->GetCinematic());
        auto* instance = new (&m_cinematicPool) gcCinematicInstance(cinematic);
        EXPECT_TRUE(instance->Play(cHandle(), 0.0f, false));
        instance->m_playTime = cTimeValue(ticks);
        m_map->SetStateFlags(m_map->GetStateFlags() | flags);
        return instance;
    }

    static void Press(tInput input, int controller = gcPlayer::s_nDefaultController)
    {
        switch (input) {
        case tInput::kNone:
            break;
        case tInput::kButton33:
            eInputJoystick::s_state[controller].m_buttons[eInputJoystick::kCopyHome].m_pressed = true;
            break;
        case tInput::kKey105:
            eInputKeyboard::s_state.m_keys[eInputKeyboard::kSkipCinematic].m_pressed = true;
            break;
        case tInput::kButton30:
            eInputJoystick::s_state[controller].m_buttons[eInputJoystick::kCopyA].m_pressed = true;
            break;
        case tInput::kButtonA:
            eInputJoystick::s_state[controller].m_buttons[eInputJoystick::kA].m_pressed = true;
            break;
        }
    }

    // Counts the map's updates; the instance stops (telling its end) once it has played endTicks,
    // and the OS clock moves half a second per update.
    void Watch(gcCinematicInstance* instance, int endTicks, std::function<void(int)> perUpdate = nullptr)
    {
        m_updates = 0;
        m_endedAt = -1;
        s_onCall = [this, instance, endTicks, perUpdate](const std::string& name) mutable {
            if (name != kPerUpdate) {
                return;
            }
            ++m_updates;
            m_volumes.push_back(eAudio::s_fMasterVolume);
            m_rumble.push_back(eInputJoystick::s_bMasterRumbleEnabled);
            if (instance != nullptr && instance->m_playTime >= endTicks) {
                instance->Stop(true);
                instance = nullptr;
                m_endedAt = m_updates;
            }
            platform::os::AdvanceTime(OS_TIMER_CLOCK / 2);
            if (perUpdate) {
                perUpdate(m_updates);
            }
        };
    }

    bool Skipped() const { return (m_map->GetStateFlags() & gcMap::kSkipNextDraw) != 0; }

    cStaticMemPool m_gamePool{"Game", 0x600000, 0};
    cDynamicMemPool m_mapPool{"Test Map", 0x100000, 0};
    cDynamicMemPool m_cinematicPool{"Test Cinematic", 0x10000, 0};
    gcGame* m_game = nullptr;
    gcMap* m_map = nullptr;
    cTimeValue m_savedTime;
    cTimeValue m_savedScaled;
    bool m_savedPal60 = false;
    int m_updates = 0;
    int m_endedAt = -1;
    std::vector<float> m_volumes;
    std::vector<bool> m_rumble;
};

TEST_F(gcMapCinematicSkipTest, ASkipNeedsItsInputAndTheDelayUnlessTheInstanceAllowsAnImmediateSkip)
{
    struct Case
    {
        tInput input;
        int controller; // -1: the default one
        int played;
        bool immediate;
        bool skips;
    };
    const Case kCases[] = {
        {tInput::kButton33, -1, 900, false, true},
        {tInput::kKey105, -1, 900, false, true},
        {tInput::kButton30, -1, 900, false, true},
        {tInput::kButton33, -1, 899, false, false},
        {tInput::kKey105, -1, 0, true, true},
        {tInput::kNone, -1, 900, true, false},
        {tInput::kButtonA, -1, 900, false, false},
        {tInput::kButton33, 1, 900, false, false}, // another controller than the default one
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(&c - kCases));
        gcCinematicInstance* instance = Play(c.played);
        instance->m_bChainedStart = c.immediate;
        m_volumes.clear();
        Watch(instance, c.played + 60);
        Press(c.input, c.controller < 0 ? gcPlayer::s_nDefaultController : c.controller);

        m_map->HandleCinematicSkip();

        EXPECT_EQ(Skipped(), c.skips);
        EXPECT_EQ(m_updates > 0, c.skips);
        EXPECT_EQ(m_endedAt > 0, c.skips);
        EXPECT_EQ(eAudio::s_fMasterVolume, 0.75f);
        // Ready for the next case: nothing pressed, no cinematic.
        eInput::Update(cTimeValue(20), true, true);
        eInputKeyboard::s_state.Reset();
        s_onCall = nullptr;
        DeleteStreamedCinematics();
        m_map->SetStateFlags(0);
    }
}

TEST_F(gcMapCinematicSkipTest, ASkipRunsTheCinematicToItsEndSilentlyThenFourUpdatesAndSkipsTheNextDraw)
{
    struct Case
    {
        unsigned int extraFlags;
        int updates;
        int notices;
    };
    // While a full-screen cinematic still follows, four updates run after the end; once the end
    // leaves none playing full screen the skip stops there. The notice is drawn at once, then once
    // per second of OS time (half a second passes per update).
    const Case kCases[] = {{gcMap::kNextCinematicFullScreen, 5 + 4, 4}, {0, 5, 3}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.extraFlags);
        m_map->SetStateFlags(0);
        m_volumes.clear();
        m_rumble.clear();
        gcUIStackDialog::s_nDraws = 0;
        eAudio::s_fMasterVolume = 0.75f;
        gcCinematicInstance* instance =
            Play(900, gcMap::kCinematicInProgress | gcMap::kCinematicFullScreen | c.extraFlags);
        // Ends within the fifth update.
        Watch(instance, 900 + 5 * 20);
        Press(tInput::kButton33);

        m_map->HandleCinematicSkip();

        EXPECT_EQ(m_endedAt, 5);
        EXPECT_EQ(m_updates, c.updates);
        // Silent and without rumble throughout; both back afterwards.
        EXPECT_EQ(m_volumes, std::vector<float>(c.updates, 0.0f));
        EXPECT_EQ(m_rumble, std::vector<bool>(c.updates, false));
        EXPECT_EQ(eAudio::s_fMasterVolume, 0.75f);
        EXPECT_TRUE(eInputJoystick::s_bMasterRumbleEnabled);
        // Two more frames come from the notice's constructor.
        EXPECT_EQ(gcUIStackDialog::s_nDraws, c.notices + 2);
        EXPECT_TRUE(Skipped());
        s_onCall = nullptr;
    }

    // The frame after the skip is not drawn; the one after is.
    m_map->Draw();
    EXPECT_FALSE(Skipped());
}

TEST_F(gcMapCinematicSkipTest, TheFastForwardStopsWhenTheMapEndsPausesOrTheRunEnds)
{
    struct Case
    {
        const char* name;
        std::function<void()> act;
    };
    gcUIDialog pausing;
    pausing.m_nFlags |= gcUIDialog::kFlagPausesGame;
    const Case kCases[] = {
        {"end requested", [this] { m_map->SetStateFlags(m_map->GetStateFlags() | gcMap::kEndRequested); }},
        {"paused",
         [&pausing] { gcUI::s_fullscreenUI.OpenDialog(&pausing, nullptr, cHandle(), cHandle(), 0.0f, 0.0f, 0.0f); }},
        {"end of run", [] { platform::os::RequestEndOfRun(true); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_map->SetStateFlags(0);
        eAudio::s_fMasterVolume = 0.75f;
        Play(900);
        // The cinematic would play on for far longer.
        Watch(nullptr, 0, [&c](int update) {
            if (update == 2) {
                c.act();
            }
        });
        Press(tInput::kButton30);

        m_map->HandleCinematicSkip();

        // The update that saw the request is the last.
        EXPECT_EQ(m_updates, 2);
        EXPECT_EQ(eAudio::s_fMasterVolume, 0.75f);
        EXPECT_TRUE(eInputJoystick::s_bMasterRumbleEnabled);
        EXPECT_TRUE(Skipped());
        s_onCall = nullptr;
        platform::os::RequestEndOfRun(false);
        gcUI::s_fullscreenUI.CloseAllDialogs();
        DeleteStreamedCinematics();
    }
}

TEST_F(gcMapCinematicSkipTest, NothingIsSkippedWhilePausedEndingOrWithoutAPlayingFullScreenCinematic)
{
    struct Case
    {
        const char* name;
        unsigned int mapFlags;
        bool fullscreen;
        bool emptySlot;
        bool stopped;
    };
    const Case kCases[] = {
        {"paused", gcMap::kPaused, true, false, false}, {"end requested", gcMap::kEndRequested, true, false, false},
        {"not full screen", 0, false, false, false},    {"empty slot", 0, true, true, false},
        {"no playing instance", 0, true, false, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        m_map->SetStateFlags(0);
        gcCinematicInstance* instance =
            Play(900, c.fullscreen ? gcMap::kCinematicInProgress | gcMap::kCinematicFullScreen
                                   : gcMap::kCinematicInProgress);
        instance->m_bChainedStart = true;
        m_map->SetStateFlags(m_map->GetStateFlags() | c.mapFlags);
        if (c.emptySlot) {
            gcStreamedCinematic::s_nStreamedCinematic = 1 - gcStreamedCinematic::s_nStreamedCinematic;
        }
        if (c.stopped) {
            instance->Stop(false);
        }
        Watch(nullptr, 0);
        Press(tInput::kButton33);

        m_map->HandleCinematicSkip();

        EXPECT_EQ(m_updates, 0);
        EXPECT_FALSE(Skipped());
        EXPECT_EQ(eAudio::s_fMasterVolume, 0.75f);
        eInput::Update(cTimeValue(20), true, true);
        DeleteStreamedCinematics();
        gcStreamedCinematic::s_nStreamedCinematic = 0;
    }
}
