// The animation records of a model: reset values, and the time and finished bit sharing one word.

#include "engine/model/eModelAnimationState.h"

#include <gtest/gtest.h>

#include <climits>

// Dirties animation records, a slot of such records and a node controller, then checks that Reset
// brings each back to its rest values. A record packs a signed time and a finished bit into one
// word, so the tests also write each half in turn and read both back, including at the limits of
// the time's range. The last test then steps the node controller through channel masks and node
// numbers to pin down when it applies.
TEST(eModelAnimationState, ResetLeavesNoClipAtRestAndAdvancing)
{
    eModelAnimationState state;
    state.m_animation = cHandleT<eAnimation>(cHandle(0x00030001u));
    state.m_fWeight = 0.5f;
    state.m_fWeightScale = 0.25f;
    state.m_nTimeWord = 0xFFFFFFFFu;
    state.m_nAdvance = 0;
    state.m_endTime = 90;
    state.Reset();
    EXPECT_TRUE(state.m_animation.IsNull());
    EXPECT_EQ(state.m_fWeight, 0.0f);
    EXPECT_EQ(state.m_fWeightScale, 1.0f);
    EXPECT_EQ(state.GetTime(), 0);
    EXPECT_FALSE(state.IsFinished());
    EXPECT_EQ(state.m_nAdvance, 1);
    EXPECT_EQ(static_cast<int>(state.m_endTime), -1);
}

TEST(eModelAnimationState, TimeAndFinishedShareOneWordWithoutTouchingEachOther)
{
    // The last two values are the ends of a signed 31-bit range. The negative ones come back right
    // only if the read extends the sign after dropping the low bit.
    const int times[] = {0, 1, 600, -1, -600, (1 << 30) - 1, -(1 << 30)};
    for (const bool finished : {false, true}) {
        for (const int time : times) {
            eModelAnimationState state;
            state.Reset();
            state.SetFinished(finished);
            state.SetTime(time);
            EXPECT_EQ(state.GetTime(), time);
            EXPECT_EQ(state.IsFinished(), finished) << time;
            // The word holds the time doubled, the bit below it.
            EXPECT_EQ(state.m_nTimeWord, (static_cast<unsigned int>(time) << 1) | (finished ? 1u : 0u));
            // The flag was set before the time above; flipping it now checks the other direction,
            // that writing the bit leaves the time alone.
            state.SetFinished(!finished);
            EXPECT_EQ(state.GetTime(), time);
            EXPECT_EQ(state.IsFinished(), !finished);
        }
    }
    // Only 31 bits of time are kept.
    eModelAnimationState state;
    state.Reset();
    // INT_MAX is 0x7FFFFFFF; doubled it becomes 0xFFFFFFFE, so the top bit is lost. Halving that
    // as a signed value gives -1, and the low bit stays clear.
    state.SetTime(INT_MAX);
    EXPECT_EQ(state.GetTime(), -1);
    EXPECT_FALSE(state.IsFinished());
}

TEST(eModelPartialAnimationController, ResetClearsEveryEntryAndDeactivates)
{
    eModelPartialAnimationController slot;
    for (eModelAnimationState& state : slot.m_states) {
        state.Reset();
        state.m_fWeight = 1.0f;
        // Time 50 with the finished bit makes the word 101, so a zero word after the slot's Reset
        // proves both halves were cleared.
        state.SetTime(50);
        state.SetFinished(true);
    }
    slot.m_nActive = 1;
    slot.Reset();
    EXPECT_EQ(slot.m_nActive, 0);
    for (const eModelAnimationState& state : slot.m_states) {
        EXPECT_EQ(state.m_fWeight, 0.0f);
        EXPECT_EQ(state.m_nTimeWord, 0u);
        EXPECT_EQ(state.m_fWeightScale, 1.0f);
    }
}

TEST(eModelNodeController, ResetIsTheIdentityKeyAndAppliesOnlyWithChannelsPastTheRoot)
{
    eModelNodeController controller;
    controller.Reset();
    EXPECT_EQ(controller.m_rotation.x, 0.0f);
    EXPECT_EQ(controller.m_rotation.w, 1.0f);
    EXPECT_EQ(controller.m_translation.y, 0.0f);
    EXPECT_EQ(controller.m_scale.x, 1.0f);
    EXPECT_EQ(controller.m_scale.z, 1.0f);
    EXPECT_EQ(controller.m_fWeight, 0.0f);
    EXPECT_EQ(controller.m_nChannels, 0u);
    struct Case
    {
        unsigned int channels;
        int node;
        bool applies;
    };
    // Applying takes at least one channel and a node number above 0: node 1 is the first that
    // passes, while the root and -1 fail even with channels set.
    for (const Case c : {Case{0, 3, false}, Case{eModelNodeController::kRotation, 3, true},
                         Case{eModelNodeController::kScale, 1, true},
                         Case{eModelNodeController::kTranslation, 0, false}, Case{0x7, -1, false}}) {
        controller.m_nChannels = c.channels;
        EXPECT_EQ(controller.Applies(c.node), c.applies) << c.channels << " " << c.node;
    }
}
