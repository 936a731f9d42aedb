// Reads arbitrary bytes as the attack and partial-controller records. With bit 7 of the first byte
// clear, the rest is a data file (the harness writes the header) of up to three blocks whose readers
// the first byte chooses: a hit sphere, an attack, an attack set, a custom animation, a custom attack,
// the partial controller template's base block and the partial-body template; what reads is copied
// and visited, and an attack that reads runs its hit query on a bare attacker. With bit 7 set, the
// rest is a bit stream read as attack references, an attack state and the replication records of an
// active partial-body controller, full or incremental (bit 0), after a dry run.

#include "core/files/cInStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/model/eAnimation.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzInput.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/attacks/gcEntityCustomAnimation.h"
#include "game/entity/attacks/gcEntityCustomAttack.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/partial/gcPartialBodyController.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// An entity whose one partial-body controller drives slot 1 of a two-slot model, with an animation set
// of two partial clips and an attack set of two attacks; made once, outside the checked pool.
struct Rig
{
    explicit Rig(cMemPool* pool)
    {
        clip = new (pool) eAnimation(nullptr);
        clip->SetGUID(cGUID(0x0A77, 1));
        Check(cManager::Add(clip));
        clip->m_nLength = 90;
        clip->m_bPartialOnly = true;
        auto* mesh = new (pool) eDynamicMesh(nullptr);
        mesh->SetGUID(cGUID(0x0A77, 2));
        Check(cManager::Add(mesh));
        mesh->m_nodes.SetSize(1, eDynamicMeshNode{});
        mesh->m_nodes[0].m_localFrame = mOCS::Identity();
        mesh->m_nodes[0].m_nParent = -1;
        auto* model = new (pool) eDynamicModelTemplate(nullptr);
        model->SetGUID(cGUID(0x0A77, 3));
        Check(cManager::Add(model));
        model->m_mesh = cHandleT<eDynamicMesh>(mesh);
        model->m_nPartialSlotCount = 2;
        model->Reset(pool, false);
        auto* t = new (pool) gcEntityTemplate(nullptr);
        t->SetGUID(cGUID(0x0A77, 4));
        Check(cManager::Add(t));
        t->m_geomTemplate = cHandleT<eGeomTemplate>(model);
        auto* body = new (pool) gcPartialBodyControllerTemplate(t);
        body->m_nSlot = 1;
        auto* set = new (pool) gcEntityAnimationConfigSet(body);
        set->SetSize(2);
        for (int i = 0; i < 2; ++i) {
            auto* config = new (pool) gcEntityAnimationConfig(set);
            config->m_animation = cHandleT<eAnimation>(clip);
            config->m_nFlags = i == 0 ? gcEntityAnimationConfig::kFlagResetAnimationState : 0u;
            set->m_configs[i] = config;
        }
        body->m_animationSets.SetSize(1);
        body->m_animationSets[0] = set;
        auto* attacks = new (pool) gcEntityAttackSet(body);
        attacks->SetSize(2);
        attacks->m_attacks[0] = new (pool) gcEntityAttack(attacks);
        attacks->m_attacks[1] = new (pool) gcEntityAttack(attacks);
        body->m_attackSets.SetSize(1);
        body->m_attackSets[0] = attacks;
        t->m_partialControllerTemplates.SetSize(1);
        t->m_partialControllerTemplates[0] = body;
        entity = new (pool) gcEntity(nullptr);
        entity->SetGUID(cGUID(0x0A77, 5));
        Check(cManager::Add(entity));
        entity->SetTemplate(t);
        entity->Reset(pool, false);
        controller = dcast<gcPartialBodyController*>(entity->GetPartialController(0));
        Check(controller != nullptr && controller->m_pAttackState != nullptr);
        sets = &body->m_attackSets;
    }

    eAnimation* clip = nullptr;
    gcEntity* entity = nullptr;
    gcPartialBodyController* controller = nullptr;
    const cBaseArray* sets = nullptr;
};

void ReadStream(Rig& rig, const uint8_t* data, size_t size, bool full)
{
    {
        cInStream in(data, static_cast<int>(size));
        for (int i = 0; i < 4; ++i) {
            (void)gcEntityAttackState::ReadAttack(in, *rig.sets);
        }
        gcEntityAttackState state;
        state.Read(in, *rig.sets, full);
    }
    gcPartialBodyController& c = *rig.controller;
    c.Reset(nullptr, true);
    c.m_pCurrentChoice = nullptr;
    c.m_pNextChoice = nullptr;
    c.m_pAttackState->Clear();
    c.Activate(true);
    for (bool dry : {true, false}) {
        cInStream in(data, static_cast<int>(size));
        gcReplicationVisitor reader(gcReplicationVisitor::kModeUpdateRead);
        reader.SetNetStream(&in, 0, full, false);
        reader.m_bDryRun = dry;
        c.Replicate(&reader);
    }
    // Whatever arrived plays, hits nothing and is written back.
    c.Update(10);
    c.PostUpdateFinal();
    unsigned char buffer[256];
    cOutStream out(buffer, sizeof(buffer));
    gcReplicationVisitor writer(gcReplicationVisitor::kModeUpdateWrite);
    writer.SetNetStream(&out, 0, full, false);
    c.Replicate(&writer);
    c.Activate(false);
    c.m_pAttackState->Clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("attack");
    static cDynamicMemPool rigPool("AttackFuzzRig", 0x100000, 0);
    static cDynamicMemPool pool("AttackFuzz", 0x200000, 0);
    static Rig rig(&rigPool);
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    if ((mode & 0x80) != 0) {
        ReadStream(rig, data + 1, size - 1, (mode & 1) != 0);
        return 0;
    }
    if (!FuzzWriteDataFile(disc, "/CustomAttacks/fuzz.cat", data + 1, size - 1)) {
        return 0;
    }
    FuzzReadBlocks("/CustomAttacks/fuzz.cat", mode, 7, pool, [&](int kind, cFile& file) {
        cBase* object = nullptr;
        switch (kind) {
        case 0:
            object = new (&pool) gcEntityAttackHelper(nullptr);
            break;
        case 1:
            object = new (&pool) gcEntityAttack(nullptr);
            break;
        case 2:
            object = new (&pool) gcEntityAttackSet(nullptr);
            break;
        case 3:
            object = new (&pool) gcEntityCustomAnimation(nullptr);
            break;
        case 4:
            object = new (&pool) gcEntityCustomAttack(nullptr);
            break;
        default:
            object = new (&pool) gcPartialBodyControllerTemplate(nullptr);
            break;
        }
        Check(object != nullptr);
        bool ok = false;
        if (kind == 5) {
            // The base template's block alone.
            ok = static_cast<gcPartialBodyControllerTemplate*>(object)->gcPartialEntityControllerTemplate::Read(file,
                                                                                                                &pool);
        } else {
            ok = object->Read(file, &pool);
        }
        if (ok) {
            object->Reset(&pool, false);
            object->VisitReferences(0, nullptr, nullptr, nullptr, 0);
            cBase* copy = object->Copy(&pool, nullptr);
            delete copy;
            const gcEntityAttack* attack = dcast<const gcEntityAttack*>(object);
            if (const auto* custom = dcast<const gcEntityCustomAttack*>(object)) {
                attack = custom->GetAttack();
            }
            if (attack != nullptr) {
                gcEntityAttackState state;
                state.m_pCurrentAttack = attack;
                for (int t : {0, 20, 50, 1000}) {
                    state.QueryCollisions(rig.entity, t);
                }
                state.m_pChainedAttacks[1] = attack;
                Check(state.HandleNextChainedAttack(rig.entity) == &attack->m_animation);
            }
        }
        delete object;
    });
    return 0;
}
