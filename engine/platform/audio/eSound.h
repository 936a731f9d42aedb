#pragma once
// World sound emitters: a sound at a position in a world, played on a world channel while a
// listener is within the sound's maximum distance.

#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "engine/platform/audio/eSoundData.h"
#include "math/mVec3.h"

class eSound;
class eWorld;
class mOCS;

// How the audio layer reaches a world's emitter list. The world module lies above this one, so it
// installs the three calls when it starts; without it emitters join no list and nothing is culled.
struct eSoundWorldHooks
{
    void (*addSound)(eWorld* world, eSound* sound);
    void (*removeSound)(eWorld* world, eSound* sound);
    int (*cullSounds)(const eWorld* world, int listenerCount, const mOCS* listeners, int capacity, eSound** out);
};

// An emitter placed by its owner (an entity, a region object). The owner sets the world, position,
// sound data and ratio, switches it on, and updates it every frame so that a sound restarted after
// culling resumes where it was.
class eSound : public cBase
{
    SNOW_TYPE(eSound)
public:
    enum eFlags : unsigned short
    {
        kFlagOn = 0x1,           // in its world's emitter list
        kFlagSkipStep = 0x2,     // the next time step is skipped (set when switched on)
        kFlagSmoothVolume = 0x4, // volume changes take 75 ticks
        kFlagSmoothOffset = 0x8, // frequency-offset changes take 75 ticks
    };

    explicit eSound(cBase* owner);
    // Leaves its world's list and releases a channel it still holds.
    ~eSound() override;

    // cBase: one block of version 1 with no fields.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then its sound data.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: every field of an emitter source, world and channel included; the world list's links
    // stay the copy's own.
    void AssignCopy(const cBase* source) override;

    // Sets and clears flags; switching on needs resolvable sound data and joins the world's list,
    // switching off leaves it and clears the frequency offset.
    void SetSoundFlagsOnOff(unsigned int on, unsigned int off);
    // Starts the sound on a world channel when it has none and its start delay is over.
    void Play();
    // Releases its channel at once.
    void Stop();
    // Counts down the start delay, then advances the play time (neither in the step after switching on),
    // and passes offset and volume on.
    void Update(cTimeValue dt);

    bool IsOn() const { return (m_flags & kFlagOn) != 0; }
    unsigned short GetFlags() const { return m_flags; }
    eSound* GetNextInWorld() const { return m_pNextInWorld; }
    eSound* GetPrevInWorld() const { return m_pPrevInWorld; }
    void SetWorldLinks(eSound* previous, eSound* next)
    {
        m_pPrevInWorld = previous;
        m_pNextInWorld = next;
    }

    static eSoundWorldHooks s_worldHooks;

    eWorld* m_pWorld = nullptr;
    // Copied, not interpreted.
    short m_nReserved = -1;
    mVec3 m_position{0.0f, 0.0f, 0.0f};
    // Time since the emitter was switched on.
    cTimeValue m_playTime = 0;
    // What is left of the wait before the sound starts, counted down by Update while the emitter is on.
    cTimeValue m_startDelay = 0;
    cHandleT<eSoundData> m_soundData;
    // Channel playing it, -1 for none.
    short m_nChannel = -1;
    // Wii Remote speaker to use, -1 for none.
    short m_nRemote = -1;
    float m_fFrequencyOffset = 0.0f;
    // The channel's volume scale.
    float m_fVolume = 1.0f;
    // Set by the owner; multiplies the channel volume.
    float m_fVolumeFactor = 1.0f;
    // Passed to PlaySound; the owner sets it (1.0 plays at the recorded rate).
    float m_fFrequencyRatio = 0.0f;

    // Kept by the world's emitter list (a ring: both null when the emitter is in no list).
    eSound* m_pNextInWorld = nullptr;
    eSound* m_pPrevInWorld = nullptr;

private:
    unsigned short m_flags = 0;
};
