/*
 * Loads a sound's playback options and, when the sound is held in memory, its ADPCM samples, and
 * manages the lifetime of the sample record that copies share. Read takes the options from a
 * versioned block and then hands the same file to PlatformRead, which needs the streamed option
 * already set and puts samples in the audio pool found through the reading pool. Copies share the
 * record through a holder count, so every path that drops or replaces it goes through
 * PlatformFree. The remaining code builds the path of the .wav file a named sound depends on.
 */
#include "engine/platform/audio/eSoundData.h"

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemAllocator.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cPlatform.h"
#include "core/text/cLanguage.h"
#include "core/text/cStr.h"
#include "engine/platform/audio/eAudioPlatform.h"

#include <new>

SNOW_DEFINE_ABSTRACT_TYPE(eSoundData, cObject, 38, "Sounds", "snd", cType::kFlagExternal)

const cGUID eSoundData::kAudioPoolKey(0x912D2B72u, 0xB1E8A1FAu);

namespace {

// Platform numbers below this have a directory name; a larger one, such as the ~0u used for
// "none", adds no directory to the path.
constexpr unsigned int kPlatformNameCount = 9;

} // namespace

eSoundData::eSoundData(cBase* owner) : cObject(owner) {}

eSoundData::~eSoundData()
{
    PlatformFree();
}

bool eSoundData::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 5);
    const unsigned int version = block.GetVersion();
    // A version outside 2 to 5 or a failed object part skips the rest of the block, so the file
    // stands at the next block even though the read fails.
    if (version < 2 || version > 5 || !cObject::Read(file, pool)) {
        block.Skip();
        return false;
    }
    int length = 0;
    block.Read(length);
    m_length = length;
    block.Read(m_wordA);
    block.Read(m_wordB);
    block.Read(m_fVolume);
    block.Read(m_bLoop);
    // Reads follow the order of the file, so the version checks must stay where they are. An older
    // file leaves the field as it was, which is its default in a new object.
    if (version >= 5) {
        block.Read(m_bOption);
    }
    block.Read(m_bStreamed);
    block.Read(m_fMaxDistance);
    if (version >= 4) {
        block.Read(m_fMinDistance);
    } else {
        // A maximum of 40 gives a minimum of 10; the defaults of 10 and 2.5 keep the same ratio.
        m_fMinDistance = 0.25f * m_fMaxDistance;
    }
    if (version >= 3) {
        block.Read(m_nMaxInstances);
    }
    CreateData();
    // A missing or damaged platform block costs only the samples; the file still ends at this block's end.
    PlatformRead(file, pool);
    block.Finish();
    return true;
}

void eSoundData::PlatformRead(cFile& file, cMemPool* pool)
{
    // Sample memory outlives the scoped block of the load that reads it.
    cMemBlockSuspend suspend(pool);
    cReadBlock block(file, 1);
    const unsigned int version = block.GetVersion();
    if (version == 0 || version == cReadBlock::kBadVersion) {
        block.Skip();
        return;
    }
    bool present = false;
    block.Read(present);
    if (!present) {
        block.Skip();
        return;
    }
    // A sound read over again lets go of its earlier samples first.
    PlatformFree();
    void* value = nullptr;
    cMemPool* audioPool = nullptr;
    // The audio pool is not passed in: the reading pool stores a pointer to it under this key.
    if (pool != nullptr && pool->GetValue(kAudioPoolKey, &value)) {
        audioPool = static_cast<cMemPool*>(value);
    }
    // Without an audio pool the sound has nowhere to keep samples.
    void* memory = audioPool != nullptr ? audioPool->GetAllocator()->Malloc(sizeof(eSoundDataPlatform),
                                                                            kMemMinAlignment, "eSoundData", __LINE__)
                                        : nullptr;
    if (memory == nullptr) {
        block.Skip();
        return;
    }
    // The braces zero the record, so its sample pointer is null until the end of this method. Each
    // early return below therefore leaves a valid record for which HasSamples is false.
    m_pPlatformData = new (memory) eSoundDataPlatform{};
    m_pPlatformData->m_nHolders = 1;
    if (m_bStreamed) {
        block.Skip();
        return;
    }
    // The words are sixteen coefficients, then gain, predictor scale and the two history samples.
    unsigned short words[20] = {};
    for (unsigned short& word : words) {
        block.Read(word);
    }
    AXPBADPCM& adpcm = m_pPlatformData->m_adpcm;
    // The coefficients are stored as eight pairs: pair 3 comes from words 6 and 7.
    for (int i = 0; i < 8; ++i) {
        adpcm.a[i][0] = words[2 * i];
        adpcm.a[i][1] = words[2 * i + 1];
    }
    adpcm.gain = words[16];
    adpcm.pred_scale = words[17];
    adpcm.yn1 = words[18];
    adpcm.yn2 = words[19];
    unsigned int size = 0;
    unsigned int end = 0;
    block.Read(size);
    block.Read(end);
    // The end is a nibble offset into the samples: 0, or one past what the buffer holds, names none.
    // Samples the block cannot hold are not there to read.
    const unsigned int position = file.GetCurrentPos();
    // Comparing before subtracting keeps the unsigned result from wrapping to a huge size once the
    // position is past the block's end.
    const unsigned int left = position <= block.GetEnd() ? block.GetEnd() - position : 0;
    // One byte holds two nibbles, so 100 bytes allow an end of up to 200. The 64-bit product keeps
    // a large size from wrapping.
    if (end == 0 || end > 2ull * size || size > left) {
        block.Skip();
        return;
    }
    void* samples = audioPool->GetAllocator()->Malloc(size, 32, "eSoundData", __LINE__);
    // The voices address samples in nibbles through the platform's conversion (its stream buffers use it too),
    // and the platform plays what sound data holds: the two call each other.
    const std::uint32_t start = eAudioPlatform::NibbleAddress(samples);
    if (samples == nullptr || start == 0) {
        cPoolDelete(samples);
        block.Skip();
        return;
    }
    // The record is filled only after every check has passed, so it never names a buffer that was
    // rejected.
    m_pPlatformData->m_pSamples = samples;
    m_pPlatformData->m_size = size;
    m_pPlatformData->m_startAddress = start;
    // The file's end counts from the first sample, so it is moved by the start: start 0x2000 and
    // end 200 give 0x20C8.
    m_pPlatformData->m_endAddress = end + start;
    if (size != 0) {
        file.Read(samples, size);
    }
    block.Skip();
}

void eSoundData::PlatformFree()
{
    // The member is cleared before the count drops, so a second call on the same object does
    // nothing and cannot release another holder's share.
    eSoundDataPlatform* record = m_pPlatformData;
    m_pPlatformData = nullptr;
    if (record == nullptr || --record->m_nHolders > 0) {
        return;
    }
    cPoolDelete(record->m_pSamples);
    // The record was built by placement new in pool memory, so its destructor is called by hand
    // before the memory goes back. The samples go first because the record holds their only
    // pointer.
    record->~eSoundDataPlatform();
    cPoolDelete(record);
}

void eSoundData::SharePlatformData(const eSoundData& source)
{
    // This also covers a sound sharing with itself: without it, a sole holder would free the
    // record and then take up the dead pointer.
    if (source.m_pPlatformData == m_pPlatformData) {
        return;
    }
    PlatformFree();
    m_pPlatformData = source.m_pPlatformData;
    if (m_pPlatformData != nullptr) {
        ++m_pPlatformData->m_nHolders;
    }
}

void eSoundData::CopySoundFields(const eSoundData& source)
{
    // The cObject part is not copied here; the caller does that. A new option field has to be
    // added to this list or copies will lack it.
    m_wordA = source.m_wordA;
    m_wordB = source.m_wordB;
    m_fVolume = source.m_fVolume;
    m_bLoop = source.m_bLoop;
    m_bOption = source.m_bOption;
    m_bStreamed = source.m_bStreamed;
    m_fMaxDistance = source.m_fMaxDistance;
    m_fMinDistance = source.m_fMinDistance;
    m_nMaxInstances = source.m_nMaxInstances;
    m_length = source.m_length;
    SharePlatformData(source);
}

void eSoundData::CreateData() {}

bool eSoundData::IsVoiceOver() const
{
    return false;
}

cFilename eSoundData::GetRelativeFilename(unsigned int platform, int language) const
{
    if (GetName().IsEmpty()) {
        return cFilename();
    }
    cStr path("%s/", "WAVs");
    // A negative language leaves its directory out. With neither directory, a sound named "door"
    // gives "WAVs/door.wav".
    if (language >= 0 && language < cLanguage::kNumLanguages) {
        path.Append("%s/", cLanguage::GetLanguageShortName(language));
    }
    if (platform < kPlatformNameCount) {
        path.Append("%s/", cObject::GetPlatformName(static_cast<int>(platform)));
    }
    path.Append("%s.wav", GetName().Get());
    return cFilename("%s", path.c_str());
}

void eSoundData::GetExternalDependency(int, cFilename* out) const
{
    // The values -1 and ~0u lie outside the ranges GetRelativeFilename accepts, so an unflagged
    // sound gets no language or platform directory.
    const int language =
        HasFlags(kFlagLocalized) ? cLanguage::GetSupportedVoiceLanguage(cLanguage::s_languages[0]) : -1;
    const unsigned int platform = HasFlags(kFlagPlatform) ? static_cast<unsigned int>(cGetCurrentPlatform()) : ~0u;
    *out = GetRelativeFilename(platform, language);
}

int eSoundData::GetNumExternalDependencies() const
{
    return GetName().IsEmpty() ? 0 : 1;
}
