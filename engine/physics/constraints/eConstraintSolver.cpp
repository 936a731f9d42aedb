/*
 * Builds velocity rows for contacts and friction between two bodies and relaxes them with
 * accumulated impulses. The Add methods gather levers, inverse masses and inertias, derive a row's
 * effective mass and file it through AddConstraint, which picks the velocity and impulse functions
 * by kind. Solve first applies the impulses carried over, then relaxes the rows in order until a
 * pass changes nothing or the iterations run out, either on gathered bodies or row by row through
 * the controllers. Friction rows read the accumulators of the rows they are linked to, and error
 * correction acts on a separate unembed velocity.
 */
#include "engine/physics/constraints/eConstraintSolver.h"

#include "engine/collision/surface/eSurfacePropertyTable.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/controllers/ePhysicsController.h"
#include "engine/physics/constraints/eSolverLanes.h"
#include "engine/physics/ePhysics.h"
#include "math/mBasis.h"

#include <cmath>

using namespace eSolverLanes;

namespace {

// This helper and the ones below set w explicitly, so that their results have a defined fourth
// component.
mVec3 Zero()
{
    mVec3 v(0.0f, 0.0f, 0.0f);
    v.w = 0.0f;
    return v;
}

// A vector in the frame's axes brought to world.
mVec3 InWorld(const mVec3& v, const mOCS& frame)
{
    mVec3 out;
    out.XformVec(v, frame);
    out.w = 0.0f;
    return out;
}

mVec3 Crossed(const mVec3& a, const mVec3& b)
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

mVec3 Difference(const mVec3& a, const mVec3& b)
{
    mVec3 out(a.x - b.x, a.y - b.y, a.z - b.z);
    out.w = 0.0f;
    return out;
}

// A body's frame, position and velocities in lanes: the frame's rows bring vectors in its axes to world, its
// columns world vectors to its axes. All zero for an absent body.
struct BodyLanes
{
    // Takes a snapshot of the body: velocity changes made afterwards do not show in the lanes, so
    // they hold good only until the next impulse.
    explicit BodyLanes(const eRigidBodyState* body)
    {
        if (body == nullptr) {
            right = forward = up = column0 = column1 = column2 = position = linear = angular = Zeros();
            return;
        }
        right = LoadVector(body->m_localToWorld.right);
        forward = LoadVector(body->m_localToWorld.forward);
        up = LoadVector(body->m_localToWorld.up);
        // The columns are the transposed rotation, which is its inverse as long as the frame's
        // axes are perpendicular and of unit length.
        Columns(right, forward, up, &column0, &column1, &column2);
        position = LoadVector(body->m_localToWorld.origin);
        linear = LoadVector(body->m_linearVelocity);
        angular = LoadVector(body->m_angularVelocity);
    }

    tLanes ToBodyAxes(tLanes v) const { return ToBody(v, column0, column1, column2); }
    tLanes ToWorldAxes(tLanes v) const { return ToWorld(v, right, forward, up); }
    // The velocity of the point at the lever (body axes), in world axes.
    tLanes At(tLanes lever) const { return Add(linear, ToWorldAxes(Cross(angular, lever))); }

    tLanes right;
    tLanes forward;
    tLanes up;
    tLanes column0;
    tLanes column1;
    tLanes column2;
    tLanes position;
    tLanes linear;
    tLanes angular;
};

// What a row needs of its bodies along one direction.
struct RowVectors
{
    // Velocity changes per unit of impulse: the linear ones in world axes, the angular ones in
    // body axes. B's are stored with the same sign as A's and negated when applied.
    tLanes linearA;
    tLanes linearB;
    tLanes angularA;
    tLanes angularB;
    // Impulse needed per unit of velocity change along the row; 0 when neither body can move.
    float effectiveMass;
};

// Two immovable bodies give k = 0, and the answer 0 then makes the row inert where a division
// would give infinity. A k of 0.25 gives 4.
float InverseOf(float k)
{
    return k == 0.0f ? 0.0f : 1.0f / k;
}

// What every row through the same contact points takes of its bodies: the levers (body axes) and the inverse masses
// and inertias; all zero for an absent B.
struct ContactBodies
{
    // Fills only the bodies' lanes. GetContactBodies must set the levers and inertias before
    // Velocity or a row function uses them.
    ContactBodies(eRigidBodyState* a_, eRigidBodyState* b_) : a(a_), b(b_), bodyA(a_), bodyB(b_) {}

    // The relative velocity at the contact points: A's less B's.
    tLanes Velocity() const
    {
        const tLanes v = bodyA.At(leverA);
        return b != nullptr ? Sub(v, bodyB.At(leverB)) : v;
    }
    // A world direction in A's axes and in B's (zero for an absent B).
    void DirectionInBodies(tLanes d, tLanes* dA, tLanes* dB) const
    {
        *dA = bodyA.ToBodyAxes(d);
        *dB = b != nullptr ? bodyB.ToBodyAxes(d) : Zeros();
    }

    eRigidBodyState* a;
    eRigidBodyState* b;
    BodyLanes bodyA;
    BodyLanes bodyB;
    tLanes leverA;
    tLanes leverB;
    tLanes invInertiaA;
    tLanes invInertiaB;
    float invMassA = 0.0f;
    float invMassB = 0.0f;
};

// The controllers' inverse masses and inertias of a and b (0 for an absent B or one without a controller).
void GetMasses(eRigidBodyState* a, eRigidBodyState* b, eConstraintSolver::eBodyMasses* out)
{
    // The two pointers are kept as a key, by which GetContactBodies later tells whether held
    // masses belong to its pair.
    out->a = a;
    out->b = b;
    // Zeros come first because a body without a controller is never asked for its masses: it then
    // counts as immovable.
    out->invMassA = 0.0f;
    out->invMassB = 0.0f;
    out->invInertiaA = Zero();
    out->invInertiaB = Zero();
    if (a->m_pController != nullptr) {
        a->m_pController->GetInvMass(a->m_pController->GetBodyIndex(*a), &out->invMassA, &out->invInertiaA);
    }
    if (b != nullptr && b->m_pController != nullptr) {
        b->m_pController->GetInvMass(b->m_pController->GetBodyIndex(*b), &out->invMassB, &out->invInertiaB);
    }
}

// held: masses taken before for a pair of bodies, used when they are a's and b's.
ContactBodies GetContactBodies(eRigidBodyState* a, eRigidBodyState* b, const mVec3& pointA, const mVec3& pointB,
                               const eConstraintSolver::eBodyMasses* held = nullptr)
{
    eConstraintSolver::eBodyMasses masses;
    // The match is by order as well: masses held for (a, b) are not used for (b, a), since they
    // would land on the wrong bodies; that pair is fetched afresh.
    if (held == nullptr || held->a != a || held->b != b) {
        GetMasses(a, b, &masses);
        held = &masses;
    }
    ContactBodies c(a, b);
    // The lever is the offset from the body's origin to its own contact point, turned into body
    // axes so that it can be combined with the inverse inertia there.
    c.leverA = c.bodyA.ToBodyAxes(Sub(LoadVector(pointA), c.bodyA.position));
    c.invInertiaA = LoadVector(held->invInertiaA);
    c.invMassA = held->invMassA;
    c.leverB = b != nullptr ? c.bodyB.ToBodyAxes(Sub(LoadVector(pointB), c.bodyB.position)) : Zeros();
    c.invInertiaB = LoadVector(held->invInertiaB);
    c.invMassB = held->invMassB;
    return c;
}

// A row along world direction d through the contact points.
RowVectors LinearRow(const ContactBodies& c, tLanes d)
{
    tLanes dA;
    tLanes dB;
    c.DirectionInBodies(d, &dA, &dB);
    RowVectors r;
    r.linearA = Mul(d, Splat(c.invMassA));
    r.linearB = Mul(d, Splat(c.invMassB));
    // Multiplying by component is enough for the inertia because it is given along the body's own
    // axes.
    r.angularA = Mul(c.invInertiaA, Cross(c.leverA, dA));
    r.angularB = Mul(c.invInertiaB, Cross(c.leverB, dB));
    // Both bodies' linear and turning shares add up. With inverse masses 0.5 and 0.25 and levers
    // parallel to d, the turning terms vanish, k is 0.75 and the effective mass about 1.33.
    const float k =
        c.invMassA + c.invMassB + Dot(dA, Cross(r.angularA, c.leverA)) + Dot(dB, Cross(r.angularB, c.leverB));
    r.effectiveMass = InverseOf(k);
    return r;
}

// A row about world axis d.
RowVectors AngularRow(const ContactBodies& c, tLanes d)
{
    tLanes dA;
    tLanes dB;
    c.DirectionInBodies(d, &dA, &dB);
    RowVectors r;
    // A pure turning impulse leaves linear velocities alone, so neither the mass nor the lever
    // enters the row.
    r.linearA = Zeros();
    r.linearB = Zeros();
    r.angularA = Mul(dA, c.invInertiaA);
    r.angularB = Mul(dB, c.invInertiaB);
    // With an inverse inertia of 2 about the axis for A and no B, the sum is 2 and the effective
    // mass 0.5.
    r.effectiveMass = InverseOf(std::fabs(Dot(dA, r.angularA)) + std::fabs(Dot(dB, r.angularB)));
    return r;
}

// Adds the row along d (world) with the vectors r at the contact points of c.
eSolverRow* AddRow(eConstraintSolver* solver, const mVec3& d, float target, float effectiveMass, float friction,
                   float* accumulator, eSolverRow* linked, unsigned short linkedCount, unsigned short kind,
                   const ContactBodies& c, const RowVectors& r)
{
    mVec3 linearA;
    mVec3 linearB;
    mVec3 angularA;
    mVec3 angularB;
    mVec3 leverA;
    mVec3 leverB;
    StoreVector(r.linearA, &linearA);
    StoreVector(r.linearB, &linearB);
    StoreVector(r.angularA, &angularA);
    StoreVector(r.angularB, &angularB);
    StoreVector(c.leverA, &leverA);
    StoreVector(c.leverB, &leverB);
    return solver->AddConstraint(d, target, effectiveMass, friction, accumulator, linked, linkedCount, kind, c.a, c.b,
                                 linearA, linearB, angularA, angularB, leverA, leverB);
}

// A missing surface pair means no bounce, and in the next two functions no friction.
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

// Clamps before narrowing, since a plain cast would wrap: 70000 gives 65535 instead of 4464, and
// -1 gives 0.
unsigned short LinkCount(int count)
{
    return static_cast<unsigned short>(count < 0 ? 0 : (count > 0xFFFF ? 0xFFFF : count));
}

// The bodies of the contact rows' velocity and impulse pair, inline so that the relaxation loop calls them
// without a jump through the row.
inline void ContactVelocity(const eRigidBodyState* a, const eRigidBodyState* b, const mVec3& leverA,
                            const mVec3& leverB, mVec3* out)
{
    // The cross product is taken in body axes, where both the angular velocity and the lever live,
    // and only then turned to world. Unlike ContactBodies::Velocity, this reads the bodies'
    // present velocities, which relaxation needs.
    mVec3 v = InWorld(Crossed(a->m_angularVelocity, leverA), a->m_localToWorld);
    v.Set(a->m_linearVelocity.x + v.x, a->m_linearVelocity.y + v.y, a->m_linearVelocity.z + v.z);
    if (b != nullptr) {
        const mVec3 w = InWorld(Crossed(b->m_angularVelocity, leverB), b->m_localToWorld);
        v.Set(v.x - (b->m_linearVelocity.x + w.x), v.y - (b->m_linearVelocity.y + w.y),
              v.z - (b->m_linearVelocity.z + w.z));
    }
    *out = v;
}

// The row's vectors already contain the inverse masses, so scaling them yields velocity changes:
// with an inverse mass of 0.5 an impulse of 4 alters A's velocity by 2 along the row. B takes the
// opposite. A must exist, B may be null.
inline void ContactImpulse(const eRigidBodyState* a, const eRigidBodyState* b, const eSolverRow* row, float impulse)
{
    if (a->m_pController != nullptr) {
        a->m_pController->ApplyImpulse(a->m_pController->GetBodyIndex(*a), Scaled(row->m_linearA, impulse),
                                       Scaled(row->m_angularA, impulse));
    }
    if (b != nullptr && b->m_pController != nullptr) {
        b->m_pController->ApplyImpulse(b->m_pController->GetBodyIndex(*b), Scaled(row->m_linearB, -impulse),
                                       Scaled(row->m_angularB, -impulse));
    }
}

// The accumulated impulses of the rows that bound row, summed in order.
inline float LinkedImpulseSum(const eSolverRow& row)
{
    // The accumulators are read live, so a friction row sees the impulses its linked rows reached
    // earlier in the same pass. The linked rows must lie next to each other in memory.
    float sum = 0.0f;
    for (int i = 0; i < row.m_nLinkedCount; ++i) {
        sum += *row.m_pLinked[i].m_pAccumulator;
    }
    return sum;
}

// One relaxation of a row through its bodies: along() gives the relative velocity along the row's direction,
// apply(change) hands the bodies the impulse change, linkedSum() the bound's impulse sum.
template <class tAlong, class tApply, class tLinkedSum>
inline bool RelaxRow(eSolverRow& row, tAlong&& along, tApply&& apply, tLinkedSum&& linkedSum)
{
    const float old = *row.m_pAccumulator;
    // The answer is the new total, not a step, so a later pass can take back part of what an
    // earlier one applied. A non-null m_pLinked marks the row as bound by other rows.
    const float impulse = NextImpulse(row.m_fEffectiveMass, row.m_fTarget, along(), old, row.m_pLinked != nullptr,
                                      row.m_fFriction, linkedSum);
    const float change = impulse - old;
    // A rejected change leaves both the accumulator and the bodies untouched, which keeps the
    // stored total equal to what the bodies have received.
    if (!Applies(change)) {
        return false;
    }
    *row.m_pAccumulator = impulse;
    apply(change);
    return true;
}

// A friction row: a tangent row along world direction d, or a spin or rolling row about it.
eSolverRow* AddFrictionRow(eConstraintSolver* solver, const ContactBodies& c, const mVec3& d, unsigned short kind,
                           float friction, float* accumulator, eSolverRow* linked, int linkedCount)
{
    const tLanes direction = LoadVector(d);
    const RowVectors r =
        kind == eConstraintSolver::kAngularFriction ? AngularRow(c, direction) : LinearRow(c, direction);
    // The target is 0: friction tries to stop the relative motion along or about d entirely,
    // within the limit given by its linked rows.
    return AddRow(solver, d, 0.0f, r.effectiveMass, friction, accumulator, linked, LinkCount(linkedCount), kind, c, r);
}

} // namespace

// Rows.

bool eSolverRow::Solve()
{
    // Contact and friction rows are most of every sub-step: their pair is called directly so it inlines.
    const bool contact = m_pVelocityFunc == &eSolverRow::GetVelocity;
    return RelaxRow(
        *this,
        [this, contact] {
            mVec3 v;
            if (contact) {
                ContactVelocity(m_pBodyA, m_pBodyB, m_leverA, m_leverB, &v);
            } else {
                m_pVelocityFunc(m_pBodyA, m_pBodyB, m_leverA, m_leverB, &v);
            }
            return v.Dot(m_direction);
        },
        [this, contact](float change) {
            // The flag speaks only for the velocity function, so the impulse function is tested on
            // its own before the direct call.
            if (contact && m_pImpulseFunc == &eSolverRow::ApplyImpulse) {
                ContactImpulse(m_pBodyA, m_pBodyB, this, change);
            } else {
                m_pImpulseFunc(m_pBodyA, m_pBodyB, this, change);
            }
        },
        [this] { return LinkedImpulseSum(*this); });
}

void eSolverRow::GetVelocity(eRigidBodyState* a, eRigidBodyState* b, const mVec3& leverA, const mVec3& leverB,
                             mVec3* out)
{
    ContactVelocity(a, b, leverA, leverB, out);
}

void eSolverRow::GetAngularVelocity(eRigidBodyState* a, eRigidBodyState* b, const mVec3&, const mVec3&, mVec3* out)
{
    // Each angular velocity is stored in its own body's axes, so both must be brought to world
    // before they can be subtracted.
    mVec3 v = InWorld(a->m_angularVelocity, a->m_localToWorld);
    if (b != nullptr) {
        v = Difference(v, InWorld(b->m_angularVelocity, b->m_localToWorld));
    }
    *out = v;
}

void eSolverRow::GetEmbedVelocity(eRigidBodyState* a, eRigidBodyState* b, const mVec3&, const mVec3&, mVec3* out)
{
    // A body that is not simulated counts as having no unembed velocity, matching
    // ApplyUnembedImpulse, which gives it none.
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
    // Only the linear vector is passed on: error correction shifts bodies and never turns them.
    if (IsSimulated(a) && a->m_pController != nullptr) {
        a->m_pController->ApplyUnembedImpulse(a->m_pController->GetBodyIndex(*a), Scaled(row->m_linearA, impulse));
    }
    if (IsSimulated(b) && b->m_pController != nullptr) {
        b->m_pController->ApplyUnembedImpulse(b->m_pController->GetBodyIndex(*b), Scaled(row->m_linearB, -impulse));
    }
}

// Solver.

bool eConstraintSolver::Solve(int iterations)
{
    // When GatherBodies refuses, every impulse goes through the bodies' controllers instead; the
    // return value tells the caller which way was taken.
    if (!GatherBodies()) {
        WarmStart();
        for (int iteration = 0; iteration < iterations; ++iteration) {
            bool changed = false;
            for (int i = 0; i < m_nRowCount; ++i) {
                // Solve stands on the left so that it runs for every row. With the operands
                // swapped, the first change would short-circuit the rest of the pass.
                changed = m_rows[i].Solve() || changed;
            }
            if (!changed) {
                break;
            }
        }
        return false;
    }
    // No impulse can wake a body here, so no rows are added while relaxing.
    WarmStartGathered();
    RelaxGathered(iterations);
    ScatterBodies();
    return true;
}

void eConstraintSolver::WarmStart()
{
    for (int i = 0; i < m_nRowCount; ++i) {
        eSolverRow* row = &m_rows[i];
        // These rows act on the unembed velocity. Sending their impulse through ApplyImpulse below
        // would feed position correction into the real velocities.
        if (row->m_pImpulseFunc == &eSolverRow::ApplyUnembedImpulse) {
            continue;
        }
        // Relaxation applies only differences from the accumulated total, so the bodies must
        // receive the carried-over impulse first. Otherwise the total would claim an impulse they
        // never got.
        const float lambda = row->GetImpulse();
        mVec3 linear = row->m_linearA;
        mVec3 angular = row->m_angularA;
        linear.Scale(lambda);
        angular.Scale(lambda);
        if (row->m_pBodyA != nullptr && row->m_pBodyA->m_pController != nullptr) {
            row->m_pBodyA->m_pController->ApplyImpulse(row->m_pBodyA->m_pController->GetBodyIndex(*row->m_pBodyA),
                                                       linear, angular);
        }
        if (row->m_pBodyB != nullptr && row->m_pBodyB->m_pController != nullptr) {
            linear = row->m_linearB;
            angular = row->m_angularB;
            // B's vectors are stored unsigned by side, so the opposite reaction comes from the
            // negated impulse.
            linear.Scale(-lambda);
            angular.Scale(-lambda);
            row->m_pBodyB->m_pController->ApplyImpulse(row->m_pBodyB->m_pController->GetBodyIndex(*row->m_pBodyB),
                                                       linear, angular);
        }
    }
}

void eConstraintSolver::HoldMasses(eRigidBodyState* a, eRigidBodyState* b)
{
    // Lets several rows between the same two bodies share one query of the controllers. Masses
    // that change while held are not noticed until they are taken again.
    GetMasses(a, b, &m_heldMasses);
    m_bMassesHeld = true;
}

void eConstraintSolver::ReleaseMasses()
{
    m_bMassesHeld = false;
}

float eConstraintSolver::GetGravity()
{
    return ePhysics::GetGravity();
}

int eConstraintSolver::GetSubStepCount()
{
    const ePhysics* world = ePhysics::Get();
    // Without a world the default count still gives the bounce threshold and correction speed a
    // usable divisor and factor.
    return world != nullptr ? world->m_nSubSteps : ePhysics::kDefaultSubSteps;
}

eSolverRow* eConstraintSolver::AddConstraint(const mVec3& dir, float target, float effectiveMass,
                                             float frictionCoefficient, float* accumulator, eSolverRow* linked,
                                             unsigned short linkedCount, unsigned short kind, eRigidBodyState* a,
                                             eRigidBodyState* b, const mVec3& linearA, const mVec3& linearB,
                                             const mVec3& angularA, const mVec3& angularB, const mVec3& leverA,
                                             const mVec3& leverB)
{
    // A full solver or an unknown kind adds nothing and answers null, so a caller that keeps the
    // row must test for that.
    if (m_nRowCount >= kMaxRows || kind > kAngularFriction) {
        return nullptr;
    }
    // Uses the row's index before the increment below, which keeps the lane entry and the row in
    // step.
    m_lanes[m_nRowCount].kind = static_cast<unsigned char>(kind);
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
    // A caller's accumulator keeps its value and so provides the warm start; the row's own always
    // begins at 0. In that case the pointer aims into the row itself, so copying the row elsewhere
    // would leave the copy pointing here.
    row->m_pAccumulator = accumulator != nullptr ? accumulator : &row->m_fOwnAccumulator;
    // Only the pointer is kept, so the linked rows must stay in place until solving is over.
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
    // Normal and tangent rows both work on the velocity of the contact point, turning included.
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
    // Asks the controllers for the masses every time, without using held ones. For a null b, its
    // lever, direction, inertia and mass come out as 0.
    const ContactBodies c = GetContactBodies(a, b, pointA, pointB);
    tLanes dA;
    tLanes dB;
    c.DirectionInBodies(LoadVector(n), &dA, &dB);
    StoreVector(c.leverA, leverA);
    StoreVector(c.leverB, leverB);
    StoreVector(dA, nA);
    StoreVector(dB, nB);
    StoreVector(c.invInertiaA, invInertiaA);
    StoreVector(c.invInertiaB, invInertiaB);
    *invMassA = c.invMassA;
    *invMassB = c.invMassB;
}

eSolverRow* eConstraintSolver::AddNonPenetrationConstraint(eRigidBodyState* a, eRigidBodyState* b,
                                                           const eSurfacePropertyPair* surfacePair, const mVec3& n,
                                                           const mVec3& pointA, const mVec3& pointB, float* accumulator)
{
    const ContactBodies c = GetContactBodies(a, b, pointA, pointB, HeldMasses());
    const tLanes direction = LoadVector(n);
    const RowVectors r = LinearRow(c, direction);
    // A's velocity less B's along n, so a negative value means the bodies approach.
    const float vn = Dot(c.Velocity(), direction);
    // Approaches slower than four frames' worth of gravity do not bounce: resting contacts stay at rest.
    const float s = static_cast<float>(GetSubStepCount());
    // For a gravity value of 10 and 4 sub-steps this is 4 * 10 * (-1/120), about -0.33.
    const float threshold = 4.0f * (GetGravity() * (-1.0f / (30.0f * s)));
    // With that threshold, an approach at -0.2 gets target 0, while one at -2 with restitution 0.5
    // asks for a separation at 1. The velocity is the one at the time of the call, so rows should
    // be added before impulses alter it.
    const float target = vn > threshold ? 0.0f : -vn * Restitution(surfacePair);
    return AddRow(this, n, target, r.effectiveMass, 0.0f, accumulator, nullptr, 0, kNonPenetration, c, r);
}

eSolverRow* eConstraintSolver::AddErrorCorrectionConstraint(eRigidBodyState* a, eRigidBodyState* b, const mVec3& n,
                                                            const mVec3& pointA, const mVec3& pointB, float depth)
{
    const ContactBodies c = GetContactBodies(a, b, pointA, pointB, HeldMasses());
    const RowVectors r = LinearRow(c, LoadVector(n));
    const float excess = depth - kAllowedPenetration;
    // The speed that would remove the whole excess within one sub-step of a thirtieth of a second:
    // 0.01 too deep at 4 sub-steps gives 30 * 4 * 0.01 = 1.2. A depth within the allowance gives
    // 0.
    const float target = 30.0f * static_cast<float>(GetSubStepCount()) * (excess > 0.0f ? excess : 0.0f);
    // Unembed velocities ignore mass: two simulated bodies share the correction, otherwise the simulated one takes
    // it all, whichever of the two it is.
    const float effectiveMass = IsSimulated(a) && IsSimulated(b) ? 0.5f : 1.0f;
    // No accumulator is passed, so each correction starts from 0 and nothing carries over.
    return AddRow(this, n, target, effectiveMass, 0.0f, nullptr, nullptr, 0, kErrorCorrection, c, r);
}

void eConstraintSolver::AddFrictionConstraint(eRigidBodyState* a, eRigidBodyState* b,
                                              const eSurfacePropertyPair* surfacePair, const mVec3& n,
                                              const mVec3& pointA, const mVec3& pointB, float* accumulators,
                                              float spinScale, eSolverRow* linked, int linkedCount)
{
    // The three rows share the contact points: their levers and masses are taken once.
    const ContactBodies bodies = GetContactBodies(a, b, pointA, pointB, HeldMasses());
    mVec3 v;
    StoreVector(bodies.Velocity(), &v);

    // The first tangent opposes the sliding velocity; at rest, the bodies' relative motion or a fixed basis.
    bool fallback = false;
    mVec3 t = Zero();
    // Below this size the velocity has no dependable direction to normalize.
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
        // Removing the part along n leaves the sliding: v = (3, 0, -2) with n = (0, 0, 1) gives
        // (3, 0, 0). After the sign change and normalizing below, t is (-1, 0, 0) and t2 is (0,
        // -1, 0).
        t = Difference(v, Scaled(n, v.Dot(n)));
    }
    mVec3 t2 = Zero();
    if (!fallback) {
        t = Scaled(t, -1.0f);
        const float length = t.Normalize();
        t2 = Crossed(n, t);
        t2.Normalize();
        // Two cases are turned away: a velocity almost along n, whose tangent is too short to
        // trust, and axes that do not form a right-handed perpendicular set with n, for which the
        // triple product would be 1.
        fallback = length <= kTangentEpsilon || std::fabs(Crossed(t, t2).Dot(n) - 1.0f) > kTangentEpsilon;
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
    // The caller's array must hold three floats: the two tangents use slots 0 and 1, spin uses
    // slot 2. Spin is added first and therefore relaxes before the tangents.
    AddFrictionRow(this, bodies, n, kAngularFriction, friction * spinScale,
                   accumulators != nullptr ? &accumulators[2] : nullptr, linked, linkedCount);
    // Each tangent row carries the full coefficient and is limited by itself, not through the
    // length of the two impulses combined.
    AddFrictionRow(this, bodies, t, kTangentFriction, friction, accumulators != nullptr ? &accumulators[0] : nullptr,
                   linked, linkedCount);
    AddFrictionRow(this, bodies, t2, kTangentFriction, friction, accumulators != nullptr ? &accumulators[1] : nullptr,
                   linked, linkedCount);
}

void eConstraintSolver::AddRollingFrictionConstraint(eRigidBodyState* a, eRigidBodyState* b,
                                                     const eSurfacePropertyPair* surfacePair, const mVec3& axis,
                                                     const mVec3& pointA, const mVec3& pointB, float* accumulator,
                                                     float rollingScale, eSolverRow* linked, int linkedCount)
{
    // Resists turning about the given axis, just as the spin row does about the normal, but with
    // the rolling coefficient. The contact points set the levers, which AngularRow does not use.
    AddFrictionRow(this, GetContactBodies(a, b, pointA, pointB, HeldMasses()), axis, kAngularFriction,
                   RollingFriction(surfacePair) * rollingScale, accumulator, linked, linkedCount);
}
