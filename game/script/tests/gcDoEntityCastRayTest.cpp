// The ray-cast statement: its record across versions, the source kinds (entity, camera, aimed, screen point),
// heading and pitch, the aimed length, the ignore list, sphere sweeps with the contact point, the hit frame,
// the surface event with its message entry and the results under "OnCollide". A wall stands in for the world
// walk through the ray cast's hook; sphere sweeps meet a placed entity's ball in the real world.

#include "engine/collision/queries/eRayCast.h"
#include "engine/render/material/eMaterial.h"
#include "engine/world/effects/eDecalSystem.h"
#include "engine/world/static/eHeightmap.h"
#include "tools/testsupport/HeightmapFill.h"
#include "game/cinematic/gcCamera.h"
#include "game/core/content/gcSurface.h"
#include "game/core/gcMap.h"
#include "game/script/actions/gcDoEntityCastRay.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/tests/EntityActionTest.h"
#include "game/script/tests/ScriptTestClasses.h"
#include "game/script/tests/support/EntityActionAppearance.h"
#include "math/mMath.h"
#include "math/mVec2.h"
#include "tools/testsupport/DataValueWriter.h"
#include "tools/testsupport/EntityQueryWriter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using snowtools::Arg;
using snowtools::CastRayData;
using snowtools::ChunkFileWriter;
using Cast = gcDoEntityCastRay;

// The wall: the plane y = kWallY facing -y, hit by rays that run toward it within their length.
constexpr float kWallY = 10.0f;

// Stands in for the world through the hook. The state is static because the hook is a plain
// function pointer with no object behind it. SetUp resets the count and the surface, but s_last
// keeps the latest cast until the next one, so a test that expects no cast has to look at s_casts.
struct Wall
{
    static inline int s_casts = 0;
    static inline eRayCast s_last{0u, mVec3(0, 0, 0), mVec3(0, 1, 0), 0.0f};
    static inline cHandleT<eSurface> s_surface;

    // Solves origin.y + t * dir.y = kWallY for t. From an eye at y = 2 looking along +y this gives
    // t = (10 - 2) / 1 = 8. The world, the room, the ignore list and any radius play no part, so
    // placed entities never block these casts.
    static bool Intersect(eRayCast* cast, const eWorld*, const eRoom*)
    {
        ++s_casts;
        // Copied before the result is filled in, so s_last shows what the statement asked for and
        // not what the wall answered.
        s_last = *cast;
        const mRay& ray = cast->m_ray;
        // Rays along the wall or away from it miss, which also keeps a zero out of the division
        // below.
        if (ray.dir.y <= 0.0f) {
            return false;
        }
        const float t = (kWallY - ray.origin.y) / ray.dir.y;
        // A negative t means the ray starts beyond the wall. A t equal to the length still counts
        // as a hit.
        if (t < 0.0f || t > ray.length) {
            return false;
        }
        cast->m_result.t = t;
        cast->m_result.point.AddScaled(ray.origin, ray.dir, t);
        cast->m_result.normal.Set(0.0f, -1.0f, 0.0f);
        cast->m_result.surface = s_surface;
        return true;
    }
};

// Fixture with one caster at the origin and every cast routed to the wall. A test describes a
// record with Data(), changes single fields, then either calls Run() for the result alone or
// ReadCast() when it needs the statement itself, for instance to append a hook to onCollide.
class gcDoEntityCastRayTest : public EntityActionTest
{
protected:
    void SetUp() override
    {
        EntityActionTest::SetUp();
        m_caster = Scene().Place(Scene().GetMap(), Scene().GetPropTemplate(), EntityActionScene::At(0, 0, 0), 0);
        Wall::s_casts = 0;
        Wall::s_surface = cHandleT<eSurface>();
        // Left in place for the whole test. The sphere sweep test clears it again to reach the
        // real world.
        eRayCast::s_pIntersectHook = &Wall::Intersect;
    }
    // These pointers and the hook are global, and the tests aim them at locals: a camera on the
    // stack and lambdas that capture by reference. They are cleared here so that nothing reaches
    // those locals in a later test.
    void TearDown() override
    {
        eRayCast::s_pIntersectHook = nullptr;
        gcCamera::s_pCurCamera = nullptr;
        tHook::s_hook = nullptr;
        EntityActionTest::TearDown();
    }
    snowtools::EntitySelectorData Names(const gcEntity* entity)
    {
        snowtools::EntitySelectorData d = snowtools::EntitySelector(gcDesiredEntityHelper::kHandle);
        d.entity = RefOf(entity);
        return d;
    }
    // Caster and camera are both filled in whatever the source kind, so a test can switch kinds by
    // changing d.source alone. The camera kind is "current", so camera sources also need
    // gcCamera::s_pCurCamera set. The default length of 20 reaches the wall from the origin.
    CastRayData Data(int source = Cast::kEntity, float length = 20.0f)
    {
        CastRayData d;
        d.caster = Names(m_caster);
        d.source = source;
        d.length = Arg(length);
        d.camera.kind = gcDesiredCamera::kCurrent;
        return d;
    }
    // Goes through the written record, so each test also covers reading. A refused record still
    // yields an object; only ok tells that the read failed.
    Cast* ReadCast(const CastRayData& d, bool* ok = nullptr)
    {
        return Read<Cast>([&](ChunkFileWriter& w) { snowtools::WriteCastRay(w, d); }, ok);
    }
    // The run object has to be alive while the statement evaluates. A result of 0 may mean a miss,
    // no cast at all or an event without a result, so callers that care also check Wall::s_casts.
    float Run(const CastRayData& d)
    {
        EntityActionScene::Run run;
        return ReadCast(d)->Evaluate();
    }
    static void ExpectNear(const mVec3& a, const mVec3& b, float tolerance = 1e-4f)
    {
        EXPECT_NEAR(a.x, b.x, tolerance);
        EXPECT_NEAR(a.y, b.y, tolerance);
        EXPECT_NEAR(a.z, b.z, tolerance);
    }

    gcEntity* m_caster = nullptr;
};

TEST_F(gcDoEntityCastRayTest, TheRecordReadsVersions16To19WithTheFieldsEachHolds)
{
    // The same data go in for every version, so a field that a version lacks has to come out at
    // its default. In version 17, for example, sphereRadius must read as not given although d sets
    // it to 0.5.
    for (uint32_t version : {16u, 17u, 18u, 19u}) {
        SCOPED_TRACE(version);
        CastRayData d = Data(Cast::kCameraAtTarget, 7.0f);
        d.frame.version = version;
        d.sourceNode = "Muzzle";
        d.targetNode = "Hand";
        d.collisionMask = 0x5;
        d.surfaceEvent = 1;
        d.lineOfSight = 1;
        d.sourceNodeIndex = Arg(1.0f);
        d.targetNodeIndex = Arg(2.0f);
        d.startOffsets[2] = Arg(3.0f);
        d.targetOffsets[0] = Arg(4.0f);
        d.ignore = {Names(m_caster), Names(m_caster)};
        d.target = snowtools::OwnedEntity(Names(m_caster));
        d.sphereRadius = Arg(0.5f);
        d.sphereMode = Arg(1.0f);
        d.contactPoint = 1;
        d.includeFlagged = 1;
        d.onCollide = {snowtools::ReturnObject(snowtools::NumberObject(3.0f))};
        bool ok = false;
        Cast* cast = ReadCast(d, &ok);
        ASSERT_NE(cast, nullptr);
        EXPECT_TRUE(ok);
        EXPECT_EQ(cast->nSource, Cast::kCameraAtTarget);
        EXPECT_EQ(Cast::GetFloat(cast->length), 7.0f);
        EXPECT_STREQ(cast->sourceNode.Get(), "Muzzle");
        EXPECT_STREQ(cast->targetNode.Get(), "Hand");
        EXPECT_EQ(cast->nCollisionMask, 0x5u);
        EXPECT_TRUE(cast->bSurfaceEvent);
        EXPECT_TRUE(cast->bLineOfSight);
        EXPECT_EQ(Cast::GetFloat(cast->targetNodeIndex), 2.0f);
        EXPECT_EQ(Cast::GetFloat(cast->startOffsets[2]), 3.0f);
        EXPECT_EQ(Cast::GetFloat(cast->targetOffsets[0]), 4.0f);
        EXPECT_EQ(cast->ignoreList.GetSize(), 2);
        EXPECT_NE(static_cast<gcDesiredObject*>(cast->target), nullptr);
        EXPECT_EQ(cast->camera.nKind, gcDesiredCamera::kCurrent);
        EXPECT_FALSE(cast->onCollide.GetStatements().IsEmpty());
        EXPECT_EQ(Cast::IsGiven(cast->sphereRadius), version >= 18) << "sphere fields from version 18 on";
        EXPECT_EQ(cast->bContactPoint, version >= 18);
        EXPECT_EQ(cast->bIncludeFlagged, version >= 19);
    }
    // One version below and one above the accepted range of 16 to 19.
    for (uint32_t version : {15u, 20u}) {
        CastRayData d = Data();
        d.frame.version = version;
        // Starts as true so that only the refused read can turn it false.
        bool ok = true;
        Cast* cast = ReadCast(d, &ok);
        ASSERT_NE(cast, nullptr);
        EXPECT_FALSE(ok) << version;
        EXPECT_FALSE(Cast::IsGiven(cast->length)) << "a refused record keeps the defaults";
    }
}

TEST_F(gcDoEntityCastRayTest, EntityAndCameraSourcesAimByHeadingAndPitch)
{
    gcCamera view;
    gcCamera::s_pCurCamera = &view;
    view.m_eyePosition.Set(1.0f, 2.0f, 0.0f);
    view.m_viewAngles.Set(0.0f, 0.0f, 0.0f);

    // One cast and what it should send: result is the value of Evaluate() with an empty
    // "OnCollide", which is the distance on a hit and 0 on a miss; origin and direction are those
    // of the ray handed to the hook.
    struct Case
    {
        const char* name;
        int source;
        float length;
        float heading;
        float pitch;
        float result;
        mVec3 origin;
        mVec3 direction;
    };
    // At 89.9 degrees the cosine is about 0.001745, so the ray climbs steeply and meets the wall
    // only after 10 / 0.001745, about 5730 units. That is why the same pitch misses with a length
    // of 20 and hits with 6000.
    const float p = 89.9f * mDEG_TO_RAD;
    const Case cases[] = {
        {"the caster's forward axis", Cast::kEntity, 20.0f, 0.0f, 0.0f, 10.0f, {0, 0, 0}, {0, 1, 0}},
        {"too short to reach the wall", Cast::kEntity, 5.0f, 0.0f, 0.0f, 0.0f, {0, 0, 0}, {0, 1, 0}},
        {"heading 90 turns left", Cast::kEntity, 20.0f, 90.0f, 0.0f, 0.0f, {0, 0, 0}, {-1, 0, 0}},
        {"heading 540 wraps once to 180", Cast::kEntity, 20.0f, 540.0f, 0.0f, 0.0f, {0, 0, 0}, {0, -1, 0}},
        {"a pitch past 90 holds at 89.9",
         Cast::kEntity,
         20.0f,
         0.0f,
         120.0f,
         0.0f,
         {0, 0, 0},
         {0, std::cos(p), std::sin(p)}},
        {"nearly up, long enough to reach",
         Cast::kEntity,
         6000.0f,
         0.0f,
         120.0f,
         10.0f / std::cos(p),
         {0, 0, 0},
         {0, std::cos(p), std::sin(p)}},
        {"from the camera's eye", Cast::kCamera, 20.0f, 0.0f, 0.0f, 8.0f, {1, 2, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CastRayData d = Data(c.source, c.length);
        d.headingOffset = Arg(c.heading);
        d.pitchOffset = Arg(c.pitch);
        Wall::s_casts = 0;
        // The tolerance grows with the distance: about 0.57 for the hit near 5730, and none at all
        // for a miss, which has to be exactly 0.
        EXPECT_NEAR(Run(d), c.result, c.result * 1e-4f);
        // A miss and a cast that never happened both give 0, so the count shows that the ray was
        // really sent.
        ASSERT_EQ(Wall::s_casts, 1);
        ExpectNear(Wall::s_last.m_ray.origin, c.origin);
        ExpectNear(Wall::s_last.m_ray.dir, c.direction);
    }

    // This holds for the sources without a target. For the aimed kinds a length of 0 sets no limit
    // and the cast runs to the aim point.
    for (int source : {Cast::kEntity, Cast::kCamera}) {
        SCOPED_TRACE(source);
        Wall::s_casts = 0;
        EXPECT_EQ(Run(Data(source, 0.0f)), 0.0f) << "a length of 0 casts nothing";
        EXPECT_EQ(Wall::s_casts, 0);
    }

    // Start offsets: along the cast's own axes for the entity (facing +x, its right is -y), along the world's
    // for the camera.
    CastRayData offset = Data(Cast::kEntity);
    // With the heading at -90 the cast faces +x. The offsets are right, forward and up: 1 along
    // (0, -1, 0), 2 along (1, 0, 0) and 3 along (0, 0, 1) add up to (2, -1, 3).
    offset.headingOffset = Arg(-90.0f);
    offset.startOffsets = {Arg(1.0f), Arg(2.0f), Arg(3.0f)};
    Run(offset);
    ExpectNear(Wall::s_last.m_ray.origin, mVec3(2.0f, -1.0f, 3.0f));
    // The camera ignores the heading here and adds the offsets to its eye as they are: (1, 2, 0) +
    // (1, 2, 3) = (2, 4, 3).
    offset.source = Cast::kCamera;
    Run(offset);
    ExpectNear(Wall::s_last.m_ray.origin, mVec3(2.0f, 4.0f, 3.0f));

    // Missing sources cast nothing.
    CastRayData none = Data(Cast::kEntity);
    none.caster = snowtools::EntitySelector(gcDesiredEntityHelper::kNone);
    // Reset once for the three evaluations that follow, so the final check covers the missing
    // caster, the missing camera and the unknown kind together.
    Wall::s_casts = 0;
    EXPECT_EQ(Run(none), 0.0f);
    gcCamera::s_pCurCamera = nullptr;
    EXPECT_EQ(Run(Data(Cast::kCamera)), 0.0f) << "no camera selected";
    EXPECT_EQ(Run(Data(7)), 0.0f) << "no such source kind";
    EXPECT_EQ(Wall::s_casts, 0);
}

TEST_F(gcDoEntityCastRayTest, AimedCastsStopJustPastTheAimPointOrShort)
{
    ePoint* point = Scene().AddPoint(EntityActionScene::At(0, 5, 0));
    struct Case
    {
        float length;
        float cast;
    };
    // The ray's length is the distance to the aim point plus 0.00001, unless a positive given
    // length is shorter. With the point 5 units away, 3 stays 3 while 50 is cut to 5.00001; 0 and
    // -1 set no limit.
    for (const Case& c : {Case{0.0f, 5.00001f}, Case{-1.0f, 5.00001f}, Case{3.0f, 3.0f}, Case{50.0f, 5.00001f}}) {
        SCOPED_TRACE(c.length);
        CastRayData d = Data(Cast::kEntityAtTarget, c.length);
        d.target = snowtools::OwnedObject(snowtools::kPointSelectorTypeId, RefOf(point));
        Wall::s_casts = 0;
        Run(d);
        ASSERT_EQ(Wall::s_casts, 1);
        // A float comparison allows 4 steps, about 0.000002 at this size, so the extra 0.00001 is
        // really checked and a plain 5 would fail.
        EXPECT_FLOAT_EQ(Wall::s_last.m_ray.length, c.cast);
        ExpectNear(Wall::s_last.m_ray.dir, mVec3(0, 1, 0));
    }
    // Aimed at an entity's node moved by the target offsets along the node's axes.
    gcEntity* target = Scene().Place(Scene().GetMap(), Scene().GetPropTemplate(), EntityActionScene::At(4, 4, 0), 0);
    CastRayData d = Data(Cast::kEntityAtTarget, 0.0f);
    d.target = snowtools::OwnedEntity(Names(target));
    d.targetNode = "Hand";
    d.targetOffsets = {Arg(0.0f), Arg(0.0f), Arg(-2.0f)};
    Run(d);
    // The root of 32 is the distance from the caster at the origin to (4, 4, 0), where the target
    // stands, so the offset of -2 has to undo the displacement of the node.
    EXPECT_FLOAT_EQ(Wall::s_last.m_ray.length, std::sqrt(32.0f) + 0.00001f);
    // Anything but an entity, point or trigger is no target.
    d.target = snowtools::OwnedObject(snowtools::kPathSelectorTypeId, RefOf(point));
    Wall::s_casts = 0;
    EXPECT_EQ(Run(d), 0.0f);
    EXPECT_EQ(Wall::s_casts, 0);
}

TEST_F(gcDoEntityCastRayTest, TheIgnoreListTakesTheFirstTenEntities)
{
    CastRayData d = Data();
    std::vector<gcEntity*> ignored;
    // Two more than the cast takes. Entries past the tenth are dropped without failing the cast,
    // and the ones kept stay in the order of the record.
    for (int i = 0; i < 12; ++i) {
        ignored.push_back(
            Scene().Place(Scene().GetMap(), Scene().GetPropTemplate(), EntityActionScene::At(i, 3, 0), 0));
        d.ignore.push_back(Names(ignored.back()));
    }
    d.includeFlagged = 1;
    Run(d);
    // Asserted and not merely expected, because the loop below indexes the list by this count.
    ASSERT_EQ(Wall::s_last.m_nIgnoreCount, 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Wall::s_last.m_pIgnoreList[i], &ignored[i]->GetModel());
    }
    EXPECT_FALSE(Wall::s_last.m_bSkipNonSolid) << "flagged surfaces included";
}

TEST_F(gcDoEntityCastRayTest, AHitRunsTheSurfaceEventThenOnCollideWithTheHitFrame)
{
    auto* surface = Scene().Keep(new (&Scene().GetPool()) gcSurface(nullptr));
    Wall::s_surface = cHandleT<eSurface>(surface);
    auto* messages = new (&Scene().GetPool()) gcEnumeration(nullptr);
    ASSERT_TRUE(
        Scene().GetMap()->FindGroup(gcEnumeration::Type())->AddObject(messages, cGUID(0xAC71E0, 1), false, false));
    // The enumeration is built in memory and not loaded, so the flag is set by hand.
    messages->AddFlags(cObject::kFlagLoaded);
    messages->nFlags = gcEnumeration::kFlagIndexed;
    // Leaves room for the move: entry 2 plus the offset 1 is 3, which is below the count of 8.
    messages->nCount = 8;

    std::vector<std::string> order;
    gcEventStackData seenData;
    gcEventParams seenParams;
    mOCS seenFrame;
    // Both events end up in this hook and are told apart by the owner their tHook was made with.
    // Data, parameters and frame are copied because they belong to the running event; the frame
    // needs a copy of its own since the parameters hold only a pointer to it.
    tHook::s_hook = [&](const tHook* hook) {
        order.push_back(hook->GetOwner() == surface ? "surface" : "collide");
        seenData = *gcEvent::GetCurStackData();
        seenParams = *gcEvent::GetCurParams();
        seenFrame = *seenParams.pTransform;
        return 1.0f;
    };
    surface->OnTouchedCastRay.GetStatements().Append(new (&Scene().GetPool()) tHook(surface));

    CastRayData d = Data();
    d.surfaceEvent = 1;
    d.messageEntry.enumeration = RefOf(messages);
    d.messageEntry.sub = 0x10002;
    d.messageEntry.offset = Arg(1.0f);
    Cast* cast = ReadCast(d);
    ASSERT_NE(cast, nullptr);
    {
        EntityActionScene::Run run;
        EXPECT_FLOAT_EQ(cast->Evaluate(), 10.0f) << "an empty \"OnCollide\" gives the distance";
    }
    ASSERT_EQ(order, std::vector<std::string>{"surface"});
    EXPECT_EQ(seenData.fArg[0], 10.0f);
    EXPECT_EQ(seenData.enumParams[0].GetSubHandle().GetWord(), 0x10003u) << "the entry moved by its index";
    EXPECT_EQ(seenParams.pObject[0], m_caster);
    EXPECT_EQ(seenParams.pObject[1], nullptr) << "the wall is no entity";
    ExpectNear(seenFrame.origin, mVec3(0, 10, 0));
    // The frame's forward is the surface normal. Right is level and up completes it: right x
    // forward = (-1, 0, 0) x (0, -1, 0) = (0, 0, 1).
    ExpectNear(seenFrame.forward, mVec3(0, -1, 0));
    ExpectNear(seenFrame.right, mVec3(-1, 0, 0));
    ExpectNear(seenFrame.up, mVec3(0, 0, 1));

    order.clear();
    cast->onCollide.GetStatements().Append(new (&m_actionPool) tHook(&cast->onCollide));
    tHook::s_hook = [&](const tHook* hook) {
        order.push_back(hook->GetOwner() == surface ? "surface" : "collide");
        // Differs from the hook's own return value of 1, so the 42 below can only come from the
        // event's stack data. The surface event sets the same number, and the order list shows
        // that both ran.
        gcEvent::GetCurStackData()->fResult = 42.0f;
        return 1.0f;
    };
    {
        EntityActionScene::Run run;
        EXPECT_EQ(cast->Evaluate(), 42.0f) << "the event's result";
        EXPECT_EQ(order, (std::vector<std::string>{"surface", "collide"}));
        order.clear();
        // With events off the result is 0 even though the wall is hit: once "OnCollide" has
        // statements, the distance no longer serves as the result. The switch is global, so it is
        // put back before anything else runs.
        gcEvent::s_nEnableEvents = 0;
        EXPECT_EQ(cast->Evaluate(), 0.0f) << "events off";
        gcEvent::s_nEnableEvents = 1;
        EXPECT_TRUE(order.empty());
        // Without a surface only "OnCollide" runs in the measured cast. The hook's push into order
        // uses the ordinary heap and does not show up in the action pool.
        Wall::s_surface = cHandleT<eSurface>();
        const unsigned int used = m_actionPool.GetAllocator()->GetUsedSize();
        cast->Evaluate();
        EXPECT_EQ(m_actionPool.GetAllocator()->GetUsedSize(), used) << "a cast allocates nothing";
    }
}

TEST_F(gcDoEntityCastRayTest, ADecalFromOnCollideLiesOnTheSurfaceAtTheHit)
{
    EntityActionAppearance dress(Scene());
    eDecalSystem* decals = Scene().GetMap()->GetDecalSystem();
    ASSERT_NE(decals, nullptr);
    snowtools::DecalSpawnData mark;
    mark.randomRotation = 0;
    mark.size = 2.0f;
    mark.material = RefOf(dress.GetDecalMaterial());
    CastRayData d = Data();
    // The writer runs later, when the record is written, so it holds its own copy of mark.
    d.onCollide = {[mark](ChunkFileWriter& w) { snowtools::WriteDecalSpawn(w, mark); }};
    EXPECT_EQ(Run(d), 0.0f) << "\"OnCollide\" ran and returned nothing";
    ASSERT_EQ(decals->m_nLiveCount, 1);

    // The wall faces -y at y = 10: the decal lies in it, lifted toward the caster, centred on the hit point.
    mVec3 centre(0.0f, 0.0f, 0.0f);
    for (const mVec3& corner : decals->m_ring[0].m_corners) {
        // The lift follows the wall's normal, which is -y, so the decal's y is less than that of
        // the wall.
        EXPECT_NEAR(corner.y, kWallY - eDecalSystem::kLift, 1e-5f);
        // A quarter of each of the four corners adds up to the centre.
        centre.AddScaled(corner, 0.25f);
    }
    ExpectNear(centre, mVec3(0.0f, kWallY - eDecalSystem::kLift, 0.0f));
    const mVec3* corners = decals->m_ring[0].m_corners;
    EXPECT_NEAR(corners[0].Distance(corners[1]), 2.0f, 1e-4f) << "edges of the decal's size";
    // Corners 1 and 2 both neighbour corner 0, so the corners do not run around the square. If
    // they did, this distance would be the diagonal, about 2.83.
    EXPECT_NEAR(corners[0].Distance(corners[2]), 2.0f, 1e-4f);
}

TEST_F(gcDoEntityCastRayTest, ASphereSweepReportsTheSurfacePointWithContactPointSet)
{
    // Flat ground at z = 0 in the world, cast against for real from a camera three units above it, aimed at a
    // point straight below.
    eRayCast::s_pIntersectHook = nullptr;
    auto* ground = Scene().Keep(static_cast<gcSurface*>(gcSurface::New(&Scene().GetPool(), nullptr)));
    ground->m_nCollisionMask = 1;
    auto* terrain = Scene().Keep(new (&Scene().GetPool()) eHeightmapTemplate(nullptr));
    const FlatGround floor(terrain, &Scene().GetPool(), cHandle(ground), &Scene().GetWorld());
    ASSERT_TRUE(floor.filled);

    gcCamera view;
    gcCamera::s_pCurCamera = &view;
    view.m_eyePosition.Set(0.5f, 0.5f, 3.0f);
    // The point lies under the ground, 8 units below the eye, so the cast has to cross z = 0 on
    // its way. A hit on the ground by a plain ray is 3 units away.
    ePoint* below = Scene().AddPoint(EntityActionScene::At(0.5f, 0.5f, -5.0f));
    mOCS frame;
    // Passes the event's first argument, the distance, back as the result, so one evaluation
    // yields both the distance and the frame.
    tHook::s_hook = [&](const tHook*) {
        frame = *gcEvent::GetCurParams()->pTransform;
        gcEvent::GetCurStackData()->fResult = gcEvent::GetCurStackData()->fArg[0];
        return 1.0f;
    };
    struct Case
    {
        float radius;
        uint8_t contact;
        float distance;
        float z;
    };
    // A ball of radius 0.5 touches the ground when its centre is at z = 0.5, after 2.5 units. With
    // contactPoint set, the hit moves to the ground itself and the distance becomes 3. A radius of
    // 0 gives those same values because the ray already ends on the surface.
    for (const Case& c : {Case{0.5f, 0, 2.5f, 0.5f}, Case{0.5f, 1, 3.0f, 0.0f}, Case{0.0f, 1, 3.0f, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.radius << " " << int(c.contact));
        CastRayData d = Data(Cast::kCameraAtTarget);
        d.target = snowtools::OwnedObject(snowtools::kPointSelectorTypeId, RefOf(below));
        d.sphereRadius = Arg(c.radius);
        d.contactPoint = c.contact;
        Cast* cast = ReadCast(d);
        ASSERT_NE(cast, nullptr);
        cast->onCollide.GetStatements().Append(new (&m_actionPool) tHook(&cast->onCollide));
        EntityActionScene::Run run;
        EXPECT_NEAR(cast->Evaluate(), c.distance, 1e-3f);
        ExpectNear(frame.origin, mVec3(0.5f, 0.5f, c.z), 1e-3f);
        ExpectNear(frame.forward, mVec3(0, 0, 1), 1e-3f);
        ExpectNear(frame.right, mVec3(1, 0, 0), 1e-3f);
    }
}

TEST_F(gcDoEntityCastRayTest, AScreenPointWithoutACastPutsTheTransformAlongThePickRay)
{
    gcCamera view;
    gcCamera::s_pCurCamera = &view;
    mVec3 near;
    view.GetCamera()->XformScreenToWorld(mVec2(0.0f, 0.0f), &near);
    mVec3 direction;
    // The pick ray runs from the eye through the world position of screen point (0, 0), but the
    // lengths below are measured from that position and not from the eye.
    direction.Sub(near, view.m_eyePosition);
    direction.Normalize();

    mVec3 seen(0, 0, 0);
    float argument = -1.0f;
    tHook::s_hook = [&](const tHook*) {
        seen = gcEvent::GetCurParams()->pTransform->origin;
        argument = gcEvent::GetCurStackData()->fArg[0];
        gcEvent::GetCurStackData()->fResult = 9.0f;
        return 1.0f;
    };
    for (float length : {-1.0f, 4.0f}) {
        SCOPED_TRACE(length);
        CastRayData d = Data(Cast::kScreenPointNoCast, length);
        Cast* cast = ReadCast(d);
        ASSERT_NE(cast, nullptr);
        {
            // Closed in its own scope so that this run ends before the next one begins. Unlike a
            // hit, this kind has no distance to fall back on and gives 0 without statements.
            EntityActionScene::Run run;
            EXPECT_EQ(cast->Evaluate(), 0.0f) << "no statements, no result";
        }
        cast->onCollide.GetStatements().Append(new (&m_actionPool) tHook(&cast->onCollide));
        EntityActionScene::Run run;
        Wall::s_casts = 0;
        EXPECT_EQ(cast->Evaluate(), 9.0f);
        EXPECT_EQ(Wall::s_casts, 0) << "nothing cast";
        // The event receives the length as given, so -1 arrives as -1, although the transform is
        // placed 1000000 units out.
        EXPECT_EQ(argument, length);
        mVec3 expected;
        expected.AddScaled(near, direction, length < 0.0f ? 1000000.0f : length);
        // Near a million, neighbouring floats are 0.0625 apart, so the far case cannot be held to
        // 1e-4.
        ExpectNear(seen, expected, length < 0.0f ? 1.0f : 1e-4f);
    }
}

TEST_F(gcDoEntityCastRayTest, EveryKindEvaluatesHeadingPitchStartOffsetsRadiusAndLengthFirst)
{
    gcCamera view;
    gcCamera::s_pCurCamera = &view;
    ePoint* point = Scene().AddPoint(EntityActionScene::At(0, 5, 0));
    // Heading, pitch, the three start offsets, the radius and the length come first, in this order, whatever
    // the kind and whether its source exists; what a kind evaluates later (the sphere mode, the target offsets)
    // follows them.
    const std::vector<float> first = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, -6.0f, 7.0f};
    struct Case
    {
        int source;
        bool casterMissing;
        // Seven for the common operands, plus one for the sphere mode if something is cast, plus
        // three for the target offsets if the cast is aimed: 7 + 1 + 3 = 11. A missing caster, an
        // unknown kind and the kind without a cast stop at 7.
        std::size_t evaluations;
    };
    const Case cases[] = {
        {Cast::kEntity, false, 8},
        {Cast::kEntity, true, 7},
        {Cast::kCamera, false, 8},
        {Cast::kEntityAtTarget, false, 11},
        {Cast::kEntityAtTarget, true, 7},
        {Cast::kCameraAtTarget, false, 11},
        {Cast::kScreenPoint, false, 8},
        {Cast::kScreenPointNoCast, false, 7},
        {9, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.source << (c.casterMissing ? ", no caster" : ""));
        CastRayData d = Data(c.source);
        if (c.casterMissing) {
            d.caster = snowtools::EntitySelector(gcDesiredEntityHelper::kNone);
        }
        d.target = snowtools::OwnedObject(snowtools::kPointSelectorTypeId, RefOf(point));
        Cast* cast = ReadCast(d);
        ASSERT_NE(cast, nullptr);
        // The probes go into the pool that holds the statement, since they become part of it.
        cMemPool* pool = cMemPool::GetPoolFromPtr(cast);
        auto probe = [&](gcDesiredValue& value, float given) {
            auto* made = new (pool) tProbe(cast);
            made->m_value = given;
            value.Set(made);
        };
        gcDesiredValue* inOrder[] = {&cast->headingOffset,   &cast->pitchOffset,     &cast->startOffsets[0],
                                     &cast->startOffsets[1], &cast->startOffsets[2], &cast->sphereRadius,
                                     &cast->length};
        for (std::size_t i = 0; i < first.size(); ++i) {
            probe(*inOrder[i], first[i]);
        }
        probe(cast->sphereMode, 8.0f);
        for (int i = 0; i < Cast::kNumOffsets; ++i) {
            probe(cast->targetOffsets[i], 9.0f + static_cast<float>(i));
        }
        tProbe::s_given.clear();
        {
            EntityActionScene::Run run;
            cast->Evaluate();
        }
        // Asserted first because the comparison below takes seven elements from the front.
        ASSERT_GE(tProbe::s_given.size(), first.size());
        EXPECT_EQ(std::vector<float>(tProbe::s_given.begin(), tProbe::s_given.begin() + 7), first);
        EXPECT_EQ(tProbe::s_given.size(), c.evaluations);
    }
}

TEST_F(gcDoEntityCastRayTest, ACopyHoldsEveryFieldWithValuesAndObjectsOfItsOwn)
{
    CastRayData d = Data(Cast::kCameraAtTarget, 7.0f);
    d.sourceNode = "Muzzle";
    d.targetNode = "Hand";
    d.collisionMask = 0x5;
    d.surfaceEvent = 1;
    d.lineOfSight = 1;
    d.contactPoint = 1;
    d.includeFlagged = 1;
    d.headingOffset = Arg(1.0f);
    d.pitchOffset = Arg(2.0f);
    d.startOffsets = {Arg(3.0f), Arg(4.0f), Arg(5.0f)};
    d.targetOffsets = {Arg(6.0f), Arg(7.0f), Arg(8.0f)};
    d.sourceNodeIndex = Arg(9.0f);
    d.targetNodeIndex = Arg(10.0f);
    d.sphereRadius = Arg(11.0f);
    d.sphereMode = Arg(12.0f);
    d.ignore = {Names(m_caster), Names(m_caster)};
    d.target = snowtools::OwnedEntity(Names(m_caster));
    d.onCollide = {snowtools::ReturnObject(snowtools::NumberObject(3.0f))};
    Cast* read = ReadCast(d);
    ASSERT_NE(read, nullptr);
    Cast* copy = CopyOf(read);
    ASSERT_NE(copy, nullptr);
    // Lists the thirteen value operands in a fixed order, so that ExpectOwnValues gets the copy's
    // and the original's in matching positions. A new value operand in the statement has to be
    // added here to be covered.
    auto values = [](const Cast* c) {
        return std::vector<const gcDesiredValue*>{
            &c->length,          &c->headingOffset,    &c->pitchOffset,      &c->startOffsets[0],  &c->startOffsets[1],
            &c->startOffsets[2], &c->targetOffsets[0], &c->targetOffsets[1], &c->targetOffsets[2], &c->sourceNodeIndex,
            &c->targetNodeIndex, &c->sphereRadius,     &c->sphereMode};
    };
    ExpectOwnValues(copy, values(copy), values(read));
    EXPECT_EQ(copy->nSource, Cast::kCameraAtTarget);
    EXPECT_STREQ(copy->sourceNode.Get(), "Muzzle");
    EXPECT_STREQ(copy->targetNode.Get(), "Hand");
    EXPECT_EQ(copy->nCollisionMask, 0x5u);
    EXPECT_TRUE(copy->bSurfaceEvent && copy->bLineOfSight && copy->bContactPoint && copy->bIncludeFlagged);
    EXPECT_EQ(copy->camera.nKind, gcDesiredCamera::kCurrent);
    EXPECT_EQ(copy->ignoreList.GetSize(), 2);
    ASSERT_NE(static_cast<gcDesiredObject*>(copy->target), nullptr);
    EXPECT_NE(static_cast<gcDesiredObject*>(copy->target), static_cast<gcDesiredObject*>(read->target));
    // The copied selector has to belong to the copy; an owner still pointing at the original would
    // tie the two statements together.
    EXPECT_EQ(copy->target->GetOwner(), copy);
    EXPECT_FALSE(copy->onCollide.GetStatements().IsEmpty());
    // The selector is resolved inside a run, and the copy's own object must still lead to the same
    // caster.
    EntityActionScene::Run run;
    EXPECT_EQ(copy->target->GetObject(true), m_caster);
}

} // namespace
