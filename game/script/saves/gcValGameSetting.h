#pragma once
// The assignable value through which scripts read and change the player's settings: profile variables,
// the audio groups' volumes, the rumble switch of the profile's remote, the profile's saved state, the
// update time scale and the movie volume.

#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/values/gcValueFrame.h"

class gcGameSettings;
class gcProfile;

class gcValGameSetting : public gcValueFrame<gcValGameSetting, gcLValue>
{
    SNOW_TYPE(gcValGameSetting)
public:
    static constexpr unsigned int kVersion = 3;

    // The setting codes scripts store.
    enum eSetting : int
    {
        kVariable = 0,
        kMusicVolume = 1,
        kWorldVolume = 2,
        kVoiceOverVolume = 3,
        kRumble = 4,
        k2DVolume = 5,
        kChanged = 6,
        kNeverSaved = 7,
        kTimeScale = 8,
        kMovieVolume = 9,
        kSharedVariable = 10,
        kSharedChanged = 11,
    };

    // Setting 0 of the current profile, no entry, fader 0.
    explicit gcValGameSetting(cBase* owner) : gcValueFrame(owner), m_profile(this), m_entry(this) {}
    gcValGameSetting(const gcValGameSetting&) = delete;
    // The setting, a deep copy of the profile value, the entry selector and the fader.
    gcValGameSetting& operator=(const gcValGameSetting&) = default;

    // The value frame: the profile value in a nested block, the setting, the entry selector's record,
    // then the fader.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The value frame: the profile value, then the entry selector.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // The setting; 0.0 without a game or without the profile it names.
    float Compute() const;
    // gcLValue: changes the setting at once; volumes take value clamped to 0 to 1. Nothing without a
    // game or without the profile it names.
    void Set(float value) override;

    // Sets since start-up, for the program's report.
    static inline int s_nSets = 0;

    int m_nSetting = kVariable;
    gcDesiredValue m_profile;
    // The profile variable of settings 0 and 10.
    gcDesiredEnumerationEntry m_entry;
    // The audio group's fader of the volume settings.
    int m_nFader = 0;

private:
    // The profile the setting works on and its position in the list (-1 for the shared profile).
    gcProfile* ChooseProfile(const gcGameSettings& settings, int* position) const;
};
