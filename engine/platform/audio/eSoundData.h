#pragma once
// Sound resources: the playback options of one sound and, for a sound held in memory, its DSP ADPCM
// samples in the audio pool.

#include "core/files/cFilename.h"
#include "core/objects/cObject.h"
#include "core/system/cTimeValue.h"
#include "platform/audio/AX.h"

#include <cstdint>

class cFile;
class cMemPool;

// The platform's sample record of a sound: one allocation from the audio pool, shared by the copies
// of a sound and freed by the last of them.
struct eSoundDataPlatform
{
    // The sample buffer (32-byte aligned); null when none.
    void* m_pSamples;
    // ADPCM nibble addresses of the first sample frame (twice the buffer's physical address) and
    // of the end.
    std::uint32_t m_startAddress;
    std::uint32_t m_endAddress;
    // Sample bytes.
    std::uint32_t m_size;
    AXPBADPCM m_adpcm;
    // Sound objects holding the record.
    int m_nHolders;
};

// Base of every sound resource ("Sounds", "snd"); not creatable itself. A streamed sound keeps only
// its options: its samples come from a .mus file through the streamer.
class eSoundData : public cObject
{
    SNOW_TYPE(eSoundData)
public:
    // The key under which a pool names its companion audio pool, where sample data goes.
    static const cGUID kAudioPoolKey;

    explicit eSoundData(cBase* owner);
    // Frees the platform samples (when this was their last holder).
    ~eSoundData() override;

    // cBase: one block of versions 2 to 5: the object part, length, two words, volume, loop, the
    // option byte (version 5), streamed, maximum distance, minimum distance (version 4; before it a
    // quarter of the maximum), maximum instances (version 3); then the platform block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cObject: the voice-over sample path, language and platform directories as the object's flags ask.
    void GetExternalDependency(int index, cFilename* out) const override;
    // cObject: 1 for a named sound, else 0.
    int GetNumExternalDependencies() const override;

    // Called after the fields are read, before the platform block; nothing here.
    virtual void CreateData();
    // Whether the sound plays in the voice-over group; false here.
    virtual bool IsVoiceOver() const;

    // Reads the platform block into the audio pool that the reading pool names, outside any loading
    // block: the sample record and, for a sound in memory, its samples.
    void PlatformRead(cFile& file, cMemPool* pool);
    // Lets go of the sample record; the last holder frees the samples and the record.
    void PlatformFree();
    // Shares source's sample record (after letting go of its own).
    void SharePlatformData(const eSoundData& source);

    using cObject::GetRelativeFilename;
    // "WAVs/", then the language's short name (below 12), the platform's name (below 9) and the
    // resource's name with ".wav"; empty for an unnamed sound.
    cFilename GetRelativeFilename(unsigned int platform, int language) const;

    // Whether the samples are in memory (record and buffer present).
    bool HasSamples() const { return m_pPlatformData != nullptr && m_pPlatformData->m_pSamples != nullptr; }
    const eSoundDataPlatform* GetPlatformData() const { return m_pPlatformData; }

    unsigned int m_wordA = 0;
    unsigned int m_wordB = 0;
    float m_fVolume = 1.0f;
    bool m_bLoop = false;
    bool m_bOption = false;
    bool m_bStreamed = false;
    float m_fMaxDistance = 10.0f;
    float m_fMinDistance = 2.5f;
    unsigned char m_nMaxInstances = 0;
    // Duration at the recorded rate.
    cTimeValue m_length = 0;

protected:
    // Copies the fields above and shares the sample record.
    void CopySoundFields(const eSoundData& source);

    eSoundDataPlatform* m_pPlatformData = nullptr;
};
