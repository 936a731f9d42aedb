// Buttons and check boxes: the pressed state over the mouse and remotes, the pressed and checked
// sprites, the check message, and the records of both.

#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputMouse.h"
#include "game/script/core/gcEventParams.h"
#include "game/ui/controls/gcUIButton.h"
#include "game/ui/controls/gcUICheckBox.h"
#include "game/ui/tests/ControlTestSupport.h"

#include <gtest/gtest.h>

namespace {

using W = gcUIWidget;
using C = gcUIControl;

// Works through global state and not through events: a test writes the static mouse and remote
// states and the dialog's record of what each pointer went down on, then runs Update and asks the
// button whether it is pressed. The sprite tests skip that path, write the button or check state
// directly and compare the ids drawn, in order. The check box tests run on this same class under
// another name.
class ButtonTest : public ControlTest
{
protected:
    void TearDown() override
    {
        // The input states are static and outlive the fixture, so a button left held here would
        // still be held in the next test.
        eInputMouse::s_state.Reset();
        for (eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
            remote.Reset();
        }
        ControlTest::TearDown();
    }
    // Remote i present and pointing, its confirm button held or not.
    static void Remote(int i, bool held)
    {
        eInputJoystick::s_state[i].m_present = true;
        eInputJoystick::s_state[i].m_pointerEnabled = true;
        // Buttons are analog values, so held is a full 1 and up is 0.
        eInputJoystick::s_state[i].m_buttons[30].m_value = held ? 1.0f : 0.0f;
    }
    static void Mouse(bool held)
    {
        eInputMouse::s_state.m_present = true;
        eInputMouse::s_state.m_buttons[0].m_value = held ? 1.0f : 0.0f;
    }
    // A focusable button under a pointer, with sprites 0 to 2 and pressed sprites 10 and 11.
    gcUIButton* MakeButton()
    {
        auto* button = Add<gcUIButton>();
        for (int i = 0; i < 3; ++i) {
            button->m_sprites[i] = Sprite(i);
        }
        button->m_pressedSprites[0] = Sprite(10);
        button->m_pressedSprites[1] = Sprite(11);
        button->SetWidgetFlag(W::kFlagFocusable, true);
        return button;
    }
    // UpdateUI works out the pressed state from the pointed-at flag, so the flag has to be in
    // place before the call. It is set again afterwards so that it holds m_pointed whatever the
    // update did to it.
    void Update(gcUIWidget* widget)
    {
        // Pointed at by the hit test of this frame.
        widget->SetWidgetFlag(W::kFlagPointedAt, m_pointed);
        widget->UpdateUI(cTimeValue(), gcEventStackData());
        widget->SetWidgetFlag(W::kFlagPointedAt, m_pointed);
    }
    bool m_pointed = true;
};

// Four conditions must hold together: the button is held, it went down on this widget, the widget
// is pointed at, and it is focusable.
TEST_F(ButtonTest, PressedWhileAPointerThatWentDownOnItHoldsItsPrimaryButton)
{
    gcUIButton* button = MakeButton();
    auto* other = Add<tWidget>(nullptr, 1);
    struct Case
    {
        const char* what;
        // The remote's index, or -1 for the mouse, as GetPointer takes it.
        int pointer;
        bool held;
        bool downHere;
        bool pointed;
        bool focusable;
        bool pressed;
    };
    // The first two rows meet all the conditions, once for each kind of pointer; each later row
    // drops exactly one. The third row also follows a pressed one on the same button, so the
    // update has to clear the state and not only set it.
    const Case cases[] = {
        {"remote 1 holding", 1, true, true, true, true, true},
        {"the mouse holding", -1, true, true, true, true, true},
        {"went down on another widget", 1, true, false, true, true, false},
        {"released", 1, false, true, true, true, false},
        {"moved off", 1, true, true, false, true, false},
        {"not focusable", 1, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        // One button serves all rows, so inputs and records of the row before must go. Otherwise
        // remote 1 of the first row would still hold the button down in the mouse row.
        eInputMouse::s_state.Reset();
        for (eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
            remote.Reset();
        }
        for (gcUIDialog::gcPointer& record : m_dialog->m_pointers) {
            record.pPressed = nullptr;
        }
        if (c.pointer < 0) {
            Mouse(c.held);
        } else {
            Remote(c.pointer, c.held);
        }
        // The cast gives both branches the common type gcUIWidget*; a button pointer and a tWidget
        // pointer have none by themselves.
        m_dialog->GetPointer(c.pointer)->pPressed = c.downHere ? static_cast<gcUIWidget*>(button) : other;
        m_pointed = c.pointed;
        button->SetWidgetFlag(W::kFlagFocusable, c.focusable);
        Update(button);
        EXPECT_EQ(button->IsPressed(), c.pressed) << c.what;
    }

    // Remote 1 holds the button down while remote 2 points elsewhere, its button up or held.
    m_pointed = true;
    // The last row left the button not focusable, which would keep it unpressed whatever the
    // remotes do.
    button->SetWidgetFlag(W::kFlagFocusable, true);
    Remote(1, true);
    m_dialog->GetPointer(1)->pPressed = button;
    // One pointer that meets the conditions is enough: remote 2, held down on the other widget,
    // must not undo the press of remote 1.
    Remote(2, true);
    m_dialog->GetPointer(2)->pPressed = other;
    Update(button);
    EXPECT_TRUE(button->IsPressed());
    // A remote that is not pointing does not count.
    eInputJoystick::s_state[1].m_pointerEnabled = false;
    // The test leaves remote 1 held and its record on the button, so only the pointing differs.
    // Remote 2 is still held, but its record names the other widget and cannot press this one.
    Update(button);
    EXPECT_FALSE(button->IsPressed());
}

TEST_F(ButtonTest, PressedSpritesAndTheirFallbacks)
{
    struct Case
    {
        const char* what;
        bool enabled;
        bool focused;
        bool overlay;
        bool highlightedPressed;
        // Sprite ids in drawing order, so the overlay comes after the sprite it covers.
        std::vector<int> drawn;
    };
    // An empty highlighted pressed slot falls back differently by mode. Without overlay the plain
    // pressed sprite 10 stands in for it; with overlay 10 is already the base, so the control's
    // own highlighted sprite 2 is laid over it, giving 10, 2.
    const Case cases[] = {
        {"pressed", true, false, false, true, {10}},
        {"pressed and highlighted", true, true, false, true, {11}},
        {"pressed and highlighted, no such sprite", true, true, false, false, {10}},
        {"disabled and held: the disabled sprite", false, false, false, true, {1}},
        {"overlay: plain pressed, highlighted pressed over it", true, true, true, true, {10, 11}},
        {"overlay without a highlighted pressed sprite: the control's", true, true, true, false, {10, 2}},
    };
    for (const Case& c : cases) {
        gcUIButton* button = MakeButton();
        if (!c.highlightedPressed) {
            // Empties the slot that MakeButton filled.
            button->m_pressedSprites[1] = cHandleT<eSprite>();
        }
        // Set directly, without an Update, so that no pointer is needed and only the drawing is
        // tested.
        button->m_nButtonState = gcUIButton::kStatePressed;
        button->SetWidgetFlag(W::kFlagEffectivelyEnabled, c.enabled);
        button->SetWidgetFlag(W::kFlagFocused, c.focused);
        if (c.overlay) {
            button->m_nControlFlags |= C::kControlOverlay;
        }
        EXPECT_EQ(Draw(button), c.drawn) << c.what;
        delete button;
    }

    // A button with only a pressed sprite shows it pressed, highlighted or not.
    auto* lone = Add<gcUIButton>();
    lone->m_pressedSprites[0] = Sprite(10);
    lone->SetWidgetFlag(W::kFlagFocusable, true);
    lone->m_nButtonState = gcUIButton::kStatePressed;
    EXPECT_EQ(Draw(lone), std::vector<int>{10});
    lone->SetWidgetFlag(W::kFlagFocused, true);
    EXPECT_EQ(Draw(lone), std::vector<int>{10});
    // Still focused here, but with all of m_sprites empty there is nothing to fall back to once
    // the press ends.
    lone->m_nButtonState = 0;
    EXPECT_EQ(Draw(lone), std::vector<int>{});
}

// The pressed state is polled in UpdateUI, so a focusable button whose update was skipped as empty
// would keep a stale one.
TEST_F(ButtonTest, AFocusableButtonAlwaysNeedsItsInterfaceUpdate)
{
    auto* button = Add<gcUIButton>();
    button->SetWidgetFlag(W::kFlagNoUpdateUIHandler | W::kFlagNoUpdateHandler, true);
    // The qualified call bypasses the button's override and gives the base class's answer as the
    // yardstick. A button that is not focusable must agree with it.
    const bool plainEmpty = button->gcUITextControl::IsUpdateEmpty(true, false);
    EXPECT_EQ(button->IsUpdateEmpty(true, false), plainEmpty);
    button->SetWidgetFlag(W::kFlagFocusable, true);
    EXPECT_FALSE(button->IsUpdateEmpty(true, false));
    // With the first argument false the focusable flag makes no difference, and the base class's
    // answer stands.
    EXPECT_EQ(button->IsUpdateEmpty(false, false), button->gcUITextControl::IsUpdateEmpty(false, false));
}

using CheckBoxTest = ButtonTest;

TEST_F(CheckBoxTest, CheckSendsMessageThirtyOnlyOnAChange)
{
    auto* box = Add<gcUICheckBox>();
    Note(On(box->GetOwnHandlers(), gcUICheckBox::kMessageCheckChanged), 1);
    // Cleared so that the checks below can tell whether Check set it again.
    box->SetWidgetFlag(W::kFlagSizeDirty, false);
    // A new box is unchecked, so this asks for the state it already has: no message and no new
    // layout.
    box->Check(false);
    EXPECT_TRUE(tNote::s_log.empty()) << "the present state";
    EXPECT_FALSE(box->GetWidgetFlag(W::kFlagSizeDirty));

    box->Check(true);
    // An assert, as the next lines index the log and would read past its end if no message came.
    ASSERT_EQ(tNote::s_log.size(), 1u);
    EXPECT_EQ(tNote::s_log[0].arg0, 1.0f);
    EXPECT_EQ(tNote::s_log[0].receiver, box);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_TRUE(box->GetWidgetFlag(W::kFlagSizeDirty));
    box->Check(true);
    EXPECT_EQ(tNote::s_log.size(), 1u);
    box->Check(false);
    // The log is not cleared between calls, so the repeated Check(true) left it at one entry and
    // this change adds the second, with 0 for unchecked.
    ASSERT_EQ(tNote::s_log.size(), 2u);
    EXPECT_EQ(tNote::s_log[1].arg0, 0.0f);
    EXPECT_FALSE(box->IsChecked());
}

TEST_F(CheckBoxTest, CheckedSpritesByStateAndTheirFallbacks)
{
    enum
    {
        kEnabled,
        kFocused,
        kDisabled,
    };
    struct Case
    {
        const char* what;
        bool checked;
        // Which checked sprites exist, in the slot order of m_sprites: plain, disabled,
        // highlighted. Slot i gets id 20 + i, so an id tells which set it came from.
        bool checkedSlots[3];
        int state;
        bool overlay;
        std::vector<int> drawn;
    };
    // A missing checked sprite falls back within the checked set first: disabled with slot 1 empty
    // draws 20, not the control's disabled 1. Only when the whole set is empty does the control
    // choose, here its highlighted 2. With overlay the top sprite is 22 even on an unchecked box,
    // over the control's 0.
    const Case cases[] = {
        {"unchecked: the control's", false, {true, true, true}, kEnabled, false, {0}},
        {"checked", true, {true, true, true}, kEnabled, false, {20}},
        {"checked and disabled", true, {true, true, true}, kDisabled, false, {21}},
        {"checked, disabled, no such sprite: the checked one", true, {true, false, true}, kDisabled, false, {20}},
        {"checked and highlighted", true, {true, true, true}, kFocused, false, {22}},
        {"no checked sprites looks unchecked", true, {false, false, false}, kFocused, false, {2}},
        {"overlay, checked: the checked-highlighted over", true, {true, true, true}, kFocused, true, {20, 22}},
        {"overlay, unchecked: the checked-highlighted over", false, {true, true, true}, kFocused, true, {0, 22}},
    };
    for (const Case& c : cases) {
        auto* box = Add<gcUICheckBox>();
        for (int i = 0; i < 3; ++i) {
            box->m_sprites[i] = Sprite(i);
            if (c.checkedSlots[i]) {
                box->m_checkedSprites[i] = Sprite(20 + i);
            }
        }
        box->SetWidgetFlag(W::kFlagFocusable, true);
        box->SetWidgetFlag(W::kFlagFocused, c.state == kFocused);
        box->SetWidgetFlag(W::kFlagEffectivelyEnabled, c.state != kDisabled);
        if (c.overlay) {
            box->m_nControlFlags |= C::kControlOverlay;
        }
        // Written directly and not through Check, which would also send the message.
        box->m_nCheckState = c.checked ? gcUICheckBox::kStateChecked : 0;
        EXPECT_EQ(Draw(box), c.drawn) << c.what;
        delete box;
    }
}

TEST_F(CheckBoxTest, RecordsOfBothDropSurplusSpritesAndAcceptOnlyTheirVersion)
{
    struct Case
    {
        const char* what;
        bool button;
        uint32_t version;
        int refs;
        // When set, the count written in the record in place of the true number of references, so
        // that the two can disagree.
        std::optional<int32_t> count;
        bool ok;
    };
    // A button keeps two pressed sprites and a check box three checked ones; more references than
    // that still read well. A negative count is accepted, while 50 with no references behind it
    // runs past the block and fails. Buttons take version 1 and check boxes version 3.
    const Case cases[] = {
        {"button, two sprites", true, 1, 2, {}, true},     {"button, four sprites", true, 1, 4, {}, true},
        {"button, negative count", true, 1, 0, -1, true},  {"button, count past the block", true, 1, 0, 50, false},
        {"button, version 2", true, 2, 0, {}, false},      {"check box, three sprites", false, 3, 3, {}, true},
        {"check box, six sprites", false, 3, 6, {}, true}, {"check box, version 1", false, 1, 0, {}, false},
    };
    for (const Case& c : cases) {
        snowtools::StateSpritesData d;
        d.text.control.widget.handle = 0x10000;
        d.sprites.resize(static_cast<std::size_t>(c.refs));
        d.spriteCount = c.count;
        const snowtools::FieldWriter record =
            c.button ? snowtools::Button(d, c.version) : snowtools::CheckBox(d, c.version);
        gcUIWidget* widget = nullptr;
        EXPECT_EQ(ReadRecord(record, &widget), c.ok) << c.what;
        // The widget exists even when reading its record fails, so the rows that fail must delete
        // it too.
        ASSERT_NE(widget, nullptr) << c.what;
        EXPECT_EQ(dcast<gcUIButton*>(widget) != nullptr, c.button) << c.what;
        EXPECT_EQ(dcast<gcUICheckBox*>(widget) != nullptr, !c.button) << c.what;
        delete widget;
    }
}

TEST_F(CheckBoxTest, CopiesTakeStateAndSpritesFromTheirOwnKindOnly)
{
    auto* box = Add<gcUICheckBox>();
    box->m_checkedSprites[2] = Sprite(22);
    box->m_nCheckState = gcUICheckBox::kStateChecked;
    auto* copy = Add<gcUICheckBox>(nullptr, 1);
    copy->AssignCopy(box);
    EXPECT_TRUE(copy->IsChecked());
    EXPECT_EQ(copy->m_checkedSprites[2], box->m_checkedSprites[2]);

    auto* button = Add<gcUIButton>(nullptr, 2);
    button->m_pressedSprites[1] = Sprite(11);
    button->m_nButtonState = gcUIButton::kStatePressed;
    auto* buttonCopy = Add<gcUIButton>(nullptr, 3);
    buttonCopy->AssignCopy(button);
    EXPECT_TRUE(buttonCopy->IsPressed());
    EXPECT_EQ(buttonCopy->m_pressedSprites[1], button->m_pressedSprites[1]);
    // Cleared so that a state taken from the box, which is checked, would show as pressed.
    buttonCopy->m_nButtonState = 0;
    buttonCopy->AssignCopy(box);
    EXPECT_FALSE(buttonCopy->IsPressed()) << "a check box is no button";
}

} // namespace
