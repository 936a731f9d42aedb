// A network update of 1,000 entities that have not changed since the connection last heard of them,
// beside the peer: a forced save write of the same entities, which writes every block whatever was sent.
// "frame_share" is the mean time of one pass over all entities as a share of a 16.7 ms frame;
// "bits_per_entity" what one pass writes per entity.
// Then the same entities' state messages of one frame, written by a client and dispatched on its host over the
// in-memory link (the entities move a little each frame): "bytes_per_entity" what the client's connection sent.

#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/world/scene/eWorld.h"
#include "game/core/gcEntityMessages.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcNamedSet.h"
#include "net/gcMsgUpdateEntityState.h"
#include "net/gcNetGame.h"
#include "net/socket/nwSocket.h"
#include "tools/testsupport/NetTestSupport.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr double kFrameMs = 16.7;
constexpr int kEntities = 1000;

class bRepController : public gcEntityController
{
    SNOW_TYPE(bRepController)
public:
    explicit bRepController(cBase* owner) : gcEntityController(owner) {}
    void AssignCopy(const cBase*) override {}
    void Move(cTimeValue) override {}
};

class bRepControllerTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(bRepControllerTemplate)
public:
    explicit bRepControllerTemplate(cBase* owner) : gcEntityControllerTemplate(owner) {}
    void AssignCopy(const cBase*) override {}
    const cType* GetInstanceType() const override { return bRepController::Type(); }
};

SNOW_DEFINE_TYPE(bRepController, gcEntityController, 688)
SNOW_DEFINE_TYPE(bRepControllerTemplate, gcEntityControllerTemplate, 689)

template <class T> T* Managed(T* object, unsigned int n)
{
    object->SetGUID(cGUID(0x5E0000 + n, 0x688));
    object->AddFlags(cObject::kFlagLoaded);
    cManager::Add(object);
    return object;
}

// 1,000 entities of one template with two controllers, variables and timers, in a world.
struct Scene
{
    Scene()
    {
        gcGame::s_pGame = &game;
        map = new (&mapPool) gcMap(nullptr);
        map->SetWorld(&world);
        values = Managed(new (&pool) gcEnumeration(nullptr), 1);
        values->nFlags = gcEnumeration::kFlagIndexed | gcEnumeration::kFlagReplicated;
        values->nCount = 4;
        auto* mesh = Managed(new (&pool) eDynamicMesh(nullptr), 2);
        mesh->m_fRadius = 1.0f;
        mesh->m_nodes.SetSize(1, eDynamicMeshNode{});
        mesh->m_nodes[0].m_nParent = -1;
        mesh->m_nodes[0].m_localFrame = mOCS::Identity();
        auto* model = Managed(new (&pool) eDynamicModelTemplate(nullptr), 3);
        model->m_mesh = cHandleT<eDynamicMesh>(mesh);
        model->Reset(&pool, false);
        tmpl = Managed(new (&pool) gcEntityTemplate(nullptr), 4);
        tmpl->m_geomTemplate = cHandleT<eGeomTemplate>(model);
        tmpl->m_variables.SetSize(1);
        auto* defaults = new (&pool) gcFloatSet(tmpl);
        defaults->hEnumeration = cHandleT<gcEnumeration>(values);
        defaults->values.SetSize(4, 0.0f);
        tmpl->m_variables[0] = defaults;
        tmpl->m_timerEnumerations.SetSize(1, cHandleT<gcEnumeration>(values));
        tmpl->m_controllerTemplates.SetSize(2);
        for (int c = 0; c < 2; ++c) {
            tmpl->m_controllerTemplates[c] = new (&pool) bRepControllerTemplate(tmpl);
        }
        for (int i = 0; i < kEntities; ++i) {
            auto* e = Managed(new (&pool) gcEntity(nullptr), 100 + i);
            e->SetTemplate(tmpl);
            e->Reset(&pool, false);
            e->AddToWorld(&world);
            mOCS frame = mOCS::Identity();
            frame.origin = mVec3(static_cast<float>(i % 40), static_cast<float>(i / 40), 0.0f);
            e->SnapTo(frame, true);
            e->GetVariables()[0][i % 4] = 1.0f;
            entities.push_back(e);
        }
        snowtools::OpenGameSocket();
        connection = snowtools::AddConnection();
    }

    // One update pass to the connection; the bits written.
    int Update()
    {
        ++gcReplicationGroup::s_nUpdateCount;
        int bits = 0;
        for (gcEntity* e : entities) {
            cOutStream out(buffer, sizeof(buffer));
            gcReplicationVisitor visitor(gcReplicationVisitor::kModeUpdateWrite);
            visitor.SetNetStream(&out, connection, false, false);
            e->Replicate(&visitor);
            bits += out.GetPosition();
        }
        return bits;
    }
    int Save()
    {
        int bits = 0;
        for (gcEntity* e : entities) {
            cOutStream out(buffer, sizeof(buffer));
            gcReplicationVisitor visitor(&out);
            e->Replicate(&visitor);
            bits += out.GetPosition();
        }
        return bits;
    }

    cDynamicMemPool pool{"ReplicationBench", 0x2000000, 0};
    cDynamicMemPool mapPool{"ReplicationBenchMap", 0x40000, 0};
    gcGame game;
    eWorld world;
    gcMap* map = nullptr;
    gcEnumeration* values = nullptr;
    gcEntityTemplate* tmpl = nullptr;
    std::vector<gcEntity*> entities;
    // The connection in slot 0 of the game socket.
    nwConnectionHandle connection = 0;
    unsigned char buffer[4096] = {};
};

Scene& Shared()
{
    static Scene scene;
    return scene;
}

void Report(benchmark::State& state, int bits)
{
    state.counters["bits_per_entity"] = static_cast<double>(bits) / kEntities;
    // Seconds per frame over seconds per iteration, inverted: the mean iteration's share of a frame.
    state.counters["frame_share"] = benchmark::Counter(
        kFrameMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_NetworkUpdateUnchanged(benchmark::State& state)
{
    Scene& scene = Shared();
    // Until the repeats of the first sends are used up the blocks still go out.
    for (int i = 0; i < 8; ++i) {
        scene.Update();
    }
    int bits = 0;
    for (auto _ : state) {
        bits = scene.Update();
        benchmark::DoNotOptimize(bits);
    }
    Report(state, bits);
}
BENCHMARK(BM_NetworkUpdateUnchanged)->Unit(benchmark::kMicrosecond);

void BM_ForcedSaveWrite(benchmark::State& state)
{
    Scene& scene = Shared();
    int bits = 0;
    for (auto _ : state) {
        bits = scene.Save();
        benchmark::DoNotOptimize(bits);
    }
    Report(state, bits);
}
BENCHMARK(BM_ForcedSaveWrite)->Unit(benchmark::kMicrosecond);

// A client and its host on the in-memory link; every entity is driven by the client, so the host takes their
// state from its connection.
struct Link
{
    explicit Link(Scene& scene) : scene(scene)
    {
        scene.map->AddFlags(cObject::kFlagLoaded);
        scene.map->SetStateFlags(gcMap::kRunning);
        gcEntityMessages::Install(true);
        pair.Open(kTransportLink, 16384);
        for (gcEntity* e : scene.entities) {
            e->SetNetClientId(1);
        }
    }
    // One frame: the entities move, the client writes and flushes their state messages, the host receives and
    // dispatches them. The bytes the client's connection sent.
    int Frame()
    {
        ++gcReplicationGroup::s_nUpdateCount;
        step = (step + 1) % 64;
        for (gcEntity* e : scene.entities) {
            mOCS frame = e->GetLocalToWorld();
            frame.origin.z = 0.01f * static_cast<float>(step);
            e->SnapTo(frame, true);
        }
        gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagHost;
        nwConnection* client = pair.Activate(snowtools::SocketPair::kClient);
        if (client == nullptr) {
            return 0;
        }
        const int before = client->GetStats().bytesSent;
        for (gcEntity* e : scene.entities) {
            client->Send(nwConnection::kUnreliable, gcMsgUpdateEntityState(e->GetHandle(), false), 0);
        }
        client->FlushAll();
        const int sent = client->GetStats().bytesSent - before;
        pair.Step(1);
        return sent;
    }

    Scene& scene;
    snowtools::SocketPair pair;
    int step = 0;
};

void BM_EntityStateMessagesOnTheLink(benchmark::State& state)
{
    static Link link(Shared());
    int bytes = 0;
    for (auto _ : state) {
        bytes = link.Frame();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes_per_entity"] = static_cast<double>(bytes) / kEntities;
    state.counters["states_applied"] = static_cast<double>(gcEntityMessages::s_counts.statesApplied);
    state.counters["frame_share"] = benchmark::Counter(
        kFrameMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EntityStateMessagesOnTheLink)->Unit(benchmark::kMicrosecond);

} // namespace
