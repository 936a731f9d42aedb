// The camera modes 1 to 5, the follow state's geometry, the camera's collision sphere and the requests that start
// the entity modes.

#include "game/cinematic/gcCameraModes.h"

#include "engine/collision/queries/eSphereCast.h"
#include "game/entity/core/gcEntity.h"
#include "math/mMath.h"
#include "math/mOCS.h"

#include <algorithm>

namespace {

float Length(const mVec3& v)
{
    return mSqrt(v.Dot(v));
}

float SecondsOf(cTimeValue elapsed)
{
    return static_cast<float>(static_cast<int>(elapsed)) * cTimeValue::SECONDS_PER_TICK;
}

} // namespace

// ---- The follow state ----

void gcCamera::gcEntityFollowState::GetNodeFrame(mOCS* frame) const
{
    // The handle is dereferenced without a test, so the entity must be live. The updates and
    // requests check it before they reach any code that needs the frame.
    entity.Get()->GetModel().GetSubObjectToWorld(nodeIndex, frame);
}

// Gives the raw node height plus the current offset, with no smoothing or height hold. Requests
// use it to seed targetHeight, which UpdateZ then moves on from.
void gcCamera::gcEntityFollowState::CalculateLookFrom(mVec3* point) const
{
    mOCS frame;
    GetNodeFrame(&frame);
    *point = frame.origin;
    point->z += heightOffset.current;
}

// Places the camera behind the target along the orbit direction. The offset turns only the
// direction used for the position; the returned angles stay those of the orbit, so a non-zero
// offset moves the target away from the view axis.
void gcCamera::gcEntityFollowState::Calculate(mVec3* position, mVec3* angles, mVec3* target, const mVec3& offset) const
{
    mOCS frame;
    GetNodeFrame(&frame);
    const float h = orbit.current.x;
    const float p = ClampPitch(orbit.current.y);
    *angles = orbit.current;
    angles->y = p;
    // The height comes from the smoothed targetHeight, not from the node, so targetHeight has to
    // be updated or seeded before this call.
    mVec3 g(frame.origin.x, frame.origin.y, targetHeight.current);
    g.w = 0.0f;
    const float hr = h * mDEG_TO_RAD;
    const float pr = (p - offset.y) * mDEG_TO_RAD;
    const float o = offset.x * mDEG_TO_RAD;
    const float sh = mSin(hr);
    const float ch = mCos(hr);
    const float cp = mCos(pr);
    const float so = mSin(o);
    const float co = mCos(o);
    // With heading, pitch and offset all 0 this is (0, 1, 0), so a distance of 4 puts the camera 4
    // units below the target in y. An offset.x of 90 turns it to (-1, 0, 0).
    mVec3 dir(-so * ch - sh * cp * co, -so * sh + ch * cp * co, mSin(pr));
    dir.w = 0.0f;
    *position = g;
    position->AddScaled(dir, -distance.current);
    if (target != nullptr) {
        *target = g;
    }
}

// Moves the height offset first, then picks a target height, then eases towards it; the point
// returned has the eased height. The result is true only when a held height was raised onto
// ground, and the avoidance mode then skips its line of sight slide for that update.
bool gcCamera::gcEntityFollowState::UpdateZ(const gcCamera& camera, float dt, float invDt, mVec3* point)
{
    heightOffset.Update(dt, invDt);
    mOCS frame;
    GetNodeFrame(&frame);
    *point = frame.origin;
    point->z += heightOffset.current;
    bool rise = false;
    // A held height still follows the entity down at once through the else branch; only a point
    // level with or above the target has to prove there is ground.
    if (bHoldHeight && point->z >= targetHeight.target) {
        // Rise only onto ground: drop a sphere from the raised point towards the current height.
        mVec3 probe = *point;
        probe.z = targetHeight.current;
        const float radius = camera.GetColliderRadius(minColliderRadius);
        // A gap of half a radius or less is not worth a sweep and leaves the target height as it
        // was.
        if (point->z - probe.z > 0.5f * radius &&
            camera.CollideSphere(entity.Get(), camera.m_nCollisionMask, *point, &probe, radius, 0, nullptr)) {
            // After the hit probe.z is where the sphere stopped: a point at 10 and a stop at 9
            // give a target of 9.5.
            targetHeight.target = 0.5f * (point->z + probe.z);
            rise = true;
        }
    } else {
        targetHeight.target = point->z;
    }
    // The speed limit shrinks with the remaining gap, so the height settles softly: a gap of 2
    // allows 13 units per second, and gaps of 15 or more allow 97.5. It must be set before the
    // update that uses it.
    targetHeight.maxSpeed = 6.5f * std::min(std::fabs(targetHeight.target - targetHeight.current), 15.0f);
    targetHeight.Update(dt, invDt);
    point->z = targetHeight.current;
    return rise;
}

// ---- The collision sphere ----

float gcCamera::GetColliderRadius(float minimumRadius) const
{
    float nearDist, farDist, left, right, top, bottom;
    m_camera.m_frustum.GetPerspective(&nearDist, &farDist, &left, &right, &top, &bottom);
    // Distance to the farthest corner of the view window; squaring makes the signs of the edges
    // irrelevant. Extents of 0.4 and 0.3 give 0.5, which wins over a near distance of 0.1 and a
    // minimum of 0.2.
    const float r = mSqrt(std::max(left * left, right * right) + std::max(top * top, bottom * bottom));
    return std::max(std::max(nearDist, r), minimumRadius);
}

// On a hit, to is overwritten with the point the cast reports. On false both to and normal keep
// their old values, so callers can pass the wanted position and use it either way.
bool gcCamera::CollideSphere(gcEntity* entity, unsigned int mask, const mVec3& from, mVec3* to, float radius,
                             int castMode, mVec3* normal) const
{
    if (mask == 0 || m_camera.m_pWorld == nullptr) {
        return false;
    }
    eSphereCast cast(mask, from, *to, radius, castMode);
    // The followed entity and everything it rides on never block the view of it.
    const gcEntity* e = entity;
    // The cast holds a limited number of ignored geometries, so parents beyond that limit still
    // count as obstacles.
    for (int i = 0; e != nullptr && i < eSweptTest::kMaxIgnoreGeoms; ++i, e = e->GetParent()) {
        cast.AddIgnoreGeom(&e->GetModel());
    }
    if (!cast.Intersect(m_camera.m_pWorld, m_camera.m_pRoom)) {
        return false;
    }
    *to = cast.m_result.point;
    if (normal != nullptr) {
        *normal = cast.m_result.normal;
    }
    return true;
}

// ---- Mode updates ----

void gcCameraModes::UpdateLookFromPoint(gcCamera&, gcCamera::gcState&, cTimeValue) {}

// The position stays where the request put it; only the angles ease towards the entity.
void gcCameraModes::UpdateLookFromPointAtEntity(gcCamera& camera, gcCamera::gcState& state, cTimeValue elapsed)
{
    gcCamera::gcEntityFollowState& follow = state.follow;
    if (follow.entity.Get() == nullptr) {
        return;
    }
    const float dt = SecondsOf(elapsed);
    const float invDt = 1.0f / dt;
    mVec3 t;
    follow.UpdateZ(camera, dt, invDt, &t);
    mVec3 d;
    d.Sub(t, state.position);
    gcCamera::GetHeadingPitch(d, &follow.orbit.target.x, &follow.orbit.target.y);
    follow.orbit.Update(dt, invDt);
    state.baseAngles = follow.orbit.current;
}

// Copies the node's frame unsmoothed, roll included. If the entity is gone, the last pose stays.
void gcCameraModes::UpdateLookFromEntityNode(gcCamera&, gcCamera::gcState& state, cTimeValue)
{
    if (state.follow.entity.Get() == nullptr) {
        return;
    }
    mOCS frame;
    state.follow.GetNodeFrame(&frame);
    state.position = frame.origin;
    frame.GetHPR(&state.baseAngles.x, &state.baseAngles.y, &state.baseAngles.z);
}

void gcCameraModes::UpdateFollowFixedDirection(gcCamera& camera, gcCamera::gcState& state, cTimeValue elapsed)
{
    gcCamera::gcEntityFollowState& follow = state.follow;
    // A zero step would make invDt infinite, so nothing moves until time has passed.
    if (static_cast<int>(elapsed) <= 0 || follow.entity.Get() == nullptr) {
        return;
    }
    const float dt = SecondsOf(elapsed);
    const float invDt = 1.0f / dt;
    mVec3 t;
    follow.UpdateZ(camera, dt, invDt, &t);
    follow.distance.Update(dt, invDt);
    // The orbit is not updated in this mode, which keeps the direction fixed while height and
    // distance move.
    follow.Calculate(&state.position, &state.baseAngles, nullptr, gcCamera::Zero());
}

void gcCameraModes::UpdateFollow(gcCamera& camera, gcCamera::gcState& state, cTimeValue elapsed)
{
    gcCamera::gcEntityFollowState& follow = state.follow;
    gcEntity* entity = follow.entity.Get();
    if (static_cast<int>(elapsed) <= 0 || entity == nullptr) {
        return;
    }
    const float dt = SecondsOf(elapsed);
    const float invDt = 1.0f / dt;
    mVec3 t;
    follow.UpdateZ(camera, dt, invDt, &t);
    // Set again on each update so that a camera pulled in to 3 with a desired distance of 5 heads
    // back to 5.
    follow.distance.target = follow.desiredDistance;
    follow.distance.Update(dt, invDt);
    follow.orbit.Update(dt, invDt);
    follow.framingOffset.Update(dt, invDt);
    follow.Calculate(&state.position, &state.baseAngles, nullptr, follow.framingOffset.current);
    const float radius = camera.GetColliderRadius(follow.minColliderRadius);
    if (camera.CollideSphere(entity, camera.m_nCollisionMask, t, &state.position, radius, 0, nullptr)) {
        // Pulled in at once; the distance motion eases it back out.
        mVec3 d;
        d.Sub(state.position, t);
        follow.distance.current = Length(d);
    }
}

void gcCameraModes::OnEntitySnappedFollow(gcCamera& camera, gcCamera::gcState& state)
{
    // The request rewrites the state, so take the entity first.
    const cHandleT<gcEntity> entity = state.follow.entity;
    camera.Follow(0, entity);
}

// The zero blend time makes the request take its heading from the orbit target instead of the
// present eye position.
void gcCameraModes::OnEntitySnappedFollowWithAvoidance(gcCamera& camera, gcCamera::gcState& state)
{
    const cHandleT<gcEntity> entity = state.follow.entity;
    camera.FollowWithAvoidance(0, entity);
}

// ---- Requests ----

void gcCamera::LookFromPointAtEntity(cTimeValue blendTime, const mVec3& point, cHandleT<gcEntity> entity)
{
    const gcState& top = GetTopState();
    // A repeated request is dropped unless it asks for a faster blend: against a blend of 500
    // ticks, 800 is ignored and 200 starts a new state.
    if (static_cast<int>(blendTime) >= static_cast<int>(top.blendTime) && top.mode == kModeLookFromPointAtEntity &&
        top.position.x == point.x && top.position.y == point.y && top.position.z == point.z &&
        top.follow.entity == entity) {
        return;
    }
    gcState& state = NewState(kModeLookFromPointAtEntity, blendTime, entity);
    state.position = point;
    gcEntityFollowState& follow = state.follow;
    if (follow.entity.Get() == nullptr) {
        return;
    }
    follow.heightOffset.current = follow.heightOffset.target;
    mVec3 look;
    follow.CalculateLookFrom(&look);
    follow.targetHeight.current = follow.targetHeight.target = look.z;
    mVec3 angles = m_viewAngles;
    mVec3 d;
    d.Sub(look, point);
    // With the entity at the point itself there is no direction, so the present view angles stay.
    if (Length(d) > 0.00001f) {
        GetHeadingPitch(d, &angles.x, &angles.y);
    }
    follow.orbit.current = follow.orbit.target = angles;
    follow.orbit.SetRates(0.5f, 0.5f, 180.0f);
}

namespace {

// The entity a new follow state follows, its distance and height snapped to their targets; null (nothing
// snapped) when the entity is gone.
gcEntity* SnapFollowDistance(gcCamera::gcEntityFollowState& follow)
{
    gcEntity* live = follow.entity.Get();
    if (live != nullptr) {
        follow.distance.current = follow.distance.target = follow.desiredDistance;
        follow.heightOffset.current = follow.heightOffset.target;
    }
    return live;
}

} // namespace

void gcCamera::Follow(cTimeValue blendTime, cHandleT<gcEntity> entity)
{
    gcState& state = NewState(kModeFollow, blendTime, entity);
    state.bNearPullBack = true;
    state.bFollowBlend = false;
    gcEntityFollowState& follow = state.follow;
    gcEntity* live = SnapFollowDistance(follow);
    if (live == nullptr) {
        return;
    }
    // Everything Calculate reads must be seeded before it runs, so that the first pose is already
    // at rest.
    follow.framingOffset.current = follow.framingOffset.target;
    follow.orbit.current = follow.orbit.target;
    state.lookOffset.current = state.lookOffset.target;
    follow.CalculateLookFrom(&follow.targetPoint);
    follow.targetHeight.current = follow.targetHeight.target = follow.targetPoint.z;
    follow.Calculate(&state.position, &state.baseAngles, nullptr, follow.framingOffset.current);
    const float radius = GetColliderRadius(follow.minColliderRadius);
    // Only the position is pulled in; distance.current keeps the full value, and the next update
    // sweeps again.
    CollideSphere(live, m_nCollisionMask, follow.targetPoint, &state.position, radius, 0, nullptr);
}

void gcCamera::FollowWithAvoidance(cTimeValue blendTime, cHandleT<gcEntity> entity)
{
    gcState& state = NewState(kModeFollowWithAvoidance, blendTime, entity);
    state.bNearPullBack = true;
    state.bFollowBlend = CanFollowBlend();
    gcEntityFollowState& follow = state.follow;
    gcEntity* live = SnapFollowDistance(follow);
    if (live == nullptr) {
        return;
    }
    state.lookOffset.current = state.lookOffset.target;
    follow.CalculateLookFrom(&follow.targetPoint);
    follow.targetHeight.current = follow.targetHeight.target = follow.targetPoint.z;
    float heading = follow.orbit.target.x;
    if (static_cast<int>(blendTime) > 0) {
        // The new orbit starts from where the camera already is.
        mVec3 d;
        d.Sub(follow.targetPoint, m_eyePosition);
        if (Length(d) > 0.00001f) {
            // Needed only to receive the result; the starting pitch comes from the orbit target.
            float pitch;
            GetHeadingPitch(d, &heading, &pitch);
        }
    }
    // A fixed heading overrides the one taken from the eye, even during a blend.
    if (follow.bFixedHeading) {
        heading = follow.orbit.target.x;
    }
    follow.orbit.current.x = heading;
    follow.orbit.current.y = follow.orbit.target.y;
    follow.Calculate(&state.position, &state.baseAngles, nullptr, Zero());
    const float radius = GetColliderRadius(follow.minColliderRadius);
    CollideSphere(live, m_nCollisionMask, follow.targetPoint, &state.position, radius, 0, nullptr);
}
