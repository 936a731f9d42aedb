#pragma once
// The values that read the keyboard and the mouse: one key or button record, or the device as a whole.

#include "game/script/values/gcValueFrame.h"

// One key's record or the keyboard's idle time and presence, by state.
class gcValKeyboardState : public gcValueFrame<gcValKeyboardState>
{
    SNOW_TYPE(gcValKeyboardState)
public:
    static constexpr unsigned int kVersion = 1;
    // The space bar.
    static constexpr int kDefaultKey = 72;

    explicit gcValKeyboardState(cBase* owner) : gcValueFrame(owner) {}
    gcValKeyboardState(const gcValKeyboardState&) = delete;
    gcValKeyboardState& operator=(const gcValKeyboardState&) = default;

    // The value frame: the state, then the key.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // States 0 to 8 as the mouse's; 0.0 for the others and for a key outside the keyboard.
    float Compute() const;

    int m_nState = 0;
    int m_nKey = kDefaultKey;
};

// One button's record, the cursor, the drag box or the mouse as a whole, by state.
class gcValMouseState : public gcValueFrame<gcValMouseState>
{
    SNOW_TYPE(gcValMouseState)
public:
    static constexpr unsigned int kVersion = 1;

    enum eState : int
    {
        kPressed = 0,
        kValue = 1,
        kReleased = 2,
        kDoublePressed = 3,
        kValueAsOne = 4,
        kHeldTime = 5,
        kIdleTime = 6,
        kPresent = 7,
        kPresenceChanged = 8,
        kCursorX = 9,
        kCursorY = 10,
        kDragging = 11,
        kDragEmpty = 12,
        kUpdated = 13,
        kMoveX = 14,
        kMoveY = 15,
        kCursorHidden = 16,
    };

    explicit gcValMouseState(cBase* owner) : gcValueFrame(owner) {}
    gcValMouseState(const gcValMouseState&) = delete;
    gcValMouseState& operator=(const gcValMouseState&) = default;

    // The value frame: the state, then the button.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The state's reading; 0.0 for states past the table and for a button outside 0 to 4.
    float Compute() const;

    int m_nState = kPressed;
    int m_nButton = 1;
};
