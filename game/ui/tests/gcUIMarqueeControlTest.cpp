// Marquees: a text wider than the control rests, scrolls out to the left, re-enters from the right and
// comes home; a text that fits never moves; drawing clips to the control and restores the scissor.

#include "engine/render/video/eVideo.h"
#include "engine/render/video/eViewport.h"
#include "game/script/core/gcEventParams.h"
#include "game/ui/controls/gcUIMarqueeControl.h"
#include "game/ui/tests/ControlTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A font page that notes the scissor in force whenever text is drawn.
class tScissorMtl : public tSpriteMtl
{
public:
    // The vector is borrowed, not copied, so it must live for as long as this page can be drawn.
    explicit tScissorMtl(std::vector<eViewport>* seen) : m_seen(seen) {}
    void ApplyDynamic(const eCamera& camera, const mOCS& placement, eColor tint, float opacity) const override
    {
        eViewport scissor{0, 0, 0, 0};
        eVideo::GetScissor(&scissor);
        // Noted before the base class applies the page, so each entry is the scissor the text is
        // about to be drawn with.
        m_seen->push_back(scissor);
        tSpriteMtl::ApplyDynamic(camera, placement, tint, opacity);
    }
    // A pointer, so that the const ApplyDynamic can still append to the list.
    std::vector<eViewport>* m_seen;
};

class MarqueeTest : public ControlTest
{
protected:
    // A marquee width wide showing letters characters (7 units each), measured.
    gcUIMarqueeControl* MakeMarquee(float width, int letters)
    {
        auto* marquee = Add<gcUIMarqueeControl>(nullptr, m_next++);
        marquee->m_font = Font();
        marquee->m_ownSize = mVec2(width, 16.0f);
        // Room for 64 characters covers the longest text in these tests, which has 32.
        EXPECT_TRUE(marquee->SetCapacity(64));
        std::u16string text(static_cast<std::size_t>(letters), u'a');
        marquee->SetText(text.c_str(), -1);
        // Measuring has to follow SetText: scrolling depends on the text's width, which is then
        // read through GetTextInfo.
        Measure(marquee);
        return marquee;
    }
    static void Measure(gcUIMarqueeControl* marquee)
    {
        mVec2 size;
        marquee->GetAdditionalDrawSize(&size, W::kLayoutMeasureText);
        // A marquee reports no extra width for its text, however long; otherwise the control would
        // grow to fit and never need to scroll.
        EXPECT_EQ(size.x, 0.0f) << "the text never widens a marquee";
        EXPECT_GT(size.y, 0.0f);
    }
    static void Step(gcUIMarqueeControl* marquee, int ticks)
    {
        marquee->UpdateUI(cTimeValue(ticks), gcEventStackData());
    }
    using W = gcUIWidget;
    int m_next = 0;
};

TEST_F(MarqueeTest, AWideTextRestsScrollsReEntersAndComesHome)
{
    // 28 letters at 7 units make about 196, nearly twice the control's 100.
    gcUIMarqueeControl* marquee = MakeMarquee(100.0f, 28);
    const float textWidth = marquee->GetTextInfo().m_fWidth;
    ASSERT_GT(textWidth, 190.0f);
    // The default pause is 600 ticks, so 60 updates of 10 ticks only use it up and the 61st is the
    // first to move the text.
    for (int update = 1; update <= 60; ++update) {
        Step(marquee, 10);
        ASSERT_EQ(marquee->m_offset, 0.0f) << update;
    }
    Step(marquee, 10);
    // The default speed of 32 is units per 600 ticks, so a step of 10 ticks moves 32 * 10 / 600 =
    // 32 / 60, about 0.53 units to the left.
    EXPECT_FLOAT_EQ(marquee->m_offset, -32.0f / 60.0f);
    Step(marquee, 10);
    EXPECT_FLOAT_EQ(marquee->m_offset, -64.0f / 60.0f);

    // Out on the left past its own width, then in from the right edge.
    float last = marquee->m_offset;
    int updates = 0;
    // The way out takes about 368 steps (196 / 0.533). The cap of 10,000 only keeps a marquee that
    // never wraps from hanging the test.
    while (marquee->m_offset <= 0.0f && updates++ < 10000) {
        last = marquee->m_offset;
        Step(marquee, 10);
    }
    // The last offset seen before the wrap had not yet passed the text's width; one more step
    // would have taken it beyond.
    EXPECT_LT(last - 32.0f / 60.0f, -textWidth);
    // The text re-enters at exactly the control's width; the distance it overshot on the left is
    // not carried over.
    EXPECT_EQ(marquee->m_offset, 100.0f);
    // Falling to exactly home, where it rests for another pause.
    updates = 0;
    // Coming home from 100 takes 188 steps. The last would land near -0.27, so the offset has to
    // be held at 0 for the exact comparison below.
    while (marquee->m_offset > 0.0f && updates++ < 10000) {
        Step(marquee, 10);
    }
    EXPECT_EQ(marquee->m_offset, 0.0f);
    EXPECT_EQ(marquee->m_elapsed, 0);
    for (int update = 1; update <= 60; ++update) {
        Step(marquee, 10);
    }
    EXPECT_EQ(marquee->m_offset, 0.0f);
    Step(marquee, 10);
    EXPECT_LT(marquee->m_offset, 0.0f);
}

TEST_F(MarqueeTest, FittingTextsZeroStepsAndSpeedsThatNeverMoveOrWrap)
{
    gcUIMarqueeControl* fits = MakeMarquee(100.0f, 10);
    // With no pause and a high speed, only the fit can keep this text still: 10 letters take 70 of
    // the 100 units.
    fits->m_pause = cTimeValue(0);
    fits->m_speed = 500;
    for (int i = 0; i < 200; ++i) {
        Step(fits, 10);
    }
    EXPECT_EQ(fits->m_offset, 0.0f);

    gcUIMarqueeControl* still = MakeMarquee(100.0f, 28);
    for (int i = 0; i < 100; ++i) {
        Step(still, 0);
    }
    // Updates of zero ticks add nothing to the pause, so however many come, the rest never ends.
    EXPECT_EQ(still->m_elapsed, 0);
    EXPECT_EQ(still->m_offset, 0.0f);

    gcUIMarqueeControl* stopped = MakeMarquee(100.0f, 28);
    stopped->m_speed = 0;
    // 200 steps are 2,000 ticks, far beyond the 600-tick pause, so it is the zero speed that holds
    // the text.
    for (int i = 0; i < 200; ++i) {
        Step(stopped, 10);
    }
    EXPECT_EQ(stopped->m_offset, 0.0f);

    gcUIMarqueeControl* backwards = MakeMarquee(100.0f, 28);
    // A negative speed moves the text right, where no wrap applies: after 2,000 steps it is at
    // about 1,067, more than ten times the control's width.
    backwards->m_speed = -32;
    backwards->m_pause = cTimeValue(0);
    for (int i = 0; i < 2000; ++i) {
        Step(backwards, 10);
    }
    // Summed in single precision over 2,000 steps, never wrapped.
    EXPECT_NEAR(backwards->m_offset, 2000.0f * 32.0f / 60.0f, 0.1f);
}

TEST_F(MarqueeTest, ANewTextStartsAtHomeAndRestsFirst)
{
    gcUIMarqueeControl* marquee = MakeMarquee(100.0f, 28);
    // 60 of these steps are the pause and the other 40 move the text to about -21, so there is an
    // offset for the new text to clear.
    for (int i = 0; i < 100; ++i) {
        Step(marquee, 10);
    }
    ASSERT_LT(marquee->m_offset, 0.0f);
    marquee->SetText(u"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", -1);
    EXPECT_EQ(marquee->m_offset, 0.0f);
    EXPECT_EQ(marquee->m_elapsed, 0);
    // The new text has a different length, so its width is measured again before the next steps.
    Measure(marquee);
    for (int i = 0; i < 60; ++i) {
        Step(marquee, 10);
    }
    EXPECT_EQ(marquee->m_offset, 0.0f);
}

TEST_F(MarqueeTest, DrawingClipsToTheControlAndRestoresTheScissor)
{
    gcUIMarqueeControl* marquee = MakeMarquee(100.0f, 28);
    marquee->m_nControlFlags = 0;
    std::vector<eViewport> seen;
    auto* page = new tScissorMtl(&seen);
    page->m_blendMode = eMaterial::kBlendModeAlpha2;
    page->m_textures[0] = cHandleT<eTexture>(m_texture.get());
    ASSERT_TRUE(cManager::Add(page));
    m_materials.emplace_back(page);
    // The font's page is swapped only after the marquee and its font exist, so that drawing goes
    // through the page that notes the scissor.
    m_fonts.back()->m_pageMaterials[0] = cHandleT<eMaterial>(page);

    // At 300 wide this scissor is far larger than the control, so a width near 100 can only come
    // from the marquee's own clipping.
    const eViewport before{10, 20, 300, 200};
    eVideo::SetScissor(&before);
    marquee->m_offset = -20.5f;
    Draw(marquee);
    // Without any text drawn, the loop below would pass without checking anything.
    ASSERT_FALSE(seen.empty());
    for (const eViewport& s : seen) {
        // One unit either way is allowed for rounding the control's edges to whole pixels.
        EXPECT_LE(s.width, 101) << "the text is clipped to the control";
        EXPECT_GE(s.width, 99);
    }
    eViewport after{0, 0, 0, 0};
    eVideo::GetScissor(&after);
    EXPECT_EQ(after, before);
}

TEST_F(MarqueeTest, RecordAndCopies)
{
    struct Case
    {
        uint32_t version;
        bool ok;
    };
    for (const Case& c : {Case{1, true}, Case{2, false}}) {
        snowtools::MarqueeData d;
        d.version = c.version;
        d.text.control.widget.handle = 0x10000;
        d.flags = 0x5;
        d.pause = 300;
        d.speed = -12;
        gcUIWidget* widget = nullptr;
        EXPECT_EQ(ReadRecord(snowtools::Marquee(d), &widget), c.ok);
        auto* marquee = dcast<gcUIMarqueeControl*>(widget);
        // A widget comes back even when the version is refused, so it is checked in both cases,
        // while its fields are compared only after a good read.
        ASSERT_NE(marquee, nullptr);
        if (c.ok) {
            EXPECT_EQ(marquee->m_nMarqueeFlags, 0x5u);
            EXPECT_EQ(marquee->m_pause, 300);
            EXPECT_EQ(marquee->m_speed, -12);
        }
        // The caller owns the widget that ReadRecord hands out, including the one from a failed
        // read.
        delete widget;
    }
    gcUIMarqueeControl* marquee = MakeMarquee(100.0f, 28);
    marquee->m_offset = -7.0f;
    marquee->m_elapsed = cTimeValue(900);
    marquee->m_speed = 5;
    auto* copy = Add<gcUIMarqueeControl>(nullptr, m_next++);
    // The copy takes the running state as well as the settings, so it goes on from the same point
    // of the scroll and does not start at home.
    copy->AssignCopy(marquee);
    EXPECT_EQ(copy->m_offset, -7.0f);
    EXPECT_EQ(copy->m_elapsed, 900);
    EXPECT_EQ(copy->m_speed, 5);
    EXPECT_FALSE(copy->IsUpdateEmpty(true, false));
}

} // namespace
