// Reads arbitrary bytes as player slots and saved dynamic entities: a player block from the server
// on a client, the players' part of a save restore, the dynamic-entity part of a save restore, and
// the player messages a client sends to a host. Names always stay terminated within their slot, and
// the host never lets a client's update or assignment change a slot.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/world/scene/eWorld.h"
#include "fuzz/FuzzInput.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcEvent.h"
#include "net/gcMsgAssignPlayerId.h"
#include "net/gcMsgAckPlayerState.h"
#include "net/gcMsgRequestPlayerId.h"
#include "net/gcMsgUpdatePlayerState.h"
#include "net/gcNetGame.h"
#include "net/socket/nwSocket.h"
#include "tools/testsupport/NetTestSupport.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class fPlayerController : public gcEntityController
{
    SNOW_TYPE(fPlayerController)
public:
    explicit fPlayerController(cBase* owner) : gcEntityController(owner) {}
    void AssignCopy(const cBase*) override {}
    void Move(cTimeValue) override {}
};

class fPlayerControllerTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(fPlayerControllerTemplate)
public:
    explicit fPlayerControllerTemplate(cBase* owner) : gcEntityControllerTemplate(owner) {}
    void AssignCopy(const cBase*) override {}
    const cType* GetInstanceType() const override { return fPlayerController::Type(); }
};

SNOW_DEFINE_TYPE(fPlayerController, gcEntityController, 616)
SNOW_DEFINE_TYPE(fPlayerControllerTemplate, gcEntityControllerTemplate, 617)

// The seeds name these objects by key (the exclusive or of the GUID halves).
constexpr unsigned int kTemplateGuidHigh = 0x7F0001;
constexpr unsigned int kPlacedGuidHigh = 0x7F0002;
constexpr unsigned int kGuidLow = 0x616;

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

struct Fixture
{
    Fixture()
    {
        gcGame::s_pGame = &game;
        game.m_pDynamicInstancesPool = &instancePool;
        map = new (&mapPool) gcMap(nullptr);
        map->SetWorld(&world);
        map->AddFlags(cObject::kFlagLoaded);
        map->m_nLoadTag = 3;

        tmpl = new (&pool) gcEntityTemplate(nullptr);
        tmpl->SetGUID(cGUID(kTemplateGuidHigh, kGuidLow));
        tmpl->AddFlags(cObject::kFlagLoaded);
        cManager::Add(tmpl);
        tmpl->m_nInstanceBlockSize = 0x10000;
        tmpl->m_controllerTemplates.SetSize(1);
        tmpl->m_controllerTemplates[0] = new (&pool) fPlayerControllerTemplate(tmpl);

        placed = new (&pool) gcEntity(nullptr);
        placed->SetGUID(cGUID(kPlacedGuidHigh, kGuidLow));
        placed->AddFlags(cObject::kFlagLoaded);
        cManager::Add(placed);
        placed->SetTemplate(tmpl);
        placed->Reset(&pool, false);
        placed->AddToWorld(&world);
    }

    cDynamicMemPool pool{"PlayerFuzz", 0x200000, 0};
    cDynamicMemPool mapPool{"PlayerFuzzMap", 0x40000, 0};
    cDynamicMemPool instancePool{"Dynamic Instances", 0x800000, 0};
    gcGame game;
    eWorld world;
    gcMap* map = nullptr;
    gcEntityTemplate* tmpl = nullptr;
    gcEntity* placed = nullptr;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void CheckNames()
{
    for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
        Check(strnlen(gcPlayer::Get(i)->GetName(), gcPlayer::kNameSize) <
              static_cast<std::size_t>(gcPlayer::kNameSize));
    }
}

// Every dynamic entity the input made goes, and the slots forget what they held.
void Clean()
{
    for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
        gcPlayer::Get(i)->SetEntity(cHandleT<gcEntity>());
    }
    gcNetGame::s_nFlags = 0;
    gcPlayer::Reset();
    std::vector<gcEntity*> dynamic;
    if (gcEntity* first = gcEntity::s_pFirstEntity) {
        gcEntity* e = first;
        do {
            if ((e->GetFlags() & gcEntity::kFlagDynamic) != 0) {
                dynamic.push_back(e);
            }
            e = e->GetNextEntity();
        } while (e != first && e != nullptr);
    }
    for (gcEntity* e : dynamic) {
        gcEntityTemplate::FreeDynamicInstance(e);
    }
    gcEntity::RemoveAllInactive();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fixture& fixture = Shared();
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    gcReplicationGroup::s_nUpdateCount = 0;
    gcNetGame::s_nFlags = 0;
    gcNetGame::s_nServerClientId = 0;
    gcNetGame::s_hClientConnection = 0;
    snowtools::OpenGameSocket();
    const nwConnectionHandle kServer = snowtools::AddConnection(); // slot 0
    const nwConnectionHandle kClient = snowtools::AddConnection(); // slot 1
    gcPlayer::Get(2)->SetEntity(cHandleT<gcEntity>(fixture.placed));

    const uint8_t* body = data + 1;
    const int bodySize = static_cast<int>(size - 1);
    switch (data[0] & 3) {
    case 0: {
        // A player block from the server on a client.
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
        gcNetGame::s_hClientConnection = kServer;
        snowtools::ReadMessageState(std::vector<unsigned char>(body, body + bodySize), kServer,
                                    &gcPlayer::ReadUpdateState);
        break;
    }
    case 1: {
        // The players' part of a save restore.
        cInStream in(body, bodySize);
        gcReplicationVisitor visitor(&in);
        gcPlayer::MemCardReplicate(visitor);
        break;
    }
    case 2: {
        // The dynamic-entity part of a save restore.
        cInStream in(body, bodySize);
        gcReplicationVisitor visitor(&in);
        gcEntity::MemoryCardReplicateDynamic(visitor);
        Check(gcEvent::s_nEnableEvents == 1);
        break;
    }
    default: {
        // A client's player messages on a host, each read from the same bytes.
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagServer;
        char names[gcPlayer::kMaxPlayers][gcPlayer::kNameSize];
        cHandle entities[gcPlayer::kMaxPlayers];
        for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
            std::memcpy(names[i], gcPlayer::Get(i)->GetName(), gcPlayer::kNameSize);
            entities[i] = gcPlayer::Get(i)->GetEntity();
        }
        const std::vector<unsigned char> bytes(body, body + bodySize);
        Check(!snowtools::ReadMessageState(bytes, kClient, &gcPlayer::ReadUpdateState));
        cInStream assign(body, bodySize);
        gcMsgAssignPlayerId assignMsg;
        Check(!assignMsg.ReadFields(assign) || !gcPlayer::OnAssignPlayerId(assignMsg, kClient));
        for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
            Check(std::memcmp(names[i], gcPlayer::Get(i)->GetName(), gcPlayer::kNameSize) == 0);
            Check(entities[i] == gcPlayer::Get(i)->GetEntity());
        }
        snowtools::ReadMessageState(bytes, kClient, &gcPlayer::ReadAckState);
        cInStream request(body, bodySize);
        gcMsgRequestPlayerId requestMsg;
        if (requestMsg.ReadFields(request)) {
            gcPlayer::OnRequestPlayerId(requestMsg, kClient);
        }
        // A reserved slot is handled on the next frame; the join scripts give it nothing here.
        gcPlayer::UpdateAll(1);
        break;
    }
    }
    CheckNames();
    // Whatever the slots hold writes itself whole again.
    static unsigned char buffer[4096];
    cOutStream out(buffer, sizeof(buffer));
    gcReplicationVisitor save(&out);
    gcPlayer::MemCardReplicate(save);

    Clean();
    snowtools::CloseGameSocket();
    return 0;
}
