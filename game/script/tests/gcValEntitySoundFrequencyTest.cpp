// The sound-slot value: the semitone form of the frequency offset (with the console's single-precision
// rounding), the raw offset and the volume, the ramp bits, the slot index, and who may set it.

#include "engine/platform/audio/eSound.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/controllers/gcValEntitySoundFrequency.h"
#include "game/script/tests/EntityActionTest.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/ControllerValueWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using snowtools::Arg;
using snowtools::ChunkFileWriter;

// Reading an offset of 0 in semitones takes the logarithm of 0, which gives this value. Infinities
// of the same sign compare equal, so EXPECT_EQ can test for it.
constexpr float kMinusInfinity = -std::numeric_limits<float>::infinity();

// Each test writes a record, reads it back as a value with Value, then calls Put or Get with the
// entity as the event's first object. The results are checked on the eSound slots themselves, so a
// set and a get cannot hide each other's errors.
class gcValEntitySoundFrequencyTest : public EntityActionTest
{
protected:
    void SetUp() override
    {
        EntityActionTest::SetUp();
        // Three sound slots, each with its emitter, for entities placed from now on.
        ASSERT_TRUE(Scene().GetPropTemplate()->m_soundConfigs.SetSize(3));
        m_entity = Scene().Place(Scene().GetMap(), Scene().GetPropTemplate(), EntityActionScene::At(0, 0, 0), 0);
        ASSERT_EQ(m_entity->GetSoundCount(), 3);
    }
    void TearDown() override
    {
        // Both are static and would carry over into the next test. The flags go back to 0 and the
        // id to what it was when the fixture was built.
        gcNetGame::s_nFlags = 0;
        gcNetGame::s_nServerClientId = m_serverClientId;
        EntityActionTest::TearDown();
    }

    gcValEntitySoundFrequency* Value(snowtools::ArgumentData slot = {}, uint8_t semitones = 1, uint8_t ramp = 1,
                                     uint8_t volume = 0, uint32_t version = 3)
    {
        snowtools::EntitySoundFrequencyData d;
        d.version = version;
        d.slot = slot;
        d.semitones = semitones;
        d.ramp = ramp;
        d.volume = volume;
        return Read<gcValEntitySoundFrequency>([&](ChunkFileWriter& w) { snowtools::WriteEntitySoundFrequency(w, d); });
    }
    float Get(const gcValEntitySoundFrequency* v) const
    {
        // Evaluate is given no entity: it reaches it through the event parameters held by run, so
        // run must be filled before the call and outlive it. Put relies on the same order.
        EntityActionScene::Run run;
        run.params.pObject[0] = m_entity;
        return v->Evaluate();
    }
    void Put(gcValEntitySoundFrequency* v, float x) const
    {
        EntityActionScene::Run run;
        run.params.pObject[0] = m_entity;
        v->Set(x);
    }
    eSound& Slot(int i) const { return *m_entity->GetSound(i); }

    gcEntity* m_entity = nullptr;
    int m_serverClientId = gcNetGame::s_nServerClientId;
};

TEST_F(gcValEntitySoundFrequencyTest, SemitonesStoreAPowerOfTheTwelfthRootOfTwo)
{
    struct Case
    {
        float semitones;
        float stored;
        float reads;
    };
    // The oracle: the C library in double precision, rounded to single as the console does.
    const auto offset = [](float s) {
        // The base is the single-precision constant widened to double, not the exact twelfth root
        // of two. That is why 12 semitones give 2.0000012 and not 2; a more precise base would
        // break the exact comparison below.
        return static_cast<float>(std::pow(static_cast<double>(1.0594631f), static_cast<double>(s)));
    };
    const Case kCases[] = {
        {12.0f, 2.0000012f, 12.000001f},
        {0.0f, 1.0f, 0.0f},
        {-12.0f, 0.4999997f, -12.0f},
    };
    gcValEntitySoundFrequency* pitch = Value();
    for (const Case& c : kCases) {
        Put(pitch, c.semitones);
        EXPECT_EQ(Slot(0).m_fFrequencyOffset, offset(c.semitones)) << c.semitones;
        EXPECT_FLOAT_EQ(Slot(0).m_fFrequencyOffset, c.stored) << c.semitones;
        EXPECT_NE(Slot(0).GetFlags() & eSound::kFlagSmoothOffset, 0u) << c.semitones;
        EXPECT_FLOAT_EQ(Get(pitch), c.reads) << c.semitones;
    }
    // Compared exactly, without the few units of rounding that EXPECT_FLOAT_EQ allows, so the
    // order and precision of both conversions matter down to the last bit.
    EXPECT_EQ(gcValEntitySoundFrequency::ToSemitones(gcValEntitySoundFrequency::ToOffset(12.0f)), 12.000001f);
}

TEST_F(gcValEntitySoundFrequencyTest, AFreshSoundReadsMinusInfinityAndTheRawOffsetAsStored)
{
    // An untouched slot holds 0, whereas setting 0 semitones stores 1. A fresh sound therefore
    // does not read as 0 semitones.
    EXPECT_EQ(Get(Value()), kMinusInfinity);
    gcValEntitySoundFrequency* raw = Value({}, 0);
    EXPECT_EQ(Get(raw), 0.0f);
    Put(raw, 0.25f);
    EXPECT_EQ(Slot(0).m_fFrequencyOffset, 0.25f);
    EXPECT_EQ(Get(raw), 0.25f);

    // Without the ramp a set clears the bit: the audio system takes the value at once.
    Put(Value({}, 0, 0), 0.5f);
    // The earlier set through raw had the ramp on, so the bit has to be cleared here, not merely
    // left alone.
    EXPECT_EQ(Slot(0).GetFlags() & eSound::kFlagSmoothOffset, 0u);
}

TEST_F(gcValEntitySoundFrequencyTest, TheVolumeIsStoredAsGivenWithItsOwnRamp)
{
    // The semitone flag is on as well, yet 1.5 is stored unconverted and not limited to 1: the
    // volume choice overrides the semitone form.
    gcValEntitySoundFrequency* volume = Value(Arg(1.0f), 1, 1, 1);
    Put(volume, 1.5f);
    EXPECT_EQ(Slot(1).m_fVolume, 1.5f);
    EXPECT_EQ(Get(volume), 1.5f);
    EXPECT_NE(Slot(1).GetFlags() & eSound::kFlagSmoothVolume, 0u);
    EXPECT_EQ(Slot(1).GetFlags() & eSound::kFlagSmoothOffset, 0u);
    EXPECT_EQ(Slot(1).m_fFrequencyOffset, 0.0f);
    Put(Value(Arg(1.0f), 1, 0, 1), 0.25f);
    EXPECT_EQ(Slot(1).GetFlags() & eSound::kFlagSmoothVolume, 0u);
    EXPECT_EQ(Slot(1).m_fVolume, 0.25f);
}

TEST_F(gcValEntitySoundFrequencyTest, TheSlotIsTruncatedAndOnlyAnActiveEntitysSlotIsUsed)
{
    struct Case
    {
        float slot;
        int used; // -1: none
    };
    // Truncation goes toward zero, so -0.5 still means slot 0, where rounding down would give -1.
    // With three slots, -1 and 3 are out of range: a set writes nothing and a raw read gives 0.
    const Case kCases[] = {{2.9f, 2}, {-0.5f, 0}, {-1.0f, -1}, {3.0f, -1}};
    for (const Case& c : kCases) {
        for (int i = 0; i < 3; ++i) {
            Slot(i).m_fFrequencyOffset = 0.0f;
        }
        gcValEntitySoundFrequency* raw = Value(Arg(c.slot), 0);
        Put(raw, 0.75f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Slot(i).m_fFrequencyOffset, i == c.used ? 0.75f : 0.0f) << c.slot << " " << i;
        }
        EXPECT_EQ(Get(raw), c.used >= 0 ? 0.75f : 0.0f) << c.slot;
    }

    // Switched off: sets change nothing; the volume reads 0.0 and the semitones ln(0).
    m_entity->Activate(false);
    m_entity->Update(1);
    ASSERT_FALSE(m_entity->IsActive());
    // Written directly, since a set is ignored now. The stored 0.5 differs from both the 0.9 put
    // and the 0.0 read, so either call reaching the slot would show.
    Slot(0).m_fVolume = 0.5f;
    gcValEntitySoundFrequency* volume = Value({}, 1, 1, 1);
    Put(volume, 0.9f);
    EXPECT_EQ(Slot(0).m_fVolume, 0.5f);
    EXPECT_EQ(Get(volume), 0.0f);
    EXPECT_EQ(Get(Value()), kMinusInfinity);
}

TEST_F(gcValEntitySoundFrequencyTest, AnEntityAnotherMachineControlsIsReadButNotSet)
{
    Slot(0).m_fFrequencyOffset = 2.0f;
    gcNetGame::s_nFlags = gcNetGame::kFlagActive | gcNetGame::kFlagClient;
    gcNetGame::s_nServerClientId = 7;
    ASSERT_FALSE(m_entity->IsLocallyControlled());
    gcValEntitySoundFrequency* raw = Value({}, 0);
    Put(raw, 0.5f);
    EXPECT_EQ(Get(raw), 2.0f);
}

TEST_F(gcValEntitySoundFrequencyTest, OlderRecordsKeepTheirDefaults)
{
    // The record's flags are the reverse of the defaults, so the result shows which ones count:
    // version 1 uses none of the three, version 2 only the volume.
    gcValEntitySoundFrequency* v1 = Value({}, 0, 0, 1, 1);
    ASSERT_NE(v1, nullptr);
    EXPECT_FALSE(v1->bVolume);
    EXPECT_TRUE(v1->bSemitones);
    EXPECT_TRUE(v1->bRamp);
    gcValEntitySoundFrequency* v2 = Value({}, 0, 0, 1, 2);
    ASSERT_NE(v2, nullptr);
    EXPECT_TRUE(v2->bVolume);
    EXPECT_TRUE(v2->bSemitones);
    EXPECT_TRUE(v2->bRamp);
    Put(v2, 0.4f);
    EXPECT_EQ(Slot(0).m_fVolume, 0.4f);
    EXPECT_NE(Slot(0).GetFlags() & eSound::kFlagSmoothVolume, 0u);

    // Starts as true so that only the read itself can turn it false for version 4.
    bool ok = true;
    snowtools::EntitySoundFrequencyData d;
    d.version = 4;
    Read<gcExpression>([&](ChunkFileWriter& w) { snowtools::WriteEntitySoundFrequency(w, d); }, &ok);
    EXPECT_FALSE(ok);

    // All three flags again differ from the defaults, so a copy that fell back on them would fail.
    gcValEntitySoundFrequency* copy =
        static_cast<gcValEntitySoundFrequency*>(Value(Arg(2.0f), 0, 0, 1)->Copy(&m_actionPool, nullptr));
    // Handed over before the asserts, because a failing ASSERT leaves the test at once.
    m_actions.emplace_back(copy);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->slot.Get(), nullptr);
    EXPECT_EQ(copy->slot.Get()->Evaluate(), 2.0f);
    EXPECT_TRUE(copy->bVolume);
    EXPECT_FALSE(copy->bSemitones);
    EXPECT_FALSE(copy->bRamp);
}

} // namespace
