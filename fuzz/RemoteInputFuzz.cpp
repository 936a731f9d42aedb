// Plays arbitrary remote input through the input front: scripted reads with any sample contents (NaN and
// infinite floats, any device type, error bytes), connections and extension changes on any channel,
// presence, battery and MotionPlus answers, the per-remote operations with any index, and updates with any
// time step, read and idle flags. Every update must leave the button states on their scales.

#include "core/system/cSaturate.h"
#include "engine/platform/input/eInput.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputKeyboard.h"
#include "engine/platform/input/eInputMouse.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/RemoteInputFuzz.h"
#include "platform/remote/WPADControl.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

using J = eInputJoystick;

// The position never passes m_size, so a command cut short by the end still gets its operands, and
// once More() turns false it stays false. Each pass of the command loop takes at least one byte,
// which is why that loop ends.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_pos < m_size; }
    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // Bytes 0x80 to 0xFF come out as -128 to -1, so 0xFF read as an index or a channel is -1.
    int8_t Signed() { return static_cast<int8_t>(Byte()); }
    void Bytes(void* out, size_t count)
    {
        auto* bytes = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < count; ++i) {
            bytes[i] = Byte();
        }
    }
    // The bytes are copied in host order and not filtered, so the bit patterns of NaN and the
    // infinities reach the callee as they are.
    float Float()
    {
        float f;
        Bytes(&f, sizeof(f));
        return f;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// The feed functions take no arguments, so the held input sits in these globals. They keep their
// values from one input to the next, but no feed is installed at that point, and a kKeys command
// sets all of them before it installs the feeds.
int g_keys[3];
int g_mouseButtons = 0;
int g_moveX = 0;
int g_moveY = 0;

void FeedKeyboard()
{
    // Only held keys are written here, every other key's m_raw is left as found. The same key
    // number twice is just one key held.
    for (int key : g_keys) {
        eInputKeyboard::s_state.m_keys[key].m_raw = 255;
    }
}

void FeedMouse()
{
    for (int button = 0; button < 4; ++button) {
        // Bits 0 to 3 stand for buttons 0 to 3 and the upper four are ignored: 5 (binary 0101)
        // presses buttons 0 and 2 and releases 1 and 3.
        eInputMouse::s_state.m_buttons[button].m_raw = (g_mouseButtons >> button) & 1 ? 255 : 0;
    }
    eInputMouse::s_state.m_moveX = g_moveX;
    eInputMouse::s_state.m_moveY = g_moveY;
}

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Plain states read 0 to 1, centred ones -1 to 1; the pointer stays on the screen.
void CheckScales()
{
    for (const J::eInputState& state : J::s_state) {
        for (int button = J::kStickAX; button <= J::kStickBY; ++button) {
            const float v = state.m_buttons[button].m_value;
            // Written as two positive comparisons so that a NaN fails as well: both are false for
            // it, and the run aborts.
            Check(v >= -1.0f && v <= 1.0f);
        }
        for (int button = 4; button <= J::kAnyButton; ++button) {
            // A direction is in degrees and would fail the 0 to 1 test, so the magnitudes and
            // directions are passed over here; the A stick's pair has its own ranges below.
            if (button >= J::kStickAMagnitude && button <= J::kStickBDirection) {
                continue;
            }
            const float v = state.m_buttons[button].m_value;
            Check(v >= 0.0f && v <= 1.0f);
        }
        const float magnitude = state.m_buttons[J::kStickAMagnitude].m_value;
        Check(magnitude >= 0.0f && magnitude <= 1.0f);
        const float direction = state.m_buttons[J::kStickADirection].m_value;
        // The range is half open, so straight back has one value only: 180 passes and -180 does
        // not.
        Check(direction > -180.0f && direction <= 180.0f);
        Check(state.m_lastPressedButton >= 0 && state.m_lastPressedButton < J::kButtonCount);
    }
    Check(eInputKeyboard::s_state.m_typedChar >= 0);
}

// The operation byte, the index and both floats are read before the switch, so an operation takes
// ten bytes whichever case runs, and the commands after it stay aligned. The index is not clamped:
// the calls get anything from -128 to 127.
void Operation(Reader& in)
{
    const uint8_t op = in.Byte();
    const int index = in.Signed();
    const float a = in.Float();
    const float b = in.Float();
    const mVec3 v(a, b, a);
    // The remainder picks the case while bit 5 or the top three bits of the same byte serve as its
    // argument. For example, 4 and 44 (0x2C) both reach EnablePointer, with false for 4 and true
    // for 44.
    switch (op % 20) {
    case 0:
        J::StopRumble(index);
        break;
    case 1:
        J::SetPointerParam(index, a, b);
        break;
    case 2:
        J::SetAccelParam(index, a, b);
        break;
    case 3:
        J::ZeroMainAccelPosVel(index);
        J::ZeroExtAccelPosVel(index);
        break;
    case 4:
        J::EnablePointer(index, (op & 0x20) != 0);
        break;
    case 5:
        J::EnableAimingMode(index, (op & 0x20) != 0);
        break;
    case 6:
        J::EnableControllerSpeaker(index, (op & 0x20) != 0);
        break;
    case 7:
        J::MotionPlusCalibrate(index, (op & 0x20) != 0);
        break;
    case 8:
        J::MotionPlusSetZeroDriftMode(index, static_cast<unsigned int>(op >> 5));
        break;
    case 9:
        J::MotionPlusReset(index);
        break;
    case 10:
        J::MotionPlusEnable(index, (op & 0x20) != 0);
        break;
    case 11:
        // The shift gives 0 to 7, cast without asking whether the enum names that value.
        J::MotionPlusEnableRevisionMode(index, static_cast<J::eMotionPlusMode>(op >> 5), true);
        break;
    case 12:
        J::MotionPlusConfigureRevisionMode(index, static_cast<J::eMotionPlusMode>(op >> 5), a, b);
        break;
    case 13:
        J::MotionPlusSetCustomBasis(index, v, v, v);
        break;
    case 14:
        J::MotionPlusSetCustomGolfBasis(index);
        break;
    case 15:
        J::MotionPlusSetCustomPingPongBasis(index);
        break;
    case 16:
        (void)J::MotionPlusGetCustomAngleYL(index, static_cast<int8_t>(op));
        break;
    case 17:
        (void)J::GetIdleTime(index);
        J::ResetIdleTime(index);
        break;
    case 18:
        // This case writes to the state array itself instead of going through a call, so it has to
        // keep the index in range.
        if (index >= 0 && index < J::kMaxControllers) {
            J::s_state[index].m_rumbleIntensity += a;
            // A plain cast of a NaN or an out-of-range float to int would be undefined, hence
            // cSaturateCast; the mask then leaves 0 to 65535.
            J::s_state[index].m_rumblePulseTime = cSaturateCast<int>(b) & 0xFFFF;
        }
        break;
    default: {
        KPADStatus* status = nullptr;
        eInputJoystickGetKPADStatus(index, &status);
        // The pointer starts as null, so a status must be handed out for a valid index and for no
        // other.
        Check((index >= 0 && index < J::kMaxControllers) == (status != nullptr));
        break;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // This runs once per process. If the first start fails, every input returns at once, and
    // Uninitialize below is only reached after a successful start.
    static const bool s_started = [] {
        platform::remote::Reset();
        platform::remote::SetLogging(false);
        return eInput::Initialize();
    }();
    const FuzzInput scope;
    if (!s_started || size > 0x10000) {
        return 0;
    }
    platform::remote::Reset();
    platform::remote::SetLogging(false);
    // The input front is stopped and started again for each input, so that a failure can be
    // reproduced from its own bytes. A start that worked before has to work again, so failing here
    // aborts.
    eInput::Uninitialize();
    if (!eInput::Initialize()) {
        std::abort();
    }
    // Without this, updates ahead of the first kKeys command would see the keys and mouse of the
    // previous input.
    eInputKeyboard::s_pHostFeed = nullptr;
    eInputMouse::s_pHostFeed = nullptr;

    Reader in(data, size);
    while (in.More()) {
        // Every byte value selects a command, so no input is rejected: 12 gives 4, an update.
        switch (in.Byte() % remotefuzz::kOpCount) {
        case remotefuzz::kFrame: {
            const int remote = in.Byte() & 3;
            const uint8_t count = in.Byte();
            if ((count & 0x80) != 0) {
                // The error codes run from -1 to -4: a count of 0x82 has low bits 2 and gives -3.
                platform::remote::PushFrame(remote, platform::remote::Frame::Error(-1 - (count & 3)));
                break;
            }
            platform::remote::Frame frame;
            frame.samples.resize(count % 17);
            for (KPADStatus& sample : frame.samples) {
                in.Bytes(&sample, sizeof(sample));
            }
            // Any multiple of 17 below 0x80 lands here, not just 0.
            if (frame.samples.empty()) {
                frame = platform::remote::Frame::Empty();
            }
            platform::remote::PushFrame(remote, frame);
            break;
        }
        case remotefuzz::kProbe: {
            const int remote = in.Byte() & 3;
            const uint8_t result = in.Byte();
            const uint8_t type = in.Byte();
            platform::remote::SetProbe(remote, result == 0 ? WPAD_ERR_NO_CONTROLLER : (result == 1 ? WPAD_ERR_BUSY : 0),
                                       type);
            break;
        }
        case remotefuzz::kConnect: {
            // Unlike the remote numbers above, which are masked to 0 to 3, the channel goes to the
            // callback unmasked and may be negative or too large.
            const int8_t chan = in.Signed();
            const int8_t reason = in.Signed();
            eInputJoystickConnectCallback(chan, reason);
            break;
        }
        case remotefuzz::kExtension: {
            const int8_t chan = in.Signed();
            const uint8_t type = in.Byte();
            eInputJoystickExtensionCallback(chan, type);
            break;
        }
        case remotefuzz::kUpdate: {
            const uint8_t low = in.Byte();
            const uint8_t high = in.Byte();
            // The two bytes are read in statements of their own because the order of two calls
            // within one expression is not fixed. FF FF gives a time step of -1, so time can run
            // backwards.
            const auto dt = static_cast<int16_t>(static_cast<uint16_t>(low | (high << 8)));
            const uint8_t flags = in.Byte();
            eInput::Update(dt, (flags & 1) != 0, (flags & 2) != 0);
            CheckScales();
            break;
        }
        case remotefuzz::kStatus: {
            const int remote = in.Byte() & 3;
            platform::remote::SetBattery(remote, in.Byte());
            platform::remote::SetMplsStatus(remote, in.Byte());
            platform::remote::SetInfoFails(remote, (in.Byte() & 1) != 0);
            break;
        }
        case remotefuzz::kOperation:
            Operation(in);
            break;
        default: {
            for (int& key : g_keys) {
                // The remainder keeps FeedKeyboard's index inside the key array.
                key = in.Byte() % eInputKeyboard::kKeyCount;
            }
            g_mouseButtons = in.Byte();
            // One byte covers -128000 to 127000 this way, enough to push the pointer far past a
            // screen edge in one update.
            g_moveX = in.Signed() * 1000;
            g_moveY = in.Signed() * 1000;
            eInputKeyboard::s_pHostFeed = FeedKeyboard;
            eInputMouse::s_pHostFeed = FeedMouse;
            break;
        }
        }
    }
    // Commands after the last kUpdate, or an input without one, would otherwise never go through
    // an update and its checks.
    eInput::Update(20, true, true);
    CheckScales();
    // What the input queued in the stand-in goes with the input.
    platform::remote::Reset();
    platform::remote::SetLogging(false);
    return 0;
}
