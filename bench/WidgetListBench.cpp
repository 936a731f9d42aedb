// A widget list of 4 x 5 cells, two text controls a cell (a sprite and a 24-character text each), over 100 items
// of a generic list subscriber; per frame the selection moves on by one item, the list takes its update and its
// user-interface update (which runs every cell's widgets with their item) and is sized and drawn. No peer is
// named: "frame_share_pct" is one frame over a 16.7 ms frame, in percent; "allocations" counts host and
// platform-heap allocations and pool growth per frame; two hundred frames run apart from the benchmark library's
// loop must not allocate from the engine's pools or heaps at all. The drawn chunks go to the graphics stand-in
// without its pixel model.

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
#include "game/script/core/gcEventParams.h"
#include "game/script/text/gcGenericSubscriber.h"
#include "game/ui/controls/gcUITextControl.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/widgets/gcUIWidgetList.h"

#include "bench/BenchDrawnFrames.h"
#include "bench/BenchUIStage.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kRows = 4;
constexpr int kCols = 5;
constexpr int kItems = 100;

struct Scene : BenchUIStage
{
    gcUIDialog* dialog = nullptr;
    gcUIWidgetList* list = nullptr;
    gcGenericSubscriber* items = nullptr;
    eCamera camera;
    eRect rect{-320.0f, -240.0f, 640.0f, 480.0f};
    int frame = 0;

    Scene() : BenchUIStage("WidgetListBench", mVec2(48.0f, 16.0f))
    {
        dialog = new (&pool) gcUIDialog(nullptr);
        gcUIWidgetGroup& root = dialog->GetRoot();
        root.SetDimensions(1, 1);
        list = new (&pool) gcUIWidgetList(dialog);
        list->SetDimensions(kRows, kCols);
        root.InsertInDrawOrder(0, list, nullptr);
        list->InsertIntoDialog(dialog);
        for (int cell = 0; cell < kRows * kCols; ++cell) {
            for (int k = 0; k < 2; ++k) {
                auto* control = new (&pool) gcUITextControl(dialog);
                list->InsertInDrawOrder(cell, control, nullptr);
                control->InsertIntoDialog(dialog);
                control->SetWidgetFlag(gcUIWidget::kFlagFocusable, true);
                control->m_sprites[0] = cHandleT<eSprite>(&sprite);
                control->m_font = cHandleT<eFont>(&font);
                control->SetCapacity(32);
                char16_t text[] = u"snow falls over the town";
                text[0] = static_cast<char16_t>(u'a' + (cell + k) % 26);
                control->SetText(text, -1);
            }
        }
        items = new (&pool) gcGenericSubscriber(list);
        list->SetSubscriber(items);
        list->m_nListFlags = gcUIWidgetList::kListRowMajor | gcUIWidgetList::kListNavigate;
        list->m_nListFlags |= list->ValidateCells() ? static_cast<unsigned int>(gcUIWidgetList::kListCellsValid) : 0u;
        root.SetWidgetFlag(gcUIWidget::kFlagEffectivelyEnabled | gcUIWidget::kFlagEffectivelyShown, false);
        root.HandleEnable(false);
        root.HandleShow(false);
        items->Attach();
        for (int i = 0; i < kItems; ++i) {
            items->OnAdded(gcGenericSubscriber::MakeItem(static_cast<float>(i)));
        }
    }
    ~Scene()
    {
        delete dialog;
    }

    void Frame()
    {
        const gcEventStackData stack;
        items->Select(frame++ % kItems);
        list->Update(cTimeValue(10), stack);
        list->UpdateUI(cTimeValue(10), stack);
        mVec2 size;
        mVec2 content;
        list->GetSize(&size, &content, gcUIWidget::kLayoutMeasureText);
        list->Draw(camera, rect, rect, 1.0f, 1.0f, 0.0f, gcUIWidget::kLayoutMeasureText);
    }
};

void BM_WidgetListUpdatedAndDrawn(benchmark::State& state)
{
    BenchDisplayLists lists(400000);
    if (!lists.Ok()) {
        state.SkipWithError("no display lists");
        return;
    }
    Scene scene;
    scene.Frame();
    lists.EndFrame();
    TimeDrawnFrames(state, scene.pool, lists, [&scene] { scene.Frame(); });
    state.counters["first_visible"] = scene.items->GetFirstVisible();
    if (EngineDrawAllocations(scene.pool, lists, [&scene] { scene.Frame(); }) != 0) {
        state.SkipWithError("a frame allocated");
    }
}
BENCHMARK(BM_WidgetListUpdatedAndDrawn)->Unit(benchmark::kMicrosecond);

} // namespace
