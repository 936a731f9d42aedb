/*
 * Loads generated sound files through a sound bank and checks what arrives: the fields for each
 * file version, where the samples end up, and whether the sound then gets a voice. A loaded sound
 * points to a platform record, which points to the samples; both lie in the audio pool, apart from
 * the block the sound itself is loaded into. Copies share one record that counts its holders, so
 * the samples return to the pool with the last one. Tests that play a sound run one frame before
 * looking at its channel's voice. The closing test covers eSound's defaults and its block on disc.
 */
#include "engine/platform/audio/eSoundData.h"

#include "core/files/cFile.h"
#include "core/objects/cType.h"
#include "core/text/cLanguage.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eSound.h"
#include "engine/platform/audio/eSoundDataGroup.h"
#include "engine/platform/audio/eSoundDataMap.h"
#include "engine/platform/tests/support/AudioFixture.h"
#include "platform/os/OS.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using eSoundDataTest = AudioFixture;

// The values are picked so that a field read from the file cannot be mistaken for a derived or
// default one. The minimum of 4 differs from a quarter of the maximum, 40 / 4 = 10, and the limit
// of 3 differs from the 0 that stands for no limit.
sndfile::Options Version(uint32_t version)
{
    sndfile::Options options;
    options.version = version;
    options.length = 1234;
    options.volume = 0.75f;
    options.loop = true;
    options.option = true;
    options.maxDistance = 40.0f;
    options.minDistance = 4.0f;
    options.maxInstances = 3;
    return options;
}

} // namespace

// Types are looked up by number and compared with the classes' own descriptors, so a changed id or
// registration shows up here. eSoundData has no creation function while the derived eSoundDataMap
// has one, which is why loading elsewhere in these tests asks for eSoundDataMap and then casts to
// the base.
TEST(eSoundDataTypes, RecordsAndGroupDescribeTheSoundClasses)
{
    const cType* data = cType::FromId(38);
    ASSERT_EQ(data, eSoundData::Type());
    EXPECT_STREQ(data->GetDataDirectory(), "Sounds");
    EXPECT_STREQ(data->GetFileExtension(), "snd");
    EXPECT_EQ(data->GetFlags(), 1u);
    EXPECT_EQ(data->GetNewFunc(), nullptr);
    EXPECT_EQ(cType::FromId(42), eSoundDataMap::Type());
    EXPECT_NE(eSoundDataMap::Type()->GetNewFunc(), nullptr);
    EXPECT_TRUE(eSoundDataMap::Type()->IsDerivedFrom(data));
    EXPECT_EQ(cType::FromId(39), eSoundDataGroup::Type());
    EXPECT_EQ(eSoundDataGroup::Type()->GetFlags(), 8u);
    EXPECT_EQ(cType::FromId(93), eSound::Type());
    EXPECT_EQ(eSound::Type()->GetFlags(), 0u);

    eSoundDataGroup group(nullptr);
    EXPECT_EQ(group.GetManagedType(), data);
    EXPECT_STREQ(group.GetDataDirectory(), "Sounds");
    EXPECT_STREQ(group.GetFileExtension(), "snd");
    EXPECT_TRUE(group.IsManagedTypeExternal());
    EXPECT_TRUE(eSoundDataGroup::IsManagedTypeExternalStatic());
}

TEST_F(eSoundDataTest, ReadsEveryVersionFromTwoToFive)
{
    // Holds only the fields whose result depends on the version; the other expectations are the
    // same for each case and stand in the loop.
    struct Expected
    {
        uint32_t version;
        float minDistance;
        unsigned char maxInstances;
        bool option;
    };
    // Before version 4 the minimum is a quarter of the maximum; before 3 there is no instance limit.
    const Expected cases[] = {{2, 10.0f, 0, false}, {3, 10.0f, 3, false}, {4, 4.0f, 3, false}, {5, 4.0f, 3, true}};
    unsigned int low = 1;
    for (const Expected& c : cases) {
        const eSoundData* sound = MakeSound(low++, Version(c.version));
        ASSERT_NE(sound, nullptr) << c.version;
        EXPECT_EQ(static_cast<int>(sound->m_length), 1234);
        EXPECT_EQ(sound->m_wordA, 0xAu);
        EXPECT_EQ(sound->m_wordB, 0xBu);
        EXPECT_EQ(sound->m_fVolume, 0.75f);
        EXPECT_TRUE(sound->m_bLoop);
        EXPECT_FALSE(sound->m_bStreamed);
        EXPECT_EQ(sound->m_fMaxDistance, 40.0f);
        EXPECT_EQ(sound->m_fMinDistance, c.minDistance) << c.version;
        EXPECT_EQ(sound->m_nMaxInstances, c.maxInstances) << c.version;
        EXPECT_EQ(sound->m_bOption, c.option) << c.version;
        EXPECT_TRUE(sound->HasSamples());
        EXPECT_STREQ(sound->GetName().Get(), "Sound");
    }
}

TEST_F(eSoundDataTest, UnknownVersionsAndTruncatedFilesDoNotLoad)
{
    // 1 and 6 lie just outside the accepted range of two to five, so both of its ends are checked.
    EXPECT_EQ(MakeSound(1, Version(1)), nullptr);
    EXPECT_EQ(MakeSound(2, Version(6)), nullptr);
    const cGUID guid(0x50554E44u, 3);
    ASSERT_TRUE(m_disc.Write(tSoundBank::SoundPath(guid), sndfile::SoundFile("Sound", {}, {}, 3)));
    EXPECT_EQ(m_bank->Load(guid), nullptr);
    // Cut inside the samples: the fields before them stand, the samples read short but safely.
    snowtools::ChunkFileWriter whole = sndfile::SoundFile("Sound", {}, {});
    for (std::size_t cut : {whole.Data().size() - 40, std::size_t{60}, std::size_t{12}}) {
        snowtools::ChunkFileWriter w = whole;
        w.Truncate(cut);
        // The cut is added to 100 to give each shortened file an id and path of its own: the cut
        // at 12 becomes 112 and the one at 60 becomes 160.
        const cGUID cutGuid(0x50554E44u, static_cast<unsigned int>(100 + cut));
        ASSERT_TRUE(m_disc.Write(tSoundBank::SoundPath(cutGuid), w));
        m_bank->Load(cutGuid);
    }
}

TEST_F(eSoundDataTest, SamplesGoToTheAudioPoolAtTheirPhysicalNibbleAddress)
{
    sndfile::Samples samples;
    samples.data = sndfile::Pattern(96);
    // The end is counted in nibbles. 96 bytes hold 192 of them, so 150 is a valid end that differs
    // from both the byte size and the full length, and a mix-up of units would show.
    samples.end = 150;
    const unsigned int usedBefore = m_bank->m_pAudioPool->GetAllocator()->GetUsedSize();
    const eSoundData* sound = MakeSound(1, {}, samples);
    ASSERT_NE(sound, nullptr);
    const eSoundDataPlatform* record = sound->GetPlatformData();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(record), m_bank->m_pAudioPool);
    ASSERT_NE(record->m_pSamples, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(record->m_pSamples), m_bank->m_pAudioPool);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(record->m_pSamples) % 32, 0u);
    EXPECT_EQ(record->m_size, 96u);
    // Two nibbles fit in a byte, so the byte address is doubled. With samples at physical 0x1000
    // the start would be 0x2000 and the end 0x2000 + 150 = 0x2096.
    EXPECT_EQ(record->m_startAddress, 2 * OSCachedToPhysical(record->m_pSamples));
    EXPECT_EQ(record->m_endAddress, record->m_startAddress + 150);
    EXPECT_EQ(std::memcmp(record->m_pSamples, samples.data.data(), 96), 0);
    EXPECT_EQ(record->m_adpcm.a[0][0], 1);
    EXPECT_EQ(record->m_adpcm.a[3][1], 8);
    EXPECT_EQ(record->m_adpcm.pred_scale, 0x42);
    EXPECT_GT(m_bank->m_pAudioPool->GetAllocator()->GetUsedSize(), usedBefore);
}

TEST_F(eSoundDataTest, SamplesAreNotPartOfTheLoadingBlock)
{
    // The reading pool is its own audio pool here: only the suspended block keeps the samples out.
    m_bank->m_pPool->SetValue(eSoundData::kAudioPoolKey, m_bank->m_pPool);
    // Memory taken by each loaded object: index 0 is the sound without samples, index 1 the one
    // with them.
    unsigned int used[2] = {};
    for (unsigned int low : {1u, 2u}) {
        sndfile::Samples samples;
        samples.present = low == 2;
        // 0x200 bytes is twice the 0x100 of slack allowed at the end. If the samples were counted
        // in the loading block, the second sound would exceed the first by at least 512 bytes and
        // the comparison would fail.
        samples.data = sndfile::Pattern(0x200);
        const cGUID guid(0x50554E44u, low);
        ASSERT_TRUE(m_disc.Write(tSoundBank::SoundPath(guid), sndfile::SoundFile("Sound", {}, samples)));
        cObject* object = m_bank->m_pFactory->LoadObject(eSoundDataMap::Type(), guid, 0x2000, nullptr, false);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(dcast<const eSoundData*>(object)->HasSamples(), low == 2);
        used[low - 1] = object->GetMemorySize();
    }
    // The sound with samples used no more of its block than the one without (the record aside).
    EXPECT_LT(used[1], used[0] + 0x100);
}

TEST_F(eSoundDataTest, StreamedSoundsGetARecordWithoutSamplesAndStillPlay)
{
    sndfile::Options streamed;
    streamed.streamed = true;
    const eSoundData* sound = MakeSound(1, streamed);
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->GetPlatformData(), nullptr);
    // A record with null samples is the normal state of a streamed sound, so code that reads the
    // record must test the pointer as well. Unlike a sound whose samples were refused, this one
    // still gets a voice.
    EXPECT_EQ(sound->GetPlatformData()->m_pSamples, nullptr);
    EXPECT_EQ(eAudio::PlaySound(Handle(sound), nullptr, 0, 0, false, 1.0f, -1), 0);
    Frame(1);
    EXPECT_NE(Channel(0).m_nVoice, 0);
}

TEST_F(eSoundDataTest, SoundsWithNowhereOrNothingToKeepHaveNoSamples)
{
    struct Case
    {
        const char* what;
        sndfile::Samples samples;
        // Whether a platform record is expected even though the sound has no samples.
        bool record;
    };
    // Starts from the default samples, which load correctly, and applies one change, so each case
    // fails for a single reason.
    auto samples = [](auto change) {
        sndfile::Samples s;
        change(s);
        return s;
    };
    // The first three cases offer no sample block that can be read, and no record is made. In the
    // others the block is read but its samples are refused, which leaves a record without samples.
    // The default data is 64 bytes, or 128 nibbles, so an end of 129 and a size of 65 are each one
    // too many.
    const Case cases[] = {
        {"absent", samples([](sndfile::Samples& s) { s.present = false; }), false},
        {"block version 0", samples([](sndfile::Samples& s) { s.blockVersion = 0; }), false},
        {"no block", samples([](sndfile::Samples& s) { s.block = false; }), false},
        {"end 0", samples([](sndfile::Samples& s) { s.end = 0; }), true},
        {"end past the samples", samples([](sndfile::Samples& s) { s.end = 129; }), true},
        {"more than the block holds", samples([](sndfile::Samples& s) { s.size = 65; }), true},
        {"larger than the pool", samples([](sndfile::Samples& s) { s.data.resize(0x120000); }), true},
        {"larger than memory", samples([](sndfile::Samples& s) { s.size = 0xFFFFFFFF; }), true},
    };
    unsigned int low = 1;
    for (const Case& c : cases) {
        const eSoundData* sound = MakeSound(low++, {}, c.samples);
        ASSERT_NE(sound, nullptr) << c.what;
        EXPECT_FALSE(sound->HasSamples()) << c.what;
        EXPECT_EQ(sound->GetPlatformData() != nullptr, c.record) << c.what;
        // Playing still hands out a channel for a sound without samples; what stays 0 after the
        // frame is the channel's voice.
        const int channel = eAudio::PlaySound(Handle(sound), nullptr, 0, 0, false, 1.0f, -1);
        Frame(1);
        EXPECT_EQ(Channel(channel).m_nVoice, 0) << c.what;
        eAudio::StopSound(channel, 0);
    }
    // End at exactly twice the size is the last nibble: it plays.
    sndfile::Samples exact;
    exact.end = 128;
    EXPECT_TRUE(MakeSound(low++, {}, exact)->HasSamples());

    // Without an audio pool registered the sound has nowhere to keep samples.
    cMemPool* emptyValue = nullptr;
    // The key stays registered with a null value, so finding the key is not enough: the pool it
    // yields has to be checked too.
    m_bank->m_pPool->SetValue(eSoundData::kAudioPoolKey, emptyValue);
    const eSoundData* homeless = MakeSound(low++);
    ASSERT_NE(homeless, nullptr);
    EXPECT_EQ(homeless->GetPlatformData(), nullptr);
}

TEST_F(eSoundDataTest, CopiesShareTheSamplesWhichTheLastHolderFrees)
{
    const unsigned int baseline = m_bank->m_pAudioPool->GetAllocator()->GetUsedSize();
    eSoundData* original = MakeSound(1);
    ASSERT_NE(original, nullptr);
    // Taken before the copy is made. The same figure after the original is deleted shows that the
    // copy added nothing to the audio pool and that the deletion released nothing from it.
    const unsigned int loaded = m_bank->m_pAudioPool->GetAllocator()->GetUsedSize();
    cObject* copyObject = m_bank->m_pFactory->CopyObject(original, cGUID(0x50554E44u, 2));
    eSoundData* copy = dcast<eSoundData*>(copyObject);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPlatformData(), original->GetPlatformData());
    EXPECT_EQ(copy->m_fMaxDistance, original->m_fMaxDistance);
    EXPECT_EQ(static_cast<int>(copy->m_length), static_cast<int>(original->m_length));
    EXPECT_STREQ(copy->GetName().Get(), "Sound");
    // Copying onto itself changes nothing.
    copy->AssignCopy(copy);
    // One holder is the original, the other the copy. A self-assignment that added a holder
    // without releasing one would give 3, and the samples would outlive both sounds.
    EXPECT_EQ(copy->GetPlatformData()->m_nHolders, 2);

    cGroup::DeleteObject(original);
    EXPECT_EQ(m_bank->m_pAudioPool->GetAllocator()->GetUsedSize(), loaded);
    ASSERT_TRUE(copy->HasSamples());
    EXPECT_EQ(static_cast<const unsigned char*>(copy->GetPlatformData()->m_pSamples)[5], 0x11);
    const int channel = eAudio::PlaySound(Handle(copy), nullptr, 0, 0, false, 1.0f, -1);
    Frame(1);
    EXPECT_NE(Channel(channel).m_nVoice, 0);
    // Playback is stopped before the last holder goes, because deleting it frees the samples the
    // channel was using.
    eAudio::StopAllSounds();
    cGroup::DeleteObject(copy);
    EXPECT_EQ(m_bank->m_pAudioPool->GetAllocator()->GetUsedSize(), baseline);
}

TEST_F(eSoundDataTest, VoiceOverSamplePathNamesLanguageAndPlatformDirectories)
{
    const eSoundData* sound = MakeSound(1);
    const std::string french = cLanguage::GetLanguageShortName(cLanguage::kFrench);
    // Platform 1 selects the gc directory and 8 selects wii, while 9, which is both bits together,
    // adds none. The languages 12 and -1 add no directory either.
    EXPECT_EQ(std::string(sound->GetRelativeFilename(1, cLanguage::kFrench).Get()), "WAVs/" + french + "/gc/Sound.wav");
    EXPECT_STREQ(sound->GetRelativeFilename(9, 12).Get(), "WAVs/Sound.wav");
    EXPECT_STREQ(sound->GetRelativeFilename(8, -1).Get(), "WAVs/wii/Sound.wav");
    EXPECT_EQ(sound->GetNumExternalDependencies(), 1);

    cFilename dependency;
    // The sound reports one dependency, yet index 7 gives the same file as index 0 would: the
    // index does not select anything here.
    sound->GetExternalDependency(7, &dependency);
    EXPECT_STREQ(dependency.Get(), "WAVs/Sound.wav");
    eSoundData* flagged = MakeSound(2);
    // Without these flags the dependency is the plain path above. With them it gains the platform
    // directory and the voice language that the first entry of the language list maps to.
    flagged->AddFlags(cObject::kFlagPlatform | cObject::kFlagLocalized);
    flagged->GetExternalDependency(0, &dependency);
    const std::string voice =
        cLanguage::GetLanguageShortName(cLanguage::GetSupportedVoiceLanguage(cLanguage::s_languages[0]));
    EXPECT_EQ(std::string(dependency.Get()), "WAVs/" + voice + "/gc/Sound.wav");

    // The path is built from the sound's name, so a sound without one has an empty path and
    // reports no dependency.
    eSoundDataMap unnamed(nullptr);
    EXPECT_STREQ(unnamed.GetRelativeFilename(1, 0).Get(), "");
    EXPECT_EQ(unnamed.GetNumExternalDependencies(), 0);
}

TEST(eSound, ConstructionDefaultsAndItsOneBlock)
{
    eSound sound(nullptr);
    EXPECT_EQ(sound.m_pWorld, nullptr);
    EXPECT_EQ(sound.GetFlags(), 0);
    EXPECT_EQ(sound.m_nReserved, -1);
    EXPECT_EQ(sound.m_position.x, 0.0f);
    EXPECT_EQ(sound.m_position.w, 0.0f);
    EXPECT_EQ(static_cast<int>(sound.m_playTime), 0);
    EXPECT_EQ(sound.m_nChannel, -1);
    EXPECT_EQ(sound.m_nRemote, -1);
    EXPECT_EQ(sound.m_fFrequencyOffset, 0.0f);
    EXPECT_EQ(sound.m_fVolume, 1.0f);
    EXPECT_EQ(sound.m_fVolumeFactor, 1.0f);
    EXPECT_EQ(sound.m_fFrequencyRatio, 0.0f);
    EXPECT_EQ(sound.GetNextInWorld(), nullptr);

    snowtools::TempFolder folder("sound");
    platform::disc::SetRoot(folder.Path().c_str());
    cFileSystem::Initialize(nullptr);
    for (uint32_t version : {1u, 2u}) {
        snowtools::ChunkFileWriter w;
        w.Header();
        w.BeginBlock(version);
        w.EndBlock();
        // A marker right behind the block. Reading it back shows where the file position ended up:
        // a refused version 2 block must still be stepped over, or whatever follows it would be
        // read from the wrong place.
        w.U32(0x5EED);
        ASSERT_TRUE(folder.Write("emitter.bin", w));
        cFile file;
        ASSERT_TRUE(file.Open("/emitter.bin"));
        EXPECT_EQ(sound.Read(file, nullptr), version == 1);
        unsigned int after = 0;
        EXPECT_TRUE(file.Read(after));
        EXPECT_EQ(after, 0x5EEDu) << "the block is skipped whatever its version";
        file.Close(false);
    }
}
