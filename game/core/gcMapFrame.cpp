// The map's run: its start, one update per video frame through the map render loop, its end; the
// pause under pausing dialogs and the wait for the map's own background loads.

#include "core/system/cCommandLine.h"
#include "core/system/cRand.h"
#include "core/system/cThread.h"
#include "core/system/cUpdateOS.h"
#include "core/text/cStr.h"
#include "engine/physics/ePhysics.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/eUser.h"
#include "engine/platform/input/eInput.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/effects/eDecalSystem.h"
#include "engine/world/effects/eWeatherSystem.h"
#include "game/cinematic/gcCamera.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/core/content/gcTimer.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcConfig.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameCore.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcMap.h"
#include "game/core/gcMapHandshake.h"
#include "game/core/gcMapLoadWait.h"
#include "game/core/gcRegion.h"
#include "game/core/gcRenderLoop.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/values/gcValControllerState.h"
#include "game/ui/managers/gcViewport.h"
#include "math/mMath.h"
#include "math/mOCS.h"
#include "net/gcMsgLoadMap.h"
#include "net/gcMsgLoadedState.h"
#include "net/gcMsgRequestLoadedState.h"
#include "net/gcNetGame.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"

#include <cstdio>

void (*gcMap::s_pOnFrameDrawn)(gcMap* map) = nullptr;

namespace {

// The pause-mode free camera's buttons: holding the first runs the held world, each press of the
// second steps it by one frame.
constexpr eInputJoystick::eButton kRunWorldButton = eInputJoystick::kPlus;
constexpr auto kStepWorldButton = static_cast<eInputJoystick::eButton>(13);
// Shadows, projectors and dynamic lights: a local game draws them, a network game does not.
constexpr unsigned int kLocalRenderFlags =
    eCamera::kRenderShadows | eCamera::kRenderProjectors | eCamera::kRenderDynamicLights;
// The low send-mask bits every connection loses when a map ends.
constexpr unsigned int kMapSendMaskBits = 0xFFFF;

// Runs event with arg as its first parameter value (events run only while enabled and when they
// have statements).
void Raise(const gcEvent& event, float arg = 0.0f)
{
    gcEventParams params;
    gcEventStackData data;
    data.fArg[0] = arg;
    event.Run(params, data);
}

void RaiseGameEvent(gcGame::eEvent which, float arg = 0.0f)
{
    if (gcGame::s_pGame != nullptr) {
        Raise(gcGame::s_pGame->GetEvent(which), arg);
    }
}

void SendToAll(const nwMsg& msg, unsigned int mask)
{
    if (nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket())) {
        socket->SendToAll(nwConnection::kReliable, msg, mask, 0);
    }
}

void SendToServer(const nwMsg& msg, int arg)
{
    if (nwConnection* server = gcNetGame::GetClientConnection()) {
        server->Send(nwConnection::kReliable, msg, arg);
    }
}

bool IsNetworkAuthority()
{
    const unsigned int flags = gcNetGame::s_nFlags;
    return (flags & gcNetGame::kFlagActive) == 0 || (flags & gcNetGame::kFlagServer) != 0;
}

} // namespace

gcMsgLoadMap gcMsgLoadMap::Current()
{
    gcMsgLoadMap msg;
    const gcGame* game = gcGame::s_pGame;
    if (game == nullptr) {
        return msg;
    }
    msg.m_map = game->m_nextMap;
    msg.m_nLoadTag = game->m_nMapLoadTag;
    msg.m_loadingScreen = game->m_nextLoadingScreen;
    // Regions only from a ready map that is the one named and no longer runs (none while the loader's thread builds
    // a map).
    const gcMap* map = gcMapHandshake::IsMapReady() ? gcMap::Get() : nullptr;
    if (map != nullptr && map->GetGUID() == game->m_nextMap && (map->GetStateFlags() & gcMap::kRunning) == 0) {
        for (int slot = 0; slot < kNumRegions; ++slot) {
            const gcRegion* region = map->GetRegionInSlot(slot);
            msg.m_regions[slot] = region != nullptr ? region->GetGUID() : cGUID();
        }
    }
    return msg;
}

void gcMap::Run()
{
    OnMapStarted();

    m_nStateFlags |= kRunning;
    gcRenderLoopT(this);
    // A capture still waiting for a load is taken once the map's loads have been driven to their end, before
    // its request is cleared below and while the map still runs (its regions' states are captured only then).
    if (gcGameSettings* settings = gcGameSettings::Get()) {
        settings->FinishRequestedCapture();
    }
    m_nStateFlags &= ~(kRunning | kJoinedRunningMap);

    gcBackgroundLoader::Get().OnExit();
    if (gcStreamedCinematic* current = gcStreamedCinematic::GetCurrent()) {
        current->RemoveFromWorld();
        gcStreamedCinematic::Delete(nullptr);
    }
    gcGame::ResetLoadingCinematicPools();
    gcViewport::OnMapEnded();

    Raise(m_onMapEnded);
    RaiseGameEvent(gcGame::kEventMapEnded);

    if (gcGameSettings* settings = gcGameSettings::Get()) {
        // A restore a script asked for in the map's last frame or its end events is still carried out.
        settings->CarryOutAskedRestore(false);
        settings->m_nStateFlags &= ~(gcGameSettings::kCaptureRequested | gcGameSettings::kRestoreRequested);
    }

    if (IsNetworkAuthority()) {
        SendToAll(gcMsgLoadMap::Current(), 0);
    }
    gcNetGame::SetAllSendMaskOnOff(0, kMapSendMaskBits);

    // The map leaves the world without its regions' unloading events.
    --gcEvent::s_nEnableEvents;
    RemoveFromWorld();
    ++gcEvent::s_nEnableEvents;

    gcViewport::ResetAll();
    eAudio::StopAllSounds();
    eAudio::Reset();
    gcNetGame::ResetAllNetworkConnections();
}

void gcMap::OnMapStarted()
{
    const unsigned int net = gcNetGame::s_nFlags;
    if ((net & gcNetGame::kFlagBufferedSends) != 0) {
        // Peers draw the same random numbers.
        cSetRandomSeed(1, 0);
    }
    ePhysics::SetGravity(mSqrt(m_gravity.Dot(m_gravity)));

    gcGameSettings* settings = gcGameSettings::Get();
    const bool restoring = settings != nullptr && (settings->m_nStateFlags & gcGameSettings::kRestorePending) != 0;

    gcPlayer::Reset();
    AddToWorld();

    if ((net & gcNetGame::kFlagActive) != 0) {
        eCamera::s_nRenderFlags &= ~kLocalRenderFlags;
        if ((net & gcNetGame::kFlagClient) != 0) {
            SendToServer(gcMsgLoadedState::CurrentState(true), 0);
        } else {
            SendToAll(gcMsgRequestLoadedState(), 0);
        }
        m_nStateFlags |= kWaitingForPeers;
        RaiseGameEvent(gcGame::kEventInGameLobbyStarted);
        gcMapServerReadyExitCheck check;
        gcUIFullscreenRenderLoopT<gcMapServerReadyExitCheck> loop(&check, nullptr);
        gcRenderLoopT(&loop);
        m_nStateFlags &= ~kWaitingForPeers;
        if ((net & gcNetGame::kFlagServer) != 0) {
            SendToAll(gcMsgLoadedState::CurrentState(false), 1);
        }
    } else {
        eCamera::s_nRenderFlags |= kLocalRenderFlags;
    }

    if ((m_nStateFlags & kEndRequested) != 0) {
        return;
    }

    OnObjectsLoaded();
    const float started = restoring ? 1.0f : 0.0f;
    RaiseGameEvent(gcGame::kEventMapStarted, started);

    bool fresh = !restoring;
    if (restoring) {
        settings->SaveGameRestore(gGameSettingsRestoreIndex);
        // A restore whose capture has gone leaves this map as it loaded: it starts as a fresh one.
        fresh = settings->TakeLostResume();
    }
    if (fresh) {
        gcGame* game = gcGame::s_pGame;
        if (game != nullptr && (game->m_nFlags & 1u) != 0) {
            game->m_nFlags &= ~1u;
            unsigned int words[2] = {0, 0};
            cStr text;
            if (cGetCommandLineValue("cinematic", &text)) {
                // A word that does not parse stays zero.
                std::sscanf(text.c_str(), "%8X%8X", &words[0], &words[1]);
            }
            m_streamedCinematics.Queue(cGUIDT<gcStreamedCinematic>(cGUID(words[0], words[1])));
        } else if ((m_nStateFlags & kJoinedRunningMap) == 0) {
            Raise(m_onMapStarted, 0.0f);
            for (int slot = 0; slot < kNumRegionSlots; ++slot) {
                if (gcRegion* region = GetRegionInSlot(slot)) {
                    Raise(region->m_onRegionLoaded);
                }
            }
        }
        ResetRegionStates();
    }
    gcPlayer::AssignLocalControllers(fresh);
}

bool gcMap::Update(cTimeValue dt, bool force)
{
    gcEntity::ProcessQueuedMessages();

    const bool fullscreenPlaying = gcStreamedCinematic::IsFullscreenPlaying();
    eInput::Update(dt, true, !fullscreenPlaying);

    if (gcGame::s_pGame != nullptr) {
        gcGame::s_pGame->Update(dt);
    }
    gcGameCore::Update(dt, !fullscreenPlaying);
    gcNetGame::Update(dt);

    HandleSingleRegionLoading();
    HandleMultiRegionLoading(false, true);
    HandleObjectLoading();
    m_streamedCinematics.Update();
    HandlePaused();

    // A restore a script asked for is carried out here, outside every script, walk and update, paused or
    // not: the dialogs it closes may be the pausing ones it was asked from.
    if (gcGameSettings* settings = gcGameSettings::Get(); settings != nullptr && settings->IsRestoreAsked()) {
        settings->CarryOutAskedRestore(true);
        HandlePaused();
    }

    bool held = (m_nStateFlags & kPaused) != 0;
    if (!held && gcCamera::s_bPauseModeEnabled && gcViewport::s_viewports[0].IsPaused()) {
        const bool running = gcValControllerState::Evaluate(gcValControllerState::kAnalog, kRunWorldButton, -1) > 0.0f;
        const bool stepped =
            gcValControllerState::Evaluate(gcValControllerState::kJustPressed, kStepWorldButton, -1) != 0.0f;
        held = !running && !stepped;
    }

    if (!held || force) {
        const cTimeValue t = gcConfig::s_updateTimeScaled;
        if (gcGameSettings* settings = gcGameSettings::Get()) {
            if ((settings->m_nStateFlags & gcGameSettings::kCaptureRequested) != 0) {
                settings->SaveGameCapture();
            } else if ((settings->m_nStateFlags & gcGameSettings::kRestoreRequested) != 0) {
                settings->SaveGameRestore();
            }
        }
        if (m_pWeatherSystem != nullptr) {
            m_pWeatherSystem->Update(t);
        }
        if (m_pDecalSystem != nullptr) {
            m_pDecalSystem->Update(t);
        }
        gcTimer::UpdateAll(t);
        if (static_cast<int>(t) != 0) {
            gcCinematicInstance::UpdateAll(t);
        }
        gcEntity::UpdateAll(t);
        gcPlayer::UpdateAll(t);
    }

    gcViewport::UpdateAll(dt);
    gcEntity::RemoveAllInactive();
    // Queued messages, acks and resends leave while a session is active, whatever the networked-session
    // bit says: held back, they would let every connection time out.
    if ((gcNetGame::s_nFlags & (gcNetGame::kFlagBufferedSends | gcNetGame::kFlagActive)) != 0) {
        gcNetGame::SendAllBufferedMessages();
    }

    mOCS listeners[gcViewport::kNumViewports];
    const int listenerCount = gcViewport::GetListeners(listeners, gcViewport::kNumViewports);
    eAudio::Update(dt, listenerCount, listeners, GetWorld());
    eUser::Update();

    HandlePaused();
    // A pausing dialog holds the map open even after its end was asked for.
    return (m_nStateFlags & kEndRequested) == 0 || (m_nStateFlags & kPaused) != 0;
}

void gcMap::HandlePaused()
{
    const bool dialog = gcViewport::GetPausingDialog() != nullptr;
    if ((m_nStateFlags & kPaused) == 0 && dialog) {
        m_nStateFlags |= kPaused;
        eAudio::PauseGroup(eAudio::kGroupVoiceOver, 0);
        eAudio::PauseGroup(eAudio::kGroupWorld, 0);
        eInput::Update(0, false, true);
    } else if ((m_nStateFlags & kPaused) != 0 && !dialog) {
        m_nStateFlags &= ~kPaused;
        eAudio::ResumeGroup(eAudio::kGroupVoiceOver, 0);
        eAudio::ResumeGroup(eAudio::kGroupWorld, 0);
    }
}

void gcMap::WaitForBackgroundLoad()
{
    // It waits only for what its steps drive. A package load held at the clients-in-sync test (no network
    // update runs here, so no client's report arrives) ends it, as does a load held by a blocker that no step
    // here clears: the frames take them up again.
    const auto pending = [this] {
        return (m_nStateFlags & (kRegionLoadRunning | kObjectLoadInProgress)) != 0 ||
               m_streamedCinematics.IsLoadRunning();
    };
    gcMapLoadWait::Run(*this, pending, [this] {
        // A load that yielded nothing would only be started again: a later advance tries again.
        if (m_streamedCinematics.IsLoadRunning() && !HasPackageLoadFailed()) {
            m_streamedCinematics.Update();
        }
        if ((m_nStateFlags & kRegionLoadRunning) != 0) {
            HandleSingleRegionLoading();
            HandleMultiRegionLoading(false, true);
        }
        if ((m_nStateFlags & kObjectLoadsRunning) != 0) {
            HandleObjectLoading();
        }
        cUpdateOS();
        cThread::Yield();
    });
}
