#pragma once
// The statement that plays or stops a sound without a place in the world, with a fade and a pitch in
// semitones, or stops a whole audio group.

#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/selectors/gcDesiredObjectT.h"
#include "game/script/selectors/gcDesiredValue.h"

class gcDoPlay2dSound : public gcRecordFrame<gcDoPlay2dSound, gcAction>
{
    SNOW_TYPE(gcDoPlay2dSound)
public:
    static constexpr unsigned int kVersion = 9;
    static constexpr unsigned int kLowestVersion = 8;
    // The frequency ratio of one semitone.
    static constexpr float kSemitone = 1.0594631f;

    // Stored in script data; other codes do nothing.
    enum eOperation : int
    {
        kPlay = 0,
        kStopSound = 1,
        kStopGroup = 2,
    };

    // Operation 0, a selector of a stored null handle, empty fade and pitch, the 2-D sound group.
    explicit gcDoPlay2dSound(cBase* owner);
    gcDoPlay2dSound(const gcDoPlay2dSound&) = delete;
    // Every field; the selector and the values deep.
    gcDoPlay2dSound& operator=(const gcDoPlay2dSound&) = default;

    // The record frame: operation, the sound selector's own record, fade, group, pitch (version 9).
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the selector and the two values.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: for a play, the time one pass of the sound takes at its pitch (seconds); else 0.0.
    // The fade is evaluated for every operation.
    float Evaluate() const override;

    int m_nOperation = kPlay;
    gcDesiredSoundData m_sound;
    // Seconds.
    gcDesiredValue m_fade;
    // An eAudio::eGroup; groups outside the audio system's stop nothing.
    int m_nGroup;
    // Semitones.
    gcDesiredValue m_pitch;

    // Sounds the statement started, and the last one's frequency ratio and result, for the program's report.
    static inline int s_nPlayed = 0;
    static inline float s_fLastRatio = 0.0f;
    static inline float s_fLastSeconds = 0.0f;
};
