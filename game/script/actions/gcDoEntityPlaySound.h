#pragma once
// The entity sound statement: plays one of several sounds, at a drawn volume and pitch, in a sound slot of an
// entity, or stops the slot.

#include "core/containers/cBaseArray.h"
#include "game/script/actions/gcEntityActionFrame.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredObjectT.h"

// Plays on any entity, except that a slot whose configuration plays only where the entity is controlled is
// left alone elsewhere.
class gcDoEntityPlaySound : public gcEntityActionFrame<gcDoEntityPlaySound>
{
    SNOW_TYPE(gcDoEntityPlaySound)
public:
    static constexpr gcEntityActionRow kRow = Row(335);
    // A draw taken unsigned times this (just below 2^-32) lies in [0, 1).
    static constexpr float kDrawScale = 2.328306e-10f;
    // The single-precision twelfth root of 2: one semitone.
    static constexpr double kSemitone = static_cast<double>(1.0594631f);
    // The template's slot configuration flag: the slot plays only on the machine controlling the entity.
    static constexpr unsigned short kLocalOnlySlot = 0x1;

    // Slot value empty, the selector as made, no sounds, no ranges, play, no controller speaker.
    using gcEntityActionFrame::gcEntityActionFrame;
    gcDoEntityPlaySound(const gcDoEntityPlaySound&) = delete;
    // The flag bits, the selector, deep copies of the sounds and values, the two flags.
    gcDoEntityPlaySound& operator=(const gcDoEntityPlaySound&) = default;

    // Own block versions 3 to 5: the statement blocks, the slot value, the selector; in version 3 one sound
    // selector record, from version 4 the sound array and the four range values; the stop byte; in version 5
    // the speaker byte and the controller value. A sound count the block cannot hold is damage: the rest is
    // skipped and the read gives false.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The selector, each sound selector, then the values.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: the drawn sound's length in seconds divided by the pitch factor, whether or not the slot
    // played it (an unknown slot or a controller outside 0-3 plays nothing); 0.0 for a missing entity, a
    // local-only slot of an entity controlled elsewhere, a stop, or no sound drawn.
    float Evaluate() const override;

    // One draw of the game's generator taken as a number in [0, 1).
    static float Draw();
    // The index a draw r picks among n sounds: never n, whatever r.
    static int PickIndex(float r, int n);
    // The pitch factor of a number of semitones, in single precision.
    static float GetPitchFactor(float semitones);

    gcDesiredValue soundSlot{this};
    gcDesiredEntity entity{this};
    cBaseArrayT<gcDesiredSoundData*> sounds{this};
    gcDesiredValue lowestVolume{this};
    gcDesiredValue highestVolume{this};
    gcDesiredValue lowestPitch{this};
    gcDesiredValue highestPitch{this};
    bool bStop = false;
    bool bUseControllerSpeaker = false;
    gcDesiredValue controller{this};

    // Sounds started and the sum of their results since start-up, for the program's report.
    static int s_nPlayed;
    static float s_fPlayedSeconds;

private:
    // A value from one or two bounds: none gives fallback, one its value, two a draw between them.
    static float GetRange(const gcDesiredValue& lowest, const gcDesiredValue& highest, float fallback);
};
