#pragma once
// The keyboard: 107 keys with derived keys (either shift, either control, the skip keys, and the navigation
// keys the keypad gives while number lock is up) and the character typed in the last update. This console
// has none: the device is never present and never read. All static; main thread only.

#include "core/system/cTimeValue.h"
#include "engine/platform/input/eInput.h"

class eInputKeyboard
{
public:
    static constexpr int kKeyCount = 107;

    // Keys the update itself reads.
    enum eKey : int
    {
        kShift = 62, // either shift key (63, 67)
        kCapsLock = 58,
        kNumLock = 88,
        kSkipCinematic = 105,
        kSkipMovie = 106,
    };

    struct eInputState
    {
        // Every key at rest, present, no character.
        eInputState() { Reset(); }
        // Keys zeroed, no character, present, unchanged, idle time 0.
        void Reset();

        eInput::eButtonState m_keys[kKeyCount];
        // The character typed in the last update; 0 for none.
        char m_typedChar;
        bool m_present;
        bool m_presenceChanged;
        cTimeValue m_idleTime;
    };

    static bool Initialize();
    static void Uninitialize();
    static bool PlatformInitialize();
    static void PlatformUninitialize();
    static void PlatformPreUpdate();
    // Writes the keys' raws; nothing on this console.
    static void PlatformUpdate();
    // No keyboard on this console.
    static bool PlatformPresent();

    // Both records zeroed.
    static void Reset();
    static void RecheckPresent();
    static void Update(cTimeValue dt, bool readDevices, bool countIdle);

    static eInputState s_state;
    // The record kept with a saved game state.
    static eInputState s_savedState;
    // The host's test seam: when set, PlatformUpdate calls it to write what a device would (raws).
    // Null on this console.
    static void (*s_pHostFeed)();
    // Two characters per key, in key order: without shift, then with shift; 0 types nothing.
    static const char s_keyToCharMap[2 * kKeyCount];
};
