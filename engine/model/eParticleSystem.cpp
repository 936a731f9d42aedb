// The particle system's life: its records, its update and the simulation of one particle set.

#include "engine/model/eParticleSystem.h"

#include "core/files/cReadBlock.h"
#include "core/system/cSaturate.h"
#include "engine/model/eParticleSystemTemplate.h"
#include "engine/render/material/eGeomMtl.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/effects/eWeatherSystem.h"
#include "math/mBox.h"
#include "math/mRandom.h"

#include <cmath>

// Simulates sets of particles and derives the radius by which the world places each system. An
// instance owns its particles and bookkeeping or, under shared simulation, uses those of its
// template, which the first instance updated in a frame advances for the rest. The one-argument
// Update refreshes the world frame and calls the longer one, which ages the live particles, drops
// the dead, emits new ones and returns the radius, or -1 for an empty set. Reset must have sized
// an instance's own array first, because emission never goes past the array's size.
SNOW_DEFINE_TYPE(eParticleSystem, eDynamicGeom, 48)

namespace {

constexpr float kGravity = -9.8f;

// A vector in the frame's local axes: its dot product with each axis row.
mVec3 ToLocalAxes(const mVec3& v, const mOCS& frame)
{
    return mVec3(v.Dot(frame.right), v.Dot(frame.forward), v.Dot(frame.up));
}

// a - b with the 32-bit wrap-around of tick sums.
cTimeValue Difference(cTimeValue a, cTimeValue b)
{
    // Signed overflow is undefined, so the subtraction is done unsigned. Across the wrap it still
    // gives the short distance: five ticks past the lowest int minus four below the highest is 10.
    return cTimeValue(static_cast<int>(static_cast<unsigned int>(static_cast<int>(a)) -
                                       static_cast<unsigned int>(static_cast<int>(b))));
}

// Brings an angle into [0, 360). Whole turns are stepped off one by one as long as that can end; an angle too
// far out for single precision to step (or not a number) goes through fmod instead of spinning for ever.
float WrapAngle(float angle)
{
    // Written as a negated range test so that a NaN, which fails both comparisons, also enters the
    // branch.
    if (!(angle > -3600.0f && angle < 3600.0f)) {
        angle = std::fmod(angle, 360.0f);
        // The remainder of an infinity or a NaN is NaN, which the loops below would pass through
        // unchanged.
        if (!(angle == angle)) {
            return 0.0f;
        }
    }
    while (angle >= 360.0f) {
        angle -= 360.0f;
    }
    while (angle < 0.0f) {
        angle += 360.0f;
    }
    return angle;
}

// The integer part of 255 x factor, held to a byte.
unsigned char AlphaScale(float factor)
{
    return cSaturateCast<unsigned char>(static_cast<double>(255.0f * factor));
}

// The fade and blink of one particle: alpha x the product of both.
float FadeFactor(const eParticleSystemTemplate& t, const eParticle& p)
{
    const int age = p.m_age;
    const int lifetime = p.m_lifetime;
    const int fadeIn = t.m_fadeInTime;
    const int fadeOut = t.m_fadeOutTime;
    float f = 1.0f;
    // Fade-in wins where the two fades overlap. With a fade-in of 300 ticks, age 75 gives 0.25.
    // With a lifetime of 1200 and a fade-out of 300, age 1050 gives 150 / 300 = 0.5. The 64-bit
    // sums keep extreme settings from overflowing.
    if (fadeIn > 0 && age < fadeIn) {
        f = static_cast<float>(age) / static_cast<float>(fadeIn);
    } else if (lifetime > 0 && fadeOut != 0 &&
               static_cast<long long>(age) > static_cast<long long>(lifetime) - fadeOut) {
        f = static_cast<float>(static_cast<long long>(lifetime) - age) / static_cast<float>(fadeOut);
    }
    const int period = t.m_blinkPeriod;
    float b = 1.0f;
    if (period > 0) {
        // Even periods ramp up and stay lit, odd ones ramp down and stay dark. With period 200 and
        // ramp 50, age 25 gives 0.5, age 100 gives 1, age 225 gives 0.5 and age 300 gives 0. A
        // ramp of 0 switches at once and is never divided by.
        const int n = age / period;
        const int q = age - n * period;
        const int ramp = t.m_blinkRamp;
        const float rising = q < ramp ? static_cast<float>(q) / static_cast<float>(ramp) : 1.0f;
        b = (n & 1) == 0 ? rising : (q < ramp ? 1.0f - static_cast<float>(q) / static_cast<float>(ramp) : 0.0f);
    }
    return b * f;
}

} // namespace

float eParticleSystemFloatTol(float value, float tolerance, bool clampToZero)
{
    const float v = mIRandTol();
    // The tolerance is a percentage of the value: 10 with tolerance 20 and a draw of 0.5 gives 11.
    // Past 100 percent the sign can flip, which clampToZero prevents for sizes and speeds.
    const float result = value + value * (tolerance * 0.01f) * v;
    return clampToZero && result < 0.0f ? 0.0f : result;
}

cTimeValue eParticleSystemTimeValueTol(const cTimeValue& time, float tolerance)
{
    const float v = mIRandTol();
    const float s = time.GetSeconds();
    // Seconds go back to ticks at 600 to the second: 2 s with tolerance 50 and a draw of 0.5
    // becomes 2.5 s, or 1500 ticks. The saturating cast holds huge results to the int range.
    const int ticks = cSaturateCast<int>(static_cast<double>((s + s * (tolerance * 0.01f) * v) * 600.0f));
    return cTimeValue(ticks < 0 ? 0 : ticks);
}

void eParticleSystemAttractorVelocity(const eParticle* particle, const eParticleSystemTemplate* t,
                                      const mVec3& attractor, mVec3* out)
{
    // d points away from the attractor, so subtracting it pulls inward. A particle at rest at (2,
    // 0, 0) with the attractor at the origin and a maximum speed of 5 gets (-5, 0, 0). Distance
    // does not alter the strength.
    mVec3 d;
    d.Sub(particle->m_position, attractor);
    d.Normalize();
    out->Set(particle->m_velocity.x - d.x * t->m_fMaxSpeed, particle->m_velocity.y - d.y * t->m_fMaxSpeed,
             particle->m_velocity.z - d.z * t->m_fMaxSpeed);
}

eParticleSystem::eParticleSystem(cBase* owner) : eDynamicGeom(owner) {}

eParticleSystem::~eParticleSystem()
{
    m_particles.RemoveAll();
}

const eParticleSystemTemplate* eParticleSystem::GetParticleTemplate() const
{
    return dcast<const eParticleSystemTemplate*>(m_pTemplate);
}

const cArrayBase<eParticle>* eParticleSystem::GetParticles() const
{
    // GetUpdateInfo chooses by the same test, so its count belongs to the array returned here.
    // Keep the two in step.
    const eParticleSystemTemplate* t = GetParticleTemplate();
    return t != nullptr && t->m_bSharedSimulation ? &t->m_sharedParticles : &m_particles;
}

const eParticleSystemUpdateInfo* eParticleSystem::GetUpdateInfo() const
{
    const eParticleSystemTemplate* t = GetParticleTemplate();
    return t != nullptr && t->m_bSharedSimulation ? &t->m_sharedInfo : &m_info;
}

bool eParticleSystem::Read(cFile& file, cMemPool* pool)
{
    // Only the base class part is stored; particles and bookkeeping are run-time state that Reset
    // sets up.
    cReadBlock block(file, 1);
    return block.CheckVersion<eDynamicGeom>(this, pool, 1) && block.Finish();
}

void eParticleSystem::Reset(cMemPool*, bool)
{
    const eParticleSystemTemplate* t = GetParticleTemplate();
    m_info.Clear(t != nullptr ? t->m_attractorPosition : m_info.m_attractor);
    // The array is filled to full capacity here, and m_nCount alone says how many elements are
    // alive. A shared simulation needs no array in the instance.
    m_particles.SetSize(t != nullptr && !t->m_bSharedSimulation ? t->m_nMaxParticles : 0, eParticle());
    const eGeomMtl* material = t != nullptr ? dcast<const eGeomMtl*>(t->m_material.Get()) : nullptr;
    m_nCullFlags = material != nullptr ? material->m_nPassMask : 0;
}

void eParticleSystem::AssignCopy(const cBase* source)
{
    const eParticleSystem* other = dcast<const eParticleSystem*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    eDynamicGeom::operator=(*other);
    // The count bounds the indices used on the array, so the two are copied together.
    m_particles = other->m_particles;
    m_info = other->m_info;
}

void eParticleSystem::Update(cTimeValue elapsed)
{
    eParticleSystemTemplate* t = dcast<eParticleSystemTemplate*>(m_pTemplate);
    if (t == nullptr) {
        return;
    }
    float r = -1.0f;
    if (!t->m_bSharedSimulation) {
        // World-space particles are born in this frame, so it must be current before the
        // simulation runs.
        if ((m_nGeomFlags & kGeomNeedsUpdate) != 0) {
            UpdateLocalToWorld();
        }
        r = Update(t, m_localToWorld, &m_particles, &m_info, elapsed);
    } else if (t->m_nSharedUpdateFrame != static_cast<unsigned int>(eVideo::s_nCurFrame)) {
        // The first instance to get here in a frame advances the shared set, with its own world
        // frame and elapsed time. Recording the frame number keeps the other instances from
        // advancing it again.
        if ((m_nGeomFlags & kGeomNeedsUpdate) != 0) {
            UpdateLocalToWorld();
        }
        r = Update(t, m_localToWorld, &t->m_sharedParticles, &t->m_sharedInfo, elapsed);
        // The shared radius only grows here; the -1 of an empty set does not replace it.
        if (r > t->m_fSharedRadius) {
            t->m_fSharedRadius = r;
        }
        t->m_nSharedUpdateFrame = static_cast<unsigned int>(eVideo::s_nCurFrame);
    } else {
        r = t->m_fSharedRadius;
    }
    // The radius never shrinks while particles remain: the world re-places the system only when it grows or
    // empties.
    if ((r > GetRadius() || r < 0.0f) && r != m_fRadius) {
        m_fRadius = r;
        // Raising the flag makes the test below refresh the world placement within this same call.
        SetGeomFlagsOnOff(kGeomNeedsUpdate, 0);
    }
    if ((m_nGeomFlags & kGeomNeedsUpdate) != 0) {
        UpdateLocalToWorld();
    }
}

namespace {

// Gravity and the weather's wind, each scaled by the template, in the simulation's axes.
mVec3 ParticleAcceleration(const eParticleSystemTemplate* t, const mOCS& frame)
{
    mVec3 gravity(0.0f, 0.0f, kGravity);
    mVec3 wind(0.0f, 0.0f, 0.0f);
    const eWeatherSystem* weather = eWeatherSystem::s_pWeatherSystem;
    if (weather != nullptr && t->m_fWindScale > 0.0f) {
        wind = weather->m_windDirection;
        wind.Scale(weather->m_fWindStrength);
    }
    // Particles of an unshared local-space set are stored in the system's axes, so world vectors
    // must be turned into them. Without this, gravity would tilt with the system.
    if (t->m_bLocalSpace && !t->m_bSharedSimulation) {
        gravity = ToLocalAxes(gravity, frame);
        wind = ToLocalAxes(wind, frame);
    }
    mVec3 acceleration;
    acceleration.AddScaled(gravity, t->m_fGravityScale, wind, t->m_fWindScale);
    return acceleration;
}

// Whether a turbulence kick is due this update; runs the turbulence timer.
bool TakeTurbulenceKick(const eParticleSystemTemplate* t, eParticleSystemUpdateInfo* info, cTimeValue dt)
{
    if (t->m_bTurbulenceEnabled && info->m_turbulenceTimer >= t->m_turbulencePeriod) {
        // At most one kick falls due per update, and the excess stays on the timer: 650 ticks
        // against a period of 600 leave 50.
        info->m_turbulenceTimer = Difference(info->m_turbulenceTimer, t->m_turbulencePeriod);
        return true;
    }
    info->m_turbulenceTimer += dt;
    return false;
}

// The box around the live particles' positions and the largest size among them.
struct tParticleBounds
{
    tParticleBounds() { box.SetEmpty(); }

    void TakeIn(const eParticle& p)
    {
        box.Extend(1, &p.m_position, sizeof(mVec3));
        extended = true;
        if (p.m_fSize > largestSize) {
            largestSize = p.m_fSize;
        }
    }

    // The distance from centre to the furthest corner of the box grown by the largest size; -1 for no
    // particles or a zero distance.
    float Radius(const mVec3& centre)
    {
        if (!extended) {
            return -1.0f;
        }
        const mVec3 grow(largestSize, largestSize, largestSize);
        // Changes the box itself, so Radius is to be called once, after the last TakeIn. One
        // particle of size 1 at (3, 0, 0), seen from the origin, has its furthest corner at (4, 1,
        // 1), which gives about 4.24.
        box.min.Sub(box.min, grow);
        box.max.AddScaled(grow, 1.0f);
        mVec3 corners[8];
        box.GetCorners(corners);
        float largest = 0.0f;
        for (const mVec3& corner : corners) {
            mVec3 d;
            d.Sub(corner, centre);
            const float d2 = d.Dot(d);
            if (d2 > largest) {
                largest = d2;
            }
        }
        return largest == 0.0f ? -1.0f : std::sqrt(largest);
    }

    mBox box;
    bool extended = false;
    float largestSize = 0.0f;
};

// Moves, colours, turns, grows and ages every live particle; one past its lifetime is replaced by the
// last live particle, which is updated next in this same pass.
void AgeParticles(const eParticleSystemTemplate* t, const mOCS& frame, cArrayBase<eParticle>* particles,
                  eParticleSystemUpdateInfo* info, cTimeValue dt, bool kick, tParticleBounds& bounds)
{
    const mVec3 acceleration = ParticleAcceleration(t, frame);
    const float s = dt.GetSeconds();
    const float speedChange = t->m_fEndSpeed - t->m_fStartSpeed;
    const float sizeChange = t->m_fEndSize - t->m_fStartSize;
    mVec3 attractor = info->m_attractor;
    // The attractor is kept in the system's local frame, while these particles live in world
    // space.
    if (t->m_bAttractorEnabled && !t->m_bLocalSpace && !t->m_bSharedSimulation) {
        attractor.Xform(info->m_attractor, frame);
    }
    for (int i = 0; i < info->m_nCount;) {
        eParticle& p = (*particles)[i];
        // The inverse lifetime in seconds. It is 0 for a particle that never dies, which therefore
        // keeps its start colour and gets no change of size or speed over life.
        const float k = p.m_lifetime != 0 ? 1.0f / p.m_lifetime.GetSeconds() : 0.0f;
        // The share of its life the particle passes in this update. With a lifetime of 2 s and a
        // step of 0.5 s it is 0.25, so a size going from 1 to 3 grows by 0.5.
        const float step = s * k;

        p.m_color.Lerp(t->m_startColor, t->m_endColor, p.m_age.GetSeconds() * k);
        // The colour is interpolated afresh on each pass, so the fade does not compound from one
        // update to the next.
        p.m_color.ModulateAlpha(AlphaScale(FadeFactor(*t, p)));

        mVec3 pull(0.0f, 0.0f, 0.0f);
        if (t->m_bAttractorEnabled) {
            eParticleSystemAttractorVelocity(&p, t, attractor, &pull);
        }
        p.m_velocity.AddScaled(acceleration, s);
        p.m_velocity.AddScaled(pull, s * t->m_fAttractorRate);
        // Normalize hands back the old length, so speed can be changed and limited apart from
        // direction before Scale puts it back.
        float speed = p.m_velocity.Normalize();
        speed += step * speedChange;
        speed = speed <= 0.0f ? 0.0f : (speed >= t->m_fMaxSpeed ? t->m_fMaxSpeed : speed);
        p.m_velocity.Scale(speed);
        p.m_position.AddScaled(p.m_velocity, s);
        // The kick comes after the move, so it shows from the next update on, when the speed limit
        // is applied to it as well.
        if (kick) {
            p.m_velocity.x += mIRandTol() * t->m_turbulence.x;
            p.m_velocity.y += mIRandTol() * t->m_turbulence.y;
            p.m_velocity.z += mIRandTol() * t->m_turbulence.z;
        }
        p.m_fAngle = WrapAngle(p.m_fAngle + p.m_fSpinRate * s);
        p.m_fSize += step * sizeChange;
        p.m_age += dt;

        if (p.m_lifetime != 0 && p.m_age >= p.m_lifetime) {
            // The index stays put, because the particle moved into this slot came from the
            // unvisited end. With five alive and index 1 dying, element 4 moves to 1, the count
            // becomes 4 and index 1 is handled again.
            --info->m_nCount;
            if (i != info->m_nCount) {
                p = (*particles)[info->m_nCount];
            }
            continue;
        }
        // Taken after the move and the growth, so the radius fits what will be drawn; dead
        // particles never reach this line.
        bounds.TakeIn(p);
        ++i;
    }
}

// How many particles this update emits (all at once for rate 0), moving the emission time past them.
int EmissionCount(const eParticleSystemTemplate* t, eParticleSystemUpdateInfo* info)
{
    if (t->m_nEmissionRate == 0) {
        // The caller stops at the free room, so rate 0 fills the set at once and then replaces
        // particles as they die.
        return t->m_nMaxParticles;
    }
    int n = 0;
    if (t->m_nEmissionRate > 0) {
        // A negative rate emits nothing: its interval would grow the backlog for ever.
        const float interval = 1.0f / static_cast<float>(t->m_nEmissionRate);
        float backlog = Difference(info->m_age, info->m_emissionTime).GetSeconds();
        // At rate 10 the interval is 0.1 s, so without tolerance a backlog of 0.25 s gives two
        // particles. A tolerance over 100 can make a step negative; it then counts as 0, and the
        // limit on n still ends the loop.
        while (backlog > interval && n < eParticleSystem::kMaxEmissionsPerUpdate) {
            ++n;
            float next = interval * (1.0f + t->m_fEmissionRateTolerance * 0.01f * mIRandTol());
            backlog -= next < 0.0f ? 0.0f : next;
        }
        // A backlog past the limit is dropped, not owed: carried over, it would hold the next emission back
        // for as long as the uncounted part.
        if (n >= eParticleSystem::kMaxEmissionsPerUpdate) {
            backlog = 0.0f;
        }
        // When nothing was emitted the emission time stays where it is, so short updates add up
        // until an interval has passed.
        if (n > 0) {
            const int leftover = cSaturateCast<int>(static_cast<double>((backlog > 0.0f ? backlog : 0.0f) * 600.0f));
            info->m_emissionTime = info->m_age;
            info->m_emissionTime += leftover;
        }
    }
    return n;
}

// A new particle of the template's settings and tolerances, in the emission box.
void EmitParticle(const eParticleSystemTemplate* t, const mOCS& frame, eParticle& p)
{
    // The slot may still hold a dead particle, so every field has to be written here.
    p.m_fSpinRate = eParticleSystemFloatTol(t->m_fSpinRate, t->m_fSpinTolerance, false);
    p.m_fAngle = t->m_bRandomStartAngle ? 360.0f * mIRand() : 0.0f;
    if (t->m_nSpinDirection == 2) {
        if (mIRand() > 0.5f) {
            p.m_fSpinRate = -p.m_fSpinRate;
        }
    } else if (t->m_nSpinDirection == 1) {
        p.m_fSpinRate = -p.m_fSpinRate;
    }
    p.m_fSize = eParticleSystemFloatTol(t->m_fStartSize, t->m_fSizeTolerance, true);
    // 0 means that the particle never dies, so it bypasses the tolerance.
    p.m_lifetime =
        t->m_lifetime == 0 ? cTimeValue(0) : eParticleSystemTimeValueTol(t->m_lifetime, t->m_fLifetimeTolerance);
    p.m_age = 0;
    p.m_nStartFrame = static_cast<short>(t->m_bRandomStartFrame ? mIRandIntRange(t->m_nFirstFrame, t->m_nLastFrame)
                                                                : t->m_nFirstFrame);
    const float pitch = mIRandTol() * t->m_fPitchSpread;
    const float heading = mIRandTol() * t->m_fHeadingSpread;
    mVec3 direction;
    direction.SetHP(heading, pitch);
    const float speed = eParticleSystemFloatTol(t->m_fStartSpeed, t->m_fSpeedTolerance, true);
    p.m_velocity.Set(direction.x * speed, direction.y * speed, direction.z * speed);
    // The box is centred on the system's origin and its setting is a full edge length: an edge of
    // 4 with a draw of 0.5 lands 1 unit from the centre.
    const float x = 0.5f * mIRandTol() * t->m_emissionBox.x;
    const float y = 0.5f * mIRandTol() * t->m_emissionBox.y;
    const float z = 0.5f * mIRandTol() * t->m_emissionBox.z;
    p.m_position.Set(x, y, z);
    // World-space particles take the frame at birth only and stay behind when the system moves on.
    // The velocity is a direction, so it is transformed without the frame's origin.
    if (!t->m_bLocalSpace) {
        const mVec3 local = p.m_position;
        const mVec3 velocity = p.m_velocity;
        p.m_position.Xform(local, frame);
        p.m_velocity.XformVec(velocity, frame);
    }
    p.m_color = t->m_startColor;
    // The fade is first computed in the next update; until then the particle would show at full
    // alpha.
    if (t->m_fadeInTime > 0) {
        p.m_color.SetAlpha(0);
    }
}

} // namespace

float eParticleSystem::Update(const eParticleSystemTemplate* t, const mOCS& frame, cArrayBase<eParticle>* particles,
                              eParticleSystemUpdateInfo* info, cTimeValue dt)
{
    if (dt == 0) {
        return -1.0f;
    }
    const bool kick = TakeTurbulenceKick(t, info, dt);
    const int capacity = particles->GetSize();
    // Keeps the indices inside the array if it is now smaller than the live count.
    if (info->m_nCount > capacity) {
        info->m_nCount = capacity;
    }
    tParticleBounds bounds;
    AgeParticles(t, frame, particles, info, dt, kick, bounds);

    info->m_age += dt;
    const bool emitting = (info->m_nFlags & eParticleSystemUpdateInfo::kFlagNoEmission) == 0 &&
                          (t->m_emissionDuration == 0 || info->m_age < t->m_emissionDuration);
    if (emitting) {
        const int n = EmissionCount(t, info);
        // New particles are not aged until the next update. The array size is checked besides the
        // template's maximum, since the two can differ.
        for (int e = 0; e < n && info->m_nCount < t->m_nMaxParticles && info->m_nCount < capacity; ++e) {
            eParticle& p = (*particles)[info->m_nCount];
            ++info->m_nCount;
            EmitParticle(t, frame, p);
            bounds.TakeIn(p);
        }
    }
    // Local-space positions are already relative to the system, so their centre is zero.
    return bounds.Radius(t->m_bLocalSpace ? mVec3(0.0f, 0.0f, 0.0f) : frame.origin);
}

void eParticleSystem::SetAttractorPos(const mVec3& worldPos)
{
    const eParticleSystemTemplate* t = GetParticleTemplate();
    // In local space and in a shared simulation the attractor remains the one in place.
    if (t == nullptr || t->m_bLocalSpace || t->m_bSharedSimulation) {
        return;
    }
    const mOCS& frame = GetLocalToWorld();
    mVec3 d;
    d.Sub(worldPos, frame.origin);
    // Stored in local axes, and AgeParticles transforms it back with the current frame, so the
    // attractor travels with the system after this call.
    m_info.m_attractor.Set(d.Dot(frame.right), d.Dot(frame.forward), d.Dot(frame.up));
}
