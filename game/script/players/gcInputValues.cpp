/*
 * Gives scripts the state of the keyboard and mouse as floats: flags as 1.0 or 0.0, times in
 * seconds, positions and moves as plain numbers. Each Compute handles the states that concern the
 * whole device itself and sends states 0 to 5 to ReadRecord, with the key or button record that
 * Record looks up. The keyboard uses the state numbers declared in gcValMouseState, so renumbering
 * them changes both values.
 */
#include "game/script/players/gcInputValues.h"

#include "engine/platform/input/eInputKeyboard.h"
#include "engine/platform/input/eInputMouse.h"
#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcValKeyboardState, 525)
GC_DEFINE_GAME_TYPE(gcValMouseState, 526)

namespace {

float Flag(bool on)
{
    return on ? 1.0f : 0.0f;
}

float Seconds(cTimeValue ticks)
{
    return ticks.GetSeconds();
}

// States 0 to 5 of one record; record null (an index the device lacks) reads 0.0.
float ReadRecord(unsigned int state, const eInput::eButtonState* record)
{
    if (record == nullptr) {
        return 0.0f;
    }
    switch (state) {
    case gcValMouseState::kPressed:
        return Flag(record->m_pressed);
    case gcValMouseState::kValue:
    // Both states return the stored value unchanged, so it need not be 0.0 or 1.0.
    case gcValMouseState::kValueAsOne:
        return record->m_value;
    case gcValMouseState::kReleased:
        return Flag(record->m_released);
    case gcValMouseState::kDoublePressed:
        return Flag(record->m_doubleTapped);
    case gcValMouseState::kHeldTime:
        return Seconds(record->m_heldTime);
    default:
        return 0.0f;
    }
}

// Compared unsigned, so a negative index is outside too.
template <int Count> const eInput::eButtonState* Record(const eInput::eButtonState (&records)[Count], int index)
{
    // With the five mouse buttons, index 4 gives the last record and 5 gives null; -1 turns into a
    // huge unsigned number and gives null as well.
    return static_cast<unsigned int>(index) < static_cast<unsigned int>(Count) ? &records[index] : nullptr;
}

} // namespace

// ---- gcValKeyboardState ----

bool gcValKeyboardState::ReadFields(cReadBlock& block, cMemPool*)
{
    // The state is stored before the key, and a failed first read skips the second. Neither number
    // is checked here; Compute deals with values out of range.
    return block.Read(m_nState) && block.Read(m_nKey);
}

float gcValKeyboardState::Compute() const
{
    const eInputKeyboard::eInputState& keyboard = eInputKeyboard::s_state;
    // As unsigned, a negative state becomes larger than any known one and ends in 0.0.
    const unsigned int state = static_cast<unsigned int>(m_nState);
    switch (state) {
    case gcValMouseState::kIdleTime:
        return Seconds(keyboard.m_idleTime);
    case gcValMouseState::kPresent:
        return Flag(keyboard.m_present);
    case gcValMouseState::kPresenceChanged:
        return Flag(keyboard.m_presenceChanged);
    default:
        // Only states 0 to 5 look up a key. The mouse-only states, such as 9 for the cursor, fail
        // the comparison and read 0.0.
        return state <= gcValMouseState::kHeldTime ? ReadRecord(state, Record(keyboard.m_keys, m_nKey)) : 0.0f;
    }
}

// ---- gcValMouseState ----

bool gcValMouseState::ReadFields(cReadBlock& block, cMemPool*)
{
    return block.Read(m_nState) && block.Read(m_nButton);
}

float gcValMouseState::Compute() const
{
    const eInputMouse::eInputState& mouse = eInputMouse::s_state;
    const unsigned int state = static_cast<unsigned int>(m_nState);
    switch (state) {
    case kIdleTime:
        return Seconds(mouse.m_idleTime);
    case kPresent:
        return Flag(mouse.m_present);
    case kPresenceChanged:
        return Flag(mouse.m_presenceChanged);
    case kCursorX:
        return static_cast<float>(mouse.m_posX);
    case kCursorY:
        return static_cast<float>(mouse.m_posY);
    case kDragging:
        return Flag(mouse.m_dragging);
    case kDragEmpty:
        // Asked of the mouse class by a call, where the neighbouring states read a member
        // directly.
        return Flag(eInputMouse::IsDragEmpty());
    case kUpdated:
        return Flag(mouse.m_updated);
    case kMoveX:
        return static_cast<float>(mouse.m_moveX);
    case kMoveY:
        return static_cast<float>(mouse.m_moveY);
    case kCursorHidden:
        // Hiding is a count, not a flag: the cursor reads as hidden while the count is above zero,
        // so 2 gives 1.0 and 0 gives 0.0.
        return Flag(mouse.m_hideCount > 0);
    default:
        // The button index matters only for states 0 to 5; the states handled above ignore it.
        return state <= kHeldTime ? ReadRecord(state, Record(mouse.m_buttons, m_nButton)) : 0.0f;
    }
}
