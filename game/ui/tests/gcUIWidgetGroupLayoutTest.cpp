// The widget group's layout and drawing: measuring, stretching the cells, the size it reports, and
// how it draws its cells (rows from the bottom, scroll, culling, opacity, angle, wrap-around).

#include "engine/render/text/eSprite.h"
#include "engine/render/video/eRect.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "game/ui/tests/UITestSupport.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using W = gcUIWidget;
using G = gcUIWidgetGroup;

// Turns a vector into a pair so that EXPECT_EQ compares both components at once, exactly and
// without a tolerance, and prints both numbers when they differ.
std::pair<float, float> P(const mVec2& v)
{
    return {v.x, v.y};
}

// Shared setup for the layout tests. Grid builds a group and records its widgets in m_cells, Draw
// runs one drawing pass, and the tests read what each widget logged in its m_draws. The dialog is
// built but not opened here, so the tests set the shown flag themselves.
class gcUIWidgetGroupLayoutTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        eVideo::SetFullscreenViewport(eViewport{0, 0, 640, 480});
        eVideo::SetViewport(nullptr);
        m_camera.MakeOrtho(nullptr);
        m_dialog = MakeDialog();
    }
    // A shown group of rows x cols in the root with a widget of the given size in each cell (row-major);
    // a size of 0 x 0 leaves the cell empty. Anchors bottom-left, no padding.
    G* Grid(int rows, int cols, const std::vector<mVec2>& sizes)
    {
        // The index i runs row by row, so cell (row, col) is row * cols + col, both in the group
        // and in m_cells. A sizes list shorter than the grid leaves the remaining cells empty too.
        G* group = AddGroup(m_dialog, rows, cols);
        group->m_anchor = eSprite::kOriginBottomLeft;
        group->SetWidgetFlag(W::kFlagEffectivelyShown, true);
        // The list describes the latest grid alone; pointers from an earlier one are dropped here.
        m_cells.clear();
        for (int i = 0; i < rows * cols; ++i) {
            tWidget* w = nullptr;
            if (i < static_cast<int>(sizes.size()) && (sizes[i].x != 0.0f || sizes[i].y != 0.0f)) {
                w = AddWidget(m_dialog, i, group);
                w->m_content = sizes[i];
                w->m_anchor = eSprite::kOriginBottomLeft;
                w->SetWidgetFlag(W::kFlagEffectivelyShown, true);
            }
            // Empty cells are stored as null so that the indices keep matching the cells. Code
            // that walks m_cells must check for null unless its grid is full.
            m_cells.push_back(w);
        }
        return group;
    }
    static std::vector<float> Values(const cArray<float>& a)
    {
        std::vector<float> out;
        for (int i = 0; i < a.GetSize(); ++i) {
            out.push_back(a[i]);
        }
        return out;
    }
    void Draw(G* group, const eRect& rect, float opacity = 1.0f, float scale = 1.0f, float angle = 0.0f,
              unsigned int options = 0)
    {
        // Clearing the logs first means m_draws holds the draws of this pass alone, so a test can
        // check the exact count after each call.
        for (tWidget* w : m_cells) {
            if (w != nullptr) {
                w->m_draws.clear();
            }
        }
        // The clip spans -1000 to 1000 both ways, far beyond the rectangles used with this helper,
        // so it hides no cell. Tests of the clip itself call the group's Draw directly.
        group->Draw(m_camera, rect, eRect(-1000, -1000, 2000, 2000), opacity, scale, angle, options);
    }

    eCamera m_camera;
    gcUIDialog* m_dialog = nullptr;
    std::vector<tWidget*> m_cells;
};

TEST_F(gcUIWidgetGroupLayoutTest, MeasuringTakesTheLargestWidgetOfEachRowAndColumn)
{
    // Row 0: 10 x 5 and an empty cell; row 1: 30 x 8 and 12 x 20. The group has padding 1 + 2 by 3 + 4.
    G* group = Grid(2, 2, {{10, 5}, {0, 0}, {30, 8}, {12, 20}});
    group->m_padLeft = 1;
    group->m_padRight = 2;
    group->m_padTop = 3;
    group->m_padBottom = 4;
    group->ComputeChildSize(0);
    // Column 0 is the larger of 10 and 30; column 1 has just the 12 of its lower cell.
    EXPECT_EQ(Values(group->m_colWidths), (std::vector<float>{30, 12}));
    // Row 0 is 7 and not 5, because its empty cell counts as 3 + 4 of vertical padding, which
    // exceeds the 5 of the widget beside it.
    EXPECT_EQ(Values(group->m_rowHeights), (std::vector<float>{7, 20})) << "the empty cell counts as the padding";
    EXPECT_NE(group->m_nGroupFlags & G::kGroupMeasured, 0u);

    // Hidden, it measures nothing unless asked to ignore the run-time state.
    group->SetWidgetFlag(W::kFlagEffectivelyShown, false);
    mVec2 size(0, 0);
    mVec2 content(0, 0);
    group->OnGetSize(&size, &content, 0);
    EXPECT_EQ(P(size), P(mVec2(0, 0)));
    group->OnGetSize(&size, &content, W::kLayoutIgnoreRunTime);
    // The content is the sum of the cells: 30 + 12 wide and 7 + 20 high.
    EXPECT_EQ(P(content), P(mVec2(42, 27)));
}

TEST_F(gcUIWidgetGroupLayoutTest, TheReportedSizeFollowsTheSettings)
{
    struct Case
    {
        // A fixed size reports the setting plus padding (100 + 3 by 50 + 7) while the content
        // stays that of the cells, 120 x 30. Without it, the larger of setting and cells wins in
        // each direction: width 200 beats 120, whereas height 0 gives way to 30. Padding is then
        // added to the size but not to the content.
        const char* what;
        bool fixed;
        mVec2 setting;
        mVec2 size;
        mVec2 content;
    };
    // Cells 120 x 30; padding 3 by 7.
    const Case cases[] = {
        {"fixed 100 x 50", true, {100, 50}, {103, 57}, {120, 30}},
        {"width setting 200 over 120", false, {200, 0}, {203, 37}, {200, 30}},
        {"settings below the cells", false, {50, 10}, {123, 37}, {120, 30}},
    };
    for (const Case& c : cases) {
        G* group = Grid(1, 2, {{70, 30}, {50, 10}});
        group->m_padLeft = 1;
        group->m_padRight = 2;
        group->m_padTop = 3;
        group->m_padBottom = 4;
        group->m_nGroupFlags = c.fixed ? G::kGroupFixedSize : 0u;
        group->m_width = c.setting.x;
        group->m_height = c.setting.y;
        mVec2 size;
        mVec2 content;
        group->GetSize(&size, &content, W::kLayoutMeasureText);
        EXPECT_EQ(P(size), P(c.size)) << c.what;
        EXPECT_EQ(P(content), P(c.content)) << c.what;
        // Empties the root for the next case. m_cells still points at the removed widgets until
        // Grid refills it, so Draw must not be called in between.
        m_dialog->GetRoot().DeleteAllWidgets(true);
    }
}

TEST_F(gcUIWidgetGroupLayoutTest, RowsAndColumnsStretchOnceAndNeverShrink)
{
    // Measured sizes of two cells and their sizes after stretching into a room of 100. Small cells
    // are levelled up to a common size instead of each gaining the same amount: 10 and 30 both
    // become 50. A cell above the even share keeps its size and the other takes the rest, so 10
    // and 80 become 20 and 80. 60 and 70 already exceed the room and stay as they are.
    struct Case
    {
        std::vector<float> measured;
        std::vector<float> stretched;
    };
    const Case cases[] = {
        {{10, 30}, {50, 50}},
        {{10, 80}, {20, 80}},
        {{60, 70}, {60, 70}},
    };
    // Each case runs once as two rows and once as two columns, with the sizes transposed and 5 in
    // the other direction.
    for (const bool rows : {true, false}) {
        for (const Case& c : cases) {
            const mVec2 a = rows ? mVec2(5, c.measured[0]) : mVec2(c.measured[0], 5);
            const mVec2 b = rows ? mVec2(5, c.measured[1]) : mVec2(c.measured[1], 5);
            G* group = rows ? Grid(2, 1, {a, b}) : Grid(1, 2, {a, b});
            // Only the stretched direction may change.
            group->m_nGroupFlags = rows ? G::kGroupKeepColumnWidths : G::kGroupKeepRowHeights;
            mVec2 size;
            mVec2 content;
            // The measure has to come first: it supplies the cell sizes that the following draw
            // stretches.
            group->GetSize(&size, &content, W::kLayoutMeasureText);
            // Drawing after a measure stretches the cells to the room.
            Draw(group, eRect(0, 0, 100, 100));
            EXPECT_EQ(Values(rows ? group->m_rowHeights : group->m_colWidths), c.stretched) << rows;
            // The other direction stays at 5 although the room is 100 there as well, because its
            // keep flag is set.
            EXPECT_EQ(Values(rows ? group->m_colWidths : group->m_rowHeights), (std::vector<float>{5}));
            const float sum = c.stretched[0] + c.stretched[1];
            // The group has no padding, so its content and its full size both equal the sum of the
            // stretched cells. For 60 and 70 that is 130, more than the room.
            EXPECT_EQ(rows ? group->m_contentSize.y : group->m_contentSize.x, sum);
            EXPECT_EQ(rows ? group->m_size.y : group->m_size.x, sum);
            EXPECT_EQ(group->m_nGroupFlags & G::kGroupMeasured, 0u) << "stretched once per measure";
            m_dialog->GetRoot().DeleteAllWidgets(true);
        }
    }
}

TEST_F(gcUIWidgetGroupLayoutTest, CellsAreLaidFromTheBottomRowAndScrolled)
{
    // Rows 0 and 1 of 10 and 20 high, columns of 30 and 40 wide.
    G* group = Grid(2, 2, {{30, 10}, {40, 10}, {30, 20}, {40, 20}});
    group->ComputeChildSize(0);
    // The rectangle equals the sum of the cells, 30 + 40 by 10 + 20, so stretching leaves them
    // unchanged.
    Draw(group, eRect(0, 0, 70, 30));
    // y grows upwards. Row 1 is the bottom row at y = 0, and row 0 sits on top of its 20 units, at
    // y = 20.
    const eRect expected[] = {{0, 20, 30, 10}, {30, 20, 40, 10}, {0, 0, 30, 20}, {30, 0, 40, 20}};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(m_cells[i]->m_draws.size(), 1u) << i;
        const eRect& got = m_cells[i]->m_draws[0].rect;
        EXPECT_EQ(P(mVec2(got.x, got.y)), P(mVec2(expected[i].x, expected[i].y))) << i;
        EXPECT_EQ(P(mVec2(got.width, got.height)), P(mVec2(expected[i].width, expected[i].height))) << i;
    }

    // A fixed-size group scrolled by 40 quarter units draws its cells 10 units left, under its scissor.
    group->m_nGroupFlags |= G::kGroupFixedSize;
    group->m_width = 70;
    group->m_height = 30;
    // The size settings were changed directly, so the group has to be told that its size is out of
    // date.
    group->SetSizeDirty();
    // An unusual scissor, unlike the group's rectangle, so that the comparison at the end shows
    // whether the drawing restored it.
    eViewport before{1, 2, 3, 4};
    eVideo::SetScissor(&before);
    for (const short scroll : {0, 40}) {
        group->m_scrollX = scroll;
        Draw(group, eRect(0, 0, 70, 30));
        // Cell 3 starts at x = 30 after the first column; a scroll of 40 gives 30 - 40 / 4 = 20.
        EXPECT_EQ(m_cells[3]->m_draws.at(0).rect.x, 30.0f - scroll / 4.0f);
    }
    eViewport after{};
    eVideo::GetScissor(&after);
    EXPECT_EQ(after, before) << "the scissor is put back";
}

TEST_F(gcUIWidgetGroupLayoutTest, OpacityScaleAndAngleReachTheChildren)
{
    G* group = Grid(1, 1, {{10, 10}});
    group->ComputeChildSize(0);
    // Each case is drawn with an incoming opacity of 0.5 and scale of 2. The group multiplies
    // these by opacity / 255 and effectScale / 2048: 51 gives 0.5 x 0.2 = 0.1, and 1024 gives 2 x
    // 0.5 = 1. With the unscaled flag the incoming scale is left out and 0.5 remains. Angles add
    // up and wrap into the half turn either side of zero: 170 + 30 = 200 becomes -160. Zero
    // opacity or scale draws nothing, even when the run-time state is ignored.
    struct Case
    {
        unsigned char opacity;
        unsigned short effectScale;
        bool unscaled;
        float angle;
        float groupAngle;
        unsigned int options;
        bool drawn;
        float wantOpacity;
        float wantScale;
        float wantAngle;
    };
    const Case cases[] = {
        {255, 2048, false, 0, 0, 0, true, 0.5f, 2.0f, 0},
        {0, 2048, false, 0, 0, 0, false, 0, 0, 0},
        {0, 2048, false, 0, 0, W::kLayoutIgnoreRunTime, false, 0, 0, 0},
        {255, 0, false, 0, 0, W::kLayoutIgnoreRunTime, false, 0, 0, 0},
        {51, 1024, false, 0, 0, 0, true, 0.1f, 1.0f, 0},
        {255, 1024, true, 0, 0, 0, true, 0.5f, 0.5f, 0},
        {255, 2048, false, 170, 30, 0, true, 0.5f, 2.0f, -160},
        {255, 2048, false, -170, -30, 0, true, 0.5f, 2.0f, 160},
    };
    for (const Case& c : cases) {
        group->m_opacity = c.opacity;
        group->m_effectScale = c.effectScale;
        group->SetWidgetFlag(W::kFlagUnscaledDraw, c.unscaled);
        group->m_angle = c.groupAngle;
        Draw(group, eRect(-100, -100, 200, 200), 0.5f, 2.0f, c.angle, c.options);
        ASSERT_EQ(m_cells[0]->m_draws.size(), c.drawn ? 1u : 0u) << int(c.opacity) << " " << c.effectScale;
        if (c.drawn) {
            EXPECT_NEAR(m_cells[0]->m_draws[0].opacity, c.wantOpacity, 1e-6f);
            EXPECT_EQ(m_cells[0]->m_draws[0].scale, c.wantScale);
            EXPECT_NEAR(m_cells[0]->m_draws[0].angle, c.wantAngle, 1e-4f);
        }
    }
    // A hidden group draws nothing, unless told to ignore the run-time state.
    group->m_opacity = 255;
    // Opacity, scale and angle go back to normal so that the hidden flag is the one reason left
    // for drawing nothing.
    group->m_effectScale = 2048;
    group->m_angle = 0;
    group->SetWidgetFlag(W::kFlagEffectivelyShown, false);
    Draw(group, eRect(0, 0, 10, 10));
    EXPECT_TRUE(m_cells[0]->m_draws.empty());
    Draw(group, eRect(0, 0, 10, 10), 1, 1, 0, W::kLayoutIgnoreRunTime);
    EXPECT_EQ(m_cells[0]->m_draws.size(), 1u);
}

TEST_F(gcUIWidgetGroupLayoutTest, CellsOutsideTheGroupOrTheClipAreNotDrawn)
{
    // A fixed 100 x 50 group whose three columns of 60 run past its right edge.
    G* group = Grid(1, 3, {{60, 50}, {60, 50}, {60, 50}});
    group->ComputeChildSize(0);
    // Assigning the flags also drops the measured mark, so the draws below do not stretch the
    // columns and they stay 60 wide.
    group->m_nGroupFlags = G::kGroupFixedSize;
    group->m_width = 100;
    group->m_height = 50;
    struct Case
    {
        const char* what;
        eRect clip;
        unsigned int options;
        bool world;
        std::vector<size_t> draws;
    };
    // The columns start at 0, 60 and 120, and the group ends at 100, which rules out the third. A
    // clip from -1000 with width 1060 ends exactly at 60, and touching counts as visible; with
    // 1059 it ends at 59 and the second cell is skipped. The last two clips end at -999, clear of
    // every cell, yet all three are drawn.
    const Case cases[] = {
        {"the third cell lies past the group", {-1000, -1000, 2000, 2000}, 0, false, {1, 1, 0}},
        {"a clip that only touches the second", {-1000, -1000, 1060, 2000}, 0, false, {1, 1, 0}},
        {"a clip left of the second", {-1000, -1000, 1059, 2000}, 0, false, {1, 0, 0}},
        {"option 0x2 culls nothing", {-1000, -1000, 1, 1}, W::kLayoutIgnoreRunTime, false, {1, 1, 1}},
        {"nor does a manager in the world", {-1000, -1000, 1, 1}, 0, true, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        gcUI world(nullptr, gcUI::kFlagWorldSpace);
        if (c.world) {
            ASSERT_EQ(world.OpenDialog(m_dialog, nullptr, cHandle(), cHandle(), 0, 0, 0), m_dialog);
            // Set again after opening, because opening a dialog runs an update over its widgets
            // and the draw below needs the group shown.
            group->SetWidgetFlag(W::kFlagEffectivelyShown, true);
        }
        for (tWidget* w : m_cells) {
            w->m_draws.clear();
        }
        group->Draw(m_camera, eRect(0, 0, 100, 50), c.clip, 1, 1, 0, c.options);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(m_cells[i]->m_draws.size(), c.draws[i]) << c.what << " " << i;
        }
        if (c.world) {
            // The manager goes out of scope at the end of this pass while the dialog lives on for
            // the next case, so the dialog is closed first.
            world.CloseAllDialogs();
        }
    }
}

TEST_F(gcUIWidgetGroupLayoutTest, WrapAroundDrawsAcrossTheEdges)
{
    // A fixed 100 x 50 group; column 0 is 150 wide and empty, column 1 holds a 40 x 50 widget whose
    // rectangle starts 1.5 group widths right of the group's left edge.
    G* group = Grid(1, 2, {{0, 0}, {40, 50}});
    group->ComputeChildSize(0);
    // The width is forced after measuring, since an empty column without padding would have none.
    // The flag assignment on the next line clears the measured mark, so drawing keeps this value.
    group->m_colWidths[0] = 150;
    group->m_nGroupFlags = G::kGroupFixedSize | G::kGroupWrapAround;
    group->m_width = 100;
    group->m_height = 50;
    tWidget* w = m_cells[1];
    Draw(group, eRect(0, 0, 100, 50));
    ASSERT_EQ(w->m_draws.size(), 2u);
    // The cell starts at x = 150. Moving the group's rectangle one whole width left puts the cell
    // at 50 to 90; the second draw is one more width to the left.
    EXPECT_EQ(P(mVec2(w->m_draws[0].rect.x, w->m_draws[0].rect.y)), P(mVec2(-100, 0)));
    EXPECT_EQ(P(mVec2(w->m_draws[1].rect.x, w->m_draws[1].rect.y)), P(mVec2(-200, 0)));
    EXPECT_EQ(w->m_draws[0].rect.width, 100.0f) << "drawn in the group's rectangle, not the cell's";

    // Wholly inside: once, in the group's rectangle as it is.
    group->m_colWidths[0] = 30;
    Draw(group, eRect(0, 0, 100, 50));
    ASSERT_EQ(w->m_draws.size(), 1u);
    EXPECT_EQ(P(mVec2(w->m_draws[0].rect.x, w->m_draws[0].rect.y)), P(mVec2(0, 0)));

    // Straddling the left edge, 10 units out: moved by no whole width, then once right.
    group->m_scrollX = 4 * 40;
    Draw(group, eRect(0, 0, 100, 50));
    ASSERT_EQ(w->m_draws.size(), 2u);
    EXPECT_EQ(w->m_draws[0].rect.x, 0.0f);
    EXPECT_EQ(w->m_draws[1].rect.x, 100.0f);

    // A group of no width never divides by it.
    group->m_width = 0;
    // Makes the group take up the new width of zero. The scroll from above is still set, so the
    // cell still straddles the left edge and two draws are expected again.
    group->SetSizeDirty();
    Draw(group, eRect(0, 0, 0, 50));
    EXPECT_EQ(w->m_draws.size(), 2u);
}

} // namespace
