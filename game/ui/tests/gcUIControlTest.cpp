// The control: its choice of sprite by state, its size, its drawing (opacity, scale, angle, overlay,
// hidden) and its record.

#include "game/ui/controls/gcUIControl.h"
#include "game/ui/tests/ControlTestSupport.h"

#include <gtest/gtest.h>

namespace {

using W = gcUIWidget;
using C = gcUIControl;

// A control whose content asks for a given size and notes what it was drawn with.
class tControl : public gcUIControl
{
public:
    using gcUIControl::gcUIControl;
    // Stands in for content of size m_extra, which GetSize has to make room for.
    void GetAdditionalDrawSize(mVec2* out, unsigned int) const override { *out = m_extra; }
    // Keeps the values as they arrive, after Draw has combined the widget's own opacity, scale and
    // angle with those passed in. It draws nothing itself, so the quads a test finds come from the
    // control.
    void OnDraw(const eCamera&, const mVec2&, const mVec2&, float opacity, float scale, float angle,
                unsigned int) override
    {
        ++m_draws;
        m_drawAngle = angle;
        m_drawScale = scale;
        m_drawOpacity = opacity;
    }
    mVec2 m_extra{0.0f, 0.0f};
    // Staying at 0 shows that Draw returned before it reached the content.
    int m_draws = 0;
    float m_drawAngle = 0.0f;
    float m_drawScale = 0.0f;
    float m_drawOpacity = 0.0f;
};

using ControlDrawTest = ControlTest;

TEST_F(ControlDrawTest, SpriteChoiceFollowsStateSlotsAndOverlayFlag)
{
    enum State
    {
        kNormal,
        kFocused,
        kDisabled,
        kDisabledFocused,
    };
    struct Case
    {
        const char* what;
        // Normal, disabled and highlighted, in that order; slot i holds sprite id i.
        bool slots[3];
        State state;
        bool overlay;
        std::vector<int> drawn;
    };
    // An empty slot falls back to a sprite that exists, even the disabled one on an enabled
    // control. With only slot 2 filled, a focused overlay control finds sprite 2 both as base and
    // as highlight, and must draw it once: 2, not 2, 2. A disabled control draws neither highlight
    // nor overlay, even when focused.
    const Case cases[] = {
        {"one sprite, normal", {true, false, false}, kNormal, false, {0}},
        {"one sprite, disabled", {true, false, false}, kDisabled, false, {0}},
        {"one sprite, focused", {true, false, false}, kFocused, false, {0}},
        {"no normal: the disabled while enabled", {false, true, false}, kNormal, false, {1}},
        {"focused without overlay: the highlighted alone", {true, true, true}, kFocused, false, {2}},
        {"focused with overlay: normal, then highlighted", {true, true, true}, kFocused, true, {0, 2}},
        {"disabled and focused: disabled, no overlay", {true, true, true}, kDisabledFocused, true, {1}},
        {"overlay of the one sprite is not drawn twice", {false, false, true}, kFocused, true, {2}},
        {"no sprites at all", {false, false, false}, kFocused, true, {}},
    };
    for (const Case& c : cases) {
        // Each row needs a new control, since the loop below fills slots but never empties them.
        auto* control = Add<gcUIControl>();
        for (int i = 0; i < 3; ++i) {
            if (c.slots[i]) {
                control->m_sprites[i] = Sprite(i);
            }
        }
        control->SetWidgetFlag(W::kFlagFocusable, true);
        // The four states are two independent flags, focused and effectively enabled, set from
        // c.state here and on the next line.
        control->SetWidgetFlag(W::kFlagFocused, c.state == kFocused || c.state == kDisabledFocused);
        control->SetWidgetFlag(W::kFlagEffectivelyEnabled, c.state == kNormal || c.state == kFocused);
        if (c.overlay) {
            control->m_nControlFlags |= C::kControlOverlay;
        }
        EXPECT_EQ(Draw(control), c.drawn) << c.what;
        delete control;
    }
}

TEST_F(ControlDrawTest, LayoutOptionTwoTakesTheOwnEnabledFlagAndDrawsHiddenControls)
{
    auto* control = Add<gcUIControl>();
    control->m_sprites[0] = Sprite(0);
    control->m_sprites[1] = Sprite(1);
    // Own flag enabled, effectively disabled and hidden (its group is).
    control->SetWidgetFlag(W::kFlagEffectivelyEnabled | W::kFlagEffectivelyShown, false);
    EXPECT_EQ(Draw(control), std::vector<int>{}) << "hidden: nothing";
    mVec2 size;
    mVec2 content;
    control->GetSize(&size, &content, 0);
    EXPECT_TRUE(Is(size, 0.0f, 0.0f)) << "hidden: no size";
    // Sprite 0 and not 1 shows that the option goes by the control's own enabled flag; by the
    // effective flag it would be disabled and draw 1.
    EXPECT_EQ(Draw(control, W::kLayoutIgnoreRunTime), std::vector<int>{0});
    // There is no SetSizeDirty in between, so the zero size found without the option must not be
    // handed back for this one.
    control->GetSize(&size, &content, W::kLayoutIgnoreRunTime);
    EXPECT_TRUE(Is(size, 16.0f, 16.0f));
    // A hidden control keeps its size under a group that keeps visible sizes.
    control->SetWidgetFlag(W::kFlagKeepsVisibleSize, true);
    // Marks the size found before the flag changed as out of date, so that the next GetSize works
    // it out again.
    control->SetSizeDirty();
    control->GetSize(&size, &content, 0);
    EXPECT_TRUE(Is(size, 16.0f, 16.0f));
}

TEST_F(ControlDrawTest, NothingIsDrawnOrTestedAtZeroOpacityOrScale)
{
    struct Case
    {
        const char* what;
        unsigned char opacity;
        unsigned char effectOpacity;
        unsigned short effectScale;
        bool drawn;
    };
    // Every row after the first sets a single factor to zero, and any one of them is enough to
    // stop the drawing.
    const Case cases[] = {
        {"as set", 255, 255, W::kEffectScaleOne, true},
        {"opacity byte 0", 0, 255, W::kEffectScaleOne, false},
        {"effect opacity 0", 255, 0, W::kEffectScaleOne, false},
        {"effect scale 0", 255, 255, 0, false},
    };
    for (const Case& c : cases) {
        auto* control = Add<tControl>();
        control->m_sprites[0] = Sprite(0);
        control->m_opacity = c.opacity;
        control->m_effectOpacity = c.effectOpacity;
        control->m_effectScale = c.effectScale;
        // A marker no layout here produces. Draw overwrites it when it records the screen
        // rectangle for the pointer test, so finding it unchanged means the widget cannot be hit.
        control->m_screenLeft = -1234.0f;
        Draw(control);
        EXPECT_EQ(control->m_draws, c.drawn ? 1 : 0) << c.what;
        EXPECT_EQ(control->m_screenLeft != -1234.0f, c.drawn) << c.what << ": the pointer test";
        delete control;
    }
    // Nothing without a dialog either.
    tControl loose(nullptr);
    // Shown, so that the missing dialog and not a hidden state is what stops the drawing.
    loose.SetWidgetFlag(W::kFlagEffectivelyShown, true);
    Draw(&loose);
    EXPECT_EQ(loose.m_draws, 0);
}

TEST_F(ControlDrawTest, AnglesAddAndWrapOnceAndScaleTakesTheEffect)
{
    struct Case
    {
        float rotation;
        float angle;
        float drawn;
    };
    // The sum is brought back into range by one turn of 360: 170 + 30 = 200 becomes -160, and -170
    // - 30 = -200 becomes 160. Exactly 180 stays as it is.
    const Case cases[] = {
        {170.0f, 30.0f, -160.0f}, {-170.0f, -30.0f, 160.0f}, {90.0f, 90.0f, 180.0f}, {10.0f, 0.0f, 10.0f}};
    auto* control = Add<tControl>();
    for (const Case& c : cases) {
        control->m_angle = c.rotation;
        Draw(control, 0, c.angle);
        EXPECT_EQ(control->m_drawAngle, c.drawn) << c.rotation << " + " << c.angle;
    }
    // The last row left an angle of 10, so it is cleared before scale and opacity are tested.
    control->m_angle = 0.0f;
    control->m_effectScale = W::kEffectScaleOne / 2;
    // The byte is a fraction of 255: 51 / 255 = 0.2. That has no exact float, hence the tolerant
    // comparison below, while the scale of one half is exact.
    control->m_opacity = 51;
    Draw(control);
    EXPECT_EQ(control->m_drawScale, 0.5f);
    EXPECT_FLOAT_EQ(control->m_drawOpacity, 0.2f);
    // An unscaled widget ignores the scale it is given, not its effect.
    control->SetWidgetFlag(W::kFlagUnscaledDraw, true);
    // Called directly to pass in a scale of 3. A widget without the flag would draw at 3 * 0.5 =
    // 1.5; this one keeps only its effect's 0.5.
    control->Draw(m_screen, m_rect, m_rect, 1.0f, 3.0f, 0.0f, 0);
    EXPECT_EQ(control->m_drawScale, 0.5f);
}

// A new control has the sprite size flag set, so the first half relies on the default and the
// second clears it.
TEST_F(ControlDrawTest, SpriteSizeFlagSizesAtLeastTheSpriteAndDrawsTheSpriteAtItsSize)
{
    auto* control = Add<tControl>();
    control->m_sprites[0] = Sprite(0, 64.0f, 16.0f);
    control->m_extra = mVec2(80.0f, 10.0f);
    mVec2 size;
    mVec2 content;
    control->GetSize(&size, &content, 0);
    // The larger value wins on each axis: width 80 from the content over 64 from the sprite,
    // height 16 from the sprite over 10 from the content.
    EXPECT_TRUE(Is(size, 80.0f, 16.0f)) << "the content widens it";
    EXPECT_TRUE(Is(content, 80.0f, 16.0f));
    ASSERT_EQ(Draw(control), std::vector<int>{0});
    std::vector<tQuad> quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    // The control is 80 wide, but the sprite keeps its own 64 and is not stretched to fill it.
    EXPECT_EQ(quads[0].width, 64.0f);
    EXPECT_EQ(quads[0].height, 16.0f);

    // Without the flag the own size, grown to the content, for both.
    control->m_nControlFlags = 0;
    control->m_ownSize = mVec2(20.0f, 30.0f);
    // The fields were written directly, so the size found above has to be marked out of date by
    // hand.
    control->SetSizeDirty();
    control->GetSize(&size, &content, 0);
    // Own size 20 by 30 against content 80 by 10 gives 80 by 30. The sprite's 64 by 16 no longer
    // counts, and the sprite is stretched to the result.
    EXPECT_TRUE(Is(size, 80.0f, 30.0f));
    ASSERT_EQ(Draw(control), std::vector<int>{0});
    quads = Quads();
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].width, 80.0f);
    EXPECT_EQ(quads[0].height, 30.0f);
}

TEST_F(ControlDrawTest, FrameIsDrawnAsItsFlagsAsk)
{
    // Only the first of the nine frame slots gets a sprite, so a drawn frame shows up as a single
    // id 9.
    m_dialog->m_frameSprites.SetSize(9, cHandleT<eSprite>());
    m_dialog->m_frameSprites[0] = Sprite(9, 4.0f, 4.0f);
    struct Case
    {
        unsigned int flags;
        bool focused;
        bool framed;
    };
    // Without kFlagResizableFrame there is no frame; the other two flags narrow when it appears.
    // The last row is focused but not pointed at, and being focused does not satisfy
    // kFlagFrameWhenPointed.
    const Case cases[] = {
        {0, false, false},
        {W::kFlagResizableFrame, false, true},
        {W::kFlagResizableFrame | W::kFlagFrameWhenFocused, false, false},
        {W::kFlagResizableFrame | W::kFlagFrameWhenFocused, true, true},
        {W::kFlagResizableFrame | W::kFlagFrameWhenPointed, true, false},
    };
    auto* control = Add<gcUIControl>();
    control->m_sprites[0] = Sprite(0);
    for (const Case& c : cases) {
        // One control serves all rows and SetWidgetFlag changes only the bits it is given, so all
        // three are cleared before the row's own are set.
        control->SetWidgetFlag(W::kFlagResizableFrame | W::kFlagFrameWhenFocused | W::kFlagFrameWhenPointed, false);
        control->SetWidgetFlag(c.flags, true);
        control->SetWidgetFlag(W::kFlagFocused, c.focused);
        control->SetSizeDirty();
        // The frame comes first in the list, as it is drawn beneath the control's sprite.
        const std::vector<int> expected = c.framed ? std::vector<int>{9, 0} : std::vector<int>{0};
        EXPECT_EQ(Draw(control), expected) << std::hex << c.flags;
    }
}

class ControlRecordTest : public ControlTest
{
};

TEST_F(ControlRecordTest, RecordReadsItsFieldsAndDropsSurplusSprites)
{
    // Version 7 alone is accepted, its neighbours 6 and 8 are not. A count of 0x7FFFFFFF with one
    // reference behind it must fail as running past the block, while -3 counts as none.
    const tSpriteRecordCase cases[] = {
        {"three sprites", 7, 3, {}, true},
        {"five sprites: the surplus read and dropped", 7, 5, {}, true},
        {"a negative count reads none", 7, 0, -3, true},
        {"a count past the block", 7, 1, 0x7FFFFFFF, false},
        {"version 6", 6, 0, {}, false},
        {"version 8", 8, 0, {}, false},
    };
    for (const tSpriteRecordCase& c : cases) {
        snowtools::ControlData d;
        d.version = c.version;
        d.widget.handle = 0x10000;
        d.flags = 0x43;
        d.opacity = 128;
        d.size[0] = 12.0f;
        d.size[1] = 34.0f;
        d.sprites.resize(static_cast<std::size_t>(c.refs));
        d.spriteCount = c.count;
        gcUIWidget* widget = nullptr;
        EXPECT_EQ(ReadRecord(snowtools::Control(d), &widget), c.ok) << c.what;
        auto* control = dcast<gcUIControl*>(widget);
        // Holds for the failing rows as well: the control is made before its fields are read, and
        // the test has to delete it.
        ASSERT_NE(control, nullptr) << c.what;
        // After a failed read nothing is promised about the fields, so they are compared only on
        // success.
        if (c.ok) {
            EXPECT_EQ(control->m_nControlFlags, 0x43u) << c.what;
            EXPECT_EQ(control->m_opacity, 128) << c.what;
            EXPECT_TRUE(Is(control->m_ownSize, 12.0f, 34.0f)) << c.what;
        }
        delete control;
    }
}

TEST_F(ControlRecordTest, CopyTakesFlagsSpritesAndSizeFromControlsOnly)
{
    auto* source = Add<gcUIControl>();
    source->m_nControlFlags = 0x41;
    source->m_sprites[1] = Sprite(1);
    source->m_ownSize = mVec2(5.0f, 6.0f);
    source->m_opacity = 9;
    auto* copy = Add<gcUIControl>(nullptr, 1);
    copy->AssignCopy(source);
    EXPECT_EQ(copy->m_nControlFlags, 0x41u);
    EXPECT_EQ(copy->m_sprites[1], source->m_sprites[1]);
    EXPECT_TRUE(Is(copy->m_ownSize, 5.0f, 6.0f));
    EXPECT_EQ(copy->m_opacity, 9);
    auto* other = Add<tWidget>(nullptr, 2);
    // Replaces the 0x41 left by the first copy, so the check below starts from a known value and
    // any flags written by the second copy would show.
    copy->m_nControlFlags = 0;
    copy->AssignCopy(other);
    EXPECT_EQ(copy->m_nControlFlags, 0u) << "a widget that is no control is ignored";
}

} // namespace
