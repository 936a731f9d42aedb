/*
 * Reads and writes one game setting on behalf of scripts. Compute and Set follow the same path:
 * ChooseProfile finds the profile, VolumeGroup catches the audio volumes, and a switch handles the
 * rest. Without a profile both stop early, even for settings such as the time scale that do not
 * belong to one. Volumes, rumble, time scale and movie volume live in engine globals, while
 * variables and the changed state live in the profile. A setting added to one switch usually needs
 * its counterpart in the other.
 */
#include "game/script/saves/gcValGameSetting.h"

#include "core/objects/eConfigBase.h"
#include "core/system/cSaturate.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/media/eMovie.h"
#include "game/core/gcConfig.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/core/gcTruncateToInt.h"
#include "net/gcNetGame.h"

#include <cmath>

GC_DEFINE_GAME_TYPE(gcValGameSetting, 436)

namespace {

// The audio group each volume setting names; -1 for the others.
int VolumeGroup(int setting)
{
    switch (setting) {
    case gcValGameSetting::kMusicVolume:
        return eAudio::kGroupMusic;
    case gcValGameSetting::kWorldVolume:
        return eAudio::kGroupWorld;
    case gcValGameSetting::kVoiceOverVolume:
        return eAudio::kGroupVoiceOver;
    case gcValGameSetting::k2DVolume:
        return eAudio::kGroup2D;
    default:
        return -1;
    }
}

// The remote channel of the player at a profile's position; -1 when the position has no player record
// or the player no remote (the list may hold more profiles than there are players).
int RumbleChannel(int position)
{
    if (gcPlayer::s_players == nullptr || !gcExpressionFrame::InRange(position, gcPlayer::kMaxPlayers)) {
        return -1;
    }
    const int channel = gcPlayer::s_players[position].GetControllerId();
    // Callers index the joystick state directly with the result, so any channel outside the
    // remotes must become -1 here.
    return gcExpressionFrame::InRange(channel, eInputJoystick::kMaxControllers) ? channel : -1;
}

float Clamp01(float x)
{
    // Written as a negated test so that NaN, for which every ordered comparison is false, also
    // becomes 0.
    if (!(x > 0.0f)) {
        return 0.0f;
    }
    return x >= 1.0f ? 1.0f : x;
}

} // namespace

bool gcValGameSetting::ReadFields(cReadBlock& block, cMemPool*)
{
    // The read order is the record's layout: profile, setting, entry, fader. A failed setting read
    // stops before the entry.
    m_profile.Read(block);
    if (!block.Read(m_nSetting)) {
        return false;
    }
    m_entry.Read(block);
    return block.Read(m_nFader);
}

void gcValGameSetting::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_profile.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(&m_entry, flags, this, visit, context, mode);
}

gcProfile* gcValGameSetting::ChooseProfile(const gcGameSettings& settings, int* position) const
{
    *position = -1;
    // The shared settings return before a position is set. It stays -1, as the shared profile has
    // no place in the list.
    if (m_nSetting == kSharedVariable || m_nSetting == kSharedChanged) {
        // The settings arrive as const, but Set writes through the returned pointer.
        return const_cast<gcProfile*>(&settings.m_globalProfile);
    }
    // During a network game every machine works on its own current profile.
    const bool networked = (gcNetGame::s_nFlags & gcNetGame::kFlagActive) != 0;
    // In a network game the profile argument is ignored and not even evaluated.
    const int index = m_profile.Get() == nullptr || networked ? settings.m_nCurrentProfile
                                                              : gcTruncateToInt(m_profile.Get()->Evaluate());
    if (!gcExpressionFrame::InRange(index, settings.m_profiles.GetSize())) {
        return nullptr;
    }
    *position = index;
    return settings.m_profiles[index];
}

float gcValGameSetting::Compute() const
{
    const gcGameSettings* settings = gcGameSettings::Get();
    int position = -1;
    const gcProfile* profile = settings != nullptr ? ChooseProfile(*settings, &position) : nullptr;
    if (profile == nullptr) {
        return 0.0f;
    }
    // Volumes are handled ahead of the switch because they need the fader as well. A fader out of
    // range reads as 0.
    if (const int group = VolumeGroup(m_nSetting); group >= 0) {
        if (!gcExpressionFrame::InRange(m_nFader, eAudioGroup::kNumFaders)) {
            return 0.0f;
        }
        return eAudio::GetGroupVolume(static_cast<eAudio::eGroup>(group), static_cast<eAudioGroup::eFader>(m_nFader));
    }
    switch (m_nSetting) {
    case kVariable:
    case kSharedVariable:
        return profile->GetVariable(m_entry.GetKey());
    case kRumble: {
        const int channel = RumbleChannel(position);
        // A position without a remote reads as rumble off.
        return channel >= 0 && eInputJoystick::s_state[channel].m_rumbleEnabled ? 1.0f : 0.0f;
    }
    case kChanged:
    case kSharedChanged:
        // The checksum is computed afresh on each read, so a variable changed and then set back
        // can read as unchanged again.
        return profile->CalcCRC() != profile->m_nSavedCRC ? 1.0f : 0.0f;
    case kNeverSaved:
        // A saved checksum of 0 stands for a profile that has not been saved.
        return profile->m_nSavedCRC == 0 ? 1.0f : 0.0f;
    case kTimeScale:
        return gcConfig::s_fUpdateTimeScale;
    case kMovieVolume:
        return eMovie::s_fVolume;
    default:
        return 0.0f;
    }
}

void gcValGameSetting::Set(float value)
{
    // Counts attempts, including those that find no settings or no profile.
    ++s_nSets;
    const gcGameSettings* settings = gcGameSettings::Get();
    int position = -1;
    gcProfile* profile = settings != nullptr ? ChooseProfile(*settings, &position) : nullptr;
    if (profile == nullptr) {
        return;
    }
    if (const int group = VolumeGroup(m_nSetting); group >= 0) {
        // A fader out of range changes nothing. A valid one takes the value held to 0 to 1, so 1.5
        // is set as 1.
        if (gcExpressionFrame::InRange(m_nFader, eAudioGroup::kNumFaders)) {
            eAudio::SetGroupVolume(static_cast<eAudio::eGroup>(group), static_cast<eAudioGroup::eFader>(m_nFader),
                                   Clamp01(value), 0);
        }
        return;
    }
    switch (m_nSetting) {
    case kVariable:
    case kSharedVariable:
        profile->SetVariable(m_entry.GetKey(), value);
        break;
    case kRumble: {
        const int channel = RumbleChannel(position);
        if (channel < 0) {
            break;
        }
        eInputJoystick::s_state[channel].m_rumbleEnabled = value != 0.0f;
        // Clearing the flag is followed by an explicit stop, to end a rumble already running on
        // that channel.
        if (value == 0.0f) {
            eInputJoystick::StopRumble(channel);
        }
        break;
    }
    case kChanged:
    case kSharedChanged:
        // The value is not looked at: writing 0 marks the profile dirty just as 1 does, and cannot
        // clear the mark.
        profile->SetDirty();
        break;
    case kTimeScale:
        // The scale and the scaled update time must change together. With an update time of 33, a
        // scale of 0.5 gives 16.5, stored as 17; results beyond the int range saturate.
        gcConfig::s_fUpdateTimeScale = value;
        // Halves round away from zero.
        gcConfig::s_updateTimeScaled =
            cTimeValue(cSaturateCast<int>(std::round(value * static_cast<float>(int(eConfigBase::s_updateTime)))));
        break;
    case kMovieVolume:
        eMovie::s_fVolume = value;
        break;
    // kNeverSaved can only be read, so a write to it ends here without effect.
    default:
        break;
    }
}
