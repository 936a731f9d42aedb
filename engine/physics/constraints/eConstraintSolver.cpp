#include "engine/physics/constraints/eConstraintSolver.h"

#include "engine/collision/surface/eSurfacePropertyTable.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/controllers/ePhysicsController.h"
#include "engine/physics/controllers/eRigidBodyController.h"
#include "engine/physics/ePhysics.h"
#include "math/mBasis.h"

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// What every row through the same contact points takes of its bodies: the levers (body axes) and the inverse masses
// and inertias; all zero for an absent B.
struct ContactBodies
{
    eRigidBodyState* a;
    eRigidBodyState* b;
    mVec3 leverA;
    mVec3 leverB;
    mVec3 invInertiaA;
    mVec3 invInertiaB;
    float invMassA = 0.0f;
    float invMassB = 0.0f;
};

// The controllers' inverse masses and inertias of a and b (0 for an absent B or one without a controller).
void GetMasses(eRigidBodyState* a, eRigidBodyState* b, eConstraintSolver::eBodyMasses* out)
{
    out->a = a;
    out->b = b;
    out->invMassA = 0.0f;
    out->invMassB = 0.0f;
    out->invInertiaA = Zero();
    out->invInertiaB = Zero();
    if (a->m_pController != nullptr) {
        a->m_pController->GetInvMass(a->m_nSubObjectIndex, &out->invMassA, &out->invInertiaA);
    }
    if (b != nullptr && b->m_pController != nullptr) {
        b->m_pController->GetInvMass(b->m_nSubObjectIndex, &out->invMassB, &out->invInertiaB);
    }
}

// held: masses taken before for a pair of bodies, used when they are a's and b's.
ContactBodies GetContactBodies(eRigidBodyState* a, eRigidBodyState* b, const mVec3& pointA, const mVec3& pointB,
                               const eConstraintSolver::eBodyMasses* held = nullptr)
{
    eConstraintSolver::eBodyMasses masses;
    if (held == nullptr || held->a != a || held->b != b) {
        GetMasses(a, b, &masses);
        held = &masses;
    }
    ContactBodies c;
    c.a = a;
    c.b = b;
    c.leverA = ToBody(Difference(pointA, a->GetPosition()), a->m_localToWorld);
    c.invInertiaA = held->invInertiaA;
    c.invMassA = held->invMassA;
    c.leverB = b != nullptr ? ToBody(Difference(pointB, b->GetPosition()), b->m_localToWorld) : Zero();
    c.invInertiaB = held->invInertiaB;
    c.invMassB = held->invMassB;
    return c;
}

// A world direction in A's axes and in B's (zero for an absent B).
void DirectionInBodies(const ContactBodies& c, const mVec3& d, mVec3* dA, mVec3* dB)
{
    *dA = ToBody(d, c.a->m_localToWorld);
    *dB = c.b != nullptr ? ToBody(d, c.b->m_localToWorld) : Zero();
}

// A row along world direction d through the contact points.
RowVectors LinearRow(const ContactBodies& c, const mVec3& d)
{
    mVec3 dA;
    mVec3 dB;
    DirectionInBodies(c, d, &dA, &dB);
    RowVectors r;
    r.leverA = c.leverA;
    r.leverB = c.leverB;
    r.linearA = Scaled(d, c.invMassA);
    r.linearB = Scaled(d, c.invMassB);
    r.angularA = Product(c.invInertiaA, Cross(r.leverA, dA));
    r.angularB = Product(c.invInertiaB, Cross(r.leverB, dB));
    const float k = c.invMassA + c.invMassB + dA.Dot(Cross(r.angularA, r.leverA)) + dB.Dot(Cross(r.angularB, r.leverB));
    r.effectiveMass = InverseOf(k);
    return r;
}

// A row about world axis d.
RowVectors AngularRow(const ContactBodies& c, const mVec3& d)
{
    mVec3 dA;
    mVec3 dB;
    DirectionInBodies(c, d, &dA, &dB);
    RowVectors r;
    r.leverA = c.leverA;
    r.leverB = c.leverB;
    r.linearA = Zero();
    r.linearB = Zero();
    r.angularA = Product(dA, c.invInertiaA);
    r.angularB = Product(dB, c.invInertiaB);
    r.effectiveMass = InverseOf(std::fabs(dA.Dot(r.angularA)) + std::fabs(dB.Dot(r.angularB)));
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

// The accumulated impulses of the rows that bound row, summed in order.
inline float LinkedImpulseSum(const eSolverRow& row)
{
    float sum = 0.0f;
    for (int i = 0; i < row.m_nLinkedCount; ++i) {
        sum += *row.m_pLinked[i].m_pAccumulator;
    }
    return sum;
}

// One relaxation of a row, whatever holds its bodies' velocities: along() gives the relative velocity along the
// row's direction, apply(change) hands the bodies the impulse change, linkedSum() the bound's impulse sum.
template <class tAlong, class tApply, class tLinkedSum>
inline bool RelaxRow(eSolverRow& row, tAlong&& along, tApply&& apply, tLinkedSum&& linkedSum)
{
    const float vn = along();
    const float delta = row.m_fEffectiveMass * (row.m_fTarget - vn);
    const float old = *row.m_pAccumulator;
    float impulse = old + delta;
    if (row.m_pLinked == nullptr) {
        if (impulse <= 0.0f) {
            impulse = 0.0f;
        }
    } else {
        const float limit = row.m_fFriction * linkedSum();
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
    *row.m_pAccumulator = impulse;
    apply(change);
    return true;
}

// The gathered copies' counterparts of the functions above, step for step the same arithmetic: the rows give
// the same impulses whichever way they reach the bodies.
#if defined(__SSE2__)
// Four lanes for x, y, z and the spare word: each lane takes the same single operations the scalar forms take, in
// the same order, so the bits agree.
inline __m128 Lanes(const mVec3& v)
{
    return _mm_loadu_ps(&v.x);
}

inline __m128 CrossLanes(__m128 a, __m128 b)
{
    const __m128 aYZX = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 aZXY = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 bYZX = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 bZXY = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
    return _mm_sub_ps(_mm_mul_ps(aYZX, bZXY), _mm_mul_ps(aZXY, bYZX));
}

inline __m128 ToWorldLanes(__m128 v, const eSolverBody& body)
{
    const __m128 x = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 y = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 z = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2));
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, Lanes(body.right)), _mm_mul_ps(y, Lanes(body.forward))),
                      _mm_mul_ps(z, Lanes(body.up)));
}

// v.Dot(d): the products summed x, y, then z.
inline float AlongLanes(__m128 v, const mVec3& d)
{
    alignas(16) float p[4];
    _mm_store_ps(p, _mm_mul_ps(v, Lanes(d)));
    return p[0] + p[1] + p[2];
}

inline float GatheredContactAlong(const eSolverBody& a, const eSolverBody* b, const eSolverRow& row)
{
    __m128 v = _mm_add_ps(Lanes(a.linear), ToWorldLanes(CrossLanes(Lanes(a.angular), Lanes(row.m_leverA)), a));
    if (b != nullptr) {
        v = _mm_sub_ps(
            v, _mm_add_ps(Lanes(b->linear), ToWorldLanes(CrossLanes(Lanes(b->angular), Lanes(row.m_leverB)), *b)));
    }
    return AlongLanes(v, row.m_direction);
}

inline float GatheredAngularAlong(const eSolverBody& a, const eSolverBody* b, const eSolverRow& row)
{
    __m128 v = ToWorldLanes(Lanes(a.angular), a);
    if (b != nullptr) {
        v = _mm_sub_ps(v, ToWorldLanes(Lanes(b->angular), *b));
    }
    return AlongLanes(v, row.m_direction);
}

// What the simulated controller does with an impulse on an awake body: nothing for a zero one (a squared length
// is zero exactly when each square is).
inline void GatheredPush(eSolverBody* body, const mVec3& linear, const mVec3& angular, float impulse)
{
    if (!body->pushed) {
        return;
    }
    const __m128 s = _mm_set1_ps(impulse);
    const __m128 l = _mm_mul_ps(Lanes(linear), s);
    const __m128 w = _mm_mul_ps(Lanes(angular), s);
    const __m128 zero = _mm_setzero_ps();
    const int zeroSquares =
        _mm_movemask_ps(_mm_cmpeq_ps(_mm_mul_ps(l, l), zero)) & _mm_movemask_ps(_mm_cmpeq_ps(_mm_mul_ps(w, w), zero));
    if ((zeroSquares & 7) == 7) {
        return;
    }
    // The spare words take the row vectors' spare words times the impulse: never read.
    _mm_store_ps(&body->linear.x, _mm_add_ps(Lanes(body->linear), l));
    _mm_store_ps(&body->angular.x, _mm_add_ps(Lanes(body->angular), w));
}
#else
inline mVec3 GatheredToWorld(const mVec3& v, const eSolverBody& body)
{
    const float vx = v.x;
    const float vy = v.y;
    const float vz = v.z;
    mVec3 out(vx * body.right.x + vy * body.forward.x + vz * body.up.x,
              vx * body.right.y + vy * body.forward.y + vz * body.up.y,
              vx * body.right.z + vy * body.forward.z + vz * body.up.z);
    out.w = 0.0f;
    return out;
}

inline float GatheredContactAlong(const eSolverBody& a, const eSolverBody* b, const eSolverRow& row)
{
    const mVec3& leverA = row.m_leverA;
    const mVec3& leverB = row.m_leverB;
    mVec3 v = GatheredToWorld(Cross(a.angular, leverA), a);
    v.Set(a.linear.x + v.x, a.linear.y + v.y, a.linear.z + v.z);
    if (b != nullptr) {
        const mVec3 w = GatheredToWorld(Cross(b->angular, leverB), *b);
        v.Set(v.x - (b->linear.x + w.x), v.y - (b->linear.y + w.y), v.z - (b->linear.z + w.z));
    }
    return v.Dot(row.m_direction);
}

inline float GatheredAngularAlong(const eSolverBody& a, const eSolverBody* b, const eSolverRow& row)
{
    mVec3 v = GatheredToWorld(a.angular, a);
    if (b != nullptr) {
        v = Difference(v, GatheredToWorld(b->angular, *b));
    }
    return v.Dot(row.m_direction);
}

// What the simulated controller does with an impulse on an awake body: nothing for a zero one.
inline void GatheredPush(eSolverBody* body, const mVec3& linear, const mVec3& angular, float impulse)
{
    if (!body->pushed) {
        return;
    }
    const mVec3 l = Scaled(linear, impulse);
    const mVec3 w = Scaled(angular, impulse);
    if (l.Dot(l) == 0.0f && w.Dot(w) == 0.0f) {
        return;
    }
    body->linear.AddScaled(l, 1.0f);
    body->angular.AddScaled(w, 1.0f);
}
#endif

// The unembed velocity is not gathered: only error-correction rows use it.
inline void GatheredUnembed(const eSolverBody& body, const mVec3& linear, float impulse)
{
    if (!body.pushed || !IsSimulated(body.body)) {
        return;
    }
    const mVec3 v = Scaled(linear, impulse);
    if (v.Dot(v) == 0.0f) {
        return;
    }
    body.body->m_unembedVelocity.AddScaled(v, 1.0f);
}

// A body whose impulses may skip its controller: a rigid-body controller's awake body (the simulated
// controller adds an impulse to the velocities and checks for a wake; an awake body has nothing to wake).
bool IsPushedDirectly(const eRigidBodyState* body)
{
    const ePhysicsController* controller = body->m_pController;
    if (controller == nullptr || controller->GetType() != eRigidBodyController::Type() ||
        body->HasFlags(eRigidBodyState::kFlagAsleep)) {
        return false;
    }
    const eSimulatedState* state =
        static_cast<const eSimulatedController*>(controller)->GetLiveState(body->m_nSubObjectIndex);
    return state != nullptr && state->m_pBody == body;
}

// A friction row: a tangent row along world direction d, or a spin or rolling row about it.
eSolverRow* AddFrictionRow(eConstraintSolver* solver, const ContactBodies& c, const mVec3& d, unsigned short kind,
                           float friction, float* accumulator, eSolverRow* linked, int linkedCount)
{
    const RowVectors r = kind == eConstraintSolver::kAngularFriction ? AngularRow(c, d) : LinearRow(c, d);
    return solver->AddConstraint(d, 0.0f, r.effectiveMass, friction, accumulator, linked, LinkCount(linkedCount), kind,
                                 c.a, c.b, r.linearA, r.linearB, r.angularA, r.angularB, r.leverA, r.leverB);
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

bool eConstraintSolver::Solve(int iterations)
{
    if (!GatherBodies()) {
        WarmStart();
        for (int iteration = 0; iteration < iterations; ++iteration) {
            bool changed = false;
            for (int i = 0; i < m_nRowCount; ++i) {
                changed = m_rows[i].Solve() || changed;
            }
            if (!changed) {
                break;
            }
        }
        return false;
    }
    // No impulse can wake a body here, so no rows are added while relaxing.
    m_pSummedLinks = nullptr;
    for (int i = 0; i < m_nRowCount; ++i) {
        if (m_rowKinds[i] != kErrorCorrection) {
            const eSolverRow& row = m_rows[i];
            const float lambda = row.GetImpulse();
            GatheredPush(&m_bodies[m_rowBodies[i][0]], row.m_linearA, row.m_angularA, lambda);
            if (m_rowBodies[i][1] >= 0) {
                GatheredPush(&m_bodies[m_rowBodies[i][1]], row.m_linearB, row.m_angularB, -lambda);
            }
        }
    }
    for (int iteration = 0; iteration < iterations; ++iteration) {
        bool changed = false;
        for (int i = 0; i < m_nRowCount; ++i) {
            changed = RelaxGathered(i) || changed;
        }
        if (!changed) {
            break;
        }
    }
    ScatterBodies();
    return true;
}

void eConstraintSolver::WarmStart()
{
    for (int i = 0; i < m_nRowCount; ++i) {
        eSolverRow* row = &m_rows[i];
        if (row->m_pImpulseFunc == &eSolverRow::ApplyUnembedImpulse) {
            continue;
        }
        const float lambda = row->GetImpulse();
        mVec3 linear = row->m_linearA;
        mVec3 angular = row->m_angularA;
        linear.Scale(lambda);
        angular.Scale(lambda);
        if (row->m_pBodyA != nullptr && row->m_pBodyA->m_pController != nullptr) {
            row->m_pBodyA->m_pController->ApplyImpulse(row->m_pBodyA->m_nSubObjectIndex, linear, angular);
        }
        if (row->m_pBodyB != nullptr && row->m_pBodyB->m_pController != nullptr) {
            linear = row->m_linearB;
            angular = row->m_angularB;
            linear.Scale(-lambda);
            angular.Scale(-lambda);
            row->m_pBodyB->m_pController->ApplyImpulse(row->m_pBodyB->m_nSubObjectIndex, linear, angular);
        }
    }
}

int eConstraintSolver::FindOrAddBody(eRigidBodyState* body)
{
    const auto key = reinterpret_cast<unsigned long long>(body);
    unsigned int slot = static_cast<unsigned int>((key >> 4) * 2654435761u) & (kBodySlots - 1);
    while (m_slotBodies[slot] != nullptr) {
        if (m_slotBodies[slot] == body) {
            return m_slotIndices[slot];
        }
        slot = (slot + 1) & (kBodySlots - 1);
    }
    if (body->m_pController != nullptr && !IsPushedDirectly(body)) {
        return -1;
    }
    const int index = m_nBodyCount++;
    eSolverBody& gathered = m_bodies[index];
    // Spare words 0: the four-lane forms carry them along.
    const auto copy = [](const mVec3& v, mVec3* out) {
        out->Set(v.x, v.y, v.z);
        out->w = 0.0f;
    };
    copy(body->m_linearVelocity, &gathered.linear);
    copy(body->m_angularVelocity, &gathered.angular);
    copy(body->m_localToWorld.right, &gathered.right);
    copy(body->m_localToWorld.forward, &gathered.forward);
    copy(body->m_localToWorld.up, &gathered.up);
    gathered.body = body;
    gathered.pushed = body->m_pController != nullptr;
    m_slotBodies[slot] = body;
    m_slotIndices[slot] = static_cast<short>(index);
    m_bodySlots[index] = static_cast<short>(slot);
    return index;
}

bool eConstraintSolver::GatherBodies()
{
    m_nBodyCount = 0;
    bool gathered = true;
    for (int i = 0; i < m_nRowCount && gathered; ++i) {
        const eSolverRow& row = m_rows[i];
        if (row.m_pVelocityFunc == &eSolverRow::GetVelocity && row.m_pImpulseFunc == &eSolverRow::ApplyImpulse) {
            m_rowKinds[i] = kNonPenetration;
        } else if (row.m_pVelocityFunc == &eSolverRow::GetAngularVelocity &&
                   row.m_pImpulseFunc == &eSolverRow::ApplyImpulse) {
            m_rowKinds[i] = kAngularFriction;
        } else if (row.m_pVelocityFunc == &eSolverRow::GetEmbedVelocity &&
                   row.m_pImpulseFunc == &eSolverRow::ApplyUnembedImpulse) {
            m_rowKinds[i] = kErrorCorrection;
        } else {
            gathered = false;
            break;
        }
        // A pair's rows follow one another: most rows have the bodies of the row before.
        const bool samePair = i > 0 && row.m_pBodyA == m_rows[i - 1].m_pBodyA && row.m_pBodyB == m_rows[i - 1].m_pBodyB;
        const int a = samePair ? m_rowBodies[i - 1][0] : (row.m_pBodyA != nullptr ? FindOrAddBody(row.m_pBodyA) : -1);
        const int b = samePair ? m_rowBodies[i - 1][1] : (row.m_pBodyB != nullptr ? FindOrAddBody(row.m_pBodyB) : -1);
        gathered = a >= 0 && (b >= 0 || row.m_pBodyB == nullptr);
        m_rowBodies[i][0] = static_cast<short>(a);
        m_rowBodies[i][1] = static_cast<short>(b);
    }
    if (!gathered) {
        for (int k = 0; k < m_nBodyCount; ++k) {
            m_slotBodies[m_bodySlots[k]] = nullptr;
        }
        m_nBodyCount = 0;
    }
    return gathered;
}

// Inlined into the relaxation loop: a call per row costs as much as the row's bookkeeping.
[[gnu::always_inline]] inline bool eConstraintSolver::RelaxGathered(int i)
{
    eSolverRow& row = m_rows[i];
    eSolverBody& a = m_bodies[m_rowBodies[i][0]];
    const int bIndex = m_rowBodies[i][1];
    eSolverBody* b = bIndex >= 0 ? &m_bodies[bIndex] : nullptr;
    const auto push = [&](float change) {
        GatheredPush(&a, row.m_linearA, row.m_angularA, change);
        if (b != nullptr) {
            GatheredPush(b, row.m_linearB, row.m_angularB, -change);
        }
    };
    // A contact's spin and tangent rows follow one another and are bounded by the same contact rows, which they
    // leave alone: the sum is taken once for them.
    const auto linkedSum = [&] {
        if (m_pSummedLinks != row.m_pLinked || m_nSummedLinks != row.m_nLinkedCount) {
            m_fLinkedSum = LinkedImpulseSum(row);
            m_pSummedLinks = row.m_pLinked;
            m_nSummedLinks = row.m_nLinkedCount;
        }
        return m_fLinkedSum;
    };
    bool changed;
    switch (m_rowKinds[i]) {
    case kAngularFriction:
        changed = RelaxRow(
            row, [&] { return GatheredAngularAlong(a, b, row); }, push, linkedSum);
        break;
    case kErrorCorrection:
        changed = RelaxRow(
            row,
            [&] {
                mVec3 v;
                eSolverRow::GetEmbedVelocity(row.m_pBodyA, row.m_pBodyB, row.m_leverA, row.m_leverB, &v);
                return v.Dot(row.m_direction);
            },
            [&](float change) {
                GatheredUnembed(a, row.m_linearA, change);
                if (b != nullptr) {
                    GatheredUnembed(*b, row.m_linearB, -change);
                }
            },
            linkedSum);
        break;
    default:
        changed = RelaxRow(
            row, [&] { return GatheredContactAlong(a, b, row); }, push, linkedSum);
        break;
    }
    // A changed impulse that the held sum may count makes it stale.
    if (changed && (row.m_pLinked == nullptr ||
                    (m_pSummedLinks != nullptr && &row >= m_pSummedLinks && &row < m_pSummedLinks + m_nSummedLinks))) {
        m_pSummedLinks = nullptr;
    }
    return changed;
}

void eConstraintSolver::ScatterBodies()
{
    for (int k = 0; k < m_nBodyCount; ++k) {
        const eSolverBody& gathered = m_bodies[k];
        if (gathered.pushed) {
            eRigidBodyState* body = gathered.body;
            body->m_linearVelocity.Set(gathered.linear.x, gathered.linear.y, gathered.linear.z);
            body->m_angularVelocity.Set(gathered.angular.x, gathered.angular.y, gathered.angular.z);
        }
        m_slotBodies[m_bodySlots[k]] = nullptr;
    }
    m_nBodyCount = 0;
}

void eConstraintSolver::HoldMasses(eRigidBodyState* a, eRigidBodyState* b)
{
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
    const ContactBodies c = GetContactBodies(a, b, pointA, pointB);
    *leverA = c.leverA;
    *leverB = c.leverB;
    DirectionInBodies(c, n, nA, nB);
    *invInertiaA = c.invInertiaA;
    *invInertiaB = c.invInertiaB;
    *invMassA = c.invMassA;
    *invMassB = c.invMassB;
}

eSolverRow* eConstraintSolver::AddNonPenetrationConstraint(eRigidBodyState* a, eRigidBodyState* b,
                                                           const eSurfacePropertyPair* surfacePair, const mVec3& n,
                                                           const mVec3& pointA, const mVec3& pointB, float* accumulator)
{
    const RowVectors r = LinearRow(GetContactBodies(a, b, pointA, pointB, HeldMasses()), n);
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
    const RowVectors r = LinearRow(GetContactBodies(a, b, pointA, pointB, HeldMasses()), n);
    const float excess = depth - kAllowedPenetration;
    const float target = 30.0f * static_cast<float>(GetSubStepCount()) * (excess > 0.0f ? excess : 0.0f);
    // Unembed velocities ignore mass: two simulated bodies share the correction, otherwise the simulated one takes
    // it all, whichever of the two it is.
    const float effectiveMass = IsSimulated(a) && IsSimulated(b) ? 0.5f : 1.0f;
    return AddConstraint(n, target, effectiveMass, 0.0f, nullptr, nullptr, 0, kErrorCorrection, a, b, r.linearA,
                         r.linearB, r.angularA, r.angularB, r.leverA, r.leverB);
}

void eConstraintSolver::AddFrictionConstraint(eRigidBodyState* a, eRigidBodyState* b,
                                              const eSurfacePropertyPair* surfacePair, const mVec3& n,
                                              const mVec3& pointA, const mVec3& pointB, float* accumulators,
                                              float spinScale, eSolverRow* linked, int linkedCount)
{
    // The three rows share the contact points: their levers and masses are taken once.
    const ContactBodies bodies = GetContactBodies(a, b, pointA, pointB, HeldMasses());
    mVec3 v;
    eSolverRow::GetVelocity(a, b, bodies.leverA, bodies.leverB, &v);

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
    AddFrictionRow(this, bodies, n, kAngularFriction, friction * spinScale,
                   accumulators != nullptr ? &accumulators[2] : nullptr, linked, linkedCount);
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
    AddFrictionRow(this, GetContactBodies(a, b, pointA, pointB, HeldMasses()), axis, kAngularFriction,
                   RollingFriction(surfacePair) * rollingScale, accumulator, linked, linkedCount);
}
