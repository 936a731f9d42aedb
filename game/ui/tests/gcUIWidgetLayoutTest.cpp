// A widget's size (padding, frame, content, rotation and the cache), its place in a rectangle, the
// nine-piece frame's measures and the screen scissor.

#include "core/objects/cManager.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/video/eRect.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "game/ui/tests/UITestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using W = gcUIWidget;

// Each test starts from one shown widget in the root, with content 100 x 20 and padding 10 x 5 in
// total, so its plain size is 110 x 25. Expected values below build on these numbers.
class gcUIWidgetLayoutTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        m_dialog = MakeDialog();
        m_w = AddWidget(m_dialog);
        m_w->m_content = mVec2(100.0f, 20.0f);
        // Padding left 4, top 2, right 6, bottom 3.
        m_w->m_padLeft = 4;
        m_w->m_padTop = 2;
        m_w->m_padRight = 6;
        m_w->m_padBottom = 3;
        // A hidden widget leaves its padding and frame out of its size, so the flag is set by hand
        // here.
        m_w->SetWidgetFlag(W::kFlagEffectivelyShown, true);
    }
    void TearDown() override
    {
        // Without this the sprites would live until the fixture is destroyed, which is after
        // UITest::TearDown has run.
        m_sprites.clear();
        UITest::TearDown();
    }
    // A sprite of size w x h with a handle.
    cHandleT<eSprite> Sprite(float w, float h)
    {
        auto sprite = std::make_unique<eSprite>(nullptr);
        sprite->m_size = mVec2(w, h);
        // The sprite is registered before the handle is made from it. The vector holds pointers,
        // so a sprite keeps its address when the vector grows.
        EXPECT_TRUE(cManager::Add(sprite.get()));
        const cHandleT<eSprite> handle(sprite.get());
        m_sprites.push_back(std::move(sprite));
        return handle;
    }
    // The dialog's frame: top-left 8 x 8, top-right 4 x 4, bottom-left 6 x 7, bottom-right 12 x 10,
    // edges 2 x 2, no centre.
    void Frame()
    {
        // The nine pieces are numbered row by row from the top left, so index 4, the centre, stays
        // empty. The dialog's array is the one that counts, as the widget lies directly in its
        // root.
        W::SpriteArray& set = m_dialog->m_frameSprites;
        ASSERT_TRUE(set.SetSize(9, cHandleT<eSprite>()));
        set[0] = Sprite(8.0f, 8.0f);
        set[1] = Sprite(2.0f, 2.0f);
        set[2] = Sprite(4.0f, 4.0f);
        set[3] = Sprite(2.0f, 2.0f);
        set[5] = Sprite(2.0f, 2.0f);
        set[6] = Sprite(6.0f, 7.0f);
        set[7] = Sprite(2.0f, 2.0f);
        set[8] = Sprite(12.0f, 10.0f);
    }
    mVec2 Size(unsigned int options, mVec2* content = nullptr)
    {
        // Negative values make an output that was never written stand out.
        mVec2 size(-1.0f, -1.0f);
        mVec2 inner(-1.0f, -1.0f);
        m_w->GetSize(&size, &inner, options);
        if (content != nullptr) {
            *content = inner;
        }
        return size;
    }

    gcUIDialog* m_dialog = nullptr;
    tWidget* m_w = nullptr;
    std::vector<std::unique_ptr<eSprite>> m_sprites;
};

TEST_F(gcUIWidgetLayoutTest, TheSizeAddsPaddingAndFrameAroundTheContent)
{
    struct Case
    {
        const char* what;
        bool shown;
        bool keepsInGroup;
        bool frame;
        unsigned int options;
        mVec2 size;
        mVec2 content;
    };
    // Padding gives 4 + 100 + 6 = 110 and 2 + 20 + 3 = 25. The frame adds its widest left and
    // right pieces, 8 and 12, and its highest top and bottom pieces, 8 and 10, which makes 130 x
    // 43.
    const Case cases[] = {
        {"shown", true, false, false, 0, {110, 25}, {100, 20}},
        {"without padding", true, false, false, W::kLayoutNoPadding, {100, 20}, {100, 20}},
        {"padding only", true, false, false, W::kLayoutPaddingOnly, {10, 5}, {0, 0}},
        {"hidden: only what the content adds", false, false, false, 0, {100, 20}, {100, 20}},
        {"hidden in a group that keeps sizes", false, true, false, 0, {110, 25}, {100, 20}},
        {"hidden, measured as shown", false, false, false, W::kLayoutIgnoreRunTime, {110, 25}, {100, 20}},
        {"with the frame's outer columns and rows", true, false, true, 0, {130, 43}, {100, 20}},
        {"the frame left out with the content", true, false, true, W::kLayoutPaddingOnly, {10, 5}, {0, 0}},
        {"a hidden widget has no frame", false, false, true, 0, {100, 20}, {100, 20}},
    };
    Frame();
    for (const Case& c : cases) {
        m_w->SetWidgetFlag(W::kFlagEffectivelyShown, c.shown);
        // The widget reads this flag from the group that holds it, here the root, not from itself.
        m_dialog->GetRoot().SetWidgetFlag(W::kFlagKeepsVisibleSize, c.keepsInGroup);
        m_w->SetWidgetFlag(W::kFlagResizableFrame, c.frame);
        // Without the mark a case could be answered from the size cached by the one before.
        m_w->SetSizeDirty();
        mVec2 content;
        const mVec2 size = Size(c.options, &content);
        EXPECT_EQ(size.x, c.size.x) << c.what;
        EXPECT_EQ(size.y, c.size.y) << c.what;
        EXPECT_EQ(content.x, c.content.x) << c.what;
        EXPECT_EQ(content.y, c.content.y) << c.what;
        EXPECT_EQ(m_w->KeepsVisibleSize(), c.keepsInGroup) << c.what;
    }
}

TEST_F(gcUIWidgetLayoutTest, RotationGrowsBothSizesToTheirBounds)
{
    struct Case
    {
        float angle;
        mVec2 in;
        mVec2 out;
    };
    // The bounds are |w cos| + |h sin| by |w sin| + |h cos|. For 20 x 0 at -30 degrees that is 20
    // x 0.866 = 17.3205 by 20 x 0.5 = 10; the absolute values keep negative angles and 180 degrees
    // from giving negative sizes.
    const Case cases[] = {
        {90.0f, {100, 20}, {20, 100}},
        {45.0f, {10, 10}, {14.1421f, 14.1421f}},
        {-30.0f, {20, 0}, {17.3205f, 10.0f}},
        {180.0f, {100, 20}, {100, 20}},
    };
    for (const Case& c : cases) {
        mVec2 size = c.in;
        mVec2 content = c.in;
        W::RotateSize(&size, &content, c.angle);
        EXPECT_NEAR(size.x, c.out.x, 1e-3f) << c.angle;
        EXPECT_NEAR(size.y, c.out.y, 1e-3f) << c.angle;
        EXPECT_NEAR(content.x, c.out.x, 1e-3f) << c.angle;
        // Either size may be asked for alone, so a null first argument has to be accepted.
        W::RotateSize(nullptr, &content, c.angle);
    }
    // A turned widget measures its rotated bounds, content included.
    m_w->m_angle = 90.0f;
    m_w->SetSizeDirty();
    mVec2 content;
    const mVec2 size = Size(0, &content);
    EXPECT_NEAR(size.x, 25.0f, 1e-3f);
    EXPECT_NEAR(size.y, 110.0f, 1e-3f);
    EXPECT_NEAR(content.x, 20.0f, 1e-3f);
}

TEST_F(gcUIWidgetLayoutTest, TheCacheAnswersWhateverTheOptionsUntilSomethingMarksItDirty)
{
    Size(0);
    EXPECT_FALSE(m_w->GetWidgetFlag(W::kFlagSizeDirty));
    // Writing the field directly sets no dirty mark, so the cached 110 stays in use until a call
    // measures afresh and finds 40 + 100 + 6 = 146.
    m_w->m_padLeft = 40;
    EXPECT_EQ(Size(W::kLayoutNoPadding).x, 110.0f) << "the cache keeps no record of its options";
    EXPECT_EQ(Size(W::kLayoutIgnoreRunTime).x, 146.0f) << "0x2 measures afresh";
    EXPECT_EQ(Size(W::kLayoutNoPadding).x, 146.0f) << "and caches what it found";

    // The mark reaches every enclosing group, and only them.
    gcUIWidgetGroup* group = AddGroup(m_dialog, 1, 1, 1);
    tWidget* inner = AddWidget(m_dialog, 0, group);
    // All marks are cleared first, so those found afterwards come from the one call on inner. m_w
    // is in another cell of the root and must stay unmarked.
    for (W* w : {static_cast<W*>(m_w), static_cast<W*>(&m_dialog->GetRoot()), static_cast<W*>(group),
                 static_cast<W*>(inner)}) {
        w->SetWidgetFlag(W::kFlagSizeDirty, false);
    }
    inner->SetSizeDirty();
    EXPECT_TRUE(group->GetWidgetFlag(W::kFlagSizeDirty));
    EXPECT_TRUE(m_dialog->GetRoot().GetWidgetFlag(W::kFlagSizeDirty));
    EXPECT_FALSE(m_w->GetWidgetFlag(W::kFlagSizeDirty));
}

TEST_F(gcUIWidgetLayoutTest, TheAnchorPlacesTheBoxInTheRectangleAndThePaddingMovesIt)
{
    const eRect rect(10.0f, 20.0f, 200.0f, 100.0f);
    struct Case
    {
        int anchor;
        unsigned int options;
        mVec2 pos;
    };
    // Size 110 x 25 with padding, 100 x 20 without; position (32, 64) is 1 right and 2 up.
    const Case cases[] = {
        {7, W::kLayoutNoPadding, {11.0f, 22.0f}},
        {7, 0, {15.0f, 25.0f}},
        {3, W::kLayoutNoPadding, {10.0f + 200.0f - 100.0f + 1.0f, 20.0f + 100.0f - 20.0f + 2.0f}},
        {5, 0, {10.0f + 45.0f + 1.0f + 4.0f, 20.0f + 37.5f + 2.0f + 3.0f}},
        {0, W::kLayoutNoPadding, {1.0f, 2.0f}},
    };
    // Positions are stored in 32nds of an interface unit, so 32 and 64 move the box by 1 and 2.
    m_w->m_posX = 32;
    m_w->m_posY = 64;
    // Anchor 7 is the bottom left: 10 + 1 = 11 and 20 + 2 = 22, and padding adds its left 4 and
    // bottom 3. Anchor 3 is the top right. Anchor 5 centres the padded box, with (200 - 110) / 2 =
    // 45 and (100 - 25) / 2 = 37.5. Anchor 0 ignores the rectangle and leaves only the offset.
    for (const Case& c : cases) {
        m_w->m_anchor = c.anchor;
        m_w->SetSizeDirty();
        mVec2 pos;
        mVec2 size;
        mVec2 innerPos;
        mVec2 content;
        m_w->GetScreenPos(nullptr, rect, c.options, &pos, &size, &innerPos, &content);
        EXPECT_EQ(pos.x, c.pos.x) << c.anchor << " " << c.options;
        EXPECT_EQ(pos.y, c.pos.y) << c.anchor << " " << c.options;
        // Without a frame nothing lies between the box and its content, so both positions agree.
        EXPECT_EQ(innerPos.x, pos.x);
        EXPECT_EQ(innerPos.y, pos.y);
    }
    // With a frame the content starts inside the left column and above the bottom row.
    Frame();
    m_w->SetWidgetFlag(W::kFlagResizableFrame, true);
    m_w->m_anchor = 7;
    m_w->SetSizeDirty();
    mVec2 pos;
    mVec2 size;
    mVec2 innerPos;
    mVec2 content;
    m_w->GetScreenPos(nullptr, rect, 0, &pos, &size, &innerPos, &content);
    EXPECT_EQ(size.x, 130.0f);
    EXPECT_EQ(innerPos.x, pos.x + 8.0f);
    // Since y grows upwards, the offset is the height of the bottom row, 10, and not that of the
    // top row.
    EXPECT_EQ(innerPos.y, pos.y + 10.0f);
}

TEST_F(gcUIWidgetLayoutTest, TheFramesColumnsAndRowsTakeTheirLargestPieces)
{
    Frame();
    float widths[3] = {-1, -1, -1};
    float heights[3] = {-1, -1, -1};
    // The left column takes the largest of 8, 2 and 6, the right one the largest of 4, 2 and 12.
    // The middle column and row take the given centre size, whatever their edge pieces measure.
    W::GetResizableSizes(m_dialog->m_frameSprites, mVec2(50.0f, 30.0f), widths, heights);
    EXPECT_EQ(widths[0], 8.0f);
    EXPECT_EQ(widths[1], 50.0f);
    EXPECT_EQ(widths[2], 12.0f);
    EXPECT_EQ(heights[0], 8.0f);
    EXPECT_EQ(heights[1], 30.0f);
    EXPECT_EQ(heights[2], 10.0f);

    // Missing pieces count as nothing; a short set measures what it has.
    W::SpriteArray few;
    ASSERT_TRUE(few.SetSize(2, cHandleT<eSprite>()));
    // Index 1 is the top middle piece: its height 9 sets the top row, while its width 5 is not
    // used because the middle column takes the centre's width of 0.
    few[1] = Sprite(5.0f, 9.0f);
    W::GetResizableSizes(few, mVec2(0.0f, 0.0f), widths, heights);
    EXPECT_EQ(widths[0] + widths[1] + widths[2], 0.0f) << "the middle column takes the centre";
    EXPECT_EQ(heights[0], 9.0f);
    EXPECT_EQ(heights[2], 0.0f);
}

TEST_F(gcUIWidgetLayoutTest, TheScissorIsThePixelRectangleClampedToTheViewport)
{
    eVideo::SetFullscreenViewport(eViewport{0, 0, 640, 480});
    // Passing null selects the fullscreen viewport set just above, which the two assertions on its
    // size confirm.
    eVideo::SetViewport(nullptr);
    eCamera camera;
    camera.MakeOrtho(nullptr);
    eViewport viewport{};
    eVideo::GetViewport(&viewport);
    ASSERT_EQ(viewport.width, 640);
    ASSERT_EQ(viewport.height, 480);
    struct Case
    {
        eRect rect;
        eRect out;
    };
    // Interface units are pixels from the screen's centre, y up; the scissor runs from the top left.
    const Case cases[] = {
        {{-50, -50, 100, 100}, {270, 190, 100, 100}},
        {{-400, 200, 200, 100}, {0, 0, 120, 40}},
        {{400, 0, 100, 50}, {640, 190, 0, 50}},
        {{-50, -400, 100, 50}, {270, 480, 100, 0}},
    };
    // The screen's centre is pixel (320, 240). The first rectangle starts at 320 - 50 = 270, and
    // its top edge y = 50 lies at 240 - 50 = 190. The second spans x from -80 to 120 and y from
    // -60 to 40, and is cut to 120 x 40 at the corner. The last two lie wholly outside, so they
    // end up on the border with no width or no height, never a negative one.
    for (const Case& c : cases) {
        eRect out(-1, -1, -1, -1);
        W::GetScissor(camera, c.rect, &out);
        EXPECT_NEAR(out.x, c.out.x, 0.01f) << c.rect.x << " " << c.rect.y;
        EXPECT_NEAR(out.y, c.out.y, 0.01f) << c.rect.x << " " << c.rect.y;
        EXPECT_NEAR(out.width, c.out.width, 0.01f) << c.rect.x << " " << c.rect.y;
        EXPECT_NEAR(out.height, c.out.height, 0.01f) << c.rect.x << " " << c.rect.y;
    }
}

} // namespace
