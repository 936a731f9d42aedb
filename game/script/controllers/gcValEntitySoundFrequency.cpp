/*
 * Reads and sets the frequency offset or the volume of the sound in one of an entity's slots. Both
 * directions find the sound through GetSlot, and ToOffset and ToSemitones convert between the
 * scripts' semitones and the stored ratio. Volume takes precedence: with bVolume set, bSemitones
 * has no effect.
 */
#include "game/script/controllers/gcValEntitySoundFrequency.h"

#include "engine/platform/audio/eSound.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcExpression.h"

#include <cmath>

GC_DEFINE_GAME_TYPE(gcValEntitySoundFrequency, 482)

namespace {

// The twelfth root of two as the single-precision constant the data was tuned with, used as a double.
constexpr double kSemitone = static_cast<double>(1.0594631f);

} // namespace

bool gcValEntitySoundFrequency::ReadFields(cReadBlock& block, cMemPool*)
{
    entity.Read(block);
    slot.Read(block);
    if (block.GetVersion() >= 2) {
        block.Read(bVolume);
    }
    if (block.GetVersion() >= 3) {
        block.Read(bSemitones);
        block.Read(bRamp);
    }
    return true;
}

void gcValEntitySoundFrequency::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&entity, flags, this, visit, context, mode);
    slot.VisitReferences(flags, this, visit, context, mode);
}

float gcValEntitySoundFrequency::ToOffset(float semitones)
{
    // 0 semitones give 1.0, 12 give about 2.0 and -12 about 0.5.
    return static_cast<float>(std::pow(kSemitone, static_cast<double>(semitones)));
}

float gcValEntitySoundFrequency::ToSemitones(float offset)
{
    // Worked out once, on the first call, to about 17.31; an offset of 2.0 then gives about 12
    // semitones.
    static const float k = 1.0f / static_cast<float>(std::log(kSemitone));
    return k * static_cast<float>(std::log(static_cast<double>(offset)));
}

eSound* gcValEntitySoundFrequency::GetSlot(const gcEntity& e) const
{
    // The slot value is evaluated before the activity test, so its expression runs even for an
    // inactive entity.
    const int index = slot.EvaluateToInt();
    return e.IsActive() ? e.GetSound(index) : nullptr;
}

float gcValEntitySoundFrequency::Compute() const
{
    const gcEntity* e = entity.Get(true);
    if (e == nullptr) {
        return 0.0f;
    }
    const eSound* sound = GetSlot(*e);
    if (bVolume) {
        return sound != nullptr ? sound->m_fVolume : 0.0f;
    }
    const float offset = sound != nullptr ? sound->m_fFrequencyOffset : 0.0f;
    return bSemitones ? ToSemitones(offset) : offset;
}

void gcValEntitySoundFrequency::Set(float x)
{
    gcEntity* e = entity.Get(true);
    if (e == nullptr || !e->IsLocallyControlled()) {
        return;
    }
    const unsigned int ramp = bVolume ? eSound::kFlagSmoothVolume : eSound::kFlagSmoothOffset;
    // The power comes before the slot value, as the data expects its evaluations in that order.
    const float stored = bVolume || !bSemitones ? x : ToOffset(x);
    eSound* sound = GetSlot(*e);
    if (sound == nullptr) {
        return;
    }
    if (bVolume) {
        sound->m_fVolume = stored;
    } else {
        sound->m_fFrequencyOffset = stored;
    }
    // The ramp bit goes into exactly one of the two arguments, so a set without a ramp also clears
    // a bit left by an earlier one.
    sound->SetSoundFlagsOnOff(bRamp ? ramp : 0u, bRamp ? 0u : ramp);
}
