// The widget's effects step by step, and its moves in its cell's drawing order.

#include "game/ui/tests/UITestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Effect = gcUIWidget::gcUIEffect;

class gcUIWidgetEffectsTest : public UITest
{
protected:
    void SetUp() override
    {
        UITest::SetUp();
        m_dialog = MakeDialog();
        m_w = AddWidget(m_dialog);
    }
    bool Running() const { return m_w->GetWidgetFlag(gcUIWidget::kFlagEffectRunning); }
    // Updates until the effect ends (at most limit); how many it took.
    int RunOut(cTimeValue dt, int limit = 1000)
    {
        int n = 0;
        while (Running() && n < limit) {
            m_w->UpdateEffect(dt);
            ++n;
        }
        return n;
    }

    gcUIDialog* m_dialog = nullptr;
    tWidget* m_w = nullptr;
};

TEST_F(gcUIWidgetEffectsTest, TheSettleMovesAFifthOfTheWayBackOpacityFirst)
{
    m_w->m_effectScale = 2458;
    m_w->m_effectOpacity = 155;
    m_w->SetWidgetFlag(gcUIWidget::kFlagSizeDirty, false);
    m_w->PlayEffect(gcUIWidget::kEffectSettle, 1.0f);
    EXPECT_EQ(m_w->m_effectOpacity, 175) << "255 x (0.8 x 155/255 + 0.2), truncated";
    EXPECT_EQ(m_w->m_effectScale, 2458) << "the scale waits for the opacity";
    EXPECT_FALSE(Running()) << "a settle sets no running flag itself";
    m_w->m_effectOpacity = 255;
    m_w->UpdateEffect(0);
    EXPECT_EQ(m_w->m_effectScale, 2376);
    EXPECT_TRUE(m_w->GetWidgetFlag(gcUIWidget::kFlagSizeDirty));
    m_w->UpdateEffect(0);
    EXPECT_EQ(m_w->m_effectScale, 2310);

    // Once both are back, the settle ends the running effect. Rounding alone would stall a unit or
    // two short of normal (2050 gives 2049.6, 254/255 gives 254.2) and run the effect for ever.
    struct Case
    {
        unsigned char opacity;
        unsigned short scale;
    };
    for (const Case c :
         {Case{255, 2458}, Case{255, 2050}, Case{255, 2046}, Case{254, 2048}, Case{0, 0}, Case{255, 65535}}) {
        m_w->m_effectOpacity = c.opacity;
        m_w->m_effectScale = c.scale;
        m_w->SetWidgetFlag(gcUIWidget::kFlagEffectRunning, true);
        EXPECT_LT(RunOut(0), 100) << int(c.opacity) << " " << c.scale;
        EXPECT_EQ(m_w->m_effectScale, 2048) << c.scale;
        EXPECT_EQ(m_w->m_effectOpacity, 255) << int(c.opacity);
    }
}

TEST_F(gcUIWidgetEffectsTest, FadesFollowTheCurveFromThePresentOpacityAndEndInTheSettle)
{
    // A fade given no time lasts a thousandth of a second: the first tick ends it.
    m_w->PlayEffect(gcUIWidget::kEffectFadeOut, 0.0f);
    EXPECT_EQ(m_w->m_effectDuration, 0.001f);
    EXPECT_EQ(m_w->m_effectTime, 0.0f);
    EXPECT_TRUE(Running());
    EXPECT_NE(m_dialog->GetRoot().m_nGroupFlags & gcUIWidgetGroup::kGroupChildEffects, 0u);
    m_w->UpdateEffect(0);
    EXPECT_EQ(m_w->m_opacity, 255) << "no time passed";
    m_w->UpdateEffect(1);
    EXPECT_EQ(m_w->m_opacity, 0);
    EXPECT_EQ(m_w->m_effect, gcUIWidget::kEffectSettle);
    EXPECT_FALSE(Running());

    // From half opacity the fade starts half-way along its time, so nothing jumps.
    m_w->m_opacity = 128;
    m_w->PlayEffect(gcUIWidget::kEffectFadeOut, 2.0f);
    EXPECT_NEAR(m_w->m_effectTime / 2.0f, 0.498f, 0.001f);
    m_w->UpdateEffect(1);
    EXPECT_LE(m_w->m_opacity, 200);
    EXPECT_GT(m_w->m_opacity, 0);

    // A fade in from 0 climbs to 255 over its duration (one second of 30 updates of 20 ticks).
    m_w->m_opacity = 0;
    m_w->PlayEffect(gcUIWidget::kEffectFadeIn, 1.0f);
    EXPECT_EQ(m_w->m_effectTime, 0.0f);
    int last = -1;
    int steps = 0;
    while (Running() && steps < 100) {
        m_w->UpdateEffect(20);
        EXPECT_GE(m_w->m_opacity, last);
        last = m_w->m_opacity;
        ++steps;
    }
    EXPECT_EQ(m_w->m_opacity, 255);
    EXPECT_GE(steps, 28);
    EXPECT_LE(steps, 30);
}

TEST_F(gcUIWidgetEffectsTest, TheBurstGrowsFadesAndLeavesTheWidgetInvisible)
{
    m_w->m_opacity = 100;
    m_w->m_effectScale = 3000;
    m_w->PlayEffect(gcUIWidget::kEffectBurst, 1.0f);
    EXPECT_EQ(m_w->m_effectScale, 2048);
    EXPECT_EQ(m_w->m_opacity, 255);
    m_w->UpdateEffect(1);
    EXPECT_EQ(m_w->m_effectScale, 2458);
    EXPECT_EQ(m_w->m_opacity, 204);
    const int steps = RunOut(1);
    EXPECT_LT(steps, 100);
    EXPECT_EQ(m_w->m_effectScale, 2048);
    EXPECT_EQ(m_w->m_opacity, 0);
}

TEST_F(gcUIWidgetEffectsTest, ThePulseSwingsOncePerSecondAndTheFocusPulseOnlyWhileHighlighted)
{
    m_w->PlayEffect(gcUIWidget::kEffectPulse, 1.0f);
    m_w->UpdateEffect(150);
    EXPECT_EQ(m_w->m_pulsePhase, 150);
    // A quarter second: the target is 1.15, a fifth of the way from 1.0.
    EXPECT_EQ(m_w->m_effectScale, static_cast<unsigned short>(std::lround(2048.0 * (0.8 + 0.2 * 1.15))));
    m_w->UpdateEffect(500);
    EXPECT_EQ(m_w->m_pulsePhase, 50) << "one cycle a second";
    m_w->PlayEffect(gcUIWidget::kEffectPulse, 1.0f);
    EXPECT_EQ(m_w->m_pulsePhase, 0) << "playing it again restarts the cycle";
    EXPECT_EQ(RunOut(1, 50), 50) << "runs until another effect is played";

    // The focus pulse stands still unless the widget is focused in its interface's focused dialog.
    m_w->m_effectScale = 2100;
    m_w->PlayEffect(gcUIWidget::kEffectFocusPulse, 1.0f);
    m_w->UpdateEffect(150);
    EXPECT_EQ(m_w->m_effectScale, 2100) << "not focusable, not focused, not open";
    m_w->SetWidgetFlag(gcUIWidget::kFlagFocusable | gcUIWidget::kFlagFocused, true);
    m_w->UpdateEffect(150);
    EXPECT_EQ(m_w->m_effectScale, 2100) << "its dialog is not open";
    ASSERT_EQ(m_ui.OpenDialog(m_dialog, nullptr, cHandle(), cHandle(), 0, 0, 0), m_dialog);
    gcUIDialog* over = MakeDialog("Over");
    ASSERT_EQ(m_ui.OpenDialog(over, nullptr, cHandle(), cHandle(), 0, 0, 0), over);
    // Opening ran the tree's user-interface update, which moved the pulse.
    m_w->m_effectScale = 2100;
    m_w->UpdateEffect(150);
    EXPECT_EQ(m_w->m_effectScale, 2100) << "another dialog holds the focus";
    m_ui.CloseDialog(over, nullptr, nullptr, false);
    m_w->UpdateEffect(150);
    EXPECT_NE(m_w->m_effectScale, 2100);
    EXPECT_EQ(m_w->m_pulsePhase, 150) << "the phase moved only while it pulsed";
    // Pointed at counts as highlighted too, unless it ignores pointers; flag 0x80 stops it.
    m_w->SetWidgetFlag(gcUIWidget::kFlagFocused, false);
    m_w->SetWidgetFlag(gcUIWidget::kFlagPointedAt, true);
    m_w->UpdateEffect(150);
    EXPECT_EQ(m_w->m_pulsePhase, 150) << "ignores pointers by default";
    m_w->SetWidgetFlag(gcUIWidget::kFlagIgnoresPointers, false);
    m_w->UpdateEffect(150);
    EXPECT_EQ(m_w->m_pulsePhase, 300);
    m_w->SetWidgetFlag(gcUIWidget::kFlagUnscaledDraw, true);
    m_w->UpdateEffect(150);
    EXPECT_EQ(m_w->m_pulsePhase, 300);
}

TEST_F(gcUIWidgetEffectsTest, PushPullMovesOnePlaceInTheCellsDrawingOrder)
{
    gcUIWidgetGroup& root = m_dialog->GetRoot();
    tWidget* b = AddWidget(m_dialog);
    tWidget* c = AddWidget(m_dialog);
    auto order = [&root]() {
        std::vector<gcUIWidget*> out;
        root.ForEachChild([&out](gcUIWidget* w) { out.push_back(w); });
        return out;
    };
    using Order = std::vector<gcUIWidget*>;
    EXPECT_FALSE(m_w->PushPull(true)) << "already first";
    EXPECT_FALSE(c->PushPull(false)) << "already last";
    EXPECT_EQ(order(), (Order{m_w, b, c}));
    EXPECT_TRUE(b->PushPull(true));
    EXPECT_EQ(order(), (Order{b, m_w, c}));
    EXPECT_TRUE(b->PushPull(false));
    EXPECT_TRUE(b->PushPull(false));
    EXPECT_EQ(order(), (Order{m_w, c, b}));

    // Alone in its cell, or in no group's cell, it cannot move.
    gcUIWidgetGroup* group = AddGroup(m_dialog, 1, 1, 1);
    tWidget* alone = AddWidget(m_dialog, 0, group);
    EXPECT_FALSE(alone->PushPull(true));
    EXPECT_FALSE(alone->PushPull(false));
    auto* loose = new (&m_pool) tWidget(m_dialog);
    EXPECT_FALSE(loose->PushPull(true));
    delete loose;
}

TEST_F(gcUIWidgetEffectsTest, MovesInTheDrawingOrderKeepTheFocusLinks)
{
    tWidget* b = AddWidget(m_dialog);
    tWidget* c = AddWidget(m_dialog);
    tWidget* other = AddWidget(m_dialog, 1);
    // Links into and out of the cell: navigation does not depend on which widget is drawn on top.
    other->SetNeighbor(gcUIWidget::kLeft, b->GetHandle());
    other->SetNeighbor(gcUIWidget::kRight, m_w->GetHandle());
    b->SetNeighbor(gcUIWidget::kDown, c->GetHandle());
    ASSERT_TRUE(c->PushPull(true));
    ASSERT_TRUE(m_w->PushPull(false));
    ASSERT_TRUE(b->PushPull(true));
    EXPECT_EQ(other->GetNeighborWidget(gcUIWidget::kLeft), b);
    EXPECT_EQ(other->GetNeighborWidget(gcUIWidget::kRight), m_w);
    EXPECT_EQ(b->GetNeighborWidget(gcUIWidget::kDown), c);
}

} // namespace
