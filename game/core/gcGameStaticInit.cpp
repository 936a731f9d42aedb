#include "game/core/gcGameStaticInit.h"

#include "core/system/cCoreStaticInit.h"
#include "engine/init/eEngineStaticInit.h"
#include "game/core/gcConfig.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/definitions/gcStateInfo.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/widgets/gcUIWidget.h"
#include "net/gcNetGame.h"

void gcGameStaticInit()
{
    static bool s_done = false;
    if (s_done) {
        return;
    }
    s_done = true;
    // The game's classes derive from the core's and the engine's: theirs come first.
    cCoreStaticInit();
    eEngineStaticInit();
    gcGameTypes::RegisterAll();
}

namespace {
// Runs before main in every program that links the game core, before the objects below.
struct gcGameStaticInitRunner
{
    gcGameStaticInitRunner() { gcGameStaticInit(); }
} s_gameStaticInit;
} // namespace

// The game layer's static objects, defined here so that they are built in this order, after the
// registrations above, and destroyed at exit in the reverse order.
cStaticMemPool gcGame::s_gamePool("Game", 0, 0);
float gcConfig::s_fUpdateTimeScale = 1.0f;
cTimeValue gcConfig::s_updateTimeScaled;
cGUIDT<gcRegion> gcMap::s_initialRegionsToLoad[gcMap::kNumInitialRegions];
nwConnectionHandle gcNetGame::s_hClientConnection = 0;
cHandlePairT<gcEnumeration, gcEnumerationEntry> gcStateInfo::s_hCurMessage;
gcUI gcUI::s_fullscreenUI(nullptr, 0);
mVec2 gcUIWidget::s_extraCellPadLeftTop(0.0f, 0.0f);
mVec2 gcUIWidget::s_extraCellPadRightBottom(0.0f, 0.0f);
const cType* s_gcpDoReturnType = gcGameTypes::Register(119);
unsigned char gcEntity::s_msgQueueBuffer[gcEntity::kMsgQueueBufferSize];
cOutStream gcEntity::s_msgQueueStream1(gcEntity::s_msgQueueBuffer, gcEntity::kMsgQueueBufferSize / 2);
cOutStream gcEntity::s_msgQueueStream2(gcEntity::s_msgQueueBuffer + gcEntity::kMsgQueueBufferSize / 2,
                                       gcEntity::kMsgQueueBufferSize / 2);
gcPlayer s_playerList[gcPlayer::kMaxPlayers];
gcPlayer* gcPlayer::s_players = s_playerList;
