// The game camera's motion update: five viewports, each with six stacked follow-with-avoidance states on an
// entity walking through a world of rooms and hilly terrain with pillars, every state sweeping its spheres
// through the world each frame. Reported as the share of a 60 Hz frame that the five updates take.

#include "game/cinematic/gcCamera.h"
#include "game/cinematic/tests/CameraTestScene.h"
#include "game/entity/core/gcEntity.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

constexpr int kViewports = 5;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr cTimeValue kFrame(10);

// Rolling hills with a pillar every 6 units.
float Height(float x, float y)
{
    const float hills = 0.8f * std::sin(x * 0.21f) * std::cos(y * 0.17f);
    const float px = std::fabs(std::remainder(x, 6.0f));
    const float py = std::fabs(std::remainder(y, 6.0f));
    return px < 0.6f && py < 0.6f ? hills + 4.0f : hills;
}

struct bCameraScene
{
    tCameraScene scene;
    std::vector<gcEntity*> walkers;
    std::vector<gcCamera*> cameras;
    int frame = 0;

    bCameraScene()
    {
        scene.Rooms(4, 24.0f);
        scene.Terrain(Height, 48, 0.5f);
        for (int i = 0; i < kViewports; ++i) {
            gcEntity* walker = scene.Entity(Walk(i, 0));
            walkers.push_back(walker);
            gcCamera& camera = scene.Camera();
            camera.m_viewAngles = V3(72.0f * float(i), -5.0f, 0.0f);
            // Six requests half a second apart whose blends never finish: six states stay stacked.
            for (int s = 0; s < gcCamera::kMaxStates; ++s) {
                camera.FollowWithAvoidance(1 << 30, cHandleT<gcEntity>(walker));
                camera.UpdateMotion(400);
            }
            cameras.push_back(&camera);
        }
    }

    // Walker i's position at frame f: a circle through the pillars of its room.
    static mVec3 Walk(int i, int f)
    {
        const float a = 0.01f * float(f) + 1.3f * float(i);
        return V3(-30.0f + 14.0f * float(i) + 7.0f * std::cos(a), 7.0f * std::sin(a), 1.2f);
    }

    void Step()
    {
        ++frame;
        for (int i = 0; i < kViewports; ++i) {
            tCameraScene::Place(walkers[static_cast<std::size_t>(i)], Walk(i, frame));
        }
    }
};

void BM_CameraUpdateMotion(benchmark::State& state)
{
    bCameraScene scene;
    for (gcCamera* camera : scene.cameras) {
        if (camera->GetStateCount() != gcCamera::kMaxStates) {
            state.SkipWithError("the stack did not fill");
            return;
        }
    }
    std::chrono::steady_clock::duration spent{};
    long long closer = 0;
    long long views = 0;
    for (auto _ : state) {
        scene.Step();
        const auto start = std::chrono::steady_clock::now();
        for (gcCamera* camera : scene.cameras) {
            camera->UpdateMotion(kFrame);
        }
        spent += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(scene.cameras[0]->m_eyePosition.x);
        for (const gcCamera* camera : scene.cameras) {
            closer += camera->GetTopState().follow.distance.current < 4.99f ? 1 : 0;
            ++views;
        }
    }
    const double seconds = std::chrono::duration<double>(spent).count() / static_cast<double>(state.iterations());
    state.counters["ms/frame"] = benchmark::Counter(1000.0 * seconds);
    state.counters["frame%"] = benchmark::Counter(100.0 * seconds / kFrameSeconds);
    // How often the terrain and pillars held a camera closer than its desired distance.
    state.counters["pulled%"] = benchmark::Counter(100.0 * double(closer) / double(views));
    state.counters["states"] = benchmark::Counter(double(scene.cameras[0]->GetStateCount()));
}
BENCHMARK(BM_CameraUpdateMotion)->Unit(benchmark::kMicrosecond);

} // namespace
