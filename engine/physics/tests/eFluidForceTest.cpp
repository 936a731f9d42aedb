// Fluid forces on simulated bodies: buoyancy, drag and the push out through a sloped boundary, the rooms' fluids
// in the step, and a floating sphere coming to rest where its analytic cap holds its share of the volume.

#include "core/files/cReadBlock.h"
#include "engine/collision/shapes/eSphereShape.h"
#include "engine/physics/controllers/eRigidBodyController.h"
#include "engine/physics/tests/PhysicsTestSupport.h"
#include "engine/world/geometry/eBspTree.h"
#include "engine/world/scene/eFluidVolume.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomLinkMgr.h"
#include "tools/testsupport/PhysicsWriter.h"
#include "math/mMath.h"

#include <array>
#include <cmath>
#include <initializer_list>

namespace {

constexpr float kGravity = 9.8f;

mVec3 V(float x, float y, float z)
{
    mVec3 v(x, y, z);
    v.w = 0.0f;
    return v;
}

// A sphere of radius 1 and mass 2 of a rigid-body controller, in a room whose one fluid lies behind a plane.
class FluidTest : public PhysicsWorldTest
{
protected:
    void SetUp() override
    {
        PhysicsWorldTest::SetUp();
        ePhysics::SetGravity(kGravity);
        m_sphere.SetRadius(1.0f);
        m_sphere.ComputeMinAxis();
        m_pBody = NewBody(V(0.0f, 0.0f, -5.0f));
        m_pBody->m_pShape = &m_sphere;
        m_pBody->m_nFlags = eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagPlaced;
        m_pBody->m_linearVelocity = V(0.0f, 0.0f, 0.0f);
        m_pBody->m_angularVelocity = V(0.0f, 0.0f, 0.0f);
        m_pBody->m_pController = &m_controller;
        m_config.m_fInvMass = 0.5f;
        m_config.m_invInertia = V(1.0f, 1.0f, 1.0f);
        ASSERT_TRUE(m_controller.m_states.SetSize(1, eSimulatedState{}));
        m_controller.m_states[0].m_pBody = m_pBody;
        m_controller.m_states[0].m_pConfig = &m_config;
        m_controller.m_pTemplate = &m_template;

        SetPlanes({{0.0f, 0.0f, 1.0f, 0.0f}});
        ASSERT_TRUE(m_room.m_fluidVolumes.SetSize(1));
        m_room.m_fluidVolumes[0] = m_pVolume;
        m_link.m_pObject = m_pModel;
        m_link.m_pRoom = &m_room;
        m_link.m_pPrevInObject = &m_link;
        m_link.m_pNextInObject = &m_link;
        m_pModel->m_pRoomLinks = &m_link;
    }

    void TearDown() override
    {
        m_pModel->m_pRoomLinks = nullptr;
        m_controller.RemoveFromWorld();
        m_controller.m_states.RemoveAll();
        m_controller.m_pTemplate = nullptr;
        PhysicsWorldTest::TearDown();
    }

    // The fluid's region: behind every plane (normal, distance).
    void SetPlanes(std::initializer_list<std::array<float, 4>> planes)
    {
        auto* tree = new (&m_pool) eBspTree(m_pVolume);
        ASSERT_TRUE(tree->m_planes.SetSize(static_cast<int>(planes.size()), mPlane()));
        ASSERT_TRUE(tree->m_nodes.SetSize(static_cast<int>(planes.size()), eBspNode()));
        int i = 0;
        for (const auto& p : planes) {
            mVec3 n(p[0], p[1], p[2]);
            n.Normalize();
            tree->m_planes[i].Set(n.x, n.y, n.z, p[3]);
            tree->m_nodes[i].plane = static_cast<unsigned char>(i);
            tree->m_nodes[i].back =
                i + 1 == static_cast<int>(planes.size()) ? eBspTree::kBackLeaf : static_cast<unsigned char>(i + 1);
            tree->m_nodes[i].front = eBspTree::kFrontLeaf;
            ++i;
        }
        delete m_pVolume->m_pRegion;
        m_pVolume->m_pRegion = tree;
    }

    bool AddFluidForces(const mVec3& gravity)
    {
        return m_controller.AddFluidForces(mOCS::Identity(), m_pVolume, m_pBody->m_localToWorld, gravity, &m_sphere,
                                           &m_template, &m_config, 0);
    }

    const mVec3& Force() const { return m_controller.m_states[0].m_force; }
    const mVec3& Torque() const { return m_controller.m_states[0].m_torque; }
    // The fluid's density for the sphere: buoyancy times the body's density.
    float Density() const { return m_config.m_fBuoyancy * m_pVolume->m_fDensityScale * 2.0f / m_sphere.GetVolume(); }

    eSphereShape m_sphere{nullptr};
    eRigidBodyState* m_pBody = nullptr;
    eRigidBodyControllerConfig m_config{nullptr};
    eRigidBodyControllerTemplate m_template{nullptr};
    eRigidBodyController m_controller{nullptr};
    eRoom m_room{nullptr};
    eFluidVolume* m_pVolume = new (&m_pool) eFluidVolume(&m_room);
    eRoomGeomLink m_link{};
};

TEST_F(FluidTest, AFullySubmergedBodyAtRestUnderALevelSurfaceGetsBuoyancyAlone)
{
    const mVec3 g = V(0.0f, 0.0f, -kGravity);
    ASSERT_TRUE(AddFluidForces(g));
    // 1.3 times its weight, straight up, at its centre.
    EXPECT_EQ(Force().x, 0.0f);
    EXPECT_EQ(Force().y, 0.0f);
    EXPECT_FLOAT_EQ(Force().z, 1.3f * 2.0f * kGravity);
    EXPECT_EQ(Torque().x, 0.0f);
    EXPECT_EQ(Torque().y, 0.0f);

    // The density scale and the template's gravity multiplier scale it.
    m_controller.ClearExternalForces();
    m_pVolume->m_fDensityScale = 0.5f;
    m_template.m_fGravityMultiplier = 2.0f;
    ASSERT_TRUE(AddFluidForces(g));
    EXPECT_FLOAT_EQ(Force().z, 1.3f * 2.0f * kGravity);

    // Half under: half the volume, pushed at the centre of the submerged half.
    m_controller.ClearExternalForces();
    m_pVolume->m_fDensityScale = 1.0f;
    m_template.m_fGravityMultiplier = 1.0f;
    m_pBody->m_localToWorld.origin = V(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(AddFluidForces(g));
    EXPECT_NEAR(Force().z, 0.5f * 1.3f * 2.0f * kGravity, 1e-4f);
}

TEST_F(FluidTest, DragOpposesTheMotionWithTheSquareOfTheSpeed)
{
    const mVec3 g = V(0.0f, 0.0f, -kGravity);
    m_pVolume->m_fExtraDrag = 0.5f;
    m_pBody->m_linearVelocity = V(3.0f, 0.0f, 0.0f);
    ASSERT_TRUE(AddFluidForces(g));
    // A submerged sphere shows its cross-section whatever the direction.
    const float area = mPI;
    EXPECT_NEAR(Force().x, -(0.25f + 0.5f) * Density() * 9.0f * area, 1e-3f);
    EXPECT_FLOAT_EQ(Force().z, 1.3f * 2.0f * kGravity);

    // Split drag, sinking straight down: the vertical coefficient only, nothing sideways.
    m_controller.ClearExternalForces();
    m_config.m_nFlags = eSimulatedControllerConfig::kFlagSplitDrag;
    m_config.m_fDrag = 5.0f;
    m_config.m_fVerticalDrag = 1.5f;
    m_pBody->m_linearVelocity = V(0.0f, 0.0f, -2.0f);
    ASSERT_TRUE(AddFluidForces(g));
    EXPECT_EQ(Force().x, 0.0f);
    EXPECT_EQ(Force().y, 0.0f);
    EXPECT_NEAR(Force().z, 1.3f * 2.0f * kGravity + (1.5f + 0.5f) * Density() * 4.0f * area, 1e-3f);

    // Split drag moving sideways and up: each part with its own coefficient.
    m_controller.ClearExternalForces();
    m_pBody->m_linearVelocity = V(0.0f, 3.0f, 4.0f);
    ASSERT_TRUE(AddFluidForces(g));
    const float rate = Density() * 25.0f * area;
    EXPECT_NEAR(Force().y, -(5.0f + 0.5f) * rate, 1e-2f);
    EXPECT_NEAR(Force().z, 1.3f * 2.0f * kGravity - (1.5f + 0.5f) * rate, 1e-2f);
}

TEST_F(FluidTest, ASlopedBoundaryPushesTheBodyOutThroughIt)
{
    // The surface rises towards -x at 45 degrees: n = (1, 0, 1) / sqrt 2.
    SetPlanes({{1.0f, 0.0f, 1.0f, 0.0f}});
    const mVec3 g = V(0.0f, 0.0f, -kGravity);
    ASSERT_TRUE(AddFluidForces(g));
    const float b = -m_sphere.GetVolume() * Density();
    const float side = (1.0f - 1.0f / std::sqrt(2.0f)) * mPI * b * b * b * b;
    EXPECT_NEAR(Force().x, side, side * 1e-5f);
    EXPECT_EQ(Force().y, 0.0f);
    EXPECT_FLOAT_EQ(Force().z, 1.3f * 2.0f * kGravity);
}

TEST_F(FluidTest, AVerticalSideIsNeverTheSurfaceSeenFromAbove)
{
    // The fluid's surface is the highest boundary met looking down through the body: a vertical side is never met,
    // so a region bounded by a side alone has no surface and holds nothing.
    m_pBody->m_localToWorld.origin = V(-5.0f, 0.0f, -5.0f);
    const mVec3 g = V(0.0f, 0.0f, -kGravity);
    SetPlanes({{1.0f, 0.0f, 0.0f, 0.0f}});
    EXPECT_FALSE(AddFluidForces(g));
    EXPECT_EQ(Force().x, 0.0f);

    // With a level top as well, the body deep inside beside the side floats straight up: no push through the side.
    SetPlanes({{0.0f, 0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}});
    ASSERT_TRUE(AddFluidForces(g));
    EXPECT_EQ(Force().x, 0.0f);
    EXPECT_EQ(Force().y, 0.0f);
    EXPECT_FLOAT_EQ(Force().z, 1.3f * 2.0f * kGravity);
}

TEST_F(FluidTest, AShapeWithoutVolumeIsNotInTheFluid)
{
    // Inside the fluid, but nothing of it lies under the surface.
    m_sphere.SetRadius(0.0f);
    const mVec3 g = V(0.0f, 0.0f, -kGravity);
    EXPECT_FALSE(AddFluidForces(g));
    EXPECT_EQ(Force().x, 0.0f);
    EXPECT_EQ(Force().z, 0.0f);
}

TEST_F(FluidTest, BodiesApartFromTheFluidOrInAFluidWithoutARegionGetNothing)
{
    const mVec3 g = V(0.0f, 0.0f, -kGravity);
    m_pBody->m_localToWorld.origin = V(0.0f, 0.0f, 1.5f);
    EXPECT_FALSE(AddFluidForces(g));
    EXPECT_EQ(Force().z, 0.0f);

    m_pBody->m_localToWorld.origin = V(0.0f, 0.0f, -5.0f);
    delete m_pVolume->m_pRegion;
    m_pVolume->m_pRegion = nullptr;
    EXPECT_FALSE(AddFluidForces(g));
    EXPECT_EQ(Force().z, 0.0f);
    m_controller.AddExternalForces(1.0f / 120.0f, kGravity);
    EXPECT_FALSE(m_pBody->HasFlags(eRigidBodyState::kFlagInFluid));
}

TEST_F(FluidTest, TheStepTriesTheRoomsFluidsUnlessTheMassIsInfinite)
{
    m_controller.AddExternalForces(1.0f / 120.0f, kGravity);
    EXPECT_TRUE(m_pBody->HasFlags(eRigidBodyState::kFlagInFluid));
    EXPECT_TRUE(m_controller.IsInFluid());
    EXPECT_NEAR(Force().z, 0.3f * 2.0f * kGravity, 1e-4f);

    // Gravity off: it still floats.
    m_controller.ClearExternalForces();
    m_controller.m_bGravityOff = true;
    m_controller.AddExternalForces(1.0f / 120.0f, kGravity);
    EXPECT_FLOAT_EQ(Force().z, 1.3f * 2.0f * kGravity);

    // Out of the fluid the flag clears.
    m_controller.ClearExternalForces();
    m_pBody->m_localToWorld.origin = V(0.0f, 0.0f, 3.0f);
    m_controller.AddExternalForces(1.0f / 120.0f, kGravity);
    EXPECT_FALSE(m_pBody->HasFlags(eRigidBodyState::kFlagInFluid));

    // Infinite mass: no force, and the flag stays as it was.
    m_config.m_fInvMass = 0.0f;
    m_pBody->m_localToWorld.origin = V(0.0f, 0.0f, -5.0f);
    m_controller.AddExternalForces(1.0f / 120.0f, kGravity);
    EXPECT_FALSE(m_pBody->HasFlags(eRigidBodyState::kFlagInFluid));
    m_pBody->m_nFlags |= eRigidBodyState::kFlagInFluid;
    m_pBody->m_localToWorld.origin = V(0.0f, 0.0f, 3.0f);
    m_controller.AddExternalForces(1.0f / 120.0f, kGravity);
    EXPECT_TRUE(m_pBody->HasFlags(eRigidBodyState::kFlagInFluid));
    EXPECT_EQ(Force().z, 0.0f);
}

// The depth h of a cap of a unit sphere whose volume is the sphere's over ratio.
double CapDepth(double ratio)
{
    const double target = 4.0 / 3.0 * mPI_DOUBLE / ratio;
    double lo = 0.0;
    double hi = 2.0;
    for (int i = 0; i < 100; ++i) {
        const double h = 0.5 * (lo + hi);
        const double cap = mPI_DOUBLE * h * h * (3.0 - h) / 3.0;
        (cap < target ? lo : hi) = h;
    }
    return 0.5 * (lo + hi);
}

TEST_F(FluidTest, OracleAFloatingSphereComesToRestWhereItsCapHoldsItsShareOfTheVolume)
{
    m_pBody->m_localToWorld.origin = V(0.0f, 0.0f, -0.2f);
    m_pBody->m_nFlags |= eRigidBodyState::kFlagNeverRests;
    m_pBody->Update();
    m_controller.eSimulatedController::Activate(m_pModel);
    for (int frame = 0; frame < 1200; ++frame) {
        m_pWorld->Update(cTimeValue(10));
    }
    const double depth = CapDepth(1.3);
    const double expected = 1.0 - depth;
    EXPECT_NEAR(m_pBody->GetPosition().z, expected, 1e-3);
    EXPECT_NEAR(m_pBody->m_linearVelocity.z, 0.0f, 1e-3f);
    EXPECT_TRUE(m_pBody->HasFlags(eRigidBodyState::kFlagInFluid));
}

class FluidVolumeBlockTest : public PhysicsDataTest
{
};

TEST_F(FluidVolumeBlockTest, VolumesReadInBothFormsAndOlderRoomsEndWithTheirUnusedWord)
{
    using namespace snowtools;
    eBspTree::Type();
    eFluidVolume::Type();
    ChunkFileWriter w;
    w.Header();
    FluidVolumeData d;
    d.densityScale = 0.75f;
    d.extraDrag = 2.0f;
    WriteFluidVolume(w, d);
    for (uint32_t version : {1u, 2u, 3u}) {
        FluidVolumeData old = d;
        old.version = version;
        old.extraDrag = static_cast<float>(version);
        w.BeginBlock(2);
        WriteOldFluidVolume(w, old);
        w.EndBlock();
    }
    w.U32(kMarker);
    cFile file;
    Open(w, &file);
    eFluidVolume volume(nullptr);
    ASSERT_TRUE(volume.Read(file, &m_pool));
    EXPECT_EQ(volume.m_fDensityScale, 0.75f);
    EXPECT_EQ(volume.m_fExtraDrag, 2.0f);
    ASSERT_NE(dcast<eBspTree*>(volume.m_pRegion), nullptr);
    for (uint32_t version : {1u, 2u, 3u}) {
        auto* old = new (&m_pool) eFluidVolume(nullptr);
        cReadBlock room(file, 2);
        EXPECT_TRUE(old->ReadOld(room)) << version;
        EXPECT_EQ(old->m_fExtraDrag, static_cast<float>(version));
        const auto* region = dcast<const eBspTree*>(old->m_pRegion);
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(region->m_planes.GetSize(), 1);
        delete old;
    }
    unsigned int next = 0;
    file.Read(next);
    EXPECT_EQ(next, kMarker);
}

} // namespace
