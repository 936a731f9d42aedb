// One frame of animation transitions: UpdateAnimationState and ApplyAnimationUpdateEvents for 1,000
// animating controllers whose configurations carry 8 timed events each. The peer, in the same run,
// finds the timed events of each frame by scanning the frame tick by tick. "frame_share" is the mean
// time over a 16.7 ms frame.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/model/eAnimation.h"
#include "engine/model/eModelAnimationState.h"
#include "game/entity/animation/gcAnimationEvents.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/core/gcAction.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr double kFrameMs = 16.7;
constexpr int kControllers = 1000;
constexpr int kTimedEvents = 8;
constexpr cTimeValue kDt = 10;

int s_nFired = 0;

// A statement that counts its runs.
class bCount : public gcAction
{
    SNOW_TYPE(bCount)
public:
    explicit bCount(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        ++s_nFired;
        return 0.0f;
    }
};

} // namespace

SNOW_DEFINE_TYPE(bCount, gcAction, 710)

namespace {

// Clips, configurations, entities and one model state per controller, built once per benchmark.
struct Scene
{
    cDynamicMemPool pool{"AnimationBench", 0x4000000, 0};
    gcEntityTemplate* tmpl = nullptr;
    std::vector<eAnimation*> clips;
    std::vector<gcEntityAnimationConfig*> configs;
    std::vector<gcEntity*> entities;
    std::vector<const gcEntityAnimationConfig*> current;
    std::vector<const gcEntityAnimationConfig*> next;
    std::vector<eModelAnimationState> states;

    Scene()
    {
        tmpl = new (&pool) gcEntityTemplate(nullptr);
        cManager::Add(tmpl);
        // Four looping clips of different lengths and one that plays once.
        const int lengths[] = {300, 450, 600, 900, 720};
        for (int c = 0; c < 5; ++c) {
            auto* clip = new (&pool) eAnimation(nullptr);
            clip->SetGUID(cGUID(0x700, static_cast<unsigned int>(c + 1)));
            cManager::Add(clip);
            clip->m_nLength = lengths[c];
            clip->m_bLooping = c < 4;
            clips.push_back(clip);

            auto* config = new (&pool) gcEntityAnimationConfig(nullptr);
            config->m_animation = cHandleT<eAnimation>(clip);
            config->m_pEvents = new (&pool) gcAnimationEvents(config);
            config->m_pEvents->m_onUpdated.GetStatements().Append(new (&pool) bCount(config->m_pEvents));
            config->m_timedEvents.SetSize(kTimedEvents);
            for (int i = 0; i < kTimedEvents; ++i) {
                auto* event = new (&pool) gcAnimationEvent(config);
                event->m_time = lengths[c] * i / kTimedEvents + 3;
                event->m_event.GetStatements().Append(new (&pool) bCount(event));
                config->m_timedEvents[i] = event;
            }
            configs.push_back(config);
        }
        for (int i = 0; i < kControllers; ++i) {
            auto* e = new (&pool) gcEntity(nullptr);
            e->SetTemplate(tmpl);
            e->Reset(&pool, false);
            entities.push_back(e);
            const gcEntityAnimationConfig* config = configs[i % configs.size()];
            current.push_back(config);
            next.push_back(config);
            eModelAnimationState state;
            state.Reset();
            state.m_animation = config->m_animation;
            state.SetTime((i * 37) % config->m_animation.Get()->m_nLength);
            states.push_back(state);
        }
    }
    ~Scene()
    {
        for (gcEntity* e : entities) {
            delete e;
        }
        for (gcEntityAnimationConfig* config : configs) {
            delete config;
        }
        for (eAnimation* clip : clips) {
            cManager::Remove(clip);
            delete clip;
        }
        cManager::Remove(tmpl);
        delete tmpl;
    }

    // The model's part of the frame: each clip advances and wraps.
    void Advance()
    {
        for (eModelAnimationState& state : states) {
            const int length = state.m_animation.Get()->m_nLength;
            state.SetTime((state.GetTime() + kDt) % length);
        }
    }
};

void BM_AnimationTransitions(benchmark::State& state)
{
    Scene scene;
    s_nFired = 0;
    for (auto _ : state) {
        for (int i = 0; i < kControllers; ++i) {
            gcEntity* e = scene.entities[i];
            e->UpdateAnimationState(kDt, scene.current[i], scene.next[i], &scene.states[i], nullptr, nullptr, 0);
            e->ApplyAnimationUpdateEvents(scene.current[i], &scene.states[i], kDt);
        }
        scene.Advance();
    }
    // Seconds per frame over seconds per iteration, inverted: the mean iteration's share of a frame.
    state.counters["frame_share"] = benchmark::Counter(
        kFrameMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["runs_per_frame"] = static_cast<double>(s_nFired) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AnimationTransitions)->Unit(benchmark::kMicrosecond);

// The peer: the same transition step, then the per-frame event and every tick of the frame tested
// against every timed event.
void BM_TickScanPeer(benchmark::State& state)
{
    Scene scene;
    s_nFired = 0;
    for (auto _ : state) {
        for (int i = 0; i < kControllers; ++i) {
            gcEntity* e = scene.entities[i];
            e->UpdateAnimationState(kDt, scene.current[i], scene.next[i], &scene.states[i], nullptr, nullptr, 0);
            const gcEntityAnimationConfig* config = scene.current[i];
            gcEventParams params;
            params.pObject[0] = e;
            gcEventStackData data;
            config->m_pEvents->m_onUpdated.Run(params, data);
            const eModelAnimationState& model = scene.states[i];
            const int length = model.m_animation.Get()->m_nLength;
            const int start = model.GetTime();
            const bool looping = model.m_animation.Get()->m_bLooping;
            for (int tick = start; tick < start + kDt; ++tick) {
                // A clip that plays once does not come round to its beginning.
                if (tick >= length && !looping) {
                    break;
                }
                const int position = tick % length;
                for (int k = 0; k < config->m_timedEvents.GetSize(); ++k) {
                    const gcAnimationEvent* event = config->m_timedEvents[k];
                    if (event != nullptr && static_cast<int>(event->m_time) == position) {
                        gcEventStackData eventData;
                        event->m_event.Run(params, eventData);
                    }
                }
            }
        }
        scene.Advance();
    }
    state.counters["frame_share"] = benchmark::Counter(
        kFrameMs / 1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["runs_per_frame"] = static_cast<double>(s_nFired) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TickScanPeer)->Unit(benchmark::kMicrosecond);

} // namespace
