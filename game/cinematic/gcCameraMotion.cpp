// gcCamera: the angle conventions and the three smoothed followers.

#include "game/cinematic/gcCamera.h"

#include "math/mMath.h"

#include <cmath>

namespace {

// One step of the scalar rule on one component.
void Advance(float& current, float& velocity, float want, float accelFraction, float maxSpeed, float dt, float invDt)
{
    // The wanted speed is limited first, so the braking exemption below compares the limited value
    // with the velocity. gcXYZMotion compares the unlimited one.
    if (want <= -maxSpeed) {
        want = -maxSpeed;
    } else if (want >= maxSpeed) {
        want = maxSpeed;
    }
    // The acceleration that would reach the wanted speed within this one step. With invDt as 1/dt,
    // the cap lets the velocity change by at most maxSpeed * accelFraction per step, however long
    // the step is: a maxSpeed of 10 and a fraction of 0.1 allow a change of 1.
    float a = (want - velocity) * invDt;
    const float aMax = maxSpeed * accelFraction * invDt;
    if (std::fabs(a) > aMax) {
        // Slowing down in the same direction is never limited; 0 counts as positive.
        const bool sameSign = (velocity >= 0.0f) == (want >= 0.0f);
        // From velocity 8, a wanted 3 is reached at once, while a wanted -3 or 9 is approached
        // only as fast as aMax allows.
        if (!(sameSign && std::fabs(want) <= std::fabs(velocity))) {
            a = a < 0.0f ? -aMax : aMax;
        }
    }
    // The velocity is updated before the position, so the step already moves at the new speed.
    velocity += a * dt;
    current += velocity * dt;
}

} // namespace

// Adds or takes off a single turn, so 190 becomes -170, but an input beyond 540 either way stays
// out of range. Both 180 and -180 are kept as they are.
float gcCamera::Wrap(float a)
{
    if (a > 180.0f) {
        return a - 360.0f;
    }
    if (a < -180.0f) {
        return a + 360.0f;
    }
    return a;
}

float gcCamera::ShortestDiff(float d)
{
    // One turn is enough for the difference of two wrapped angles, which is at most 360: 350
    // becomes -10.
    if (std::fabs(d) <= 180.0f) {
        return d;
    }
    return d >= 0.0f ? d - 360.0f : d + 360.0f;
}

float gcCamera::ClampPitch(float p)
{
    if (p <= -s_fMaxPitch) {
        return -s_fMaxPitch;
    }
    if (p >= s_fMaxPitch) {
        return s_fMaxPitch;
    }
    return p;
}

bool gcCamera::GetHeadingPitch(const mVec3& d, float* heading, float* pitch)
{
    mVec3 n = d;
    // A zero vector has no direction: the outputs stay untouched, so the caller must have set them
    // or test the result.
    if (n.Normalize() == 0.0f) {
        return false;
    }
    // Heading 0 looks along +y and grows towards -x, so (-1, 0, 0) gives 90. Forward uses the same
    // convention and must change together with this.
    float h = mAtan2(-n.x, n.y) * mRAD_TO_DEG;
    if (h <= -180.0f) {
        h += 360.0f;
    }
    *heading = h;
    *pitch = mAsin(mClamp(n.z, -1.0f, 1.0f)) * mRAD_TO_DEG;
    return true;
}

mVec3 gcCamera::Forward(float heading, float pitch)
{
    const float h = heading * mDEG_TO_RAD;
    const float p = pitch * mDEG_TO_RAD;
    const float cp = mCos(p);
    mVec3 v(-mSin(h) * cp, mCos(h) * cp, mSin(p));
    v.w = 0.0f;
    return v;
}

void gcCamera::gcScalarMotion::Update(float dt, float invDt)
{
    // The wanted speed covers the gain's share of the gap in one step: with a gap of 10 and a gain
    // of 0.5 the value moves 5, unless the speed or acceleration limit holds it back.
    Advance(current, velocity, gain * (target - current) * invDt, accelFraction, maxSpeed, dt, invDt);
}

void gcCamera::gcScalarMotion::SetRates(float accel, float g, float speed)
{
    accelFraction = accel;
    gain = g;
    maxSpeed = speed;
}

void gcCamera::gcScalarMotion::Snap(float value)
{
    current = target = value;
    velocity = 0.0f;
}

void gcCamera::gcXYZMotion::Update(float dt, float invDt)
{
    mVec3 d;
    d.Sub(target, current);
    const float length = mSqrt(d.Dot(d));
    // At the target the direction stays zero, which avoids dividing by zero and makes the wanted
    // velocity zero, so the follower brakes.
    mVec3 u = Zero();
    if (length > 0.0f) {
        u = d;
        u.Scale(1.0f / length);
    }
    // The exemption below compares the wanted speed before the limit with the speed.
    const float s = gain * length * invDt;
    const float limited = s > maxSpeed ? maxSpeed : s;
    mVec3 want = u;
    want.Scale(limited);
    mVec3 delta;
    delta.Sub(want, velocity);
    const float m = mSqrt(delta.Dot(delta));
    mVec3 e = Zero();
    if (m > 0.0f) {
        e = delta;
        e.Scale(1.0f / m);
    }
    float a = m * invDt;
    const float aMax = maxSpeed * accelFraction * invDt;
    if (a > aMax) {
        const float speed = mSqrt(velocity.Dot(velocity));
        // Full braking in one step needs a wanted direction no more than 90 degrees off the
        // current one and a speed no higher than now. Sharper turns are limited.
        if (!(want.Dot(velocity) >= 0.0f && s <= speed)) {
            a = aMax;
        }
    }
    velocity.AddScaled(e, a * dt);
    current.AddScaled(velocity, dt);
}

void gcCamera::gcVectorMotion::SetRates(float accel, float g, float speed)
{
    accelFraction = accel;
    gain = g;
    maxSpeed = speed;
}

void gcCamera::gcHPRMotion::Update(float dt, float invDt)
{
    for (int i = 0; i < 3; ++i) {
        float c = current[i];
        float v = velocity[i];
        // The difference goes the short way round: from 170 to a target of -170 it is +20, not
        // -340. Wrapping the result keeps the next difference within one turn.
        Advance(c, v, gain * ShortestDiff(target[i] - c) * invDt, accelFraction, maxSpeed, dt, invDt);
        current[i] = Wrap(c);
        velocity[i] = v;
    }
    current.y = ClampPitch(current.y);
}
