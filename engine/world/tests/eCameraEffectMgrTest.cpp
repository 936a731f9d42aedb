// The camera's effect slots: fading in and out, resets, and the bit-stream record.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/objects/cManager.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/camera/eCameraEffectMgr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// An effect registered with the instance manager for the lifetime of the test.
struct LiveEffect
{
    // Registration goes by the address of the member, so a copied or moved LiveEffect would leave
    // the manager pointing at the old one. The tests declare each as a local ahead of the handles
    // made from it, and give each its own low word so that no two share a GUID.
    explicit LiveEffect(unsigned int low, bool loaded = true) : effect(nullptr)
    {
        effect.SetGUID(cGUID(0xCFC0FFEEu, low));
        cManager::Add(&effect);
        // With loaded false the effect is registered but lacks the flag, which is the state that
        // makes a handle read from a record come back null.
        if (loaded) {
            effect.AddFlags(cObject::kFlagLoaded);
        }
    }
    cHandleT<eCameraEffect> Handle() const { return cHandleT<eCameraEffect>(&effect); }
    eCameraEffect effect;
};

// Compares the slots field by field and stops at the first difference; m_permanent is not looked
// at. The floats are compared exactly, which fits the callers: they expect either untouched slots
// or the defaults 1.0 and 0.0, which the record carries without rounding.
bool SameSlots(const eCameraEffectMgr& a, const eCameraEffectMgr& b)
{
    for (int i = 0; i < eCameraEffectMgr::kSlotCount; ++i) {
        const eCameraEffectMgr::eSlot& x = a.m_slots[i];
        const eCameraEffectMgr::eSlot& y = b.m_slots[i];
        if (x.m_bEnabled != y.m_bEnabled || x.m_fWeight != y.m_fWeight || x.m_fDirection != y.m_fDirection ||
            x.m_fadeTime != y.m_fadeTime || !(x.m_effect == y.m_effect)) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST(eCameraEffectMgr, NewManagerHoldsNothingAndEverySlotIsOffAtFullWeight)
{
    const eCameraEffectMgr mgr;
    for (const auto& handle : mgr.m_permanent) {
        EXPECT_TRUE(handle.IsNull());
    }
    for (const auto& slot : mgr.m_slots) {
        EXPECT_FALSE(slot.m_bEnabled);
        EXPECT_EQ(slot.m_fWeight, 1.0f);
        EXPECT_EQ(slot.m_fDirection, 0.0f);
        EXPECT_EQ(slot.m_fadeTime, 0);
        EXPECT_TRUE(slot.m_effect.IsNull());
    }
    // Cameras embed one and copy it with themselves.
    eCamera camera;
    // No object is registered under this word here. EnableEffect stores the handle as given, and
    // the copied camera must carry the same raw word.
    camera.m_effects.EnableEffect(5, true, 0, cHandleT<eCameraEffect>(cHandle(0x10003u)));
    const eCamera copy = camera;
    EXPECT_TRUE(copy.m_effects.m_slots[5].m_bEnabled);
    EXPECT_EQ(copy.m_effects.m_slots[5].m_effect.GetWord(), 0x10003u);
}

TEST(eCameraEffectMgr, SlotFadesInThenOutAndSwitchesItselfOff)
{
    LiveEffect e(1);
    eCameraEffectMgr mgr;
    // The effect is new to the slot, so with a fade time the weight drops from the default 1.0 to
    // 0.0 and climbs from there.
    mgr.EnableEffect(2, true, 300, e.Handle());
    EXPECT_TRUE(mgr.m_slots[2].m_bEnabled);
    EXPECT_EQ(mgr.m_slots[2].m_fWeight, 0.0f);
    EXPECT_EQ(mgr.m_slots[2].m_fDirection, 1.0f);
    // A step changes the weight by elapsed time over fade time: 150 / 300 = 0.5.
    mgr.Update(150);
    EXPECT_FLOAT_EQ(mgr.m_slots[2].m_fWeight, 0.5f);
    // The second half of the fade comes in 150 steps of 1/300, whose rounding errors add up; hence
    // the tolerance on the result.
    for (int tick = 0; tick < 150; ++tick) {
        mgr.Update(1);
    }
    EXPECT_NEAR(mgr.m_slots[2].m_fWeight, 1.0f, 1e-5);
    // A step of 1000 would add more than 3, so the weight must stop at 1.0. Reaching the top does
    // not switch the slot off, unlike reaching zero.
    mgr.Update(1000);
    EXPECT_EQ(mgr.m_slots[2].m_fWeight, 1.0f);
    EXPECT_TRUE(mgr.m_slots[2].m_bEnabled);

    // Disabling with a fade time keeps the slot enabled and turns its direction round, so that the
    // effect stays visible while it fades.
    mgr.EnableEffect(2, false, 600, e.Handle());
    EXPECT_TRUE(mgr.m_slots[2].m_bEnabled);
    EXPECT_EQ(mgr.m_slots[2].m_fDirection, -1.0f);
    mgr.Update(1);
    EXPECT_FLOAT_EQ(mgr.m_slots[2].m_fWeight, 1.0f - 1.0f / 600.0f);
    // Together with the step of 1 before it this makes 300 of 600, so half the weight is gone.
    mgr.Update(299);
    EXPECT_FLOAT_EQ(mgr.m_slots[2].m_fWeight, 0.5f);
    // The last 300 bring the weight to zero, and this Update, not the EnableEffect call, clears
    // m_bEnabled.
    mgr.Update(300);
    EXPECT_EQ(mgr.m_slots[2].m_fWeight, 0.0f);
    EXPECT_FALSE(mgr.m_slots[2].m_bEnabled);
    // The effect is kept; other slots were never touched.
    EXPECT_TRUE(mgr.m_slots[2].m_effect == e.Handle());
    EXPECT_EQ(mgr.m_slots[1].m_fWeight, 1.0f);
    EXPECT_FALSE(mgr.m_slots[1].m_bEnabled);
}

TEST(eCameraEffectMgr, ZeroFadeTimesSwitchAtOnce)
{
    LiveEffect e(2);
    LiveEffect f(3);
    eCameraEffectMgr mgr;
    mgr.EnableEffect(0, true, 0, e.Handle());
    EXPECT_EQ(mgr.m_slots[0].m_fWeight, 1.0f);
    // Updates leave a slot without fade time alone.
    mgr.m_slots[0].m_fWeight = 0.75f;
    // 0.75 is a value that neither switching on nor switching off leaves behind, so finding it
    // again shows that Update did not move the weight in either direction.
    mgr.Update(600);
    EXPECT_EQ(mgr.m_slots[0].m_fWeight, 0.75f);
    // A different effect in the same slot starts from zero, not from the 0.75 of the one it
    // replaces.
    mgr.EnableEffect(0, true, 300, f.Handle());
    EXPECT_EQ(mgr.m_slots[0].m_fWeight, 0.0f);
    // With no fade time the slot goes off within the call; no Update is needed.
    mgr.EnableEffect(0, false, 0, f.Handle());
    EXPECT_EQ(mgr.m_slots[0].m_fWeight, 0.0f);
    EXPECT_FALSE(mgr.m_slots[0].m_bEnabled);
}

TEST(eCameraEffectMgr, SlotNumbersOutsideTheEightChangeNothing)
{
    LiveEffect e(4);
    eCameraEffectMgr mgr;
    const eCameraEffectMgr before = mgr;
    // 8 is the first number past the end. The last value is the smallest int, written as a
    // subtraction because 2147483648 does not fit an int and so cannot simply be negated.
    for (int slot : {8, -1, 100, -2147483647 - 1}) {
        mgr.EnableEffect(slot, true, 0, e.Handle());
        mgr.EnableEffect(slot, false, 0, e.Handle());
    }
    EXPECT_TRUE(SameSlots(mgr, before));
}

TEST(eCameraEffectMgr, WeightSurvivesReset)
{
    LiveEffect e(5);
    LiveEffect other(6);
    eCameraEffectMgr mgr;
    mgr.EnableEffect(4, true, 0, e.Handle());
    // Reset clears the enabled flag but leaves weight and effect in the slot, and EnableEffect
    // later compares that effect with the new one to choose the starting weight.
    mgr.Reset();
    EXPECT_FALSE(mgr.m_slots[4].m_bEnabled);
    EXPECT_EQ(mgr.m_slots[4].m_fWeight, 1.0f);
    EXPECT_TRUE(mgr.m_slots[4].m_effect == e.Handle());

    // The same effect resumes from its weight; another starts from nothing.
    mgr.EnableEffect(4, true, 300, e.Handle());
    EXPECT_EQ(mgr.m_slots[4].m_fWeight, 1.0f);
    mgr.Reset();
    mgr.EnableEffect(4, true, 300, other.Handle());
    EXPECT_EQ(mgr.m_slots[4].m_fWeight, 0.0f);

    // Fading out, then re-enabling the same effect fades back in from where it was.
    mgr.EnableEffect(4, true, 0, e.Handle());
    mgr.EnableEffect(4, false, 600, e.Handle());
    // The fade-out loses 150 / 600 = 0.25, so the slot stands at 0.75 when the same effect is
    // enabled again; the call flips the direction and keeps the weight.
    mgr.Update(150);
    mgr.EnableEffect(4, true, 600, e.Handle());
    EXPECT_FLOAT_EQ(mgr.m_slots[4].m_fWeight, 0.75f);
    EXPECT_EQ(mgr.m_slots[4].m_fDirection, 1.0f);
}

// Each slot starts with its enabled bit, then weight, then direction. A leading 0 bit announces a
// 12-bit signed number in steps of 1/1024; a leading 1 bit is followed by one more bit that picks
// 1.0 or 0.0.
TEST(eCameraEffectMgr, RecordEncodesWeightsAsTwelveBitFixedPoint)
{
    eCameraEffectMgr mgr;
    mgr.m_slots[0].m_bEnabled = true;
    mgr.m_slots[0].m_fWeight = 0.5f;
    mgr.m_slots[0].m_fDirection = -1.0f;
    std::uint8_t buffer[256] = {};
    cOutStream out(buffer, sizeof buffer);
    mgr.Write(out);
    ASSERT_FALSE(out.HasOverflowed());

    cInStream in(buffer, sizeof buffer);
    unsigned int bit = 0;
    unsigned int value = 0;
    in.Read(bit, 1, false);
    EXPECT_EQ(bit, 1u); // enabled
    in.Read(bit, 1, false);
    EXPECT_EQ(bit, 0u);
    // 0.5 x 1024 = 512.
    in.Read(value, 12, false);
    EXPECT_EQ(value, 512u);
    in.Read(bit, 1, false);
    EXPECT_EQ(bit, 0u);
    // Read as unsigned, the negative direction shows its two's complement: 4096 - 1024 = 3072, or
    // 0xC00.
    in.Read(value, 12, false);
    EXPECT_EQ(value, 0xC00u); // -1024 in 12 bits

    // A default slot: 1.0 and 0.0 take two bits each.
    in.SetPosition(0);
    eCameraEffectMgr defaults;
    std::uint8_t small[64] = {};
    cOutStream out2(small, sizeof small);
    defaults.Write(out2);
    cInStream in2(small, sizeof small);
    in2.Read(bit, 1, false);
    EXPECT_EQ(bit, 0u);
    // The bit read first becomes the lowest of the value, so the bits 1, 0 give 1 and the bits 1,
    // 1 give 3.
    in2.Read(value, 2, false);
    EXPECT_EQ(value, 1u); // 1.0: bits 1, 0
    in2.Read(value, 2, false);
    EXPECT_EQ(value, 3u); // 0.0: bits 1, 1
}

TEST(eCameraEffectMgr, RecordRoundTripsAndResolvesOnlyLoadedEffects)
{
    LiveEffect loaded(7);
    LiveEffect placeholder(8, false);
    eCameraEffectMgr source;
    source.EnableEffect(1, true, 450, loaded.Handle());
    // 90 / 450 puts the weight at 0.2, which has no exact form in steps of 1/1024.
    source.Update(90);
    source.EnableEffect(6, false, 1200, placeholder.Handle());
    // The handle is set directly so that the record names the placeholder whatever the disabling
    // call above left in the slot.
    source.m_slots[6].m_effect = placeholder.Handle();
    source.m_slots[7].m_fDirection = -1.0f;
    source.m_permanent[0] = loaded.Handle();

    std::uint8_t buffer[256] = {};
    cOutStream out(buffer, sizeof buffer);
    source.Write(out);

    eCameraEffectMgr copy;
    // Slot 3 is on before the read and off in the record, so Read has to overwrite it too.
    copy.EnableEffect(3, true, 10, loaded.Handle());
    cInStream in(buffer, sizeof buffer);
    copy.Read(in);
    EXPECT_FALSE(in.IsOverrun());
    EXPECT_TRUE(copy.m_slots[1].m_bEnabled);
    // The tolerance is half a step, so the weight must be rounded to the nearest one: 0.2 x 1024 =
    // 204.8 is stored as 205, while cutting it to 204 would miss by about 0.0008.
    EXPECT_NEAR(copy.m_slots[1].m_fWeight, source.m_slots[1].m_fWeight, 1.0f / 2048.0f);
    EXPECT_EQ(copy.m_slots[1].m_fadeTime, 450);
    EXPECT_TRUE(copy.m_slots[1].m_effect == loaded.Handle());
    EXPECT_EQ(copy.m_slots[6].m_fadeTime, 1200);
    EXPECT_TRUE(copy.m_slots[6].m_effect.IsNull()); // not loaded: null
    EXPECT_EQ(copy.m_slots[7].m_fDirection, -1.0f);
    EXPECT_FALSE(copy.m_slots[3].m_bEnabled);
    // The permanent effects are not part of the record.
    EXPECT_TRUE(copy.m_permanent[0].IsNull());

    // An all-default record reads back the same.
    const eCameraEffectMgr defaults;
    std::uint8_t small[64] = {};
    cOutStream out2(small, sizeof small);
    defaults.Write(out2);
    cInStream in2(small, sizeof small);
    // The same manager is read into again, so slots 1, 6 and 7 must all go back to their defaults.
    copy.Read(in2);
    EXPECT_TRUE(SameSlots(copy, defaults));
}

TEST(eCameraEffectMgr, WeightsFromOutsideAreLimitedAndShortRecordsChangeNothing)
{
    // All four fit the signed 12-bit form, which reaches from -2 to just under 2, but lie outside
    // the 0 to 1 that a weight may have.
    const float weights[] = {1.5f, -0.5f, -1.0f, 1.999f};
    const float expected[] = {1.0f, 0.0f, 0.0f, 1.0f};
    std::uint8_t buffer[256] = {};
    cOutStream out(buffer, sizeof buffer);
    for (int i = 0; i < eCameraEffectMgr::kSlotCount; ++i) {
        // The slot is written by hand in the order Read expects: enabled bit, weight, direction,
        // fade time, effect handle.
        out.Write(1u, 1, false);
        out.Write(weights[i % 4], 2, 10, true);
        out.Write(1.0f, 2, 10, true);
        cTimeValue(60).Write(out);
        cHandle().Write(out);
    }
    eCameraEffectMgr mgr;
    // The stream ends at the last written byte, so a complete record must be read without needing
    // more.
    cInStream in(buffer, out.GetByteSize());
    mgr.Read(in);
    for (int i = 0; i < eCameraEffectMgr::kSlotCount; ++i) {
        EXPECT_EQ(mgr.m_slots[i].m_fWeight, expected[i % 4]) << i;
    }
    // 6 / 60 adds 0.1. Slot 1 reaches exactly 0.1 because its -0.5 was raised to zero while
    // reading, and slot 0 stays at the top.
    mgr.Update(6);
    EXPECT_EQ(mgr.m_slots[0].m_fWeight, 1.0f);
    EXPECT_FLOAT_EQ(mgr.m_slots[1].m_fWeight, 0.1f);

    // A record cut short leaves the slots as they were.
    const eCameraEffectMgr before = mgr;
    // Slots 1 and 2 now stand at 0.1 while the record would set them to 0, so applying even the
    // first slots of the cut record would show.
    cInStream shortIn(buffer, out.GetByteSize() / 2);
    mgr.Read(shortIn);
    EXPECT_TRUE(shortIn.IsOverrun());
    EXPECT_TRUE(SameSlots(mgr, before));
}
