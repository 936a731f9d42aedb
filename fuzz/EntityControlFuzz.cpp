// Reads arbitrary bytes as the record of one of the statements that drive an entity (messages, partial and
// primary controllers, animations, attacks) and runs it on an equipped entity: the record is read into a fresh
// statement, evaluated, copied, the copy evaluated and visited, both deleted, and the queued messages delivered;
// then the entity is put back as it was made, so that every input starts from the same map. The first byte
// chooses: bits 0 to 2 the class (in the order of kClasses), bits 3 and 4 the network game (0 none, 1 a host,
// 2 a host with flag 0x8, 3 a client), bit 5 the fighter owned by client 2, bit 6 the fighter simulated
// everywhere (entity flag 0x4000), bit 7 the event's initiator (clear: the prop, set: the fighter). The rest is
// the record from the class's own block on (the harness writes the file header).
//
// The map (GUIDs as the seeds name them): the fighter 0xAC7102:1 and the prop 0xAC7102:2; the enumerations of
// messages 0xAC7200:1, animations :2, attacks :3 and controller categories :4 (their entries as the equipped
// entity's support gives them). The game socket is open with two connections.

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzObjects.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/core/gcMap.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/partial/gcPartialBodyController.h"
#include "game/script/actions/gcDoEntityActivatePartialController.h"
#include "game/script/actions/gcDoEntityAttack.h"
#include "game/script/actions/gcDoEntityPartialBodyAttack.h"
#include "game/script/actions/gcDoEntityPlayAnimation.h"
#include "game/script/actions/gcDoEntityPlayPartialBodyAnimation.h"
#include "game/script/actions/gcDoEntitySendMessage.h"
#include "game/script/actions/gcDoEntitySendPartialControllerMessage.h"
#include "game/script/actions/gcDoEntitySetPrimaryController.h"
#include "game/script/tests/support/EntityActionFighter.h"
#include "game/script/tests/support/EntityActionScene.h"
#include "net/gcNetGame.h"
#include "net/socket/nwSocket.h"
#include "tools/testsupport/NetTestSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "EntityControlFuzz: check on line %d failed\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), __LINE__)

// A statement's creation function by the class bits of the mode byte.
const cNewFunc kClasses[] = {
    &gcDoEntitySendMessage::New,
    &gcDoEntitySendPartialControllerMessage::New,
    &gcDoEntityActivatePartialController::New,
    &gcDoEntitySetPrimaryController::New,
    &gcDoEntityPlayAnimation::New,
    &gcDoEntityPlayPartialBodyAnimation::New,
    &gcDoEntityAttack::New,
    &gcDoEntityPartialBodyAttack::New,
};
// Visits mark what they pass with this bit, so that a walk that comes round again stops.
constexpr unsigned int kVisitBit = 0x200;

// The map, made once.
struct Map
{
    Map()
    {
        fighter.recording = false;
        entity = fighter.Place(scene.GetMap(), EntityActionScene::At(0, 0, 0));
        prop = scene.Place(scene.GetMap(), scene.GetPropTemplate(), EntityActionScene::At(2, 0, 0), 0);
        Check(entity != nullptr && prop != nullptr);
        // Records find these and nothing else: no reference loads or makes an object.
        known.objects = {entity, prop};
        for (const EntityActionFighter::EntryRef& entry :
             {fighter.Message(0), fighter.Animation(0), fighter.Attack(0), fighter.Category(0)}) {
            known.objects.push_back(entry.Get());
        }
        known.Use(pool);
        Check(snowtools::OpenGameSocket());
        Check(snowtools::AddConnection() != 0 && snowtools::AddConnection() != 0);
    }

    // Puts the fighter back as it was made: its requests, attacks, controllers, flags and owner; no message
    // queued, the network game off.
    void Restore()
    {
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = 0;
        EntityActionFighter::ClearMessageQueue();
        entity->SetNetClientId(0);
        entity->SetFlagsOnOff(0, gcEntity::kFlagSimulatedEverywhere);
        entity->SetPrimaryController(0, true);
        entity->ClearPreviousPrimaryController();
        for (int i = 0; i < entity->GetControllerCount(); ++i) {
            gcEntityController* controller = entity->GetController(i);
            controller->m_pNextAnimation = nullptr;
            controller->m_nextStartTime = 0;
            controller->m_animationEndTime = 0;
            if (controller->m_pAttackState != nullptr) {
                controller->m_pAttackState->Clear();
            }
        }
        for (int i = 0; i < entity->GetPartialControllerCount(); ++i) {
            auto* body = static_cast<gcPartialBodyController*>(entity->GetPartialController(i));
            body->Activate(false);
            body->m_pNextChoice = nullptr;
            body->m_nPlaySerial = 0;
            if (body->m_pAttackState != nullptr) {
                body->m_pAttackState->Clear();
            }
        }
    }

    EntityActionScene scene;
    EntityActionFighter fighter{scene};
    gcEntity* entity = nullptr;
    gcEntity* prop = nullptr;
    FuzzKnownObjects known;
    cDynamicMemPool pool{"EntityControlFuzz", 0x80000, 0};
};

void Run(Map& map, const char* path, uint8_t mode)
{
    const unsigned int usedBefore = map.pool.GetAllocator()->GetUsedSize();
    const unsigned int sceneBefore = map.scene.GetPool().GetAllocator()->GetUsedSize();
    auto* action = static_cast<gcAction*>(kClasses[mode & 7](&map.pool, nullptr));
    Check(action != nullptr);
    cFile file;
    Check(file.Open(path));
    action->Read(file, &map.pool);
    Check(file.GetCurrentPos() <= file.GetSize());
    file.Close(false);

    switch ((mode >> 3) & 3) {
    case 1:
        gcNetGame::s_nFlags = gcNetGame::kFlagActive;
        break;
    case 2:
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagBufferedSends;
        break;
    case 3:
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
        gcNetGame::s_nServerClientId = 1;
        map.entity->SetNetClientId(1);
        break;
    default:
        break;
    }
    if ((mode & 0x20) != 0) {
        map.entity->SetNetClientId(2);
    }
    if ((mode & 0x40) != 0) {
        map.entity->SetFlagsOnOff(gcEntity::kFlagSimulatedEverywhere, 0);
    }

    EntityActionScene::Run run;
    run.params.pObject[0] = (mode & 0x80) != 0 ? map.entity : map.prop;
    Check(!std::isnan(action->Evaluate()));
    cBase* copy = action->Copy(&map.pool, nullptr);
    Check(copy != nullptr && copy->GetType() == action->GetType());
    Check(!std::isnan(static_cast<gcAction*>(copy)->Evaluate()));
    int visited = 0;
    copy->VisitReferences(
        kVisitBit, nullptr, [](cBase*, cBase*, void* context) { ++*static_cast<int*>(context); }, &visited, 0);
    Check(visited > 0);
    delete copy;
    delete action;
    Check(FuzzPoolUseIsBack(map.pool.GetAllocator()->GetUsedSize(), usedBefore));

    gcEntity::ProcessQueuedMessages();
    map.Restore();
    Check(FuzzPoolUseIsBack(map.scene.GetPool().GetAllocator()->GetUsedSize(), sceneBefore));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("entitycontrol");
    static Map map;
    const FuzzInput scope;
    if (size < 1 || size > 0x10000) {
        return 0;
    }
    std::FILE* out = disc.Create("/Scripts/action.dat");
    if (out == nullptr) {
        return 0;
    }
    FuzzPutFileHeader(out, false);
    std::fwrite(data + 1, 1, size - 1, out);
    std::fclose(out);
    Run(map, "/Scripts/action.dat", data[0]);
    return 0;
}
