/*
 * Drives the mouse and keyboard through eInput::Update, with host callbacks standing where a
 * hardware reading would be. The helpers Hold and Mouse store the wanted input in globals, install
 * the matching callback and run one reading update of 20 ticks. During that update the callback
 * writes raw values into the device's static s_state, and the update derives edges, typed
 * characters, held times, cursor position and idle time from them. The tests then read s_state
 * directly, so the number and order of updates before a check are part of what is being tested.
 */
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/platform/input/eInputMouse.h"

#include "engine/platform/tests/support/InputFixture.h"
#include "engine/render/video/eRect.h"
#include "engine/render/video/eVideo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using eInputMouseTest = InputFixture;
using eInputKeyboardTest = InputFixture;

using K = eInputKeyboard;

// What the host feeds the devices at their next reading update.
std::vector<int> g_keys;
// Bit n stands for button n. FeedMouse looks at bits 0 to 3, so higher bits have no effect.
int g_mouseButtons = 0;
int g_moveX = 0;
int g_moveY = 0;

// Writes the keys that are down and leaves the others alone. Letting go of a key therefore relies
// on the update clearing the old raw values before it calls this.
void FeedKeyboard()
{
    for (int key : g_keys) {
        K::s_state.m_keys[key].m_raw = 255;
    }
}

void FeedMouse()
{
    // For example 0b1101 gives raw values 255, 0, 255, 255 for buttons 0 to 3. Released buttons
    // are written too, so this loop needs no clearing beforehand.
    for (int button = 0; button < 4; ++button) {
        eInputMouse::s_state.m_buttons[button].m_raw = (g_mouseButtons >> button) & 1 ? 255 : 0;
    }
    eInputMouse::s_state.m_moveX = g_moveX;
    eInputMouse::s_state.m_moveY = g_moveY;
}

// One reading update with these keys down.
void Hold(std::initializer_list<int> keys)
{
    // The list must be stored before the update, because FeedKeyboard reads it from inside
    // eInput::Update.
    g_keys = keys;
    K::s_pHostFeed = FeedKeyboard;
    // The first argument is the step in ticks, the second asks for a reading of the devices, and
    // the third lets idle times grow.
    eInput::Update(20, true, true);
}

// Returns the character typed by pressing these keys together. The empty update first releases
// what an earlier call left down; without it a key shared by two calls would count as held and
// type nothing.
char Typed(std::initializer_list<int> keys)
{
    Hold({});
    Hold(keys);
    return K::s_state.m_typedChar;
}

// One reading update with these mouse buttons (a bit per button) down and this movement.
void Mouse(int buttons, int moveX = 0, int moveY = 0)
{
    g_mouseButtons = buttons;
    g_moveX = moveX;
    g_moveY = moveY;
    eInputMouse::s_pHostFeed = FeedMouse;
    eInput::Update(20, true, true);
}

} // namespace

TEST_F(eInputMouseTest, NeverPresentAndResetToItsDefaults)
{
    // The first update turns the assumed presence into absence and flags the change; the second
    // finds nothing new, so the flag lasts for one update.
    eInput::Update(20, true, true);
    EXPECT_FALSE(eInputMouse::s_state.m_present);
    EXPECT_TRUE(eInputMouse::s_state.m_presenceChanged);
    eInput::Update(20, true, true);
    EXPECT_FALSE(eInputMouse::s_state.m_presenceChanged);
    EXPECT_EQ(eInputMouse::s_state.m_buttons[eInputMouse::kWheel].m_raw, 128);
    EXPECT_FLOAT_EQ(eInputMouse::s_state.m_buttons[eInputMouse::kWheel].m_value, 0.0f);

    eInputMouse::s_state.m_posX = 12;
    // Reset goes back to assuming a mouse is there, the opposite of what the updates above found.
    eInputMouse::Reset();
    EXPECT_EQ(eInputMouse::s_state.m_posX, 0);
    EXPECT_TRUE(eInputMouse::s_state.m_present);
    EXPECT_EQ(eInputMouse::s_state.m_dragColour.GetColor(), 0xFF00FF00u);
    // A constructed record carries colour 0 until it is reset.
    EXPECT_EQ(eInputMouse::eInputState().m_dragColour.GetColor(), 0u);
}

TEST_F(eInputMouseTest, DragRectangleAndEmptyDrag)
{
    eInputMouse::BeginDrag(mVec2(10.0f, 20.0f), eColor(0xFFFF0000u), cHandleT<eMaterial>());
    EXPECT_TRUE(eInputMouse::IsDragging());
    EXPECT_EQ(eInputMouse::s_state.m_dragColour.GetColor(), 0xFFFF0000u);
    // The drag went from (10, 20) to (4, 25), left and down, so the rectangle starts at the
    // smaller coordinate of each axis: x 4, y 20, width 10 - 4 = 6, height 25 - 20 = 5.
    eInputMouse::UpdateDrag(mVec2(4.0f, 25.0f));
    eRect rect;
    eInputMouse::GetDragRect(&rect);
    EXPECT_FLOAT_EQ(rect.x, 4.0f);
    EXPECT_FLOAT_EQ(rect.y, 20.0f);
    EXPECT_FLOAT_EQ(rect.width, 6.0f);
    EXPECT_FLOAT_EQ(rect.height, 5.0f);
    EXPECT_FALSE(eInputMouse::IsDragEmpty());
    // Half a unit on both axes still counts as empty. In the next step 2 units on one axis are
    // enough to make the drag real, although the other axis stays at 0.5.
    eInputMouse::UpdateDrag(mVec2(10.5f, 20.5f));
    EXPECT_TRUE(eInputMouse::IsDragEmpty());
    eInputMouse::UpdateDrag(mVec2(10.5f, 22.0f));
    EXPECT_FALSE(eInputMouse::IsDragEmpty());
    eInputMouse::EndDrag();
    EXPECT_FALSE(eInputMouse::IsDragging());
}

TEST_F(eInputMouseTest, DragEndsOneUpdateAfterButtonOneIsReleased)
{
    eInputMouse::eInputState& mouse = eInputMouse::s_state;
    eInputMouse::BeginDrag(mVec2(10.0f, 20.0f), eColor(0xFF00FF00u), cHandleT<eMaterial>());
    // 0b10 is button 1, the one whose release ends a drag.
    Mouse(0b10);
    EXPECT_TRUE(mouse.m_buttons[1].m_pressed);
    EXPECT_EQ(mouse.m_lastPressedButton, 1);
    Mouse(0b10);
    // The release is seen in this update but the drag outlives it, so code running after the
    // update can still read the finished rectangle. The next update ends it.
    Mouse(0);
    EXPECT_TRUE(mouse.m_buttons[1].m_released);
    EXPECT_TRUE(eInputMouse::IsDragging());
    Mouse(0);
    EXPECT_FALSE(eInputMouse::IsDragging());

    // A new drag cancels an end still pending.
    Mouse(0b10);
    Mouse(0);
    eInputMouse::BeginDrag(mVec2(0.0f, 0.0f), eColor(0xFF00FF00u), cHandleT<eMaterial>());
    Mouse(0);
    EXPECT_TRUE(eInputMouse::IsDragging());
    // Other buttons do not end it.
    Mouse(0b1101);
    // Buttons 0, 2 and 3 go down in the same update, and the highest index is the one remembered.
    EXPECT_EQ(mouse.m_lastPressedButton, 3);
    // Two updates are needed: one for the release, and one in which a pending end would take
    // effect.
    Mouse(0);
    Mouse(0);
    EXPECT_TRUE(eInputMouse::IsDragging());
}

TEST_F(eInputMouseTest, CursorMovesAndStaysOnTheVirtualScreen)
{
    int width = 0;
    int height = 0;
    eVideo::GetVirtualWidthHeight(&width, &height);
    eInputMouse::eInputState& mouse = eInputMouse::s_state;
    // Movement adds up over updates: twice (10, -4) gives (20, -8). The origin is the middle of
    // the screen, which is why the limits below are plus and minus half its size.
    Mouse(0, 10, -4);
    Mouse(0, 10, -4);
    EXPECT_EQ(mouse.m_posX, 20);
    EXPECT_EQ(mouse.m_posY, -8);
    // Movement is set to 0 before every read: without a feed nothing moves.
    eInputMouse::s_pHostFeed = nullptr;
    mouse.m_moveX = 10000;
    eInput::Update(20, true, true);
    EXPECT_EQ(mouse.m_posX, 20);
    Mouse(0, 100000, -100000);
    EXPECT_EQ(mouse.m_posX, width / 2);
    EXPECT_EQ(mouse.m_posY, -(height / 2));
    // The x position is already at the positive edge, so adding the largest int would overflow.
    // The sum has to end at the edge and not wrap round to the negative side.
    Mouse(0, 2147483647, 2147483647);
    EXPECT_EQ(mouse.m_posX, width / 2);
    EXPECT_EQ(mouse.m_posY, height / 2);
}

TEST_F(eInputMouseTest, IdleTimeCountsUnchangedButtonStates)
{
    // Two updates let the button states settle first, so that the third one compares equal states
    // and adds exactly its 20 ticks.
    Mouse(0);
    Mouse(0);
    const int idle = eInputMouse::s_state.m_idleTime;
    Mouse(0);
    EXPECT_EQ(static_cast<int>(eInputMouse::s_state.m_idleTime), idle + 20);
    // Movement alone is not a change.
    Mouse(0, 5, 5);
    EXPECT_EQ(static_cast<int>(eInputMouse::s_state.m_idleTime), idle + 40);
    // A press sets the idle time to 0, and the 20 ticks of the same update are not added to it.
    Mouse(0b1);
    EXPECT_EQ(static_cast<int>(eInputMouse::s_state.m_idleTime), 0);
}

TEST_F(eInputMouseTest, WheelIsACentredState)
{
    eInputMouse::eInputState& mouse = eInputMouse::s_state;
    // These updates do not read the devices. The wheel must still rest at 128 without counting as
    // pressed, since its value is measured from the centre and not from 0.
    eInput::Update(20, false, true);
    eInput::Update(20, false, true);
    EXPECT_FALSE(mouse.m_buttons[eInputMouse::kWheel].m_pressed);
    // A wheel written off-centre is put back to 128 before each read.
    mouse.m_buttons[eInputMouse::kWheel].m_raw = 255;
    eInput::Update(20, false, true);
    EXPECT_EQ(mouse.m_buttons[eInputMouse::kWheel].m_raw, 128);
    EXPECT_FLOAT_EQ(mouse.m_buttons[eInputMouse::kWheel].m_value, 0.0f);
}

TEST_F(eInputKeyboardTest, NeverPresent)
{
    eInput::Update(20, true, true);
    EXPECT_FALSE(K::s_state.m_present);
    EXPECT_TRUE(K::s_state.m_presenceChanged);
    // Sets the presence flag at once, without an update, so the next update can report the absence
    // as a change again.
    eInput::RecheckPresent();
    EXPECT_TRUE(K::s_state.m_present);
}

TEST_F(eInputKeyboardTest, TypedCharactersWithShiftAndCapsLock)
{
    // Keys 63 and 67 are the shifts and 58 is caps lock, which works while its raw value reads as
    // down. Caps lock swaps the case of letters and cancels out with shift, so 58 + 63 + 24 gives
    // 'a'. Digits ignore it: 58 + 15 stays '1', and 58 + 63 + 14 is still the shifted ')'. Keys
    // without a character give 0.
    const struct
    {
        std::initializer_list<int> keys;
        char typed;
    } cases[] = {
        {{24}, 'a'},
        {{63, 24}, 'A'},
        {{67, 49}, 'Z'},
        {{58, 24}, 'A'},
        {{58, 63, 24}, 'a'},
        {{58, 63, 14}, ')'},
        {{58, 15}, '1'},
        {{72}, ' '},
        {{53}, '\b'},
        {{63, 60}, '"'},
        {{57}, '\\'},
        {{0}, 0},
        {{73}, 0},
        // A later key in the same update wins.
        {{24, 25}, 'b'},
    };
    for (const auto& c : cases) {
        // The message names the first key of the row, which for shifted rows is the shift or lock
        // key and not the letter.
        EXPECT_EQ(Typed(c.keys), c.typed) << "first key " << *c.keys.begin();
    }
    // Held on: nothing new is typed until the key repeats.
    Hold({24});
    Hold({24});
    EXPECT_EQ(K::s_state.m_typedChar, 0);
}

TEST_F(eInputKeyboardTest, KeypadWithoutNumberLockWorksTheNavigationKeys)
{
    // Keypad 8 without number lock: navigation key 84, no character.
    EXPECT_EQ(Typed({103}), 0);
    EXPECT_EQ(K::s_state.m_keys[84].m_raw, 255);
    EXPECT_TRUE(K::s_state.m_keys[84].m_pressed);
    // With number lock the digit is typed and the navigation key stays up.
    EXPECT_EQ(Typed({88, 103}), '8');
    EXPECT_EQ(K::s_state.m_keys[84].m_raw, 0);
    // Key 89 depends on number lock as well, but it has no navigation key: without the lock it
    // simply types nothing.
    EXPECT_EQ(Typed({88, 89}), '/');
    EXPECT_EQ(Typed({89}), 0);
    // Navigation key first, then the keypad key that works it when number lock is up. The pair 84
    // and 103 is missing here because it is checked above.
    const int pairs[][2] = {{78, 95}, {79, 102}, {80, 104}, {81, 92}, {82, 96},
                            {83, 98}, {85, 99},  {86, 97},  {87, 101}};
    for (const auto& pair : pairs) {
        Typed({pair[1]});
        EXPECT_EQ(K::s_state.m_keys[pair[0]].m_raw, 255) << pair[1];
    }
}

TEST_F(eInputKeyboardTest, DerivedKeysFollowTheirSources)
{
    // Each derived key has two sources and is down when one of them is, for example 62 for either
    // shift, 63 or 67.
    const struct
    {
        int source;
        int derived;
    } cases[] = {{70, 68}, {74, 68}, {71, 69}, {73, 69}, {63, 62}, {67, 62}, {1, 105}, {61, 105}, {94, 106}, {72, 106}};
    for (const auto& c : cases) {
        Hold({c.source});
        EXPECT_EQ(K::s_state.m_keys[c.derived].m_raw, 255) << c.source;
        // A derived key written alone is cleared: it only follows its sources.
        Hold({c.derived});
        EXPECT_EQ(K::s_state.m_keys[c.derived].m_raw, 0) << c.derived;
    }
}

TEST_F(eInputKeyboardTest, HeldKeyRepeatsItsCharacter)
{
    // Starts from released keys, so update 1 is a fresh press and update n has held the key for (n
    // - 1) * 20 ticks. Update 16 is at exactly 300 and does not repeat; update 17, at 320, does.
    Hold({});
    std::vector<int> typed;
    for (int update = 1; update <= 25; ++update) {
        Hold({38});
        if (K::s_state.m_typedChar == 'o') {
            typed.push_back(update);
        }
    }
    // Pressed on the first update; repeats once held past 300 ticks, then more than 37 ticks apart.
    EXPECT_EQ(typed, (std::vector<int>{1, 17, 19, 21, 23, 25}));
}

TEST_F(eInputKeyboardTest, UpdateWithoutReadingKeepsKeysAndRestartsHeldTimes)
{
    Hold({24});
    // The held time is 0 on the update of the press, so it takes this second one to reach 20.
    Hold({24});
    EXPECT_EQ(static_cast<int>(K::s_state.m_keys[24].m_heldTime), 20);
    // Without a reading the raw value stays at 255, yet the key gives no new press and its held
    // time starts again from 0.
    eInput::Update(20, false, true);
    EXPECT_EQ(K::s_state.m_keys[24].m_raw, 255);
    EXPECT_FALSE(K::s_state.m_keys[24].m_pressed);
    EXPECT_EQ(static_cast<int>(K::s_state.m_keys[24].m_heldTime), 0);
}
