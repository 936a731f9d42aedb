/*
 * Drives eCollisionPair frame by frame against a scripted narrow phase and checks which solver
 * rows, pooled contact records and saved impulses result. A test puts contacts or a separating
 * axis into tScriptShape, calls Collide with a frame number, then reads the rows from
 * eConstraintSolver and the records from the pair's list. No test steps the solver, so impulses
 * are written by hand where a test follows them into the next frame. The fixture shares the
 * bodies, surfaces, static mesh and record pool, and the pool has to exist before a pair collides.
 * A last test covers copying eSavedContactList.
 */
#include "core/objects/cManager.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/surface/eSurfacePropertyTable.h"
#include "engine/physics/bodies/eCollisionPair.h"
#include "engine/physics/bodies/eSavedContactList.h"
#include "engine/physics/constraints/eCollisionConstraint.h"
#include "engine/physics/constraints/eConstraintSolver.h"
#include "engine/physics/tests/PhysicsTestSupport.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

mVec3 V(float x, float y, float z)
{
    mVec3 v(x, y, z);
    v.w = 0.0f;
    return v;
}

// A box whose narrow phase answers what the test scripted.
class tScriptShape : public tBoxShape
{
public:
    explicit tScriptShape(cBase* owner) : tBoxShape(owner) {}
    using eShape::Collide;
    // Answers from the script and ignores the other shape and both frames, so moving a body does
    // not change the result. The script is handed over on a miss too, which is how a test passes a
    // separating axis. The call count shows whether a pair reached the narrow phase at all.
    bool Collide(const eShape*, int a, int b, const mOCS&, const mOCS&, eCollisionContactInfo* info) const override
    {
        ++m_nCalls;
        m_lastIndices[0] = a;
        m_lastIndices[1] = b;
        *info = m_script;
        return m_bHit;
    }
    // Projects the box along the world's axes: only the frame's origin is used, so a rotation has
    // no effect. With half extents of 0.5 and a centre at x = 1, the direction (1, 0, 0) gives 0.5
    // to 1.5.
    void GetProjectedMinMax(const mVec3& dir, const mOCS& frame, float* min, float* max) const override
    {
        const float centre = dir.Dot(frame.origin);
        const float reach = std::fabs(dir.x) * m_half.x + std::fabs(dir.y) * m_half.y + std::fabs(dir.z) * m_half.z;
        *min = centre - reach;
        *max = centre + reach;
    }
    bool NeedsRollingFriction(float* radius) const override
    {
        *radius = m_fRollRadius;
        return m_fRollRadius > 0.0f;
    }

    // Adds a contact to the script.
    void AddContact(const mVec3& normal, const mVec3& point, float depth, unsigned short featureA,
                    unsigned short featureB = 0)
    {
        eCollisionContactInfo::eContactEntry& c = m_script.contacts[m_script.contactCount++];
        c.normal = normal;
        c.pointA = point;
        c.pointB = point;
        c.depth = depth;
        c.featureA = featureA;
        c.featureB = featureB;
        c.subShapes = 0;
        // A scripted contact turns the next answer into a hit. Clearing the script does not undo
        // this, so a test that wants a miss also resets m_bHit.
        m_bHit = true;
    }

    bool m_bHit = false;
    eCollisionContactInfo m_script;
    float m_fRollRadius = 0.0f;
    mutable int m_nCalls = 0;
    mutable int m_lastIndices[2] = {-1, -1};
};

// Two simulated boxes of one controller on a solid surface, a static mesh of a solid and a non-solid list,
// records from a pool of 64.
class PairTest : public ::testing::Test
{
protected:
    // Builds from the bottom up: the record pool, the property tables, the surfaces whose handles
    // name a table, then the bodies and static geometry that use the surfaces.
    void SetUp() override
    {
        ASSERT_TRUE(eCollisionConstraint::CreatePool(64, nullptr));
        for (eSurfacePropertyTable* table : {&m_table, &m_otherTable}) {
            ASSERT_TRUE(table->m_properties.SetSize(1));
            table->m_properties[0] = new eSurfaceProperty(table);
            table->Reset(nullptr, true);
            ASSERT_TRUE(cManager::Add(table));
        }
        for (tSurface* s : {&m_solid, &m_nonSolid, &m_foreign}) {
            s->m_hPropertyTable = cHandle(&m_table);
            ASSERT_TRUE(cManager::Add(s));
        }
        m_nonSolid.m_nFlags = eSurface::kNonSolid;
        // Replaces the table the loop gave it. A contact between m_foreign and m_solid thus joins
        // surfaces of two tables.
        m_foreign.m_hPropertyTable = cHandle(&m_otherTable);

        for (int i = 0; i < 2; ++i) {
            eRigidBodyState& body = m_bodies[i];
            body.m_pShape = &m_shapes(i);
            body.m_pGeom = m_models[i];
            body.m_nFlags = eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagPlaced;
            body.m_nSubObjectIndex = static_cast<unsigned char>(i);
            body.m_surface = cHandleT<eSurface>(&m_solid);
            body.m_nCollisionMask = 1;
            m_controller.AddBody(&body, 1.0f, V(1.0f, 1.0f, 1.0f));
        }
        m_bodies[1].m_localToWorld.origin = V(1.0f, 0.0f, 0.0f);
        m_modelA.SetOwner(&m_ownerA);
        m_modelB.SetOwner(&m_ownerB);

        ASSERT_TRUE(m_mesh.m_triLists.SetSize(2, eMeshShapeTriList()));
        // List 1 takes the second entry of m_static.m_surfaces, so the list number given to
        // StaticPair picks the solid or the non-solid surface.
        m_mesh.m_triLists[1].m_nSurface = 1;
        m_static.m_surfaces = {&m_solid, &m_nonSolid};
        m_solver = std::make_unique<eConstraintSolver>();
    }

    // The tables and surfaces are members of the fixture, so the manager must let go of them
    // before they are destroyed. The pairs are locals of the test bodies and are gone by the time
    // the pool is destroyed.
    void TearDown() override
    {
        for (tSurface* s : {&m_solid, &m_nonSolid, &m_foreign}) {
            cManager::Remove(s);
        }
        cManager::Remove(&m_table);
        cManager::Remove(&m_otherTable);
        eCollisionConstraint::DestroyPool();
    }

    eCollisionPair BodyPair()
    {
        eCollisionPair pair;
        pair.m_pBodyA = &m_bodies[0];
        pair.m_pBodyB = &m_bodies[1];
        return pair;
    }

    eCollisionPair StaticPair(unsigned short list)
    {
        eCollisionPair pair;
        pair.m_pBodyA = &m_bodies[0];
        pair.m_pStaticGeom = &m_static;
        pair.m_pStaticShape = &m_mesh;
        pair.m_nSubObjectIndex = list;
        return pair;
    }

    eSurfacePropertyTable m_table{nullptr};
    eSurfacePropertyTable m_otherTable{nullptr};
    tSurface m_solid{nullptr};
    tSurface m_nonSolid{nullptr};
    tSurface m_foreign{nullptr};
    tSimController m_controller{nullptr};
    tController m_ownerA{nullptr};
    tController m_ownerB{nullptr};
    eDynamicModel m_modelA{nullptr};
    eDynamicModel m_modelB{nullptr};
    eDynamicModel* m_models[2] = {&m_modelA, &m_modelB};
    tScriptShape m_shapeA{nullptr};
    tScriptShape m_shapeB{nullptr};
    tScriptShape& m_shapes(int i) { return i == 0 ? m_shapeA : m_shapeB; }
    eRigidBodyState m_bodies[2];
    eMeshShape m_mesh{nullptr};
    tStaticGeom m_static{nullptr};
    // Held by pointer so that a test can swap in an empty solver and count a frame's rows from 0.
    std::unique_ptr<eConstraintSolver> m_solver;
};

} // namespace

TEST_F(PairTest, CanCollideFollowsSimulationSurfacesMasksAndSiblings)
{
    eCollisionPair pair = StaticPair(0);
    EXPECT_TRUE(pair.CanCollide());
    m_bodies[0].m_nFlags = eRigidBodyState::kFlagCharacter;
    EXPECT_FALSE(pair.CanCollide()) << "only simulated bodies pair with static geometry";
    m_bodies[0].m_nFlags = eRigidBodyState::kFlagSimulated;
    m_bodies[0].m_nCollisionMask = 2;
    EXPECT_FALSE(pair.CanCollide()) << "masks without a common bit";
    m_bodies[0].m_nCollisionMask = 1;
    pair.m_nSubObjectIndex = 5;
    EXPECT_FALSE(pair.CanCollide()) << "a list the mesh does not have gives no surface";

    // Two bodies: one simulated is enough; a body without surface never pairs.
    eCollisionPair bodies = BodyPair();
    m_bodies[1].m_nFlags = 0;
    EXPECT_TRUE(bodies.CanCollide());
    m_bodies[0].m_nFlags = 0;
    EXPECT_FALSE(bodies.CanCollide());
    m_bodies[0].m_nFlags = eRigidBodyState::kFlagSimulated;
    m_bodies[1].m_surface = cHandleT<eSurface>();
    EXPECT_FALSE(bodies.CanCollide());
    m_bodies[1].m_surface = cHandleT<eSurface>(&m_solid);

    // Bodies of one model pair only when each sibling mask names the other.
    m_bodies[1].m_pGeom = &m_modelA;
    // Bit n of a mask names the sibling with sub-object index n. 0x2 with 0x1 is mutual, 0x2 with
    // 0x0 is named from one side, and 0x1 with 0x2 has each body naming itself, which does not
    // count.
    const struct
    {
        unsigned int maskA;
        unsigned int maskB;
        bool pairs;
    } siblings[] = {{0x2, 0x1, true}, {0x2, 0x0, false}, {0x0, 0x1, false}, {0x1, 0x2, false}, {~0u, ~0u, true}};
    for (const auto& c : siblings) {
        m_bodies[0].m_nSiblingMask = c.maskA;
        m_bodies[1].m_nSiblingMask = c.maskB;
        EXPECT_EQ(BodyPair().CanCollide(), c.pairs) << c.maskA << " " << c.maskB;
    }
}

TEST_F(PairTest, NonSolidSurfacesAreReportedOnlyToBodiesThatAcceptThem)
{
    eCollisionPair pair = StaticPair(1);
    EXPECT_FALSE(pair.CanCollide()) << "without 0x100 a non-solid surface makes no pair";
    EXPECT_EQ(pair.m_nFlags, 0);

    m_bodies[0].m_nFlags |= eRigidBodyState::kFlagReportsNonSolid | eRigidBodyState::kFlagReportsContacts;
    ASSERT_TRUE(pair.CanCollide());
    // CanCollide leaves its verdict in the pair's flags and Collide acts on it, so CanCollide has
    // to run first for the pair to be report-only.
    EXPECT_EQ(pair.m_nFlags, eCollisionPair::kFlagReportOnly);
    m_shapes(0).AddContact(V(0.0f, 0.0f, -1.0f), V(0.0f, 0.0f, -0.5f), 0.05f, 1);
    // The body moves at 3 straight along the contact normal: (0, 0, -3) . (0, 0, -1) = 3 is the
    // reported speed, and with no angle between the two the cosine is 1.
    m_bodies[0].m_linearVelocity = V(0.0f, 0.0f, -3.0f);
    // The false result tells that no row was added, not that the shapes missed: the contact still
    // reaches the controller.
    EXPECT_FALSE(pair.Collide(1, m_solver.get()));
    EXPECT_EQ(m_solver->GetRowCount(), 0) << "not pushed";
    EXPECT_EQ(pair.m_nContactCount, 0);
    ASSERT_EQ(m_controller.m_nContactCount, 1);
    const eSimulatedContact& c = m_controller.m_contacts[0];
    EXPECT_EQ(c.other, nullptr);
    EXPECT_EQ(c.surface.Get(), &m_nonSolid);
    EXPECT_EQ(c.otherIndex, 0);
    EXPECT_FLOAT_EQ(c.speed, 3.0f);
    EXPECT_FLOAT_EQ(c.cosine, 1.0f);
    EXPECT_FLOAT_EQ(c.normal.z, -1.0f);

    // The same contact on a solid list is solved, and still reported.
    eCollisionPair solid = StaticPair(0);
    ASSERT_TRUE(solid.CanCollide());
    EXPECT_TRUE(solid.Collide(1, m_solver.get()));
    EXPECT_EQ(m_solver->GetRowCount(), 1 + 1 + 3);
}

TEST_F(PairTest, APairCollidesOncePerFrameAndNotWhileItsBodiesSleep)
{
    eCollisionPair pair = BodyPair();
    m_shapes(0).AddContact(V(1.0f, 0.0f, 0.0f), V(0.5f, 0.0f, 0.0f), 0.01f, 1);
    EXPECT_TRUE(pair.Collide(7, m_solver.get()));
    const int rows = m_solver->GetRowCount();
    EXPECT_EQ(rows, 5) << "one contact, error correction, spin and two tangents";
    EXPECT_EQ(m_shapes(0).m_lastIndices[0], 0);
    // The frame number is the guard: a second call with 7 returns before the narrow phase, as the
    // call count shows.
    EXPECT_FALSE(pair.Collide(7, m_solver.get()));
    EXPECT_EQ(m_solver->GetRowCount(), rows);
    EXPECT_EQ(m_shapes(0).m_nCalls, 1);

    m_bodies[0].m_nFlags |= eRigidBodyState::kFlagAsleep;
    m_bodies[1].m_nFlags |= eRigidBodyState::kFlagAsleep;
    EXPECT_TRUE(pair.IsDisjoint());
    // Frame 8 is new to the pair, so the refusal comes from both bodies sleeping and not from the
    // frame guard.
    EXPECT_FALSE(pair.Collide(8, m_solver.get()));
    EXPECT_FALSE(pair.AddExternalContact(V(0.5f, 0.0f, 0.0f), V(1.0f, 0.0f, 0.0f), m_solver.get()));
    EXPECT_EQ(m_solver->GetRowCount(), rows);
    EXPECT_EQ(m_shapes(0).m_nCalls, 1);

    eCollisionPair alone = StaticPair(0);
    EXPECT_FALSE(alone.Collide(8, m_solver.get())) << "a static pair whose body sleeps";
    EXPECT_EQ(m_shapes(0).m_nCalls, 1);
}

TEST_F(PairTest, AMissCachesItsAxisAndClearsContactsAndImpulses)
{
    eCollisionPair pair = BodyPair();
    m_shapes(0).AddContact(V(1.0f, 0.0f, 0.0f), V(0.5f, 0.0f, 0.0f), 0.01f, 1);
    ASSERT_TRUE(pair.Collide(1, m_solver.get()));
    pair.m_savedImpulses[0] = 1.0f;
    pair.m_savedImpulses[3] = 2.0f;
    // Taken while the pair holds one record: 63 of 64 are free, and the miss must bring the count
    // back to 64.
    const int freeRecords = eCollisionConstraint::GetFreeCount();

    // A miss with an axis caches it; the records return to the pool and the impulses are zeroed.
    m_shapes(0).m_bHit = false;
    m_shapes(0).m_script.Clear();
    m_shapes(0).m_script.separated = true;
    m_shapes(0).m_script.separatingAxis = V(1.0f, 0.0f, 0.0f);
    EXPECT_FALSE(pair.Collide(2, m_solver.get()));
    EXPECT_EQ(pair.m_nFlags & eCollisionPair::kFlagSeparatingAxis, eCollisionPair::kFlagSeparatingAxis);
    EXPECT_EQ(pair.m_nContactCount, 0);
    EXPECT_EQ(eCollisionConstraint::GetFreeCount(), freeRecords + 1);
    for (float impulse : pair.m_savedImpulses) {
        EXPECT_EQ(impulse, 0.0f);
    }

    // A miss without an axis keeps the cached one.
    m_shapes(0).m_script.separated = false;
    m_shapes(0).m_script.separatingAxis = V(0.0f, 1.0f, 0.0f);
    EXPECT_FALSE(pair.Collide(3, m_solver.get()));
    EXPECT_NE(pair.m_nFlags & eCollisionPair::kFlagSeparatingAxis, 0);
    EXPECT_EQ(pair.m_separatingAxis.x, 1.0f);

    // The cached axis rejects the pair while the boxes stay apart on it; touching is not apart.
    EXPECT_FALSE(pair.IsDisjoint()) << "unit boxes one apart touch on x";
    m_bodies[1].m_localToWorld.origin = V(1.01f, 0.0f, 0.0f);
    EXPECT_TRUE(pair.IsDisjoint());
    m_bodies[1].m_localToWorld.origin = V(-1.01f, 0.0f, 0.0f);
    EXPECT_TRUE(pair.IsDisjoint());
    eCollisionPair alone = StaticPair(0);
    alone.m_nFlags = eCollisionPair::kFlagSeparatingAxis;
    alone.m_separatingAxis = V(1.0f, 0.0f, 0.0f);
    EXPECT_FALSE(alone.IsDisjoint()) << "static pairs never use the cache";

    // A hit that adds rows clears the axis.
    m_shapes(0).AddContact(V(1.0f, 0.0f, 0.0f), V(0.5f, 0.0f, 0.0f), 0.01f, 1);
    // Body 1 is still at x = -1.01, apart on the cached axis, yet Collide runs the narrow phase
    // and takes its hit. Rejecting by the cached axis is left to IsDisjoint.
    EXPECT_TRUE(pair.Collide(4, m_solver.get()));
    EXPECT_EQ(pair.m_nFlags & eCollisionPair::kFlagSeparatingAxis, 0);
}

TEST_F(PairTest, ContactsFoundAgainByTheirKeysKeepTheirImpulse)
{
    eCollisionPair pair = BodyPair();
    // A key packs featureA into the high 16 bits and featureB into the low ones: 1 and 2 give
    // 65538, 3 and 4 give 196612.
    m_shapes(0).AddContact(V(1.0f, 0.0f, 0.0f), V(0.5f, 0.0f, 0.0f), 0.01f, 1, 2);
    m_shapes(0).AddContact(V(1.0f, 0.0f, 0.0f), V(0.5f, 0.2f, 0.0f), 0.01f, 3, 4);
    ASSERT_TRUE(pair.Collide(1, m_solver.get()));
    ASSERT_EQ(pair.m_nContactCount, 2);
    // The list runs from the last contact's record to the first.
    EXPECT_EQ(pair.m_pFirstContact->m_nKey1, (3u << 16) | 4u);
    EXPECT_EQ(pair.m_pFirstContact->m_pNext->m_nKey1, (1u << 16) | 2u);
    pair.m_pFirstContact->m_fImpulse = 7.0f;
    pair.m_pFirstContact->m_pNext->m_fImpulse = 5.0f;

    m_solver = std::make_unique<eConstraintSolver>();
    m_shapes(0).m_script.Clear();
    // The contact with features 3 and 4 has moved from second place to first. Matching by position
    // would give it 5; matching by key gives 7. The other contact shares featureA but not
    // featureB, so it counts as new and starts at 0.
    m_shapes(0).AddContact(V(1.0f, 0.0f, 0.0f), V(0.5f, 0.2f, 0.0f), 0.01f, 3, 4);
    m_shapes(0).AddContact(V(1.0f, 0.0f, 0.0f), V(0.5f, -0.2f, 0.0f), 0.01f, 3, 5);
    ASSERT_TRUE(pair.Collide(2, m_solver.get()));
    EXPECT_EQ(m_solver->GetRow(0)->GetImpulse(), 7.0f) << "equal keys";
    EXPECT_EQ(m_solver->GetRow(1)->GetImpulse(), 0.0f) << "a new key";
    // The row accumulates straight into its contact record, which is how the next frame finds the
    // impulse there. Row 0 belongs to the first contact, and so to the second record in the list.
    EXPECT_EQ(m_solver->GetRow(0)->m_pAccumulator, &pair.m_pFirstContact->m_pNext->m_fImpulse);
    EXPECT_EQ(pair.m_nContactCount, 2);
    EXPECT_EQ(eCollisionConstraint::GetFreeCount(), 62) << "the previous records went back";

    // The non-penetration rows push A against the normal; the friction block is bound to both of them.
    EXPECT_FLOAT_EQ(m_solver->GetRow(0)->m_direction.x, -1.0f);
    const eSolverRow* tangent = m_solver->GetRow(m_solver->GetRowCount() - 1);
    EXPECT_EQ(tangent->m_pLinked, m_solver->GetRow(0));
    EXPECT_EQ(tangent->m_nLinkedCount, 2);
    EXPECT_EQ(tangent->m_pAccumulator, &pair.m_savedImpulses[eCollisionPair::kTangent2]);
    // The patch radius (mean distance of the points from their centre) scales the spin row.
    const eSolverRow* spin = m_solver->GetRow(m_solver->GetRowCount() - 3);
    // The points lie at y = 0.2 and y = -0.2, so their centre is at y = 0 and the mean distance is
    // 0.2, which gives 0.1 for the row.
    EXPECT_FLOAT_EQ(spin->m_fFriction, 0.5f * 0.2f);
}

TEST_F(PairTest, MissingSurfacePairsAndEmptyRecordPoolsAddNoRows)
{
    eCollisionPair pair = BodyPair();
    m_shapes(0).AddContact(V(1.0f, 0.0f, 0.0f), V(0.5f, 0.0f, 0.0f), 0.01f, 1);
    m_shapes(0).AddContact(V(1.0f, 0.0f, 0.0f), V(0.5f, 0.2f, 0.0f), 0.01f, 2);
    m_bodies[1].m_surface = cHandleT<eSurface>(&m_foreign);
    ASSERT_TRUE(pair.CanCollide());
    EXPECT_FALSE(pair.Collide(1, m_solver.get())) << "surfaces of different tables collide without effect";
    EXPECT_FALSE(pair.AddExternalContact(V(0.5f, 0.0f, 0.0f), V(1.0f, 0.0f, 0.0f), m_solver.get()));
    EXPECT_EQ(m_solver->GetRowCount(), 0);
    m_bodies[1].m_surface = cHandleT<eSurface>(&m_solid);

    // One record left for two contacts: the contact without one adds no row.
    ASSERT_TRUE(eCollisionConstraint::CreatePool(1, nullptr));
    EXPECT_TRUE(pair.Collide(2, m_solver.get()));
    EXPECT_EQ(m_solver->GetRowCount(), 1 + 1 + 3);
    // The friction rows are bound to the one contact that got a record, not to the two the narrow
    // phase found.
    EXPECT_EQ(m_solver->GetRow(m_solver->GetRowCount() - 1)->m_nLinkedCount, 1);
    EXPECT_EQ(pair.m_nContactCount, 1);
    EXPECT_FALSE(pair.AddExternalContact(V(0.5f, 0.0f, 0.0f), V(1.0f, 0.0f, 0.0f), m_solver.get()));
    EXPECT_EQ(m_solver->GetRowCount(), 5);
    pair.RemoveContacts();
}

TEST_F(PairTest, ExternalContactsAddTheirRowsAndARecordTheNextCollisionFrees)
{
    eCollisionPair pair = BodyPair();
    EXPECT_TRUE(pair.AddExternalContact(V(0.5f, 0.0f, 0.0f), V(1.0f, 0.0f, 0.0f), m_solver.get()));
    ASSERT_EQ(m_solver->GetRowCount(), 5);
    // Unlike the rows Collide makes, this one keeps its impulse in itself and not in the contact
    // record, so the record has nothing to carry into the next frame.
    EXPECT_EQ(m_solver->GetRow(0)->m_pAccumulator, &m_solver->GetRow(0)->m_fOwnAccumulator);
    EXPECT_FLOAT_EQ(m_solver->GetRow(0)->m_direction.x, -1.0f);
    EXPECT_EQ(m_solver->GetRow(1)->m_pImpulseFunc, &eSolverRow::ApplyUnembedImpulse);
    EXPECT_EQ(m_solver->GetRow(4)->m_pLinked, m_solver->GetRow(0));
    ASSERT_EQ(pair.m_nContactCount, 1);
    EXPECT_EQ(pair.m_pFirstContact->m_nKey1, 0u);
    EXPECT_EQ(pair.m_pFirstContact->m_nKey2, 0xFFFF);

    m_shapes(0).AddContact(V(1.0f, 0.0f, 0.0f), V(0.5f, 0.0f, 0.0f), 0.01f, 1);
    EXPECT_TRUE(pair.Collide(1, m_solver.get()));
    EXPECT_EQ(pair.m_nContactCount, 1);
    EXPECT_EQ(pair.m_pFirstContact->m_nKey1, 1u << 16);
    // One record is in use, 64 less 1. Had the external contact's record been kept, 62 would be
    // free.
    EXPECT_EQ(eCollisionConstraint::GetFreeCount(), 63);
}

TEST_F(PairTest, RoundShapesGetARollingRowFromTheirSpinOrFromTwoHeldContacts)
{
    m_shapes(1).m_fRollRadius = 0.25f;
    eCollisionPair pair = BodyPair();
    m_shapes(0).AddContact(V(1.0f, 0.0f, 0.0f), V(0.5f, 0.0f, 0.0f), 0.01f, 1);
    EXPECT_TRUE(pair.Collide(1, m_solver.get()));
    EXPECT_EQ(m_solver->GetRowCount(), 5) << "no relative spin";

    m_bodies[1].m_angularVelocity = V(0.0f, 0.0f, 2.0f);
    EXPECT_TRUE(pair.Collide(2, m_solver.get()));
    ASSERT_EQ(m_solver->GetRowCount(), 5 + 6);
    // The solver still holds the five rows of frame 1. The new six are non-penetration, error
    // correction, rolling, spin and two tangents, which puts the rolling row at 5 + 2. The spin of
    // body 0 relative to body 1 is 0 - 2 about z, hence the direction -1.
    const eSolverRow* rolling = m_solver->GetRow(5 + 2);
    EXPECT_EQ(rolling->m_pAccumulator, &pair.m_savedImpulses[eCollisionPair::kRolling]);
    EXPECT_FLOAT_EQ(rolling->m_direction.z, -1.0f);
    EXPECT_FLOAT_EQ(rolling->m_fFriction, 0.1f * 0.25f);

    // Two contacts: a rolling row only when the pair held exactly two before.
    m_shapes(0).AddContact(V(1.0f, 0.0f, 0.0f), V(0.5f, 0.0f, 0.3f), 0.01f, 2);
    m_solver = std::make_unique<eConstraintSolver>();
    // Body 1 still spins at 2, but with two contacts the spin is not used for a rolling row; the
    // count held from the frame before decides.
    EXPECT_TRUE(pair.Collide(3, m_solver.get()));
    EXPECT_EQ(m_solver->GetRowCount(), 6) << "it held one";
    m_solver = std::make_unique<eConstraintSolver>();
    EXPECT_TRUE(pair.Collide(4, m_solver.get()));
    ASSERT_EQ(m_solver->GetRowCount(), 7);
    // Rows 0 and 1 are non-penetration and row 2 is error correction, so rolling is row 3. Its
    // axis is the line between the points, 0 - 0.3 along z.
    EXPECT_FLOAT_EQ(m_solver->GetRow(3)->m_direction.z, -1.0f) << "from the second point to the first";
}

TEST_F(PairTest, SleepingSimulatedBodiesWakeWhenTheirPairHoldsContacts)
{
    eCollisionPair pair = BodyPair();
    m_shapes(0).AddContact(V(1.0f, 0.0f, 0.0f), V(0.5f, 0.0f, 0.0f), 0.01f, 1);
    ASSERT_TRUE(pair.Collide(1, m_solver.get()));
    // One sleeping body does not stop the pair, since body 0 is awake.
    m_bodies[1].m_nFlags |= eRigidBodyState::kFlagAsleep;
    EXPECT_TRUE(pair.Collide(2, m_solver.get()));
    EXPECT_FALSE(m_bodies[1].HasFlags(eRigidBodyState::kFlagAsleep));
    pair.RemoveContacts();
}

TEST(eSavedContactList, AssignmentCopiesEveryRecordWhateverTheCount)
{
    eSavedContactList source;
    for (int i = 0; i < eSavedContactList::kMaxContacts; ++i) {
        source.m_contacts[i].point = V(static_cast<float>(i), 0.0f, 0.0f);
    }
    source.m_nCount = 2;
    eSavedContactList copy;
    // Declared first and assigned afterwards, so that operator= runs and not the copy constructor.
    copy = source;
    EXPECT_EQ(copy.m_nCount, 2);
    // Record 7 lies beyond the count of 2, so it arrives only if the copy ignores the count.
    EXPECT_EQ(copy.m_contacts[7].point.x, 7.0f);
}
