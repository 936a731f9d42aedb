// gcCamera: the record, the state stack, the blend, the per-frame motion update and the shake.

#include "game/cinematic/gcCamera.h"

#include "core/objects/eConfigBase.h"
#include "core/system/cRand.h"
#include "game/cinematic/gcCameraModes.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEventParams.h"
#include "math/mOCS.h"

gcCamera* gcCamera::s_pCurCamera = nullptr;
bool gcCamera::s_bPauseModeEnabled = false;

const gcCamera::UpdateFunc gcCamera::s_Update[kModeCount] = {
    nullptr,
    gcCameraModes::UpdateLookFromPoint,
    gcCameraModes::UpdateLookFromPointAtEntity,
    gcCameraModes::UpdateLookFromEntityNode,
    gcCameraModes::UpdateFollowFixedDirection,
    gcCameraModes::UpdateFollow,
    gcCameraModes::UpdateFollowWithAvoidance,
};

const gcCamera::SnappedFunc gcCamera::s_EntitySnapped[kModeCount] = {
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    gcCameraModes::OnEntitySnappedFollow,
    gcCameraModes::OnEntitySnappedFollowWithAvoidance,
};

namespace {

// The system messages the camera sends to the entity it belongs to.
constexpr int kMessageStateStarted = 45;
constexpr int kMessageUpdate = 46;

// Smoothstep weight of a state that blends in over blendTime ticks and has run for clock ticks.
float BlendWeight(cTimeValue clock, cTimeValue blendTime)
{
    const int c =
        static_cast<int>(clock) < static_cast<int>(blendTime) ? static_cast<int>(clock) : static_cast<int>(blendTime);
    const float t = static_cast<float>(c) / static_cast<float>(static_cast<int>(blendTime));
    if (t < 0.0f) {
        return 0.0f;
    }
    if (t >= 1.0f) {
        return 1.0f;
    }
    return 3.0f * t * t - 2.0f * t * t * t;
}

// An angle from older towards newer at w along the shorter arc, counting past +-180 in accum across frames.
float BlendAngle(float older, float newer, float w, float* accum)
{
    *accum += gcCamera::ShortestDiff(gcCamera::ShortestDiff(newer - older) - gcCamera::Wrap(*accum));
    return gcCamera::Wrap(older + w * *accum);
}

float BlendPitch(float older, float newer, float w, float* accum)
{
    *accum = newer - older;
    return gcCamera::ClampPitch(older + w * *accum);
}

// A blend result only carries the blended view (eye and final angles, or the follow orbit). Folded into the
// stack it is run again as a state, so it must reproduce that view: a fixed view at its eye, or a fixed-direction
// follow that keeps its distance and height instead of collapsing onto the entity.
void HoldMergedView(gcCamera::gcState* merged)
{
    if (merged->mode == gcCamera::kModeLookFromPoint) {
        merged->position = merged->eye;
        merged->baseAngles = merged->finalAngles;
        merged->bNearPullBack = false;
        return;
    }
    gcCamera::gcEntityFollowState& f = merged->follow;
    f.distance.target = f.distance.current;
    f.heightOffset.target = f.heightOffset.current;
    merged->lookOffset.target = merged->lookOffset.current;
}

bool IsFollowMode(int mode)
{
    return mode >= gcCamera::kModeFollowFixedDirection && mode <= gcCamera::kModeFollowWithAvoidance;
}

} // namespace

gcCamera::gcState::gcState()
{
    lookOffset.maxSpeed = 100000.0f;
}

gcCamera::gcCamera() : m_ui(nullptr, 0)
{
    Reset();
}

gcCamera::gcCamera(const gcCamera& other) : m_ui(nullptr, 0)
{
    *this = other;
}

gcCamera& gcCamera::operator=(const gcCamera& other)
{
    if (this == &other) {
        return *this;
    }
    m_eyePosition = other.m_eyePosition;
    m_viewAngles = other.m_viewAngles;
    m_nCollisionMask = other.m_nCollisionMask;
    m_nAvoidanceMask = other.m_nAvoidanceMask;
    m_fShake = other.m_fShake;
    m_fieldOfView = other.m_fieldOfView;
    m_orthoSize = other.m_orthoSize;
    m_fogStart = other.m_fogStart;
    m_fogEnd = other.m_fogEnd;
    m_fogColor = other.m_fogColor;
    m_weather = other.m_weather;
    m_ambientTint = other.m_ambientTint;
    m_bFreeLook = other.m_bFreeLook;
    m_bFlag = other.m_bFlag;
    m_bOrtho = other.m_bOrtho;
    m_bSnap = other.m_bSnap;
    m_hEntity = other.m_hEntity;
    m_nStates = other.m_nStates;
    for (int i = 0; i < kMaxStates; ++i) {
        m_states[i] = other.m_states[i];
    }
    m_camera = other.m_camera;
    // A dialog stands on one manager only: the source keeps its open and queued dialogs (a copy that
    // listed them would update them after the source freed them), and this camera's own go first.
    m_ui.CloseAllDialogs();
    m_ui.FreeQueuedDialogs();
    m_ui = other.m_ui;
    m_ui.ForgetCopiedDialogs();
    m_nNewStates = other.m_nNewStates;
    m_nCompletedBlends = other.m_nCompletedBlends;
    return *this;
}

void gcCamera::SetOrthographic(bool on)
{
    if (m_bOrtho == on) {
        return;
    }
    m_bOrtho = on;
    if (on) {
        if (!m_camera.IsOrtho()) {
            m_camera.SetOrtho(m_orthoSize.current);
        }
        return;
    }
    if (m_camera.IsOrtho()) {
        // An orthographic frustum keeps no perspective near and far: the configured ones come back.
        const eConfigBase* config = eConfigBase::s_pInstance;
        m_camera.SetFOV(m_fieldOfView.current, config != nullptr ? config->m_nearPlane : eCamera::kDefaultNear,
                        config != nullptr ? config->m_farPlane : eCamera::kDefaultFar);
    }
}

void gcCamera::Reset()
{
    const eConfigBase* config = eConfigBase::s_pInstance;
    // The fog distances come from the engine camera's own reset value, so read it before that reset.
    const float far = m_camera.m_fProjectionFar;
    const float fov = config != nullptr ? config->m_fieldOfView : eCamera::kDefaultFOV;

    gcScalarMotion* scalars[] = {&m_fieldOfView, &m_orthoSize, &m_fogStart, &m_fogEnd, &m_weather};
    for (gcScalarMotion* motion : scalars) {
        motion->accelFraction = 0.5f;
        motion->gain = 0.85f;
        motion->velocity = 0.0f;
    }
    m_fieldOfView.current = m_fieldOfView.target = fov;
    m_orthoSize.current = m_orthoSize.target = 1.0f;
    m_fogStart.current = m_fogStart.target = far;
    m_fogEnd.current = m_fogEnd.target = far;
    m_weather.current = m_weather.target = 0.0f;
    m_fogColor.accelFraction = 0.5f;
    m_fogColor.gain = 0.85f;
    m_fogColor.current = m_fogColor.target = m_fogColor.velocity = Zero();
    // The ambient tint is the script's: only its rates are reset.
    m_ambientTint.accelFraction = 0.5f;
    m_ambientTint.gain = 0.85f;

    m_nCollisionMask = 0xFFFFFFFFu;
    m_nAvoidanceMask = 0xFFFFFFFFu;
    m_fShake = 0.0f;
    m_bFreeLook = false;
    m_bFlag = false;
    m_bOrtho = false;
    m_bSnap = false;
    m_eyePosition = Zero();
    m_viewAngles = Zero();
    m_nStates = 1;
    InitializeFixedState(&m_states[0], m_eyePosition, m_viewAngles);
    m_camera.Reset();
    m_ui.Reset();
}

void gcCamera::InitializeFixedState(gcState* state, const mVec3& position, const mVec3& angles)
{
    *state = gcState();
    state->position = position;
    state->baseAngles = angles;
    state->mode = kModeLookFromPoint;
}

gcEntity* gcCamera::GetRecipient(const cHandleT<gcEntity>& fallback) const
{
    if (gcEntity* entity = m_hEntity.Get()) {
        return entity;
    }
    return fallback.Get();
}

void gcCamera::SendMessage(gcEntity* recipient, int message, float value)
{
    gcEventParams params;
    params.pObject[0] = recipient;
    params.bHandled = true;
    gcEventStackData data;
    data.fArg[0] = value;
    recipient->Send(true, gcEntity::kStateMachineFirst, static_cast<gcStateMessages::gcSystemMessage>(message), params,
                    data);
}

gcCamera::gcState& gcCamera::NewState(gcMode mode, cTimeValue blendTime, cHandleT<gcEntity> entity)
{
    int slot;
    if (static_cast<int>(blendTime) <= 0) {
        m_nStates = 1;
        m_bSnap = true;
        slot = 0;
    } else if (static_cast<int>(m_states[m_nStates - 1].clock) <= 0) {
        // The top has not started yet: the newer request wins and the older target is never shown.
        slot = m_nStates - 1;
    } else if (m_nStates < kMaxStates) {
        slot = m_nStates++;
    } else {
        m_states[0] = gcState::Blend(m_states[0], m_states[1], GetNearDistance());
        HoldMergedView(&m_states[0]);
        for (int i = 2; i < kMaxStates; ++i) {
            m_states[i - 1] = m_states[i];
        }
        slot = kMaxStates - 1;
    }

    gcState& state = m_states[slot];
    state = gcState();
    state.mode = mode;
    state.blendTime = blendTime;
    state.position = m_eyePosition;
    state.baseAngles = m_viewAngles;
    state.lookOffset.SetRates(0.7f, 0.7f, 15.0f);
    gcEntityFollowState& follow = state.follow;
    follow.entity = entity;
    follow.heightOffset.SetRates(0.75f, 0.75f, 5.0f);
    follow.targetHeight.SetRates(0.1f, 0.7f, 7.5f);
    follow.distance.Snap(5.0f);
    follow.distance.SetRates(0.25f, 0.25f, 5.0f);
    follow.orbit.target.x = m_viewAngles.x;
    follow.orbit.target.y = m_viewAngles.y;
    follow.orbit.SetRates(0.1f, 0.1f, 30.0f);
    follow.directView.SetRates(0.5f, 0.85f, 240.0f);
    follow.orbitRate.SetRates(0.925f, 0.925f, 10.0f);

    if (slot > 0) {
        // Half a second after the state below started, or at once when that one is older.
        const int below = static_cast<int>(m_states[slot - 1].clock) - cTimeValue::TICKS_PER_SECOND / 2;
        state.clock = below < 0 ? below : 0;
    }
    ++m_nNewStates;

    if (gcEntity* recipient = GetRecipient(entity)) {
        gcCamera* previous = s_pCurCamera;
        s_pCurCamera = this;
        SendMessage(recipient, kMessageStateStarted, static_cast<int>(blendTime) == 0 ? 1.0f : 0.0f);
        s_pCurCamera = previous;
    }
    return m_states[slot];
}

bool gcCamera::CanFollowBlend() const
{
    const gcState& first = m_states[0];
    for (int i = 0; i < m_nStates - 1; ++i) {
        const gcState& state = m_states[i];
        if (!IsFollowMode(state.mode) || !(state.follow.entity == first.follow.entity) ||
            state.follow.nodeIndex != first.follow.nodeIndex) {
            return false;
        }
    }
    return true;
}

void gcCamera::OnEntitySnapped()
{
    if (m_nStates > 1) {
        m_states[0] = m_states[m_nStates - 1];
        m_nStates = 1;
    }
    const int mode = m_states[0].mode;
    if (mode >= 0 && mode < kModeCount && s_EntitySnapped[mode] != nullptr) {
        s_EntitySnapped[mode](*this, m_states[0]);
    }
}

bool gcCamera::IsFollowing(const gcEntity* entity) const
{
    const gcState& top = GetTopState();
    return entity != nullptr && top.mode >= kModeFollowFixedDirection && top.follow.entity.Get() == entity;
}

float gcCamera::GetNearDistance() const
{
    return m_camera.m_frustum.planes[mFrustum::kNear].GetD();
}

void gcCamera::UpdateMotion(cTimeValue elapsed)
{
    gcCamera* previous = s_pCurCamera;
    s_pCurCamera = this;
    const float dt = static_cast<float>(static_cast<int>(elapsed)) * cTimeValue::SECONDS_PER_TICK;
    const float invDt = 1.0f / dt;
    const float nearDistance = GetNearDistance();

    gcState blended;
    for (int i = 0; i < m_nStates; ++i) {
        gcState& state = m_states[i];
        state.clock += elapsed;
        // A state that has not started waits behind the older ones; the oldest has none to wait behind
        // (a restored capture may hold one that had not started), so it is the view.
        if (static_cast<int>(state.clock) < 0 && i > 0) {
            break;
        }
        if (i == m_nStates - 1 && !m_bFlag) {
            if (state.follow.entity.Get() != nullptr) {
                if (gcEntity* recipient = GetRecipient(state.follow.entity)) {
                    SendMessage(recipient, kMessageUpdate, 0.0f);
                }
                // What the message ran may have changed the stack.
                if (i >= m_nStates) {
                    break;
                }
            }
        }
        // A mode outside the table (a save stream may bring one) runs as a fixed view.
        int mode = state.mode;
        if (mode < kModeLookFromPoint || mode >= kModeCount) {
            mode = kModeLookFromPoint;
        }
        s_Update[mode](*this, state, elapsed);

        state.lookOffset.Update(dt, invDt);
        state.finalAngles.x = Wrap(state.baseAngles.x + state.lookOffset.current.x);
        state.finalAngles.y = ClampPitch(state.baseAngles.y + state.lookOffset.current.y);
        state.finalAngles.z = Wrap(state.baseAngles.z + state.lookOffset.current.z);
        state.eye = state.position;
        if (state.bNearPullBack) {
            state.eye.AddScaled(Forward(state.finalAngles.x, state.finalAngles.y), -nearDistance);
        }

        if (i == 0) {
            blended = state;
            continue;
        }
        blended = gcState::Blend(blended, state, nearDistance);
        if (static_cast<int>(state.clock) >= static_cast<int>(state.blendTime)) {
            // The blend into state i is complete: everything below it goes.
            for (int j = i; j < m_nStates; ++j) {
                m_states[j - i] = m_states[j];
            }
            m_nStates -= i;
            i = 0;
            ++m_nCompletedBlends;
        }
    }

    UpdateShake(&blended.finalAngles);
    m_eyePosition = blended.eye;
    m_viewAngles = blended.finalAngles;
    mOCS frame;
    frame.SetHPR(m_viewAngles.x, m_viewAngles.y, m_viewAngles.z);
    frame.origin = m_eyePosition;
    m_camera.SetCameraToWorld(frame, m_bSnap);
    s_pCurCamera = previous;
}

void gcCamera::UpdateShake(mVec3* angles)
{
    if (m_fShake == 0.0f) {
        return;
    }
    mVec3 v;
    v.IRandDir(180.0f);
    const float u = static_cast<float>(cIRand()) * 2.328306e-10f;
    const float s = 4.0f * m_fShake * (1.0f - 2.0f * u);
    angles->x = Wrap(angles->x + v.x * s);
    angles->y = ClampPitch(angles->y + v.y * s);
    angles->z = Wrap(angles->z + v.z * s);
    m_fShake = 0.0f;
}

gcCamera::gcState gcCamera::gcState::Blend(const gcState& older, gcState& newer, float nearDistance)
{
    const float w = BlendWeight(newer.clock, newer.blendTime);
    gcState r;
    if (newer.follow.entity.Get() != nullptr && newer.bFollowBlend) {
        const gcEntityFollowState& o = older.follow;
        gcEntityFollowState& n = newer.follow;
        r.mode = kModeFollowFixedDirection;
        r.follow.distance.current = o.distance.current + w * (n.distance.current - o.distance.current);
        r.follow.heightOffset.current = o.heightOffset.current + w * (n.heightOffset.current - o.heightOffset.current);
        r.follow.targetHeight.current = o.targetHeight.current + w * (n.targetHeight.current - o.targetHeight.current);
        r.follow.orbit.current.x = BlendAngle(o.orbit.current.x, n.orbit.current.x, w, &newer.orbitAccum.x);
        r.follow.orbit.current.y = BlendPitch(o.orbit.current.y, n.orbit.current.y, w, &newer.orbitAccum.y);
        r.follow.orbit.current.z = BlendAngle(o.orbit.current.z, n.orbit.current.z, w, &newer.orbitAccum.z);
        r.follow.entity = n.entity;
        r.follow.nodeIndex = n.nodeIndex;
        r.bFollowBlend = true;
        r.bNearPullBack = newer.bNearPullBack;
        r.follow.Calculate(&r.position, &r.baseAngles, nullptr, Zero());

        const mVec3& lo = older.lookOffset.current;
        const mVec3& ln = newer.lookOffset.current;
        r.lookOffset.current.x = BlendAngle(lo.x, ln.x, w, &newer.lookAccum.x);
        r.lookOffset.current.y = BlendPitch(lo.y, ln.y, w, &newer.lookAccum.y);
        r.lookOffset.current.z = BlendAngle(lo.z, ln.z, w, &newer.lookAccum.z);

        r.finalAngles.x = Wrap(r.baseAngles.x + r.lookOffset.current.x);
        r.finalAngles.y = ClampPitch(r.baseAngles.y + r.lookOffset.current.y);
        r.finalAngles.z = Wrap(r.baseAngles.z + r.lookOffset.current.z);
        const float dO = older.bNearPullBack ? nearDistance : 0.0f;
        const float dN = newer.bNearPullBack ? nearDistance : 0.0f;
        const float e = dO + w * (dN - dO);
        r.eye = r.position;
        r.eye.AddScaled(Forward(r.finalAngles.x, r.finalAngles.y), -e);
        return r;
    }

    r.mode = kModeLookFromPoint;
    r.eye.Set(older.eye.x + w * (newer.eye.x - older.eye.x), older.eye.y + w * (newer.eye.y - older.eye.y),
              older.eye.z + w * (newer.eye.z - older.eye.z));
    r.finalAngles.x = BlendAngle(older.finalAngles.x, newer.finalAngles.x, w, &newer.eyeAccum.x);
    r.finalAngles.y = BlendPitch(older.finalAngles.y, newer.finalAngles.y, w, &newer.eyeAccum.y);
    r.finalAngles.z = BlendAngle(older.finalAngles.z, newer.finalAngles.z, w, &newer.eyeAccum.z);
    return r;
}
