#pragma once
// The static front of the input devices (remotes, pointer, keyboard): the input clock, the timing of
// double taps and auto-repeat, and the button-state record every device keeps per button and axis. Runs the
// devices in a fixed order; main thread only.

#include "core/system/cTimeValue.h"

class eInput
{
public:
    // One button or axis: its reading, its edges and how long it has been held.
    class eButtonState
    {
    public:
        // Everything 0.
        eButtonState() = default;

        // Updates the state from its new raw reading against the state of the previous update. A plain
        // state (button, trigger) rests at 0 and keeps its dead-zoned raw; a centred state (axis) rests at 128.
        void Update(const eButtonState& prev, bool allowRepeat, bool centred, unsigned char deadZone);

        // Field for field, the value by its bits: what "unchanged" means for the idle times.
        bool operator==(const eButtonState& other) const;

        // 0 to 1 for a plain state, -1 to 1 for a centred one; some devices store computed values here.
        float m_value = 0.0f;
        // 0 to 255, written by the device layer before the update.
        unsigned char m_raw = 0;
        bool m_pressed = false;
        bool m_released = false;
        // This press came less than s_doubleTapTime after the previous one.
        bool m_doubleTapped = false;
        // An auto-repeat fired this update.
        bool m_repeated = false;
        // Time since the current press; 0 while at rest.
        cTimeValue m_heldTime;
        // Input-clock time of the last press, and of the last press or repeat.
        cTimeValue m_pressTime;
        cTimeValue m_lastRepeatTime;
    };

    // Starts the remotes, the mouse and the keyboard in that order; false at the first that fails.
    static bool Initialize();
    static void Uninitialize();
    // Clears every device's state.
    static void Reset();
    // Advances the input clock by dt, then updates the remotes, the mouse and the keyboard. readDevices: read
    // the hardware this call; countIdle: an unchanged frame adds to the idle times.
    static void Update(cTimeValue dt, bool readDevices, bool countIdle);
    // Idle time of every device back to 0.
    static void ResetIdleTime();
    // Marks every device present, so that the next reading update reports each absent one as changed.
    static void RecheckPresent();

    // The input clock: 0 at start, advanced by every Update.
    static cTimeValue s_curTime;
    // The clock kept with a saved game state.
    static cTimeValue s_savedCurTime;
    static cTimeValue s_doubleTapTime;
    static cTimeValue s_repeatTime;
    static cTimeValue s_repeatDelayTime;
};

// Ticks from earlier to later, wrapping as the 32-bit clock does.
inline int eInputElapsed(cTimeValue later, cTimeValue earlier)
{
    return static_cast<int>(static_cast<unsigned int>(static_cast<int>(later)) -
                            static_cast<unsigned int>(static_cast<int>(earlier)));
}
