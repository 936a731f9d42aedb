// The entity sound statement: the seeded draws of sound, volume and pitch, the played slot, stops, the
// local-only slots of remote entities, the controller speaker and the length it answers.

#include "core/system/cRand.h"
#include "engine/platform/audio/eSound.h"
#include "engine/platform/audio/eSoundData.h"
#include "game/entity/templates/gcEntitySoundConfig.h"
#include "game/script/actions/gcDoEntityPlaySound.h"
#include "game/script/tests/EntityActionTest.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/EntityLoopWriter.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using snowtools::ChunkFileWriter;

constexpr int8_t kInitiator = 1;
constexpr int kNumSounds = 4;

// A sound data set up by code; it keeps its base's type.
class tSoundData : public eSoundData
{
public:
    using eSoundData::eSoundData;
    void AssignCopy(const cBase*) override {}
};

// An empty bound is written as an argument that is not given, which the statement treats
// differently from 0.0.
struct Bounds
{
    std::optional<float> lowest;
    std::optional<float> highest;
};

class gcDoEntityPlaySoundTest : public EntityActionTest
{
protected:
    void SetUp() override
    {
        EntityActionTest::SetUp();
        // The random state is global, so it is saved here and put back in TearDown. Otherwise the
        // seeds set by these tests would carry over into others.
        cGetRandomSeed(&m_seed, &m_counter);
        // Slot 0 plays everywhere, slot 1 only where the entity is controlled.
        gcEntityTemplate* prop = Scene().GetPropTemplate();
        // The sound slots must be set up before the entity is placed, because it takes its slot
        // count from the template.
        ASSERT_TRUE(prop->m_soundConfigs.SetSize(2));
        for (int i = 0; i < 2; ++i) {
            prop->m_soundConfigs[i] = new (&Scene().GetPool()) gcEntitySoundConfig(prop);
            prop->m_soundConfigs[i]->m_nFlags = static_cast<unsigned short>(i);
        }
        m_entity = Scene().Place(Scene().GetMap(), prop, EntityActionScene::At(0, 0, 0), 0);
        ASSERT_EQ(m_entity->GetSoundCount(), 2);
        // One to four seconds long.
        for (int i = 0; i < kNumSounds; ++i) {
            // In the map's group, where the records' references find them.
            m_sounds[i] = new (&Scene().GetPool()) tSoundData(nullptr);
            cGroup* group = Scene().GetMap()->FindGroup(eSoundData::Type());
            ASSERT_NE(group, nullptr);
            ASSERT_TRUE(group->AddObject(m_sounds[i], cGUID(0xAC7400, static_cast<unsigned int>(i + 1)), false, false));
            // Nothing is loaded from disk, so the flag is set by hand to make the sound count as
            // loaded.
            m_sounds[i]->AddFlags(cObject::kFlagLoaded);
            // Lengths are in ticks, 600 to the second. Each sound lasts one second more than its
            // index, so at normal pitch the returned length tells which one was picked.
            m_sounds[i]->m_length = 600 * (i + 1);
        }
    }
    void TearDown() override
    {
        // The flags are static and one test turns the net game on, so they are cleared even when
        // that test stops early.
        gcNetGame::s_nFlags = 0;
        cSetRandomSeed(m_seed, m_counter);
        EntityActionTest::TearDown();
    }

    // The first sounds of m_sounds go into the record, in order. A given speaker sets both the
    // switch and the controller number, and leaving it out clears both. Fields that an older
    // version lacks may still be passed, to show that the reader does not pick them up.
    gcDoEntityPlaySound* Sound(float slot, Bounds volume = {}, Bounds pitch = {}, int sounds = kNumSounds,
                               uint32_t version = 5, std::optional<float> speaker = std::nullopt, bool stop = false)
    {
        snowtools::EntityPlaySoundData d;
        d.frame.version = version;
        d.slot = snowtools::Arg(slot);
        d.entity = snowtools::EntitySelector(kInitiator);
        for (int i = 0; i < sounds; ++i) {
            snowtools::ObjectSelectorData sound;
            sound.object = RefOf(m_sounds[i]);
            d.sounds.push_back(sound);
        }
        const auto arg = [](std::optional<float> v) { return v ? snowtools::Arg(*v) : snowtools::ArgumentData{}; };
        d.lowestVolume = arg(volume.lowest);
        d.highestVolume = arg(volume.highest);
        d.lowestPitch = arg(pitch.lowest);
        d.highestPitch = arg(pitch.highest);
        d.stop = stop ? 1 : 0;
        d.useControllerSpeaker = speaker ? 1 : 0;
        d.controller = arg(speaker);
        return Read<gcDoEntityPlaySound>([&](ChunkFileWriter& w) { snowtools::WriteEntityPlaySound(w, d); });
    }
    float Play(const gcDoEntityPlaySound* sound) const { return Play(sound, m_entity); }
    static float Play(const gcDoEntityPlaySound* sound, gcEntity* e)
    {
        // Evaluate takes no arguments, so the run has to be alive around it. The initiator
        // selector finds its entity in pObject[0].
        EntityActionScene::Run run;
        run.params.pObject[0] = e;
        return sound->Evaluate();
    }
    // The draws the next evaluation makes from seed: the sound, then the volume or pitch.
    static std::vector<float> Draws(unsigned int seed, int count)
    {
        // The seed is set twice: once to look at the numbers ahead of time, and again at the end
        // so that the evaluation draws the same ones. Nothing may call cRand between this method
        // and the evaluation.
        cSetRandomSeed(seed, 0);
        std::vector<float> draws;
        for (int i = 0; i < count; ++i) {
            draws.push_back(static_cast<float>(cRand()) * gcDoEntityPlaySound::kDrawScale);
        }
        cSetRandomSeed(seed, 0);
        return draws;
    }
    eSound& Slot(int i) const { return *m_entity->GetSound(i); }

    gcEntity* m_entity = nullptr;
    eSoundData* m_sounds[kNumSounds] = {};
    unsigned int m_seed = 0;
    unsigned int m_counter = 0;
};

} // namespace

TEST_F(gcDoEntityPlaySoundTest, VolumeComesFromOneBoundOrADrawBetweenTwoAndIsClamped)
{
    for (unsigned int seed : {1u, 77u, 0xDEADBEEFu}) {
        const std::vector<float> draws = Draws(seed, 2);
        const int index = gcDoEntityPlaySound::PickIndex(draws[0], kNumSounds);
        const float length = static_cast<float>(index + 1);
        // The bounds are given the wrong way round, 0.8 as the lowest and 0.2 as the highest, and
        // the volume must still fall between them. The order of the draws matters: the first picks
        // the sound, the second the volume.
        EXPECT_NEAR(Play(Sound(0, {0.8f, 0.2f})), length, 1e-5f) << seed;
        EXPECT_EQ(Slot(0).m_soundData.Get(), m_sounds[index]) << seed;
        // This is an exact comparison of floats, so the expression has to keep this form. A draw
        // of 0.5 gives 0.2 + 0.6 * 0.5 = 0.5.
        EXPECT_EQ(Slot(0).m_fVolumeFactor, 0.2f + (0.8f - 0.2f) * draws[1]) << seed;
        EXPECT_GE(Slot(0).m_fVolumeFactor, 0.2f);
        EXPECT_LE(Slot(0).m_fVolumeFactor, 0.8f);
    }
    // No seed is needed: with bounds of 1.5 and 2.0 every draw lies above 1.0 and is clamped to
    // it, and a single bound is taken as it stands.
    const struct
    {
        Bounds bounds;
        float volume;
    } cases[] = {
        {{1.5f, 2.0f}, 1.0f},
        {{-3.0f, std::nullopt}, 0.0f},
        {{0.25f, std::nullopt}, 0.25f},
        {{}, 1.0f},
        // A highest bound alone is ignored.
        {{std::nullopt, 0.1f}, 1.0f},
    };
    for (const auto& c : cases) {
        Play(Sound(0, c.bounds));
        EXPECT_EQ(Slot(0).m_fVolumeFactor, c.volume);
    }
}

TEST_F(gcDoEntityPlaySoundTest, PitchIsAPowerOfTheSemitoneAndDividesTheLength)
{
    // Equal bounds leave no span, so the draw has no effect on the 12 semitones. The factors are
    // not exactly 2 and 0.5, and the digits given here are compared exactly.
    const struct
    {
        Bounds bounds;
        float factor;
    } cases[] = {
        // 2.0000012 and 0.4999997 to seven digits.
        {{12.0f, 12.0f}, 2.0000012f},
        {{-12.0f, std::nullopt}, 0.49999973f},
        {{}, 1.0f},
    };
    for (const auto& c : cases) {
        const std::vector<float> draws = Draws(5, 1);
        const int index = gcDoEntityPlaySound::PickIndex(draws[0], kNumSounds);
        const float result = Play(Sound(0, {}, c.bounds));
        EXPECT_EQ(Slot(0).m_fFrequencyRatio, c.factor);
        // A higher pitch plays faster: the sound at index 2 lasts 3 seconds, or about 1.5 at twice
        // the frequency.
        EXPECT_FLOAT_EQ(result, static_cast<float>(index + 1) / c.factor);
    }
    EXPECT_EQ(gcDoEntityPlaySound::GetPitchFactor(12.0f), 2.0000012f);
    EXPECT_EQ(gcDoEntityPlaySound::GetPitchFactor(-12.0f), 0.49999973f);
}

TEST_F(gcDoEntityPlaySoundTest, TheDrawNeverPicksPastTheLastSound)
{
    // The largest 32-bit number rounds up to 4294967296 as a float, so a draw may reach the very
    // top of its range. A draw of 1.0 times 4 sounds would be index 4, and must be held at 3.
    // Inside the range the fraction is dropped: 0.5 * 4 picks 2, and 0.999 * 1 picks 0.
    const struct
    {
        float r;
        int n;
        int index;
    } cases[] = {
        {static_cast<float>(0xFFFFFFFFu) * gcDoEntityPlaySound::kDrawScale, 4, 3},
        {1.0f, 4, 3},
        {0.0f, 4, 0},
        {0.5f, 4, 2},
        {0.999f, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gcDoEntityPlaySound::PickIndex(c.r, c.n), c.index) << c.r;
    }
    gcDoEntityPlaySound* sound = Sound(0);
    // A fixed seed makes the 200 draws the same on every run, so the check that each sound turns
    // up cannot fail by chance.
    cSetRandomSeed(3, 0);
    bool seen[kNumSounds] = {};
    for (int i = 0; i < 200; ++i) {
        const float result = Play(sound);
        // The length is turned back into an index: 3.0 seconds plus 0.5 is cut to 3, less one is
        // index 2. The half guards against a length slightly under the whole second.
        const int index = static_cast<int>(result + 0.5f) - 1;
        ASSERT_GE(index, 0);
        ASSERT_LT(index, kNumSounds);
        seen[index] = true;
    }
    for (bool s : seen) {
        EXPECT_TRUE(s);
    }
}

TEST_F(gcDoEntityPlaySoundTest, AVersionThreeRecordPlaysItsOneSoundPlainly)
{
    // The first argument holds the flags to turn on, the second those to turn off.
    m_entity->SetFlagsOnOff(gcEntity::kFlagRunning, 0);
    // Two sounds, volume and pitch bounds and a speaker are all passed in, but from version 3 only
    // the first sound is taken. The volume and pitch therefore stay at 1.0 and the speaker at -1.
    gcDoEntityPlaySound* sound = Sound(0, {0.2f, 0.3f}, {3.0f, 4.0f}, 2, 3, 1.0f);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->sounds.GetSize(), 1);
    EXPECT_FALSE(sound->bUseControllerSpeaker);
    EXPECT_EQ(Play(sound), 1.0f);
    EXPECT_EQ(Slot(0).m_soundData.Get(), m_sounds[0]);
    EXPECT_EQ(Slot(0).m_fVolumeFactor, 1.0f);
    EXPECT_EQ(Slot(0).m_fFrequencyRatio, 1.0f);
    EXPECT_EQ(Slot(0).m_nRemote, -1);

    // Version 4 leaves the speaker; version 6 is refused whole.
    sound = Sound(0, {}, {}, 1, 4, 2.0f);
    EXPECT_FALSE(sound->bUseControllerSpeaker);
    bool ok = true;
    snowtools::EntityPlaySoundData d;
    d.frame.version = 6;
    // Stop is set in the data, so a false bStop afterwards shows that no part of the refused
    // record was kept.
    d.stop = 1;
    auto* refused = Read<gcDoEntityPlaySound>([&](ChunkFileWriter& w) { snowtools::WriteEntityPlaySound(w, d); }, &ok);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(refused->bStop);
}

TEST_F(gcDoEntityPlaySoundTest, StopEmptiesTheSlotOfAnActiveEntityOnly)
{
    // The volume of 0.5 marks the slot, so that a stop which does nothing can be told from one
    // that resets it.
    Play(Sound(0, {0.5f, std::nullopt}, {2.0f, std::nullopt}));
    ASSERT_NE(Slot(0).m_soundData.Get(), nullptr);
    m_entity->SetFlagsOnOff(0, gcEntity::kFlagActive);
    // Both stops answer 0.0, whether they took effect or not, so only the slot shows the
    // difference.
    EXPECT_EQ(Play(Sound(0, {}, {}, kNumSounds, 5, std::nullopt, true)), 0.0f);
    EXPECT_NE(Slot(0).m_soundData.Get(), nullptr);
    EXPECT_EQ(Slot(0).m_fVolumeFactor, 0.5f);

    m_entity->SetFlagsOnOff(gcEntity::kFlagActive, 0);
    EXPECT_EQ(Play(Sound(0, {}, {}, kNumSounds, 5, std::nullopt, true)), 0.0f);
    EXPECT_EQ(Slot(0).m_soundData.Get(), nullptr);
    // Stopping also puts volume, pitch and speaker back to their defaults, so the next sound does
    // not inherit them.
    EXPECT_EQ(Slot(0).m_fVolumeFactor, 1.0f);
    EXPECT_EQ(Slot(0).m_fFrequencyRatio, 1.0f);
    EXPECT_EQ(Slot(0).m_nRemote, -1);
    EXPECT_FALSE(Slot(0).IsOn());
    // A slot outside the entity's: nothing to stop.
    EXPECT_EQ(Play(Sound(5, {}, {}, kNumSounds, 5, std::nullopt, true)), 0.0f);
}

TEST_F(gcDoEntityPlaySoundTest, ARemoteEntityPlaysAllButItsLocalOnlySlots)
{
    m_entity->SetNetClientId(2);
    // The client id alone does not make the entity remote; the net game has to be active as well.
    // Clearing the flag further down gives control back although the id is still 2.
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    cSetRandomSeed(9, 0);
    EXPECT_GT(Play(Sound(0)), 0.0f);
    EXPECT_NE(Slot(0).m_soundData.Get(), nullptr);
    // A local-only slot on a remote entity answers 0.0 and not the length, so a script does not
    // wait for a sound that is not played here.
    EXPECT_EQ(Play(Sound(1)), 0.0f);
    EXPECT_EQ(Slot(1).m_soundData.Get(), nullptr);
    // Controlled here, the local-only slot plays.
    gcNetGame::s_nFlags = 0;
    EXPECT_GT(Play(Sound(1)), 0.0f);
    EXPECT_NE(Slot(1).m_soundData.Get(), nullptr);
}

TEST_F(gcDoEntityPlaySoundTest, TheLengthIsAnsweredWhereverTheSoundGoes)
{
    // The length is answered even when the speaker or the slot does not exist and nothing plays.
    // Slot 2 is one past the entity's two slots. The number 65536 is 0x10000, whose low 16 bits
    // are 0, so the range has to be checked before the value is narrowed.
    const struct
    {
        float slot;
        std::optional<float> speaker;
        bool plays;
        short remote;
    } cases[] = {
        {0.0f, 2.0f, true, 2},
        {0.0f, 5.0f, false, -1},
        {0.0f, -1.0f, false, -1},
        // A controller that would wrap to speaker 0 as a 16-bit number names none.
        {0.0f, 65536.0f, false, -1},
        {0.0f, std::nullopt, true, -1},
        {2.0f, 1.0f, false, -1},
    };
    for (const auto& c : cases) {
        // The slot is emptied first, or a case that should play nothing would still find the sound
        // and speaker of the case before.
        m_entity->StopSound(0);
        const std::vector<float> draws = Draws(11, 1);
        const int index = gcDoEntityPlaySound::PickIndex(draws[0], kNumSounds);
        EXPECT_FLOAT_EQ(Play(Sound(c.slot, {}, {}, kNumSounds, 5, c.speaker)), static_cast<float>(index + 1));
        EXPECT_EQ(Slot(0).m_soundData.Get() != nullptr, c.plays) << c.slot << " " << c.speaker.value_or(-9.0f);
        EXPECT_EQ(Slot(0).m_nRemote, c.remote);
    }

    // Nothing to play: no entity, no sounds, a sound that names nothing.
    EXPECT_EQ(Play(Sound(0), nullptr), 0.0f);
    EXPECT_EQ(Play(Sound(0, {}, {}, 0)), 0.0f);
    snowtools::EntityPlaySoundData d;
    d.entity = snowtools::EntitySelector(kInitiator);
    // One sound is listed but its selector is empty, which differs from the empty list above: the
    // pick succeeds and finds no sound.
    d.sounds.resize(1);
    EXPECT_EQ(Play(Read<gcDoEntityPlaySound>([&](ChunkFileWriter& w) { snowtools::WriteEntityPlaySound(w, d); })),
              0.0f);
}
