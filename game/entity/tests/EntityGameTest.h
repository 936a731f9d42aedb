#pragma once
// The game an entity-controller test runs in: the system messages' enumeration, a game holding it and
// a map over a world; the loaded objects and entities a test makes are released newest first. Also
// the models, entities, clips and records the controller tests build alike.

#include "core/memory/cMemPool.h"
#include "core/files/cOutStream.h"
#include "core/objects/cManager.h"
#include "core/tests/DataFileFixture.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/model/eAnimation.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/physics/controllers/eBipedControllerTemplate.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/states/gcState.h"
#include "game/script/states/gcStateHandler.h"
#include "game/script/states/gcStateMachine.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/AnimationWriter.h"
#include "tools/testsupport/PhysicsWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A statement that runs test code.
class tEntityTestRun : public gcAction
{
public:
    tEntityTestRun(cBase* owner, std::function<void()> body) : gcAction(owner), m_body(std::move(body)) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        m_body();
        return 1.0f;
    }
    std::function<void()> m_body;
};

// A frame at (x, y, z) turned to heading h.
inline mOCS At(float x, float y, float z, float h = 0.0f)
{
    mOCS f = mOCS::Identity();
    if (h != 0.0f) {
        f.SetHPR(h, 0.0f, 0.0f);
    }
    f.origin.Set(x, y, z);
    return f;
}

inline float Heading(const mOCS& f)
{
    float h = 0.0f;
    float p = 0.0f;
    float r = 0.0f;
    f.GetHPR(&h, &p, &r);
    return h;
}

// The nested blocks of a controller instance: each kind's version, outermost first, around the
// base's block and its name block.
inline void WriteControllerBlocks(snowtools::ChunkFileWriter& w, const std::vector<uint32_t>& versions,
                                  const char* name)
{
    for (uint32_t v : versions) {
        w.BeginBlock(v);
    }
    snowtools::WritePhysicsNameBlock(w, name);
    for (std::size_t i = 0; i < versions.size(); ++i) {
        w.EndBlock();
    }
}

// The movement record a controller writes, in a buffer of its own.
struct tMovementRecord
{
    unsigned char bytes[64] = {};
    int bits = 0;
};
inline tMovementRecord WriteMovementRecord(gcEntityController* c, bool force)
{
    tMovementRecord r;
    cOutStream out(r.bytes, sizeof(r.bytes));
    c->WriteMovement(out, force);
    EXPECT_FALSE(out.HasOverflowed());
    r.bits = out.GetPosition();
    return r;
}

class EntityGameTest : public DataFileTest
{
protected:
    explicit EntityGameTest(const char* poolName) : m_pool(poolName, 0x800000, 0) {}

    // Offline, nothing active, events on; then the system messages' enumeration, the game and the map.
    void SetUpGame()
    {
        SetUpSystem();
        m_map = std::make_unique<gcMap>(nullptr);
        m_map->SetWorld(&m_world);
    }

    // The same without a map.
    void SetUpSystem()
    {
        gcEntity::s_nActiveEntities = 0;
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = 0;
        gcEvent::s_nEnableEvents = 1;
        m_system =
            Loaded(new (&m_pool) gcEnumeration(nullptr), cGUID(gcStateMessages::kGuidHigh, gcStateMessages::kGuidLow));
        m_system->nFlags = gcEnumeration::kFlagIndexed;
        m_system->nCount = 64;
        m_game = new gcGame(nullptr);
        gcGame::s_pGame = m_game;
        m_game->SetReference(gcGame::kRefSystemMessages, m_system);
    }

    // Deactivates every entity before any is deleted, then releases the map, the game and the loaded
    // objects; no entity may be left active.
    void TearDownGame()
    {
        ReleaseEntities();
        ReleaseGame();
    }
    void ReleaseEntities()
    {
        for (auto it = m_entities.rbegin(); it != m_entities.rend(); ++it) {
            (*it)->Activate(false);
        }
        for (auto it = m_entities.rbegin(); it != m_entities.rend(); ++it) {
            cManager::Remove(*it);
            delete *it;
        }
        m_entities.clear();
    }
    void ReleaseGame()
    {
        m_map.reset();
        gcGame::s_pGame = nullptr;
        delete m_game;
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
            cManager::Remove(*it);
            delete *it;
        }
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = 0;
        gcEvent::s_nEnableEvents = 1;
        EXPECT_EQ(gcEntity::s_nActiveEntities, 0);
    }

    // object under guid in the manager, loaded, released at tear-down.
    template <class T> T* Loaded(T* object, const cGUID& guid)
    {
        object->SetGUID(guid);
        EXPECT_TRUE(cManager::Add(object));
        object->AddFlags(cObject::kFlagLoaded);
        m_objects.push_back(object);
        return object;
    }

    // A model template of one node at the origin (not yet reset); with a shape name, the mesh carries
    // a collision sphere of that name and radius.
    eDynamicModelTemplate* OneNodeModel(uint32_t guidHigh, float meshRadius, const char* shape = nullptr,
                                        float radius = 0.0f)
    {
        auto* mesh = Loaded(new (&m_pool) eDynamicMesh(nullptr), cGUID(guidHigh, m_nextGuid++));
        mesh->m_fRadius = meshRadius;
        mesh->m_nodes.SetSize(1, eDynamicMeshNode{});
        mesh->m_nodes[0].m_localFrame = mOCS::Identity();
        mesh->m_nodes[0].m_nParent = -1;
        if (shape != nullptr) {
            mesh->m_collisionShapes.SetSize(1);
            auto* ball = new (&m_pool) eSphereShape(mesh);
            ball->m_name.SetText(shape);
            ball->SetRadius(radius);
            ball->m_localFrame = mOCS::Identity();
            mesh->m_collisionShapes[0] = ball;
        }
        auto* t = Loaded(new (&m_pool) eDynamicModelTemplate(nullptr), cGUID(guidHigh, m_nextGuid++));
        t->m_mesh = cHandleT<eDynamicMesh>(mesh);
        return t;
    }

    // t reset, as its entity's geometry.
    cHandleT<eGeomTemplate> Finished(eDynamicModelTemplate* t)
    {
        t->Reset(&m_pool, false);
        return cHandleT<eGeomTemplate>(t);
    }

    // A biped physics controller on t with one configuration named after its standing shape.
    void AddBipedPhysics(eDynamicModelTemplate* t, const char* shape)
    {
        auto* physics = new (&m_pool) eBipedControllerTemplate(t);
        physics->m_configs.SetSize(1);
        auto* config = new (&m_pool) eBipedControllerConfig(physics);
        config->m_name.SetText(shape);
        physics->m_configs[0] = config;
        physics->m_nCollisionMask = 3;
        t->m_physicsControllerTemplates.SetSize(1);
        t->m_physicsControllerTemplates[0] = physics;
    }

    // An entity of t under guidHigh, reset, placed at at and added to the world; with a name, so
    // named; active unless told otherwise. prepare, when given, sees the reset entity before the world
    // does.
    gcEntity* PlaceEntity(gcEntityTemplate* t, uint32_t guidHigh, const char* name, const mOCS& at = mOCS::Identity(),
                          bool active = true, const std::function<void(gcEntity*)>& prepare = nullptr)
    {
        auto* e = new (&m_pool) gcEntity(nullptr);
        e->SetGUID(cGUID(guidHigh, m_nextGuid++));
        cManager::Add(e);
        if (name != nullptr) {
            e->SetName(name);
        }
        e->AddFlags(cObject::kFlagLoaded);
        e->SetTemplate(t);
        e->Reset(&m_pool, false);
        if (prepare) {
            prepare(e);
        }
        e->GetModel().ApplyLocalToWorld(at);
        e->AddToWorld(&m_world);
        if (active) {
            e->Activate(true);
        }
        m_entities.push_back(e);
        return e;
    }

    // Gives e's controller c a first machine of one state whose handler of system message n runs body.
    void HandleOnController(gcEntity* e, int c, int n, std::function<void()> body)
    {
        auto* machine = Loaded(new (&m_pool) gcStateMachine(nullptr), cGUID(0xE7A, m_nextGuid++));
        EXPECT_TRUE(machine->pStates.SetSize(1));
        auto* state = static_cast<gcState*>(gcState::New(&m_pool, machine));
        state->nId = 0x10000;
        machine->pStates[0] = state;
        EXPECT_TRUE(machine->pDefaultHandlers.SetSize(1));
        auto* handler = static_cast<gcStateDefaultHandler*>(gcStateDefaultHandler::New(&m_pool, machine));
        handler->hMessage = m_system->Get(n);
        handler->nKind = gcStateHandlerBase::kRunActions;
        auto* event = new (&m_pool) gcEvent(handler);
        event->GetStatements().Append(new (&m_pool) tEntityTestRun(event, std::move(body)));
        handler->pActions.Store(event);
        machine->pDefaultHandlers[0] = handler;
        RunMachine(e->GetController(c)->m_stateInfos[0], machine);
    }

    // info cleared to run machine, standing in its state 0x10000.
    static void RunMachine(gcStateInfo& info, gcStateMachine* machine)
    {
        info = gcStateInfo();
        info.pMachine = machine;
        info.hCurrentState = gcStateRef(cHandleT<gcStateMachine>(machine), cSubHandleT<gcState>(0x10000));
    }

    // The clip d describes, written and read back, loaded under guidHigh.
    eAnimation* ReadClip(const snowtools::AnimationData& d, uint32_t guidHigh)
    {
        snowtools::ChunkFileWriter w;
        w.Header();
        snowtools::WriteAnimation(w, d);
        cFile file;
        EXPECT_TRUE(file.Open(Put("clip" + std::to_string(m_nextGuid) + ".anm", w).c_str()));
        auto* clip = new (&m_pool) eAnimation(nullptr);
        EXPECT_TRUE(clip->Read(file, &m_pool));
        file.Close(true);
        return Loaded(clip, cGUID(guidHigh, m_nextGuid++));
    }

    template <class T> bool ReadBack(T& object, snowtools::ChunkFileWriter& w, bool typed = false)
    {
        return ReadMarked(object, w, &m_pool, typed);
    }
    template <class T> bool ReadBack(T* object, snowtools::ChunkFileWriter& w, bool typed = false)
    {
        return ReadMarked(*object, w, &m_pool, typed);
    }

    cDynamicMemPool m_pool;
    gcEnumeration* m_system = nullptr;
    gcGame* m_game = nullptr;
    eWorld m_world;
    std::unique_ptr<gcMap> m_map;
    std::vector<gcEntity*> m_entities;
    std::vector<cObject*> m_objects;
    uint32_t m_nextGuid = 1;
};
