/*
 * Checks the button state logic by itself and then the eInput front that runs the devices
 * together. The state tests go through Feed, which gives a state one new raw reading and updates
 * it against its previous self; time comes from the static eInput::s_curTime, which they set by
 * hand to place presses at exact ticks. The front tests call eInput::Update instead, which moves
 * that clock itself, and check start-up, presence flags and idle times across the devices.
 */
#include "engine/platform/input/eInput.h"

#include "engine/platform/tests/support/InputFixture.h"
#include "platform/os/OSControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using State = eInput::eButtonState;

// Updates a state with a new raw reading at the current clock, against a copy of itself as before.
void Feed(State& state, unsigned char raw, bool allowRepeat = false, bool centred = false, unsigned char dz = 0)
{
    // The copy has to be taken before the raw value is overwritten, because presses and releases
    // are found by comparing the two states.
    const State prev = state;
    state.m_raw = raw;
    state.Update(prev, allowRepeat, centred, dz);
}

class eButtonStateTest : public ::testing::Test
{
protected:
    // The clock is static and shared with other tests in the program, so it is put back to 0 both
    // before and after.
    void SetUp() override { eInput::s_curTime = 0; }
    void TearDown() override { eInput::s_curTime = 0; }
};

} // namespace

TEST_F(eButtonStateTest, ValueAndDeadZonedRaw)
{
    // A plain state subtracts the dead zone and divides by what is left: 138 with 10 gives (138 -
    // 10) / (255 - 10), and the reduced 128 is stored. A centred state measures from 128 and keeps
    // its raw value: 200 with 25 gives (72 - 25) / (127 - 25). Raw 0 lies 128 below the centre,
    // one more than the range, and is limited to -1. Dead zones of 255 plain and 127 centred leave
    // a range of 0, where a division must not take place.
    struct Case
    {
        unsigned char raw;
        bool centred;
        unsigned char dz;
        float value;
        unsigned char storedRaw;
    };
    const Case cases[] = {
        {255, false, 10, 1.0f, 245},
        {10, false, 10, 0.0f, 0},
        {138, false, 10, 128.0f / 245.0f, 128},
        {127, true, 25, 0.0f, 127},
        {127, true, 0, -1.0f / 127.0f, 127},
        {255, true, 25, 1.0f, 255},
        {0, true, 25, -1.0f, 0},
        {128, true, 0, 0.0f, 128},
        {200, true, 25, 47.0f / 102.0f, 200},
        {0, false, 255, 0.0f, 0},
        {128, true, 127, 0.0f, 128},
        {0, true, 127, -1.0f, 0},
    };
    for (const Case& c : cases) {
        State state;
        Feed(state, c.raw, false, c.centred, c.dz);
        EXPECT_FLOAT_EQ(state.m_value, c.value)
            << int(c.raw) << (c.centred ? " centred" : " plain") << " dz " << int(c.dz);
        EXPECT_EQ(state.m_raw, c.storedRaw) << int(c.raw);
    }
}

TEST_F(eButtonStateTest, EdgesAndReleaseThroughTheDeadZone)
{
    State state;
    Feed(state, 255, false, false, 10);
    EXPECT_TRUE(state.m_pressed);
    EXPECT_FALSE(state.m_released);
    // The same reading again is a held button, so the press flag lasts for one update.
    Feed(state, 255, false, false, 10);
    EXPECT_FALSE(state.m_pressed);
    // A reading inside the dead zone is a release.
    Feed(state, 10, false, false, 10);
    EXPECT_TRUE(state.m_released);
    EXPECT_EQ(state.m_raw, 0);
    EXPECT_EQ(static_cast<int>(state.m_heldTime), 0);
}

TEST_F(eButtonStateTest, DoubleTapIsStrictlyWithin150Ticks)
{
    for (int gap : {149, 150}) {
        // Press and release both happen at tick 1000, so the gap is the whole time up to the
        // second press. At 149 it is a double tap, at 150 no longer.
        eInput::s_curTime = 1000;
        State state;
        Feed(state, 255);
        Feed(state, 0);
        eInput::s_curTime = 1000 + gap;
        Feed(state, 255);
        EXPECT_TRUE(state.m_pressed);
        EXPECT_EQ(state.m_doubleTapped, gap == 149) << gap;
        // The double tap flag belongs to the update of the second press and goes away while the
        // button stays down.
        Feed(state, 255);
        EXPECT_FALSE(state.m_doubleTapped);
    }
}

TEST_F(eButtonStateTest, RepeatAfterTheDelayThenEveryInterval)
{
    State state;
    // Starting at 500 shows that held time is counted from the press and not from clock 0.
    eInput::s_curTime = 500;
    Feed(state, 255, true);
    std::vector<int> repeats;
    for (int t = 10; t <= 420; t += 10) {
        eInput::s_curTime = 500 + t;
        Feed(state, 255, true);
        EXPECT_EQ(static_cast<int>(state.m_heldTime), t);
        if (state.m_repeated) {
            repeats.push_back(t);
        }
    }
    // First past 300 ticks held, then each update more than 37 ticks after the last repeat.
    EXPECT_EQ(repeats, (std::vector<int>{310, 350, 390}));

    // Pressed at tick 920, where the loop left the clock, and read again at 2000. That is 1080
    // ticks held, far past the delay, so only the missing permission keeps it from repeating.
    State noRepeat;
    Feed(noRepeat, 255, false);
    eInput::s_curTime = 2000;
    Feed(noRepeat, 255, false);
    EXPECT_FALSE(noRepeat.m_repeated);
}

TEST_F(eButtonStateTest, TimingConstants)
{
    // The tick counts expected by the double tap and repeat tests, here and for the keyboard,
    // follow from these three values.
    EXPECT_EQ(static_cast<int>(eInput::s_doubleTapTime), 150);
    EXPECT_EQ(static_cast<int>(eInput::s_repeatTime), 37);
    EXPECT_EQ(static_cast<int>(eInput::s_repeatDelayTime), 300);
}

using eInputFrontTest = InputFixture;

TEST_F(eInputFrontTest, UpdateAdvancesTheClockAndAZeroStepHoldsTime)
{
    eInput::Update(20, true, true);
    eInput::Update(0, true, true);
    EXPECT_EQ(static_cast<int>(eInput::s_curTime), 20);
    // The step is signed: -5 takes the clock back from 20 to 15.
    eInput::Update(-5, false, true);
    EXPECT_EQ(static_cast<int>(eInput::s_curTime), 15);
}

TEST_F(eInputFrontTest, StartUpFailsWhenTheRemotesCannotStart)
{
    // Input is shut down first so that Initialize has the whole start-up to do.
    eInput::Uninitialize();
    platform::remote::Reset();
    const MEMHeapHandle heap = cPlatformHeap(false);
    platform::os::ForceHeapExhaustion(heap, true);
    EXPECT_FALSE(eInput::Initialize());
    platform::os::ForceHeapExhaustion(heap, false);
    // Once the heap gives memory again the start must succeed, so the failed attempt may leave
    // nothing behind that blocks a second one.
    EXPECT_TRUE(eInput::Initialize());
}

TEST_F(eInputFrontTest, RecheckPresentReportsEveryAbsentDeviceOnce)
{
    eInput::Update(20, true, true);
    for (int i = 0; i < J::kMaxControllers; ++i) {
        EXPECT_FALSE(J::s_state[i].m_present);
    }
    EXPECT_FALSE(eInputMouse::s_state.m_present);
    EXPECT_FALSE(eInputKeyboard::s_state.m_present);
    eInput::Update(20, true, true);
    EXPECT_FALSE(J::s_state[2].m_presenceChanged);
    EXPECT_FALSE(eInputMouse::s_state.m_presenceChanged);

    // The devices are marked present again, so the following update finds them absent a second
    // time and raises the change flags that the update above had cleared.
    eInput::RecheckPresent();
    eInput::Update(20, true, true);
    for (int i = 0; i < J::kMaxControllers; ++i) {
        EXPECT_TRUE(J::s_state[i].m_presenceChanged) << i;
    }
    EXPECT_TRUE(eInputMouse::s_state.m_presenceChanged);
    EXPECT_TRUE(eInputKeyboard::s_state.m_presenceChanged);
}

TEST_F(eInputFrontTest, IdleTimesGrowOnlyWhenCountedAndResetTogether)
{
    // The first updates move every device off its cleared record.
    for (int i = 0; i < 3; ++i) {
        eInput::Update(20, true, true);
    }
    const int mouse = eInputMouse::s_state.m_idleTime;
    const int keyboard = eInputKeyboard::s_state.m_idleTime;
    const int remote = J::GetIdleTime(3);
    eInput::Update(30, true, true);
    // With the third argument false these 40 ticks pass without being counted, so each idle time
    // ends 30 higher and not 70.
    eInput::Update(40, true, false);
    EXPECT_EQ(static_cast<int>(eInputMouse::s_state.m_idleTime), mouse + 30);
    EXPECT_EQ(static_cast<int>(eInputKeyboard::s_state.m_idleTime), keyboard + 30);
    EXPECT_EQ(static_cast<int>(J::GetIdleTime(3)), remote + 30);
    eInput::ResetIdleTime();
    EXPECT_EQ(static_cast<int>(eInputMouse::s_state.m_idleTime), 0);
    EXPECT_EQ(static_cast<int>(eInputKeyboard::s_state.m_idleTime), 0);
    for (int i = 0; i < J::kMaxControllers; ++i) {
        EXPECT_EQ(static_cast<int>(J::GetIdleTime(i)), 0);
    }
}
