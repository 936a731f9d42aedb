// Lens flares: where the elements of a flare are drawn, how strongly and how turned, what hides the light, the
// sun light that draws its flare toward the sun, and the blocks of flares and their elements.

#include "engine/world/camera/eLensFlare.h"
#include "math/mMath.h"

#include "core/files/cReadBlock.h"
#include "core/objects/cManager.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/surface/eSurfaceSet.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eStaticLight.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/static/eStaticMesh.h"
#include "engine/world/static/eStaticModel.h"
#include "engine/world/static/eStaticModelTemplate.h"
#include "engine/world/tests/CameraTestSupport.h"
#include "engine/world/tests/WorldDataFixture.h"
#include "math/mBasis.h"
#include "math/mOCS.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using snowtools::ChunkFileWriter;

// A sprite material that records where and how strongly each sprite is drawn.
class tFlareMtl : public eSpriteMtl
{
    SNOW_TYPE(tFlareMtl)
public:
    struct Drawn
    {
        mOCS placement;
        float opacity;
    };

    explicit tFlareMtl(cBase* owner) : eSpriteMtl(owner) {}
    void AssignCopy(const cBase*) override {}
    void Apply(const eCamera*, const eWorld*) const override {}
    void Unapply() const override {}
    void ApplyDynamic(const eCamera&, const mOCS& placement, eColor, float opacity) const override
    {
        m_drawn.push_back({placement, opacity});
    }

    mutable std::vector<Drawn> m_drawn;
};

SNOW_DEFINE_TYPE(tFlareMtl, eSpriteMtl, 749)

// The surface of the walls that hide the light.
class tWallSurface : public eSurface
{
    SNOW_TYPE(tWallSurface)
public:
    explicit tWallSurface(cBase* owner) : eSurface(owner) {}
    void AssignCopy(const cBase*) override {}
};

SNOW_DEFINE_TYPE(tWallSurface, eSurface, 748)

namespace {

// Walls in a world of their own: each a static model on the world's list whose collision mesh is one square
// across a line, facing back along it, on a surface of one collision category.
class tWalls
{
public:
    // Static models find their surface sets by the set's type record.
    tWalls() { eSurfaceSet::Type(); }
    ~tWalls()
    {
        // The models leave the world's list before what they name goes.
        m_models.clear();
        for (auto& resource : m_resources) {
            cManager::Remove(static_cast<cObject*>(resource.get()));
        }
    }

    // A square of side 2000 centred at from + dir x distance, across dir (a unit vector).
    void Add(const mVec3& from, const mVec3& dir, float distance, unsigned int category)
    {
        // Handles name objects in the instance table only.
        auto surface = std::make_unique<tWallSurface>(nullptr);
        surface->m_nCollisionMask = category;
        auto set = std::make_unique<eSurfaceSet>(nullptr);
        auto mesh = std::make_unique<eStaticMesh>(nullptr);
        mesh->m_pCollision = Square(from, dir, distance);
        for (cObject* object : {static_cast<cObject*>(surface.get()), static_cast<cObject*>(set.get()),
                                static_cast<cObject*>(mesh.get())}) {
            cManager::Add(object);
        }
        set->m_surfaces.SetSize(1, cHandleT<eSurface>(surface.get()));
        auto geomTemplate = std::make_unique<eStaticModelTemplate>(nullptr);
        geomTemplate->m_mesh = cHandleT<eStaticMesh>(mesh.get());
        geomTemplate->m_surfaceSet = cHandle(set.get());
        auto model = std::make_unique<eStaticModel>(nullptr);
        model->m_pTemplate = geomTemplate.get();
        model->m_localToWorld = mOCS::Identity();
        model->m_fRadius = from.Distance(mVec3(0, 0, 0)) + distance + 2000.0f;
        model->m_nGeomFlags |= eGeom::kGeomCollidable;
        model->m_pWorld = &world;
        eGeom::AppendToList(world.m_pUnplacedGeom, model.get());
        m_resources.push_back(std::move(surface));
        m_resources.push_back(std::move(set));
        m_resources.push_back(std::move(mesh));
        m_templates.push_back(std::move(geomTemplate));
        m_models.push_back(std::move(model));
    }

    eWorld world;

private:
    static eMeshShape* Square(const mVec3& from, const mVec3& dir, float distance)
    {
        mVec3 centre;
        centre.AddScaled(from, dir, distance);
        const mVec3 axis = std::fabs(dir.z) < 0.9f ? mVec3(0, 0, 1) : mVec3(1, 0, 0);
        mVec3 u;
        u.Cross(dir, axis);
        u.Normalize();
        // u x v = -dir: the square's front faces the line's start.
        mVec3 v;
        v.Cross(u, dir);
        eMeshShape* shape = new eMeshShape(nullptr);
        shape->m_vertices.SetSize(4, mVec3(0, 0, 0));
        const float su[4] = {-1000, 1000, 1000, -1000};
        const float sv[4] = {-1000, -1000, 1000, 1000};
        mBox box;
        box.SetEmpty();
        for (int i = 0; i < 4; ++i) {
            mVec3 p;
            p.AddScaled(u, su[i], v, sv[i]);
            p.AddScaled(centre, 1.0f);
            p.w = 0.0f;
            shape->m_vertices[i] = p;
        }
        box.Extend(4, shape->m_vertices.GetData(), sizeof(mVec3));
        mVec3 n(-dir.x, -dir.y, -dir.z);
        shape->m_planes.SetSize(1, mPlane(n, n.Dot(shape->m_vertices[0])));
        eMeshShapeTriangle a;
        a.m_nCorners[0] = 0;
        a.m_nCorners[1] = 1;
        a.m_nCorners[2] = 2;
        eMeshShapeTriangle b;
        b.m_nCorners[0] = 0;
        b.m_nCorners[1] = 2;
        b.m_nCorners[2] = 3;
        shape->m_triangles.SetSize(2, a);
        shape->m_triangles[1] = b;
        shape->m_boxes.SetSize(1, box);
        shape->m_nodes.SetSize(1, eMeshShapeNode());
        eMeshShapeTriList list;
        list.m_nCountAndLast = 2 | eMeshShapeTriList::kLastInLeaf;
        shape->m_triLists.SetSize(1, list);
        return shape;
    }

    std::vector<std::unique_ptr<cBase>> m_resources;
    std::vector<std::unique_ptr<eStaticModelTemplate>> m_templates;
    std::vector<std::unique_ptr<eStaticModel>> m_models;
};

// How many world traversals (ray casts among them) ran between two calls: each takes one id from the world's
// counter, and so does the count itself.
class tCastCounter
{
public:
    tCastCounter() : m_start(eWorld::GetNextCullId()) {}
    unsigned int Count() { return eWorld::GetNextCullId() - m_start - 1 - m_reads++; }

private:
    unsigned int m_start;
    unsigned int m_reads = 0;
};

void ExpectVec(const mVec3& v, const mVec3& want, float tolerance, const char* what)
{
    EXPECT_NEAR(v.x, want.x, tolerance) << what;
    EXPECT_NEAR(v.y, want.y, tolerance) << what;
    EXPECT_NEAR(v.z, want.z, tolerance) << what;
}

class LensFlareDraw : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        eMaterial::s_pLastMaterial = nullptr;
        eSprite::s_extraTransform = mOCS::Identity();
        m_material = new tFlareMtl(nullptr);
        ASSERT_TRUE(cManager::Add(m_material));
        m_sprite = new eSprite(nullptr);
        m_sprite->m_size = mVec2(32.0f, 16.0f);
        m_sprite->m_material = cHandleT<eMaterial>(cHandle(m_material));
        ASSERT_TRUE(cManager::Add(m_sprite));
        // The view of the 16:9 screen the set-up chose: 854 x 480 in 2D units.
        m_camera.Reset();
        m_camera.SetCameraToWorld(mOCS::Identity(), true);
        m_screen.MakeOrtho(&m_camera);
        m_walls = std::make_unique<tWalls>();
    }
    void TearDown() override
    {
        m_walls.reset();
        eMaterial::s_pLastMaterial = nullptr;
        m_flare.m_sprites.RemoveAll();
        cManager::Remove(m_sprite);
        cManager::Remove(m_material);
        delete m_sprite;
        delete m_material;
        CameraTest::TearDown();
    }

    eLensFlareSprite* Add(float factor, unsigned int flags = 0, float range = 180.0f, float scale = 1.0f)
    {
        const int n = m_flare.m_sprites.GetSize();
        m_flare.m_sprites.SetSize(n + 1);
        eLensFlareSprite* element = new eLensFlareSprite(&m_flare);
        element->m_sprite = cHandleT<eSprite>(cHandle(m_sprite));
        element->m_fPositionFactor = factor;
        element->m_nFlags = flags;
        element->m_fRotationRange = range;
        element->m_fScale = scale;
        m_flare.m_sprites[n] = element;
        return element;
    }

    // A world point in front of the camera that lands on the 2D screen at about (x, y).
    static mVec3 OnScreen(float x, float y, float depth = 50.0f)
    {
        const float k = static_cast<float>(std::tan(37.5 * mPI_DOUBLE / 180.0)) / 427.0f;
        return P(x * k * depth, depth, y * k * depth);
    }

    // The light's exact screen position.
    mVec3 Screen(const mVec3& world) const
    {
        mVec3 s;
        m_camera.XformWorldToScreen(world, &s, -1, -1);
        return s;
    }

    // Draws the flare toward a light at world point p shining back at the camera.
    void DrawAt(const mVec3& p)
    {
        m_material->m_drawn.clear();
        mVec3 direction = P(-p.x, -p.y, -p.z);
        direction.Normalize();
        tCastCounter casts;
        m_flare.Draw(&m_walls->world, m_camera, m_screen, p, direction);
        m_nCasts = casts.Count();
    }

    const std::vector<tFlareMtl::Drawn>& Drawn() const { return m_material->m_drawn; }

    tFlareMtl* m_material = nullptr;
    eSprite* m_sprite = nullptr;
    eCamera m_camera;
    eCamera m_screen;
    eLensFlare m_flare{nullptr};
    std::unique_ptr<tWalls> m_walls;
    // The occlusion rays the last DrawAt cast.
    unsigned int m_nCasts = 0;
};

} // namespace

TEST_F(LensFlareDraw, LightAtTheCentreDrawsEveryElementThereAtFullStrength)
{
    Add(0.0f);
    Add(1.0f);
    Add(2.0f, 0, 180.0f, 2.0f);
    Add(-1.0f, 1);
    DrawAt(P(0, 80, 0));
    ASSERT_EQ(Drawn().size(), 4u);
    for (const tFlareMtl::Drawn& d : Drawn()) {
        EXPECT_EQ(d.opacity, 1.0f);
        ExpectVec(d.placement.origin, P(0, 0, 0), 1e-5f, "at the centre");
        // At the centre nothing turns.
        EXPECT_NEAR(d.placement.right.y, 0.0f, 1e-6f);
        EXPECT_NEAR(d.placement.right.z, 0.0f, 1e-6f);
    }
    // The element's scale sizes its frame.
    EXPECT_NEAR(Drawn()[2].placement.right.x, 2.0f, 1e-6f);
    EXPECT_NEAR(Drawn()[0].placement.right.x, 1.0f, 1e-6f);
}

TEST_F(LensFlareDraw, ElementsLieOnTheLineThroughTheCentre)
{
    Add(1.0f);
    Add(2.0f);
    Add(-1.0f);
    Add(0.5f);
    const mVec3 light = OnScreen(100.0f, 50.0f);
    const mVec3 s = Screen(light);
    ASSERT_NEAR(s.x, 100.0f, 0.01f);
    ASSERT_NEAR(s.y, 50.0f, 0.01f);
    DrawAt(light);
    ASSERT_EQ(Drawn().size(), 4u);
    const float factors[] = {1.0f, 2.0f, -1.0f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        // The 2D layer's y is the frame's z.
        ExpectVec(Drawn()[static_cast<size_t>(i)].placement.origin, P(s.x * factors[i], 0, s.y * factors[i]), 1e-3f,
                  "element");
    }
    // Intensity 1 - len / R, R the smaller half-size of the 2D screen (240 of 854 x 480).
    const float len = std::sqrt(s.x * s.x + s.y * s.y);
    EXPECT_NEAR(Drawn()[0].opacity, 1.0f - len / 240.0f, 1e-5f);
}

TEST_F(LensFlareDraw, FadesOutTowardTheScreenRadius)
{
    Add(1.0f);
    const struct
    {
        const char* what;
        mVec3 light;
        float opacity; // 0: nothing drawn
        bool cast;     // whether the occlusion ray was cast
    } cases[] = {
        {"half way to the radius", OnScreen(0.0f, 120.0f), 0.5f, true},
        {"a quarter", OnScreen(-60.0f, 0.0f), 0.75f, true},
        {"past the radius, on screen", OnScreen(300.0f, 0.0f), 0.0f, true},
        {"off screen", OnScreen(500.0f, 0.0f), 0.0f, false},
        {"behind the camera", P(0, -50, 0), 0.0f, false},
    };
    for (const auto& c : cases) {
        DrawAt(c.light);
        EXPECT_EQ(m_nCasts, c.cast ? 1u : 0u) << c.what;
        if (c.opacity == 0.0f) {
            EXPECT_TRUE(Drawn().empty()) << c.what;
        } else {
            ASSERT_EQ(Drawn().size(), 1u) << c.what;
            EXPECT_NEAR(Drawn()[0].opacity, c.opacity, 1e-4f) << c.what;
        }
    }
}

TEST_F(LensFlareDraw, AtTheScreenRadiusNothingShows)
{
    // An orthographic view puts points exactly on the 2D screen's rows: (0, 240) is on screen (the edges count)
    // and exactly the radius away from the centre.
    Add(1.0f);
    m_camera.MakeOrtho(nullptr);
    m_screen.MakeOrtho(&m_camera);
    ASSERT_EQ(Screen(P(0, 0.5f, 240)).y, 240.0f);
    DrawAt(P(0, 0.5f, 240));
    EXPECT_EQ(m_nCasts, 1u);
    EXPECT_TRUE(Drawn().empty());
    DrawAt(P(0, 0.5f, 180));
    ASSERT_EQ(Drawn().size(), 1u);
    EXPECT_NEAR(Drawn()[0].opacity, 0.25f, 1e-6f);
}

TEST_F(LensFlareDraw, TurningElementsFollowTheirHorizontalPosition)
{
    Add(2.0f, eLensFlareSprite::kFlagTurnWithPosition);        // at the screen's edge: the full range
    Add(1.0f, eLensFlareSprite::kFlagTurnWithPosition, 90.0f); // half way: half of 90
    Add(2.0f);                                                 // not turning
    Add(0.0f, eLensFlareSprite::kFlagTurnWithPosition);        // at the centre
    Add(-2.0f, eLensFlareSprite::kFlagTurnWithPosition);       // at the left edge: the other way
    const mVec3 light = OnScreen(213.5f, 0.0f);
    DrawAt(light);
    ASSERT_EQ(Drawn().size(), 5u);
    const float edge = Screen(light).x * 2.0f / 427.0f;
    ASSERT_NEAR(edge, 1.0f, 1e-4f);
    const float angles[] = {180.0f * edge, 45.0f * edge, 0.0f, 0.0f, -180.0f * edge};
    for (int i = 0; i < 5; ++i) {
        mBasis turn = mBasis::Identity();
        turn.SetHPR(0.0f, 0.0f, angles[i]);
        const mOCS& f = Drawn()[static_cast<size_t>(i)].placement;
        ExpectVec(f.right, turn.right, 1e-4f, "right");
        ExpectVec(f.up, turn.up, 1e-4f, "up");
    }
    // 180 degrees: upside down.
    ExpectVec(Drawn()[0].placement.right, P(-1, 0, 0), 1e-3f, "turned half round");
}

TEST_F(LensFlareDraw, OnlyGeometryInTheOcclusionMaskHidesTheLight)
{
    Add(1.0f);
    const mVec3 light = OnScreen(20.0f, 10.0f, 60.0f);
    mVec3 toLight = light;
    const float distance = toLight.Normalize();
    const mVec3 eye = P(0, 0, 0);

    // A wall across the line of sight hides the light under the default mask, which takes every category.
    m_walls->Add(eye, toLight, 30.0f, 0x4);
    DrawAt(light);
    EXPECT_TRUE(Drawn().empty());
    EXPECT_EQ(m_nCasts, 1u);
    // A wall whose category is outside the mask hides nothing.
    m_flare.m_nOcclusionMask = ~0x4u;
    DrawAt(light);
    EXPECT_EQ(Drawn().size(), 1u);

    // Nor does a wall beyond the light, or one behind the ray's start 0.1 toward the light.
    m_flare.m_nOcclusionMask = 0xFFFFFFFFu;
    m_walls = std::make_unique<tWalls>();
    m_walls->Add(eye, toLight, distance + 10.0f, 0x4);
    m_walls->Add(eye, toLight, 0.05f, 0x4);
    DrawAt(light);
    EXPECT_EQ(Drawn().size(), 1u);
    // One short of the light's distance still hides it.
    m_walls->Add(eye, toLight, distance - 0.5f, 0x1);
    DrawAt(light);
    EXPECT_TRUE(Drawn().empty());
    // Without a world nothing hides it.
    m_material->m_drawn.clear();
    mVec3 direction = P(-light.x, -light.y, -light.z);
    direction.Normalize();
    m_flare.Draw(nullptr, m_camera, m_screen, light, direction);
    EXPECT_EQ(Drawn().size(), 1u);
}

TEST_F(LensFlareDraw, EmptyElementsAndMissingSpritesAreSkipped)
{
    DrawAt(P(0, 80, 0));
    // No elements: not even the ray is cast.
    EXPECT_EQ(m_nCasts, 0u);
    m_flare.m_sprites.SetSize(1);
    Add(1.0f)->m_sprite = cHandleT<eSprite>();
    Add(0.0f);
    DrawAt(P(0, 80, 0));
    EXPECT_EQ(Drawn().size(), 1u);
}

TEST_F(LensFlareDraw, SunDrawsItsFlareTowardTheSun)
{
    Add(1.0f);
    ASSERT_TRUE(cManager::Add(&m_flare));
    eStaticSunLight sun(nullptr);
    sun.m_fPitch = -90.0f;
    // Looking straight up from (5, 6, 7).
    mOCS frame = mOCS::Identity();
    frame.SetHP(0.0f, 90.0f);
    frame.origin = P(5, 6, 7);
    m_camera.SetCameraToWorld(frame, true);
    m_screen.MakeOrtho(&m_camera);

    // Without a flare nothing happens.
    tCastCounter none;
    sun.DrawLensFlare(&m_walls->world, m_camera, m_screen);
    EXPECT_EQ(none.Count(), 0u);

    // The flare's point is 1024 units above the camera: the element sits at the screen's centre.
    sun.m_lensFlare = cHandle(&m_flare);
    sun.DrawLensFlare(&m_walls->world, m_camera, m_screen);
    ASSERT_EQ(Drawn().size(), 1u);
    ExpectVec(Drawn()[0].placement.origin, P(0, 0, 0), 1e-3f, "centre");
    EXPECT_NEAR(Drawn()[0].opacity, 1.0f, 1e-5f);
    // The ray runs straight up from the camera to that point: a wall above hides the sun, walls beside the
    // ray or past the point do not.
    const mVec3 up = P(0, 0, 1);
    m_walls->Add(P(5, 6, 7), up, 1030.0f, 0x1);
    m_walls->Add(P(5, 6, 7), P(1, 0, 0), 5.0f, 0x1);
    m_material->m_drawn.clear();
    sun.DrawLensFlare(&m_walls->world, m_camera, m_screen);
    EXPECT_EQ(Drawn().size(), 1u);
    m_walls->Add(P(5, 6, 7), up, 1023.0f, 0x1);
    m_material->m_drawn.clear();
    sun.DrawLensFlare(&m_walls->world, m_camera, m_screen);
    EXPECT_TRUE(Drawn().empty());

    // A flare that did not load draws nothing and casts nothing.
    m_material->m_drawn.clear();
    m_flare.AddFlags(cObject::kFlagNotLoaded);
    tCastCounter unloaded;
    sun.DrawLensFlare(&m_walls->world, m_camera, m_screen);
    EXPECT_EQ(unloaded.Count(), 0u);
    EXPECT_TRUE(Drawn().empty());
    cManager::Remove(&m_flare);
}

namespace {

class LensFlareRead : public WorldDataTest
{
protected:
    static void Element(ChunkFileWriter& w, uint32_t version, unsigned int flags, float factor)
    {
        w.BeginObject(410, version);
        w.U32(flags);
        w.S16(-1); // no sprite
        w.S16(0);
        w.F32(factor);
        w.F32(1.5f);
        w.F32(7.0f);
        w.F32(90.0f);
        w.EndBlock();
    }

    bool ReadFlare(ChunkFileWriter& w, eLensFlare* flare, bool* inStep)
    {
        w.BeginBlock(7);
        w.U32(0x600DF00Du);
        w.EndBlock();
        cFile file;
        Open(w, &file);
        const bool ok = flare->Read(file, nullptr);
        cReadBlock marker(file, 7);
        unsigned int word = 0;
        *inStep = marker.GetVersion() == 7 && file.Read(word) && word == 0x600DF00Du;
        return ok;
    }
};

} // namespace

TEST_F(LensFlareRead, BlocksOfFlaresAndElements)
{
    ChunkFileWriter w;
    w.Header();
    w.BeginBlock(3);
    WriteObjectPart(w, "Sun flare");
    w.U32(4);
    Element(w, 2, 1, -1.0f);
    w.NoObject();
    // An object of another class where an element belongs: read, then dropped.
    w.BeginObject(75, 1);
    w.BeginBlock(4);
    WriteObjectPart(w, "Lamp");
    w.F32(1.0f);
    w.U32(0);
    w.Zeros(48);
    w.EndBlock();
    w.EndBlock();
    Element(w, 2, 0, 2.0f);
    w.U32(0x0000FF00u);
    w.EndBlock();

    eLensFlare flare(nullptr);
    bool inStep = false;
    ASSERT_TRUE(ReadFlare(w, &flare, &inStep));
    EXPECT_TRUE(inStep);
    EXPECT_STREQ(flare.GetName().Get(), "Sun flare");
    EXPECT_EQ(flare.m_nOcclusionMask, 0x0000FF00u);
    ASSERT_EQ(flare.m_sprites.GetSize(), 4);
    EXPECT_EQ(flare.m_sprites[1], nullptr);
    EXPECT_EQ(flare.m_sprites[2], nullptr);
    const eLensFlareSprite* e = flare.m_sprites[0];
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetOwner(), &flare);
    EXPECT_EQ(e->m_nFlags, 1u);
    EXPECT_TRUE(e->m_sprite.IsNull());
    EXPECT_EQ(e->m_fPositionFactor, -1.0f);
    EXPECT_EQ(e->m_fScale, 1.5f);
    EXPECT_EQ(e->m_fSpare, 7.0f);
    EXPECT_EQ(e->m_fRotationRange, 90.0f);
    ASSERT_NE(flare.m_sprites[3], nullptr);
    EXPECT_EQ(flare.m_sprites[3]->m_fPositionFactor, 2.0f);

    // A deep copy: elements of its own, owned by the copy.
    eLensFlare copy(nullptr);
    copy.AssignCopy(&flare);
    EXPECT_EQ(copy.m_nOcclusionMask, 0x0000FF00u);
    ASSERT_EQ(copy.m_sprites.GetSize(), 4);
    ASSERT_NE(copy.m_sprites[0], nullptr);
    EXPECT_NE(copy.m_sprites[0], flare.m_sprites[0]);
    EXPECT_EQ(copy.m_sprites[0]->GetOwner(), &copy);
    EXPECT_EQ(copy.m_sprites[0]->m_fSpare, 7.0f);
    EXPECT_EQ(copy.m_sprites[1], nullptr);

    // A flare of another version fails in step; an element of another version costs only itself.
    const struct
    {
        const char* what;
        uint32_t flareVersion;
        uint32_t elementVersion;
    } bad[] = {{"flare version 2", 2, 2}, {"flare version 4", 4, 2}, {"element version 1", 3, 1}, {"element 3", 3, 3}};
    for (const auto& c : bad) {
        ChunkFileWriter b;
        b.Header();
        b.BeginBlock(c.flareVersion);
        WriteObjectPart(b, "Bad");
        b.U32(1);
        Element(b, c.elementVersion, 0, 1.0f);
        b.U32(5);
        b.EndBlock();
        eLensFlare failed(nullptr);
        const bool flareRead = c.flareVersion == 3;
        EXPECT_EQ(ReadFlare(b, &failed, &inStep), flareRead) << c.what;
        EXPECT_TRUE(inStep) << c.what;
        EXPECT_EQ(failed.m_nOcclusionMask, flareRead ? 5u : 0xFFFFFFFFu) << c.what;
    }
}

TEST(eLensFlare, VisitsItselfItsElementsAndTheirSprites)
{
    eLensFlare flare(nullptr);
    eSprite sprite(nullptr);
    ASSERT_TRUE(cManager::Add(&sprite));
    flare.m_sprites.SetSize(2);
    eLensFlareSprite* element = new eLensFlareSprite(&flare);
    element->m_sprite = cHandleT<eSprite>(cHandle(&sprite));
    flare.m_sprites[1] = element;
    struct Pair
    {
        cBase* referrer;
        cBase* object;
    };
    std::vector<Pair> pairs;
    flare.VisitReferences(
        0, nullptr,
        [](cBase* r, cBase* o, void* c) {
            static_cast<std::vector<Pair>*>(c)->push_back({r, o});
        },
        &pairs, 0);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0].object, &flare);
    EXPECT_EQ(pairs[1].referrer, &flare);
    EXPECT_EQ(pairs[1].object, element);
    EXPECT_EQ(pairs[2].referrer, element);
    EXPECT_EQ(pairs[2].object, &sprite);
    cManager::Remove(&sprite);
}
