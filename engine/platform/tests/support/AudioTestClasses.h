#pragma once
// Resource classes and a sound bank for the audio tests, benchmark and fuzz targets: a voice-over
// sound (722: the benchmark and the fuzz targets link the game layer, which registers its own
// voice-over class under 354) and a factory (720) with a group of sounds and one of voice-overs (721).

#include "core/objects/cFactory.h"
#include "core/objects/cGroup.h"
#include "core/memory/cMemPool.h"
#include "engine/platform/audio/eSoundData.h"

#include <string>

// A sound that plays in the voice-over group ("VoiceOvers", "vo").
class tVoiceOver : public eSoundData
{
    SNOW_TYPE(tVoiceOver)
public:
    explicit tVoiceOver(cBase* owner) : eSoundData(owner) {}
    // cBase: a block of version 2 around the sound data's, as a sound resource's.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    bool IsVoiceOver() const override { return true; }
};

class tVoiceOverGroup : public cGroupT<tVoiceOver>
{
    SNOW_TYPE(tVoiceOverGroup)
public:
    using cGroupT::cGroupT;
};

// A factory with the sound group and the voice-over group.
class tSoundFactory : public cFactory
{
    SNOW_TYPE(tSoundFactory)
public:
    enum
    {
        kSoundSlot = 0,
        kVoiceOverSlot = 1,
        kSlots = 2,
    };

    explicit tSoundFactory(cBase* owner);
    ~tSoundFactory() override;
    void AssignCopy(const cBase*) override {}
    cGroup** GetGroups(int* count) override;

    cGroup* m_groups[kSlots] = {};
};

// A sound factory in a pool of its own, whose companion audio pool is registered under the audio
// key. Sounds load from the disc folder the caller has set up.
class tSoundBank
{
public:
    explicit tSoundBank(const char* name = "SoundBank", unsigned int poolSize = 0x40000,
                        unsigned int audioPoolSize = 0x100000);
    ~tSoundBank();
    tSoundBank(const tSoundBank&) = delete;
    tSoundBank& operator=(const tSoundBank&) = delete;

    // Loads the sound resource of guid from its own file; null when it did not load.
    eSoundData* Load(const cGUID& guid);
    // The same for a voice-over.
    eSoundData* LoadVoiceOver(const cGUID& guid) { return LoadAs(tVoiceOver::Type(), guid); }
    eSoundData* LoadAs(const cType* type, const cGUID& guid);

    // Disc paths, relative to the disc folder, of a sound's own file and of its stream.
    static std::string SoundPath(const cGUID& guid);
    static std::string MusPath(const cGUID& guid);

    cDynamicMemPool* m_pPool = nullptr;
    cDynamicMemPool* m_pAudioPool = nullptr;
    tSoundFactory* m_pFactory = nullptr;
};
