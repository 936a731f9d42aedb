// 200 text controls of a dialog, each with a sprite and a 24-character text in its own buffer, sized (with text
// measuring) and drawn once per frame: with clean caches, and beside it with every control's size marked stale
// first, so that each frame measures every text again. "frame_share_pct" is one frame over a 16.7 ms frame, in
// percent; "allocations" counts host and platform-heap allocations and pool growth per frame, the benchmark
// library's and the graphics stand-in's host-side records included; two hundred clean frames run apart from its
// loop must not allocate from the engine's pools or heaps at all. The drawn chunks go to the graphics stand-in without
// its pixel model.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/video/eDisplayList.h"
#include "engine/render/video/eRect.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "game/core/gcGame.h"
#include "game/ui/controls/gcUITextControl.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"

#include "bench/BenchDrawnFrames.h"
#include "bench/BenchUIStage.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kControls = 200;

struct Scene : BenchUIStage
{
    gcUIDialog* dialog = nullptr;
    std::vector<gcUITextControl*> controls;
    eCamera camera;
    eRect rect{-320.0f, -240.0f, 640.0f, 480.0f};

    Scene() : BenchUIStage("TextControlBench", mVec2(64.0f, 16.0f))
    {
        dialog = new (&pool) gcUIDialog(nullptr);
        gcUIWidgetGroup& root = dialog->GetRoot();
        root.SetDimensions(kControls / 10, 10);
        for (int i = 0; i < kControls; ++i) {
            auto* control = new (&pool) gcUITextControl(dialog);
            root.InsertInDrawOrder(i, control, nullptr);
            control->InsertIntoDialog(dialog);
            control->SetWidgetFlag(gcUIWidget::kFlagEffectivelyShown | gcUIWidget::kFlagEffectivelyEnabled, true);
            control->m_sprites[0] = cHandleT<eSprite>(&sprite);
            control->m_font = cHandleT<eFont>(&font);
            control->SetCapacity(32);
            char16_t text[] = u"snow falls over the town";
            text[0] = static_cast<char16_t>(u'a' + i % 26);
            control->SetText(text, -1);
            controls.push_back(control);
        }
    }
    ~Scene()
    {
        delete dialog;
    }

    void Frame(bool stale)
    {
        mVec2 size;
        mVec2 content;
        for (gcUITextControl* control : controls) {
            if (stale) {
                control->SetSizeDirty();
            }
            control->GetSize(&size, &content, gcUIWidget::kLayoutMeasureText);
            control->Draw(camera, rect, rect, 1.0f, 1.0f, 0.0f, gcUIWidget::kLayoutMeasureText);
        }
    }
};

void BM_TextControlsSizedAndDrawn(benchmark::State& state)
{
    const bool stale = state.range(0) != 0;
    // The display-list pool holds at most this many vertices; a frame of 200 texts takes about 20,000.
    BenchDisplayLists lists(400000);
    if (!lists.Ok()) {
        state.SkipWithError("no display lists");
        return;
    }
    Scene scene;
    scene.Frame(true);
    lists.EndFrame();
    TimeDrawnFrames(state, scene.pool, lists, [&scene, stale] { scene.Frame(stale); });
    if (!stale && EngineDrawAllocations(scene.pool, lists, [&scene] { scene.Frame(false); }) != 0) {
        state.SkipWithError("a clean frame allocated");
    }
}
BENCHMARK(BM_TextControlsSizedAndDrawn)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
