// The projectile controller: its blocks and types, the resting speed and the short step, gravity,
// the free flight and the bounce against independent sums, walls, pass-through surfaces, the
// ignore flag, and the attractor's pull.

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/tests/DataFileFixture.h"
#include "engine/collision/queries/eRayCast.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/static/eHeightmap.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "game/core/content/gcSurface.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/controllers/gcProjectileController.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/tests/EntityGameTest.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/script/definitions/gcEnumeration.h"
#include "net/gcNetGame.h"
#include "tools/testsupport/AnimationConfigWriter.h"
#include "tools/testsupport/AttackWriter.h"
#include "tools/testsupport/EntityWriter.h"
#include "tools/testsupport/HeightmapFill.h"
#include "tools/testsupport/PhysicsWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// What a surface event or the hit message saw.
struct tHitNote
{
    bool message;
    const cBase* entity;
    const cBase* object;
    mVec3 point;
    // The event's first float argument. For a hit it is the cosine between the flight direction
    // and the surface normal, so a head-on impact gives -1.
    float cosine;
};
// Filled by tHitNoteAction in the order the events run, so a test can check that order too.
std::vector<tHitNote> s_hits;
// Run by the hit message after it is noted, with the projectile entity.
std::function<void(cBase*)> s_onHitMessage;

} // namespace

// An action that records instead of acting. Appended to a surface's touched event or to a message
// handler's event, it copies the running event's parameters into s_hits. m_bMessage tells the two
// uses apart, and only the message use calls s_onHitMessage.
class tHitNoteAction : public gcAction
{
    SNOW_TYPE(tHitNoteAction)
public:
    explicit tHitNoteAction(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        // The current parameters and stack data are used without a null check, so the action can
        // only be evaluated from inside a running event. Just the transform may be missing, and
        // then the point is noted as (0, 0, 0).
        const gcEventParams* p = gcEvent::GetCurParams();
        const gcEventStackData* d = gcEvent::GetCurStackData();
        s_hits.push_back({m_bMessage, p->pObject[0], p->pObject[1],
                          p->pTransform != nullptr ? p->pTransform->origin : mVec3(0.0f, 0.0f, 0.0f), d->fArg[0]});
        if (m_bMessage && s_onHitMessage) {
            s_onHitMessage(p->pObject[0]);
        }
        return 1.0f;
    }
    bool m_bMessage = false;
};

SNOW_DEFINE_TYPE(tHitNoteAction, gcAction, 646)

namespace {

// A plane the test's ray casts can hit, in place of a world.
struct tWall
{
    bool on = false;
    mVec3 point{0.0f, 0.0f, 0.0f};
    // Faces a shot flying along +x. Tests that set only the point and the surface rely on this
    // default.
    mVec3 normal{-1.0f, 0.0f, 0.0f};
    cHandleT<eSurface> surface;
    const eGeom* geom = nullptr;
    int casts = 0;
    // The last cast's ignore list.
    std::vector<const eDynamicGeom*> ignored;
};
tWall s_wall;

// Intersects the ray with one plane. With origin O, direction d, wall point P and normal n, the
// distance is t = (P - O) . n / (d . n). A ray from 0 along +x against a wall at x = 5 with normal
// (-1, 0, 0) gives -5 / -1 = 5. The direction must have unit length for t to compare with the
// ray's length.
bool WallHook(eRayCast* cast, const eWorld*, const eRoom*)
{
    ++s_wall.casts;
    // Copied, because the list belongs to the cast and the tests read it after Move has returned.
    s_wall.ignored.assign(cast->m_pIgnoreList, cast->m_pIgnoreList + cast->m_nIgnoreCount);
    if (!s_wall.on) {
        return false;
    }
    const eSurface* surface = s_wall.surface.Get();
    // A cast that skips non-solid surfaces passes a wall whose surface carries kNonSolid; a wall
    // with no surface counts as solid.
    if (cast->m_bSkipNonSolid && surface != nullptr && (surface->m_nFlags & eSurface::kNonSolid) != 0) {
        return false;
    }
    const mVec3& o = cast->m_ray.origin;
    const mVec3& dir = cast->m_ray.dir;
    const mVec3& n = s_wall.normal;
    const float dn = dir.Dot(n);
    // Only the front of the plane is hit. This also keeps dn = 0 out of the division, and lets a
    // projectile that has just bounced leave the wall without striking it again.
    if (dn >= 0.0f) {
        return false;
    }
    const mVec3 toWall(s_wall.point.x - o.x, s_wall.point.y - o.y, s_wall.point.z - o.z);
    const float t = toWall.Dot(n) / dn;
    if (t < 0.0f || t > cast->m_ray.length) {
        return false;
    }
    cast->m_result.t = t;
    cast->m_result.point.Set(o.x + t * dir.x, o.y + t * dir.y, o.z + t * dir.z);
    cast->m_result.normal = n;
    cast->m_result.geom = s_wall.geom;
    cast->m_result.surface = s_wall.surface;
    return true;
}

class gcProjectileControllerTest : public EntityGameTest
{
protected:
    gcProjectileControllerTest() : EntityGameTest("ProjectileTest") {}

    void SetUp() override
    {
        DataFileTest::SetUp();
        s_hits.clear();
        s_wall = tWall();
        // Ray casts go to WallHook from here on. A test that wants the world's real geometry has
        // to set the hook back to null itself.
        eRayCast::s_pIntersectHook = &WallHook;
        SetUpGame();
    }
    void TearDown() override
    {
        // The callback and the hook are static and are cleared before the game is taken down, so
        // nothing sent or cast during that step reaches them. Resetting the wall afterwards drops
        // its surface handle and its raw geometry pointer.
        s_onHitMessage = nullptr;
        eRayCast::s_pIntersectHook = nullptr;
        TearDownGame();
        s_wall = tWall();
    }

    cHandleT<eGeomTemplate> MakeModel() { return Finished(OneNodeModel(0xC0D, 0.1f)); }

    // An entity whose one controller is a projectile of tmpl's settings (or, without, a plain
    // entity for the attractor).
    gcEntity* MakeEntity(const gcProjectileControllerTemplate* settings, const mOCS& at = mOCS::Identity())
    {
        auto* t = Loaded(new (&m_pool) gcEntityTemplate(nullptr), cGUID(0xC0E, m_nextGuid++));
        t->SetName("Shot");
        t->m_geomTemplate = MakeModel();
        if (settings != nullptr) {
            t->m_controllerTemplates.SetSize(1);
            auto* c = new (&m_pool) gcProjectileControllerTemplate(t);
            // The settings are copied into the entity's own template, so changing the caller's
            // object later does not touch entities already made. Tests that change a setting
            // halfway make a new entity for it.
            c->AssignCopy(settings);
            t->m_controllerTemplates[0] = c;
        }
        return PlaceEntity(t, 0xC0F, "shot", at);
    }

    static gcProjectileController* Shot(gcEntity* e)
    {
        // Valid only for an entity made with settings: the cast is unchecked, and MakeEntity gives
        // a plain entity no projectile controller.
        return static_cast<gcProjectileController*>(e->GetController(0));
    }
    // A reference into the entity's common controller state, so tests both set the velocity before
    // Move and read the result through it.
    static mVec3& Velocity(gcEntity* e) { return e->GetCommonControllerState()->m_velocity; }
    static mVec3 Position(gcEntity* e) { return e->GetLocalToWorld().origin; }

    gcSurface* MakeSurface(bool passThrough)
    {
        auto* s = Loaded(static_cast<gcSurface*>(gcSurface::New(&m_pool, nullptr)), cGUID(0xC10, m_nextGuid++));
        s->m_nFlags = passThrough ? eSurface::kNonSolid : 0u;
        s->OnTouchedProjectile.GetStatements().Append(new (&m_pool) tHitNoteAction(nullptr));
        return s;
    }

    // Notes message 13 reaching e's handlers.
    void HearHits(gcEntity* e)
    {
        // Builds a chain from handler to event to note, each made with the one above as its owner,
        // and appends the handler to those e already has. Without this call a test sees only the
        // surface events.
        auto* handler = new (&m_pool) gcMessageHandler(e);
        handler->message = gcStateMessages::GetEntry(
            static_cast<gcStateMessages::gcSystemMessage>(gcProjectileController::kHitMessage));
        handler->nKind = gcMessageHandler::kRunEvent;
        auto* event = new (&m_pool) gcEvent(handler);
        auto* note = new (&m_pool) tHitNoteAction(event);
        note->m_bMessage = true;
        event->GetStatements().Append(note);
        handler->pEvent.Store(event);
        cBaseArrayT<gcMessageHandler*>& handlers = e->GetMessageHandlers();
        const int n = handlers.GetSize();
        ASSERT_TRUE(handlers.SetSize(n + 1));
        handlers[n] = handler;
    }
};

// ---- Types and blocks ----

TEST_F(gcProjectileControllerTest, TypesAndDefaults)
{
    EXPECT_EQ(gcProjectileControllerTemplate::Type()->GetTypeId(), 241u);
    EXPECT_EQ(gcProjectileController::Type()->GetTypeId(), 242u);
    EXPECT_EQ(gcProjectileControllerTemplate::Type()->GetParentType(), gcEntityControllerTemplate::Type());
    EXPECT_EQ(gcProjectileController::Type()->GetParentType(), gcEntityController::Type());
    cBase* made = gcProjectileControllerTemplate::Type()->GetNewFunc()(&m_pool, nullptr);
    auto* tmpl = dcast<gcProjectileControllerTemplate*>(made);
    ASSERT_NE(tmpl, nullptr);
    EXPECT_FALSE(tmpl->QueriesTriggers());
    // Together the defaults give a straight flight with every mask bit set, no gravity, and a
    // bounce at full speed.
    EXPECT_EQ(tmpl->m_nCollisionMask, ~0u);
    EXPECT_EQ(tmpl->m_fBounceFactor, 1.0f);
    EXPECT_EQ(tmpl->m_fGravityScale, 0.0f);
    EXPECT_FALSE(tmpl->m_bTouchPassThrough);
    EXPECT_EQ(tmpl->GetInstanceType(), gcProjectileController::Type());
    delete made;
}

TEST_F(gcProjectileControllerTest, TemplateVersionsTenToTwelveAndTheOwnersMask)
{
    auto* owner = Loaded(new (&m_pool) gcEntityTemplate(nullptr), cGUID(0xC11, 1));
    // The mask that older projectile templates take from their owner. The file's own value is
    // 0x1234, so the two cannot be confused.
    owner->m_nReserved = 0x00F0;
    // Version 12 uses the mask in the file. Versions 10 and 11 carry one too but take the owner's
    // instead, unless there is no owner. The touch flag exists from version 11 and is false before
    // it. Versions 9 and 13 are refused, and the mask and touch columns of those rows are not
    // checked.
    const struct
    {
        uint32_t version;
        bool owned;
        bool ok;
        unsigned int mask;
        bool touch;
    } cases[] = {
        {12, true, true, 0x1234, true},  {11, true, true, 0x00F0, true},   {10, true, true, 0x00F0, false},
        {11, false, true, 0x1234, true}, {10, false, true, 0x1234, false}, {9, true, false, ~0u, false},
        {13, true, false, ~0u, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << (c.owned ? " owned" : ""));
        snowtools::ChunkFileWriter w;
        w.Header();
        snowtools::ControllerTemplateData d;
        d.typeId = 241;
        std::vector<uint8_t> fields;
        // Appends a word with its highest byte first: 0x1234 becomes 00 00 12 34.
        auto word = [&fields](uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8) {
                fields.push_back(static_cast<uint8_t>(v >> shift));
            }
        };
        auto real = [&word](float f) {
            uint32_t v = 0;
            std::memcpy(&v, &f, sizeof(v));
            word(v);
        };
        // The order is fixed by the format: mask, flags, then gravity scale, bounce factor,
        // attraction gain, attraction strength and sphere radius. The five floats differ from each
        // other, so a swapped read would fail, and they are exact in binary, so EXPECT_EQ can
        // compare them.
        word(0x1234);
        word(0x1001);
        for (const float f : {0.5f, 0.25f, 2.0f, 3.0f, 0.75f}) {
            real(f);
        }
        // From version 11 one more byte follows, which makes the fields 29 bytes long instead of
        // 28.
        if (c.version >= 11) {
            fields.push_back(1);
        }
        d.kinds = {{c.version, fields}};
        snowtools::WriteControllerTemplate(w, d);
        gcProjectileControllerTemplate tmpl(c.owned ? owner : nullptr);
        EXPECT_EQ(ReadBack(&tmpl, w, true), c.ok);
        if (c.ok) {
            EXPECT_EQ(tmpl.m_nCollisionMask, c.mask);
            EXPECT_EQ(tmpl.m_nProjectileFlags, 0x1001u);
            EXPECT_EQ(tmpl.m_fGravityScale, 0.5f);
            EXPECT_EQ(tmpl.m_fBounceFactor, 0.25f);
            EXPECT_EQ(tmpl.m_fAttractionGain, 2.0f);
            EXPECT_EQ(tmpl.m_fAttractionStrength, 3.0f);
            EXPECT_EQ(tmpl.m_fSphereRadius, 0.75f);
            EXPECT_EQ(tmpl.m_bTouchPassThrough, c.touch);
        }
    }
}

// A refused animation or attack set costs only itself: the base reads on and the projectile its own fields.
TEST_F(gcProjectileControllerTest, ARefusedNestedSetLeavesTheTemplatesOwnFieldsRead)
{
    // Writes an array of two entries: an object holding one meaningless word, closed as a block,
    // and an empty entry. The array must still end up with size 2, the refused entry included.
    auto refusedPair = [](int32_t typeId) {
        return [typeId](snowtools::ChunkFileWriter& w) {
            w.U32(2);
            w.BeginObject(typeId, 99);
            w.U32(0xBADBAD);
            w.EndBlock();
            w.NoObject();
        };
    };
    const struct
    {
        const char* why;
        bool animation;
    } cases[] = {{"a refused animation set", true}, {"a refused attack set", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        snowtools::ControllerTemplateData d;
        d.typeId = 241;
        d.smoothing = {0.5f, 0.5f, 0.5f, 0.25f, 0.25f, 0.125f};
        (c.animation ? d.animationSets : d.attackSets) =
            refusedPair(c.animation ? snowtools::kAnimationConfigSetTypeId : snowtools::kAttackSetTypeId);
        std::vector<uint8_t> fields = {0, 0, 0x12, 0x34, 0, 0, 0x10, 0x01};
        const float gravity = 0.5f;
        uint32_t bits = 0;
        std::memcpy(&bits, &gravity, sizeof(bits));
        for (int shift = 24; shift >= 0; shift -= 8) {
            fields.push_back(static_cast<uint8_t>(bits >> shift));
        }
        // The other four floats and the touch byte are zero but have to be present, since the
        // version 12 fields are 29 bytes long.
        fields.resize(fields.size() + 4 * 4, 0);
        fields.push_back(0);
        d.kinds = {{12, fields}};
        snowtools::ChunkFileWriter w;
        w.Header();
        snowtools::WriteControllerTemplate(w, d);
        gcProjectileControllerTemplate tmpl(nullptr);
        EXPECT_TRUE(ReadBack(&tmpl, w, true));
        EXPECT_EQ((c.animation ? tmpl.m_animationSets : tmpl.m_attackSets).GetSize(), 2);
        EXPECT_EQ(tmpl.m_fRootMotionScaleSmoothing, 0.125f) << "the base reads past the refused set";
        EXPECT_EQ(tmpl.m_nCollisionMask, 0x1234u);
        EXPECT_EQ(tmpl.m_nProjectileFlags, 0x1001u);
        EXPECT_EQ(tmpl.m_fGravityScale, 0.5f);
    }
}

// The entity template reads its word after its controllers: older projectile templates inside one
// take the word the file gives, not the one the template held before.
TEST_F(gcProjectileControllerTest, OlderTemplatesInsideAnEntityTemplateTakeItsWordFromTheFile)
{
    // Versions on both sides of the change at 12: the newer keeps the file's 0x1234, the older
    // must end up with the entity template's 0x00F0.
    for (const uint32_t version : {10u, 12u}) {
        SCOPED_TRACE(version);
        snowtools::ControllerTemplateData projectile;
        projectile.typeId = 241;
        std::vector<uint8_t> fields = {0, 0, 0x12, 0x34, 0, 0, 0, 0};
        fields.resize(fields.size() + 5 * 4, 0);
        if (version >= 11) {
            fields.push_back(0);
        }
        projectile.kinds = {{version, fields}};
        snowtools::EntityTemplateData d;
        d.controllers = {projectile};
        d.reserved = 0x00F0;
        snowtools::ChunkFileWriter w;
        w.Header();
        w.S32(static_cast<int32_t>(gcEntityTemplate::Type()->GetTypeId()));
        snowtools::WriteEntityTemplate(w, d);
        gcEntityTemplate owner(nullptr);
        ASSERT_TRUE(ReadBack(&owner, w, true));
        ASSERT_EQ(owner.m_controllerTemplates.GetSize(), 1);
        const auto* tmpl = dcast<const gcProjectileControllerTemplate*>(owner.m_controllerTemplates[0]);
        ASSERT_NE(tmpl, nullptr);
        EXPECT_EQ(tmpl->m_nCollisionMask, version == 12 ? 0x1234u : 0x00F0u);
    }
}

// ---- Flight ----

TEST_F(gcProjectileControllerTest, ARestingProjectileAndAShortStepMakeNoCast)
{
    gcProjectileControllerTemplate settings(nullptr);
    gcEntity* e = MakeEntity(&settings, At(1, 2, 3));
    s_wall.on = true;
    s_wall.point.Set(1.0f, 2.0f, 3.000001f);
    s_wall.normal.Set(0.0f, 0.0f, -1.0f);

    // At 0.004 a full second of 600 ticks would cover 0.004 units and reach the wall, yet Move
    // treats the projectile as resting: no cast, no motion, and the velocity is left as it was.
    Velocity(e).Set(0.0f, 0.0f, 0.004f);
    Shot(e)->Move(600);
    EXPECT_EQ(s_wall.casts, 0);
    EXPECT_EQ(Position(e).z, 3.0f);
    EXPECT_EQ(Velocity(e).z, 0.004f);

    // Here the step is what is too small: one tick at 0.006 covers 0.006 / 600 = 0.00001 units.
    // The position stays exactly the same, but the speed is kept.
    Velocity(e).Set(0.0f, 0.0f, 0.006f);
    Shot(e)->Move(1);
    EXPECT_EQ(s_wall.casts, 0);
    EXPECT_EQ(Position(e).z, 3.0f);
    EXPECT_EQ(Velocity(e).x, 0.0f);
    EXPECT_NEAR(Velocity(e).z, 0.006f, 1e-9f);
}

TEST_F(gcProjectileControllerTest, GravityBendsTheFlight)
{
    gcProjectileControllerTemplate settings(nullptr);
    settings.m_fGravityScale = 1.0f;
    gcEntity* e = MakeEntity(&settings);
    Velocity(e).Set(10.0f, 0.0f, 0.0f);
    // 60 ticks are 0.1 s. The velocity is updated first, to -9.8 * 0.1 = -0.98, and the position
    // then uses the new value, -0.98 * 0.1 = -0.098. Using the old velocity would leave z at 0.
    Shot(e)->Move(60);
    EXPECT_NEAR(Velocity(e).x, 10.0f, 1e-5f);
    EXPECT_NEAR(Velocity(e).z, -0.98f, 1e-5f);
    EXPECT_NEAR(Position(e).x, 1.0f, 1e-5f);
    EXPECT_NEAR(Position(e).z, -0.098f, 1e-5f);
    EXPECT_EQ(s_wall.casts, 1);
}

TEST_F(gcProjectileControllerTest, FreeFlightAndBouncesMatchIndependentSums)
{
    std::mt19937 rng(87);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> ticks(1, 120);
    gcProjectileControllerTemplate settings(nullptr);
    settings.m_fGravityScale = 0.7f;
    gcEntity* e = MakeEntity(&settings, At(0, 0, 100));

    // Free flight: v += s * scale * g, x += s * v.
    mVec3 v(20.0f * unit(rng), 20.0f * unit(rng), 30.0f);
    mVec3 x(0.0f, 0.0f, 100.0f);
    Velocity(e) = v;
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        const int dt = ticks(rng);
        const float s = static_cast<float>(dt) / 600.0f;
        // The velocity comes before the position, as in Move. The test keeps its own sums, so an
        // error in Move adds up over the 100 steps.
        v.Set(v.x, v.y, v.z + s * 0.7f * -9.8f);
        x.Set(x.x + s * v.x, x.y + s * v.y, x.z + s * v.z);
        Shot(e)->Move(dt);
        // Float error grows with the distance flown, so the tolerance does as well: 0.0001 near
        // the origin and 0.0101 where the coordinates sum to 100.
        const float scale = 1e-4f * (1.0f + std::fabs(x.x) + std::fabs(x.y) + std::fabs(x.z));
        ASSERT_NEAR(Position(e).x, x.x, scale);
        ASSERT_NEAR(Position(e).y, x.y, scale);
        ASSERT_NEAR(Position(e).z, x.z, scale);
        ASSERT_NEAR(Velocity(e).z, v.z, 1e-3f);
    }

    // Bounces off walls of random normals: d - 2 (d . n) n at the same speed.
    settings.m_fGravityScale = 0.0f;
    gcEntity* b = MakeEntity(&settings);
    s_wall.on = true;
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        // Back to the origin for each round, with the snapped mark cleared again before Move.
        b->SnapTo(At(0, 0, 0), true);
        b->SetFlagsOnOff(0, gcEntity::kFlagSnapped);
        mVec3 d(unit(rng), unit(rng), unit(rng));
        if (d.Normalize() < 0.1f) {
            continue;
        }
        // The normal starts as the exact opposite of the flight and is tilted by up to 0.5 on each
        // axis. Rounds where it ends up facing away or nearly edge-on are skipped.
        mVec3 n(-d.x + 0.5f * unit(rng), -d.y + 0.5f * unit(rng), -d.z + 0.5f * unit(rng));
        n.Normalize();
        if (d.Dot(n) > -0.05f) {
            continue;
        }
        s_wall.normal = n;
        // One unit ahead on the flight line. At speed 60 the step of 0.1 s covers 6 units, so the
        // wall is within reach in each round.
        s_wall.point.Set(d.x * 1.0f, d.y * 1.0f, d.z * 1.0f);
        Velocity(b).Set(d.x * 60.0f, d.y * 60.0f, d.z * 60.0f);
        Shot(b)->Move(60);
        const float dn = d.Dot(n);
        // The mirrored direction. For d = (1, 0, 0) and n = (-1, 0, 0), dn is -1 and r is (1 - 2,
        // 0, 0) = (-1, 0, 0). The default bounce factor of 1 keeps the speed at 60.
        const mVec3 r(d.x - 2.0f * dn * n.x, d.y - 2.0f * dn * n.y, d.z - 2.0f * dn * n.z);
        EXPECT_NEAR(Velocity(b).x, 60.0f * r.x, 1e-3f);
        EXPECT_NEAR(Velocity(b).y, 60.0f * r.y, 1e-3f);
        EXPECT_NEAR(Velocity(b).z, 60.0f * r.z, 1e-3f);
    }
}

TEST_F(gcProjectileControllerTest, AWallStopsAndBouncesTheProjectile)
{
    gcSurface* wall = MakeSurface(false);
    s_wall.on = true;
    s_wall.point.Set(5.0f, 0.0f, 0.0f);
    s_wall.normal.Set(-1.0f, 0.0f, 0.0f);
    s_wall.surface = cHandleT<eSurface>(wall);
    gcEntity* owner = MakeEntity(nullptr, At(20, 20, 0));
    s_wall.geom = &owner->GetModel();

    gcProjectileControllerTemplate settings(nullptr);
    settings.m_fBounceFactor = 0.5f;
    gcEntity* e = MakeEntity(&settings);
    HearHits(e);
    Velocity(e).Set(100.0f, 0.0f, 0.0f);
    Shot(e)->Move(60);
    // The step would have covered 10 units, but it ends 0.0005 in front of the wall: the time left
    // after the hit is not flown. The reflected speed is 100 * 0.5 = 50.
    EXPECT_EQ(Position(e).x, 5.0f - 0.0005f);
    EXPECT_NEAR(Velocity(e).x, -50.0f, 1e-4f);
    EXPECT_NEAR(Velocity(e).y, 0.0f, 1e-6f);
    // The surface's event, then the message with the impact's cosine.
    ASSERT_EQ(s_hits.size(), 2u);
    EXPECT_FALSE(s_hits[0].message);
    EXPECT_EQ(s_hits[0].entity, e);
    EXPECT_EQ(s_hits[0].object, owner->GetModel().GetOwner()) << "the hit geometry's owner";
    EXPECT_NE(s_hits[0].object, nullptr);
    EXPECT_EQ(s_hits[0].point.x, 5.0f);
    EXPECT_TRUE(s_hits[1].message);
    EXPECT_NEAR(s_hits[1].cosine, -1.0f, 1e-6f);

    // Bounce factor 0: the hit stops it for good.
    settings.m_fBounceFactor = 0.0f;
    gcEntity* dead = MakeEntity(&settings);
    Velocity(dead).Set(100.0f, 0.0f, 0.0f);
    Shot(dead)->Move(60);
    EXPECT_EQ(Velocity(dead).x, 0.0f);
    // A speed of 0 counts as resting, so the next Move must not cast at all.
    const int casts = s_wall.casts;
    Shot(dead)->Move(60);
    EXPECT_EQ(s_wall.casts, casts);

    // A remote projectile flies and stops the same, but the surface runs nothing.
    s_hits.clear();
    settings.m_fBounceFactor = 0.5f;
    gcEntity* remote = MakeEntity(&settings);
    gcNetGame::s_nFlags = gcNetGame::kFlagActive;
    remote->SetNetClientId(3);
    Velocity(remote).Set(100.0f, 0.0f, 0.0f);
    Shot(remote)->Move(60);
    EXPECT_TRUE(s_hits.empty());
    EXPECT_EQ(Position(remote).x, 5.0f - 0.0005f);
    gcNetGame::s_nFlags = 0;
}

TEST_F(gcProjectileControllerTest, AProjectileDestroyedByItsHitStopsThere)
{
    gcSurface* wall = MakeSurface(false);
    s_wall.on = true;
    s_wall.point.Set(5.0f, 0.0f, 0.0f);
    s_wall.surface = cHandleT<eSurface>(wall);
    gcProjectileControllerTemplate settings(nullptr);
    settings.m_fBounceFactor = 0.5f;
    gcEntity* e = MakeEntity(&settings);
    // Needed for the callback below: s_onHitMessage runs only from the message note, not from the
    // surface's event.
    HearHits(e);
    // The hit's handler destroys the projectile: it would bounce back at 50 otherwise.
    s_onHitMessage = [](cBase* entity) { static_cast<gcEntity*>(entity)->Destroy(); };
    Velocity(e).Set(100.0f, 0.0f, 0.0f);
    Shot(e)->Move(60);
    ASSERT_NE(e->GetFlags() & gcEntity::kFlagDestroyed, 0u);
    EXPECT_EQ(Position(e).x, 5.0f - 0.0005f);
    // Not -50: a projectile destroyed during its hit is left at the wall with no speed instead of
    // bouncing.
    EXPECT_EQ(Velocity(e).x, 0.0f);
    EXPECT_EQ(Velocity(e).y, 0.0f);
    // At rest: the next moves cast nothing.
    const int casts = s_wall.casts;
    Shot(e)->Move(60);
    EXPECT_EQ(s_wall.casts, casts);
}

TEST_F(gcProjectileControllerTest, TheCastPassesTheOriginatorsTopGeometryThenTheProjectilesOwn)
{
    gcProjectileControllerTemplate settings(nullptr);
    // The originator's model hangs below another's: the top of its hierarchy is the carrier's model.
    gcEntity* carrier = MakeEntity(nullptr, At(0, 10, 0));
    gcEntity* originator = MakeEntity(nullptr, At(0, 11, 0));
    ASSERT_TRUE(carrier->GetModel().AddChild(&originator->GetModel(), -1));
    ASSERT_EQ(originator->GetModel().GetParent(), &carrier->GetModel());
    gcEntity* shot = MakeEntity(&settings);
    gcEntity* loose = MakeEntity(&settings);
    shot->SetOriginator(originator);
    // loose moves last, so the ignore list kept by the hook is its own; shot has to move once more
    // before its list can be checked.
    for (gcEntity* e : {shot, loose}) {
        Velocity(e).Set(100.0f, 0.0f, 0.0f);
        Shot(e)->Move(60);
    }
    // Without an originator the projectile's own model stands first too.
    EXPECT_EQ(s_wall.ignored, (std::vector<const eDynamicGeom*>{&loose->GetModel(), &loose->GetModel()}));
    Velocity(shot).Set(100.0f, 0.0f, 0.0f);
    Shot(shot)->Move(60);
    EXPECT_EQ(s_wall.ignored, (std::vector<const eDynamicGeom*>{&carrier->GetModel(), &shot->GetModel()}));
    // Undoes the link made above before the game is taken down.
    originator->GetModel().Detach();
}

TEST_F(gcProjectileControllerTest, PassThroughSurfacesAndTheIgnoreFlag)
{
    gcSurface* glass = MakeSurface(true);
    s_wall.on = true;
    s_wall.point.Set(5.0f, 0.0f, 0.0f);
    s_wall.surface = cHandleT<eSurface>(glass);

    const struct
    {
        bool touch;
        unsigned int flags;
        size_t hits;
    } cases[] = {
        {true, 0x0, 2},  // reported: the event and the message, and it flies on
        {false, 0x0, 0}, // not reported: never hit
        {true, 0x2, 0},  // ignoring hits: silent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.touch << " " << c.flags);
        s_hits.clear();
        gcProjectileControllerTemplate settings(nullptr);
        settings.m_bTouchPassThrough = c.touch;
        settings.m_nProjectileFlags = c.flags;
        gcEntity* e = MakeEntity(&settings);
        HearHits(e);
        Velocity(e).Set(100.0f, 0.0f, 0.0f);
        Shot(e)->Move(60);
        // A touched pass-through surface gives two notes but costs neither distance nor speed: 100
        // for 0.1 s still ends at x = 10.
        EXPECT_EQ(s_hits.size(), c.hits);
        EXPECT_NEAR(Position(e).x, 10.0f, 1e-5f);
        EXPECT_NEAR(Velocity(e).x, 100.0f, 1e-4f);
    }

    // A solid wall with the ignore flag: no event, no message, the projectile passes.
    s_hits.clear();
    // The same surface becomes solid, so WallHook now reports it even to casts that skip non-solid
    // surfaces. Passing the wall is then up to the projectile's flag.
    glass->m_nFlags = 0;
    gcProjectileControllerTemplate settings(nullptr);
    settings.m_nProjectileFlags = gcProjectileControllerTemplate::kIgnoreHits;
    gcEntity* e = MakeEntity(&settings);
    HearHits(e);
    Velocity(e).Set(100.0f, 0.0f, 0.0f);
    Shot(e)->Move(60);
    EXPECT_TRUE(s_hits.empty());
    EXPECT_NEAR(Position(e).x, 10.0f, 1e-5f);
}

TEST_F(gcProjectileControllerTest, FacingTheVelocityAndLaunchingAlongTheFacing)
{
    gcProjectileControllerTemplate settings(nullptr);
    settings.m_nProjectileFlags = gcProjectileControllerTemplate::kFaceVelocity;
    gcEntity* e = MakeEntity(&settings);
    Velocity(e).Set(0.0f, -6.0f, 8.0f);
    Shot(e)->Move(60);
    // The velocity (0, -6, 8) has length 10, so the facing is (0, -0.6, 0.8).
    EXPECT_NEAR(e->GetLocalToWorld().forward.y, -0.6f, 1e-5f);
    EXPECT_NEAR(e->GetLocalToWorld().forward.z, 0.8f, 1e-5f);

    // Launched along the facing: the speed kept, the direction the model's forward row.
    settings.m_nProjectileFlags = gcProjectileControllerTemplate::kLaunchAlongFacing;
    mOCS facing = At(0, 0, 0);
    facing.SetHPR(90.0f, 0.0f, 0.0f);
    gcEntity* l = MakeEntity(&settings, facing);
    // The velocity points up, at right angles to the facing. Only its length of 5 survives the
    // launch, and z drops to 0.
    Velocity(l).Set(0.0f, 0.0f, 5.0f);
    Shot(l)->Move(60);
    // Compared with the facing's own row, so the test does not depend on which way a heading of 90
    // turns.
    const mVec3 forward = facing.forward;
    EXPECT_NEAR(Velocity(l).x, 5.0f * forward.x, 1e-4f);
    EXPECT_NEAR(Velocity(l).y, 5.0f * forward.y, 1e-4f);
    EXPECT_NEAR(Velocity(l).z, 0.0f, 1e-4f);
}

TEST_F(gcProjectileControllerTest, TheAttractorPullsTowardItsNode)
{
    gcEntity* magnet = MakeEntity(nullptr, At(10, 0, 0));
    gcProjectileControllerTemplate settings(nullptr);
    settings.m_fAttractionGain = 1.0f;
    settings.m_fAttractionStrength = 30.0f;
    gcEntity* e = MakeEntity(&settings);
    e->GetCommonControllerState()->m_attractor = cHandleT<gcEntity>(magnet);
    // The pull may differ from step to step within its range, so the same start is repeated 20
    // times and each result is checked against both bounds.
    for (int i = 0; i < 20; ++i) {
        e->SnapTo(At(0, 0, 0), true);
        e->SetFlagsOnOff(0, gcEntity::kFlagSnapped);
        Velocity(e).Set(0.0f, 10.0f, 0.0f);
        Shot(e)->Move(60);
        // The projectile is at (0, 1, 0): the pull toward (10, 0, 0) is between half and all of
        // the strength, times the gain and the step.
        mVec3 r(-10.0f, 1.0f, 0.0f);
        r.Normalize();
        // Solves the velocity change for the strength actually used. r points from the node to the
        // projectile, about (-0.995, 0.0995, 0), and the pull goes along -r, so kx = vx / (0.995 *
        // 0.1). A vx of 1.99 would mean kx = 20.
        const float kx = (Velocity(e).x - 0.0f) / (-r.x * 0.1f);
        EXPECT_GE(kx, 15.0f - 1e-3f);
        EXPECT_LT(kx, 30.0f + 1e-3f);
        // The same kx must explain y too, which shows that the pull follows the line to the node.
        EXPECT_NEAR(Velocity(e).y, 10.0f - kx * r.y * 0.1f, 1e-3f);
    }

    // Strength 0 changes nothing; a node at the projectile gives no pull.
    for (const bool atNode : {false, true}) {
        gcProjectileControllerTemplate still(nullptr);
        still.m_fAttractionGain = 1.0f;
        still.m_fAttractionStrength = atNode ? 30.0f : 0.0f;
        // From y = -1 a step of 0.1 s at speed 10 ends at (0, 0, 0), exactly on the second node.
        // The offset then has no length and so no direction to pull in, and the velocity must come
        // out unchanged.
        gcEntity* p = MakeEntity(&still, At(0, -1, 0));
        p->GetCommonControllerState()->m_attractor =
            cHandleT<gcEntity>(atNode ? MakeEntity(nullptr, At(0, 0, 0)) : magnet);
        Velocity(p).Set(0.0f, 10.0f, 0.0f);
        Shot(p)->Move(60);
        EXPECT_NEAR(Velocity(p).x, 0.0f, 1e-6f) << atNode;
        EXPECT_NEAR(Velocity(p).y, 10.0f, 1e-5f) << atNode;
    }
}

TEST_F(gcProjectileControllerTest, ASphereStopsWithItsCentreOnTheSurface)
{
    // Flat ground at z = 0 in the world, cast against for real.
    eRayCast::s_pIntersectHook = nullptr;
    gcSurface* ground = MakeSurface(false);
    // The projectile's default mask has all bits set, so this one bit is enough for the cast to
    // find the ground.
    ground->m_nCollisionMask = 1;
    auto* terrain = Loaded(new (&m_pool) eHeightmapTemplate(nullptr), cGUID(0xC12, 1));
    const FlatGround floor(terrain, &m_pool, cHandle(ground), &m_world);
    ASSERT_TRUE(floor.filled);

    gcProjectileControllerTemplate settings(nullptr);
    settings.m_nProjectileFlags = gcProjectileControllerTemplate::kSweepSphere;
    settings.m_fSphereRadius = 0.5f;
    settings.m_fBounceFactor = 0.5f;
    gcEntity* e = MakeEntity(&settings, At(0.5f, 0.5f, 3.0f));
    Velocity(e).Set(0.0f, 0.0f, -60.0f);
    // Without the ground the step would go from z = 3 down 6 units to -3. A sphere of radius 0.5
    // touches z = 0 when its centre is at 0.5, and the speed returns as 60 * 0.5 = 30 upward.
    Shot(e)->Move(60);
    EXPECT_NEAR(Position(e).z, 0.5f, 1e-3f) << "the centre where the sphere touches";
    EXPECT_NEAR(Velocity(e).z, 30.0f, 1e-3f);
    // One note and not two, because HearHits was not called for this entity.
    ASSERT_EQ(s_hits.size(), 1u);
    EXPECT_NEAR(s_hits[0].point.z, 0.0f, 1e-3f) << "the event is told the point on the surface";
}

} // namespace
