/*
 * Tests which body pairs the physics broadphase holds, how it links them and when it lets them go.
 * Each test makes a world through the fixture, makes boxes that share one model, and either feeds
 * candidates in directly or puts the boxes in the tree and has the pairs rebuilt. A pair sits in
 * the awake or the sleeping ring and also in the ring of each body it names, so the checks walk
 * both kinds of ring and compare them with the pair count. Bodies live in the fixture and outlast
 * a world, so a world has to let go of them before it is deleted.
 */
#include "core/objects/cManager.h"
#include "core/objects/eConfigBase.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/surface/eSurfacePropertyTable.h"
#include "engine/collision/surface/eSurfaceSet.h"
#include "engine/physics/bodies/eBroadphase.h"
#include "engine/physics/constraints/eCollisionConstraint.h"
#include "engine/physics/tests/PhysicsTestSupport.h"
#include "engine/world/static/eStaticMesh.h"
#include "engine/world/static/eStaticModel.h"
#include "engine/world/static/eStaticModelTemplate.h"
#include "tools/testsupport/ShapeWriter.h"

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

// Writes w explicitly, so vectors made here carry a zero there whatever the three-argument
// constructor leaves in it.
mVec3 V(float x, float y, float z)
{
    mVec3 v(x, y, z);
    v.w = 0.0f;
    return v;
}

using BodyPairKey = std::pair<const eRigidBodyState*, const eRigidBodyState*>;

// A world of simulated boxes on one surface, its capacities set by the test before the world is made.
class BroadphaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // MakeWorld overwrites the global physics pointer, so a world left over from elsewhere has
        // to fail the test here.
        ASSERT_EQ(ePhysics::Get(), nullptr);
        // The 64 records are the full count that the determinism test expects to find free again
        // once its contacts are dropped.
        ASSERT_TRUE(eCollisionConstraint::CreatePool(64, nullptr));
        ASSERT_TRUE(cManager::Add(&m_surface));
        ASSERT_TRUE(cManager::Add(&m_nonSolid));
        m_nonSolid.m_nFlags = eSurface::kNonSolid;
        m_model.m_pWorld = &m_geomWorld;
    }

    void TearDown() override
    {
        // The world goes first: dropping a pair returns its contact records to the pool, and
        // bodies hold handles to the surface, so both must still exist. If the test has already
        // destroyed its world, this call does nothing.
        DestroyWorld();
        m_model.m_pWorld = nullptr;
        cManager::Remove(&m_surface);
        cManager::Remove(&m_nonSolid);
        eCollisionConstraint::DestroyPool();
    }

    void MakeWorld(int treeNodes, int pairNodes)
    {
        eConfigBase config(nullptr);
        // The capacities must be in place before ePhysics is constructed below; the config is a
        // local and is gone when this function returns.
        config.m_physicsTreeNodes = treeNodes;
        config.m_physicsPairNodes = pairNodes;
        // The world's memory comes from the fixture's pool, which is a member and so outlives it.
        m_pWorld = new (&m_pool) ePhysics();
        ASSERT_NE(m_pWorld, nullptr);
        ePhysics::s_pPhysics = m_pWorld;
    }

    void DestroyWorld()
    {
        if (m_pWorld == nullptr) {
            return;
        }
        // Every body is removed, including those a test never put in the tree. This clears the
        // bodies' pair links while the broadphase still exists, so that the same bodies can enter
        // a second world.
        for (eRigidBodyState& body : m_bodies) {
            m_pWorld->m_broadphase.RemoveRigidBody(&body);
        }
        ePhysics::s_pPhysics = nullptr;
        delete m_pWorld;
        m_pWorld = nullptr;
    }

    eBroadphase& Broadphase() { return m_pWorld->m_broadphase; }

    // count simulated awake boxes (not yet in the tree); their sub-object indices run below 32 so that one
    // model's sibling masks can name every one.
    void MakeBodies(int count)
    {
        // Replacing the vector invalidates every pointer to the old bodies. Call this only while
        // no tree, pair or test variable refers to them, and do not resize the vector afterwards.
        m_bodies = std::vector<eRigidBodyState>(count);
        m_shapes.clear();
        for (int i = 0; i < count; ++i) {
            m_shapes.push_back(std::make_unique<tBoxShape>(nullptr));
            eRigidBodyState& body = m_bodies[i];
            body.m_pShape = m_shapes.back().get();
            // One shared model makes all the boxes siblings, so the sibling masks decide whether
            // any two of them may pair.
            body.m_pGeom = &m_model;
            body.m_nFlags = eRigidBodyState::kFlagSimulated;
            // Indices repeat after 32 bodies: body 37 gets index 5, the same as body 5. With every
            // mask bit set below, that repetition excludes nobody.
            body.m_nSubObjectIndex = static_cast<unsigned char>(i % 32);
            body.m_nSiblingMask = ~0u;
            body.m_nCollisionMask = 1;
            body.m_surface = cHandleT<eSurface>(&m_surface);
        }
    }

    void Place(eRigidBodyState* body, const mVec3& position, float half = 0.5f)
    {
        // The cast holds only for bodies that still have the tBoxShape from MakeBodies, not for
        // one that was given a mesh. Leaving out the half size resets the box to 0.5 rather than
        // keeping its former size.
        static_cast<tBoxShape*>(const_cast<eShape*>(body->m_pShape))->m_half.Set(half, half, half);
        // Only the transform changes here. The stored bounds and the pairs stay as they were until
        // the body is updated or the pairs are rebuilt.
        body->m_localToWorld.origin = position;
    }

    void AddToTree(eRigidBodyState* body) { Broadphase().GetTree().AddObject(body, true); }

    // The body pairs of a broadphase ring, checked against the set, the ring's links and both bodies' rings.
    std::vector<BodyPairKey> RingPairs(eCollisionPair* head, bool sleeping)
    {
        std::vector<BodyPairKey> out;
        if (head == nullptr) {
            return out;
        }
        eCollisionPair* pair = head;
        // The ring is circular, so the walk ends on coming back to the head. The cap on the
        // collected pairs ends it too if broken links never lead back there.
        do {
            EXPECT_EQ(pair->m_pRingNext->m_pRingPrev, pair);
            EXPECT_EQ((pair->m_nFlags & eCollisionPair::kFlagSleepingRing) != 0, sleeping);
            // The pair serves as its own search key; getting a different node back would mean the
            // set and the ring disagree.
            EXPECT_EQ(Broadphase().FindPair(*pair), pair);
            EXPECT_NE(pair->m_pBodyA, pair->m_pBodyB) << "no self pair";
            EXPECT_TRUE(InBodyRing(pair->m_pBodyA, pair));
            // A pair with static geometry has no body B, so there is no second body ring to look
            // in.
            if (pair->m_pBodyB != nullptr) {
                EXPECT_TRUE(InBodyRing(pair->m_pBodyB, pair));
            }
            out.emplace_back(pair->m_pBodyA, pair->m_pBodyB);
            pair = pair->m_pRingNext;
        } while (pair != head && out.size() <= 1000000);
        return out;
    }

    // Follows the links that belong to the given body, since a pair between two bodies is in two
    // such rings at once. A body without pairs gives false, and a lone pair that links to itself
    // ends the loop after one step.
    static bool InBodyRing(const eRigidBodyState* body, const eCollisionPair* wanted)
    {
        const eCollisionPair* first = body->m_pFirstPair;
        const eCollisionPair* pair = first;
        while (pair != nullptr) {
            if (pair == wanted) {
                return true;
            }
            pair = pair->GetNextOf(body);
            if (pair == first) {
                break;
            }
        }
        return false;
    }

    static bool Overlap(const mBox& a, const mBox& b)
    {
        // The comparisons are inclusive, so touching counts: x ranges -0.5 to 0.5 and 0.5 to 1.5
        // overlap because 0.5 <= 0.5.
        return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
               a.min.z <= b.max.z && b.min.z <= a.max.z;
    }

    std::set<BodyPairKey> BruteForcePairs() const
    {
        std::set<BodyPairKey> out;
        for (size_t i = 0; i < m_bodies.size(); ++i) {
            // Starting at i + 1 visits each unordered pair once, which is 499,500 tests for 1000
            // bodies.
            for (size_t j = i + 1; j < m_bodies.size(); ++j) {
                const eRigidBodyState* a = &m_bodies[i];
                const eRigidBodyState* b = &m_bodies[j];
                // Compares the stored bounds, the ones the broadphase works from, not boxes
                // freshly taken from the shapes.
                if (Overlap(a->m_bounds, b->m_bounds)) {
                    // The lower address goes first, matching how a pair of two boxes stores its
                    // bodies, so these keys compare directly with those from RingPairs.
                    out.emplace(std::min(a, b), std::max(a, b));
                }
            }
        }
        return out;
    }

    cDynamicMemPool m_pool{"BroadphaseTest", 0x1000000, 0};
    ePhysics* m_pWorld = nullptr;
    eWorld m_geomWorld;
    eDynamicModel m_model{nullptr};
    tSurface m_surface{nullptr};
    tSurface m_nonSolid{nullptr};
    // Trees, pairs and tests keep raw pointers into this vector.
    std::vector<eRigidBodyState> m_bodies;
    // Each shape has its own allocation, so the pointers held by bodies stay valid while this
    // vector grows.
    std::vector<std::unique_ptr<tBoxShape>> m_shapes;
};

} // namespace

TEST_F(BroadphaseTest, OracleRandomBoxesUnderMotionPairExactlyWhereTheirBoundsOverlap)
{
    MakeWorld(2000, 20000);
    MakeBodies(1000);
    // The fixed seed repeats the same scene on each run, so a failing frame can be reproduced.
    std::mt19937 random(1067);
    std::uniform_real_distribution<float> where(-20.0f, 20.0f);
    std::uniform_real_distribution<float> size(0.2f, 1.5f);
    std::uniform_real_distribution<float> step(-0.4f, 0.4f);
    for (eRigidBodyState& body : m_bodies) {
        // Heights are squeezed to -5 to 5 while x and y span -20 to 20, which packs the boxes
        // densely enough for the minimum pair count below.
        Place(&body, V(where(random), where(random), where(random) * 0.25f), size(random));
        AddToTree(&body);
    }
    Broadphase().InvalidateAllPairs();
    for (int frame = 0; frame < 12; ++frame) {
        // The first pass checks the pairs straight after the rebuild; later passes check what the
        // per-body updates made of them.
        const std::vector<BodyPairKey> ring = RingPairs(Broadphase().m_pFirstAwakePair, false);
        // No body is ever put to sleep in this test.
        EXPECT_EQ(Broadphase().m_pFirstSleepingPair, nullptr);
        // The set collapses repeats, so equal sizes prove that the ring holds no pair twice.
        const std::set<BodyPairKey> found(ring.begin(), ring.end());
        EXPECT_EQ(found.size(), ring.size()) << "a pair is held once";
        EXPECT_EQ(static_cast<int>(ring.size()), Broadphase().GetPairCount());
        const std::set<BodyPairKey> expected = BruteForcePairs();
        EXPECT_GT(expected.size(), 500u) << "a dense enough scene";
        // Equality works both ways: it catches a missed overlap as well as a pair kept after its
        // bounds have parted.
        EXPECT_EQ(found, expected) << "frame " << frame;
        if (found != expected) {
            break;
        }
        // Shapes that overlap are always among the pairs.
        for (size_t i = 0; i < m_bodies.size(); i += 7) {
            // Every seventh body is tested against all the others, which keeps this quadratic
            // check affordable on each frame.
            for (size_t j = 0; j < m_bodies.size(); ++j) {
                mBox a;
                mBox b;
                // These boxes come from the shapes as they stand now, unlike the stored bounds
                // used above. An overlap without a pair would mean that the stored bounds no
                // longer cover their shapes.
                m_bodies[i].m_pShape->GetAABB(&a, m_bodies[i].m_localToWorld);
                m_bodies[j].m_pShape->GetAABB(&b, m_bodies[j].m_localToWorld);
                if (i != j && Overlap(a, b)) {
                    const eRigidBodyState* p = &m_bodies[i];
                    const eRigidBodyState* q = &m_bodies[j];
                    EXPECT_EQ(found.count({std::min(p, q), std::max(p, q)}), 1u);
                }
            }
        }
        for (eRigidBodyState& body : m_bodies) {
            const mVec3& p = body.GetPosition();
            body.m_localToWorld.origin = V(p.x + step(random), p.y + step(random), p.z + step(random));
            body.m_linearVelocity = V(step(random), 0.0f, 0.0f);
            // Each body is refreshed right after its own move, while the bodies after it still
            // have their old bounds. The pairs must nevertheless be exact once the loop is done.
            body.Update();
        }
    }
}

TEST_F(BroadphaseTest, TouchingBoxesPairAndARefreshKeepsAPairWithItsContactsAndPlace)
{
    MakeWorld(50, 50);
    MakeBodies(3);
    // Exact bounds while asleep: the boxes of 0 and 1 only touch.
    for (eRigidBodyState& body : m_bodies) {
        body.m_nFlags |= eRigidBodyState::kFlagAsleep;
    }
    Place(&m_bodies[0], V(0.0f, 0.0f, 0.0f));
    // With half sizes of 0.5, box 0 ends at x = 0.5 exactly where box 1 begins, while box 2 begins
    // at 4.5. That leaves one pair.
    Place(&m_bodies[1], V(1.0f, 0.0f, 0.0f));
    Place(&m_bodies[2], V(5.0f, 0.0f, 0.0f));
    for (eRigidBodyState& body : m_bodies) {
        AddToTree(&body);
    }
    Broadphase().InvalidateAllPairs();
    ASSERT_EQ(Broadphase().GetPairCount(), 1);
    EXPECT_EQ(Broadphase().m_pFirstAwakePair, nullptr);
    eCollisionPair* pair = Broadphase().m_pFirstSleepingPair;
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->m_pBodyA, std::min(&m_bodies[0], &m_bodies[1]));

    // Awake, with a contact and a neighbour in its rings.
    for (eRigidBodyState& body : m_bodies) {
        body.m_nFlags &= static_cast<unsigned short>(~eRigidBodyState::kFlagAsleep);
        // Clearing the flag is a plain write that relinks nothing; this call is what brings the
        // pair over to the awake ring.
        body.UpdatePairs();
    }
    // Box 2 now meets the top of box 0 at y = 0.5 and shares an edge with box 1 at x = 0.5, y =
    // 0.5, so all three possible pairs exist.
    Place(&m_bodies[2], V(0.0f, 1.0f, 0.0f));
    m_bodies[2].m_bounds.SetEmpty();
    m_bodies[2].Update();
    ASSERT_EQ(Broadphase().GetPairCount(), 3);
    ASSERT_EQ(Broadphase().m_pFirstAwakePair, pair);
    // The contact is attached by hand, since no collision step runs here. From then on it belongs
    // to the pair and goes back to the pool with it.
    eCollisionConstraint* record = eCollisionConstraint::Take();
    pair->m_pFirstContact = record;
    pair->m_nContactCount = 1;
    // The neighbours are remembered because a pair that was dropped and made again could pass the
    // count check yet lose its place.
    eCollisionPair* next = pair->m_pRingNext;
    eCollisionPair* firstOfZero = m_bodies[0].m_pFirstPair;

    // The body has not moved, so its bounds are emptied to make Update search afresh instead of
    // finding the old ones still good.
    m_bodies[0].m_bounds.SetEmpty();
    m_bodies[0].Update();
    EXPECT_EQ(Broadphase().GetPairCount(), 3);
    EXPECT_EQ(Broadphase().m_pFirstAwakePair, pair);
    EXPECT_EQ(pair->m_pRingNext, next);
    EXPECT_EQ(pair->m_pFirstContact, record);
    EXPECT_EQ(pair->m_nContactCount, 1);
    EXPECT_EQ(m_bodies[0].m_pFirstPair, firstOfZero);
    // A pair found again must not be left marked stale.
    EXPECT_EQ(pair->m_nFlags & eCollisionPair::kFlagStale, 0);

    // Moved away, the pair is dropped and its record returns to the pool.
    const int freeRecords = eCollisionConstraint::GetFreeCount();
    Place(&m_bodies[0], V(-10.0f, 0.0f, 0.0f));
    m_bodies[0].Update();
    // Body 0 loses its pairs with 1 and 2; the pair of 1 and 2 is not affected.
    EXPECT_EQ(Broadphase().GetPairCount(), 1);
    EXPECT_EQ(eCollisionConstraint::GetFreeCount(), freeRecords + 1);
    EXPECT_EQ(m_bodies[0].m_pFirstPair, nullptr);
}

TEST_F(BroadphaseTest, CandidatesArePairedByTheirRulesAndAFullSetLeavesThemUnpaired)
{
    // Room for only two pair nodes, so that the third candidate below meets a full set.
    MakeWorld(50, 2);
    MakeBodies(4);
    eBroadphase& broadphase = Broadphase();
    eRigidBodyState* a = &m_bodies[0];
    eRigidBodyState* b = &m_bodies[1];
    eRigidBodyState* c = &m_bodies[2];

    EXPECT_EQ(broadphase.AddDynamicPair(a, a), nullptr);
    // Siblings of one model pair only when both masks name each other.
    a->m_nSiblingMask = ~(1u << b->m_nSubObjectIndex);
    // Body b has index 1, so a's mask is now all ones except bit 1. The mask of b still names a,
    // which shows that one refusal is enough.
    EXPECT_EQ(broadphase.AddDynamicPair(a, b), nullptr);
    a->m_nSiblingMask = ~0u;
    // The bodies are passed in the opposite order to the later lookup; both orders must lead to
    // the same pair.
    eCollisionPair* ab = broadphase.AddDynamicPair(b, a);
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->m_pBodyA, std::min(a, b));
    EXPECT_EQ(broadphase.AddDynamicPair(a, b), ab) << "found again";
    ASSERT_NE(broadphase.AddDynamicPair(a, c), nullptr);

    // The set holds two pairs: the third candidate is linked nowhere.
    EXPECT_EQ(broadphase.AddDynamicPair(b, c), nullptr);
    EXPECT_EQ(broadphase.GetPairCount(), 2);
    EXPECT_EQ(RingPairs(broadphase.m_pFirstAwakePair, false).size(), 2u);
    EXPECT_TRUE(InBodyRing(a, ab));
    // The refused pair of b and c must leave no trace in b's ring, which still starts at its pair
    // with a.
    EXPECT_EQ(b->m_pFirstPair, ab);
    EXPECT_EQ(ab->GetNextOf(b), ab) << "b's ring holds only its pair with a";

    // Removing a body drops its pairs and frees their nodes for others.
    broadphase.RemovePairs(a);
    EXPECT_EQ(broadphase.GetPairCount(), 0);
    EXPECT_EQ(broadphase.m_pFirstAwakePair, nullptr);
    EXPECT_EQ(b->m_pFirstPair, nullptr);
    // The same candidate that was refused above now fits, so the nodes did go back to the set.
    EXPECT_NE(broadphase.AddDynamicPair(b, c), nullptr);
    broadphase.RemovePairs(b);
}

TEST_F(BroadphaseTest, AMeshBodyGetsOnePairPerListItsSurfacesAllow)
{
    MakeWorld(50, 50);
    MakeBodies(2);
    eMeshShape mesh(nullptr);
    ASSERT_TRUE(mesh.m_triLists.SetSize(3, eMeshShapeTriList()));
    // The list's surface number indexes the geometry's surfaces below, so 1 selects the non-solid
    // one.
    mesh.m_triLists[1].m_nSurface = 1;
    tStaticGeom meshGeom(nullptr);
    meshGeom.m_surfaces = {&m_surface, &m_nonSolid};
    eRigidBodyState* mover = &m_bodies[0];
    eRigidBodyState* meshBody = &m_bodies[1];
    meshBody->m_pShape = &mesh;
    meshBody->m_pGeom = &meshGeom;
    // This replaces the simulated flag as well, leaving the mover as the only simulated body of
    // the two.
    meshBody->m_nFlags = eRigidBodyState::kFlagMeshShape;

    // Null does not mean refusal here: a mesh can yield several pairs, so none is returned and the
    // results have to be read from the rings.
    EXPECT_EQ(Broadphase().AddDynamicPair(meshBody, mover), nullptr);
    const std::vector<BodyPairKey> ring = RingPairs(Broadphase().m_pFirstAwakePair, false);
    ASSERT_EQ(ring.size(), 2u) << "lists 0 and 2; list 1 is not solid";
    std::vector<int> lists;
    // The body ring is circular and has no null end, so the count of collected lists stops the
    // loop. The ring size asserted above ensures that there is a first pair.
    for (eCollisionPair* pair = mover->m_pFirstPair; lists.size() < 2; pair = pair->GetNextOf(mover)) {
        // The mover is body A even though it was passed second.
        EXPECT_EQ(pair->m_pBodyA, mover);
        EXPECT_EQ(pair->m_pBodyB, meshBody);
        lists.push_back(pair->m_nSubObjectIndex);
    }
    EXPECT_EQ(lists, (std::vector<int>{0, 2}));
    // A refresh that finds them again keeps them.
    EXPECT_EQ(Broadphase().AddDynamicPair(mover, meshBody), nullptr);
    // Both lists were matched to their existing pairs; duplicates would have made the count four.
    EXPECT_EQ(Broadphase().GetPairCount(), 2);

    // Neither simulated: no mesh pairs and no pair at all.
    Broadphase().RemovePairs(mover);
    // Assigning the flags, rather than adding to them, takes away the simulated flag.
    mover->m_nFlags = eRigidBodyState::kFlagCharacter;
    EXPECT_EQ(Broadphase().AddDynamicPair(meshBody, mover), nullptr);
    EXPECT_EQ(Broadphase().GetPairCount(), 0);
}

TEST_F(BroadphaseTest, StaticPairsLeaveWithTheirGeometryFromBothRings)
{
    MakeWorld(50, 50);
    MakeBodies(2);
    eMeshShape mesh(nullptr);
    ASSERT_TRUE(mesh.m_triLists.SetSize(2, eMeshShapeTriList()));
    tStaticGeom ground(nullptr);
    tStaticGeom other(nullptr);
    ground.m_surfaces = {&m_surface};
    other.m_surfaces = {&m_surface};
    // The body sleeps before its pairs are added, so they go to the sleeping ring and the removal
    // below has to search both rings.
    m_bodies[1].m_nFlags |= eRigidBodyState::kFlagAsleep;
    Broadphase().AddStaticPair(&m_bodies[0], &ground, &mesh, 0);
    Broadphase().AddStaticPair(&m_bodies[0], &ground, &mesh, 1);
    Broadphase().AddStaticPair(&m_bodies[1], &ground, &mesh, 0);
    Broadphase().AddStaticPair(&m_bodies[1], &other, &mesh, 0);
    // Repeats an earlier call with the same body, geometry and list, so five calls give four
    // pairs. A different geometry or list index makes a separate pair.
    Broadphase().AddStaticPair(&m_bodies[1], &ground, &mesh, 0);
    ASSERT_EQ(Broadphase().GetPairCount(), 4);
    ASSERT_EQ(RingPairs(Broadphase().m_pFirstSleepingPair, true).size(), 2u);

    Broadphase().RemoveGeomPairs(nullptr);
    Broadphase().RemoveGeomPairs(&m_model);
    EXPECT_EQ(Broadphase().GetPairCount(), 4) << "a dynamic model names no static pair";
    Broadphase().RemoveGeomPairs(&ground);
    // Three of the four pairs name the ground: two of the awake body and one of the sleeping body.
    EXPECT_EQ(Broadphase().GetPairCount(), 1);
    EXPECT_EQ(Broadphase().m_pFirstAwakePair, nullptr);
    const std::vector<BodyPairKey> sleeping = RingPairs(Broadphase().m_pFirstSleepingPair, true);
    ASSERT_EQ(sleeping.size(), 1u);
    EXPECT_EQ(Broadphase().m_pFirstSleepingPair->m_pStaticGeom, &other);
    EXPECT_EQ(m_bodies[0].m_pFirstPair, nullptr);

    Broadphase().RemoveRigidBody(&m_bodies[1]);
    EXPECT_EQ(Broadphase().GetPairCount(), 0);
    // Removal resets the placed flag and the bounds too, even for a body that was never put in the
    // tree.
    EXPECT_FALSE(m_bodies[1].HasFlags(eRigidBodyState::kFlagPlaced));
    EXPECT_TRUE(m_bodies[1].m_bounds.IsEmpty());
}

TEST_F(BroadphaseTest, MakeDeterministicOrdersRingsByPositionWhateverTheHistory)
{
    constexpr int kBodies = 60;
    std::vector<std::vector<const eCollisionPair*>> orders;
    std::vector<std::vector<BodyPairKey>> keys;
    for (int world = 0; world < 2; ++world) {
        MakeWorld(200, 2000);
        // The bodies are made once and reused, so their addresses are the same in both worlds and
        // the pair keys can be compared at the end.
        if (world == 0) {
            MakeBodies(kBodies);
        }
        // Reseeding inside the loop gives both worlds the same final positions.
        std::mt19937 random(99);
        std::uniform_real_distribution<float> where(-3.0f, 3.0f);
        std::vector<mVec3> positions;
        for (int i = 0; i < kBodies; ++i) {
            positions.push_back(V(where(random), where(random), where(random)));
        }
        // The second world inserts the bodies in another order, and starts them elsewhere.
        std::vector<int> order(kBodies);
        for (int i = 0; i < kBodies; ++i) {
            order[i] = world == 0 ? i : kBodies - 1 - i;
        }
        for (int i : order) {
            // Assigning the flags wipes whatever the first world left in them. Every third body
            // sleeps, 20 of the 60, so that both rings are filled.
            m_bodies[i].m_nFlags = eRigidBodyState::kFlagSimulated | (i % 3 == 0 ? eRigidBodyState::kFlagAsleep : 0);
            m_bodies[i].m_bounds.SetEmpty();
            // The second world starts with x and y swapped and z at zero, so its first pairs form
            // in a different arrangement.
            Place(&m_bodies[i], world == 0 ? positions[i] : V(positions[i].y, positions[i].x, 0.0f));
            AddToTree(&m_bodies[i]);
        }
        Broadphase().InvalidateAllPairs();
        for (int i : order) {
            // Only now do the bodies take the shared positions, so the two worlds reach the same
            // scene by different routes.
            Place(&m_bodies[i], positions[i]);
            m_bodies[i].Update();
        }
        // Cached state that must not survive.
        for (eCollisionPair* head : {Broadphase().m_pFirstAwakePair, Broadphase().m_pFirstSleepingPair}) {
            ASSERT_NE(head, nullptr);
            head->m_nFlags |= eCollisionPair::kFlagSeparatingAxis;
            head->m_savedImpulses[2] = 3.0f;
            // One record is taken for each ring's head; both must be back in the pool after the
            // reset.
            head->m_pFirstContact = eCollisionConstraint::Take();
            head->m_nContactCount = 1;
        }

        Broadphase().MakeDeterministic();
        std::vector<const eCollisionPair*> ring;
        std::vector<BodyPairKey> ringKeys;
        // The heads are read again because sorting may have put another pair first.
        for (eCollisionPair* head : {Broadphase().m_pFirstAwakePair, Broadphase().m_pFirstSleepingPair}) {
            const eCollisionPair* pair = head;
            do {
                EXPECT_EQ(pair->m_nFlags & eCollisionPair::kFlagSeparatingAxis, 0);
                EXPECT_EQ(pair->m_nContactCount, 0);
                EXPECT_EQ(pair->m_pFirstContact, nullptr);
                for (float impulse : pair->m_savedImpulses) {
                    EXPECT_EQ(impulse, 0.0f);
                }
                ring.push_back(pair);
                ringKeys.emplace_back(pair->m_pBodyA, pair->m_pBodyB);
                pair = pair->m_pRingNext;
            } while (pair != head);
        }
        // Ascending by body A's position, then body B's.
        for (size_t i = 1; i < ring.size(); ++i) {
            // Differing flags mark the step from the awake ring to the sleeping one, where the
            // order starts over.
            if (ring[i]->m_nFlags != ring[i - 1]->m_nFlags) {
                continue;
            }
            const mVec3& p = ring[i - 1]->m_pBodyA->GetPosition();
            const mVec3& q = ring[i]->m_pBodyA->GetPosition();
            // Compares x, then y, then z. The last comparison allows equality because neighbouring
            // pairs often share body A. The order by body B is not checked here, only through the
            // comparison of the two worlds.
            EXPECT_TRUE(p.x < q.x || (p.x == q.x && (p.y < q.y || (p.y == q.y && p.z <= q.z)))) << i;
        }
        EXPECT_EQ(eCollisionConstraint::GetFreeCount(), 64);
        keys.push_back(ringKeys);
        // The world must be gone before the next MakeWorld, and its bodies released for reuse.
        DestroyWorld();
    }
    // Guards against the comparison below passing on nearly empty rings.
    EXPECT_GT(keys[0].size(), 20u);
    EXPECT_EQ(keys[0], keys[1]);
}

TEST_F(BroadphaseTest, ABodyOverAStaticModelPairsWithTheListsTheBoxCullReports)
{
    // The ground: one static model in the world whose collision mesh is one list of one triangle at z = 0.
    snowtools::TempFolder disc{"snow_broadphase"};
    ASSERT_FALSE(disc.Path().empty());
    // The root has to point at the temporary folder before the file system starts, so that
    // "/ground.bin" is found there.
    platform::disc::SetRoot(disc.Path().c_str());
    platform::disc::Reset();
    cFileSystem::Initialize(nullptr);
    snowtools::ChunkFileWriter w;
    w.Header();
    snowtools::WriteMeshShape(w, snowtools::TriangleMesh({{-5, -5, 0, 5, -5, 0, -5, 5, 0}}));
    ASSERT_TRUE(disc.Write("ground.bin", w));
    eMeshShape shape(nullptr);
    {
        cFile file;
        ASSERT_TRUE(file.Open("/ground.bin"));
        // The mesh data is read into the fixture's pool, which outlives this local shape.
        ASSERT_TRUE(shape.Read(file, &m_pool));
    }
    // Templates find their surface set by its type's record.
    eSurfaceSet::Type();
    eSurfaceSet set(nullptr);
    ASSERT_TRUE(cManager::Add(&set));
    ASSERT_TRUE(set.m_surfaces.SetSize(1, cHandleT<eSurface>(&m_surface)));
    eStaticMesh mesh(nullptr);
    ASSERT_TRUE(cManager::Add(&mesh));
    mesh.m_pCollision = &shape;
    eStaticModelTemplate groundTemplate(nullptr);
    groundTemplate.m_mesh = cHandleT<eStaticMesh>(&mesh);
    groundTemplate.m_surfaceSet = cHandle(&set);
    eStaticModel ground(nullptr);
    ground.m_pTemplate = &groundTemplate;
    ground.m_nGeomFlags |= eGeom::kGeomCollidable;
    ground.m_pWorld = &m_geomWorld;
    ground.m_localToWorld = mOCS::Identity();
    // The farthest corner, (5, -5, 0), is about 7.07 from the origin, so a radius of 8 encloses
    // the triangle.
    ground.m_fRadius = 8.0f;
    ground.m_fScale = 1.0f;
    // The search for static geometry goes through the world's lists, so the ground is linked in
    // before any pairs are built.
    eGeom::AppendToList(m_geomWorld.m_pUnplacedGeom, &ground);

    MakeWorld(50, 50);
    MakeBodies(2);
    // This box reaches down to z = -0.2 and so crosses the ground plane, while the other one ends
    // at 4.5. In x and y it lies beyond the triangle's slanted edge but inside the -5 to 5 extent,
    // so the pair comes from bounds, not from touching the triangle.
    Place(&m_bodies[0], V(1.0f, 1.0f, 0.3f));
    Place(&m_bodies[1], V(1.0f, 1.0f, 5.0f));
    AddToTree(&m_bodies[0]);
    AddToTree(&m_bodies[1]);
    Broadphase().InvalidateAllPairs();
    ASSERT_EQ(Broadphase().GetPairCount(), 1) << "only the low body meets the ground";
    const eCollisionPair* pair = Broadphase().m_pFirstAwakePair;
    EXPECT_EQ(pair->m_pBodyA, &m_bodies[0]);
    EXPECT_EQ(pair->m_pBodyB, nullptr);
    EXPECT_EQ(pair->m_pStaticGeom, &ground);
    EXPECT_EQ(pair->m_pStaticShape, &shape);
    EXPECT_EQ(pair->m_nSubObjectIndex, 0);
    // The surface is found through the template's surface set, where list 0 uses the first entry.
    EXPECT_EQ(pair->GetBodyBSurface(), &m_surface);

    // Lifted clear, the body's refresh no longer finds it.
    Place(&m_bodies[0], V(1.0f, 1.0f, 2.0f));
    m_bodies[0].Update();
    EXPECT_EQ(Broadphase().GetPairCount(), 0);
    // Lowered again so that there is a pair for the ground to take along when it leaves.
    Place(&m_bodies[0], V(1.0f, 1.0f, 0.2f));
    m_bodies[0].Update();
    EXPECT_EQ(Broadphase().GetPairCount(), 1);

    // The ground leaving the world takes its pairs.
    ground.OnRemovedFromWorld();
    EXPECT_EQ(Broadphase().GetPairCount(), 0);
    // The world's list and the manager hold pointers to locals of this test and outlive them, so
    // everything is unlinked before the function ends.
    eGeom::RemoveFromList(m_geomWorld.m_pUnplacedGeom, &ground);
    ground.m_pWorld = nullptr;
    ground.m_pTemplate = nullptr;
    mesh.m_pCollision = nullptr;
    cManager::Remove(&mesh);
    cManager::Remove(&set);
}
