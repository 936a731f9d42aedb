// Swept and embedded volume handlers over pieces gathered by a sphere cull: one pass and sliding runs, blocked
// passes, walls met at an angle and corners, non-solid surfaces, the resolve vector, and the shared handlers.

#include "engine/collision/handlers/eEmbedMultiSphereCollisionHandler.h"
#include "engine/collision/handlers/eEmbedSphereCollisionHandler.h"
#include "engine/collision/handlers/eSweptMultiSphereCollisionHandler.h"
#include "engine/collision/handlers/eSweptSphereCollisionHandler.h"
#include "engine/collision/queries/eCullCollisionIterators.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/collision/tests/CastTestSupport.h"
#include "math/mMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// What a handler told its callback, call by call.
struct tCall
{
    bool withCollector;
    int count;
    mVec3 firstNormal;
    float firstParam;
    const eSurface* firstSurface;
};

void Record(eContactCollector* collector, void* user, eContact* contacts, int count)
{
    static_cast<std::vector<tCall>*>(user)->push_back(
        {collector != nullptr, count, contacts[0].normal, contacts[0].param, contacts[0].surface});
}

// A sphere handler that counts the frames it is given: one per piece per pass.
class tCountingSweep : public eSweptSphereCollisionHandler
{
public:
    void SetLocalToWorld(const mOCS& frame) override
    {
        ++frames;
        eSweptSphereCollisionHandler::SetLocalToWorld(frame);
    }
    int frames = 0;
};

class VolumeHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tCullModel::Install();
        m_surface = m_scene.Surface();
        m_nonSolid = m_scene.Surface(1, eSurface::kNonSolid);
    }
    void TearDown() override { tCullModel::Uninstall(); }

    // A square wall of half-size half about centre, its front facing along facing (unit); with single, one
    // large triangle instead whose face holds every point within 0.8·half of the centre, so that a sphere near
    // the centre meets its face and never an edge.
    eStaticModel* Wall(const mVec3& centre, const mVec3& facing, float half, tSurface* surface = nullptr,
                       bool single = false)
    {
        const mVec3 axis = std::fabs(facing.z) < 0.9f ? V(0, 0, 1) : V(1, 0, 0);
        mVec3 u;
        u.Cross(axis, facing);
        u.Normalize();
        mVec3 v;
        v.Cross(facing, u);
        auto corner = [&](float a, float b) { return V(u.x * a + v.x * b, u.y * a + v.y * b, u.z * a + v.z * b); };
        std::vector<tTri> tris = {{corner(-half, -half), corner(half, -half), corner(half, half)},
                                  {corner(-half, -half), corner(half, half), corner(-half, half)}};
        if (single) {
            tris = {{corner(-half, -half), corner(2.0f * half, -half), corner(-half, 2.0f * half)}};
        }
        eMeshShape* shape = nullptr;
        eStaticModel* model = m_scene.StaticModel(Frame(centre.x, centre.y, centre.z), 2.0f * half,
                                                  {surface != nullptr ? surface : m_surface}, &shape, {});
        FillMesh(shape, tris, 2, 2, &m_random);
        return model;
    }

    // Everything within the sphere, static and dynamic.
    void Cull(const mVec3& centre, float radius)
    {
        m_bins.Clear();
        eCollisionIterator<eSphereCullCollisionIterator, 0> query(&m_scene.world, nullptr, 1, 0, &m_bins,
                                                                  mSphere(centre, radius));
        query.PreTraverse();
        query.TraverseWorld();
    }

    // Sets the handler up for a move of the sphere from start to end over the pieces near the move.
    void Prepare(eSweptSphereCollisionHandler* handler, const mVec3& start, const mVec3& end, float r,
                 unsigned int flags)
    {
        handler->m_worldMove.Set(start, end);
        Cull(start, r + handler->m_worldMove.length + 5.0f);
        handler->m_pBins = &m_bins;
        handler->m_nFlags = flags;
        handler->m_savedDirection = handler->m_worldMove.dir;
        handler->m_worldSphere = mSphere(start, r);
        handler->m_pCallback = &Record;
        handler->m_pUserData = &m_calls;
        handler->m_bHit = false;
        handler->m_ignore.Clear();
    }

    static mVec3 Unit(float x, float y, float z)
    {
        mVec3 v = V(x, y, z);
        v.Normalize();
        return v;
    }

    tCullScene m_scene;
    tSurface* m_surface = nullptr;
    tSurface* m_nonSolid = nullptr;
    eCollisionCullBins m_bins;
    std::vector<tCall> m_calls;
    std::mt19937 m_random{70};
};

constexpr unsigned int kSlide = eSweptVolumeCollisionHandler::kSlide;

} // namespace

TEST_F(VolumeHandlerTest, NothingInTheWayMovesTheWholeLengthInEitherMode)
{
    // Beside the path: culled, never touched.
    Wall(V(-3, 0, 0), V(1, 0, 0), 30.0f);
    for (const unsigned int flags : {0u, kSlide}) {
        m_calls.clear();
        eSweptSphereCollisionHandler handler;
        Prepare(&handler, V(0, 0, 0), V(0, 20, 0), 1.0f, flags);
        ASSERT_GT(m_bins.GetCount(eCollisionCullBins::kStatic), 0);
        EXPECT_FALSE(handler.Run()) << flags;
        EXPECT_VEC_NEAR(handler.m_worldMove.start, V(0, 20, 0), 1e-5f);
        EXPECT_VEC_NEAR(handler.m_worldSphere.GetCenter(), V(0, 20, 0), 1e-5f);
        EXPECT_NEAR(handler.m_worldMove.length, 0.0f, 1e-6f);
        EXPECT_TRUE(m_calls.empty());
    }
}

TEST_F(VolumeHandlerTest, OnePassStopsAtTheFirstContactWithoutSliding)
{
    Wall(V(5, 0, 0), V(-1, 0, 0), 10.0f);
    eSweptSphereCollisionHandler handler;
    const mVec3 dir = Unit(1, 1, 0);
    Prepare(&handler, V(0, 0, 0), V(dir.x * 10, dir.y * 10, 0), 1.0f, 0);
    EXPECT_TRUE(handler.Run());
    // Touching at x = 4 after 4·√2 along the move; the rest of the move is left, the direction kept.
    EXPECT_NEAR(handler.m_worldMove.start.x, 4.0f, 1e-4f);
    EXPECT_NEAR(handler.m_worldMove.start.y, 4.0f, 1e-4f);
    EXPECT_NEAR(handler.m_worldMove.length, 10.0f - 4.0f * std::sqrt(2.0f), 1e-4f);
    EXPECT_VEC_NEAR(handler.m_worldMove.dir, dir, 1e-6f);
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_TRUE(m_calls[0].withCollector);
    EXPECT_VEC_NEAR(m_calls[0].firstNormal, V(-1, 0, 0), 1e-5f);
}

TEST_F(VolumeHandlerTest, ShortRemaindersAreBlockedWithoutMoving)
{
    Wall(V(-3, 0, 0), V(1, 0, 0), 30.0f);
    const struct
    {
        float length;
        int passes;
    } cases[] = {
        // Above 1e-5 and at most 0.001: blocked four passes in a row, then the run ends.
        {0.0005f, 4},
        {0.001f, 4},
        // At most 1e-5: the first pass ends the run.
        {0.00001f, 1},
        {0.000005f, 1},
    };
    for (const auto& c : cases) {
        tCountingSweep handler;
        Prepare(&handler, V(0, 0, 0), V(0, c.length, 0), 1.0f, kSlide);
        EXPECT_FALSE(handler.Run()) << c.length;
        EXPECT_EQ(handler.frames, c.passes) << c.length;
        EXPECT_VEC_NEAR(handler.m_worldMove.start, V(0, 0, 0), 0.0f);
        EXPECT_VEC_NEAR(handler.m_worldMove.dir, V(0, 1, 0), 1e-6f);
        EXPECT_NEAR(handler.m_worldMove.length, c.length, 1e-9f);
    }
}

TEST_F(VolumeHandlerTest, AWallMetAtAnAngleIsReachedThenSlidAlong)
{
    Wall(V(5, 0, 0), V(-1, 0, 0), 20.0f);
    tCountingSweep handler;
    const mVec3 dir = Unit(1, 1, 0);
    Prepare(&handler, V(0, 0, 0), V(dir.x * 10, dir.y * 10, 0), 1.0f, kSlide);
    EXPECT_TRUE(handler.Run());
    // Move to the wall, blocked pass turning along it, move along it.
    EXPECT_EQ(handler.frames, 3);
    const float left = (10.0f - 4.0f * std::sqrt(2.0f)) * std::sqrt(0.5f);
    EXPECT_VEC_NEAR(handler.m_worldMove.start, V(4, 4 + left, 0), 1e-3f);
    EXPECT_VEC_NEAR(handler.m_worldMove.dir, V(0, 1, 0), 1e-4f);
    EXPECT_TRUE(handler.m_bHit) << "stays set after sliding freely";
    // The pass that reached the wall and the blocked pass each reported it.
    ASSERT_EQ(m_calls.size(), 2u);
    EXPECT_GT(m_calls[0].firstParam, 5.0f);
    EXPECT_NEAR(m_calls[1].firstParam, 0.0f, 1e-3f);
}

TEST_F(VolumeHandlerTest, ASlideAlongAWallMeetsWhatLiesOnTheSlide)
{
    // A ball beside the wall, on the line the sphere slides along once the wall turns it, but off the line it
    // first aimed at.
    Wall(V(5, 0, 0), V(-1, 0, 0), 20.0f);
    tCullModel* model = m_scene.Model(Frame(4, 8, 0), 2.0f, {});
    model->m_surfaces = {cHandle(m_surface)};
    eSphereShape ball(nullptr);
    ball.SetRadius(1.0f);
    model->m_colliders.push_back(&ball);
    model->m_colliderFrames.push_back(Frame(4, 8, 0));
    for (const bool row : {false, true}) {
        eSweptSphereCollisionHandler one;
        eSweptMultiSphereCollisionHandler several;
        eSweptVolumeCollisionHandler* handler = &one;
        if (row) {
            several.SetSegment(V(0, 0, -0.5f), V(0, 0, 0.5f), 1.0f);
            mCollideInfo move;
            move.Set(V(0, 0, 0), V(10, 10, 0));
            several.SetMove(move);
            Cull(V(0, 0, 0), 25.0f);
            several.m_pBins = &m_bins;
            several.m_nFlags = kSlide;
            several.m_pCallback = nullptr;
            several.m_bHit = false;
            handler = &several;
        } else {
            Prepare(&one, V(0, 0, 0), V(10, 10, 0), 1.0f, kSlide);
        }
        EXPECT_TRUE(handler->Run()) << row;
        // Reaches the wall at (4, 4), slides along it and stops against the ball, never passing into it.
        const mVec3& end = handler->m_worldMove.start;
        EXPECT_NEAR(end.x, 4.0f, 1e-3f) << row;
        // The row's end spheres lie 0.5 above and below the ball's centre.
        EXPECT_NEAR(end.y, row ? 8.0f - std::sqrt(3.75f) : 6.0f, 2e-3f) << row;
        // The move's end stays where its direction and length lead.
        mVec3 expected;
        expected.AddScaled(handler->m_worldMove.start, handler->m_worldMove.dir, handler->m_worldMove.length);
        EXPECT_VEC_NEAR(handler->m_worldMove.end, expected, 1e-4f);
    }
}

TEST_F(VolumeHandlerTest, ACornerSlidesOnBothWalls)
{
    Wall(V(5, 0, 0), V(-1, 0, 0), 20.0f);
    Wall(V(0, 5, 0), V(0, -1, 0), 20.0f);
    eSweptSphereCollisionHandler handler;
    const mVec3 dir = Unit(1, 1, 1);
    Prepare(&handler, V(0, 0, 0), V(dir.x * 12, dir.y * 12, dir.z * 12), 1.0f, kSlide);
    EXPECT_TRUE(handler.Run());
    // Pinned against both walls, it slides up the crease between them.
    const mVec3& end = handler.m_worldMove.start;
    EXPECT_NEAR(end.x, 4.0f, 2e-3f);
    EXPECT_NEAR(end.y, 4.0f, 2e-3f);
    EXPECT_GT(end.z, 4.5f);
}

TEST_F(VolumeHandlerTest, NonSolidContactsNeverStopAndReachTheCallbackOnceAtTheEnd)
{
    // Only a non-solid sheet across the path: passed through, reported once without the collector.
    Wall(V(0, 5, 0), V(0, -1, 0), 10.0f, m_nonSolid);
    {
        eSweptSphereCollisionHandler handler;
        Prepare(&handler, V(0, 0, 0), V(0, 10, 0), 1.0f, kSlide);
        EXPECT_FALSE(handler.Run());
        EXPECT_VEC_NEAR(handler.m_worldMove.start, V(0, 10, 0), 1e-5f);
        ASSERT_EQ(m_calls.size(), 1u);
        EXPECT_FALSE(m_calls[0].withCollector);
        EXPECT_EQ(m_calls[0].firstSurface, m_nonSolid);
    }
    // A solid wall before the sheet stops the sphere: the sheet beyond it was never reached.
    Wall(V(0, 3, 0), V(0, -1, 0), 10.0f);
    m_calls.clear();
    {
        eSweptSphereCollisionHandler handler;
        Prepare(&handler, V(0, 0, 0), V(0, 10, 0), 1.0f, 0);
        EXPECT_TRUE(handler.Run());
        EXPECT_NEAR(handler.m_worldMove.start.y, 2.0f, 1e-4f);
        ASSERT_EQ(m_calls.size(), 1u);
        EXPECT_TRUE(m_calls[0].withCollector);
    }
}

TEST_F(VolumeHandlerTest, ARowOfSpheresSlidesAsOne)
{
    Wall(V(5, 0, 0), V(-1, 0, 0), 20.0f);
    eSweptMultiSphereCollisionHandler handler;
    handler.SetSegment(V(0, 0, -1), V(0, 0, 1), 0.5f);
    mCollideInfo move;
    move.Set(V(0, 0, 0), V(10, 10, 0));
    handler.SetMove(move);
    Cull(V(0, 0, 0), 20.0f);
    handler.m_pBins = &m_bins;
    handler.m_nFlags = kSlide;
    handler.m_pCallback = nullptr;
    handler.m_bHit = false;
    EXPECT_TRUE(handler.Run());
    // Every sphere and both segment ends moved with the reference point.
    const mVec3& end = handler.m_worldMove.start;
    EXPECT_NEAR(end.x, 4.5f, 1e-3f);
    EXPECT_GT(end.y, 9.0f);
    EXPECT_VEC_NEAR(handler.m_a, V(end.x, end.y, -1), 1e-4f);
    EXPECT_VEC_NEAR(handler.m_b, V(end.x, end.y, 1), 1e-4f);
    for (int i = 0; i < handler.m_nSphereCount; ++i) {
        EXPECT_NEAR(handler.m_worldSpheres[i].GetCenter().x, end.x, 1e-4f);
        EXPECT_NEAR(handler.m_worldSpheres[i].GetCenter().y, end.y, 1e-4f);
    }
}

// The shared handlers are single instances: a run begun from inside a run of the same handler is refused, and
// no shape hands the running handler out to be refilled.
TEST_F(VolumeHandlerTest, ASharedHandlerRefusesASecondRunWhileItRuns)
{
    Wall(V(5, 0, 0), V(-1, 0, 0), 20.0f);
    static eSweptVolumeCollisionHandler* s_handler = nullptr;
    static bool s_nestedRun = true;
    static bool s_handedOut = true;
    static const eSphereShape* s_shape = nullptr;
    eSphereShape shape(nullptr);
    shape.SetRadius(1.0f);
    s_shape = &shape;
    mCollideInfo move;
    move.Set(V(0, 0, 0), V(10, 0, 0));
    s_handler = static_cast<eSweptVolumeCollisionHandler*>(shape.GetCollisionHandler(move));
    ASSERT_NE(s_handler, nullptr);
    Cull(V(0, 0, 0), 20.0f);
    s_handler->m_pBins = &m_bins;
    s_handler->m_nFlags = 0;
    s_handler->m_bHit = false;
    s_handler->m_ignore.Clear();
    s_handler->m_pUserData = nullptr;
    s_handler->m_pCallback = [](eContactCollector*, void*, eContact*, int) {
        const mVec3 before = s_handler->m_worldMove.start;
        s_nestedRun = s_handler->Run();
        s_handedOut = s_shape->GetCollisionHandler(s_handler->m_worldMove) != nullptr;
        EXPECT_VEC_NEAR(s_handler->m_worldMove.start, before, 0.0f);
    };
    EXPECT_TRUE(s_handler->Run());
    EXPECT_FALSE(s_nestedRun);
    EXPECT_FALSE(s_handedOut);
    EXPECT_NEAR(s_handler->m_worldMove.start.x, 4.0f, 1e-4f);
    // Once the run is over the handler is handed out again.
    EXPECT_EQ(shape.GetCollisionHandler(move), s_handler);
    s_handler->m_pCallback = nullptr;
}

TEST_F(VolumeHandlerTest, SphereHandlersStartAtTheMoveOrThePosition)
{
    eSphereShape shape(nullptr);
    shape.SetRadius(0.75f);
    mCollideInfo move;
    move.Set(V(1, 2, 3), V(1, 2, 8));
    auto* swept = dynamic_cast<eSweptSphereCollisionHandler*>(shape.GetCollisionHandler(move));
    ASSERT_NE(swept, nullptr);
    EXPECT_VEC_NEAR(swept->m_worldSphere.GetCenter(), V(1, 2, 3), 0.0f);
    EXPECT_EQ(swept->m_worldSphere.GetRadius(), 0.75f);
    EXPECT_VEC_NEAR(swept->m_savedDirection, V(0, 0, 1), 0.0f);
    auto* embed = dynamic_cast<eEmbedSphereCollisionHandler*>(shape.GetCollisionHandler(V(4, 5, 6)));
    ASSERT_NE(embed, nullptr);
    EXPECT_VEC_NEAR(embed->m_worldSphere.GetCenter(), V(4, 5, 6), 0.0f);
    EXPECT_EQ(embed->m_worldSphere.GetRadius(), 0.75f);
}

// ---- Embedded volumes ----

namespace {

class EmbedTest : public VolumeHandlerTest
{
protected:
    void Prepare(eEmbedSphereCollisionHandler* handler, const mVec3& centre, float r, unsigned int flags)
    {
        Cull(centre, r + 1.0f);
        handler->m_worldSphere = mSphere(centre, r);
        handler->m_pBins = &m_bins;
        handler->m_nFlags = flags;
        handler->m_pCallback = &Record;
        handler->m_pUserData = &m_calls;
        handler->m_bHit = false;
        handler->m_ignore.Clear();
    }
};

} // namespace

TEST_F(EmbedTest, TheResolveVectorSumsOneContactPerDirection)
{
    // Two floors in the same plane, one wall.
    Wall(V(0, 0, 0), V(0, 0, 1), 10.0f, nullptr, true);
    Wall(V(1, 0, 0), V(0, 0, 1), 10.0f, nullptr, true);
    Wall(V(-5, 0, 0), V(1, 0, 0), 10.0f, nullptr, true);
    const struct
    {
        mVec3 centre;
        bool hit;
        mVec3 resolve;
    } cases[] = {
        {V(0, 0, 3), false, V(0, 0, 0)},
        // Embedded 0.5 in both floors: the repeated direction counts once.
        {V(0.5f, 0, 0.5f), true, V(0, 0, 0.5f)},
        // In the floor and the wall.
        {V(-4.25f, 0, 0.5f), true, V(0.25f, 0, 0.5f)},
    };
    for (const auto& c : cases) {
        m_calls.clear();
        eEmbedSphereCollisionHandler handler;
        Prepare(&handler, c.centre, 1.0f, 0);
        EXPECT_EQ(handler.Run(), c.hit) << c.centre.x;
        mVec3 resolve;
        handler.GetResolveVector(&resolve);
        EXPECT_VEC_NEAR(resolve, c.resolve, 1e-5f);
        EXPECT_EQ(m_calls.size(), c.hit ? 1u : 0u);
    }
}

TEST_F(EmbedTest, NonSolidOverlapsAreReportedWithoutTheCollectorAndPushNothing)
{
    Wall(V(0, 0, 0), V(0, 0, 1), 2.0f, m_nonSolid);
    eEmbedSphereCollisionHandler handler;
    Prepare(&handler, V(0, 0, 0.5f), 1.0f, 0);
    EXPECT_FALSE(handler.Run());
    mVec3 resolve;
    handler.GetResolveVector(&resolve);
    EXPECT_VEC_NEAR(resolve, V(0, 0, 0), 0.0f);
    ASSERT_EQ(m_calls.size(), 1u);
    EXPECT_FALSE(m_calls[0].withCollector);
    EXPECT_EQ(m_calls[0].firstSurface, m_nonSolid);
}

TEST_F(EmbedTest, SkippingStaticPiecesLeavesOnlyDynamicModels)
{
    Wall(V(0, 0, 0), V(0, 0, 1), 10.0f, nullptr, true);
    tCullModel* model = m_scene.Model(Frame(0, 0, 0), 3.0f, {});
    model->m_surfaces = {cHandle(m_surface)};
    eSphereShape ball(nullptr);
    ball.SetRadius(1.0f);
    model->m_colliders.push_back(&ball);
    model->m_colliderFrames.push_back(Frame(1.5f, 0, 0.5f));
    const struct
    {
        unsigned int flags;
        mVec3 resolve;
    } cases[] = {
        {0, V(-0.5f, 0, 0.5f)},
        {eCollisionHandler::kSkipStatic, V(-0.5f, 0, 0)},
        {eCollisionHandler::kSkipDynamic, V(0, 0, 0.5f)},
    };
    for (const auto& c : cases) {
        eEmbedSphereCollisionHandler handler;
        Prepare(&handler, V(0, 0, 0.5f), 1.0f, c.flags);
        EXPECT_TRUE(handler.Run()) << c.flags;
        mVec3 resolve;
        handler.GetResolveVector(&resolve);
        EXPECT_VEC_NEAR(resolve, c.resolve, 1e-5f);
    }
}

TEST_F(EmbedTest, ARowOfSpheresReportsEveryOverlap)
{
    Wall(V(0, 0, 0), V(0, 0, 1), 10.0f, nullptr, true);
    Wall(V(0.4f, 0, 0), V(-1, 0, 0), 10.0f, nullptr, true);
    eEmbedMultiSphereCollisionHandler handler;
    handler.SetSegment(V(0, 0, 0.25f), V(0, 0, 2), 0.5f);
    Cull(V(0, 0, 1), 3.0f);
    handler.m_pBins = &m_bins;
    handler.m_nFlags = 0;
    handler.m_pCallback = nullptr;
    handler.m_bHit = false;
    EXPECT_TRUE(handler.Run());
    mVec3 resolve;
    handler.GetResolveVector(&resolve);
    // The lowest sphere sinks 0.25 into the floor; the wall's direction counts once, 0.1 deep.
    EXPECT_VEC_NEAR(resolve, V(-0.1f, 0, 0.25f), 1e-5f);
}
