// The entity's animation transition step, its frame events and the rumble of its template.

#include "core/system/cRand.h"
#include "engine/model/eModelAnimationState.h"
#include "engine/platform/input/eInputJoystick.h"
#include "game/cinematic/gcCamera.h"
#include "game/entity/animation/gcAnimationEvents.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/templates/gcEntitySoundConfig.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValue.h"
#include "game/script/definitions/gcStateInfo.h"

#include <bit>

namespace {

// The system messages a completed clip sends: its completion, then the end of an attack chain.
constexpr auto kMsgAnimationCompleted = static_cast<gcStateMessages::gcSystemMessage>(14);
constexpr auto kMsgAttackChainEnded = static_cast<gcStateMessages::gcSystemMessage>(15);

// Just below 2^-32, so that a 32-bit draw times it stays below 1.
const float kRandScale = std::bit_cast<float>(0x2F7FFFFDu);

// Switches one transition step carries out: configurations whose start events ask for each other would
// otherwise hold the frame for ever. A request left over waits for the next frame.
constexpr int kMaxTransitionRounds = 16;

// An animation end time of minus one second means none.
constexpr int kNoEndTime = -600;

// Runs event with the entity as the initiator.
void RunEvent(const gcEvent& event, gcEntity* entity)
{
    gcEventParams params;
    params.pObject[0] = entity;
    gcEventStackData data;
    event.Run(params, data);
}

// Sends a system message to each of the states.
void SendToStates(gcEntity* entity, gcStateInfo* states, int count, gcStateMessages::gcSystemMessage message)
{
    if (states == nullptr) {
        return;
    }
    gcEventParams params;
    params.pObject[0] = entity;
    const gcEventStackData data;
    const auto entry = gcStateMessages::GetEntry(message);
    for (int i = 0; i < count; ++i) {
        states[i].Send(entry, params, data);
    }
}

// A slot value as an integer: truncated; NaN or a value outside the integer range has no slot.
int SlotFromValue(float value)
{
    if (!(value > -2147483649.0f && value < 2147483648.0f)) {
        return -1;
    }
    return static_cast<int>(value);
}

// The clip position at which a clip that plays once counts as completed.
int CompletionPoint(const gcEntityAnimationConfig& config, const eAnimation& clip, const eModelAnimationState& state)
{
    if (!clip.m_bPartialOnly && static_cast<int>(state.m_endTime) >= 0) {
        return state.m_endTime;
    }
    long long point = clip.m_nLength;
    if ((config.m_nFlags & gcEntityAnimationConfig::kFlagCompleteAtEnd) == 0) {
        point -= static_cast<int>(eAnimation::easeOutTime);
    }
    return point < 0 ? 0 : static_cast<int>(point);
}

} // namespace

int gcEntity::UpdateAnimationState(cTimeValue dt, const gcEntityAnimationConfig*& current,
                                   const gcEntityAnimationConfig*& next, const eModelAnimationState* state,
                                   gcEntityAttackState* attack, gcStateInfo* states, int count)
{
    const eAnimation* clip = current != nullptr ? current->m_animation.Get() : nullptr;
    if (clip != nullptr && clip->m_bLooping) {
        if (next == current) {
            return 1;
        }
    } else if (clip != nullptr && state != nullptr && static_cast<int>(dt) >= 1 && !state->IsFinished()) {
        const long long point = CompletionPoint(*current, *clip, *state);
        const long long position = state->GetTime();
        if (position - static_cast<int>(dt) <= point && point <= position) {
            if (!clip->m_bPartialOnly) {
                if (gcEntityController* primary = GetPrimaryController()) {
                    primary->m_animationEndTime = kNoEndTime;
                }
            }
            if (current->m_pEvents != nullptr) {
                RunEvent(current->m_pEvents->m_onCompleted, this);
            }
            const bool local = IsLocallyControlled();
            if (local) {
                SendToStates(this, states, count, kMsgAnimationCompleted);
            }
            // An attack's clip hands over to the attack it chains to, or ends the chain.
            if (attack != nullptr && attack->m_pCurrentAttack != nullptr) {
                next = attack->HandleNextChainedAttack();
                if (local && next == nullptr) {
                    SendToStates(this, states, count, kMsgAttackChainEnded);
                }
            }
        }
    }

    if (next == nullptr) {
        return 1;
    }
    // Scripts run by the events may store another next configuration; it is taken in turn.
    for (int round = 0; next != nullptr && round < kMaxTransitionRounds; ++round) {
        if (current != nullptr && current->m_pEvents != nullptr) {
            RunEvent(current->m_pEvents->m_onStopped, this);
        }
        current = next;
        next = nullptr;
        if (attack != nullptr) {
            attack->m_pCurrentAttack = attack->m_pPendingAttack;
            attack->m_pPendingAttack = nullptr;
        }
        if (current->m_pEvents != nullptr) {
            RunEvent(current->m_pEvents->m_onStarted, this);
        }

        const int sounds = current->m_sounds.GetSize();
        if (GetSoundCount() > 0 && sounds > 0) {
            const float n = static_cast<float>(sounds);
            const float r = static_cast<float>(cRand());
            int index = static_cast<int>(n * (r * kRandScale));
            if (index > sounds - 1) {
                index = sounds - 1;
            }
            int slot = 0;
            if (current->m_pSoundSlot != nullptr) {
                gcEventParams params;
                params.pObject[0] = this;
                gcEventStackData data;
                slot = SlotFromValue(gcEvent::EvaluateInStackItem(current->m_pSoundSlot, params, data));
            }
            PlaySound(slot, current->m_sounds[index], 1.0f, 1.0f, 0, false, -1);
        }
    }
    return 0;
}

void gcEntity::ApplyAnimationUpdateEvents(const gcEntityAnimationConfig* current, const eModelAnimationState* state,
                                          cTimeValue dt)
{
    if (current == nullptr) {
        return;
    }
    if (current->m_pEvents != nullptr) {
        RunEvent(current->m_pEvents->m_onUpdated, this);
    }
    const int n = current->m_timedEvents.GetSize();
    if (state == nullptr || n == 0) {
        return;
    }
    const long long start = state->GetTime();
    const long long end = start + static_cast<int>(dt);
    const eAnimation* clip = state->m_animation.Get();
    // The part of a looping clip's frame that wrapped round to its beginning.
    const long long wrapped = clip != nullptr && clip->m_bLooping && end >= clip->m_nLength ? end - clip->m_nLength : 0;
    for (int i = 0; i < n; ++i) {
        const gcAnimationEvent* event = current->m_timedEvents[i];
        if (event == nullptr) {
            continue;
        }
        const long long t = static_cast<int>(event->m_time);
        if ((start <= t && t < end) || (0 <= t && t < wrapped)) {
            RunEvent(event->m_event, this);
        }
    }
}

void gcEntity::CalcRumble(const gcEntityRumbleConfig* configuration, const gcPlayer* player) const
{
    if (configuration == nullptr || player == nullptr) {
        return;
    }
    const int channel = player->GetControllerId();
    if (channel < 0 || channel >= eInputJoystick::kMaxControllers) {
        return;
    }
    const int elapsed = m_elapsedActiveTime;
    const int end = configuration->m_end;
    if (end != 0 && elapsed > end) {
        return;
    }
    float strength = configuration->m_fStrength;
    float shake = configuration->m_fShake;
    if (end != 0) {
        float f = static_cast<float>(static_cast<long long>(elapsed) - static_cast<int>(configuration->m_start)) /
                  static_cast<float>(end);
        f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
        strength *= 1.0f - f;
        shake *= 1.0f - f;
    }

    // Measured from the player's entity, else from its camera, else at no distance.
    float d = 0.0f;
    gcEntity* other = player->GetEntity().Get();
    gcCamera* camera = player->GetCamera();
    const mVec3 here = const_cast<gcEntity*>(this)->GetLocalToWorld().origin;
    if (other != nullptr && other->IsActive()) {
        d = here.Distance(other->GetLocalToWorld().origin);
    } else if (camera != nullptr) {
        d = here.Distance(camera->GetCamera()->m_cameraToWorld.origin);
    }
    // A falloff distance of 0 at distance 0 is full effect, not 0 / 0.
    const float falloff = configuration->m_fFalloffDistance;
    float h = 0.0f;
    if (falloff != 0.0f) {
        h = d / falloff;
    } else if (d > 0.0f) {
        h = 1.0f;
    }
    h = h < 0.0f ? 0.0f : (h > 1.0f ? 1.0f : h);
    eInputJoystick::s_state[channel].m_rumbleIntensity += strength * (1.0f - h);
    if (camera != nullptr) {
        camera->AddShake(shake * (1.0f - h));
    }
}
