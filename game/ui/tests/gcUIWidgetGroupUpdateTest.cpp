// How a group passes confirm, back, the updates and the effects on to its children.

#include "game/entity/core/gcStateMessages.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/ui/tests/UITestSupport.h"

#include <gtest/gtest.h>

namespace {

using TagList = std::vector<int>;
using Group = gcUIWidgetGroup;

class gcUIWidgetGroupUpdateTest : public UITest
{
protected:
    // A dialog whose root holds a group of two widgets, all effectively enabled and shown.
    void SetUp() override
    {
        UITest::SetUp();
        m_dialog = MakeDialog();
        m_group = AddGroup(m_dialog, 1, 2);
        m_a = AddWidget(m_dialog, 0, m_group);
        m_b = AddWidget(m_dialog, 1, m_group);
        gcUIWidgetGroup& root = m_dialog->GetRoot();
        root.SetWidgetFlag(gcUIWidget::kFlagEffectivelyEnabled | gcUIWidget::kFlagEffectivelyShown, false);
        root.HandleEnable(false);
        root.HandleShow(false);
    }
    // Marks both initial updates pending on the group and its children, as a read does.
    void Pending()
    {
        for (gcUIWidget* w :
             {static_cast<gcUIWidget*>(m_group), static_cast<gcUIWidget*>(m_a), static_cast<gcUIWidget*>(m_b)}) {
            w->SetWidgetFlag(gcUIWidget::kFlagInitialUpdatePending | gcUIWidget::kFlagInitialUpdateUIPending, true);
        }
    }

    gcUIDialog* m_dialog = nullptr;
    gcUIWidgetGroup* m_group = nullptr;
    tWidget* m_a = nullptr;
    tWidget* m_b = nullptr;
    gcEventStackData m_stack;
};

TEST_F(gcUIWidgetGroupUpdateTest, ConfirmAndBackSumTheChildrenAndTheGroupsOwnAnswer)
{
    for (tWidget* w : {m_a, m_b}) {
        Note(On(w->GetOwnHandlers(), gcStateMessages::kUIConfirm), 1, 1.0f);
        Note(On(w->GetOwnHandlers(), gcStateMessages::kUIBack), 2, 2.0f);
    }
    Note(On(m_group->GetOwnHandlers(), gcStateMessages::kUIConfirm), 10, 0.5f);
    Note(On(m_group->GetOwnHandlers(), gcStateMessages::kUIBack), 20, 0.25f);

    EXPECT_EQ(m_group->OnConfirm(m_stack), 2.5f);
    EXPECT_EQ(Tags(), (TagList{1, 1, 10}));
    EXPECT_EQ(m_group->OnBack(m_stack), 4.25f);
    EXPECT_EQ(Tags(), (TagList{2, 2, 20}));

    // With flag 0x40 the group answers 1.0 itself and sends nothing; back is not affected.
    m_group->SetWidgetFlag(gcUIWidget::kFlagConfirmWithoutMessage, true);
    EXPECT_EQ(m_group->OnConfirm(m_stack), 3.0f);
    EXPECT_EQ(Tags(), (TagList{1, 1}));
    EXPECT_EQ(m_group->OnBack(m_stack), 4.25f);
}

TEST_F(gcUIWidgetGroupUpdateTest, ChildrenWithEmptyUpdatesAreNotVisited)
{
    // Only a handler of the user-interface update: no child needs the plain update.
    Note(On(m_a->GetOwnHandlers(), gcStateMessages::kUIUpdateUI), 26);
    Pending();
    m_group->Update(1, m_stack);
    EXPECT_NE(m_group->m_nGroupFlags & Group::kGroupNoChildUpdate, 0u);
    EXPECT_TRUE(m_group->GetWidgetFlag(gcUIWidget::kFlagNoUpdateHandler));
    EXPECT_TRUE(m_a->GetWidgetFlag(gcUIWidget::kFlagInitialUpdatePending)) << "the child's Update never ran";
    m_group->UpdateUI(1, m_stack);
    EXPECT_EQ(m_group->m_nGroupFlags & Group::kGroupNoChildUpdateUI, 0u);
    EXPECT_FALSE(m_group->GetWidgetFlag(gcUIWidget::kFlagNoUpdateUIHandler)) << "the group counts its children";
    EXPECT_EQ(Tags(), (TagList{26}));

    // A focused child with an update handler: the group passes the update on.
    Note(On(m_b->GetOwnHandlers(), gcStateMessages::kUIUpdate), 27);
    m_b->SetWidgetFlag(gcUIWidget::kFlagFocusable, true);
    m_b->Focus(true, false);
    Pending();
    m_group->Update(1, m_stack);
    EXPECT_EQ(m_group->m_nGroupFlags & Group::kGroupNoChildUpdate, 0u);
    EXPECT_EQ(Tags(), (TagList{27}));

    // A hidden group passes no user-interface update on.
    m_group->Show(false);
    m_group->UpdateUI(1, m_stack);
    EXPECT_TRUE(Tags().empty());
}

TEST_F(gcUIWidgetGroupUpdateTest, TheGroupNotesChildrenThatRunEffects)
{
    Pending();
    m_group->UpdateUI(1, m_stack);
    ASSERT_NE(m_group->m_nGroupFlags & Group::kGroupNoChildUpdateUI, 0u);

    // A fade marks the enclosing groups at once, and the group keeps passing updates on while it runs,
    // though no child has a handler.
    m_a->PlayEffect(gcUIWidget::kEffectFadeOut, 1.0f);
    EXPECT_NE(m_group->m_nGroupFlags & Group::kGroupChildEffects, 0u);
    EXPECT_NE(m_dialog->GetRoot().m_nGroupFlags & Group::kGroupChildEffects, 0u);
    EXPECT_TRUE(m_group->NeedsEffectUpdate());
    int updates = 0;
    while (m_a->NeedsEffectUpdate() && updates < 1000) {
        m_group->UpdateUI(60, m_stack);
        ++updates;
    }
    EXPECT_EQ(m_a->m_opacity, 0);
    EXPECT_LT(updates, 20);
    // The pass in which the child's effect ended clears the mark.
    EXPECT_EQ(m_group->m_nGroupFlags & Group::kGroupChildEffects, 0u);
    EXPECT_FALSE(m_group->NeedsEffectUpdate());

    // UpdateChildEffects advances only the children that run an effect, and only while one does.
    m_b->PlayEffect(gcUIWidget::kEffectFadeOut, 1.0f);
    m_group->UpdateChildEffects(300);
    EXPECT_LT(m_b->m_opacity, 255);
    EXPECT_EQ(m_a->m_opacity, 0);
    m_group->m_nGroupFlags &= ~Group::kGroupChildEffects;
    const unsigned char now = m_b->m_opacity;
    m_group->UpdateChildEffects(300);
    EXPECT_EQ(m_b->m_opacity, now);
}


// A widget whose update moves another widget one place in its cell's drawing order, as a script's
// push or pull does; it stops moving after a few calls so that a walk that never ends still does.
class tMover : public tWidget
{
public:
    tMover(cBase* owner, gcUIWidget* moved, bool push) : tWidget(owner), m_pMoved(moved), m_push(push) {}
    void Update(cTimeValue dt, const gcEventStackData& stack) override
    {
        tWidget::Update(dt, stack);
        if (++m_calls < 50) {
            m_pMoved->PushPull(m_push);
        }
    }
    gcUIWidget* m_pMoved;
    bool m_push;
    int m_calls = 0;
};

TEST_F(gcUIWidgetGroupUpdateTest, ChildrenReorderingTheirCellAreEachUpdatedOnce)
{
    // One cell holding a, then a widget that pulls a one place later, then one that pushes it back.
    Group* group = AddGroup(m_dialog, 1, 1, 2);
    tWidget* a = AddWidget(m_dialog, 0, group);
    auto* pull = new (&m_pool) tMover(m_dialog, a, false);
    group->InsertInDrawOrder(0, pull, nullptr);
    pull->InsertIntoDialog(m_dialog);
    auto* push = new (&m_pool) tMover(m_dialog, a, true);
    group->InsertInDrawOrder(0, push, nullptr);
    push->InsertIntoDialog(m_dialog);
    ASSERT_EQ(group->GetCellWidget(0), a);

    group->Update(cTimeValue(10), m_stack);
    EXPECT_EQ(pull->m_calls, 1);
    EXPECT_EQ(push->m_calls, 1);
}

} // namespace
