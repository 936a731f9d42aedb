// The interface manager's stack: its room, where dialogs go, the focus hand-over when they come and go,
// spawnable templates and their instances, the freeing queue, the update and memory-pool resets.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/core/gcEvent.h"
#include "game/ui/tests/UITestSupport.h"
#include "tools/testsupport/TestNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

class gcUIStackTest : public UITest
{
protected:
    void TearDown() override
    {
        m_other.CloseAllDialogs();
        m_other.FreeQueuedDialogs();
        UITest::TearDown();
    }
    // A dialog with the given data flags.
    gcUIDialog* Make(const char* name, unsigned int flags = gcUIDialog::kDefaultFlags)
    {
        gcUIDialog* dialog = MakeDialog(name);
        dialog->m_nFlags = flags;
        return dialog;
    }
    gcUIDialog* Open(gcUIDialog* dialog, gcUI& ui)
    {
        return ui.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 0.0f, 0.0f, 0.0f);
    }
    gcUIDialog* Open(gcUIDialog* dialog) { return Open(dialog, m_ui); }
    // A spawnable template with a spawn limit.
    gcUIDialog* Template(const char* name, int limit)
    {
        gcUIDialog* dialog = Make(name, gcUIDialog::kDefaultFlags | gcUIDialog::kFlagSpawnable);
        dialog->m_nSpawnLimit = limit;
        return dialog;
    }
    // The stack's names from the bottom up.
    static std::vector<std::string> Stack(const gcUI& ui)
    {
        std::vector<std::string> names;
        for (int i = 0; i < ui.GetNumOpenDialogs(); ++i) {
            names.emplace_back(ui.GetDialog(i)->GetName().Get());
        }
        return names;
    }
    unsigned int InstanceBytes() const { return m_instancePool.GetAllocator()->GetUsedSize(); }

    gcUI m_other{nullptr, 0};
};

TEST_F(gcUIStackTest, ThirtyTwoDialogsFitAndTheThirtyThirdIsRefused)
{
    std::vector<gcUIDialog*> dialogs;
    for (int i = 0; i < gcUI::kMaxDialogs; ++i) {
        dialogs.push_back(Make(snowtools::Numbered("D", i).c_str()));
        ASSERT_EQ(Open(dialogs.back()), dialogs.back()) << i;
    }
    EXPECT_EQ(m_ui.GetNumOpenDialogs(), 32);
    const Names before = Stack(m_ui);

    gcUIDialog* extra = Make("Extra");
    EXPECT_EQ(Open(extra), nullptr);
    EXPECT_FALSE(extra->IsOpen());
    gcUIDialog* notice = Template("Notice", 1);
    const unsigned int bytes = InstanceBytes();
    EXPECT_EQ(Open(notice), nullptr);
    EXPECT_EQ(InstanceBytes(), bytes) << "no instance is made for a full stack";
    // Nor does a direct placement push a 33rd.
    extra->m_pUI = &m_ui;
    EXPECT_EQ(m_ui.ActualOpenDialog(extra), 0);
    EXPECT_EQ(extra->m_pUI, nullptr);
    EXPECT_EQ(Stack(m_ui), before);
    EXPECT_EQ(m_ui.GetFocusedDialog(), dialogs.back());
}

TEST_F(gcUIStackTest, PlacementStayOnTopUnfocusableAndReopening)
{
    using F = gcUIDialog::eFlags;
    gcUIDialog* a = Make("A");
    gcUIDialog* s1 = Make("S1", F::kFlagFillsRect | F::kFlagStaysOnTop);
    gcUIDialog* s2 = Make("S2", F::kFlagFillsRect | F::kFlagStaysOnTop);
    gcUIDialog* b = Make("B");
    gcUIDialog* n = Make("N", F::kFlagFillsRect | F::kFlagNeverFocused);
    gcUIDialog* t = Make("T", F::kFlagFillsRect | F::kFlagStaysOnTop);
    gcUIDialog* c = Make("C");
    for (gcUIDialog* d : {a, s1, s2, b}) {
        ASSERT_EQ(Open(d), d);
    }
    EXPECT_EQ(Stack(m_ui), (Names{"A", "B", "S1", "S2"})) << "beneath the stay-on-top run";
    EXPECT_EQ(m_ui.GetFocusedDialog(), s2);
    ASSERT_EQ(Open(n), n);
    EXPECT_EQ(Stack(m_ui), (Names{"N", "A", "B", "S1", "S2"})) << "an unfocusable dialog goes to the bottom";
    ASSERT_EQ(Open(t), t);
    ASSERT_EQ(Open(c), c);
    EXPECT_EQ(Stack(m_ui), (Names{"N", "A", "B", "C", "S1", "S2", "T"}));
    // S2 hears of a loss when B comes in below it, and again when T takes the focus from it.
    EXPECT_EQ(s2->m_nFocusLosses, 2);
    EXPECT_EQ(t->m_nFocusGains, 1) << "told when shown";

    // An open dialog without the focus moves to the very top and takes it.
    const int losses = t->m_nFocusLosses;
    ASSERT_EQ(Open(a), a);
    EXPECT_EQ(Stack(m_ui), (Names{"N", "B", "C", "S1", "S2", "T", "A"}));
    EXPECT_EQ(m_ui.GetFocusedDialog(), a);
    EXPECT_EQ(a->m_nFocusGains, 2);
    EXPECT_EQ(t->m_nFocusLosses, losses + 1);
    // The focused dialog opened again changes nothing.
    ASSERT_EQ(Open(a), a);
    EXPECT_EQ(Stack(m_ui), (Names{"N", "B", "C", "S1", "S2", "T", "A"}));
    EXPECT_EQ(a->m_nFocusGains, 2);

    // Opened without the focus (run-time 0x200), a dialog goes to the bottom as well.
    gcUIDialog* quiet = Make("Q");
    quiet->m_nRunTimeFlags |= gcUIDialog::kRunOpenedWithoutFocus;
    quiet->m_pUI = &m_ui;
    const int aLosses = a->m_nFocusLosses;
    EXPECT_EQ(m_ui.ActualOpenDialog(quiet), 1);
    EXPECT_EQ(m_ui.GetDialog(0), quiet);
    EXPECT_EQ(m_ui.GetFocusedDialog(), a);
    EXPECT_EQ(a->m_nFocusLosses, aLosses) << "an unfocusable newcomer takes nothing";
}

TEST_F(gcUIStackTest, AFocusLossHandlerThatOpensDialogsFindsTheRaisedDialogInPlace)
{
    // F's handler of its focus loss opens D, the dialog being raised above F: D is on top once.
    gcUIDialog* d = Make("D");
    gcUIDialog* f = Make("F");
    ASSERT_EQ(Open(d), d);
    ASSERT_EQ(Open(f), f);
    tNote* lost = Note(On(f->GetOwnHandlers(), gcStateMessages::kUIUnfocused), 25);
    lost->m_do = [this, d] { Open(d); };
    const int gains = d->m_nFocusGains;
    ASSERT_EQ(Open(d), d);
    EXPECT_EQ(Stack(m_ui), (Names{"F", "D"}));
    EXPECT_EQ(m_ui.GetFocusedDialog(), d);
    EXPECT_EQ(d->m_nFocusGains, gains + 1);

    // A full stack: F's handler opens another dialog while a set-focus raises D. The raised dialog
    // keeps the slot it comes back to, and the newcomer finds no room.
    lost->m_do = nullptr;
    ASSERT_EQ(Open(f), f);
    for (int i = m_ui.GetNumOpenDialogs(); i < gcUI::kMaxDialogs; ++i) {
        gcUIDialog* filler = Make(snowtools::Numbered("G", i).c_str());
        ASSERT_EQ(Open(filler, m_ui), filler);
    }
    m_ui.ActualOpenDialog(f);
    ASSERT_EQ(m_ui.GetFocusedDialog(), f);
    ASSERT_EQ(m_ui.GetNumOpenDialogs(), gcUI::kMaxDialogs);
    gcUIDialog* extra = Make("Extra");
    lost->m_do = [this, extra] { Open(extra); };
    EXPECT_EQ(m_ui.ActualOpenDialog(d), 0);
    EXPECT_EQ(m_ui.GetNumOpenDialogs(), gcUI::kMaxDialogs);
    EXPECT_EQ(m_ui.GetFocusedDialog(), d);
    EXPECT_FALSE(m_ui.IsDialogOpen(extra));
    EXPECT_EQ(m_ui.GetDialog(gcUI::kMaxDialogs - 1), d);
}

TEST_F(gcUIStackTest, ADialogOpenOnAnotherManagerIsClosedThereFirst)
{
    gcUIDialog* d = Make("D");
    gcUIDialog* under = Make("Under");
    ASSERT_EQ(Open(under, m_other), under);
    ASSERT_EQ(Open(d, m_other), d);
    ASSERT_EQ(Open(d), d);
    EXPECT_EQ(d->m_pUI, &m_ui);
    EXPECT_EQ(Stack(m_other), (Names{"Under"}));
    EXPECT_EQ(Stack(m_ui), (Names{"D"}));
    EXPECT_EQ(under->m_nFocusGains, 1) << "the focus passed back without a notice (no transition)";
}

TEST_F(gcUIStackTest, ClosingTheFocusedDialogHandsTheFocusDownOnlyWithNotify)
{
    for (bool notify : {true, false}) {
        SCOPED_TRACE(notify);
        gcUIDialog* a = Make("A");
        gcUIDialog* b = Make("B");
        ASSERT_EQ(Open(a), a);
        ASSERT_EQ(Open(b), b);
        const int gains = a->m_nFocusGains;
        EXPECT_TRUE(m_ui.CloseDialog(b, nullptr, nullptr, notify));
        EXPECT_FALSE(b->IsOpen());
        EXPECT_EQ(m_ui.GetFocusedDialog(), a);
        EXPECT_EQ(a->m_nFocusGains, gains + (notify ? 1 : 0));
        EXPECT_EQ(b->m_nFocusLosses, notify ? 1 : 0) << "hidden only with notify";
        EXPECT_FALSE(m_ui.CloseDialog(b, nullptr, nullptr, notify)) << "not open any more";
        EXPECT_FALSE(m_ui.ActualCloseDialog(b, notify));

        // Closing a dialog below the focused one hands nothing over.
        ASSERT_EQ(Open(b), b);
        const int bGains = b->m_nFocusGains;
        EXPECT_TRUE(m_ui.CloseDialog(a, nullptr, nullptr, notify));
        EXPECT_EQ(b->m_nFocusGains, bGains);
        m_ui.CloseAllDialogs();
        EXPECT_EQ(m_ui.GetNumOpenDialogs(), 0);
    }
}

TEST_F(gcUIStackTest, ATemplateAtItsSpawnLimitReusesItsTopmostInstance)
{
    gcUIDialog* notice = Template("Notice", 2);
    gcUIDialog* first = Open(notice);
    gcUIDialog* second = Open(notice);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, notice);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetOwner(), notice);
    EXPECT_EQ(gcUI::GetActiveSpawnedDialogCount(notice), 2);
    gcUIDialog* top = Make("Top");
    ASSERT_EQ(Open(top), top);

    const unsigned int bytes = InstanceBytes();
    EXPECT_EQ(Open(notice), second);
    EXPECT_EQ(InstanceBytes(), bytes);
    EXPECT_EQ(m_ui.GetDialog(m_ui.GetNumOpenDialogs() - 1), second) << "moved to the top";
    EXPECT_EQ(gcUI::GetActiveSpawnedDialog(notice), second);
    // The template stands for its instance when closing.
    EXPECT_TRUE(m_ui.CloseDialog(notice, nullptr, nullptr, false));
    EXPECT_FALSE(second->IsOpen());
    EXPECT_EQ(gcUI::GetActiveSpawnedDialog(notice), first);

    // A limit of 0 with nothing open opens the template itself.
    gcUIDialog* banner = Template("Banner", 0);
    EXPECT_EQ(Open(banner), banner);
    EXPECT_TRUE(banner->IsOpen());
}

TEST_F(gcUIStackTest, ClosedInstancesAreFreedAtTheNextUpdateUnlessOpenedAgain)
{
    gcUIDialog* notice = Template("Notice", 1);
    const unsigned int empty = InstanceBytes();
    gcUIDialog* instance = Open(notice);
    ASSERT_NE(instance, nullptr);
    m_ui.CloseDialog(instance, nullptr, nullptr, false);
    EXPECT_EQ(m_ui.GetNumQueuedDialogs(), 1);
    EXPECT_NE(instance->m_nRunTimeFlags & gcUIDialog::kRunQueuedForFree, 0u);
    EXPECT_EQ(instance->m_pUI, nullptr);

    // Opened again before the update: out of the queue, not freed.
    ASSERT_EQ(Open(instance), instance);
    EXPECT_EQ(m_ui.GetNumQueuedDialogs(), 0);
    EXPECT_EQ(instance->m_nRunTimeFlags & gcUIDialog::kRunQueuedForFree, 0u);
    m_ui.Update(20);
    EXPECT_EQ(m_ui.GetFreedCount(), 0);
    EXPECT_EQ(instance->m_nUpdates, 1);

    // Closed here and opened on another manager: the first manager's update must not free it.
    m_ui.CloseDialog(instance, nullptr, nullptr, false);
    ASSERT_EQ(Open(instance, m_other), instance);
    m_ui.Update(20);
    EXPECT_EQ(m_ui.GetFreedCount(), 0);
    EXPECT_EQ(instance->m_pUI, &m_other);
    m_other.Update(20);
    EXPECT_EQ(instance->m_nUpdates, 2);

    // Closed for good: freed at the end of that manager's update.
    m_other.CloseDialog(instance, nullptr, nullptr, false);
    m_other.Update(20);
    EXPECT_EQ(m_other.GetFreedCount(), 1);
    EXPECT_EQ(InstanceBytes(), empty);
}

TEST_F(gcUIStackTest, EveryInstanceClosedBetweenTwoUpdatesIsFreedHoweverMany)
{
    gcUIDialog* notice = Template("Notice", 64);
    const unsigned int empty = InstanceBytes();
    // More than the stack holds at once: 32 closed, then 8 more.
    for (int batch : {gcUI::kMaxDialogs, 8}) {
        for (int i = 0; i < batch; ++i) {
            ASSERT_NE(Open(notice), nullptr) << i;
        }
        m_ui.CloseAllDialogs();
    }
    EXPECT_EQ(m_ui.GetNumQueuedDialogs(), 40);
    m_ui.Update(20);
    EXPECT_EQ(m_ui.GetFreedCount(), 40);
    EXPECT_EQ(m_ui.GetNumQueuedDialogs(), 0);
    EXPECT_EQ(InstanceBytes(), empty);
}

// The game's instance pool goes while a spawned dialog a script opened after the last map still stands: every
// instance in it leaves the stack and the freeing queue first, and its memory goes back.
TEST_F(gcUIStackTest, InstancesOfAPoolAboutToGoLeaveTheStackAndTheQueueAndAreFreed)
{
    gcUIDialog* notice = Template("Notice", 4);
    gcUIDialog* plain = Make("Plain");
    const unsigned int empty = InstanceBytes();
    ASSERT_EQ(Open(plain), plain);
    gcUIDialog* shown = Open(notice);
    gcUIDialog* closed = Open(notice);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(closed, nullptr);
    ASSERT_TRUE(m_ui.CloseDialog(closed, nullptr, nullptr, true));
    ASSERT_EQ(m_ui.GetNumQueuedDialogs(), 1);
    ASSERT_EQ(m_ui.GetNumOpenDialogs(), 2);

    gcUI::FreeInstancesIn(&m_instancePool);
    EXPECT_EQ(Stack(m_ui), (std::vector<std::string>{"Plain"})) << "a dialog not in the pool stays";
    EXPECT_EQ(m_ui.GetNumQueuedDialogs(), 0);
    EXPECT_EQ(InstanceBytes(), empty);
    m_ui.Update(20);
    EXPECT_EQ(Stack(m_ui), (std::vector<std::string>{"Plain"}));
}

TEST_F(gcUIStackTest, AClosedInstanceIsQueuedOnlyAfterItsHiddenMessage)
{
    gcUIDialog* notice = Template("Notice", 1);
    gcUIDialog* instance = Open(notice);
    ASSERT_NE(instance, nullptr);
    int queuedMeanwhile = -1;
    // The hidden message's script frees what is queued, as a restore does.
    Note(On(notice->GetOwnHandlers(), gcStateMessages::kUIHidden), 1)->m_do = [&] {
        queuedMeanwhile = m_ui.GetNumQueuedDialogs();
        m_ui.FreeQueuedDialogs();
    };
    ASSERT_TRUE(m_ui.CloseDialog(instance, nullptr, nullptr, true));
    EXPECT_EQ(Tags(), (std::vector<int>{1}));
    EXPECT_EQ(queuedMeanwhile, 0);
    EXPECT_EQ(m_ui.GetFreedCount(), 0);
    EXPECT_EQ(m_ui.GetNumQueuedDialogs(), 1) << "queued once told";
    EXPECT_EQ(instance->m_pUI, nullptr);
    m_ui.Update(20);
    EXPECT_EQ(m_ui.GetFreedCount(), 1);
}

TEST_F(gcUIStackTest, APoolResetFromADialogsOwnScriptDuringTheUpdateFreesItOnlyAfterTheWalk)
{
    gcUIDialog* notice = Template("Notice", 1);
    gcUIDialog* instance = Open(notice);
    ASSERT_NE(instance, nullptr);
    cDynamicMemPool cinematicPool{"Cinematic", 0x1000, 0};
    int freedMeanwhile = -1;
    // Its update closes it, then resets a pool that holds none of it (a streamed cinematic queued meanwhile).
    Note(On(notice->GetOwnHandlers(), gcStateMessages::kUIUpdateUI), 1)->m_do = [&] {
        if (instance->IsOpen()) {
            m_ui.CloseDialog(instance, nullptr, nullptr, false);
            m_ui.OnMemPoolReset(&cinematicPool, 0);
            freedMeanwhile = m_ui.GetFreedCount();
        }
    };
    m_ui.Update(20);
    EXPECT_EQ(freedMeanwhile, 0);
    EXPECT_EQ(m_ui.GetFreedCount(), 1);
    EXPECT_EQ(m_ui.GetNumQueuedDialogs(), 0);
}

TEST_F(gcUIStackTest, TheActiveInstanceNeedsACurrentManagerAndPrefersTheDialogWorkedOn)
{
    gcUIDialog* notice = Template("Notice", 3);
    gcUIDialog* a = Open(notice);
    gcUIDialog* b = Open(notice);
    ASSERT_NE(b, nullptr);
    gcUI::s_pCurUI = nullptr;
    EXPECT_EQ(gcUI::GetActiveSpawnedDialog(notice), notice);
    EXPECT_EQ(gcUI::GetActiveSpawnedDialogCount(notice), 0);
    gcUI::s_pCurUI = &m_ui;
    EXPECT_EQ(gcUI::GetActiveSpawnedDialog(nullptr), nullptr);
    EXPECT_EQ(gcUI::GetActiveSpawnedDialogCount(nullptr), 0);
    EXPECT_EQ(gcUI::GetActiveSpawnedDialog(notice), b);
    gcUIDialog::s_pCurDialog = a;
    EXPECT_EQ(gcUI::GetActiveSpawnedDialog(notice), a);
    gcUIDialog::s_pCurDialog = nullptr;
    gcUI::s_pCurUI = &m_other;
    EXPECT_EQ(gcUI::GetActiveSpawnedDialog(notice), notice) << "none open on the current manager";
    gcUI::s_pCurUI = &m_ui;
}

TEST_F(gcUIStackTest, TheUpdateRunsFadersAndDialogsThenFreesTheQueueWithItselfCurrent)
{
    gcUIDialog* a = Make("A");
    gcUIDialog* notice = Template("Notice", 1);
    ASSERT_EQ(Open(a), a);
    gcUIDialog* instance = Open(notice);
    m_ui.CloseDialog(instance, nullptr, nullptr, false);
    m_ui.GetScreenFader().Fade(true, true, cHandleT<eMaterial>(), 0.0f, 600, nullptr, cHandle(), 0.0f);
    gcUI::s_pCurUI = &m_other;
    m_ui.Update(30);
    EXPECT_EQ(gcUI::s_pCurUI, &m_other) << "restored";
    EXPECT_EQ(a->m_nUpdates, 1);
    EXPECT_EQ(a->m_lastUpdateTime, cTimeValue(30));
    EXPECT_GT(m_ui.GetScreenFader().m_level, 0.0f);
    EXPECT_EQ(m_ui.GetNumQueuedDialogs(), 0);
    EXPECT_EQ(m_ui.GetFreedCount(), 1);
    EXPECT_EQ(m_ui.GetUpdateCount(), 1);
    gcUI::s_pCurUI = &m_ui;
}

TEST_F(gcUIStackTest, APoolResetClosesItsDialogsAndInstancesOfItsTemplatesAndForgetsItsEvents)
{
    cDynamicMemPool mapPool{"Map", 0x40000, 0};
    auto* going = new (&mapPool) gcUIDialog(nullptr);
    ASSERT_TRUE(cManager::Add(going));
    going->SetName("Going");
    auto* goingTemplate = new (&mapPool) gcUIDialog(nullptr);
    ASSERT_TRUE(cManager::Add(goingTemplate));
    goingTemplate->m_nFlags |= gcUIDialog::kFlagSpawnable;
    auto* event = new (&mapPool) gcEvent(nullptr, "OnFaded");
    gcUIDialog* staying = Make("Staying");
    staying->m_pShownEvent = event;

    ASSERT_EQ(Open(staying), staying);
    ASSERT_EQ(Open(going), going);
    gcUIDialog* instance = Open(goingTemplate);
    ASSERT_NE(instance, nullptr);
    m_ui.GetLetterboxFader().m_pEvent = event;
    const unsigned int bytes = InstanceBytes();

    m_ui.OnMemPoolReset(&mapPool, 0);
    EXPECT_EQ(Stack(m_ui), (Names{"Staying"}));
    EXPECT_EQ(staying->m_pShownEvent, nullptr) << "forwarded to the dialogs that stay";
    EXPECT_EQ(m_ui.GetLetterboxFader().m_pEvent, nullptr);
    EXPECT_EQ(m_ui.GetNumQueuedDialogs(), 0);
    EXPECT_LT(InstanceBytes(), bytes) << "the instance of the going template is freed";
    EXPECT_FALSE(going->IsOpen());
    delete going;
    delete goingTemplate;
    delete event;
}

} // namespace
