// The input update of a frame with four remotes connected, each read with a full batch of 16 samples (buttons,
// accelerometers, Nunchuk, MotionPlus attitude, pointer) from the remote stand-in, converted, integrated and
// run through the 130 button states. Reported against the peer every frame has: the per cent of a 16.7 ms
// frame one update takes ("frame_pct" = 100 x time / 16.7 ms; the library prints it as an inverted rate, with
// a trailing "s").
#include "engine/platform/input/eInput.h"
#include "engine/platform/input/eInputJoystick.h"
#include "platform/remote/WPADControl.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr double kFrameSeconds = 0.0167;

// Sixteen samples of a remote swinging with MotionPlus and a Nunchuk, newest first.
platform::remote::Frame Swing(int remote)
{
    platform::remote::Frame frame;
    for (int i = 0; i < 16; ++i) {
        KPADStatus s = platform::remote::ZeroStatus();
        const float t = 0.1f * static_cast<float>(i + 4 * remote);
        s.hold = (i & 1) != 0 ? KPAD_BUTTON_A | KPAD_BUTTON_LEFT : KPAD_BUTTON_B;
        s.acc = {std::sin(t), -std::cos(t), 0.2f};
        s.acc_value = 1.0f;
        s.acc_speed = 0.01f;
        s.pos = {0.3f * std::cos(t), 0.2f * std::sin(t)};
        s.horizon = {std::cos(t), std::sin(t)};
        s.dist = 2.0f;
        s.dpd_valid_fg = 1;
        s.dev_type = WPAD_DEV_MPLS_NUNCHUK;
        s.ex_status.fs.stick = {std::cos(t), std::sin(t)};
        s.ex_status.fs.acc = {0.0f, -1.0f, 0.1f * t};
        s.mpls.mpls = {0.1f, 0.2f, 0.3f};
        s.mpls.angle = {t, 0.0f, 0.0f};
        s.mpls.dir.X = {std::cos(t), 0.0f, std::sin(t)};
        s.mpls.dir.Y = {0.0f, 1.0f, 0.0f};
        s.mpls.dir.Z = {-std::sin(t), 0.0f, std::cos(t)};
        frame.samples.push_back(s);
    }
    return frame;
}

void BM_InputUpdateFourRemotes(benchmark::State& state)
{
    platform::remote::Reset();
    platform::remote::SetLogging(false);
    if (!eInput::Initialize()) {
        state.SkipWithError("input did not start");
        return;
    }
    for (int remote = 0; remote < eInputJoystick::kMaxControllers; ++remote) {
        platform::remote::Connect(remote, WPAD_DEV_MPLS_NUNCHUK);
        platform::remote::SetMplsStatus(remote, 6);
        platform::remote::SetSteadyFrame(remote, Swing(remote));
        eInputJoystick::s_state[remote].m_rumbleIntensity = 0.3f;
    }
    for (auto _ : state) {
        eInput::Update(10, true, true);
        benchmark::DoNotOptimize(eInputJoystick::s_state[3].m_buttons[eInputJoystick::kWorldPosition].m_value);
    }
    state.counters["frame_pct"] = benchmark::Counter(
        kFrameSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    eInput::Uninitialize();
    platform::remote::Reset();
}
BENCHMARK(BM_InputUpdateFourRemotes);

} // namespace
