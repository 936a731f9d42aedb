#include "engine/physics/constraints/eConstraintSolver.h"

#include "engine/collision/surface/eSurfacePropertyTable.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/controllers/ePhysicsController.h"
#include "engine/physics/ePhysics.h"
#include "math/mBasis.h"

#include <cmath>

namespace {

mVec3 Zero()
{
    mVec3 v(0.0f, 0.0f, 0.0f);
    v.w = 0.0f;
    return v;
}

// A world vector in the frame's axes.
mVec3 ToBody(const mVec3& v, const mOCS& frame)
{
    mVec3 out(v.Dot(frame.right), v.Dot(frame.forward), v.Dot(frame.up));
    out.w = 0.0f;
    return out;
}

// A vector in the frame's axes brought to world.
mVec3 ToWorld(const mVec3& v, const mOCS& frame)
{
    mVec3 out;
    out.XformVec(v, frame);
    out.w = 0.0f;
    return out;
}

mVec3 Cross(const mVec3& a, const mVec3& b)
{
    mVec3 out;
    out.Cross(a, b);
    out.w = 0.0f;
    return out;
}

mVec3 Scaled(const mVec3& v, float s)
{
    mVec3 out(v.x * s, v.y * s, v.z * s);
    out.w = 0.0f;
    return out;
}

mVec3 Product(const mVec3& a, const mVec3& b)
{
    mVec3 out(a.x * b.x, a.y * b.y, a.z * b.z);
    out.w = 0.0f;
    return out;
}

mVec3 Difference(const mVec3& a, const mVec3& b)
{
    mVec3 out(a.x - b.x, a.y - b.y, a.z - b.z);
    out.w = 0.0f;
    return out;
}

// What a row needs of its bodies along one direction.
struct RowVectors
{
    mVec3 leverA;
    mVec3 leverB;
    mVec3 linearA;
    mVec3 linearB;
    mVec3 angularA;
    mVec3 angularB;
    float effectiveMass;
};

float InverseOf(float k)
{
    return k == 0.0f ? 0.0f : 1.0f / k;
}

// What both kinds of row take of their bodies: the levers (into the row), the direction in each body's axes, and
// the inverse masses and inertias.
struct BodyVectors
{
    mVec3 dA;
    mVec3 dB;
    mVec3 invInertiaA;
    mVec3 invInertiaB;
    float invMassA = 0.0f;
    float invMassB = 0.0f;
};

BodyVectors GetRowBodies(eRigidBodyState* a, eRigidBodyState* b, const mVec3& d, const mVec3& pointA,
                         const mVec3& pointB, RowVectors* r)
{
    BodyVectors v;
    eConstraintSolver::GetBodyVectors(a, b, d, pointA, pointB, &r->leverA, &r->leverB, &v.dA, &v.dB, &v.invInertiaA,
                                      &v.invInertiaB, &v.invMassA, &v.invMassB);
    return v;
}

// A row along world direction d through the contact points.
RowVectors LinearRow(eRigidBodyState* a, eRigidBodyState* b, const mVec3& d, const mVec3& pointA, const mVec3& pointB)
{
    RowVectors r;
    const BodyVectors v = GetRowBodies(a, b, d, pointA, pointB, &r);
    r.linearA = Scaled(d, v.invMassA);
    r.linearB = Scaled(d, v.invMassB);
    r.angularA = Product(v.invInertiaA, Cross(r.leverA, v.dA));
    r.angularB = Product(v.invInertiaB, Cross(r.leverB, v.dB));
    const float k =
        v.invMassA + v.invMassB + v.dA.Dot(Cross(r.angularA, r.leverA)) + v.dB.Dot(Cross(r.angularB, r.leverB));
    r.effectiveMass = InverseOf(k);
    return r;
}

// A row about world axis d.
RowVectors AngularRow(eRigidBodyState* a, eRigidBodyState* b, const mVec3& d, const mVec3& pointA, const mVec3& pointB)
{
    RowVectors r;
    const BodyVectors v = GetRowBodies(a, b, d, pointA, pointB, &r);
    r.linearA = Zero();
    r.linearB = Zero();
    r.angularA = Product(v.dA, v.invInertiaA);
    r.angularB = Product(v.dB, v.invInertiaB);
    r.effectiveMass = InverseOf(std::fabs(v.dA.Dot(r.angularA)) + std::fabs(v.dB.Dot(r.angularB)));
    return r;
}

float Restitution(const eSurfacePropertyPair* pair)
{
    return pair != nullptr ? pair->m_fRestitution : 0.0f;
}

float Friction(const eSurfacePropertyPair* pair)
{
    return pair != nullptr ? pair->m_fFriction : 0.0f;
}

float RollingFriction(const eSurfacePropertyPair* pair)
{
    return pair != nullptr ? pair->m_fRollingFriction : 0.0f;
}

unsigned short LinkCount(int count)
{
    return static_cast<unsigned short>(count < 0 ? 0 : (count > 0xFFFF ? 0xFFFF : count));
}

bool IsSimulated(const eRigidBodyState* body)
{
    return body != nullptr && body->HasFlags(eRigidBodyState::kFlagSimulated);
}

// The bodies of the contact rows' velocity and impulse pair, inline so that the relaxation loop calls them
// without a jump through the row.
inline void ContactVelocity(const eRigidBodyState* a, const eRigidBodyState* b, const mVec3& leverA,
                            const mVec3& leverB, mVec3* out)
{
    mVec3 v = ToWorld(Cross(a->m_angularVelocity, leverA), a->m_localToWorld);
    v.Set(a->m_linearVelocity.x + v.x, a->m_linearVelocity.y + v.y, a->m_linearVelocity.z + v.z);
    if (b != nullptr) {
        const mVec3 w = ToWorld(Cross(b->m_angularVelocity, leverB), b->m_localToWorld);
        v.Set(v.x - (b->m_linearVelocity.x + w.x), v.y - (b->m_linearVelocity.y + w.y),
              v.z - (b->m_linearVelocity.z + w.z));
    }
    *out = v;
}

inline void ContactImpulse(const eRigidBodyState* a, const eRigidBodyState* b, const eSolverRow* row, float impulse)
{
    if (a->m_pController != nullptr) {
        a->m_pController->ApplyImpulse(a->m_nSubObjectIndex, Scaled(row->m_linearA, impulse),
                                       Scaled(row->m_angularA, impulse));
    }
    if (b != nullptr && b->m_pController != nullptr) {
        b->m_pController->ApplyImpulse(b->m_nSubObjectIndex, Scaled(row->m_linearB, -impulse),
                                       Scaled(row->m_angularB, -impulse));
    }
}

} // namespace

// Rows.

bool eSolverRow::Solve()
{
    mVec3 v;
    // Contact and friction rows are most of every sub-step: their pair is called directly so it inlines.
    const bool contact = m_pVelocityFunc == &eSolverRow::GetVelocity;
    if (contact) {
        ContactVelocity(m_pBodyA, m_pBodyB, m_leverA, m_leverB, &v);
    } else {
        m_pVelocityFunc(m_pBodyA, m_pBodyB, m_leverA, m_leverB, &v);
    }
    const float vn = v.Dot(m_direction);
    const float delta = m_fEffectiveMass * (m_fTarget - vn);
    const float old = *m_pAccumulator;
    float impulse = old + delta;
    if (m_pLinked == nullptr) {
        if (impulse <= 0.0f) {
            impulse = 0.0f;
        }
    } else {
        float sum = 0.0f;
        for (int i = 0; i < m_nLinkedCount; ++i) {
            sum += *m_pLinked[i].m_pAccumulator;
        }
        const float limit = m_fFriction * sum;
        if (impulse <= -limit) {
            impulse = -limit;
        }
        if (impulse >= limit) {
            impulse = limit;
        }
    }
    const float change = impulse - old;
    // A change too small to apply is not stored either: the accumulator must hold what the bodies received, or
    // the warm start and the clamps work on impulses that never happened and a tall stack drifts until it topples.
    if (std::fabs(change) <= eConstraintSolver::kChangeThreshold) {
        return false;
    }
    *m_pAccumulator = impulse;
    if (contact && m_pImpulseFunc == &eSolverRow::ApplyImpulse) {
        ContactImpulse(m_pBodyA, m_pBodyB, this, change);
    } else {
        m_pImpulseFunc(m_pBodyA, m_pBodyB, this, change);
    }
    return true;
}

void eSolverRow::GetVelocity(eRigidBodyState* a, eRigidBodyState* b, const mVec3& leverA, const mVec3& leverB,
                             mVec3* out)
{
    ContactVelocity(a, b, leverA, leverB, out);
}

void eSolverRow::GetAngularVelocity(eRigidBodyState* a, eRigidBodyState* b, const mVec3&, const mVec3&, mVec3* out)
{
    mVec3 v = ToWorld(a->m_angularVelocity, a->m_localToWorld);
    if (b != nullptr) {
        v = Difference(v, ToWorld(b->m_angularVelocity, b->m_localToWorld));
    }
    *out = v;
}

void eSolverRow::GetEmbedVelocity(eRigidBodyState* a, eRigidBodyState* b, const mVec3&, const mVec3&, mVec3* out)
{
    mVec3 v = IsSimulated(a) ? a->m_unembedVelocity : Zero();
    if (IsSimulated(b)) {
        v = Difference(v, b->m_unembedVelocity);
    }
    v.w = 0.0f;
    *out = v;
}

void eSolverRow::ApplyImpulse(eRigidBodyState* a, eRigidBodyState* b, const eSolverRow* row, float impulse)
{
    ContactImpulse(a, b, row, impulse);
}

void eSolverRow::ApplyUnembedImpulse(eRigidBodyState* a, eRigidBodyState* b, const eSolverRow* row, float impulse)
{
    if (IsSimulated(a) && a->m_pController != nullptr) {
        a->m_pController->ApplyUnembedImpulse(a->m_nSubObjectIndex, Scaled(row->m_linearA, impulse));
    }
    if (IsSimulated(b) && b->m_pController != nullptr) {
        b->m_pController->ApplyUnembedImpulse(b->m_nSubObjectIndex, Scaled(row->m_linearB, -impulse));
    }
}

// Solver.

float eConstraintSolver::GetGravity()
{
    return ePhysics::GetGravity();
}

int eConstraintSolver::GetSubStepCount()
{
    const ePhysics* world = ePhysics::Get();
    return world != nullptr ? world->m_nSubSteps : ePhysics::kDefaultSubSteps;
}

eSolverRow* eConstraintSolver::AddConstraint(const mVec3& dir, float target, float effectiveMass,
                                             float frictionCoefficient, float* accumulator, eSolverRow* linked,
                                             unsigned short linkedCount, unsigned short kind, eRigidBodyState* a,
                                             eRigidBodyState* b, const mVec3& linearA, const mVec3& linearB,
                                             const mVec3& angularA, const mVec3& angularB, const mVec3& leverA,
                                             const mVec3& leverB)
{
    if (m_nRowCount >= kMaxRows || kind > kAngularFriction) {
        return nullptr;
    }
    eSolverRow* row = &m_rows[m_nRowCount++];
    row->m_linearA = linearA;
    row->m_linearB = linearB;
    row->m_angularA = angularA;
    row->m_angularB = angularB;
    row->m_leverA = leverA;
    row->m_leverB = leverB;
    row->m_direction = dir;
    row->m_fTarget = target;
    row->m_fEffectiveMass = effectiveMass;
    row->m_fFriction = frictionCoefficient;
    row->m_fOwnAccumulator = 0.0f;
    row->m_pAccumulator = accumulator != nullptr ? accumulator : &row->m_fOwnAccumulator;
    row->m_pLinked = linked;
    row->m_nLinkedCount = linkedCount;
    row->m_pBodyA = a;
    row->m_pBodyB = b;
    switch (kind) {
    case kErrorCorrection:
        row->m_pVelocityFunc = &eSolverRow::GetEmbedVelocity;
        row->m_pImpulseFunc = &eSolverRow::ApplyUnembedImpulse;
        break;
    case kAngularFriction:
        row->m_pVelocityFunc = &eSolverRow::GetAngularVelocity;
        row->m_pImpulseFunc = &eSolverRow::ApplyImpulse;
        break;
    default:
        row->m_pVelocityFunc = &eSolverRow::GetVelocity;
        row->m_pImpulseFunc = &eSolverRow::ApplyImpulse;
        break;
    }
    return row;
}

void eConstraintSolver::GetBodyVectors(eRigidBodyState* a, eRigidBodyState* b, const mVec3& n, const mVec3& pointA,
                                       const mVec3& pointB, mVec3* leverA, mVec3* leverB, mVec3* nA, mVec3* nB,
                                       mVec3* invInertiaA, mVec3* invInertiaB, float* invMassA, float* invMassB)
{
    *leverA = ToBody(Difference(pointA, a->GetPosition()), a->m_localToWorld);
    *nA = ToBody(n, a->m_localToWorld);
    *invMassA = 0.0f;
    *invInertiaA = Zero();
    if (a->m_pController != nullptr) {
        a->m_pController->GetInvMass(a->m_nSubObjectIndex, invMassA, invInertiaA);
    }
    *leverB = Zero();
    *nB = Zero();
    *invMassB = 0.0f;
    *invInertiaB = Zero();
    if (b != nullptr) {
        *leverB = ToBody(Difference(pointB, b->GetPosition()), b->m_localToWorld);
        *nB = ToBody(n, b->m_localToWorld);
        if (b->m_pController != nullptr) {
            b->m_pController->GetInvMass(b->m_nSubObjectIndex, invMassB, invInertiaB);
        }
    }
}

eSolverRow* eConstraintSolver::AddLinearRow(eRigidBodyState* a, eRigidBodyState* b, const mVec3& d, const mVec3& pointA,
                                            const mVec3& pointB, float target, float friction, float* accumulator,
                                            eSolverRow* linked, int linkedCount, unsigned short kind)
{
    const RowVectors r = LinearRow(a, b, d, pointA, pointB);
    return AddConstraint(d, target, r.effectiveMass, friction, accumulator, linked, LinkCount(linkedCount), kind, a, b,
                         r.linearA, r.linearB, r.angularA, r.angularB, r.leverA, r.leverB);
}

eSolverRow* eConstraintSolver::AddAngularRow(eRigidBodyState* a, eRigidBodyState* b, const mVec3& d,
                                             const mVec3& pointA, const mVec3& pointB, float friction,
                                             float* accumulator, eSolverRow* linked, int linkedCount)
{
    const RowVectors r = AngularRow(a, b, d, pointA, pointB);
    return AddConstraint(d, 0.0f, r.effectiveMass, friction, accumulator, linked, LinkCount(linkedCount),
                         kAngularFriction, a, b, r.linearA, r.linearB, r.angularA, r.angularB, r.leverA, r.leverB);
}

eSolverRow* eConstraintSolver::AddNonPenetrationConstraint(eRigidBodyState* a, eRigidBodyState* b,
                                                           const eSurfacePropertyPair* surfacePair, const mVec3& n,
                                                           const mVec3& pointA, const mVec3& pointB, float* accumulator)
{
    const RowVectors r = LinearRow(a, b, n, pointA, pointB);
    mVec3 v;
    eSolverRow::GetVelocity(a, b, r.leverA, r.leverB, &v);
    const float vn = v.Dot(n);
    // Approaches slower than four frames' worth of gravity do not bounce: resting contacts stay at rest.
    const float s = static_cast<float>(GetSubStepCount());
    const float threshold = 4.0f * (GetGravity() * (-1.0f / (30.0f * s)));
    const float target = vn > threshold ? 0.0f : -vn * Restitution(surfacePair);
    return AddConstraint(n, target, r.effectiveMass, 0.0f, accumulator, nullptr, 0, kNonPenetration, a, b, r.linearA,
                         r.linearB, r.angularA, r.angularB, r.leverA, r.leverB);
}

eSolverRow* eConstraintSolver::AddErrorCorrectionConstraint(eRigidBodyState* a, eRigidBodyState* b, const mVec3& n,
                                                            const mVec3& pointA, const mVec3& pointB, float depth)
{
    const RowVectors r = LinearRow(a, b, n, pointA, pointB);
    const float excess = depth - kAllowedPenetration;
    const float target = 30.0f * static_cast<float>(GetSubStepCount()) * (excess > 0.0f ? excess : 0.0f);
    // Unembed velocities ignore mass: two simulated bodies share the correction, otherwise A takes it all.
    const float effectiveMass = IsSimulated(b) ? 0.5f : 1.0f;
    return AddConstraint(n, target, effectiveMass, 0.0f, nullptr, nullptr, 0, kErrorCorrection, a, b, r.linearA,
                         r.linearB, r.angularA, r.angularB, r.leverA, r.leverB);
}

void eConstraintSolver::AddFrictionConstraint(eRigidBodyState* a, eRigidBodyState* b,
                                              const eSurfacePropertyPair* surfacePair, const mVec3& n,
                                              const mVec3& pointA, const mVec3& pointB, float* accumulators,
                                              float spinScale, eSolverRow* linked, int linkedCount)
{
    mVec3 leverA;
    mVec3 leverB;
    mVec3 nA;
    mVec3 nB;
    mVec3 invInertiaA;
    mVec3 invInertiaB;
    float invMassA = 0.0f;
    float invMassB = 0.0f;
    GetBodyVectors(a, b, n, pointA, pointB, &leverA, &leverB, &nA, &nB, &invInertiaA, &invInertiaB, &invMassA,
                   &invMassB);
    mVec3 v;
    eSolverRow::GetVelocity(a, b, leverA, leverB, &v);

    // The first tangent opposes the sliding velocity; at rest, the bodies' relative motion or a fixed basis.
    bool fallback = false;
    mVec3 t = Zero();
    if (std::fabs(v.x) <= kTangentEpsilon && std::fabs(v.y) <= kTangentEpsilon && std::fabs(v.z) <= kTangentEpsilon) {
        mVec3 d = a->m_linearVelocity;
        if (b != nullptr) {
            d = Difference(d, b->m_linearVelocity);
        }
        const float dn = d.Dot(n);
        if (std::fabs(dn) <= kTangentEpsilon) {
            fallback = true;
        } else {
            t = Difference(d, Scaled(n, dn));
        }
    } else {
        t = Difference(v, Scaled(n, v.Dot(n)));
    }
    mVec3 t2 = Zero();
    if (!fallback) {
        t = Scaled(t, -1.0f);
        const float length = t.Normalize();
        t2 = Cross(n, t);
        t2.Normalize();
        fallback = length <= kTangentEpsilon || std::fabs(Cross(t, t2).Dot(n) - 1.0f) > kTangentEpsilon;
    }
    if (fallback) {
        mBasis basis;
        basis.SetDir(n);
        t = basis.right;
        t2 = basis.up;
        t.w = 0.0f;
        t2.w = 0.0f;
    }

    const float friction = Friction(surfacePair);
    AddAngularRow(a, b, n, pointA, pointB, friction * spinScale, accumulators != nullptr ? &accumulators[2] : nullptr,
                  linked, linkedCount);
    AddLinearRow(a, b, t, pointA, pointB, 0.0f, friction, accumulators != nullptr ? &accumulators[0] : nullptr, linked,
                 linkedCount, kTangentFriction);
    AddLinearRow(a, b, t2, pointA, pointB, 0.0f, friction, accumulators != nullptr ? &accumulators[1] : nullptr, linked,
                 linkedCount, kTangentFriction);
}

void eConstraintSolver::AddRollingFrictionConstraint(eRigidBodyState* a, eRigidBodyState* b,
                                                     const eSurfacePropertyPair* surfacePair, const mVec3& axis,
                                                     const mVec3& pointA, const mVec3& pointB, float* accumulator,
                                                     float rollingScale, eSolverRow* linked, int linkedCount)
{
    AddAngularRow(a, b, axis, pointA, pointB, RollingFriction(surfacePair) * rollingScale, accumulator, linked,
                  linkedCount);
}
