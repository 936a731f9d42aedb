/*
 * Checks the constraint solver in two stages: first that rows are built with the right target,
 * effective mass, friction and accumulator, then that relaxing them moves the bodies as expected.
 * Rows are added for bodies A and B, with a null B standing for static geometry, and a target
 * depends on the velocities at the moment a row is added, so tests set velocities before adding.
 * Solving a row changes its accumulator and the bodies' velocities together, and friction rows
 * read the accumulators of the contacts they are linked to. The later tests build identical
 * stacked-box scenes twice and compare the results of two ways through the solver.
 */
#include "engine/collision/surface/eSurfacePropertyTable.h"
#include "engine/physics/constraints/eConstraintSolver.h"
#include "engine/physics/controllers/eRigidBodyController.h"
#include "engine/physics/tests/PhysicsTestSupport.h"
#include "math/mBasis.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <random>

namespace {

mVec3 V(float x, float y, float z)
{
    mVec3 v(x, y, z);
    // Sets w explicitly, so that vectors built by the tests agree in the fourth component whatever
    // the constructor leaves there.
    v.w = 0.0f;
    return v;
}

// Free bodies under one simulated controller; body 1 is simulated too unless a test says otherwise.
class SolverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected numbers below rest on the values used without a world, such as the bounce
        // threshold of 4 x 9.8 / 60. A world left behind by another test could change them, so the
        // fixture stops at once.
        ASSERT_EQ(ePhysics::Get(), nullptr) << "rows take 9.8 and 2 sub-steps without a world";
        m_solver = std::make_unique<eConstraintSolver>();
        for (int i = 0; i < 2; ++i) {
            m_bodies[i].m_nFlags = eRigidBodyState::kFlagSimulated;
            // The index picks the body's entry in the shared controller, so m_invMass[0] belongs
            // to A and m_invMass[1] to B.
            m_bodies[i].m_nSubObjectIndex = static_cast<unsigned char>(i);
            // Inverse mass 1 and inverse inertia 0: an impulse changes linear velocity one for one
            // and cannot spin the body. Effective masses therefore stay at round values even when
            // the contact point is off centre.
            m_controller.AddBody(&m_bodies[i], 1.0f, V(0.0f, 0.0f, 0.0f));
        }
        m_bodies[1].m_localToWorld.origin = V(1.0f, 0.0f, 0.0f);
    }

    eRigidBodyState* A() { return &m_bodies[0]; }
    eRigidBodyState* B() { return &m_bodies[1]; }

    // Held by pointer so that a test can replace the solver with an empty one, as the random
    // trials do.
    std::unique_ptr<eConstraintSolver> m_solver;
    tSimController m_controller{nullptr};
    eRigidBodyState m_bodies[2];
    eSurfacePropertyPair m_surfacePair;
};

} // namespace

// The capacity is shared by the row kinds: the table is filled with error correction rows and then
// a contact row is refused with null. Comparing the count with the literal 1500 also pins the
// value of kMaxRows, and shows that the refused row was not counted.
TEST_F(SolverTest, TheSolverRefusesTheRowAfterItsFifteenHundredth)
{
    const mVec3 n = V(1.0f, 0.0f, 0.0f);
    for (int i = 0; i < eConstraintSolver::kMaxRows; ++i) {
        ASSERT_NE(m_solver->AddErrorCorrectionConstraint(A(), nullptr, n, n, n, 0.0f), nullptr) << i;
    }
    EXPECT_EQ(m_solver->AddNonPenetrationConstraint(A(), nullptr, &m_surfacePair, n, n, n, nullptr), nullptr);
    EXPECT_EQ(m_solver->GetRowCount(), 1500);
}

TEST_F(SolverTest, RowKindsPickTheirFunctionsAndAccumulators)
{
    float external = 2.5f;
    const mVec3 n = V(0.0f, 0.0f, 1.0f);
    // After the direction come the target, effective mass and friction, then the accumulator, the
    // linked rows with their count, and the kind. With a null accumulator the row points at its
    // own field. Such a row holds a pointer into itself, so a plain copy of it would still name
    // the original's accumulator.
    eSolverRow* own =
        m_solver->AddConstraint(n, 0.0f, 1.0f, 0.0f, nullptr, nullptr, 0, 1, A(), nullptr, n, n, n, n, n, n);
    eSolverRow* given =
        m_solver->AddConstraint(n, 0.0f, 1.0f, 0.0f, &external, nullptr, 0, 3, A(), nullptr, n, n, n, n, n, n);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(own->m_pAccumulator, &own->m_fOwnAccumulator);
    EXPECT_EQ(own->m_fOwnAccumulator, 0.0f);
    // Kind 1 works on the separate unembed velocity, which keeps position correction out of the
    // real velocity. Kind 3 reads angular velocity but still applies its impulse through the
    // ordinary function.
    EXPECT_EQ(own->m_pVelocityFunc, &eSolverRow::GetEmbedVelocity);
    EXPECT_EQ(own->m_pImpulseFunc, &eSolverRow::ApplyUnembedImpulse);
    EXPECT_EQ(given->m_pAccumulator, &external);
    EXPECT_EQ(given->m_pVelocityFunc, &eSolverRow::GetAngularVelocity);
    EXPECT_EQ(given->m_pImpulseFunc, &eSolverRow::ApplyImpulse);
    EXPECT_EQ(m_solver->AddConstraint(n, 0.0f, 1.0f, 0.0f, nullptr, nullptr, 0, 4, A(), nullptr, n, n, n, n, n, n),
              nullptr)
        << "an unknown kind has no functions";
}

// The closing speed along the normal is compared with the threshold when the row is added, so no
// solving is needed. At 0.65 the velocity of -0.65 has not passed -0.65333 and the target is 0. At
// 0.7 it has, and the target is 0.7 x 0.5 = 0.35.
TEST_F(SolverTest, ApproachesSlowerThanTheThresholdDoNotBounce)
{
    m_surfacePair.m_fRestitution = 0.5f;
    const mVec3 n = V(0.0f, 0.0f, 1.0f);
    const struct
    {
        float approach;
        float target;
    } cases[] = {
        {0.0f, 0.0f},
        {0.6f, 0.0f},
        // The threshold is 4 x 9.8 x -1/60 = -0.65333.
        {0.65f, 0.0f},
        {0.7f, 0.7f * 0.5f},
        {3.0f, 1.5f},
    };
    for (const auto& c : cases) {
        A()->m_linearVelocity = V(0.0f, 0.0f, -c.approach);
        // The contact point is the body's own position, so the lever arm is zero and only linear
        // velocity counts.
        eSolverRow* row = m_solver->AddNonPenetrationConstraint(A(), nullptr, &m_surfacePair, n, A()->GetPosition(),
                                                                A()->GetPosition(), nullptr);
        ASSERT_NE(row, nullptr);
        EXPECT_FLOAT_EQ(row->m_fTarget, c.target) << c.approach;
    }
}

TEST_F(SolverTest, EffectiveMassesAndErrorCorrectionTargets)
{
    const mVec3 n = V(1.0f, 0.0f, 0.0f);
    const mVec3 p = V(0.5f, 0.0f, 0.0f);
    // Unit masses without inertia: 1 against static geometry, 0.5 between two bodies.
    EXPECT_FLOAT_EQ(
        m_solver->AddNonPenetrationConstraint(A(), nullptr, &m_surfacePair, n, p, p, nullptr)->m_fEffectiveMass, 1.0f);
    // K adds the inverse masses of both bodies along the normal, and the effective mass is its
    // inverse: 1 / (1 + 1) = 0.5. Against static geometry only A contributes, which gives 1.
    EXPECT_FLOAT_EQ(m_solver->AddNonPenetrationConstraint(A(), B(), &m_surfacePair, n, p, p, nullptr)->m_fEffectiveMass,
                    0.5f);
    // Nothing can move: K is 0 and so is the effective mass.
    m_controller.m_invMass[0] = 0.0f;
    // The zero K has to be caught before dividing. An effective mass of 0 makes the row ask for no
    // impulse, where a division would give infinity.
    EXPECT_EQ(m_solver->AddNonPenetrationConstraint(A(), nullptr, &m_surfacePair, n, p, p, nullptr)->m_fEffectiveMass,
              0.0f);

    const struct
    {
        float depth;
        float target;
    } depths[] = {{0.011f, 0.6f}, {0.001f, 0.0f}, {0.0f, 0.0f}, {-1.0f, 0.0f}};
    for (const auto& c : depths) {
        EXPECT_NEAR(m_solver->AddErrorCorrectionConstraint(A(), nullptr, n, p, p, c.depth)->m_fTarget, c.target, 1e-5f)
            << c.depth;
    }
    // A's inverse mass is still 0 from above, yet the result is 1. Error correction does not use
    // the controller's masses: it shares the correction by how many bodies are simulated, 1 for
    // one body and 0.5 for two.
    EXPECT_EQ(m_solver->AddErrorCorrectionConstraint(A(), nullptr, n, p, p, 0.0f)->m_fEffectiveMass, 1.0f);
    EXPECT_EQ(m_solver->AddErrorCorrectionConstraint(A(), B(), n, p, p, 0.0f)->m_fEffectiveMass, 0.5f);
    B()->m_nFlags = 0;
    EXPECT_EQ(m_solver->AddErrorCorrectionConstraint(A(), B(), n, p, p, 0.0f)->m_fEffectiveMass, 1.0f)
        << "a body that is not simulated takes no share";
}

TEST_F(SolverTest, ErrorCorrectionSeparatesAPairAsFastWhicheverBodyIsA)
{
    // One body simulated, the other not, 0.011 deep: one relaxation gives the simulated one the whole target
    // (0.6) as unembed velocity, away from the other, whether it is A or B of the row.
    const mVec3 p = V(0.5f, 0.0f, 0.0f);
    for (const bool simulatedIsA : {true, false}) {
        SCOPED_TRACE(simulatedIsA);
        eRigidBodyState* simulated = simulatedIsA ? A() : B();
        eRigidBodyState* other = simulatedIsA ? B() : A();
        simulated->m_nFlags = eRigidBodyState::kFlagSimulated;
        other->m_nFlags = 0;
        // Both passes use the same two bodies with their roles swapped. Without this reset the 0.6
        // gained by A in the first pass would still be there when A is the body expected to stay
        // at 0.
        simulated->m_unembedVelocity = V(0.0f, 0.0f, 0.0f);
        other->m_unembedVelocity = V(0.0f, 0.0f, 0.0f);
        // A positive impulse pushes A along the direction: the simulated body is pushed along +x either way.
        const mVec3 along = simulatedIsA ? V(1.0f, 0.0f, 0.0f) : V(-1.0f, 0.0f, 0.0f);
        eSolverRow* row = m_solver->AddErrorCorrectionConstraint(A(), B(), along, p, p, 0.011f);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->m_fEffectiveMass, 1.0f);
        // The first relaxation has 0.6 to make up at effective mass 1, so it applies 0.6 and
        // reports a change. The second finds the target met, and its false result is what lets a
        // relaxing loop stop.
        EXPECT_TRUE(row->Solve());
        EXPECT_NEAR(simulated->m_unembedVelocity.x, 0.6f, 1e-5f);
        EXPECT_EQ(other->m_unembedVelocity.x, 0.0f);
        EXPECT_FALSE(row->Solve()) << "reached in one relaxation";
    }
}

TEST_F(SolverTest, ImpulsesAreClampedAndSmallChangesAreKeptWithoutAnImpulse)
{
    const mVec3 n = V(0.0f, 0.0f, 1.0f);
    const mVec3 p = A()->GetPosition();
    // Separating quickly: the row would pull, but a contact only pushes.
    A()->m_linearVelocity = V(0.0f, 0.0f, 5.0f);
    eSolverRow* contact = m_solver->AddNonPenetrationConstraint(A(), nullptr, &m_surfacePair, n, p, p, nullptr);
    // The row would need 0 - 5 = -5 to reach its target. The accumulated impulse is held at 0 or
    // above, so the change is 0 and the controller is not called.
    EXPECT_FALSE(contact->Solve());
    EXPECT_EQ(contact->GetImpulse(), 0.0f);
    EXPECT_EQ(m_controller.m_nImpulses, 0);

    // A tangent row linked to two contacts is held to friction x their sum, and to 0 while they are 0.
    A()->m_linearVelocity = V(10.0f, 0.0f, 0.0f);
    // Linked rows are passed as a pointer to the first and a count, which requires them to lie
    // next to each other. The second contact is added right after this one and is reached below as
    // contacts[1].
    eSolverRow* contacts = m_solver->AddNonPenetrationConstraint(A(), nullptr, &m_surfacePair, n, p, p, nullptr);
    m_solver->AddNonPenetrationConstraint(A(), nullptr, &m_surfacePair, n, p, p, nullptr);
    float tangentImpulse = 0.0f;
    eSolverRow* tangent = m_solver->AddConstraint(V(-1.0f, 0.0f, 0.0f), 0.0f, 1.0f, 0.5f, &tangentImpulse, contacts, 2,
                                                  eConstraintSolver::kTangentFriction, A(), nullptr,
                                                  V(-1.0f, 0.0f, 0.0f), V(0.0f, 0.0f, 0.0f), V(0.0f, 0.0f, 0.0f),
                                                  V(0.0f, 0.0f, 0.0f), V(0.0f, 0.0f, 0.0f), V(0.0f, 0.0f, 0.0f));
    EXPECT_FALSE(tangent->Solve());
    EXPECT_EQ(tangentImpulse, 0.0f);
    *contacts[0].m_pAccumulator = 1.0f;
    *contacts[1].m_pAccumulator = 3.0f;
    // The bound is now 0.5 x (1 + 3) = 2. Stopping the slide would take 10, so the impulse is cut
    // to 2 and the speed falls from 10 to 8.
    EXPECT_TRUE(tangent->Solve());
    EXPECT_FLOAT_EQ(tangentImpulse, 2.0f);
    EXPECT_FLOAT_EQ(A()->m_linearVelocity.x, 8.0f) << "the impulse went through the controller";
    // Pushed the other way, the bound holds on the negative side too.
    A()->m_linearVelocity = V(-10.0f, 0.0f, 0.0f);
    // The clamp holds the accumulated total and not the single change. The total starts at 2, the
    // row asks for -10, and the resulting -8 is cut to -2, so the change applied is -4 and the
    // body ends at -6.
    EXPECT_TRUE(tangent->Solve());
    EXPECT_FLOAT_EQ(tangentImpulse, -2.0f);

    // A change of exactly the threshold is neither applied nor counted, and not stored either: the accumulator
    // keeps what the bodies received.
    A()->m_linearVelocity = V(0.0f, 0.0f, 0.0f);
    const int impulses = m_controller.m_nImpulses;
    // With the body at rest, a target of 0.0001 and effective mass 1 ask for a change of exactly
    // 0.0001. The comparison that drops small changes therefore includes the threshold itself.
    eSolverRow* small =
        m_solver->AddConstraint(n, 0.0001f, 1.0f, 0.0f, nullptr, nullptr, 0, 0, A(), nullptr, n, n, n, n, n, n);
    EXPECT_FALSE(small->Solve());
    EXPECT_EQ(small->GetImpulse(), 0.0f);
    EXPECT_EQ(m_controller.m_nImpulses, impulses);
}

TEST_F(SolverTest, FrictionAddsASpinRowThenTwoTangentsWithAFallbackBasisAtRest)
{
    m_surfacePair.m_fFriction = 0.8f;
    const mVec3 n = V(0.0f, 0.6f, 0.8f);
    const mVec3 p = V(0.5f, 0.0f, 0.0f);
    float saved[3] = {0.25f, 0.5f, 0.75f};
    // The saved array has a different order from the rows: the two tangents use saved[0] and
    // saved[1], while the spin row, added first, uses saved[2]. The spin row's friction is also
    // scaled by the contact radius, 0.8 x 0.1 = 0.08.
    m_solver->AddFrictionConstraint(A(), B(), &m_surfacePair, n, p, p, saved, 0.1f, nullptr, 0);
    ASSERT_EQ(m_solver->GetRowCount(), 3);
    eSolverRow* spin = m_solver->GetRow(0);
    EXPECT_EQ(spin->m_pVelocityFunc, &eSolverRow::GetAngularVelocity);
    EXPECT_FLOAT_EQ(spin->m_fFriction, 0.8f * 0.1f);
    EXPECT_EQ(spin->m_pAccumulator, &saved[2]);
    EXPECT_EQ(m_solver->GetRow(1)->m_pAccumulator, &saved[0]);
    EXPECT_EQ(m_solver->GetRow(2)->m_pAccumulator, &saved[1]);
    EXPECT_FLOAT_EQ(m_solver->GetRow(1)->m_fFriction, 0.8f);
    mBasis basis;
    // At rest there is no slide direction to oppose, so the tangents come from a basis built
    // around the normal alone.
    basis.SetDir(n);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_FLOAT_EQ(m_solver->GetRow(1)->m_direction[axis], basis.right[axis]);
        EXPECT_FLOAT_EQ(m_solver->GetRow(2)->m_direction[axis], basis.up[axis]);
    }

    // Sliding: the first tangent opposes the slide.
    A()->m_linearVelocity = V(2.0f, 0.0f, 0.0f);
    m_solver->AddFrictionConstraint(A(), nullptr, &m_surfacePair, V(0.0f, 0.0f, 1.0f), p, p, nullptr, 1.0f, nullptr, 0);
    // The second call added rows 3 to 5, with its spin row at 3, so the first tangent is row 4.
    const mVec3& t = m_solver->GetRow(4)->m_direction;
    EXPECT_FLOAT_EQ(t.x, -1.0f);
    EXPECT_FLOAT_EQ(t.y, 0.0f);
    EXPECT_EQ(m_solver->GetRow(4)->m_pAccumulator, &m_solver->GetRow(4)->m_fOwnAccumulator);
}

TEST_F(SolverTest, OracleSolvedContactsKeepMomentumAndSeparateAtTheirTarget)
{
    std::mt19937 random(67);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    m_surfacePair.m_fRestitution = 0.4f;
    m_surfacePair.m_fFriction = 0.6f;
    for (int trial = 0; trial < 50; ++trial) {
        m_solver = std::make_unique<eConstraintSolver>();
        // Masses lie between 1 and 5. The velocities below make the bodies' linear motion close
        // along x at a speed of at least 1, so the contact has work to do in each trial.
        const float massA = 1.0f + 2.0f * (unit(random) + 1.0f);
        const float massB = 1.0f + 2.0f * (unit(random) + 1.0f);
        m_controller.m_invMass[0] = 1.0f / massA;
        m_controller.m_invMass[1] = 1.0f / massB;
        m_controller.m_invInertia[0] = V(0.5f, 0.4f, 0.3f);
        m_controller.m_invInertia[1] = V(0.2f, 0.6f, 0.5f);
        A()->m_linearVelocity = V(2.0f + unit(random), unit(random), unit(random));
        B()->m_linearVelocity = V(-1.0f + unit(random), unit(random), unit(random));
        A()->m_angularVelocity = V(unit(random), unit(random), unit(random));
        B()->m_angularVelocity = V(unit(random), unit(random), unit(random));
        const mVec3 point = V(0.5f, 0.2f * unit(random), 0.2f * unit(random));
        // The narrow phase's normal points from A to B; the rows push A along its negation.
        const mVec3 n = V(-1.0f, 0.0f, 0.0f);
        eSolverRow* contact = m_solver->AddNonPenetrationConstraint(A(), B(), &m_surfacePair, n, point, point, nullptr);
        ASSERT_NE(contact, nullptr);
        const float target = contact->m_fTarget;
        m_solver->AddFrictionConstraint(A(), B(), &m_surfacePair, n, point, point, nullptr, 0.05f, contact, 1);

        // A row between two bodies gives them equal and opposite impulses, so total linear
        // momentum must survive any number of relaxations, whatever the friction bounds do.
        const float momentumBefore[3] = {
            massA * A()->m_linearVelocity.x + massB * B()->m_linearVelocity.x,
            massA * A()->m_linearVelocity.y + massB * B()->m_linearVelocity.y,
            massA * A()->m_linearVelocity.z + massB * B()->m_linearVelocity.z,
        };
        bool changed = true;
        for (int iteration = 0; iteration < 200 && changed; ++iteration) {
            changed = false;
            for (int i = 0; i < m_solver->GetRowCount(); ++i) {
                // Solve stands on the left of the || on purpose: with changed first, the short
                // circuit would skip the remaining rows of a sweep as soon as one had changed.
                changed = m_solver->GetRow(i)->Solve() || changed;
            }
        }
        EXPECT_FALSE(changed) << "converged, trial " << trial;
        EXPECT_GE(contact->GetImpulse(), 0.0f);
        for (int axis = 0; axis < 3; ++axis) {
            const float after = massA * A()->m_linearVelocity[axis] + massB * B()->m_linearVelocity[axis];
            EXPECT_NEAR(after, momentumBefore[axis], 1e-3f) << "trial " << trial << " axis " << axis;
        }
        mVec3 v;
        eSolverRow::GetVelocity(A(), B(), contact->m_leverA, contact->m_leverB, &v);
        // Only a lower limit is checked, because a contact can push but not hold the bodies back.
        // The tolerance covers the small changes the rows leave unapplied.
        EXPECT_GE(v.Dot(n), target - 1e-3f) << "trial " << trial;
    }
}

namespace {

// Two turned, spinning boxes on a moving support without a controller, with the rows a step builds for them: contacts
// against the support and between the boxes, error correction, spin and tangent friction bounded by the contacts.
// The seed picks the turns, velocities and contact points.
struct RelaxScene
{
    // Ways the rows may depart from what a step builds.
    enum eVariant
    {
        kAsBuilt,
        // The support stands still: its velocities are 0.
        kStillSupport,
        // Two contact rows of the second patch name one accumulator.
        kSharedAccumulator,
        // The second patch's friction is bounded by the first patch's contacts.
        kLinksAcrossPatches,
    };

    // holdMasses: the masses of the first patch's bodies are held while both patches add their rows.
    RelaxScene(bool rigidBodies, unsigned int seed, bool holdMasses = false, eVariant variant = kAsBuilt)
        : m_variant(variant)
    {
        // Scenes with the same seed must draw the same numbers in the same order, whichever
        // controllers, variant or mass holding they use. A draw made in only one of those branches
        // would shift the later values and spoil the comparisons.
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (int i = 0; i < 2; ++i) {
            eRigidBodyState& body = boxes[i];
            const float yaw = 3.0f * unit(random);
            const float tilt = 0.5f * unit(random);
            const float cy = std::cos(yaw);
            const float sy = std::sin(yaw);
            const float ct = std::cos(tilt);
            const float st = std::sin(tilt);
            // A turn by yaw about z followed by a tilt about the box's own right axis. The three
            // axes stay perpendicular and of unit length.
            body.m_localToWorld.right = V(cy, sy, 0.0f);
            body.m_localToWorld.forward = V(-sy * ct, cy * ct, st);
            body.m_localToWorld.up = V(sy * st, -cy * st, ct);
            body.m_localToWorld.origin = V(0.3f * unit(random), 0.3f * unit(random), 0.5f + static_cast<float>(i));
            body.m_nFlags = eRigidBodyState::kFlagSimulated;
            body.m_linearVelocity = V(unit(random), unit(random), -1.5f + unit(random));
            body.m_angularVelocity = V(2.0f * unit(random), 2.0f * unit(random), 2.0f * unit(random));
            body.m_unembedVelocity = V(0.0f, 0.0f, 0.0f);
        }
        support.m_nFlags = 0;
        support.m_linearVelocity = variant == kStillSupport ? V(0.0f, 0.0f, 0.0f) : V(0.05f, -0.02f, 0.0f);
        support.m_angularVelocity = V(0.0f, 0.0f, 0.0f);
        config.m_fInvMass = 0.5f;
        config.m_invInertia = V(1.5f, 1.2f, 0.9f);
        for (int i = 0; i < 2; ++i) {
            if (rigidBodies) {
                // Each box has its own controller here, with a single state, so both use index 0.
                // In the other branch the boxes share one controller and need indices 0 and 1.
                // Masses and inertia come from the same config either way, so results can be
                // compared.
                boxes[i].m_nSubObjectIndex = 0;
                rigid[i].m_states.SetSize(1, eSimulatedState{});
                rigid[i].m_states[0].m_pBody = &boxes[i];
                rigid[i].m_states[0].m_pConfig = &config;
                boxes[i].m_pController = &rigid[i];
            } else {
                boxes[i].m_nSubObjectIndex = static_cast<unsigned char>(i);
                simulated.AddBody(&boxes[i], config.m_fInvMass, config.m_invInertia);
            }
        }
        pair.m_fRestitution = 0.2f;
        pair.m_fFriction = 0.7f;
        pair.m_fMinContactRadius = 0.05f;
        // Impulses carried over from a step before: the warm start applies them.
        for (int k = 0; k < 8; ++k) {
            // Contact impulses start between 0.05 and 0.15, since a contact cannot hold a negative
            // one, while friction may start with either sign.
            impulses[k] = 0.1f + 0.05f * unit(random);
            friction[k] = 0.02f * unit(random);
        }
        mVec3 tilted = V(0.2f * unit(random), 0.2f * unit(random), 1.0f);
        tilted.Normalize();
        tilted.w = 0.0f;
        // Only the pair of the first patch is held. The second patch has box 1 as A and box 0 as
        // B, so it must not be given the held values.
        if (holdMasses) {
            solver->HoldMasses(&boxes[0], &support);
        }
        AddPatch(&boxes[0], &support, V(0.0f, 0.0f, 1.0f), 0.0f, 0, random);
        AddPatch(&boxes[1], &boxes[0], tilted, 1.0f, 4, random);
        solver->ReleaseMasses();
    }

    // Four contacts around height z along n (from the first body's side), the error row and the friction block.
    void AddPatch(eRigidBodyState* a, eRigidBodyState* b, const mVec3& n, float z, int first, std::mt19937& random)
    {
        std::uniform_real_distribution<float> corner(0.3f, 0.5f);
        const float signs[4][2] = {{1.0f, 1.0f}, {-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, -1.0f}};
        eSolverRow* linked = nullptr;
        for (int k = 0; k < 4; ++k) {
            const mVec3 p = V(signs[k][0] * corner(random), signs[k][1] * corner(random), z);
            // In the shared variant the second contact of the second patch takes slot 4, already
            // used by its first contact, instead of slot 5.
            const int slot = m_variant == kSharedAccumulator && first > 0 && k == 1 ? first : first + k;
            eSolverRow* row = solver->AddNonPenetrationConstraint(a, b, &pair, n, p, p, &impulses[slot]);
            linked = linked != nullptr ? linked : row;
        }
        if (m_variant == kLinksAcrossPatches && first > 0) {
            // Row 0 begins the four contacts of the first patch, so the count of 4 passed below
            // still covers contacts only.
            linked = solver->GetRow(0);
        }
        const mVec3 centre = V(0.0f, 0.0f, z);
        solver->AddErrorCorrectionConstraint(a, b, n, centre, centre, 0.02f);
        // The contacts were added before the error row so that the four linked rows are adjacent.
        // The patch makes eight rows in all: four contacts, one error row and three friction rows,
        // which use three of the four friction slots set aside for it.
        solver->AddFrictionConstraint(a, b, &pair, n, centre, centre, &friction[first], 0.3f, linked, 4);
    }
    eVariant m_variant;
    std::unique_ptr<eConstraintSolver> solver = std::make_unique<eConstraintSolver>();
    // Rows and controllers keep pointers to these bodies, the config and the impulse arrays, so a
    // scene has to stay where it was built for as long as it is solved.
    eRigidBodyState boxes[2];
    eRigidBodyState support;
    eRigidBodyControllerConfig config{nullptr};
    eRigidBodyController rigid[2]{eRigidBodyController(nullptr), eRigidBodyController(nullptr)};
    tSimController simulated{nullptr};
    eSurfacePropertyPair pair;
    float impulses[8] = {};
    float friction[8] = {};
};

} // namespace

TEST(SolverRelaxTest, RigidBodiesRelaxedOnCopiesEndBitForBitAsImpulseCallsLeaveThem)
{
    // Comparing bytes is stricter than ==, because 0 and -0 count as different. The w component is
    // left out.
    const auto same = [](const mVec3& a, const mVec3& b) {
        return std::memcmp(&a.x, &b.x, sizeof(float)) == 0 && std::memcmp(&a.y, &b.y, sizeof(float)) == 0 &&
               std::memcmp(&a.z, &b.z, sizeof(float)) == 0;
    };
    // The rows as a step builds them; over a support standing still, whose velocities are left out; with links
    // across the two patches, so that the patches relax in order; and with two rows naming one accumulator, which
    // only the controllers' path can relax as the rows say.
    const struct
    {
        RelaxScene::eVariant variant;
        bool copies;
    } cases[] = {{RelaxScene::kAsBuilt, true},
                 {RelaxScene::kStillSupport, true},
                 {RelaxScene::kLinksAcrossPatches, true},
                 {RelaxScene::kSharedAccumulator, false}};
    for (const auto& c : cases) {
        for (unsigned int seed = 1; seed <= 40; ++seed) {
            SCOPED_TRACE(c.variant);
            RelaxScene copied(true, seed, false, c.variant);
            RelaxScene called(false, seed, false, c.variant);
            ASSERT_EQ(copied.solver->GetRowCount(), called.solver->GetRowCount());
            // The result of Solve tells which way was taken: true when the rows were relaxed on
            // copies of the bodies, false when impulses went through the controllers.
            EXPECT_EQ(copied.solver->Solve(10), c.copies) << seed;
            EXPECT_FALSE(called.solver->Solve(10)) << "the test controller takes its impulses through its calls";
            // Guards against an empty comparison: two scenes in which hardly any impulse was
            // applied would agree without proving anything.
            EXPECT_GT(called.simulated.m_nImpulses, 20) << seed;
            for (int i = 0; i < 2; ++i) {
                EXPECT_TRUE(same(copied.boxes[i].m_linearVelocity, called.boxes[i].m_linearVelocity))
                    << seed << " " << i;
                EXPECT_TRUE(same(copied.boxes[i].m_angularVelocity, called.boxes[i].m_angularVelocity))
                    << seed << " " << i;
                EXPECT_TRUE(same(copied.boxes[i].m_unembedVelocity, called.boxes[i].m_unembedVelocity))
                    << seed << " " << i;
            }
            EXPECT_TRUE(same(copied.support.m_linearVelocity, called.support.m_linearVelocity));
            for (int r = 0; r < copied.solver->GetRowCount(); ++r) {
                EXPECT_EQ(copied.solver->GetRow(r)->GetImpulse(), called.solver->GetRow(r)->GetImpulse())
                    << seed << " " << r;
            }
        }
    }
}

TEST(SolverRelaxTest, RowsBuiltFromHeldMassesEqualRowsThatAskTheControllers)
{
    // The held masses are the first patch's; the second patch's bodies differ (its B has a mass where the
    // first patch's B has none) and must ask their controllers.
    const auto same = [](const mVec3& a, const mVec3& b) { return std::memcmp(&a.x, &b.x, 3 * sizeof(float)) == 0; };
    for (unsigned int seed = 1; seed <= 10; ++seed) {
        RelaxScene held(true, seed, true);
        RelaxScene asked(true, seed);
        ASSERT_EQ(held.solver->GetRowCount(), asked.solver->GetRowCount());
        for (int r = 0; r < held.solver->GetRowCount(); ++r) {
            const eSolverRow& h = *held.solver->GetRow(r);
            const eSolverRow& a = *asked.solver->GetRow(r);
            EXPECT_TRUE(same(h.m_linearA, a.m_linearA) && same(h.m_linearB, a.m_linearB)) << seed << " " << r;
            EXPECT_TRUE(same(h.m_angularA, a.m_angularA) && same(h.m_angularB, a.m_angularB)) << seed << " " << r;
            EXPECT_TRUE(same(h.m_leverA, a.m_leverA) && same(h.m_leverB, a.m_leverB)) << seed << " " << r;
            EXPECT_TRUE(same(h.m_direction, a.m_direction)) << seed << " " << r;
            EXPECT_EQ(std::memcmp(&h.m_fTarget, &a.m_fTarget, sizeof(float)), 0) << seed << " " << r;
            EXPECT_EQ(std::memcmp(&h.m_fEffectiveMass, &a.m_fEffectiveMass, sizeof(float)), 0) << seed << " " << r;
            EXPECT_EQ(h.m_fFriction, a.m_fFriction) << seed << " " << r;
        }
    }
}

TEST(SolverRelaxTest, ASleepingRigidBodyInTheRowsTakesItsImpulsesThroughItsController)
{
    RelaxScene scene(true, 1);
    // The flag is set after the rows were built, so the solver has to look at it when solving. One
    // sleeping body is enough to send the solve through the controllers, since relaxing on copies
    // would not wake it.
    scene.boxes[1].m_nFlags |= eRigidBodyState::kFlagAsleep;
    // Its controller wakes it on the first impulse.
    EXPECT_FALSE(scene.solver->Solve(10));
    EXPECT_FALSE(scene.boxes[1].HasFlags(eRigidBodyState::kFlagAsleep));
}
