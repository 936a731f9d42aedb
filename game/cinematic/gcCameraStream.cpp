// gcCamera: the camera's record in a save capture. No header, version or length: the caller's stream continues
// right after it, so writer and reader keep exactly the same order.

#include "game/cinematic/gcCamera.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "game/entity/core/gcEntity.h"
#include "math/mOCS.h"

namespace {

void WriteU32(cOutStream& s, unsigned int v)
{
    s.Write(v, 32, true);
}
void WriteI32(cOutStream& s, int v)
{
    s.Write(v, 32, true);
}
void WriteF(cOutStream& s, float v)
{
    s.Write(v, true);
}
void WriteBit(cOutStream& s, bool v)
{
    s.Write(v ? 1u : 0u, 1, false);
}
void WriteVec(cOutStream& s, const mVec3& v)
{
    WriteF(s, v.x);
    WriteF(s, v.y);
    WriteF(s, v.z);
}

void ReadU32(cInStream& s, unsigned int& v)
{
    s.Read(v, 32, true);
}
void ReadI32(cInStream& s, int& v)
{
    s.Read(v, 32, true);
}
void ReadF(cInStream& s, float& v)
{
    s.Read(v, true);
}
void ReadBit(cInStream& s, bool& v)
{
    unsigned int bit = 0;
    s.Read(bit, 1, false);
    v = bit != 0;
}
void ReadVec(cInStream& s, mVec3& v)
{
    ReadF(s, v.x);
    ReadF(s, v.y);
    ReadF(s, v.z);
}

void WriteMotion(cOutStream& s, const gcCamera::gcScalarMotion& m)
{
    WriteF(s, m.current);
    WriteF(s, m.target);
    WriteF(s, m.velocity);
    WriteF(s, m.accelFraction);
    WriteF(s, m.gain);
    WriteF(s, m.maxSpeed);
}
void ReadMotion(cInStream& s, gcCamera::gcScalarMotion& m)
{
    ReadF(s, m.current);
    ReadF(s, m.target);
    ReadF(s, m.velocity);
    ReadF(s, m.accelFraction);
    ReadF(s, m.gain);
    ReadF(s, m.maxSpeed);
}

// Points, colours and angles share one form.
template <class Motion> void WriteMotion3(cOutStream& s, const Motion& m)
{
    WriteVec(s, m.current);
    WriteVec(s, m.target);
    WriteVec(s, m.velocity);
    WriteF(s, m.accelFraction);
    WriteF(s, m.gain);
    WriteF(s, m.maxSpeed);
}
template <class Motion> void ReadMotion3(cInStream& s, Motion& m)
{
    ReadVec(s, m.current);
    ReadVec(s, m.target);
    ReadVec(s, m.velocity);
    ReadF(s, m.accelFraction);
    ReadF(s, m.gain);
    ReadF(s, m.maxSpeed);
}

} // namespace

void gcCamera::gcEntityFollowState::Write(cOutStream& stream) const
{
    entity.Write(stream);
    WriteI32(stream, nodeIndex);
    WriteBit(stream, bFixedHeading);
    WriteMotion(stream, heightOffset);
    WriteMotion(stream, targetHeight);
    WriteF(stream, desiredDistance);
    WriteMotion(stream, distance);
    WriteF(stream, minColliderRadius);
    WriteMotion3(stream, orbit);
    WriteMotion3(stream, directView);
    WriteMotion3(stream, orbitRate);
    WriteMotion3(stream, framingOffset);
    WriteVec(stream, targetPoint);
    WriteBit(stream, bFreeAngle);
    WriteBit(stream, bHoldHeight);
    // The record carries the fixed-heading flag twice; readers take the second.
    WriteBit(stream, bFixedHeading);
}

void gcCamera::gcEntityFollowState::Read(cInStream& stream)
{
    entity.Read(stream);
    ReadI32(stream, nodeIndex);
    ReadBit(stream, bFixedHeading);
    ReadMotion(stream, heightOffset);
    ReadMotion(stream, targetHeight);
    ReadF(stream, desiredDistance);
    ReadMotion(stream, distance);
    ReadF(stream, minColliderRadius);
    ReadMotion3(stream, orbit);
    ReadMotion3(stream, directView);
    ReadMotion3(stream, orbitRate);
    ReadMotion3(stream, framingOffset);
    ReadVec(stream, targetPoint);
    ReadBit(stream, bFreeAngle);
    ReadBit(stream, bHoldHeight);
    ReadBit(stream, bFixedHeading);
}

void gcCamera::Write(cOutStream& stream) const
{
    WriteU32(stream, m_nCollisionMask);
    WriteU32(stream, m_nAvoidanceMask);
    WriteF(stream, m_fShake);
    WriteMotion(stream, m_fieldOfView);
    WriteMotion(stream, m_orthoSize);
    WriteMotion(stream, m_fogStart);
    WriteMotion(stream, m_fogEnd);
    WriteMotion3(stream, m_fogColor);
    WriteMotion(stream, m_weather);
    WriteMotion3(stream, m_ambientTint);
    WriteF(stream, GetFarDistance());
    WriteBit(stream, m_bFlag);
    WriteBit(stream, m_bOrtho);
    m_camera.m_effects.Write(stream);

    // Only the newest state: a restored camera starts from where the view ended up.
    const gcState& state = GetTopState();
    WriteI32(stream, state.mode);
    WriteBit(stream, state.bFollowBlend);
    WriteBit(stream, state.bNearPullBack);
    WriteVec(stream, state.position);
    WriteVec(stream, state.baseAngles);
    WriteVec(stream, state.eye);
    WriteVec(stream, state.finalAngles);
    state.clock.Write(stream);
    state.blendTime.Write(stream);
    WriteMotion3(stream, state.lookOffset);
    state.follow.Write(stream);

    m_hEntity.Write(stream);
    m_ui.Write(stream);
}

void gcCamera::Read(cInStream& stream)
{
    ReadU32(stream, m_nCollisionMask);
    ReadU32(stream, m_nAvoidanceMask);
    ReadF(stream, m_fShake);
    ReadMotion(stream, m_fieldOfView);
    ReadMotion(stream, m_orthoSize);
    ReadMotion(stream, m_fogStart);
    ReadMotion(stream, m_fogEnd);
    ReadMotion3(stream, m_fogColor);
    ReadMotion(stream, m_weather);
    ReadMotion3(stream, m_ambientTint);

    float far = 0.0f;
    ReadF(stream, far);
    m_camera.m_frustum.planes[mFrustum::kFar].SetD(-far);
    // Through SetFrustum so that the world-space planes follow the new far plane.
    const mFrustum frustum = m_camera.m_frustum;
    m_camera.SetFrustum(frustum);

    ReadBit(stream, m_bFlag);
    ReadBit(stream, m_bOrtho);
    m_bSnap = true;
    m_camera.m_effects.Read(stream);

    // The state's accumulators and any fields the record does not carry keep what state 0 held.
    m_nStates = 1;
    gcState& state = m_states[0];
    int mode = 0;
    ReadI32(stream, mode);
    state.mode = static_cast<gcMode>(mode);
    ReadBit(stream, state.bFollowBlend);
    ReadBit(stream, state.bNearPullBack);
    ReadVec(stream, state.position);
    ReadVec(stream, state.baseAngles);
    ReadVec(stream, state.eye);
    ReadVec(stream, state.finalAngles);
    state.clock.Read(stream);
    state.blendTime.Read(stream);
    ReadMotion3(stream, state.lookOffset);
    state.follow.Read(stream);

    m_eyePosition = state.eye;
    m_viewAngles = state.finalAngles;
    m_hEntity.Read(stream);
    m_ui.Read(stream);

    mOCS frame;
    frame.SetHPR(m_viewAngles.x, m_viewAngles.y, m_viewAngles.z);
    frame.origin = m_eyePosition;
    m_camera.SetCameraToWorld(frame, true);
}
