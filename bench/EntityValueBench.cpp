// Entity values over a crowd: 1,000 equipped entities each evaluate a variable, a time-since counter and the
// heading of their velocity per frame, through the script values in a run whose initiator is the entity; the peer
// reads the same arrays and works out the same heading directly, with the set and entry it knows beforehand.
// "frame_share" is the mean time over a 16.7 ms frame.
//
// The same crowd, moved onto a floor, steers toward a remembered goal with the navigation-mesh direction value
// (positions remembered, so each evaluation is one route query); the peer calls eNavMesh::FindPath on the same
// positions. And each entity aims at its neighbour with the direction value, led and lobbed; the peer works out
// the same led and lobbed heading by hand.

#include "core/memory/cMemPool.h"
#include "game/core/gcMap.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/tests/support/EntityActionScene.h"
#include "game/script/tests/support/EntityValueScene.h"
#include "game/script/values/gcValEntityVariable.h"
#include "game/script/values/gcValEntityVelocity.h"
#include "game/script/values/gcValEntityDirection.h"
#include "game/script/values/gcValNavMeshDirection.h"
#include "game/script/core/gcValNumber.h"
#include "engine/world/navigation/eNavMeshPos.h"
#include "engine/world/tests/NavTestSupport.h"
#include "core/objects/cManager.h"
#include "math/mMath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kFrameMs = 16.7;
constexpr int kEntities = 1000;

// sum is the last frame's total of the three numbers: the two benchmarks give the same.
void FrameShare(benchmark::State& state, float sum)
{
    state.counters["sum"] = sum;
    state.counters["frame_share"] = benchmark::Counter(
        kFrameMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["entities"] = kEntities;
}

struct Crowd
{
    EntityActionScene scene{0x4000000};
    cDynamicMemPool pool{"EntityValueBench", 0x10000, 0};
    EntityValueScene::Keys keys;
    std::unique_ptr<EntityValueScene> values;
    std::vector<gcEntity*> entities;
    gcValEntityVariable* variable = nullptr;
    gcValEntityTimeSince* counter = nullptr;
    gcValEntityVelocity* heading = nullptr;

    Crowd()
    {
        gcEnumeration** slots[] = {&keys.numbers, &keys.clocks, &keys.moves, &keys.arms, &keys.links, &keys.crowd};
        for (unsigned int i = 0; i < 6; ++i) {
            auto* e = static_cast<gcEnumeration*>(
                scene.GetMap()->CreateObject(gcEnumeration::Type(), cGUID(0xBE7C4, i + 1), false, 0, false));
            e->AddFlags(cObject::kFlagLoaded);
            e->nFlags = gcEnumeration::kFlagIndexed;
            e->nCount = 3;
            *slots[i] = e;
        }
        values = std::make_unique<EntityValueScene>(scene, keys);
        entities.reserve(kEntities);
        for (int i = 0; i < kEntities; ++i) {
            // Away from the water room, each moving its own way.
            gcEntity* e = values->Place(EntityActionScene::At(100.0f + static_cast<float>(i), 0.0f, 0.0f));
            const float angle = static_cast<float>(i) * 0.01f;
            e->GetCommonControllerState()->m_velocity = mVec3(std::cos(angle), std::sin(angle), 0.5f);
            e->GetTimers()[0][1] = cTimeValue(i);
            entities.push_back(e);
        }
        variable = static_cast<gcValEntityVariable*>(gcValEntityVariable::New(&pool, nullptr));
        variable->variable.m_record.fixedEntry = keys.numbers->Get(1);
        counter = static_cast<gcValEntityTimeSince*>(gcValEntityTimeSince::New(&pool, nullptr));
        counter->counter.m_record.fixedEntry = keys.clocks->Get(1);
        heading = static_cast<gcValEntityVelocity*>(gcValEntityVelocity::New(&pool, nullptr));
        heading->nForm = gcValEntityVelocity::kHeading;
    }
    ~Crowd()
    {
        delete variable;
        delete counter;
        delete heading;
    }
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;
};

void BM_EntityValues(benchmark::State& state)
{
    Crowd crowd;
    EntityActionScene::Run run;
    float sum = 0.0f;
    for (auto _ : state) {
        sum = 0.0f;
        for (gcEntity* e : crowd.entities) {
            run.params.pObject[0] = e;
            sum += crowd.variable->Evaluate() + crowd.counter->Evaluate() + crowd.heading->Evaluate();
        }
        benchmark::DoNotOptimize(sum);
    }
    FrameShare(state, sum);
}
BENCHMARK(BM_EntityValues)->Unit(benchmark::kMicrosecond);

void BM_DirectReads(benchmark::State& state)
{
    Crowd crowd;
    float sum = 0.0f;
    for (auto _ : state) {
        sum = 0.0f;
        for (gcEntity* e : crowd.entities) {
            mVec3 v;
            e->GetVelocity(&v);
            v.Normalize();
            sum += e->GetVariables()[0][1] + e->GetTimers()[0][1].GetSeconds() + v.GetH();
        }
        benchmark::DoNotOptimize(sum);
    }
    FrameShare(state, sum);
}
BENCHMARK(BM_DirectReads)->Unit(benchmark::kMicrosecond);

// The crowd on a 200 x 20 floor, ten rows of a hundred, each remembering its own place on it and the goal at the
// floor's far corner.
struct Movers : Crowd
{
    eNavMesh floor{nullptr};
    eNavMeshPos goal;
    gcValNavMeshDirection* steer = nullptr;

    Movers()
    {
        cManager::Add(&floor);
        navtest::Fill(&floor, {{0, 0, 0}, {200, 0, 0}, {200, 20, 0}, {0, 20, 0}}, {{0, 1, 2}, {0, 2, 3}}, 0.0f, 0.0f,
                      -0.5f);
        floor.Activate(true);
        goal.m_point.Set(195.0f, 18.0f, 0.0f);
        eNavMesh::ClampToClosest(&goal);
        for (int i = 0; i < kEntities; ++i) {
            gcEntity* e = entities[static_cast<std::size_t>(i)];
            e->SnapTo(EntityActionScene::At(2.0f * static_cast<float>(i % 100) + 0.5f,
                                            2.0f * static_cast<float>(i / 100) + 0.5f, 0.0f),
                      true);
            gcEntityControllerCommonState* state = e->GetCommonControllerState();
            state->m_queriedNavMeshPos.m_point = e->GetModel().GetLocalToWorld().origin;
            eNavMesh::ClampToClosest(&state->m_queriedNavMeshPos);
            state->m_currentNavMeshPos = goal;
            state->m_nFlags |= gcEntityControllerCommonState::kNavMeshPosCurrent;
        }
        steer = static_cast<gcValNavMeshDirection*>(gcValNavMeshDirection::New(&pool, nullptr));
        steer->nFlags = gcValNavMeshDirection::kRememberedGoal;
    }
    ~Movers()
    {
        delete steer;
        floor.Activate(false);
    }
};

void BM_NavMeshDirection(benchmark::State& state)
{
    Movers movers;
    EntityActionScene::Run run;
    float sum = 0.0f;
    for (auto _ : state) {
        sum = 0.0f;
        for (gcEntity* e : movers.entities) {
            run.params.pObject[0] = e;
            sum += movers.steer->Evaluate();
        }
        benchmark::DoNotOptimize(sum);
    }
    FrameShare(state, sum);
}
BENCHMARK(BM_NavMeshDirection)->Unit(benchmark::kMicrosecond);

void BM_BareFindPath(benchmark::State& state)
{
    Movers movers;
    float sum = 0.0f;
    for (auto _ : state) {
        sum = 0.0f;
        for (gcEntity* e : movers.entities) {
            const gcEntityControllerCommonState* common = e->GetCommonControllerState();
            mVec3 d(0.0f, 0.0f, 0.0f);
            if (eNavMesh::FindPath(&d, &common->m_queriedNavMeshPos, &common->m_currentNavMeshPos, 15, 0.25f)) {
                float h = std::atan2(-d.x, d.y) * mRAD_TO_DEG;
                sum += h <= -180.0f ? h + 360.0f : h;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    FrameShare(state, sum);
}
BENCHMARK(BM_BareFindPath)->Unit(benchmark::kMicrosecond);

// Each entity aims at the next one along the row (the run's second object), led at 30 units a second and lobbed
// under full gravity.
void BM_DirectionLeadAndLob(benchmark::State& state)
{
    Crowd crowd;
    EntityActionScene::Run run;
    auto* aim = static_cast<gcValEntityDirection*>(gcValEntityDirection::New(&crowd.pool, nullptr));
    aim->nTarget = gcValEntityDirection::kEntityNode;
    aim->target.m_record.nPrimary = gcDesiredEntityHelper::kParticipant1;
    aim->nLead = 1;
    auto* speed = static_cast<gcValNumber*>(gcValNumber::New(&crowd.pool, aim));
    speed->SetValue(30.0f);
    aim->speed.Set(speed);
    auto* gravity = static_cast<gcValNumber*>(gcValNumber::New(&crowd.pool, aim));
    gravity->SetValue(1.0f);
    aim->gravityScale.Set(gravity);
    float sum = 0.0f;
    for (auto _ : state) {
        sum = 0.0f;
        for (std::size_t i = 0; i < crowd.entities.size(); ++i) {
            run.params.pObject[0] = crowd.entities[i];
            run.params.pObject[1] = crowd.entities[(i + 1) % crowd.entities.size()];
            sum += aim->Evaluate();
        }
        benchmark::DoNotOptimize(sum);
    }
    delete aim;
    FrameShare(state, sum);
}
BENCHMARK(BM_DirectionLeadAndLob)->Unit(benchmark::kMicrosecond);

// The same aim written by hand for entities known beforehand: the led vector between the model frames, the lob
// angle under full gravity and the heading of the lobbed direction, through the same entity and math routines but
// without selectors, node names or script arguments. Its sum equals the value's.
void BM_HandWrittenHeading(benchmark::State& state)
{
    Crowd crowd;
    const cName node;
    float sum = 0.0f;
    for (auto _ : state) {
        sum = 0.0f;
        for (std::size_t i = 0; i < crowd.entities.size(); ++i) {
            const gcEntity* source = crowd.entities[i];
            const gcEntity* other = crowd.entities[(i + 1) % crowd.entities.size()];
            const mVec3& from = source->GetModel().GetLocalToWorld().origin;
            mVec3 w(0.0f, 0.0f, 0.0f);
            source->GetLeadingVecToEntity(node, other, node, 30.0f, &w);
            mVec3 v = w;
            v.Normalize();
            const mVec3 aim(from.x + w.x, from.y + w.y, from.z + w.z);
            const float h = mDEG_TO_RAD * v.GetH();
            const float p = mDEG_TO_RAD * gcEntity::CalcLobAngle(from, aim, 30.0f, 1.0f, false, false);
            v = mVec3(-mCos(p) * mSin(h), mCos(p) * mCos(h), mSin(p));
            sum += v.GetH();
        }
        benchmark::DoNotOptimize(sum);
    }
    FrameShare(state, sum);
}
BENCHMARK(BM_HandWrittenHeading)->Unit(benchmark::kMicrosecond);

} // namespace
