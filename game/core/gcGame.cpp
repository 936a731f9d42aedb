#include "game/core/gcGame.h"

#include "engine/physics/eSurfaceGroups.h"
#include "engine/platform/audio/eSoundDataGroup.h"
#include "engine/render/material/eMaterialGroups.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/texture/eTextureGroup.h"
#include "engine/world/scene/eSceneGroups.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"

#include "platform/os/OS.h"
#include "platform/os/StandInRecord.h"

#include <atomic>

GC_DEFINE_GAME_TYPE(gcGame, 100)

gcGame* gcGame::s_pGame = nullptr;

const char* const gcGame::s_eventNames[kNumEvents] = {"OnGameStarted", "OnMapStarted", "OnMapEnded", "OnUIFocusedChanged", "OnUIConfirm", "OnUIBack", "OnControllerChanged", "OnControllerBatteryLow", "OnPlayerAssigned", "OnGameCanSave", "OnGameSaved", "OnGameRestored", "OnProfileReset", "OnConsoleUserChanged", "OnConsoleUI", "OnStreamedCinematicCanPlay", "OnStreamedCinematicPlayed", "OnStreamedCinematicStarted", "OnStreamedCinematicEnding", "OnStreamedCinematicEnded", "OnStreamedCinematicChained", "OnCinematicStarted", "OnCinematicEnding", "OnCinematicEnded", "OnCinematicChained", "OnCinematicVOStarted", "OnCinematicVOEnded", "OnInGameLobbyStarted", "OnConnectionError", "OnLobbyNotification", "OnNetworkError", "OnNetworkConnectionEstablished", "OnPlayerJoining", "OnPlayerJoined", "OnPlayerLeft"};
void (*gcGame::s_pInterimRun)() = nullptr;

namespace {
// The loader thread and the main thread may both meet a disc error; one handles it.
std::atomic<bool> s_bInFileSystemError{false};
} // namespace

gcGame::gcGame(cBase* owner)
    : cFactory(owner), m_events{gcEvent(this, s_eventNames[0]), gcEvent(this, s_eventNames[1]), gcEvent(this, s_eventNames[2]), gcEvent(this, s_eventNames[3]), gcEvent(this, s_eventNames[4]), gcEvent(this, s_eventNames[5]), gcEvent(this, s_eventNames[6]), gcEvent(this, s_eventNames[7]), gcEvent(this, s_eventNames[8]), gcEvent(this, s_eventNames[9]), gcEvent(this, s_eventNames[10]), gcEvent(this, s_eventNames[11]), gcEvent(this, s_eventNames[12]), gcEvent(this, s_eventNames[13]), gcEvent(this, s_eventNames[14]), gcEvent(this, s_eventNames[15]), gcEvent(this, s_eventNames[16]), gcEvent(this, s_eventNames[17]), gcEvent(this, s_eventNames[18]), gcEvent(this, s_eventNames[19]), gcEvent(this, s_eventNames[20]), gcEvent(this, s_eventNames[21]), gcEvent(this, s_eventNames[22]), gcEvent(this, s_eventNames[23]), gcEvent(this, s_eventNames[24]), gcEvent(this, s_eventNames[25]), gcEvent(this, s_eventNames[26]), gcEvent(this, s_eventNames[27]), gcEvent(this, s_eventNames[28]), gcEvent(this, s_eventNames[29]), gcEvent(this, s_eventNames[30]), gcEvent(this, s_eventNames[31]), gcEvent(this, s_eventNames[32]), gcEvent(this, s_eventNames[33]), gcEvent(this, s_eventNames[34])},
      m_referenceList(), m_settings(this)
{
    cGroup** g = m_groups;
    *g++ = gcMakeGroup<eTextureGroup>(this);
    *g++ = gcMakeGroup<eMaterialGroup>(this);
    *g++ = gcMakeGroup<eSoundDataGroup>(this);
    *g++ = gcMakeGroup<eMaterialSetGroup>(this);
    *g++ = gcMakeGroup<eMeshGroup>(this);
    *g++ = gcMakeGroup<gcFunctionGroup>(this);
    *g++ = gcMakeGroup<gcVariableGroup>(this);
    *g++ = gcMakeGroup<gcConstantGroup>(this);
    *g++ = gcMakeGroup<gcUIDialogGroup>(this);
    *g++ = gcMakeGroup<eSpriteGroup>(this);
    *g++ = gcMakeGroup<gcEnumerationGroup>(this);
    *g++ = gcMakeGroup<gcStateMachineGroup>(this);
    *g++ = gcMakeGroup<gcStringTableGroup>(this);
    *g++ = gcMakeGroup<eFontGroup>(this);
    *g++ = gcMakeGroup<gcExternalVariableGroup>(this);
    *g++ = gcMakeGroup<eCameraEffectGroup>(this);
    *g++ = gcMakeGroup<gcTableTemplateGroup>(this);
    *g++ = gcMakeGroup<gcExternalCinematicGroup>(this);
    *g++ = gcMakeGroup<eAnimationGroup>(this);
    *g++ = gcMakeGroup<gcEntityCustomAnimationGroup>(this);
    *g++ = gcMakeGroup<eSurfaceGroup>(this);
    *g++ = gcMakeGroup<eSurfaceSetGroup>(this);
    *g++ = gcMakeGroup<eSkinGroup>(this);
    *g++ = gcMakeGroup<eGeomTemplateGroup>(this);
    *g++ = gcMakeGroup<gcEntityTemplateGroup>(this);
    *g++ = gcMakeGroup<eLensFlareGroup>(this);
    *g++ = gcMakeGroup<gcEntityCustomAttackGroup>(this);
    *g++ = gcMakeGroup<eSurfacePropertyTableGroup>(this);
}

void gcGame::AssignCopy(const cBase*) {}

cGroup** gcGame::GetGroups(int* count)
{
    *count = kNumGroups;
    return m_groups;
}

void gcGame::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cFactory::VisitReferences(flags, referrer, visit, context, mode);
    for (gcEvent& event : m_events) {
        gcVisitChild(&event, flags, this, visit, context, mode);
    }
    for (int i = 2; i <= 7; ++i) {
        gcVisitChild(m_references[i].Get(), flags, this, visit, context, mode);
    }
    gcVisitChild(&m_settings, flags, this, visit, context, mode);
    for (int i : {0, 1, 8}) {
        gcVisitChild(m_references[i].Get(), flags, this, visit, context, mode);
    }
    const int n = m_referenceList.GetSize();
    for (int i = 0; i < n; ++i) {
        gcVisitChild(m_referenceList[i].Get(), flags, this, visit, context, mode);
    }
}

void gcGame::ResetLoadingCinematicPools()
{
    for (gcStreamedCinematic*& streamed : gcStreamedCinematic::s_pStreamedCinematics) {
        delete streamed;
        // The destructor empties the slot; a slot another object overwrote is emptied here.
        streamed = nullptr;
    }
}

gcGame::~gcGame()
{
    if (s_pGame == this) {
        s_pGame = nullptr;
    }
    DeleteGroups();
}

void gcGame::Run()
{
    platform::RecordCall("gcGame::Run");
    if (s_pInterimRun != nullptr) {
        s_pInterimRun();
    }
}

void gcGame::FileSystemError(cFileSystem::cFileStatus)
{
    if (s_bInFileSystemError.exchange(true)) {
        return;
    }
    do {
        if (cFileSystem::s_errorDisplay != nullptr) {
            cFileSystem::s_errorDisplay();
        }
        OSYieldThread();
    } while (cFileSystem::GetFileStatus() != cFileSystem::kStatusReady);
    s_bInFileSystemError.store(false);
}
