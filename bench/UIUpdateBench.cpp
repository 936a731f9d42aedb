// A dialog's per-frame update over a tree of 200 widgets in nested groups (8 groups of 5 groups of 5
// widgets), each answering the update and user-interface update messages with a one-statement handler;
// one control holds the focus. "frame_share_pct" is one update over a 16.7 ms frame, in percent;
// "allocations" counts host and platform-heap allocations and pool growth per update (any fails the
// run). The size benchmarks ask every widget of the tree for its size: from the clean cache and, beside
// it, with option 0x2, which measures afresh. The draw benchmark draws the tree with five pointers present.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputMouse.h"
#include "engine/render/video/eRect.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "math/mOCS.h"
#include "game/core/gcGame.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"

#include "bench/BenchAllocations.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kOuterGroups = 8;
constexpr int kInnerGroups = 5;
constexpr int kLeaves = 5;

// What a handler's statement costs at the least: it runs and yields.
class bNop : public gcAction
{
    SNOW_TYPE(bNop)
public:
    explicit bNop(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override { return 1.0f; }
};

// A widget with content of its own, as a control measures its sprite.
class bLeaf : public gcUIWidget
{
    SNOW_TYPE(bLeaf)
public:
    explicit bLeaf(cBase* owner) : gcUIWidget(owner) {}
    void AssignCopy(const cBase*) override {}
    // The pointer test over its place, as a control draws.
    void Draw(const eCamera& camera, const eRect& rect, const eRect&, float, float, float,
              unsigned int options) override
    {
        MouseOverPlace(camera, rect, options);
    }
    void OnGetSize(mVec2* size, mVec2* content, unsigned int) const override
    {
        size->x += 40.0f;
        size->y += 12.0f;
        content->x += 40.0f;
        content->y += 12.0f;
    }
};

SNOW_DEFINE_TYPE(bNop, gcAction, 737)
SNOW_DEFINE_TYPE(bLeaf, gcUIWidget, 738)

struct Scene
{
    cDynamicMemPool pool{"UIUpdateBench", 0x400000, 0};
    gcGame game{nullptr};
    gcUI ui{nullptr, 0};
    gcEnumeration* messages = nullptr;
    gcUIDialog* dialog = nullptr;
    std::vector<const gcUIWidget*> widgets;
    gcUI* savedUI = gcUI::s_pCurUI;

    Scene()
    {
        gcEvent::s_nEnableEvents = 1;
        gcGame::s_pGame = &game;
        gcUI::s_pCurUI = &ui;
        messages = new (&pool) gcEnumeration(nullptr);
        messages->SetGUID(cGUID(gcStateMessages::kGuidHigh, gcStateMessages::kGuidLow));
        cManager::Add(messages);
        messages->nFlags = gcEnumeration::kFlagIndexed;
        messages->nCount = 64;
        game.SetReference(gcGame::kRefSystemMessages, messages);

        dialog = new (&pool) gcUIDialog(nullptr);
        dialog->SetGUID(cGUID(0xBE, 0x1D));
        cManager::Add(dialog);
        gcUIWidgetGroup& root = dialog->GetRoot();
        root.SetDimensions(kOuterGroups, 1);
        gcUIWidget* focus = nullptr;
        for (int g = 0; g < kOuterGroups; ++g) {
            gcUIWidgetGroup* outer = Group(&root, g, kInnerGroups);
            for (int h = 0; h < kInnerGroups; ++h) {
                gcUIWidgetGroup* inner = Group(outer, h, kLeaves);
                for (int i = 0; i < kLeaves; ++i) {
                    auto* leaf = new (&pool) bLeaf(dialog);
                    inner->InsertInDrawOrder(i, leaf, nullptr);
                    leaf->InsertIntoDialog(dialog);
                    leaf->SetWidgetFlag(gcUIWidget::kFlagFocusable, true);
                    Handle(leaf);
                    widgets.push_back(leaf);
                    focus = focus != nullptr ? focus : leaf;
                }
            }
        }
        ui.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 0, 0, 0);
        // The tree shown and enabled all the way down.
        root.SetWidgetFlag(gcUIWidget::kFlagEffectivelyEnabled | gcUIWidget::kFlagEffectivelyShown, false);
        root.HandleEnable(false);
        root.HandleShow(false);
        focus->Focus(true, false);
        dialog->m_focusedControl = focus->GetHandle();
        // The first updates (initial marks, the first-update message) are behind us.
        dialog->Update(1);
    }
    ~Scene()
    {
        ui.CloseAllDialogs();
        delete dialog;
        game.SetReference(gcGame::kRefSystemMessages, nullptr);
        delete messages;
        gcGame::s_pGame = nullptr;
        gcUI::s_pCurUI = savedUI;
    }

    gcUIWidgetGroup* Group(gcUIWidgetGroup* parent, int cell, int cols)
    {
        auto* group = new (&pool) gcUIWidgetGroup(dialog);
        group->SetDimensions(1, cols);
        parent->InsertInDrawOrder(cell, group, nullptr);
        group->InsertIntoDialog(dialog);
        widgets.push_back(group);
        return group;
    }
    void Handle(gcUIWidget* widget)
    {
        gcUIWidget::HandlerArray& handlers = widget->GetOwnHandlers();
        handlers.SetSize(2);
        const int messagesHandled[] = {gcStateMessages::kUIUpdate, gcStateMessages::kUIUpdateUI};
        for (int i = 0; i < 2; ++i) {
            auto* handler = new (&pool) gcMessageHandler(widget);
            handler->message =
                gcStateMessages::GetEntry(static_cast<gcStateMessages::gcSystemMessage>(messagesHandled[i]));
            auto* event = new (&pool) gcEvent(handler);
            event->GetStatements().Append(new (&pool) bNop(event));
            handler->pEvent.Store(event);
            handlers[i] = handler;
        }
    }
};

// Runs step once per iteration and reports its share of a 16.7 ms frame and the allocations it made
// (host, platform heap, or growth of the scene's pool); any allocation fails the run.
template <class Step> void FrameLoop(benchmark::State& state, Scene& scene, Step step)
{
    const unsigned int used = scene.pool.GetAllocator()->GetUsedSize();
    const unsigned long long before = BenchAllocations();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        step();
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const unsigned long long allocations =
        BenchAllocations() - before + (scene.pool.GetAllocator()->GetUsedSize() != used ? 1 : 0);
    state.counters["allocations"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    const double perStep = elapsed.count() / static_cast<double>(state.iterations());
    state.counters["frame_share_pct"] = 100.0 * perStep / 0.0167;
    if (allocations != 0) {
        state.SkipWithError("the frame allocated");
    }
}

void BM_DialogUpdate200Widgets(benchmark::State& state)
{
    Scene scene;
    FrameLoop(state, scene, [&] { scene.dialog->Update(10); });
}
BENCHMARK(BM_DialogUpdate200Widgets)->Unit(benchmark::kMicrosecond);

// Every widget's size: option 0 answers from the clean cache, option 0x2 measures afresh.
void BM_TreeSize(benchmark::State& state)
{
    Scene scene;
    const auto options = static_cast<unsigned int>(state.range(0));
    mVec2 size;
    mVec2 content;
    for (const gcUIWidget* widget : scene.widgets) {
        widget->GetSize(&size, &content, 0);
    }
    for (auto _ : state) {
        for (const gcUIWidget* widget : scene.widgets) {
            widget->GetSize(&size, &content, options);
            benchmark::DoNotOptimize(size);
        }
    }
    state.counters["widgets"] = static_cast<double>(scene.widgets.size());
}
BENCHMARK(BM_TreeSize)->Arg(0)->Arg(gcUIWidget::kLayoutIgnoreRunTime);

// The tree drawn on the null renderer with the mouse and four remote pointers present, every group and
// leaf tested against them: the cells are culled against the screen (option 0) or, beside it, all drawn
// (option 0x2). The tree is 1000 units wide, so the culled draw leaves some cells out.
void BM_DialogDraw200Widgets(benchmark::State& state)
{
    Scene scene;
    const auto options = static_cast<unsigned int>(state.range(0));
    eVideo::SetFullscreenViewport(eViewport{0, 0, 640, 480});
    eVideo::SetViewport(nullptr);
    eCamera camera;
    camera.MakeOrtho(nullptr);
    eRect screen;
    camera.GetOrthoRect(&screen);
    eInputMouse::s_state.m_present = true;
    for (int i = 0; i < eInputJoystick::kMaxControllers; ++i) {
        eInputJoystick::s_state[i].m_present = true;
        eInputJoystick::s_state[i].m_pointerEnabled = true;
        // Spread over the tree's band (1000 x 96 about the centre).
        eInputJoystick::s_state[i].m_buttons[eInputJoystick::kPointerScreenX].m_value = -300.0f + 150.0f * i;
        eInputJoystick::s_state[i].m_buttons[eInputJoystick::kPointerScreenY].m_value = -40.0f + 25.0f * i;
    }
    for (const gcUIWidget* widget : scene.widgets) {
        const_cast<gcUIWidget*>(widget)->SetWidgetFlag(gcUIWidget::kFlagIgnoresPointers, false);
    }
    scene.ui.GetMouseAvailable();
    scene.ui.GetMousePositions(camera, mOCS::Identity(), 1.0f);
    gcUIWidgetGroup& root = scene.dialog->GetRoot();
    mVec2 size;
    mVec2 content;
    root.GetSize(&size, &content, gcUIWidget::kLayoutMeasureText | gcUIWidget::kLayoutIgnoreRunTime);

    FrameLoop(state, scene, [&] { root.Draw(camera, screen, screen, 1.0f, 1.0f, 0.0f, options); });
    int pointed = 0;
    for (int pointer = -1; pointer < eInputJoystick::kMaxControllers; ++pointer) {
        pointed += scene.dialog->GetPointer(pointer)->pNext != nullptr ? 1 : 0;
    }
    state.counters["pointers_on_widgets"] = pointed;
    eInputMouse::s_state.Reset();
    for (eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
        remote.Reset();
    }
}
BENCHMARK(BM_DialogDraw200Widgets)->Arg(0)->Arg(gcUIWidget::kLayoutIgnoreRunTime)->Unit(benchmark::kMicrosecond);

} // namespace
