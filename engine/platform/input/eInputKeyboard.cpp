/*
 * Turns raw key values into button states, one typed character and an idle time, all held in a
 * static record. Each update copies the old record, takes raws from the host feed when devices are
 * read, fills in the keys that stand for others, and only then steps each key against its old
 * state. The character is picked in that same pass, so the shift, caps lock and number lock raws
 * must be final before it starts.
 */
#include "engine/platform/input/eInputKeyboard.h"

eInputKeyboard::eInputState eInputKeyboard::s_state;
eInputKeyboard::eInputState eInputKeyboard::s_savedState;
void (*eInputKeyboard::s_pHostFeed)() = nullptr;

// Key k has its plain character at 2 * k and its shifted one at 2 * k + 1: key 15 gives '1' at 30
// and '!' at 31. Update tests only the plain entry for 0, so a key without one types nothing even
// with shift.
const char eInputKeyboard::s_keyToCharMap[2 * kKeyCount] = {
    0,    0,    0,   0,   0,   0,   0,    0,   0,   0,   0,    0,    // 0-5
    0,    0,    0,   0,   0,   0,   0,    0,   0,   0,   0,    0,    // 6-11
    0,    0,    0,   0,   '0', ')', '1',  '!', '2', '@', '3',  '#',  // 12-17
    '4',  '$',  '5', '%', '6', '^', '7',  '&', '8', '*', '9',  '(',  // 18-23
    'a',  'A',  'b', 'B', 'c', 'C', 'd',  'D', 'e', 'E', 'f',  'F',  // 24-29
    'g',  'G',  'h', 'H', 'i', 'I', 'j',  'J', 'k', 'K', 'l',  'L',  // 30-35
    'm',  'M',  'n', 'N', 'o', 'O', 'p',  'P', 'q', 'Q', 'r',  'R',  // 36-41
    's',  'S',  't', 'T', 'u', 'U', 'v',  'V', 'w', 'W', 'x',  'X',  // 42-47
    'y',  'Y',  'z', 'Z', '`', '~', '-',  '_', '=', '+', '\b', '\b', // 48-53
    '\t', '\t', '[', '{', ']', '}', '\\', '|', 0,   0,   ';',  ':',  // 54-59
    '\'', '"',  0,   0,   0,   0,   0,    0,   ',', '<', '.',  '>',  // 60-65
    '/',  '?',  0,   0,   0,   0,   0,    0,   0,   0,   0,    0,    // 66-71
    ' ',  ' ',  0,   0,   0,   0,   0,    0,   0,   0,   0,    0,    // 72-77
    0,    0,    0,   0,   0,   0,   0,    0,   0,   0,   0,    0,    // 78-83
    0,    0,    0,   0,   0,   0,   0,    0,   0,   0,   '/',  '/',  // 84-89
    '*',  '*',  '-', '-', '.', '.', '+',  '+', 0,   0,   '0',  '0',  // 90-95
    '1',  '1',  '2', '2', '3', '3', '4',  '4', '5', '5', '6',  '6',  // 96-101
    '7',  '7',  '8', '8', '9', '9', 0,    0,   0,   0,               // 102-106
};

namespace {

// Keys that stand for others: raw 255 while any source key is down.
struct DerivedKey
{
    int key;
    int sources[4];
    // Entries of sources past count are filled with 0, which is also a valid key index, so loops
    // must stop at count.
    int count;
};
// No source here is itself a derived key, so the order of the rows does not matter. A row built on
// another row's key would have to come after it.
constexpr DerivedKey kDerivedKeys[] = {
    {68, {70, 74}, 2},         {69, {71, 73}, 2},         {eInputKeyboard::kShift, {63, 67}, 2},
    {105, {1, 61, 94, 72}, 4}, {106, {1, 61, 94, 72}, 4},
};

// While number lock is up the keypad also works the navigation keys: navigation key, keypad key.
constexpr int kKeypadNavigation[][2] = {
    {78, 95}, {79, 102}, {80, 104}, {81, 92}, {82, 96}, {83, 98}, {84, 103}, {85, 99}, {86, 97}, {87, 101},
};

constexpr int kFirstLetter = 24;
constexpr int kLastLetter = 49;
constexpr int kLastKeypadKey = 104;

bool Held(const eInput::eButtonState* keys, int key)
{
    return keys[key].m_raw != 0;
}

} // namespace

void eInputKeyboard::eInputState::Reset()
{
    for (eInput::eButtonState& key : m_keys) {
        key = eInput::eButtonState();
    }
    m_typedChar = 0;
    m_present = true;
    m_presenceChanged = false;
    m_idleTime = 0;
}

bool eInputKeyboard::Initialize()
{
    return PlatformInitialize();
}

void eInputKeyboard::Uninitialize() {}

bool eInputKeyboard::PlatformInitialize()
{
    return true;
}

void eInputKeyboard::PlatformUninitialize() {}

void eInputKeyboard::PlatformPreUpdate() {}

void eInputKeyboard::PlatformUpdate()
{
    if (s_pHostFeed != nullptr) {
        s_pHostFeed();
    }
}

bool eInputKeyboard::PlatformPresent()
{
    return false;
}

void eInputKeyboard::Reset()
{
    s_state.Reset();
    s_savedState.Reset();
}

void eInputKeyboard::RecheckPresent()
{
    s_state.m_present = true;
}

void eInputKeyboard::Update(cTimeValue dt, bool readDevices, bool countIdle)
{
    eInputState& state = s_state;
    // Copied before anything is written, because presence, key transitions and the idle check are
    // all worked out against it.
    const eInputState previous = state;
    eInput::eButtonState* const keys = state.m_keys;
    PlatformPreUpdate();

    if (readDevices) {
        // Cleared before the feed runs, so the feed need only write the keys that are down; a key
        // it leaves out counts as up.
        for (eInput::eButtonState& key : state.m_keys) {
            key.m_raw = 0;
        }
        state.m_present = PlatformPresent();
        state.m_presenceChanged = state.m_present != previous.m_present;
        PlatformUpdate();
    } else {
        // The raws stay as the last update left them, so a held key remains held; only the press
        // times move, to the current time.
        for (eInput::eButtonState& key : state.m_keys) {
            key.m_pressTime = eInput::s_curTime;
        }
    }

    for (const DerivedKey& derived : kDerivedKeys) {
        bool any = false;
        for (int i = 0; i < derived.count; ++i) {
            any = any || Held(keys, derived.sources[i]);
        }
        // Replaces whatever the feed wrote for the derived key itself; only its sources count.
        keys[derived.key].m_raw = any ? 255 : 0;
    }
    if (!Held(keys, kNumLock)) {
        for (const auto& pair : kKeypadNavigation) {
            // The navigation key's own raw counts too: key 79 is down when either 79 or keypad key
            // 102 is.
            keys[pair[0]].m_raw = Held(keys, pair[0]) || Held(keys, pair[1]) ? 255 : 0;
        }
    }

    state.m_typedChar = 0;
    for (int key = 0; key < kKeyCount; ++key) {
        eInput::eButtonState& k = keys[key];
        // Done before the skips below, so keys that type nothing still get their new state.
        k.Update(previous.m_keys[key], true, false, 0);
        const char plain = s_keyToCharMap[2 * key];
        if (!(k.m_pressed || k.m_repeated) || plain == 0) {
            continue;
        }
        bool shifted = Held(keys, kShift);
        // Caps lock inverts shift, for letters only. For key 24, shift alone reads entry 49, 'A';
        // shift with caps lock reads entry 48, 'a'.
        if (key >= kFirstLetter && key <= kLastLetter && Held(keys, kCapsLock)) {
            shifted = !shifted;
        }
        // The range takes in the keypad's operators as well as its digits, so none of them types
        // while number lock is up.
        if (key >= kNumLock && key <= kLastKeypadKey && !Held(keys, kNumLock)) {
            continue;
        }
        // A later key in the same update wins.
        state.m_typedChar = s_keyToCharMap[2 * key + (shifted ? 1 : 0)];
    }

    bool changed = false;
    for (int key = 0; key < kKeyCount; ++key) {
        if (!(keys[key] == previous.m_keys[key])) {
            changed = true;
            break;
        }
    }
    if (changed) {
        state.m_idleTime = 0;
    } else if (countIdle) {
        state.m_idleTime += dt;
    }
}
