// The navigation-mesh query: its record, the walk test (straight ahead, turned, toward a target, stopped by
// the mesh's edge), random positions that become the entity's navigation target, the same-mesh test and
// modes it does not know.

#include "engine/world/navigation/eNavMeshPos.h"
#include "engine/world/tests/NavTestSupport.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/script/actions/gcDoQueryNavMesh.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/tests/EntityActionTest.h"
#include "tools/testsupport/EntityQueryWriter.h"

#include <gtest/gtest.h>

namespace {

using snowtools::Arg;
using snowtools::ChunkFileWriter;
using snowtools::QueryNavMeshData;
using Query = gcDoQueryNavMesh;

// Fixture whose tests build query data around m_walker, which starts on the first floor near its x
// 0 edge. Run reads a new query from the data on each call, so nothing carries over between runs
// except what a query writes into the walker's state.
class gcDoQueryNavMeshTest : public EntityActionTest
{
protected:
    // Two floors of 4 x 4 unit squares side by side, x 0-4 and 4-8, joined by portals.
    void SetUp() override
    {
        EntityActionTest::SetUp();
        m_floors = std::make_unique<navtest::LinkedGrids>(2, 4, 4);
        m_floors->ActivateAll();
        m_walker = Prop(EntityActionScene::At(0.3f, 0.6f, 0.0f));
    }
    void TearDown() override
    {
        // The meshes are released before the base fixture takes down its scene. Resetting an empty
        // pointer does nothing, so a test may drop the floors itself, as the walk test does.
        m_floors.reset();
        EntityActionTest::TearDown();
    }
    gcEntity* Prop(const mOCS& at) { return Scene().Place(Scene().GetMap(), Scene().GetPropTemplate(), at, 0); }
    snowtools::OwnedSelectorData Names(const gcEntity* entity)
    {
        // The selector names one entity by handle, so the query finds exactly this one, whatever
        // roles the run assigns.
        snowtools::EntitySelectorData d = snowtools::EntitySelector(gcDesiredEntityHelper::kHandle);
        d.entity = RefOf(entity);
        return snowtools::OwnedEntity(d);
    }
    snowtools::OwnedSelectorData Names(const ePoint* point)
    {
        return snowtools::OwnedObject(snowtools::kPointSelectorTypeId, RefOf(point));
    }
    // The mode stays at the record's default, which is the walk test; tests of other modes
    // overwrite it. The turn is in degrees and is added to the heading of the source.
    QueryNavMeshData Walk(float distance, float turn = 0.0f)
    {
        QueryNavMeshData d;
        d.source = Names(m_walker);
        d.distance = Arg(distance);
        d.headingOffset = Arg(turn);
        return d;
    }
    // Every field given: the walk of 2 turned by 3, a point as target, both node names, mode 4.
    QueryNavMeshData Full()
    {
        QueryNavMeshData d = Walk(2.0f, 3.0f);
        d.target = Names(Scene().AddPoint(EntityActionScene::At(1, 1, 0)));
        d.sourceNode = "Hand";
        d.targetNode = "Muzzle";
        d.mode = 4;
        return d;
    }
    Query* ReadQuery(const QueryNavMeshData& d, bool* ok = nullptr)
    {
        return Read<Query>([&](ChunkFileWriter& w) { snowtools::WriteQueryNavMesh(w, d); }, ok);
    }
    float Run(const QueryNavMeshData& d)
    {
        // The run object has to live until Evaluate returns, since it is the context the query is
        // evaluated in.
        EntityActionScene::Run run;
        return ReadQuery(d)->Evaluate();
    }

    std::unique_ptr<navtest::LinkedGrids> m_floors;
    gcEntity* m_walker = nullptr;
};

TEST_F(gcDoQueryNavMeshTest, TheRecordReadsItsFieldsAndRefusesOtherVersions)
{
    QueryNavMeshData d = Full();
    bool ok = false;
    Query* q = ReadQuery(d, &ok);
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(q->nMode, 4);
    EXPECT_STREQ(q->sourceNode.Get(), "Hand");
    EXPECT_STREQ(q->targetNode.Get(), "Muzzle");
    EXPECT_EQ(Query::GetFloat(q->distance), 2.0f);
    EXPECT_EQ(Query::GetFloat(q->headingOffset), 3.0f);
    EXPECT_NE(static_cast<gcDesiredObject*>(q->target), nullptr);
    d.frame.version = 2;
    // The data still says mode 4, so the 0 shows that the mode of a refused record is not taken
    // over. The action itself is still created, and only the flag reports the refusal.
    EXPECT_EQ(ReadQuery(d, &ok)->nMode, 0);
    EXPECT_FALSE(ok);
}

TEST_F(gcDoQueryNavMeshTest, TheWalkTestGoesAsFarAsTheMeshAllows)
{
    struct Case
    {
        const char* name;
        mOCS at;
        float distance;
        float turn;
        float expected;
    };
    // Heading 0 faces +y, 90 faces -x and -90 faces +x. From y 3.6 the edge at y 4 leaves 0.4, and
    // from x 0.3 a turn of 90 leaves 0.3 to the edge at x 0. The portal case goes from x 3.5 to
    // 5.5, over the seam at x 4. The start at x -0.5 is moved to x 0 and faces outward, so it gets
    // 0.
    const Case cases[] = {
        {"distance 0 walks one unit", EntityActionScene::At(0.3f, 0.6f, 0.0f), 0.0f, 0.0f, 1.0f},
        {"nothing in the way", EntityActionScene::At(0.3f, 0.6f, 0.0f), 2.5f, 0.0f, 2.5f},
        {"across the portal into the next floor", EntityActionScene::At(3.5f, 0.6f, 0.0f, -90.0f), 2.0f, 0.0f, 2.0f},
        {"the mesh's edge 0.4 ahead", EntityActionScene::At(0.3f, 3.6f, 0.0f), 1.0f, 0.0f, 0.4f},
        {"turned 90 toward the near edge", EntityActionScene::At(0.3f, 0.6f, 0.0f), 2.0f, 90.0f, 0.3f},
        {"turned -90 along the floor", EntityActionScene::At(0.3f, 0.6f, 0.0f), 2.0f, -90.0f, 2.0f},
        {"off every mesh, snapped onto its edge first", EntityActionScene::At(-0.5f, 0.6f, 0.0f), 1.0f, 90.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_walker->SnapTo(c.at, true);
        EXPECT_NEAR(Run(Walk(c.distance, c.turn)), c.expected, 0.03f);
    }

    // Toward a target: the end point is the target's position.
    m_walker->SnapTo(EntityActionScene::At(0.3f, 0.6f, 0.0f), true);
    // The target lies 5.4 away at y 6, beyond the floor. The walk from y 0.6 ends at the edge at y
    // 4, which gives 3.4.
    QueryNavMeshData toPoint = Walk(5.0f);
    toPoint.target = Names(Scene().AddPoint(EntityActionScene::At(0.3f, 6.0f, 0.0f)));
    EXPECT_NEAR(Run(toPoint), 3.4f, 0.03f) << "stopped by the edge at y 4";
    // This target is only 1.6 away, yet the result is 5: an unblocked walk returns the distance
    // passed in and not the length covered, hence the exact comparison.
    toPoint.target = Names(Scene().AddPoint(EntityActionScene::At(0.3f, 2.2f, 0.0f)));
    EXPECT_EQ(Run(toPoint), 5.0f) << "reached: the distance asked";

    // A point source with a node name reads the point's frame; a missing source gives 0.
    QueryNavMeshData fromPoint = Walk(1.0f);
    // The walk test needs just a place and a heading, so a point will do as its source. The random
    // position modes below refuse one.
    fromPoint.source = Names(Scene().AddPoint(EntityActionScene::At(1.3f, 1.6f, 0.0f)));
    EXPECT_NEAR(Run(fromPoint), 1.0f, 1e-4f);
    fromPoint.source = snowtools::OwnedSelectorData{};
    EXPECT_EQ(Run(fromPoint), 0.0f);
    // The walker keeps its position, but with the floors gone there is no mesh under it, and the
    // result is 0 and not the distance asked for.
    m_floors.reset();
    EXPECT_EQ(Run(Walk(1.0f)), 0.0f) << "no mesh to stand on";
}

TEST_F(gcDoQueryNavMeshTest, ARandomPositionBecomesTheEntitysNavigationTarget)
{
    // The return value says only whether a position was found; the position itself is left in this
    // state, where the checks read it.
    gcEntityControllerCommonState& state = *m_walker->GetCommonControllerState();
    for (int mode : {Query::kRandomPos, Query::kRandomPosLinked}) {
        SCOPED_TRACE(mode);
        // Cleared on each pass, or the position found in the first mode would make the second look
        // successful.
        state.m_queriedNavMeshPos = eNavMeshPos();
        QueryNavMeshData d = Walk(2.0f);
        d.mode = mode;
        EXPECT_EQ(Run(d), 1.0f);
        EXPECT_TRUE(state.m_queriedNavMeshPos.IsValid());
        EXPECT_EQ(state.m_queriedNavMeshPos.m_nTri == 255, false);
    }
    // Around a target point, along a turned heading.
    QueryNavMeshData d = Walk(1.0f, -90.0f);
    // The search starts from the target at x 5.3 and not from the walker at x 0.3. A unit along +x
    // gives about 6.3, and the bounds of 5.5 and 7.5 leave room for the random part while staying
    // on the second floor, x 4 to 8.
    d.mode = Query::kRandomPos;
    d.target = Names(Scene().AddPoint(EntityActionScene::At(5.3f, 2.6f, 0.0f)));
    EXPECT_EQ(Run(d), 1.0f);
    EXPECT_EQ(state.m_queriedNavMeshPos.m_mesh.Get(), m_floors->meshes[1].get());
    EXPECT_GT(state.m_queriedNavMeshPos.m_point.x, 5.5f) << "moved along +x, about a unit";
    EXPECT_LT(state.m_queriedNavMeshPos.m_point.x, 7.5f);

    // Mode and target are unchanged and valid. A point has no controller state to receive the
    // position, so the query fails on its source.
    d.source = Names(Scene().AddPoint(EntityActionScene::At(1, 1, 0)));
    EXPECT_EQ(Run(d), 0.0f) << "a source that is no entity";
}

TEST_F(gcDoQueryNavMeshTest, TheSameMeshTestAndUnknownModes)
{
    QueryNavMeshData d = Walk(1.0f);
    d.mode = Query::kSameMesh;
    EXPECT_EQ(Run(d), 0.0f) << "no target";
    // The walker stands at x 0.3 on the first floor. A prop at x 2.3 shares that mesh; one at x
    // 6.3 does not, even though portals join the two floors, and x 20 lies beyond both.
    d.target = Names(Prop(EntityActionScene::At(2.3f, 3.6f, 0.0f)));
    EXPECT_EQ(Run(d), 1.0f);
    d.target = Names(Prop(EntityActionScene::At(6.3f, 3.6f, 0.0f)));
    EXPECT_EQ(Run(d), 0.0f) << "the other floor";
    d.target = Names(Prop(EntityActionScene::At(20.0f, 3.5f, 0.0f)));
    EXPECT_EQ(Run(d), 0.0f) << "on no floor";
    for (int mode : {3, 5, -1}) {
        // The same data would give 1 as a walk test, so a 0 here means the mode was refused and
        // did not fall back to walking.
        QueryNavMeshData other = Walk(1.0f);
        other.mode = mode;
        EXPECT_EQ(Run(other), 0.0f) << mode;
    }
}

TEST_F(gcDoQueryNavMeshTest, ACopyHoldsEveryFieldWithValuesAndSelectorsOfItsOwn)
{
    Query* read = ReadQuery(Full());
    ASSERT_NE(read, nullptr);
    Query* copy = CopyOf(read);
    ASSERT_NE(copy, nullptr);
    ExpectOwnValues(copy, {&copy->headingOffset, &copy->distance}, {&read->headingOffset, &read->distance});
    EXPECT_EQ(copy->nMode, 4);
    EXPECT_STREQ(copy->sourceNode.Get(), "Hand");
    EXPECT_STREQ(copy->targetNode.Get(), "Muzzle");
    // Goes through both selector fields by member pointer. The copy needs selector objects of its
    // own, with itself as their owner; a shared one would still belong to the query it was copied
    // from.
    for (auto slot : {&Query::source, &Query::target}) {
        const gcDesiredObject* copied = copy->*slot;
        ASSERT_NE(copied, nullptr);
        EXPECT_NE(copied, static_cast<const gcDesiredObject*>(read->*slot));
        EXPECT_EQ(copied->GetOwner(), copy);
    }
    EntityActionScene::Run run;
    // Only the selector is duplicated, not what it names: the copied source still resolves to the
    // same walker.
    EXPECT_EQ(copy->source->GetObject(true), m_walker);
}

} // namespace
