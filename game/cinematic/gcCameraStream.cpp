// gcCamera: the camera's record in a save capture. No header, version or length: the caller's stream continues
// right after it, so writer and reader share one list of fields, walked in one direction or the other.

#include "game/cinematic/gcCamera.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "game/entity/core/gcEntity.h"
#include "math/mOCS.h"

namespace {

// Writes each field it is handed.
struct StreamWriter
{
    cOutStream& s;

    void U32(const unsigned int& v) { s.Write(v, 32, true); }
    void I32(const int& v) { s.Write(v, 32, true); }
    void F(const float& v) { s.Write(v, true); }
    void Bit(const bool& v) { s.Write(v ? 1u : 0u, 1, false); }
    template <class Enum> void EnumI32(const Enum& v) { I32(static_cast<int>(v)); }
    // A member that writes itself.
    template <class Part> void Object(const Part& v) { v.Write(s); }
};

// Reads each field it is handed, in the writer's order.
struct StreamReader
{
    cInStream& s;

    void U32(unsigned int& v) { s.Read(v, 32, true); }
    void I32(int& v) { s.Read(v, 32, true); }
    void F(float& v) { s.Read(v, true); }
    void Bit(bool& v)
    {
        unsigned int bit = 0;
        s.Read(bit, 1, false);
        v = bit != 0;
    }
    template <class Enum> void EnumI32(Enum& v)
    {
        int raw = 0;
        I32(raw);
        v = static_cast<Enum>(raw);
    }
    template <class Part> void Object(Part& v) { v.Read(s); }
};

template <class IO, class Vec> void TransferVec(IO& io, Vec& v)
{
    io.F(v.x);
    io.F(v.y);
    io.F(v.z);
}

template <class IO, class Motion> void TransferMotion(IO& io, Motion& m)
{
    io.F(m.current);
    io.F(m.target);
    io.F(m.velocity);
    io.F(m.accelFraction);
    io.F(m.gain);
    io.F(m.maxSpeed);
}

// Points, colours and angles share one form.
template <class IO, class Motion> void TransferMotion3(IO& io, Motion& m)
{
    TransferVec(io, m.current);
    TransferVec(io, m.target);
    TransferVec(io, m.velocity);
    io.F(m.accelFraction);
    io.F(m.gain);
    io.F(m.maxSpeed);
}

template <class IO, class Follow> void TransferFollow(IO& io, Follow& f)
{
    io.Object(f.entity);
    io.I32(f.nodeIndex);
    io.Bit(f.bFixedHeading);
    TransferMotion(io, f.heightOffset);
    TransferMotion(io, f.targetHeight);
    io.F(f.desiredDistance);
    TransferMotion(io, f.distance);
    io.F(f.minColliderRadius);
    TransferMotion3(io, f.orbit);
    TransferMotion3(io, f.directView);
    TransferMotion3(io, f.orbitRate);
    TransferMotion3(io, f.framingOffset);
    TransferVec(io, f.targetPoint);
    io.Bit(f.bFreeAngle);
    io.Bit(f.bHoldHeight);
    // The record carries the fixed-heading flag twice; readers take the second.
    io.Bit(f.bFixedHeading);
}

// The settings and environment motions before the far distance.
template <class IO, class Camera> void TransferSettings(IO& io, Camera& c)
{
    io.U32(c.m_nCollisionMask);
    io.U32(c.m_nAvoidanceMask);
    io.F(c.m_fShake);
    TransferMotion(io, c.m_fieldOfView);
    TransferMotion(io, c.m_orthoSize);
    TransferMotion(io, c.m_fogStart);
    TransferMotion(io, c.m_fogEnd);
    TransferMotion3(io, c.m_fogColor);
    TransferMotion(io, c.m_weather);
    TransferMotion3(io, c.m_ambientTint);
}

template <class IO, class State> void TransferState(IO& io, State& state)
{
    io.EnumI32(state.mode);
    io.Bit(state.bFollowBlend);
    io.Bit(state.bNearPullBack);
    TransferVec(io, state.position);
    TransferVec(io, state.baseAngles);
    TransferVec(io, state.eye);
    TransferVec(io, state.finalAngles);
    io.Object(state.clock);
    io.Object(state.blendTime);
    TransferMotion3(io, state.lookOffset);
    io.Object(state.follow);
}

} // namespace

void gcCamera::gcEntityFollowState::Write(cOutStream& stream) const
{
    StreamWriter io{stream};
    TransferFollow(io, *this);
}

void gcCamera::gcEntityFollowState::Read(cInStream& stream)
{
    StreamReader io{stream};
    TransferFollow(io, *this);
}

void gcCamera::Write(cOutStream& stream) const
{
    StreamWriter io{stream};
    TransferSettings(io, *this);
    io.F(GetFarDistance());
    io.Bit(m_bFlag);
    io.Bit(m_bOrtho);
    io.Object(m_camera.m_effects);
    // Only the newest state: a restored camera starts from where the view ended up.
    TransferState(io, GetTopState());
    io.Object(m_hEntity);
    io.Object(m_ui);
}

void gcCamera::Read(cInStream& stream)
{
    StreamReader io{stream};
    TransferSettings(io, *this);

    float far = 0.0f;
    io.F(far);
    m_camera.m_frustum.planes[mFrustum::kFar].SetD(-far);
    // Through SetFrustum so that the world-space planes follow the new far plane.
    const mFrustum frustum = m_camera.m_frustum;
    m_camera.SetFrustum(frustum);

    io.Bit(m_bFlag);
    io.Bit(m_bOrtho);
    m_bSnap = true;
    io.Object(m_camera.m_effects);

    // The state's accumulators and any fields the record does not carry keep what state 0 held.
    m_nStates = 1;
    gcState& state = m_states[0];
    TransferState(io, state);

    m_eyePosition = state.eye;
    m_viewAngles = state.finalAngles;
    io.Object(m_hEntity);
    io.Object(m_ui);

    mOCS frame;
    frame.SetHPR(m_viewAngles.x, m_viewAngles.y, m_viewAngles.z);
    frame.origin = m_eyePosition;
    m_camera.SetCameraToWorld(frame, true);
}
