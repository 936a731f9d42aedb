#pragma once
// The value that reads and sets the pitch, or the volume, of the sound an entity plays in one of its sound slots.

#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/values/gcValueFrame.h"

class eSound;
class gcEntity;

// By default the slot's frequency offset in semitones (offset = 1.0594631 to the power of the semitones), set
// with the audio system's ramp; a record may ask for the raw offset, no ramp, or the volume instead. Scripts
// were tuned to the stored form, so an unused slot reads as ln(0): negative infinity.
class gcValEntitySoundFrequency : public gcValueFrame<gcValEntitySoundFrequency, gcLValue>
{
    SNOW_TYPE(gcValEntitySoundFrequency)
public:
    static constexpr unsigned int kVersion = 3;
    static constexpr unsigned int kLowestVersion = 1;

    // The initiator, slot 0, the frequency offset in semitones with the ramp.
    explicit gcValEntitySoundFrequency(cBase* owner) : gcValueFrame(owner), entity(this), slot(this) {}
    gcValEntitySoundFrequency(const gcValEntitySoundFrequency&) = delete;
    // The selector, a deep copy of the slot value and the three flags.
    gcValEntitySoundFrequency& operator=(const gcValEntitySoundFrequency&) = default;

    // The entity selector and the slot value; from version 2 the volume byte, in version 3 the semitone and
    // ramp bytes. What an older record lacks keeps its default.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The entity selector, then the slot value.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // The volume (0.0 without a usable slot), or the offset (0.0 without a usable slot) in semitones or raw;
    // 0.0 without an entity.
    float Compute() const;
    // gcLValue: stores the volume, or the offset (converted from semitones first), with the slot's ramp bit set
    // or cleared; nothing for an entity this machine does not control or without a usable slot.
    void Set(float x) override;

    // The stored offset for s semitones: 1.0594631^s in double precision, rounded to single.
    static float ToOffset(float semitones);
    // The semitones of a stored offset: k * ln(v), with k = 1 / ln(1.0594631) in single precision.
    static float ToSemitones(float offset);

    gcDesiredEntity entity;
    gcDesiredValue slot;
    bool bVolume = false;
    bool bSemitones = true;
    bool bRamp = true;

private:
    // The emitter of the slot the slot value names when the entity is active and has one there; else null.
    eSound* GetSlot(const gcEntity& e) const;
};
