// Mode 6: the third-person camera that slides around obstacles, turns towards the line of sight when the view
// is blocked, keeps its pitch while the entity walks, and never tunnels through geometry between two frames.

#include "game/cinematic/gcCameraModes.h"

#include "game/entity/core/gcEntity.h"
#include "math/mMath.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTolerance = 0.00001f;
// Horizontal movement of the target weighs this much more than vertical in the pitch steadiness.
constexpr float kHorizontalWeight = 10.0f;
constexpr float kMaxRatePitch = 60.0f;
constexpr float kMinRatePitch = -85.0f;
// Share of the sphere radius kept off an obstacle plane.
constexpr float kPlaneMargin = 0.5f;
constexpr float kSmallestMove = 0.001f;
// A camera further out than this times the desired distance jumps when stuck.
constexpr float kStuckDistanceRatio = 1.5f;
// Share of the wanted move below which the camera counts as stuck.
constexpr float kStuckMoveShare = 0.25f;

float Length(const mVec3& v)
{
    return mSqrt(v.Dot(v));
}

// Where a ray from origin towards toward, of the given length, meets the plane through onPlane with normal; the
// distance along the ray in *t. False when it runs parallel, meets it behind the origin or beyond the length.
bool RayMeetsPlane(const mVec3& origin, const mVec3& toward, float length, const mVec3& onPlane, const mVec3& normal,
                   float* t)
{
    mVec3 u;
    u.Sub(toward, origin);
    if (u.Normalize() == 0.0f || length <= 0.0f) {
        return false;
    }
    const float denom = normal.Dot(u);
    if (std::fabs(denom) <= kTolerance) {
        return false;
    }
    mVec3 d;
    d.Sub(onPlane, origin);
    const float along = normal.Dot(d) / denom;
    if (along < 0.0f || along > length) {
        return false;
    }
    *t = along;
    return true;
}

} // namespace

void gcCameraModes::UpdateFollowWithAvoidance(gcCamera& camera, gcCamera::gcState& state, cTimeValue elapsed)
{
    gcCamera::gcEntityFollowState& f = state.follow;
    gcEntity* entity = f.entity.Get();
    if (static_cast<int>(elapsed) <= 0 || entity == nullptr) {
        return;
    }
    const float dt = static_cast<float>(static_cast<int>(elapsed)) * cTimeValue::SECONDS_PER_TICK;
    const float invDt = 1.0f / dt;

    const mVec3 prev = state.position;
    const mVec3 prevTarget = f.targetPoint;
    mVec3 t;
    const bool rise = f.UpdateZ(camera, dt, invDt, &t);
    const float radius = camera.GetColliderRadius(f.minColliderRadius);
    mVec3 normal = gcCamera::Zero();
    mVec3 p = prev;

    // Blocked line of sight: the reference point slides along the obstacle to where the old line of sight
    // crossed it.
    mVec3 toPrev;
    toPrev.Sub(t, p);
    if (!rise && Length(toPrev) < f.distance.current + kTolerance &&
        camera.CollideSphere(entity, camera.m_nAvoidanceMask, t, &p, radius, 0, &normal)) {
        mVec3 oldSight;
        oldSight.Sub(prev, prevTarget);
        float along;
        if (RayMeetsPlane(prevTarget, prev, Length(oldSight), p, normal, &along)) {
            mVec3 dir = oldSight;
            dir.Normalize();
            p = prevTarget;
            p.AddScaled(dir, along);
        }
    }

    mVec3 d;
    d.Sub(t, p);
    f.distance.Update(dt, invDt);
    gcCamera::GetHeadingPitch(d, &f.directView.target.x, &f.directView.target.y);

    // Horizontal movement of the target leaves the pitch alone; vertical movement turns it towards the line of
    // sight.
    const float hx = t.x - prevTarget.x;
    const float hy = t.y - prevTarget.y;
    const float hd = mSqrt(hx * hx + hy * hy);
    const float dz = std::fabs(t.z - prevTarget.z);
    const float weight = kHorizontalWeight * hd + dz;
    if (weight > kTolerance) {
        f.directView.target.y = f.orbit.current.y + dz / weight * (f.directView.target.y - f.orbit.current.y);
    }
    f.targetPoint = t;

    f.directView.current = f.orbit.current;
    f.directView.Update(dt, invDt);
    f.orbitRate.Update(dt, invDt);
    f.orbit.current = f.directView.current;
    if (!f.bFixedHeading || f.bFreeAngle) {
        f.orbit.target.x = f.orbit.current.x;
    }
    if (f.bFreeAngle) {
        const float pitch = f.orbit.target.y;
        f.orbit.target.y = f.orbit.current.y;
        f.orbit.Update(dt, invDt);
        f.orbit.target.y = pitch;
    } else {
        f.orbit.Update(dt, invDt);
    }
    // The rate is added once per update, not scaled by the step.
    f.orbit.current.x = gcCamera::Wrap(f.orbit.current.x + f.orbitRate.current.x);
    const float lo = std::min(kMinRatePitch - f.orbit.current.y, 0.0f);
    const float hi = std::max(kMaxRatePitch - f.orbit.current.y, 0.0f);
    f.orbitRate.current.y = std::clamp(f.orbitRate.current.y, lo, hi);
    f.orbit.current.y = gcCamera::ClampPitch(f.orbit.current.y + f.orbitRate.current.y);

    mVec3 fwd = gcCamera::Forward(f.orbit.current.x, f.orbit.current.y);
    mVec3 wanted = t;
    wanted.AddScaled(fwd, -f.desiredDistance);
    if (camera.CollideSphere(entity, camera.m_nAvoidanceMask, t, &wanted, radius, 0, &normal)) {
        mVec3 free;
        free.Sub(t, wanted);
        const float h = Length(free);
        mVec3 q = t;
        q.AddScaled(gcCamera::Forward(f.directView.current.x, f.directView.current.y), -f.distance.current);
        mVec3 tq;
        tq.Sub(q, t);
        const float rayLength = Length(tq) - kPlaneMargin * radius;
        float l;
        float along;
        if (h < f.minDistance) {
            f.orbit.current = f.directView.current;
            l = f.minDistance;
        } else if (rayLength > 0.0f && RayMeetsPlane(t, q, rayLength, wanted, normal, &along)) {
            f.orbit.current = f.directView.current;
            l = std::max(f.minDistance, along);
        } else {
            l = h;
        }
        if (std::fabs(f.orbitRate.current.x) <= kTolerance && std::fabs(f.orbitRate.current.y) <= kTolerance) {
            f.distance.target = std::max(f.distance.target, l);
        } else {
            f.distance.target = l;
        }
        fwd = gcCamera::Forward(f.orbit.current.x, f.orbit.current.y);
    } else {
        f.distance.target = f.desiredDistance;
    }

    state.position = t;
    state.position.AddScaled(fwd, -f.distance.current);

    mVec3 v;
    v.Sub(state.position, prev);
    const float m = Length(v);
    if (m < kSmallestMove) {
        state.position = prev;
    } else if (camera.CollideSphere(entity, camera.m_nCollisionMask, prev, &state.position, radius, 3, nullptr)) {
        mVec3 made;
        made.Sub(prev, state.position);
        if (Length(made) < kSmallestMove) {
            state.position = prev;
        }
        made.Sub(state.position, prev);
        mVec3 unit = v;
        unit.Scale(1.0f / m);
        if (f.distance.current > kStuckDistanceRatio * f.desiredDistance && unit.Dot(made) < kStuckMoveShare * m) {
            // Far out and stuck: jump to the orbit point.
            state.position = t;
            state.position.AddScaled(fwd, -f.distance.current);
        }
        mVec3 e;
        e.Sub(t, state.position);
        f.distance.current = Length(e);
        f.distance.target = std::min(f.distance.target, f.distance.current);
        gcCamera::GetHeadingPitch(e, &f.orbit.current.x, &f.orbit.current.y);
    }
    state.baseAngles = f.orbit.current;
}
