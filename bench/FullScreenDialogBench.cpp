// A full-screen dialog of 200 controls (20 rows of 10, a sprite each) open on an interface manager: per frame the
// manager updates it (faders, the dialog and its widgets) and draws it on an orthographic camera, as the game's
// full-screen interface does. Beside it, the peer: a bare loop that draws the same sprite 200 times at the same
// grid of places, with nothing laid out, tested or updated. "frame_share_pct" is one frame over a 16.7 ms frame,
// in percent; "allocations" counts host and platform-heap allocations and pool growth per frame; two hundred
// frames run apart from the benchmark library's loop must not allocate from the engine's pools or heaps at all.
// The drawn chunks go to the graphics stand-in without its pixel model.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/video/eRect.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "game/core/gcGame.h"
#include "game/ui/controls/gcUIControl.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"
#include "math/mOCS.h"

#include "bench/BenchDrawnFrames.h"
#include "bench/BenchUIStage.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kRows = 20;
constexpr int kCols = 10;
constexpr float kSpriteWidth = 48.0f;
constexpr float kSpriteHeight = 16.0f;

struct Scene : BenchUIStage
{
    gcUIDialog* dialog = nullptr;
    int controls = 0;
    eCamera camera;
    eRect rect;
    // The bare loop's places: the same grid, centred on the screen.
    std::vector<mOCS> places;

    Scene() : BenchUIStage("FullScreenDialogBench", mVec2(kSpriteWidth, kSpriteHeight))
    {
        dialog = new (&pool) gcUIDialog(nullptr);
        gcUIWidgetGroup& root = dialog->GetRoot();
        root.SetDimensions(kRows, kCols);
        for (int i = 0; i < kRows * kCols; ++i) {
            auto* control = new (&pool) gcUIControl(dialog);
            root.InsertInDrawOrder(i, control, nullptr);
            control->InsertIntoDialog(dialog);
            control->SetWidgetFlag(gcUIWidget::kFlagFocusable, true);
            control->m_sprites[gcUIControl::kSpriteNormal] = cHandleT<eSprite>(&sprite);
            ++controls;
        }
        ui.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 0, 0, 0);
        root.SetWidgetFlag(gcUIWidget::kFlagEffectivelyEnabled | gcUIWidget::kFlagEffectivelyShown, false);
        root.HandleEnable(false);
        root.HandleShow(false);

        eVideo::SetFullscreenViewport(eViewport{0, 0, 640, 480});
        eVideo::SetViewport(nullptr);
        camera.MakeOrtho(nullptr);
        camera.GetOrthoRect(&rect);
        const mVec2 size(kSpriteWidth, kSpriteHeight);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kCols; ++c) {
                const mVec2 pos(-0.5f * kCols * kSpriteWidth + c * kSpriteWidth,
                                -0.5f * kRows * kSpriteHeight + r * kSpriteHeight);
                mOCS transform;
                eSprite::CalcPivotTransform(pos, size, 0.0f, 1.0f, nullptr, &transform);
                places.push_back(transform);
            }
        }
    }
    ~Scene()
    {
        ui.CloseAllDialogs();
        ui.FreeQueuedDialogs();
        delete dialog;
    }

    void DialogFrame()
    {
        ui.Update(cTimeValue(10));
        ui.Draw(camera, mOCS::Identity(), 1.0f, rect);
    }
    void BareFrame()
    {
        const mVec2 size(kSpriteWidth, kSpriteHeight);
        for (const mOCS& place : places) {
            sprite.Draw(camera, place, &size, 1.0f, 1.0f);
        }
    }
};

// Runs one frame per iteration of the dialog (range 0) or of the bare loop (range 1).
void BM_FullScreenDialog200Widgets(benchmark::State& state)
{
    const bool bare = state.range(0) != 0;
    BenchDisplayLists lists(400000);
    if (!lists.Ok()) {
        state.SkipWithError("no display lists");
        return;
    }
    Scene scene;
    auto frame = [&scene, bare] { bare ? scene.BareFrame() : scene.DialogFrame(); };
    frame();
    lists.EndFrame();
    TimeDrawnFrames(state, scene.pool, lists, frame);
    state.counters["widgets"] = scene.controls;
    state.counters["dialog_draws"] = scene.dialog->m_nDraws;
    if (EngineDrawAllocations(scene.pool, lists, frame) != 0) {
        state.SkipWithError("a frame allocated");
    }
}
BENCHMARK(BM_FullScreenDialog200Widgets)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
