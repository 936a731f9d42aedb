// A widget list of 4 x 5 cells, two text controls a cell (a sprite and a 24-character text each), over 100 items
// of a generic list subscriber; per frame the selection moves on by one item, the list takes its update and its
// user-interface update (which runs every cell's widgets with their item) and is sized and drawn. No peer is
// named: "frame_share_pct" is one frame over a 16.7 ms frame, in percent; "allocations" counts host and
// platform-heap allocations and pool growth per frame; two hundred frames run apart from the benchmark library's
// loop must not allocate from the engine's pools or heaps at all. The drawn chunks go to the graphics stand-in
// without its pixel model.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/objects/eConfigBase.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/video/eDisplayList.h"
#include "engine/render/video/eIVideoRegisterInit.h"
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
#include "platform/gx/GXControl.h"

#include "bench/BenchAllocations.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr int kRows = 4;
constexpr int kCols = 5;
constexpr int kItems = 100;
constexpr double kFrameSeconds = 0.0167;

class BenchMtl : public eSpriteMtl
{
public:
    BenchMtl() : eSpriteMtl(nullptr) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override {}
    void Unapply() const override {}
    void ApplyDynamic(const eCamera&, const mOCS&, eColor, float) const override {}
};

eIVideoRegisterInit* DisplayListHook()
{
    eIVideoRegisterInit* head = eVideo::s_pRegisterInit;
    eIVideoRegisterInit* hook = head;
    do {
        if (std::strcmp(hook->GetName(), "eDisplayListInit") == 0) {
            return hook;
        }
        hook = hook->next;
    } while (hook != head);
    return nullptr;
}

struct Scene
{
    cDynamicMemPool pool{"WidgetListBench", 0x400000, 0};
    gcGame game{nullptr};
    gcUI ui{nullptr, 0};
    BenchMtl material;
    eSprite sprite{nullptr};
    eFont font{nullptr};
    gcUIDialog* dialog = nullptr;
    gcUIWidgetList* list = nullptr;
    gcGenericSubscriber* items = nullptr;
    eCamera camera;
    eRect rect{-320.0f, -240.0f, 640.0f, 480.0f};
    int frame = 0;

    Scene()
    {
        gcGame::s_pGame = &game;
        cManager::Add(&material);
        sprite.m_material = cHandleT<eMaterial>(cHandle(&material));
        sprite.m_size = mVec2(48.0f, 16.0f);
        cManager::Add(&sprite);
        font.m_pageMaterials.SetSize(1, cHandleT<eMaterial>(cHandle(&material)));
        std::vector<char16_t> codes = {u' '};
        for (char16_t c = u'a'; c <= u'z'; ++c) {
            codes.push_back(c);
        }
        font.m_chars.SetSize(static_cast<int>(codes.size()), eFontCharKern{});
        for (int i = 0; i < font.m_chars.GetSize(); ++i) {
            font.m_chars[i] = eFontCharKern{codes[static_cast<std::size_t>(i)], 0, 0, 8, 12, 0, 1, 8, 0, 0};
        }
        font.Reset(nullptr, false);
        cManager::Add(&font);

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
        list->m_nListFlags |= list->ValidateCells() ? gcUIWidgetList::kListCellsValid : 0;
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
        cManager::Remove(&font);
        cManager::Remove(&sprite);
        cManager::Remove(&material);
        gcGame::s_pGame = nullptr;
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

// The engine's own allocations (platform heaps and pool growth) over two hundred frames run apart from the
// benchmark library's loop; host allocations are left out (the graphics stand-in's records grow now and then).
unsigned long long EngineAllocations(Scene& scene, eIVideoRegisterInit* hook)
{
    const unsigned int used = scene.pool.GetAllocator()->GetUsedSize();
    const unsigned long long before = BenchAllocations() - g_benchHostAllocations.load();
    for (int i = 0; i < 200; ++i) {
        scene.Frame();
        hook->Flip();
        hook->Flip();
    }
    return BenchAllocations() - g_benchHostAllocations.load() - before +
           (scene.pool.GetAllocator()->GetUsedSize() != used ? 1 : 0);
}

void BM_WidgetListUpdatedAndDrawn(benchmark::State& state)
{
    eConfigBase config(nullptr);
    config.m_displayListCapacity = 400000;
    eIVideoRegisterInit* hook = DisplayListHook();
    if (hook == nullptr || !hook->Initialize()) {
        state.SkipWithError("no display lists");
        return;
    }
    platform::gx::SetRasterizing(false);
    platform::gx::SetLogging(false);
    {
        Scene scene;
        scene.Frame();
        hook->Flip();
        hook->Flip();
        const unsigned int used = scene.pool.GetAllocator()->GetUsedSize();
        const unsigned long long before = BenchAllocations();
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            scene.Frame();
            hook->Flip();
            hook->Flip();
            eMaterial::s_pLastMaterial = nullptr;
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const unsigned long long allocations =
            BenchAllocations() - before + (scene.pool.GetAllocator()->GetUsedSize() != used ? 1 : 0);
        state.counters["allocations"] =
            benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
        state.counters["frame_share_pct"] =
            100.0 * elapsed.count() / static_cast<double>(state.iterations()) / kFrameSeconds;
        state.counters["first_visible"] = scene.items->GetFirstVisible();
        if (EngineAllocations(scene, hook) != 0) {
            state.SkipWithError("a frame allocated");
        }
    }
    hook->Uninitialize();
    platform::gx::Reset();
}
BENCHMARK(BM_WidgetListUpdatedAndDrawn)->Unit(benchmark::kMicrosecond);

} // namespace
