/*
 * Plays one sound, picked at random from a list, in a sound slot of an entity, or stops that slot.
 * ReadFields brings an older single-sound block into the same list the newer versions fill, so
 * Evaluate has one path for all of them. Evaluate checks the target and the slot, handles a stop,
 * then picks the sound, draws volume and pitch from their ranges and returns the playing time in
 * seconds. Each sound played is also added to totals shared by all these statements.
 */
#include "game/script/actions/gcDoEntityPlaySound.h"

#include "core/system/cRand.h"
#include "core/system/cSaturate.h"
#include "engine/platform/audio/eSoundData.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntitySoundConfig.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/core/gcExpressionFrame.h"

#include <cmath>

GC_DEFINE_GAME_TYPE(gcDoEntityPlaySound, 335)

int gcDoEntityPlaySound::s_nPlayed = 0;
float gcDoEntityPlaySound::s_fPlayedSeconds = 0.0f;

namespace {

// Whether slot of entity plays only where the entity is controlled.
bool IsLocalOnlySlot(const gcEntity& entity, int slot)
{
    // The slot must lie within both the entity's sounds and the template's configurations. A slot
    // outside either counts as unrestricted, so Evaluate carries on with it.
    if (!gcExpressionFrame::InRange(slot, entity.GetSoundCount())) {
        return false;
    }
    const gcEntityTemplate* tmpl = entity.GetEntityTemplate();
    if (tmpl == nullptr || !gcExpressionFrame::InRange(slot, tmpl->m_soundConfigs.GetSize())) {
        return false;
    }
    const gcEntitySoundConfig* config = tmpl->m_soundConfigs[slot];
    return config != nullptr && (config->m_nFlags & gcDoEntityPlaySound::kLocalOnlySlot) != 0;
}

} // namespace

bool gcDoEntityPlaySound::ReadFields(cReadBlock& block, cMemPool* pool)
{
    const unsigned int version = block.GetVersion();
    soundSlot.Read(block);
    entity.Read(block);
    // This version stores no volume or pitch, so those values stay as they were; when empty they
    // give volume 1.0 and 0 semitones.
    if (version == 3) {
        // One sound, named by the handle its record holds.
        if (sounds.SetSize(0) && sounds.SetSize(1)) {
            // Allocated from the pool this statement lives in, not from the pool argument. If that
            // fails the list keeps one null entry, which Evaluate treats as no sound.
            sounds[0] = new (cMemPool::GetPoolFromPtr(this)) gcDesiredSoundData(this);
            if (sounds[0] != nullptr) {
                sounds[0]->m_record.nPrimary = gcDesiredObjectHelper::kHandle;
                sounds[0]->Read(block.GetFile(), pool);
            }
        }
    } else {
        if (!gcExpressionFrame::ReadArray(block, sounds)) {
            return false;
        }
        lowestVolume.Read(block);
        highestVolume.Read(block);
        lowestPitch.Read(block);
        highestPitch.Read(block);
    }
    block.Read(bStop);
    if (version >= 5) {
        block.Read(bUseControllerSpeaker);
        controller.Read(block);
    }
    return true;
}

void gcDoEntityPlaySound::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitChildren(flags, visit, context, mode, {&entity});
    for (int i = 0; i < sounds.GetSize(); ++i) {
        gcVisitChild(sounds[i], flags, this, visit, context, mode);
    }
    VisitChildren(flags, visit, context, mode, {},
                  {&soundSlot, &lowestVolume, &highestVolume, &lowestPitch, &highestPitch, &controller});
}

float gcDoEntityPlaySound::Draw()
{
    return static_cast<float>(cRand()) * kDrawScale;
}

int gcDoEntityPlaySound::PickIndex(float r, int n)
{
    const int index = cSaturateCast<int>(static_cast<double>(static_cast<float>(n) * r));
    // Keeps the result in 0 to n - 1: with n = 4, r = 0.5 gives 2, while r = 1.0 gives 4 and is
    // cut to 3. Needs n of at least 1, since n = 0 would give -1; Evaluate leaves early on an
    // empty list.
    return index < n - 1 ? (index > 0 ? index : 0) : n - 1;
}

float gcDoEntityPlaySound::GetPitchFactor(float semitones)
{
    // Zero semitones gives a factor of 1.0, which leaves the sound's length unchanged in Evaluate.
    return static_cast<float>(std::pow(kSemitone, static_cast<double>(semitones)));
}

float gcDoEntityPlaySound::GetRange(const gcDesiredValue& lowest, const gcDesiredValue& highest, float fallback)
{
    // The lowest value decides whether there is a range at all: a highest value given alone is
    // ignored.
    if (!IsGiven(lowest)) {
        return fallback;
    }
    float lo = GetFloat(lowest);
    if (!IsGiven(highest)) {
        return lo;
    }
    float hi = GetFloat(highest);
    // Bounds entered the wrong way round still work: lowest 1.0 and highest 0.5 are swapped, and a
    // draw of 0.5 gives 0.75.
    if (hi < lo) {
        const float swap = lo;
        lo = hi;
        hi = swap;
    }
    return lo + (hi - lo) * Draw();
}

float gcDoEntityPlaySound::Evaluate() const
{
    gcEntity* target = entity.Get(true);
    if (target == nullptr) {
        return kMissing;
    }
    const int slot = GetInt(soundSlot);
    // Comes ahead of the stop, so a local-only slot is neither played nor stopped where the entity
    // is not controlled.
    if (!target->IsLocallyControlled() && IsLocalOnlySlot(*target, slot)) {
        return kMissing;
    }
    // Handled before the list is looked at, so a stop needs no sounds. It has no playing time to
    // report and returns kMissing.
    if (bStop) {
        target->StopSound(slot);
        return kMissing;
    }
    const int n = sounds.GetSize();
    if (n <= 0) {
        return kMissing;
    }
    const gcDesiredSoundData* selector = sounds[PickIndex(Draw(), n)];
    // A null entry or a selector without sound data ends the statement; no second pick is made.
    eSoundData* data = selector != nullptr ? selector->Get(true) : nullptr;
    if (data == nullptr) {
        return kMissing;
    }
    float volume = GetRange(lowestVolume, highestVolume, 1.0f);
    // Limits the volume to 0 through 1. A NaN fails the first comparison and becomes 0.
    volume = volume > 0.0f ? (volume < 1.0f ? volume : 1.0f) : 0.0f;
    const float pitch = GetPitchFactor(GetRange(lowestPitch, highestPitch, 0.0f));
    // Saturated first: a wrapped index would name a speaker the value did not.
    const short speaker =
        bUseControllerSpeaker ? cSaturateCast<short>(static_cast<double>(GetInt(controller))) : short(-1);
    target->PlaySound(slot, cHandleT<eSoundData>(data), volume, pitch, 0, bUseControllerSpeaker, speaker);
    // The length is in ticks and shrinks as the pitch factor grows: 120 ticks at a factor of 2.0
    // last 60 ticks, then converted to seconds.
    const float seconds =
        1.0f / pitch * static_cast<float>(static_cast<int>(data->m_length)) * cTimeValue::SECONDS_PER_TICK;
    ++s_nPlayed;
    s_fPlayedSeconds += seconds;
    return seconds;
}
