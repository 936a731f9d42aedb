// Walking characters: the configuration and template blocks, the state list and its accessors, the contact
// classification, shape changes, and whole frames on a heightmap: standing, walking up a slope, falling, sliding,
// direct placement and the heading kept upright.

#include "core/files/cReadBlock.h"
#include "core/objects/cManager.h"
#include "engine/collision/handlers/eContactCollector.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/collision/surface/eSurfaceSet.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/physics/bodies/eBroadphase.h"
#include "engine/physics/bodies/eCollisionPair.h"
#include "engine/physics/controllers/eBipedController.h"
#include "engine/physics/controllers/eBipedControllerTemplate.h"
#include "engine/physics/controllers/eRigidBodyController.h"
#include "engine/physics/tests/PhysicsTestSupport.h"
#include "engine/world/static/eHeightmap.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "math/mMath.h"
#include "tools/testsupport/HeightmapFill.h"
#include "tools/testsupport/PhysicsWriter.h"

#include <cmath>
#include <functional>
#include <vector>

namespace {

mVec3 V(float x, float y, float z)
{
    mVec3 v(x, y, z);
    v.w = 0.0f;
    return v;
}

// A unit normal at an elevation (degrees above the horizontal), facing along +y when level.
mVec3 AtElevation(float degrees)
{
    const float e = degrees * mDEG_TO_RAD;
    return V(0.0f, std::cos(e), std::sin(e));
}

const cTimeValue kFrame(10); // 1/60 s

// ---- Blocks ----

void WriteConfig(snowtools::ChunkFileWriter& w, uint32_t version, const char* name, uint32_t mask, float mass)
{
    w.BeginBlock(version);
    snowtools::WritePhysicsNameBlock(w, name);
    if (version == 2 || version == 3) {
        w.U32(mask);
    }
    if (version == 3 || version == 4) {
        w.F32(mass);
    }
    w.EndBlock();
}

void WriteTemplate(snowtools::ChunkFileWriter& w, uint32_t version, float gravityScale, float maxSlope)
{
    w.BeginBlock(version);
    snowtools::PhysicsTemplateData base;
    base.mask = 1;
    snowtools::WritePhysicsControllerTemplate(w, base);
    w.F32(gravityScale);
    w.F32(maxSlope);
    w.EndBlock();
}

} // namespace

TEST_F(PhysicsDataTest, BipedConfigurationBlocksOfEveryVersion)
{
    const struct
    {
        uint32_t version;
        bool ok;
        float mass;
        unsigned int templateMask;
    } cases[] = {
        // Version 2: a mask, no mass; the mask moves into the template.
        {2, true, 1.0f, 6},
        {3, true, 2.5f, 6},
        // Version 4 carries no mask.
        {4, true, 2.5f, 1},
        {1, false, 1.0f, 1},
        {5, false, 1.0f, 1},
    };
    for (const auto& c : cases) {
        snowtools::ChunkFileWriter w;
        w.Header();
        WriteConfig(w, c.version, "Stand", 6, 2.5f);
        w.U32(kMarker);
        eBipedControllerTemplate tmpl(nullptr);
        eBipedControllerConfig config(&tmpl);
        EXPECT_EQ(ReadFrom(w, &config), c.ok) << c.version;
        EXPECT_EQ(config.m_fMass, c.mass) << c.version;
        EXPECT_EQ(tmpl.m_nCollisionMask, c.templateMask) << c.version;
        cName stand;
        stand.SetText("Stand");
        EXPECT_EQ(config.GetName() == stand, c.ok) << c.version;
    }
    // A template whose mask was already set keeps it.
    snowtools::ChunkFileWriter w;
    w.Header();
    WriteConfig(w, 3, "Stand", 6, 2.5f);
    w.U32(kMarker);
    eBipedControllerTemplate tmpl(nullptr);
    tmpl.m_nCollisionMask = 8;
    eBipedControllerConfig config(&tmpl);
    EXPECT_TRUE(ReadFrom(w, &config));
    EXPECT_EQ(tmpl.m_nCollisionMask, 8u);
    // A block longer than its fields ends at its own end.
    snowtools::ChunkFileWriter longBlock;
    longBlock.Header();
    longBlock.BeginBlock(4);
    snowtools::WritePhysicsNameBlock(longBlock, "Long");
    longBlock.F32(3.0f);
    longBlock.U32(0xDEADBEEF);
    longBlock.EndBlock();
    longBlock.U32(kMarker);
    eBipedControllerConfig longer(nullptr);
    EXPECT_TRUE(ReadFrom(longBlock, &longer));
    EXPECT_EQ(longer.m_fMass, 3.0f);
    // A block that ends before its mass changes nothing.
    snowtools::ChunkFileWriter shortBlock;
    shortBlock.Header();
    shortBlock.BeginBlock(4);
    snowtools::WritePhysicsNameBlock(shortBlock, "Short");
    shortBlock.EndBlock();
    shortBlock.U32(kMarker);
    eBipedControllerConfig untouched(nullptr);
    EXPECT_FALSE(ReadFrom(shortBlock, &untouched));
    EXPECT_TRUE(untouched.GetName().IsEmpty());
    EXPECT_EQ(untouched.m_fMass, 1.0f);
}

TEST_F(PhysicsDataTest, BipedTemplateBlocksThreeAndFourReadTheSameFields)
{
    for (const uint32_t version : {3u, 4u, 2u, 5u}) {
        snowtools::ChunkFileWriter w;
        w.Header();
        WriteTemplate(w, version, 2.0f, 35.0f);
        w.U32(kMarker);
        eBipedControllerTemplate tmpl(nullptr);
        const bool ok = version == 3 || version == 4;
        EXPECT_EQ(ReadFrom(w, &tmpl), ok) << version;
        EXPECT_EQ(tmpl.m_fGravityScale, ok ? 2.0f : 1.0f) << version;
        EXPECT_EQ(tmpl.m_fMaxSlope, ok ? 35.0f : 50.0f) << version;
    }
    eBipedControllerTemplate tmpl(nullptr);
    EXPECT_EQ(tmpl.GetInstanceType(), eBipedController::Type());
    EXPECT_EQ(eBipedController::Type()->GetParentType(), ePhysicsController::Type());
}

namespace {

// A character model with a standing and a crouching sphere, a template that also names a collider the model
// lacks, and terrain made of heightmaps in the geometry world.
class BipedTest : public PhysicsWorldTest
{
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        eDynamicModel::InstallColliderAccess();
        m_surface = NewSurface(0);
        m_mesh = new (&m_pool) eDynamicMesh(nullptr);
        m_mesh->SetGUID(cGUID(0xB1u, 70));
        cManager::Add(m_mesh);
        m_mesh->m_fRadius = 1.0f;
        m_mesh->m_nodes.SetSize(1, eDynamicMeshNode{});
        m_mesh->m_nodes[0].m_localFrame = mOCS::Identity();
        m_mesh->m_nodes[0].m_nParent = -1;
        m_mesh->m_collisionShapes.SetSize(2);
        const char* names[] = {"Stand", "Crouch"};
        const float radii[] = {0.5f, 0.25f};
        for (int i = 0; i < 2; ++i) {
            auto* ball = new (&m_pool) eSphereShape(m_mesh);
            ball->m_name.SetText(names[i]);
            ball->SetRadius(radii[i]);
            ball->m_localFrame = mOCS::Identity();
            m_mesh->m_collisionShapes[i] = ball;
        }
        m_biped = new (&m_pool) eBipedControllerTemplate(nullptr);
        for (const char* name : {"Stand", "Crouch", "Missing"}) {
            const int n = m_biped->GetConfigCount();
            m_biped->m_configs.SetSize(n + 1);
            auto* config = new (&m_pool) eBipedControllerConfig(m_biped);
            config->m_name.SetText(name);
            m_biped->m_configs[n] = config;
        }
        m_biped->m_nCollisionMask = 3;
        m_modelTemplate = new (&m_pool) eDynamicModelTemplate(nullptr);
        m_modelTemplate->m_mesh = cHandleT<eDynamicMesh>(m_mesh);
        m_modelTemplate->m_physicsControllerTemplates.SetSize(1);
        m_modelTemplate->m_physicsControllerTemplates[0] = m_biped;
        m_modelTemplate->Reset(&m_pool, false);
        m_character = new (&m_pool) eDynamicModel(nullptr);
        m_character->m_pTemplate = m_modelTemplate;
        m_character->Reset(&m_pool, true);
        m_character->m_pWorld = &m_geomWorld;
        ASSERT_TRUE(m_character->SetPhysicsController(eBipedController::Type()));
        m_controller = static_cast<eBipedController*>(m_character->GetCurrentPhysicsController());
        ASSERT_NE(m_controller, nullptr);
    }

    void TearDown() override
    {
        for (auto it = m_geoms.rbegin(); it != m_geoms.rend(); ++it) {
            delete *it;
        }
        for (auto it = m_resources.rbegin(); it != m_resources.rend(); ++it) {
            delete *it;
        }
        m_character->m_pWorld = nullptr;
        delete m_character;
        delete m_modelTemplate;
        cManager::Remove(m_mesh);
        delete m_mesh;
        PhysicsWorldTest::TearDown();
    }

    tSurface* NewSurface(unsigned int flags)
    {
        auto* surface = new tSurface(nullptr);
        cManager::Add(surface);
        surface->m_nFlags = flags;
        surface->m_nCollisionMask = 1;
        m_resources.push_back(surface);
        return surface;
    }

    // A collidable 8 x 8-tile heightmap of spacing 1 (x and y from -16 to 16) on the world's own list.
    eHeightmap* Terrain(const std::function<float(float, float)>& height, tSurface* surface)
    {
        constexpr int n = 8;
        auto* t = new eHeightmapTemplate(nullptr);
        cManager::Add(t);
        m_resources.push_back(t);
        t->m_nTilesPerRow = n;
        t->m_fSpacing = 1.0f;
        t->m_tiles.SetSize(n * n, eHeightmapTile());
        t->m_pCollision = new eHeightmapShape(t);
        eHeightmapShape* shape = t->m_pCollision;
        shape->m_template = t->GetHandle();
        tHeightRange range;
        FillHeightmapHeights(t, shape, height, &range, cHandle(surface));
        const float lo = range.lo;
        const float hi = range.hi;
        auto* heightmap = new eHeightmap(nullptr);
        heightmap->m_pTemplate = t;
        heightmap->m_localToWorld = mOCS::Identity();
        heightmap->m_fRadius = 30.0f + (hi - lo);
        heightmap->m_nGeomFlags |= eGeom::kGeomCollidable;
        heightmap->m_pWorld = &m_geomWorld;
        eGeom::AppendToList(m_geomWorld.m_pUnplacedGeom, heightmap);
        m_geoms.push_back(heightmap);
        return heightmap;
    }

    // A plain dynamic model (no physics controller) on the world's list whose one collider is a sphere of the
    // radius at the frame, on the surface: a platform or a wall the character meets.
    eDynamicModel* Ball(float radius, const mOCS& frame, tSurface* surface)
    {
        auto* mesh = new eDynamicMesh(nullptr);
        mesh->SetGUID(cGUID(0xB2u, static_cast<unsigned int>(70 + m_geoms.size())));
        cManager::Add(mesh);
        m_resources.push_back(mesh);
        mesh->m_fRadius = radius;
        mesh->m_nodes.SetSize(1, eDynamicMeshNode{});
        mesh->m_nodes[0].m_localFrame = mOCS::Identity();
        mesh->m_nodes[0].m_nParent = -1;
        mesh->m_collisionShapes.SetSize(1);
        auto* ball = new eSphereShape(mesh);
        ball->m_name.SetText("Deck");
        ball->SetRadius(radius);
        ball->m_localFrame = mOCS::Identity();
        mesh->m_collisionShapes[0] = ball;
        auto* set = new eSurfaceSet(nullptr);
        cManager::Add(set);
        m_resources.push_back(set);
        set->m_surfaces.SetSize(1, cHandleT<eSurface>());
        set->m_surfaces[0] = cHandleT<eSurface>(surface);
        auto* modelTemplate = new eDynamicModelTemplate(nullptr);
        modelTemplate->m_mesh = cHandleT<eDynamicMesh>(mesh);
        modelTemplate->Reset(&m_pool, false);
        m_resources.push_back(modelTemplate);
        auto* model = new eDynamicModel(nullptr);
        model->m_pTemplate = modelTemplate;
        model->Reset(&m_pool, true);
        model->m_surfaceSet = cHandleT<eSurfaceSet>(set);
        model->m_localToWorld = frame;
        model->m_fRadius = radius + 1.0f;
        model->m_nGeomFlags |= eGeom::kGeomCollidable;
        model->m_pWorld = &m_geomWorld;
        model->m_colliders[0].m_localToWorld = frame;
        eGeom::AppendToList(m_geomWorld.m_pUnplacedGeom, model);
        m_geoms.push_back(model);
        return model;
    }

    eRigidBodyState* Body() { return m_controller->GetCurrentState()->m_pBody; }

    // The current body placed at a point, as the model would place it.
    void Place(const mVec3& at)
    {
        eRigidBodyState* body = Body();
        body->m_localToWorld = mOCS::Identity();
        body->m_localToWorld.origin.Set(at.x, at.y, at.z);
        body->m_nFlags = static_cast<unsigned short>((body->m_nFlags | eRigidBodyState::kFlagPlaced) &
                                                     ~eRigidBodyState::kFlagPlacementPending);
        body->Update();
    }

    const mVec3& Position() { return Body()->GetPosition(); }

    eContact Contact(const mVec3& normal, const eSurface* surface, const cBase* owner = nullptr)
    {
        eContact c{};
        c.normal = normal;
        c.point = V(0, 0, 0);
        c.surface = surface;
        c.owner = owner;
        c.geom = nullptr;
        c.subObject = 0;
        return c;
    }

    tSurface* m_surface = nullptr;
    eDynamicMesh* m_mesh = nullptr;
    eBipedControllerTemplate* m_biped = nullptr;
    eDynamicModelTemplate* m_modelTemplate = nullptr;
    eDynamicModel* m_character = nullptr;
    eBipedController* m_controller = nullptr;
    std::vector<cBase*> m_geoms;
    std::vector<cBase*> m_resources;
};

} // namespace

TEST_F(BipedTest, ResetFindsTheCollidersByNameAndActivationJoinsTheRing)
{
    ASSERT_EQ(m_controller->m_states.GetSize(), 3);
    EXPECT_EQ(m_controller->m_states[0].m_pBody, &m_character->m_colliders[0]);
    EXPECT_EQ(m_controller->m_states[1].m_pBody, &m_character->m_colliders[1]);
    EXPECT_EQ(m_controller->m_states[2].m_pBody, nullptr) << "the model has no such collider";
    EXPECT_EQ(m_controller->m_fMaxSlope, 50.0f);
    EXPECT_EQ(m_controller->GetCollisionMask(), 3u);
    EXPECT_EQ(m_character->m_colliders[1].m_nCollisionMask, 3u);
    EXPECT_EQ(m_pWorld->m_pFirstBiped, m_controller);
    EXPECT_EQ(Body()->m_pController, m_controller);
    EXPECT_TRUE(Body()->HasFlags(eRigidBodyState::kFlagCharacter));
    EXPECT_FALSE(Body()->HasFlags(eRigidBodyState::kFlagAsleep));
    EXPECT_EQ(m_controller->GetColliderHeight(), 0.5f);
    float invMass = 0.0f;
    mVec3 invInertia;
    m_controller->GetInvMass(0, &invMass, &invInertia);
    EXPECT_EQ(invMass, 1.0f);
    // An impulse goes into the velocity unscaled, whatever the mass.
    const_cast<eBipedControllerConfig*>(m_controller->m_states[0].m_pConfig)->m_fMass = 2.0f;
    m_controller->ApplyImpulse(0, V(1, 2, 3), V(9, 9, 9));
    mVec3 linear;
    mVec3 angular;
    m_controller->GetVelocity(0, &linear, &angular);
    EXPECT_EQ(linear.y, 2.0f);
    EXPECT_EQ(angular.x, 0.0f);

    m_controller->SetCollisionMask(5);
    EXPECT_EQ(m_character->m_colliders[0].m_nCollisionMask, 5u);
    EXPECT_EQ(m_character->m_colliders[1].m_nCollisionMask, 5u);

    m_controller->Deactivate(m_character);
    EXPECT_EQ(m_pWorld->m_pFirstBiped, nullptr);
    EXPECT_NE(Body()->m_pController, m_controller);
}

TEST_F(BipedTest, ActivationMovesThePairsOfItsWokenBodyWithSleepingBodiesToTheAwakeRing)
{
    m_controller->Deactivate(m_character);
    eRigidBodyState* body = Body();
    body->m_nFlags |= eRigidBodyState::kFlagAsleep;
    // A sleeping box beside the character, paired while both slept.
    eRigidBodyState* box = NewBody(V(1, 0, 0));
    box->m_nFlags = eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagAsleep;
    eCollisionPair pair;
    pair.m_pBodyA = body;
    pair.m_pBodyB = box;
    pair.m_pNextA = pair.m_pPrevA = &pair;
    pair.m_pNextB = pair.m_pPrevB = &pair;
    body->m_pFirstPair = &pair;
    box->m_pFirstPair = &pair;
    eBroadphase& broadphase = m_pWorld->m_broadphase;
    broadphase.LinkPair(&pair);
    ASSERT_EQ(broadphase.m_pFirstSleepingPair, &pair);

    // Awake, the character's pairs are collided, and its pushes reach the box.
    m_controller->Activate(m_character);
    EXPECT_FALSE(body->HasFlags(eRigidBodyState::kFlagAsleep));
    EXPECT_EQ(pair.m_nFlags & eCollisionPair::kFlagSleepingRing, 0);
    EXPECT_EQ(broadphase.m_pFirstAwakePair, &pair);
    EXPECT_EQ(broadphase.m_pFirstSleepingPair, nullptr);

    broadphase.UnlinkPair(&pair);
    body->m_pFirstPair = nullptr;
    box->m_pFirstPair = nullptr;
}

TEST_F(BipedTest, AnEntryWithoutABodyIsInert)
{
    eBipedController inert(nullptr);
    mOCS frame;
    inert.GetLocalToWorld(0, &frame);
    EXPECT_EQ(frame.origin.x, 0.0f);
    EXPECT_EQ(frame.right.x, 1.0f);
    EXPECT_EQ(inert.GetColliderHeight(), 0.0f);
    EXPECT_FALSE(inert.IsOnGround());
    inert.Activate(m_character);
    EXPECT_EQ(inert.m_pNext, nullptr);
    inert.Update(kFrame, 9.8f);

    m_controller->m_nShapeIndex = 2;
    EXPECT_EQ(m_controller->GetCurrentState(), nullptr);
    EXPECT_EQ(m_controller->GetColliderHeight(), 0.0f);
    m_controller->m_nShapeIndex = 0;
}

TEST_F(BipedTest, ShapeChangesNeedAnEntryWithABody)
{
    Place(V(0, 0, 5));
    m_character->m_colliders[1].m_localToWorld.origin.Set(1, 1, 1);
    // The entry count and the entry without a body are refused and change nothing.
    EXPECT_FALSE(m_controller->ChangeShape(3, V(0, 0, 0)));
    EXPECT_FALSE(m_controller->ChangeShape(2, V(0, 0, 0)));
    EXPECT_EQ(m_controller->m_nShapeIndex, 0);
    EXPECT_EQ(m_character->m_colliders[0].m_pController, m_controller);
    // A body switch starts from the new body's own place, moved by the offset.
    EXPECT_TRUE(m_controller->ChangeShape(1, V(0, 0, 2)));
    EXPECT_EQ(m_controller->m_nShapeIndex, 1);
    EXPECT_EQ(m_character->m_colliders[1].m_pController, m_controller);
    EXPECT_NE(m_character->m_colliders[0].m_pController, m_controller);
    EXPECT_EQ(m_character->m_colliders[1].GetPosition().z, 3.0f);
    // The current index again: released, taken again, moved.
    EXPECT_TRUE(m_controller->ChangeShape(1, V(0, 0, 1)));
    EXPECT_EQ(m_character->m_colliders[1].GetPosition().z, 4.0f);
}

TEST_F(BipedTest, ContactsAreGroundSteepOrWallsByTheirElevation)
{
    const struct
    {
        float elevation;
        bool ground;
        bool steep;
    } cases[] = {
        {90.0f, true, false}, {40.0f, true, false},  {39.0f, false, true}, {5.0f, false, true},   {4.9f, false, false},
        {0.0f, false, false}, {-4.9f, false, false}, {-5.0f, false, true}, {-90.0f, false, true},
    };
    const cBase* owner = m_surface;
    for (const auto& c : cases) {
        m_controller->m_pGround = nullptr;
        m_controller->m_bSteepContact = false;
        eContact contact = Contact(AtElevation(c.elevation), m_surface, owner);
        contact.geom = m_character;
        m_controller->ProcessContact(nullptr, &contact, 1);
        EXPECT_EQ(m_controller->m_pGround != nullptr, c.ground) << c.elevation;
        EXPECT_EQ(m_controller->m_bSteepContact, c.steep) << c.elevation;
    }
    // A non-solid surface classifies nothing but is still saved.
    tSurface* ghost = NewSurface(eSurface::kNonSolid);
    m_controller->m_pGround = nullptr;
    m_controller->m_savedContacts.m_nCount = 0;
    eContact contact = Contact(AtElevation(90.0f), ghost, owner);
    contact.geom = m_character;
    m_controller->ProcessContact(nullptr, &contact, 1);
    m_controller->ProcessGroundOnlyContact(nullptr, &contact, 1);
    EXPECT_EQ(m_controller->m_pGround, nullptr);
    EXPECT_EQ(m_controller->m_savedContacts.m_nCount, 1);
}

TEST_F(BipedTest, ConveyorsSlideSurfacesAndSavedContacts)
{
    tSurface* belt = NewSurface(eSurface::kConveyor);
    belt->m_fConveyorSpeed = 2.0f;
    const struct
    {
        float heading;
        mVec3 velocity;
    } cases[] = {{0.0f, V(0, 2, 0)}, {90.0f, V(-2, 0, 0)}};
    for (const auto& c : cases) {
        belt->m_fConveyorHeading = c.heading;
        eContact contact = Contact(AtElevation(90.0f), belt);
        m_controller->ProcessGroundOnlyContact(nullptr, &contact, 1);
        EXPECT_NEAR(m_controller->m_surfaceVelocity.x, c.velocity.x, 1e-5f) << c.heading;
        EXPECT_NEAR(m_controller->m_surfaceVelocity.y, c.velocity.y, 1e-5f) << c.heading;
        EXPECT_EQ(m_controller->m_surfaceVelocity.z, 0.0f);
    }
    // The probe's callback never sets the slide flags; the full one does.
    tSurface* ice = NewSurface(eSurface::kSlide);
    eContact slide = Contact(AtElevation(60.0f), ice);
    m_controller->ProcessGroundOnlyContact(nullptr, &slide, 1);
    EXPECT_FALSE(m_controller->m_bOnSlideSurface);
    m_controller->ProcessContact(nullptr, &slide, 1);
    EXPECT_TRUE(m_controller->m_bOnSlideSurface);
    EXPECT_EQ(m_controller->m_pSlideSurface, ice);

    // One record per object and surface, at most eight.
    m_controller->m_savedContacts.m_nCount = 0;
    std::vector<eContact> contacts;
    std::vector<tSurface*> surfaces;
    for (int i = 0; i < 9; ++i) {
        surfaces.push_back(NewSurface(0));
        contacts.push_back(Contact(AtElevation(90.0f), surfaces.back(), m_surface));
        contacts.push_back(Contact(AtElevation(80.0f), surfaces.back(), m_surface));
    }
    m_controller->CollectContact(nullptr, contacts.data(), static_cast<int>(contacts.size()));
    EXPECT_EQ(m_controller->m_savedContacts.m_nCount, 8);
    EXPECT_EQ(m_controller->m_savedContacts.m_contacts[7].surface, surfaces[7]);
}

TEST_F(BipedTest, WallWalkingGathersNormalsAndSwitchingItOffRestoresGravity)
{
    m_controller->EnableWallWalk(true);
    m_controller->m_downDirection.Set(1, 0, 0);
    m_controller->EnableWallWalk(true);
    EXPECT_EQ(m_controller->m_downDirection.x, 1.0f) << "switching on keeps the direction";
    m_controller->m_wallNormalSum.Set(0, 0, 0);
    tSurface* plain = NewSurface(eSurface::kNoWallWalk);
    eContact contacts[] = {Contact(V(1, 0, 0), m_surface), Contact(V(0, 1, 0), plain)};
    m_controller->ProcessContact(nullptr, contacts, 2);
    EXPECT_EQ(m_controller->m_wallNormalSum.x, 1.0f);
    EXPECT_EQ(m_controller->m_wallNormalSum.y, 0.0f) << "a no-wall-walk surface does not turn it";
    m_controller->EnableWallWalk(false);
    EXPECT_EQ(m_controller->m_downDirection.x, 0.0f);
    EXPECT_EQ(m_controller->m_downDirection.z, -1.0f);
}

TEST_F(BipedTest, GroundAndFallingUseTheirOwnGaps)
{
    const struct
    {
        bool ground;
        float gap;
        float fall;
        bool steep;
        bool onGround;
        bool falling;
    } cases[] = {
        {true, 0.0f, 1.0f, false, true, false},
        // Hovering 0.0015: neither on the ground nor falling.
        {true, 0.0015f, 1.0f, false, false, false},
        {true, 0.0025f, 1.0f, false, false, true},
        {false, 0.0f, 1.0f, false, false, true},
        {false, 0.0f, 1.0f, true, false, false},
        {false, 0.0f, 0.0f, false, false, false},
    };
    for (const auto& c : cases) {
        m_controller->m_pGround = c.ground ? m_character : nullptr;
        m_controller->m_fGroundGap = c.gap;
        m_controller->m_fFallSpeed = c.fall;
        m_controller->m_bSteepContact = c.steep;
        m_controller->m_nShapeIndex = 0;
        // The character's own model counts as another character here: make the ground a plain model.
        m_character->m_nCurrentPhysicsController = -1;
        EXPECT_EQ(m_controller->IsOnGround(), c.onGround) << c.gap << " " << c.ground;
        EXPECT_EQ(m_controller->IsFalling(), c.falling) << c.gap << " " << c.ground;
        m_character->m_nCurrentPhysicsController = 0;
    }
    // Standing on another character is not standing on ground.
    m_controller->m_pGround = m_character;
    m_controller->m_fGroundGap = 0.0f;
    EXPECT_FALSE(m_controller->IsOnGround());
}

TEST_F(BipedTest, ACopyStartsOutsideTheRing)
{
    auto* copy = new (&m_pool) eBipedController(nullptr);
    m_controller->m_fFallSpeed = 3.0f;
    m_controller->m_savedContacts.m_nCount = 2;
    copy->AssignCopy(m_controller);
    EXPECT_EQ(copy->m_fFallSpeed, 3.0f);
    EXPECT_EQ(copy->m_savedContacts.m_nCount, 2);
    ASSERT_EQ(copy->m_states.GetSize(), 3);
    EXPECT_EQ(copy->m_states[0].m_pBody, m_controller->m_states[0].m_pBody);
    EXPECT_EQ(copy->m_pNext, nullptr);
    EXPECT_EQ(copy->m_pPrev, nullptr);
    // Destroying the copy leaves the source and the ring alone.
    delete copy;
    EXPECT_EQ(m_pWorld->m_pFirstBiped, m_controller);
    EXPECT_EQ(m_controller->m_pNext, m_controller);
}

TEST_F(BipedTest, ACopiedCharacterMovesItsOwnBodies)
{
    // A simulated controller beside the biped, driving the second collider.
    auto* simulated = new (&m_pool) eRigidBodyController(m_character);
    simulated->m_pModel = m_character;
    simulated->m_states.SetSize(1, eSimulatedState{});
    simulated->m_states[0].m_pBody = &m_character->m_colliders[1];
    m_character->m_physicsControllers.SetSize(2);
    m_character->m_physicsControllers[1] = simulated;
    auto* copy = new (&m_pool) eDynamicModel(nullptr);
    copy->AssignCopy(m_character);
    auto* biped = dcast<eBipedController*>(copy->GetCurrentPhysicsController());
    ASSERT_NE(biped, nullptr);
    ASSERT_NE(biped, m_controller);
    ASSERT_EQ(biped->m_states.GetSize(), 3);
    EXPECT_EQ(biped->m_states[0].m_pBody, &copy->m_colliders[0]);
    EXPECT_EQ(biped->m_states[1].m_pBody, &copy->m_colliders[1]);
    EXPECT_EQ(biped->m_states[2].m_pBody, nullptr) << "the model has no collider of that name";
    auto* copiedSimulated = dcast<eRigidBodyController*>(copy->m_physicsControllers[1]);
    ASSERT_NE(copiedSimulated, nullptr);
    EXPECT_EQ(copiedSimulated->m_states[0].m_pBody, &copy->m_colliders[1]);
    // Moving the copy leaves the source where it is.
    mVec3 before;
    m_controller->GetPosition(0, &before);
    biped->SetPosition(0, V(before.x + 5.0f, before.y, before.z));
    mVec3 after;
    m_controller->GetPosition(0, &after);
    EXPECT_EQ(after.x, before.x);
    // The copy outlives its source's bodies.
    auto* second = new (&m_pool) eDynamicModel(nullptr);
    second->AssignCopy(copy);
    delete copy;
    auto* secondBiped = dcast<eBipedController*>(second->GetCurrentPhysicsController());
    ASSERT_NE(secondBiped, nullptr);
    mVec3 position;
    secondBiped->GetPosition(0, &position);
    EXPECT_EQ(position.x, before.x + 5.0f);
    delete second;
}

TEST_F(BipedTest, StandingOnFlatGroundTheFallSpeedIsTheDropOverTheFrame)
{
    Terrain([](float, float) { return 0.0f; }, m_surface);
    // Falling at 1 unit per second, 0.005 above the floor: the frame's fall of about 0.02 stops after 0.005.
    Place(V(0, 0, 0.505f));
    m_controller->m_fFallSpeed = 1.0f;
    m_controller->Update(kFrame, 9.8f);
    const float t = kFrame.GetSeconds();
    EXPECT_NEAR(Position().z, 0.5f, 1e-4f);
    EXPECT_NEAR(m_controller->m_fFallSpeed, 0.005f / t, 1e-4f / t);
    EXPECT_NE(m_controller->m_pGround, nullptr);
    EXPECT_TRUE(m_controller->IsOnGround());
    // Many frames later it still stands there.
    for (int i = 0; i < 120; ++i) {
        m_controller->Update(kFrame, 9.8f);
    }
    EXPECT_NEAR(Position().z, 0.5f, 1e-3f);
    EXPECT_TRUE(m_controller->IsOnGround());
    EXPECT_FALSE(m_controller->IsFalling());
    EXPECT_LT(m_controller->m_fFallSpeed, 0.1f);
}

TEST_F(BipedTest, ACharacterFallsWalksUpASlopeAndLandsOnTerrain)
{
    // Flat for x < 0, a 20-degree rise beyond.
    const float rise = std::tan(20.0f * mDEG_TO_RAD);
    Terrain([rise](float x, float) { return x < 0.0f ? 0.0f : x * rise; }, m_surface);
    Place(V(-8, 0, 3));
    float previous = 0.0f;
    int frames = 0;
    while (!m_controller->IsOnGround() && frames < 120) {
        m_controller->Update(kFrame, 9.8f);
        ++frames;
        if (!m_controller->IsOnGround()) {
            // In the air the fall speed only grows.
            EXPECT_TRUE(m_controller->IsFalling());
            EXPECT_GT(m_controller->m_fFallSpeed, previous);
            previous = m_controller->m_fFallSpeed;
        }
    }
    ASSERT_TRUE(m_controller->IsOnGround());
    EXPECT_NEAR(Position().z, 0.5f, 0.01f);
    // About √(2·2.5/9.8) s of falling.
    EXPECT_NEAR(frames, 43, 3);

    // Walk up the rise.
    m_controller->m_desiredVelocity = V(4, 0, 0);
    for (int i = 0; i < 150; ++i) {
        m_controller->Update(kFrame, 9.8f);
    }
    const mVec3 at = Position();
    EXPECT_GT(at.x, 1.0f);
    // On the slope, a sphere rests its radius away from the plane.
    EXPECT_NEAR(at.z, at.x * rise + 0.5f / std::cos(20.0f * mDEG_TO_RAD), 0.05f);
    EXPECT_TRUE(m_controller->IsOnGround() || m_controller->m_bHovering);
    EXPECT_NEAR(Body()->m_linearVelocity.x, 4.0f, 1e-4f);
}

TEST_F(BipedTest, OnASlideSurfaceTheCharacterMakesNoMoveOfItsOwnAndSlides)
{
    tSurface* ice = NewSurface(eSurface::kSlide);
    ice->m_fSlideMinSpeed = 5.0f;
    const float rise = std::tan(30.0f * mDEG_TO_RAD);
    Terrain([rise](float x, float) { return -x * rise; }, ice);
    const float start = 0.5f / std::cos(30.0f * mDEG_TO_RAD) + 0.0005f;
    Place(V(0, 0, start));
    m_controller->Update(kFrame, 9.8f);
    ASSERT_TRUE(m_controller->m_bOnSlideSurface);
    // Wanting to go sideways changes nothing: the slope takes the character down towards +x.
    m_controller->m_desiredVelocity = V(0, 5, 0);
    const float t = kFrame.GetSeconds();
    for (int i = 0; i < 30; ++i) {
        m_controller->Update(kFrame, 9.8f);
    }
    EXPECT_NEAR(Position().y, 0.0f, 1e-4f);
    EXPECT_GT(Position().x, 0.02f);
    EXPECT_LT(Position().z, start - 0.01f);
    EXPECT_TRUE(m_controller->m_bOnSlideSurface);
    // The fall speed the slide asks for each frame is at least the minimum speed.
    m_controller->m_fFallSpeed = 0.0f;
    m_controller->m_bOnSlideSurface = true;
    m_controller->m_pSlideSurface = ice;
    const mVec3 before = Position();
    m_controller->Update(kFrame, 9.8f);
    // At least 5·t per second for t: a fall long enough to move, which the slope turns downhill.
    EXPECT_GT(Position().x, before.x);
    EXPECT_LT(Position().z, before.z);
    EXPECT_EQ(Position().y, before.y);
    EXPECT_GT(5.0f * t * t, eBipedController::kMinSweep);
}

TEST_F(BipedTest, ASlideSurfaceUnloadedBetweenFramesIsNotReadAgain)
{
    // The character stood on a slide surface last frame; then the surface goes with what held it.
    auto* ice = new tSurface(nullptr);
    ASSERT_TRUE(cManager::Add(ice));
    ice->m_nFlags = eSurface::kSlide;
    ice->m_fSlideGravityScale = 100.0f;
    eContact contact = Contact(AtElevation(90.0f), ice);
    m_controller->ProcessContact(nullptr, &contact, 1);
    ASSERT_TRUE(m_controller->m_bOnSlideSurface);
    cManager::Remove(ice);
    delete ice;
    Place(V(0, 0, 5.0f));
    m_controller->m_fFallSpeed = 0.0f;
    m_controller->Update(kFrame, 9.8f);
    // Plain gravity, not the gone surface's scale.
    EXPECT_NEAR(m_controller->m_fFallSpeed, 9.8f * kFrame.GetSeconds(), 1e-3f);
    EXPECT_FALSE(m_controller->m_bOnSlideSurface);
    EXPECT_EQ(m_controller->m_pSlideSurface, nullptr);
}

TEST_F(BipedTest, DirectPlacementJumpsThroughTerrainWithoutFalling)
{
    Terrain([](float x, float) { return x > 1.0f && x < 2.0f ? 3.0f : 0.0f; }, m_surface);
    Place(V(0, 0, 0.5f));
    m_controller->m_fFallSpeed = 4.0f;
    m_controller->m_bDirectPlacement = true;
    m_controller->m_desiredVelocity = V(180, 0, 0);
    m_controller->m_desiredOrientation.SetH(30.0f);
    m_controller->Update(kFrame, 9.8f);
    EXPECT_NEAR(Position().x, 3.0f, 1e-5f);
    EXPECT_EQ(Position().z, 0.5f);
    EXPECT_EQ(m_controller->m_fFallSpeed, 0.0f);
    EXPECT_EQ(m_controller->m_pGround, nullptr);
    EXPECT_EQ(Body()->m_localToWorld.forward.x, m_controller->m_desiredOrientation.forward.x);
}

TEST_F(BipedTest, TheHeadingIsKeptUprightAndMinusOneEightyIsStoredAsOneEighty)
{
    Terrain([](float, float) { return 0.0f; }, m_surface);
    Place(V(0, 0, 0.5f));
    m_controller->m_desiredVelocity = V(1, 0, 0);
    // Facing -y exactly, tipped forward: only the heading survives.
    m_controller->m_desiredOrientation.right = V(-1, 0, 0);
    m_controller->m_desiredOrientation.forward = V(0.0f, -0.8f, -0.6f);
    m_controller->m_desiredOrientation.up = V(0.0f, -0.6f, 0.8f);
    m_controller->Update(kFrame, 9.8f);
    mBasis expected;
    expected.SetH(180.0f);
    const mBasis& basis = Body()->m_localToWorld;
    EXPECT_EQ(basis.forward.x, expected.forward.x);
    EXPECT_EQ(basis.forward.y, expected.forward.y);
    EXPECT_EQ(basis.up.z, 1.0f);
    EXPECT_EQ(basis.right.z, 0.0f);
}

TEST_F(BipedTest, AFrameOfNoTimeKeepsTheFallSpeedAndVelocity)
{
    Terrain([](float, float) { return 0.0f; }, m_surface);
    Place(V(0, 0, 2));
    m_controller->m_fFallSpeed = 3.0f;
    Body()->m_linearVelocity.Set(0, 0, -3);
    // Wall walking is what moves a character in a frame of no time: the ride and unembed sweeps do not
    // depend on it; here nothing moves and nothing may become infinite.
    m_controller->Update(cTimeValue(0), 9.8f);
    EXPECT_EQ(m_controller->m_fFallSpeed, 3.0f);
    EXPECT_EQ(Body()->m_linearVelocity.z, -3.0f);
    EXPECT_TRUE(std::isfinite(Position().z));
}

namespace {

mOCS At(float x, float y, float z, float heading = 0.0f)
{
    mOCS frame = mOCS::Identity();
    static_cast<mBasis&>(frame).SetH(heading);
    frame.origin.Set(x, y, z);
    return frame;
}

} // namespace

TEST_F(BipedTest, APlatformThatMovesAndTurnsCarriesTheCharacterAndItsHeading)
{
    // The deck is the top of a sphere of radius 50 about (0, 0, -50): nearly level where the character stands.
    eDynamicModel* platform = Ball(50.0f, At(0, 0, -50), m_surface);
    Place(V(2, 0, 0.5005f));
    // Settle until the fall sweep touches the deck: ground only found by the probe below is not ridden.
    for (int i = 0; i < 60 && (m_controller->m_pGround != platform || m_controller->m_bHovering); ++i) {
        m_controller->Update(kFrame, 9.8f);
    }
    ASSERT_EQ(m_controller->m_pGround, platform);
    ASSERT_FALSE(m_controller->m_bHovering);
    EXPECT_EQ(m_controller->m_nGroundColliderIndex, 0);
    const mVec3 before = Position();

    // The platform moves by (0.5, 0, 0) and turns 30 degrees about its centre's vertical.
    platform->m_colliders[0].m_localToWorld = At(0.5f, 0, -50, 30.0f);
    mVec3 move;
    mBasis turn;
    m_controller->GetGroundMovement(Body(), &move, &turn);
    const float c = std::cos(30.0f * mDEG_TO_RAD);
    const float s = std::sin(30.0f * mDEG_TO_RAD);
    // The point of the deck under the character: turned about the centre, then moved.
    const mVec3 carried = V(before.x * c - before.y * s + 0.5f, before.x * s + before.y * c, before.z);
    EXPECT_NEAR(move.x, carried.x - before.x, 1e-4f);
    EXPECT_NEAR(move.y, carried.y - before.y, 1e-4f);
    EXPECT_NEAR(move.z, 0.0f, 1e-4f);
    mBasis expected;
    expected.SetH(30.0f);
    EXPECT_NEAR(turn.right.x, expected.right.x, 1e-5f);
    EXPECT_NEAR(turn.right.y, expected.right.y, 1e-5f);
    EXPECT_NEAR(turn.forward.x, expected.forward.x, 1e-5f);
    EXPECT_NEAR(turn.up.z, 1.0f, 1e-5f);

    // The frame's ride sweep takes the character along; only the heading of the turn survives.
    m_controller->m_desiredOrientation.SetH(10.0f);
    m_controller->Update(kFrame, 9.8f);
    EXPECT_NEAR(Position().x, carried.x, 1e-3f);
    EXPECT_NEAR(Position().y, carried.y, 1e-3f);
    EXPECT_NEAR(Position().z, before.z, 2e-3f);
    EXPECT_EQ(m_controller->m_pGround, platform);
    mBasis heading;
    heading.SetH(40.0f);
    const mBasis& basis = Body()->m_localToWorld;
    EXPECT_NEAR(basis.forward.x, heading.forward.x, 1e-4f);
    EXPECT_NEAR(basis.forward.y, heading.forward.y, 1e-4f);
    EXPECT_EQ(basis.up.z, 1.0f);

    // Standing still on a still platform: no carry at all.
    const mVec3 settled = Position();
    m_controller->GetGroundMovement(Body(), &move, &turn);
    EXPECT_NEAR(move.x, 0.0f, 1e-5f);
    EXPECT_NEAR(move.y, 0.0f, 1e-5f);
    m_controller->Update(kFrame, 9.8f);
    EXPECT_NEAR(Position().x, settled.x, 1e-4f);
    EXPECT_NEAR(Position().y, settled.y, 1e-4f);
}

TEST_F(BipedTest, GroundThatCannotCarryGivesNoMovement)
{
    eDynamicModel* platform = Ball(50.0f, At(0, 0, -50), m_surface);
    Place(V(2, 0, 0.5005f));
    m_controller->Update(kFrame, 9.8f);
    ASSERT_EQ(m_controller->m_pGround, platform);
    platform->m_colliders[0].m_localToWorld = At(1, 0, -50, 45.0f);
    const struct
    {
        const char* what;
        int colliderIndex;
        float downZ;
        bool terrain;
    } cases[] = {
        // A collider index the model no longer has (its colliders changed since it was touched).
        {"stale index", 1, -1.0f, false},
        {"index -1", -1, -1.0f, false},
        // Walking on a ceiling: the ground does not carry.
        {"down points up", 0, 1.0f, false},
        // Terrain is not a dynamic model.
        {"terrain", 0, -1.0f, true},
    };
    eHeightmap* terrain = Terrain([](float, float) { return -60.0f; }, m_surface);
    for (const auto& c : cases) {
        m_controller->m_pGround = c.terrain ? static_cast<const eGeom*>(terrain) : platform;
        m_controller->m_nGroundColliderIndex = c.colliderIndex;
        m_controller->m_downDirection.Set(0, 0, c.downZ);
        mVec3 move = V(9, 9, 9);
        mBasis turn;
        turn.SetH(17.0f);
        m_controller->GetGroundMovement(Body(), &move, &turn);
        EXPECT_EQ(move.x, 0.0f) << c.what;
        EXPECT_EQ(move.y, 0.0f) << c.what;
        EXPECT_EQ(move.z, 0.0f) << c.what;
        EXPECT_EQ(turn.right.x, 1.0f) << c.what;
        EXPECT_EQ(turn.forward.y, 1.0f) << c.what;
    }
    // A whole frame with the stale index: the character stays where it stood while the platform moved away.
    m_controller->m_downDirection.Set(0, 0, -1);
    m_controller->m_pGround = platform;
    m_controller->m_nGroundColliderIndex = 1;
    m_controller->m_bHovering = false;
    const mVec3 before = Position();
    m_controller->Update(kFrame, 9.8f);
    EXPECT_NEAR(Position().x, before.x, 1e-4f);
    EXPECT_NEAR(Position().y, before.y, 1e-4f);
}

TEST_F(BipedTest, WallWalkingTurnsTheDownDirectionAgainstTheWallItFallsInto)
{
    // A wall facing +x: the side of a sphere of radius 50 whose nearest point is at x = -1.01, level with the
    // character. Nothing else is there.
    Ball(50.0f, At(-51.01f, 0, 5), m_surface);
    Place(V(0, 0, 5));
    m_controller->EnableWallWalk(true);
    // Falling down and towards the wall at 60 units per second: a frame's fall of 1 meets it after about 0.85.
    m_controller->m_downDirection.Set(-0.6f, 0.0f, -0.8f);
    m_controller->m_fFallSpeed = 60.0f;
    m_controller->Update(kFrame, 9.8f);
    const mVec3& down = m_controller->m_downDirection;
    EXPECT_NEAR(down.x, -1.0f, 0.02f);
    EXPECT_NEAR(down.y, 0.0f, 1e-5f);
    EXPECT_NEAR(std::sqrt(down.Dot(down)), 1.0f, 1e-5f);
    // It stopped against the wall: the two spheres touch.
    EXPECT_NEAR(Position().Distance(V(-51.01f, 0, 5)), 50.5f, 2e-3f);
    EXPECT_LT(Position().z, 5.0f);
    // Wall walking keeps the whole orientation; switching it off gives gravity back.
    m_controller->EnableWallWalk(false);
    EXPECT_EQ(m_controller->m_downDirection.z, -1.0f);
}

TEST_F(BipedTest, ANoMassConfigurationCannotBePushed)
{
    const struct
    {
        float mass;
        float inverse;
    } cases[] = {{0.0f, 0.0f}, {-0.0f, 0.0f}, {4.0f, 0.25f}, {1e-45f, 0.0f}};
    auto* config = const_cast<eBipedControllerConfig*>(m_controller->m_states[0].m_pConfig);
    for (const auto& c : cases) {
        config->m_fMass = c.mass;
        float invMass = -1.0f;
        mVec3 invInertia = V(9, 9, 9);
        m_controller->GetInvMass(0, &invMass, &invInertia);
        EXPECT_EQ(invMass, c.inverse) << c.mass;
        EXPECT_EQ(invInertia.x, 0.0f);
        EXPECT_EQ(invInertia.z, 0.0f);
    }
}
