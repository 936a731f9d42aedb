#pragma once
// The contact solver of one physics sub-step: the contacts of the colliding pairs become velocity rows, solved
// by sequential impulses with accumulated, clamped impulses. A row's accumulator may live outside the solver
// (a contact record, a pair's saved impulses) so that the next sub-step can start from it. Impulses reach the
// bodies only through their controllers.

#include "math/mVec3.h"

class eRigidBodyState;
struct eSurfacePropertyPair;

// One velocity constraint along a direction between body A and body B (absent against static geometry). A
// positive impulse pushes A along the direction and B against it.
class eSolverRow
{
public:
    // The relative velocity the row constrains.
    using VelocityFunc = void (*)(eRigidBodyState* a, eRigidBodyState* b, const mVec3& leverA, const mVec3& leverB,
                                  mVec3* out);
    // Hands an impulse to the bodies' controllers.
    using ImpulseFunc = void (*)(eRigidBodyState* a, eRigidBodyState* b, const eSolverRow* row, float impulse);

    // One relaxation: the impulse that brings the velocity along the direction to the target, added to the
    // accumulated impulse and clamped (never negative without linked rows, within the friction limit of the
    // linked rows' impulses with them). True when the change exceeded 0.0001 and was applied.
    bool Solve();

    // A's linear velocity plus its angular velocity about the lever, brought to world, minus the same for B.
    static void GetVelocity(eRigidBodyState* a, eRigidBodyState* b, const mVec3& leverA, const mVec3& leverB,
                            mVec3* out);
    // A's angular velocity brought to world minus B's.
    static void GetAngularVelocity(eRigidBodyState* a, eRigidBodyState* b, const mVec3& leverA, const mVec3& leverB,
                                   mVec3* out);
    // The unembed velocity of A when simulated minus B's when simulated.
    static void GetEmbedVelocity(eRigidBodyState* a, eRigidBodyState* b, const mVec3& leverA, const mVec3& leverB,
                                 mVec3* out);
    // The row's linear and angular vectors times the impulse to A's controller, the negated ones to B's.
    static void ApplyImpulse(eRigidBodyState* a, eRigidBodyState* b, const eSolverRow* row, float impulse);
    // The row's linear vectors times the impulse to the unembed velocity of whichever bodies are simulated.
    static void ApplyUnembedImpulse(eRigidBodyState* a, eRigidBodyState* b, const eSolverRow* row, float impulse);

    float GetImpulse() const { return *m_pAccumulator; }

    // Fields, in order.
    // Change of A's linear velocity per unit impulse (world), and of B's (applied negated).
    mVec3 m_linearA;
    mVec3 m_linearB;
    // Change of A's angular velocity per unit impulse (A's axes), and of B's (B's axes, applied negated).
    mVec3 m_angularA;
    mVec3 m_angularB;
    // Contact point minus the body's position, in the body's axes.
    mVec3 m_leverA;
    mVec3 m_leverB;
    // The constraint axis (world).
    mVec3 m_direction;
    float m_fTarget;
    float m_fEffectiveMass;
    // Bounds the impulse by this share of the linked rows' impulse sum; 0 for unbounded rows.
    float m_fFriction;
    float m_fOwnAccumulator;
    // The accumulated impulse: the own accumulator or the caller's storage.
    float* m_pAccumulator;
    // The first of m_nLinkedCount consecutive rows whose impulses bound this one; null for unbounded rows.
    eSolverRow* m_pLinked;
    unsigned short m_nLinkedCount;
    eRigidBodyState* m_pBodyA;
    eRigidBodyState* m_pBodyB;
    VelocityFunc m_pVelocityFunc;
    ImpulseFunc m_pImpulseFunc;
};

// A body's velocities as the relaxation works on them, with the axes its angular velocity is kept in: copied from
// the body before the iterations and written back once after them.
struct alignas(16) eSolverBody
{
    mVec3 linear;
    mVec3 angular;
    // The unembed velocity of a simulated body; 0 for any other, which error correction reads as 0.
    mVec3 unembed;
    mVec3 right;
    mVec3 forward;
    mVec3 up;
    eRigidBodyState* body;
    // When a run of the body last changed a row (0 before).
    int changedAt;
    // False for a body without a controller: it is read, never pushed.
    bool pushed;
    bool simulated;
};

// What the relaxation reads of a row, in the order it reads it, with the accumulated impulse held here until the
// iterations end (spare words 0).
struct alignas(16) eSolverLane
{
    mVec3 direction;
    mVec3 leverA;
    mVec3 leverB;
    mVec3 linearA;
    mVec3 angularA;
    mVec3 linearB;
    mVec3 angularB;
    float target;
    float effectiveMass;
    float friction;
    float accumulator;
    // The linked rows by index (count 0 and no link when first is -1).
    short linkedFirst;
    unsigned short linkedCount;
    // The row's kind, noted when it is added.
    unsigned char kind;
    // 1 when A's vectors are too long for any applied change to push A by nothing, 2 the same for B.
    unsigned char solid;
};

// Consecutive rows of one pair of gathered bodies (b -1 for an absent B).
struct eSolverRun
{
    short first;
    short end;
    short a;
    short b;
    // When the run last relaxed (0 before the first time), and whether none of its rows changed then.
    int relaxedAt;
    bool quiet;
    // Whether B is relaxed as absent: it never moves and its velocities are 0, so subtracting them changes
    // nothing but the sign of a zero, which no impulse change that applies depends on.
    bool stillB;
    // The contact rows of a plain run, as a pair's contact makes them: that many unlinked contact rows, then the
    // error row, the spin row and two tangent rows, the last three bounded by exactly the contact rows, and every
    // row but the error row pushing its moved bodies whenever it applies; 0 for any other run.
    short contacts;
};

// One or two runs relaxed together (second -1 for one), each of the pass it belongs to.
struct eSolverStep
{
    short first;
    short second;
    unsigned char firstPass;
    unsigned char secondPass;
};

class eConstraintSolver
{
public:
    static constexpr int kMaxRows = 1500;
    static constexpr int kMaxBodies = 2 * kMaxRows;
    // Impulse changes up to this much are neither stored, applied nor counted as a change.
    static constexpr float kChangeThreshold = 0.0001f;
    // Penetration tolerated by error correction.
    static constexpr float kAllowedPenetration = 0.001f;
    // Velocity components at most this large count as zero when friction picks its tangents.
    static constexpr float kTangentEpsilon = 1e-5f;

    // The row kinds: they pick a row's velocity and impulse functions.
    enum eKind : unsigned short
    {
        kNonPenetration = 0,
        kErrorCorrection = 1,
        kTangentFriction = 2,
        kAngularFriction = 3,
    };

    // No rows.
    eConstraintSolver() : m_nRowCount(0) {}
    eConstraintSolver(const eConstraintSolver&) = delete;
    eConstraintSolver& operator=(const eConstraintSolver&) = delete;

    // Fills the next row (own accumulator 0; the given accumulator, or the own one when null; functions by
    // kind); null, changing nothing, when all rows are taken.
    eSolverRow* AddConstraint(const mVec3& dir, float target, float effectiveMass, float frictionCoefficient,
                              float* accumulator, eSolverRow* linked, unsigned short linkedCount, unsigned short kind,
                              eRigidBodyState* a, eRigidBodyState* b, const mVec3& linearA, const mVec3& linearB,
                              const mVec3& angularA, const mVec3& angularB, const mVec3& leverA, const mVec3& leverB);
    // The per-body quantities of a row at the contact points along n: levers and n in each body's axes, inverse
    // inertias and masses from the controllers; all zero for an absent B.
    static void GetBodyVectors(eRigidBodyState* a, eRigidBodyState* b, const mVec3& n, const mVec3& pointA,
                               const mVec3& pointB, mVec3* leverA, mVec3* leverB, mVec3* nA, mVec3* nB,
                               mVec3* invInertiaA, mVec3* invInertiaB, float* invMassA, float* invMassB);

    // A contact's non-penetration row along n: slow approaches target 0, faster ones bounce with the pair's
    // restitution.
    eSolverRow* AddNonPenetrationConstraint(eRigidBodyState* a, eRigidBodyState* b,
                                            const eSurfacePropertyPair* surfacePair, const mVec3& n,
                                            const mVec3& pointA, const mVec3& pointB, float* accumulator);
    // The row that separates overlapping bodies through their unembed velocities, removing the penetration
    // beyond the tolerance within one nominal frame.
    eSolverRow* AddErrorCorrectionConstraint(eRigidBodyState* a, eRigidBodyState* b, const mVec3& n,
                                             const mVec3& pointA, const mVec3& pointB, float depth);
    // The friction block of a contact patch: the spin row about n, then the two tangent rows, bounded by the
    // linked rows' impulses. accumulators holds the first tangent, second tangent and spin impulses (own
    // accumulators when null).
    void AddFrictionConstraint(eRigidBodyState* a, eRigidBodyState* b, const eSurfacePropertyPair* surfacePair,
                               const mVec3& n, const mVec3& pointA, const mVec3& pointB, float* accumulators,
                               float spinScale, eSolverRow* linked, int linkedCount);
    // The rolling-friction row about axis, bounded by the linked rows' impulses.
    void AddRollingFrictionConstraint(eRigidBodyState* a, eRigidBodyState* b, const eSurfacePropertyPair* surfacePair,
                                      const mVec3& axis, const mVec3& pointA, const mVec3& pointB, float* accumulator,
                                      float rollingScale, eSolverRow* linked, int linkedCount);

    // The inverse masses and inertias of a pair of bodies as their controllers give them.
    struct eBodyMasses
    {
        eRigidBodyState* a;
        eRigidBodyState* b;
        float invMassA;
        float invMassB;
        mVec3 invInertiaA;
        mVec3 invInertiaB;
    };
    // Asks a's and b's controllers for their masses once: the rows added for exactly these two bodies until
    // ReleaseMasses take them from here (a pair's contact, error and friction rows would ask a dozen times).
    void HoldMasses(eRigidBodyState* a, eRigidBodyState* b);
    void ReleaseMasses();

    int GetRowCount() const { return m_nRowCount; }
    eSolverRow* GetRow(int i) { return &m_rows[i]; }

    // Applies every row's carried impulse to its bodies (the warm start), then relaxes the rows in order, up to
    // iterations times or until a pass changes nothing. Rows added meanwhile (a woken body collides its pairs at
    // once) are relaxed in the same pass. Where every moved body is a rigid-body controller's awake body, both
    // work on copies of the velocities, written back once at the end, with the arithmetic the controllers'
    // impulse calls would do: true then.
    bool Solve(int iterations);
    // The warm start through the bodies' controllers.
    void WarmStart();

    // The world's gravity magnitude and sub-step count that the row targets are scaled by.
    static float GetGravity();
    static int GetSubStepCount();

    // Fields, in order.
    int m_nRowCount;
    eSolverRow m_rows[kMaxRows];

private:
    // The bodies of the rows in m_bodies and the rows in m_lanes, cut into runs of one pair; false, when a row has
    // a body that only its controller may move (a kinematic or character body, a sleeping body that an impulse
    // would wake), a kind of its own, links outside the rows or an accumulator another row also names: then every
    // impulse goes through the controllers.
    bool GatherBodies();
    int FindOrAddBody(eRigidBodyState* body);
    // Takes row i's accumulated impulse into its lane and marks its storage until the impulses are written back;
    // false, taking nothing, when the storage bears the mark: another row names it (or it holds the mark's bits,
    // which only costs the copies).
    bool HoldAccumulator(int i);
    static constexpr unsigned int kHeldMark = 0x7FC5A1D7u;
    void GatherRow(int i, int a, int b);
    // Whether run r's B is still (eSolverRun::stillB).
    bool IsStillB(const eSolverRun& run) const;
    // The contact rows of a plain run (eSolverRun::contacts).
    int PlainContacts(const eSolverRun& run) const;
    // The warm start on the gathered copies.
    void WarmStartGathered();
    // The iterations on the gathered copies.
    void RelaxGathered(int iterations);
    // One pass over the runs in order; true when any row changed.
    bool RelaxPass();
    // The steps of passes passes (at most two): every run in order, by twos where a run of disjoint moved bodies
    // has no run before it in the passes' order left to wait for.
    void BuildSchedule(int passes);
    void ScatterBodies();

    static constexpr int kBodySlots = 4096;
    static_assert(kBodySlots > kMaxBodies, "the body index keeps free slots");
    int m_nBodyCount = 0;
    int m_nRunCount = 0;
    eSolverBody m_bodies[kMaxBodies];
    eSolverLane m_lanes[kMaxRows];
    eSolverRun m_runs[kMaxRows];
    // Whether every row's links lie in its own run: only then may runs interleave.
    bool m_bRunsApart = false;
    int m_nStepCount = 0;
    // Counts the runs relaxed: the times of eSolverRun::relaxedAt and eSolverBody::changedAt.
    int m_nClock = 0;
    eSolverStep m_steps[2 * kMaxRows];
    // Scheduling: per item (a run in a pass), the next item of each of its moved bodies; per body, its first item
    // not placed; per item, whether it is placed.
    static constexpr short kUntracked = -2;
    short m_itemNext[2 * kMaxRows][2];
    short m_bodyCursors[kMaxBodies];
    unsigned char m_itemPlaced[2 * kMaxRows];
    // Open addressing from a body to its index; each body's slot, to clear it.
    eRigidBodyState* m_slotBodies[kBodySlots] = {};
    short m_slotIndices[kBodySlots];
    short m_bodySlots[kMaxBodies];
    const eBodyMasses* HeldMasses() const { return m_bMassesHeld ? &m_heldMasses : nullptr; }
    eBodyMasses m_heldMasses = {};
    bool m_bMassesHeld = false;
};
