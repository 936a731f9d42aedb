// The relaxation on gathered copies of the bodies' velocities: the bodies and rows of a sub-step copied into lane
// form, the runs of one pair's rows relaxed with their bodies held in registers, two passes at a time where runs
// do not depend on each other, and the results written back once.

#include "engine/physics/constraints/eConstraintSolver.h"

#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/physics/controllers/eRigidBodyController.h"
#include "engine/physics/constraints/eSolverLanes.h"

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace eSolverLanes;

namespace {

// Whether a push along these vectors by any change that applies moves the body: a component beyond 2^-60 times a
// change beyond the threshold (1e-4) is beyond 2^-74, and its square beyond 2^-148, which no rounding takes to 0
// (half the least subnormal is 2^-150), so the squares are not all 0.
inline bool NeverVanishes(const mVec3& linear, const mVec3& angular)
{
    static_assert(eConstraintSolver::kChangeThreshold >= 1e-4f, "the bound holds for changes beyond 1e-4");
    constexpr float kLong = 0x1p-60f;
#if defined(__SSE2__)
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 longer = _mm_or_ps(_mm_cmpgt_ps(_mm_and_ps(_mm_loadu_ps(&linear.x), magnitude), _mm_set1_ps(kLong)),
                                    _mm_cmpgt_ps(_mm_and_ps(_mm_loadu_ps(&angular.x), magnitude), _mm_set1_ps(kLong)));
    return (_mm_movemask_ps(longer) & 7) != 0;
#else
    const auto along = [](const mVec3& v) {
        return std::fabs(v.x) > kLong || std::fabs(v.y) > kLong || std::fabs(v.z) > kLong;
    };
    return along(linear) || along(angular);
#endif
}

// What the simulated controller does with an impulse on an awake body: nothing for a zero one.
inline void Push(tLanes* linear, tLanes* angular, const mVec3& linearPerUnit, const mVec3& angularPerUnit,
                 float impulse)
{
    const tLanes s = Splat(impulse);
    const tLanes l = Mul(Load(linearPerUnit), s);
    const tLanes w = Mul(Load(angularPerUnit), s);
    if (ZeroSquares(l) && ZeroSquares(w)) {
        return;
    }
    *linear = Add(*linear, l);
    *angular = Add(*angular, w);
}

// The same where the row's vectors never vanish.
inline void PushSolid(tLanes* linear, tLanes* angular, const mVec3& linearPerUnit, const mVec3& angularPerUnit,
                      float impulse)
{
    const tLanes s = Splat(impulse);
    *linear = Add(*linear, Mul(Load(linearPerUnit), s));
    *angular = Add(*angular, Mul(Load(angularPerUnit), s));
}

// The same for the unembed velocity of a simulated body.
inline void PushUnembed(tLanes* unembed, const mVec3& linearPerUnit, float impulse)
{
    const tLanes v = Mul(Load(linearPerUnit), Splat(impulse));
    if (ZeroSquares(v)) {
        return;
    }
    *unembed = Add(*unembed, v);
}

// A gathered body's velocities in lanes while a run of its rows relaxes.
struct HeldBody
{
    explicit HeldBody(const eSolverBody& body)
        : linear(Load(body.linear)), angular(Load(body.angular)), unembed(Load(body.unembed)), right(Load(body.right)),
          forward(Load(body.forward)), up(Load(body.up)), pushed(body.pushed), simulated(body.simulated),
          unembedPushed(body.pushed && body.simulated)
    {
    }
    void Release(eSolverBody* body) const
    {
        Store(linear, &body->linear);
        Store(angular, &body->angular);
        Store(unembed, &body->unembed);
    }
    // The velocity at the lever (body axes) in world axes.
    tLanes At(const mVec3& lever) const
    {
        return Add(linear, ToWorld(Cross(angular, Load(lever)), right, forward, up));
    }
    tLanes Spin() const { return ToWorld(angular, right, forward, up); }

    tLanes linear;
    tLanes angular;
    tLanes unembed;
    tLanes right;
    tLanes forward;
    tLanes up;
    bool pushed;
    bool simulated;
    bool unembedPushed;
};

// One run's rows relaxed in order on its bodies held in lanes. Two cursors over runs of disjoint moved bodies may
// step by turns: neither reads what the other writes, so each gets the bits it would get alone, and the processor
// overlaps the two chains of dependent arithmetic.
template <bool tHasB> class RunCursor
{
public:
    [[gnu::always_inline]] RunCursor(eSolverLane* lanes, eSolverBody* bodies, eSolverRun& run)
        : m_lanes(lanes), m_bodies(bodies), m_run(run), m_a(bodies[run.a]), m_b(bodies[tHasB ? run.b : run.a]),
          m_i(run.first)
    {
    }

    bool More() const { return m_i < m_run.end; }

    // The next row, whatever its kind.
    [[gnu::always_inline]] void Step()
    {
        const eSolverLane& row = m_lanes[m_i];
        if (row.kind == eConstraintSolver::kAngularFriction) {
            StepAs<eConstraintSolver::kAngularFriction>(LinkedSum(row));
        } else if (row.kind == eConstraintSolver::kErrorCorrection) {
            StepAs<eConstraintSolver::kErrorCorrection>(LinkedSum(row));
        } else {
            StepAs<eConstraintSolver::kNonPenetration>(LinkedSum(row));
        }
    }

    // The next row, known to be of kind tKind (a tangent row is relaxed as a contact row); sum: the impulse sum of
    // its linked rows, when it has any.
    template <int tKind> [[gnu::always_inline]] void StepAs(float sum)
    {
        eSolverLane& row = m_lanes[m_i++];
        const float vn = Along<tKind>(row);
        const float old = row.accumulator;
        const float impulse = NextImpulse(row.effectiveMass, row.target, vn, old, row.linkedFirst >= 0, row.friction,
                                          [sum] { return sum; });
        const float change = impulse - old;
        if (!Applies(change)) {
            return;
        }
        row.accumulator = impulse;
        m_bChanged = true;
        if (m_i - 1 >= m_nSumFirst && m_i - 1 < m_nSumFirst + m_nSumCount) {
            m_nSumFirst = -1;
        }
        if constexpr (tKind == eConstraintSolver::kErrorCorrection) {
            if (m_a.unembedPushed) {
                PushUnembed(&m_a.unembed, row.linearA, change);
            }
            if (tHasB && m_b.unembedPushed) {
                PushUnembed(&m_b.unembed, row.linearB, -change);
            }
            return;
        }
        if (m_a.pushed) {
            if ((row.solid & 1) != 0) {
                PushSolid(&m_a.linear, &m_a.angular, row.linearA, row.angularA, change);
            } else {
                Push(&m_a.linear, &m_a.angular, row.linearA, row.angularA, change);
            }
        }
        if (tHasB && m_b.pushed) {
            if ((row.solid & 2) != 0) {
                PushSolid(&m_b.linear, &m_b.angular, row.linearB, row.angularB, -change);
            } else {
                Push(&m_b.linear, &m_b.angular, row.linearB, row.angularB, -change);
            }
        }
    }

    // The next row of a plain run, known to be a contact, tangent or spin row whose pushes never vanish: every row
    // takes the same steps, and a change too small to apply is masked instead of branched around, so that whether
    // it applies is never a guess the processor takes back.
    template <int tKind> [[gnu::always_inline]] void StepMasked(float sum)
    {
        eSolverLane& row = m_lanes[m_i++];
        const float vn = Along<tKind>(row);
        // Contact rows are unlinked; the spin and tangent rows of a plain run are linked. Tangent rows take their
        // velocity as contact rows do.
        constexpr bool kLinked = tKind != eConstraintSolver::kNonPenetration;
        const tLanes old = Splat(row.accumulator);
        const tLanes impulse = NextImpulseLanes<kLinked>(row.effectiveMass, row.target, vn, old, row.friction, sum);
        const tLanes change = Sub(impulse, old);
        const tMask applies = AppliesLanes(change);
        row.accumulator = First(Select(applies, impulse, old));
        m_applied = Either(m_applied, applies);
        if (m_a.pushed) {
            m_a.linear = Select(applies, Add(m_a.linear, Mul(Load(row.linearA), change)), m_a.linear);
            m_a.angular = Select(applies, Add(m_a.angular, Mul(Load(row.angularA), change)), m_a.angular);
        }
        if (tHasB && m_b.pushed) {
            const tLanes opposite = Negate(change);
            m_b.linear = Select(applies, Add(m_b.linear, Mul(Load(row.linearB), opposite)), m_b.linear);
            m_b.angular = Select(applies, Add(m_b.angular, Mul(Load(row.angularB), opposite)), m_b.angular);
        }
    }

    // The impulse sum of the first count rows of the run, in order.
    float LeadingSum(int count) const
    {
        float sum = 0.0f;
        for (int k = 0; k < count; ++k) {
            sum += m_lanes[m_run.first + k].accumulator;
        }
        return sum;
    }

    // Writes the moved bodies back and notes the time; whether any row changed.
    [[gnu::always_inline]] bool Release(int now)
    {
        m_bChanged = m_bChanged || Any(m_applied);
        m_run.relaxedAt = now;
        m_run.quiet = !m_bChanged;
        if (m_a.pushed) {
            m_a.Release(&m_bodies[m_run.a]);
            m_bodies[m_run.a].changedAt = m_bChanged ? now : m_bodies[m_run.a].changedAt;
        }
        if (tHasB && m_b.pushed) {
            m_b.Release(&m_bodies[m_run.b]);
            m_bodies[m_run.b].changedAt = m_bChanged ? now : m_bodies[m_run.b].changedAt;
        }
        return m_bChanged;
    }

private:
    // The relative velocity along the row of kind tKind (a tangent row's is a contact row's).
    template <int tKind> [[gnu::always_inline]] float Along(const eSolverLane& row) const
    {
        const tLanes direction = Load(row.direction);
        if constexpr (tKind == eConstraintSolver::kAngularFriction) {
            return Dot(tHasB ? Sub(m_a.Spin(), m_b.Spin()) : m_a.Spin(), direction);
        } else if constexpr (tKind == eConstraintSolver::kErrorCorrection) {
            return Dot(tHasB && m_b.simulated ? Sub(m_a.unembed, m_b.unembed) : m_a.unembed, direction);
        } else {
            return Dot(tHasB ? Sub(m_a.At(row.leverA), m_b.At(row.leverB)) : m_a.At(row.leverA), direction);
        }
    }

    // The impulse sum of the row's linked rows (0 without): a contact's friction rows are bounded by the same rows,
    // and the sum holds until one of them changes.
    float LinkedSum(const eSolverLane& row)
    {
        if (row.linkedFirst < 0) {
            return 0.0f;
        }
        if (row.linkedFirst != m_nSumFirst || row.linkedCount != m_nSumCount) {
            float sum = 0.0f;
            for (int k = 0; k < row.linkedCount; ++k) {
                sum += m_lanes[row.linkedFirst + k].accumulator;
            }
            m_fSum = sum;
            m_nSumFirst = row.linkedFirst;
            m_nSumCount = row.linkedCount;
        }
        return m_fSum;
    }

    eSolverLane* m_lanes;
    eSolverBody* m_bodies;
    eSolverRun& m_run;
    HeldBody m_a;
    HeldBody m_b;
    int m_i;
    bool m_bChanged = false;
    // Whether a masked step applied its change.
    tMask m_applied = NoLanes();
    // The linked rows whose impulse sum m_fSum holds; first -1 when none.
    int m_nSumFirst = -1;
    int m_nSumCount = 0;
    float m_fSum = 0.0f;
};

// A run none of whose rows changed when it last relaxed, on bodies no run changed since, would change nothing: each
// row would see what it saw then.
inline bool Settled(const eSolverRun& run, const eSolverBody* bodies)
{
    return run.quiet && bodies[run.a].changedAt < run.relaxedAt &&
           (run.b < 0 || bodies[run.b].changedAt < run.relaxedAt);
}

template <bool tHasB> bool RelaxOne(eSolverLane* lanes, eSolverBody* bodies, eSolverRun& run, int* clock)
{
    RunCursor<tHasB> cursor(lanes, bodies, run);
    while (cursor.More()) {
        cursor.Step();
    }
    return cursor.Release(++*clock);
}

// n steps of one cursor and m of another, by turns while both have steps left.
template <class tFirst, class tSecond>
[[gnu::always_inline]] inline void ByTurns(int n, int m, tFirst&& first, tSecond&& second)
{
    int k = 0;
    for (; k < n && k < m; ++k) {
        first();
        second();
    }
    for (int i = k; i < n; ++i) {
        first();
    }
    for (int i = k; i < m; ++i) {
        second();
    }
}

// A plain run (eSolverRun::contacts): its contact rows, then its error, spin and tangent rows.
template <bool tHasB> bool RelaxOnePlain(eSolverLane* lanes, eSolverBody* bodies, eSolverRun& run, int* clock)
{
    RunCursor<tHasB> cursor(lanes, bodies, run);
    for (int k = 0; k < run.contacts; ++k) {
        cursor.template StepMasked<eConstraintSolver::kNonPenetration>(0.0f);
    }
    cursor.template StepAs<eConstraintSolver::kErrorCorrection>(0.0f);
    const float sum = cursor.LeadingSum(run.contacts);
    cursor.template StepMasked<eConstraintSolver::kAngularFriction>(sum);
    cursor.template StepMasked<eConstraintSolver::kTangentFriction>(sum);
    cursor.template StepMasked<eConstraintSolver::kTangentFriction>(sum);
    return cursor.Release(++*clock);
}

// Two runs of disjoint moved bodies, their rows by turns. Two plain runs (eSolverRun::contacts) take their contact
// rows by turns, then the rest, whose kinds are known, in straight lines.
template <bool tPlain, bool tHasB1, bool tHasB2>
void RelaxTwo(eSolverLane* lanes, eSolverBody* bodies, eSolverRun& x, eSolverRun& y, int* clock, bool* changedX,
              bool* changedY)
{
    RunCursor<tHasB1> first(lanes, bodies, x);
    RunCursor<tHasB2> second(lanes, bodies, y);
    if constexpr (!tPlain) {
        ByTurns(
            x.end - x.first, y.end - y.first, [&] { first.Step(); }, [&] { second.Step(); });
    } else {
        ByTurns(
            x.contacts, y.contacts, [&] { first.template StepMasked<eConstraintSolver::kNonPenetration>(0.0f); },
            [&] { second.template StepMasked<eConstraintSolver::kNonPenetration>(0.0f); });
        first.template StepAs<eConstraintSolver::kErrorCorrection>(0.0f);
        second.template StepAs<eConstraintSolver::kErrorCorrection>(0.0f);
        const float sumX = first.LeadingSum(x.contacts);
        const float sumY = second.LeadingSum(y.contacts);
        first.template StepMasked<eConstraintSolver::kAngularFriction>(sumX);
        second.template StepMasked<eConstraintSolver::kAngularFriction>(sumY);
        first.template StepMasked<eConstraintSolver::kTangentFriction>(sumX);
        second.template StepMasked<eConstraintSolver::kTangentFriction>(sumY);
        first.template StepMasked<eConstraintSolver::kTangentFriction>(sumX);
        second.template StepMasked<eConstraintSolver::kTangentFriction>(sumY);
    }
    *changedX = first.Release(++*clock) || *changedX;
    *changedY = second.Release(++*clock) || *changedY;
}

// The two-run kernel by whether each run has a B to relax: form bit 2 for x's, bit 1 for y's.
template <bool tPlain>
void RelaxByForm(int form, eSolverLane* lanes, eSolverBody* bodies, eSolverRun& x, eSolverRun& y, int* clock,
                 bool* changedX, bool* changedY)
{
    switch (form) {
    case 3:
        return RelaxTwo<tPlain, true, true>(lanes, bodies, x, y, clock, changedX, changedY);
    case 2:
        return RelaxTwo<tPlain, true, false>(lanes, bodies, x, y, clock, changedX, changedY);
    case 1:
        return RelaxTwo<tPlain, false, true>(lanes, bodies, x, y, clock, changedX, changedY);
    default:
        return RelaxTwo<tPlain, false, false>(lanes, bodies, x, y, clock, changedX, changedY);
    }
}

// Two runs that are not settled, by turns.
inline void RelaxPair(eSolverLane* lanes, eSolverBody* bodies, eSolverRun& x, eSolverRun& y, int* clock, bool* changedX,
                      bool* changedY)
{
    const int form = (x.b >= 0 && !x.stillB ? 2 : 0) | (y.b >= 0 && !y.stillB ? 1 : 0);
    if (x.contacts > 0 && y.contacts > 0) {
        RelaxByForm<true>(form, lanes, bodies, x, y, clock, changedX, changedY);
    } else {
        RelaxByForm<false>(form, lanes, bodies, x, y, clock, changedX, changedY);
    }
}

// One run unless it is settled.
inline bool RelaxRun(eSolverLane* lanes, eSolverBody* bodies, eSolverRun& run, int* clock)
{
    if (Settled(run, bodies)) {
        return false;
    }
    const bool hasB = run.b >= 0 && !run.stillB;
    if (run.contacts > 0) {
        return hasB ? RelaxOnePlain<true>(lanes, bodies, run, clock) : RelaxOnePlain<false>(lanes, bodies, run, clock);
    }
    return hasB ? RelaxOne<true>(lanes, bodies, run, clock) : RelaxOne<false>(lanes, bodies, run, clock);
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
    const auto* simulated = static_cast<const eSimulatedController*>(controller);
    return simulated->GetLiveState(simulated->GetBodyIndex(*body)) != nullptr;
}

} // namespace

void eConstraintSolver::WarmStartGathered()
{
    // No impulse can wake a body here, so no rows are added while relaxing.
    for (int r = 0; r < m_nRunCount; ++r) {
        const eSolverRun& run = m_runs[r];
        HeldBody a(m_bodies[run.a]);
        HeldBody b(m_bodies[run.b >= 0 ? run.b : run.a]);
        for (int i = run.first; i < run.end; ++i) {
            const eSolverLane& row = m_lanes[i];
            if (row.kind == kErrorCorrection) {
                continue;
            }
            if (a.pushed) {
                Push(&a.linear, &a.angular, row.linearA, row.angularA, row.accumulator);
            }
            if (run.b >= 0 && b.pushed) {
                Push(&b.linear, &b.angular, row.linearB, row.angularB, -row.accumulator);
            }
        }
        a.Release(&m_bodies[run.a]);
        if (run.b >= 0) {
            b.Release(&m_bodies[run.b]);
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
    const mVec3 none(0.0f, 0.0f, 0.0f);
    copy(IsSimulated(body) ? body->m_unembedVelocity : none, &gathered.unembed);
    copy(body->m_localToWorld.right, &gathered.right);
    copy(body->m_localToWorld.forward, &gathered.forward);
    copy(body->m_localToWorld.up, &gathered.up);
    gathered.body = body;
    gathered.changedAt = 0;
    gathered.pushed = body->m_pController != nullptr;
    gathered.simulated = IsSimulated(body);
    m_slotBodies[slot] = body;
    m_slotIndices[slot] = static_cast<short>(index);
    m_bodySlots[index] = static_cast<short>(slot);
    return index;
}

bool eConstraintSolver::IsStillB(const eSolverRun& run) const
{
    if (run.b < 0) {
        return false;
    }
    // Its velocities 0 (of either sign) and the vectors they are turned by finite: every lane of its velocity at a
    // lever is a zero then.
    const eSolverBody& b = m_bodies[run.b];
    const auto zero = [](const mVec3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; };
    const auto finite = [](const mVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    if (b.pushed || b.simulated || !zero(b.linear) || !zero(b.angular) || !finite(b.right) || !finite(b.forward) ||
        !finite(b.up)) {
        return false;
    }
    for (int i = run.first; i < run.end; ++i) {
        if (!finite(m_lanes[i].leverB)) {
            return false;
        }
    }
    return true;
}

int eConstraintSolver::PlainContacts(const eSolverRun& run) const
{
    int n = 0;
    while (run.first + n < run.end && m_lanes[run.first + n].kind == kNonPenetration &&
           m_lanes[run.first + n].linkedFirst < 0) {
        ++n;
    }
    // Then the error row and the friction block, bounded by exactly the contact rows.
    constexpr unsigned char kTail[4] = {kErrorCorrection, kAngularFriction, kTangentFriction, kTangentFriction};
    if (n == 0 || run.end - run.first != n + 4) {
        return 0;
    }
    for (int k = 0; k < 4; ++k) {
        const eSolverLane& lane = m_lanes[run.first + n + k];
        const bool linked = k > 0;
        if (lane.kind != kTail[k] ||
            (linked ? lane.linkedFirst != run.first || lane.linkedCount != n : lane.linkedFirst >= 0)) {
            return 0;
        }
    }
    return n;
}

bool eConstraintSolver::HoldAccumulator(int i)
{
    float* storage = m_rows[i].m_pAccumulator;
    std::uint32_t bits = 0;
    std::memcpy(&bits, storage, sizeof bits);
    if (bits == kHeldMark) {
        return false;
    }
    m_lanes[i].accumulator = *storage;
    std::memcpy(storage, &kHeldMark, sizeof kHeldMark);
    return true;
}

void eConstraintSolver::GatherRow(int i, int a, int b)
{
    const eSolverRow& row = m_rows[i];
    eSolverLane& lane = m_lanes[i];
    CopyVector(row.m_direction, &lane.direction);
    CopyVector(row.m_leverA, &lane.leverA);
    CopyVector(row.m_leverB, &lane.leverB);
    CopyVector(row.m_linearA, &lane.linearA);
    CopyVector(row.m_angularA, &lane.angularA);
    CopyVector(row.m_linearB, &lane.linearB);
    CopyVector(row.m_angularB, &lane.angularB);
    lane.solid = static_cast<unsigned char>((NeverVanishes(row.m_linearA, row.m_angularA) ? 1 : 0) |
                                            (NeverVanishes(row.m_linearB, row.m_angularB) ? 2 : 0));
    lane.target = row.m_fTarget;
    lane.effectiveMass = row.m_fEffectiveMass;
    lane.friction = row.m_fFriction;
    lane.linkedFirst = row.m_pLinked != nullptr ? static_cast<short>(row.m_pLinked - m_rows) : -1;
    lane.linkedCount = row.m_pLinked != nullptr ? row.m_nLinkedCount : 0;
    if (m_nRunCount > 0 && m_runs[m_nRunCount - 1].a == a && m_runs[m_nRunCount - 1].b == b) {
        m_runs[m_nRunCount - 1].end = static_cast<short>(i + 1);
    } else {
        eSolverRun& run = m_runs[m_nRunCount++];
        run = eSolverRun{};
        run.first = static_cast<short>(i);
        run.end = static_cast<short>(i + 1);
        run.a = static_cast<short>(a);
        run.b = static_cast<short>(b);
    }
}

bool eConstraintSolver::GatherBodies()
{
    m_nBodyCount = 0;
    m_nRunCount = 0;
    bool gathered = true;
    const auto rowIndex = [this](const eSolverRow* row) {
        return reinterpret_cast<std::uintptr_t>(row) - reinterpret_cast<std::uintptr_t>(m_rows);
    };
    for (int i = 0; i < m_nRowCount && gathered; ++i) {
        const eSolverRow& row = m_rows[i];
        // The functions the row's kind gave it, unless a caller changed them.
        static const eSolverRow::VelocityFunc kVelocities[4] = {&eSolverRow::GetVelocity, &eSolverRow::GetEmbedVelocity,
                                                                &eSolverRow::GetVelocity,
                                                                &eSolverRow::GetAngularVelocity};
        static const eSolverRow::ImpulseFunc kImpulses[4] = {&eSolverRow::ApplyImpulse,
                                                             &eSolverRow::ApplyUnembedImpulse,
                                                             &eSolverRow::ApplyImpulse, &eSolverRow::ApplyImpulse};
        const unsigned char kind = m_lanes[i].kind;
        if (row.m_pVelocityFunc != kVelocities[kind] || row.m_pImpulseFunc != kImpulses[kind]) {
            gathered = false;
            break;
        }
        // The links are read from the gathered rows.
        if (row.m_pLinked != nullptr && (rowIndex(row.m_pLinked) % sizeof(eSolverRow) != 0 ||
                                         rowIndex(row.m_pLinked) / sizeof(eSolverRow) + row.m_nLinkedCount >
                                             static_cast<std::uintptr_t>(m_nRowCount))) {
            gathered = false;
            break;
        }
        // A pair's rows follow one another: most rows have the bodies of the row before.
        const bool samePair = i > 0 && row.m_pBodyA == m_rows[i - 1].m_pBodyA && row.m_pBodyB == m_rows[i - 1].m_pBodyB;
        const int a =
            samePair ? m_runs[m_nRunCount - 1].a : (row.m_pBodyA != nullptr ? FindOrAddBody(row.m_pBodyA) : -1);
        const int b =
            samePair ? m_runs[m_nRunCount - 1].b : (row.m_pBodyB != nullptr ? FindOrAddBody(row.m_pBodyB) : -1);
        // The accumulator is held last: a row that is not gathered holds none.
        gathered = a >= 0 && (b >= 0 || row.m_pBodyB == nullptr) && HoldAccumulator(i);
        if (gathered) {
            GatherRow(i, a, b);
        } else {
            for (int k = 0; k < i; ++k) {
                *m_rows[k].m_pAccumulator = m_lanes[k].accumulator;
            }
        }
    }
    for (int r = 0; r < m_nRunCount && gathered; ++r) {
        m_runs[r].stillB = IsStillB(m_runs[r]);
        m_runs[r].contacts = static_cast<short>(PlainContacts(m_runs[r]));
    }
    m_bRunsApart = gathered;
    for (int r = 0; r < m_nRunCount && m_bRunsApart; ++r) {
        for (int i = m_runs[r].first; i < m_runs[r].end; ++i) {
            const eSolverLane& lane = m_lanes[i];
            m_bRunsApart =
                m_bRunsApart && (lane.linkedFirst < 0 || (lane.linkedFirst >= m_runs[r].first &&
                                                          lane.linkedFirst + lane.linkedCount <= m_runs[r].end));
        }
    }
    if (!gathered) {
        for (int k = 0; k < m_nBodyCount; ++k) {
            m_slotBodies[m_bodySlots[k]] = nullptr;
        }
        m_nBodyCount = 0;
        m_nRunCount = 0;
    }
    return gathered;
}

bool eConstraintSolver::RelaxPass()
{
    bool changed = false;
    for (int r = 0; r < m_nRunCount; ++r) {
        changed = RelaxRun(m_lanes, m_bodies, m_runs[r], &m_nClock) || changed;
    }
    return changed;
}

void eConstraintSolver::BuildSchedule(int passes)
{
    // Item j is run j % n of pass j / n. Each moved body's items are chained in order; a body's cursor is its first
    // item not yet placed, and an item is ready when it is the cursor of each of its moved bodies.
    const int n = m_nRunCount;
    const int items = passes * n;
    const auto moved = [this](int body) { return body >= 0 && m_bodies[body].pushed; };
    for (int k = 0; k < m_nBodyCount; ++k) {
        m_bodyCursors[k] = -1;
    }
    for (int j = items - 1; j >= 0; --j) {
        const eSolverRun& run = m_runs[j % n];
        m_itemNext[j][0] = moved(run.a) ? m_bodyCursors[run.a] : kUntracked;
        m_itemNext[j][1] = moved(run.b) && run.b != run.a ? m_bodyCursors[run.b] : kUntracked;
        if (m_itemNext[j][0] != kUntracked) {
            m_bodyCursors[run.a] = static_cast<short>(j);
        }
        if (m_itemNext[j][1] != kUntracked) {
            m_bodyCursors[run.b] = static_cast<short>(j);
        }
        m_itemPlaced[j] = 0;
    }
    const auto ready = [this, n](int j) {
        const eSolverRun& run = m_runs[j % n];
        return (m_itemNext[j][0] == kUntracked || m_bodyCursors[run.a] == j) &&
               (m_itemNext[j][1] == kUntracked || m_bodyCursors[run.b] == j);
    };
    const auto place = [this, n](int j) {
        const eSolverRun& run = m_runs[j % n];
        if (m_itemNext[j][0] != kUntracked) {
            m_bodyCursors[run.a] = m_itemNext[j][0];
        }
        if (m_itemNext[j][1] != kUntracked) {
            m_bodyCursors[run.b] = m_itemNext[j][1];
        }
        m_itemPlaced[j] = 1;
    };
    // The first item not placed is always ready; its partner is the next ready one within reach.
    constexpr int kReach = 64;
    m_nStepCount = 0;
    for (int first = 0; first < items; ++first) {
        if (m_itemPlaced[first] != 0) {
            continue;
        }
        int second = -1;
        for (int j = first + 1, looked = 0; j < items && looked < kReach && second < 0; ++j) {
            if (m_itemPlaced[j] == 0) {
                ++looked;
                second = ready(j) ? j : -1;
            }
        }
        place(first);
        if (second >= 0) {
            place(second);
        }
        m_steps[m_nStepCount++] = eSolverStep{
            static_cast<short>(first % n), static_cast<short>(second >= 0 ? second % n : -1),
            static_cast<unsigned char>(first / n), static_cast<unsigned char>(second >= 0 ? second / n : 0)};
    }
}

void eConstraintSolver::RelaxGathered(int iterations)
{
    m_nClock = 0;
    int iteration = 0;
    if (iterations >= 2 && m_bRunsApart) {
        // Two passes at a time: a run of the second starts once the runs of the first that share its bodies are
        // done. A pass that changes nothing leaves the next one nothing to change either, so whatever the second
        // pass did alongside it changed nothing, and the iterations end where they would have.
        BuildSchedule(2);
        for (; iteration + 2 <= iterations; iteration += 2) {
            bool changed[2] = {false, false};
            for (int k = 0; k < m_nStepCount; ++k) {
                const eSolverStep& step = m_steps[k];
                eSolverRun& x = m_runs[step.first];
                bool* cx = &changed[step.firstPass];
                if (step.second < 0 || Settled(m_runs[step.second], m_bodies)) {
                    *cx = RelaxRun(m_lanes, m_bodies, x, &m_nClock) || *cx;
                    continue;
                }
                eSolverRun& y = m_runs[step.second];
                bool* cy = &changed[step.secondPass];
                if (Settled(x, m_bodies)) {
                    *cy = RelaxRun(m_lanes, m_bodies, y, &m_nClock) || *cy;
                } else {
                    RelaxPair(m_lanes, m_bodies, x, y, &m_nClock, cx, cy);
                }
            }
            if (!changed[0] || !changed[1]) {
                return;
            }
        }
    }
    for (; iteration < iterations; ++iteration) {
        if (!RelaxPass()) {
            return;
        }
    }
}

void eConstraintSolver::ScatterBodies()
{
    for (int k = 0; k < m_nBodyCount; ++k) {
        const eSolverBody& gathered = m_bodies[k];
        if (gathered.pushed) {
            eRigidBodyState* body = gathered.body;
            body->m_linearVelocity.Set(gathered.linear.x, gathered.linear.y, gathered.linear.z);
            body->m_angularVelocity.Set(gathered.angular.x, gathered.angular.y, gathered.angular.z);
            if (gathered.simulated) {
                body->m_unembedVelocity.Set(gathered.unembed.x, gathered.unembed.y, gathered.unembed.z);
            }
        }
        m_slotBodies[m_bodySlots[k]] = nullptr;
    }
    for (int i = 0; i < m_nRowCount; ++i) {
        *m_rows[i].m_pAccumulator = m_lanes[i].accumulator;
    }
    m_nBodyCount = 0;
    m_nRunCount = 0;
}
