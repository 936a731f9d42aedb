/*
 * Exercises the dynamic model from construction to teardown: sizing its arrays, blending material
 * sets, fading, moving colliders through the physics world, copying, reading its data block and
 * tracking room light. Small stub types stand in for shapes, controllers, surfaces and materials,
 * so that the tests can count calls and predict results by hand. The base fixture builds a mesh,
 * then a template, then a model, and the tests drive that model and look straight at its fields.
 * Tests that need collision create the physics world before the model's colliders become
 * collidable, and teardown removes the models while that world still exists. Two derived fixtures
 * add a skin with three material sets and a lit room.
 */
#include "engine/model/eDynamicModel.h"

#include "core/files/cReadBlock.h"
#include "engine/collision/queries/eColliderAccess.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/surface/eSurfaceSet.h"
#include "engine/model/tests/ModelTestSupport.h"
#include "engine/physics/controllers/eBipedController.h"
#include "engine/physics/controllers/eBipedControllerTemplate.h"
#include "engine/physics/controllers/eKeyframedController.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/tests/QuietController.h"
#include "engine/render/material/eGeomMtl.h"
#include "engine/render/material/eMaterialSet.h"
#include "engine/render/material/eSkin.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eLightGrid.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eWorld.h"
#include "platform/os/OSCacheControl.h"
#include "tools/testsupport/TestNames.h"

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

namespace {

// A material with flags of its own choosing.
class tMtl : public eGeomMtl
{
    SNOW_TYPE(tMtl)
public:
    explicit tMtl(cBase* owner) : eGeomMtl(owner) {}
    void AssignCopy(const cBase*) override {}
    // Applying and unapplying do nothing because the tests draw nothing; only the flag bytes and
    // pass lists of these materials matter.
    void Apply(const eCamera*, const eWorld*) const override {}
    void Unapply() const override {}
};

// An axis-aligned box of half size 1 about its frame's origin.
class tBox : public tLoneShape
{
    SNOW_TYPE(tBox)
public:
    explicit tBox(cBase* owner) : tLoneShape(owner) {}
    void AssignCopy(const cBase*) override {}
    // Only the frame's origin is used, so the result holds for frames with identity axes, which is
    // what At builds. A frame at z 10 gives a box from z 9 to z 11.
    void GetAABB(mBox* box, const mOCS& frame) const override
    {
        box->min.Set(frame.origin.x - 1.0f, frame.origin.y - 1.0f, frame.origin.z - 1.0f);
        box->max.Set(frame.origin.x + 1.0f, frame.origin.y + 1.0f, frame.origin.z + 1.0f);
    }
    // Projects the centre onto the axis and widens it by 1 each way, which is the box's extent for
    // unit axes along x, y or z. With the origin at x 5 and the x axis, the interval is 4 to 6.
    void GetProjectedMinMax(const mVec3& axis, const mOCS& frame, float* min, float* max) const override
    {
        const float c = axis.Dot(frame.origin);
        *min = c - 1.0f;
        *max = c + 1.0f;
    }
    // Each side is 2 long, so the volume is 2 x 2 x 2 = 8.
    float GetVolume() const override { return 8.0f; }
};

// A physics controller that counts what the model asks of it.
class tCtl : public tQuietController
{
    SNOW_TYPE(tCtl)
public:
    explicit tCtl(cBase* owner) : tQuietController(owner) {}
    // Copies the base state and the height but not the counters, so a copy counts only the calls
    // made on itself. A source of another type leaves the object as it was.
    void AssignCopy(const cBase* source) override
    {
        if (const tCtl* other = dcast<const tCtl*>(source)) {
            ePhysicsController::operator=(*other);
            m_fHeight = other->m_fHeight;
        }
    }
    // Activation only counts. The controller takes over no collider here, so a test sees just what
    // the model does by itself.
    void Activate(eDynamicModel*) override { ++m_nActivated; }
    void Deactivate(eDynamicModel*) override { ++m_nDeactivated; }
    float GetColliderHeight() const override { return m_fHeight; }
    // The two snap hooks have separate counters because they come at different times: OnSnappedTo
    // during SnapControllerTo, SnapConstraints in the collider update that follows.
    void SnapConstraints() override { ++m_nSnaps; }
    void OnSnappedTo() override { ++m_nSnappedTo; }

    int m_nActivated = 0;
    int m_nDeactivated = 0;
    int m_nSnaps = 0;
    int m_nSnappedTo = 0;
    // Returned unchanged by GetColliderHeight, so a test can tell the controller's answer from one
    // worked out from the shapes.
    float m_fHeight = 0.0f;
};

// Template whose only job is to name tCtl as the controller type to create; a model reset with it
// in its template's list gets one tCtl.
class tCtlTemplate : public ePhysicsControllerTemplate
{
    SNOW_TYPE(tCtlTemplate)
public:
    explicit tCtlTemplate(cBase* owner) : ePhysicsControllerTemplate(owner) {}
    void AssignCopy(const cBase*) override {}
    const cType* GetInstanceType() const override { return tCtl::Type(); }
};

// A surface the colliders and the stranger body of the broadphase tests stand on.
class tSurface : public eSurface
{
    SNOW_TYPE(tSurface)
public:
    explicit tSurface(cBase* owner) : eSurface(owner) {}
    void AssignCopy(const cBase*) override {}
};

// A class of model of its own.
class tModelSub : public eDynamicModel
{
    SNOW_TYPE(tModelSub)
public:
    explicit tModelSub(cBase* owner) : eDynamicModel(owner) {}
};

} // namespace

// The definitions sit outside the unnamed namespace but can still name its types, as they are in
// the same source file. tBox and tCtl give eShape and ePhysicsController as parents, not their
// direct C++ bases tLoneShape and tQuietController.
SNOW_DEFINE_TYPE(tModelSub, eDynamicModel, 742)
SNOW_DEFINE_TYPE(tMtl, eGeomMtl, 747)
SNOW_DEFINE_TYPE(tBox, eShape, 748)
SNOW_DEFINE_TYPE(tCtl, ePhysicsController, 749)
SNOW_DEFINE_TYPE(tCtlTemplate, ePhysicsControllerTemplate, 744)
SNOW_DEFINE_TYPE(tSurface, eSurface, 700)

namespace {

// Builds a name in one expression, so that it can be passed straight to a call or assigned to a
// field.
cName Name(const char* text)
{
    cName name;
    name.SetText(text);
    return name;
}

// Only the origin differs from identity. The tests rely on this: with no rotation, node and
// collider positions simply add up along the axes.
mOCS At(float x, float y, float z)
{
    mOCS frame = mOCS::Identity();
    frame.origin.Set(x, y, z);
    return frame;
}

// Base fixture that owns what the tests build. Models go into m_models and are deleted here;
// templates, materials, sets and surfaces go into m_owned, which comes from ModelFixture. A test
// that deletes a model itself must first take it out of m_models.
class DynamicModelTest : public ModelFixture
{
protected:
    // The order matters. The stranger leaves the broadphase first, then the models go while the
    // physics world that may hold their colliders is still there, then the base fixture cleans up,
    // and the physics world goes last.
    void TearDown() override
    {
        if (m_pPhysics != nullptr) {
            // This also runs for tests that made a physics world but never called AddStranger, so
            // the call has to accept a body that was not added.
            m_pPhysics->m_broadphase.RemoveRigidBody(&m_stranger);
        }
        // Deletes the newest model first. The world and room pointers were assigned by hand,
        // without the model entering either, so they are cleared before the destructor can act on
        // them.
        for (auto it = m_models.rbegin(); it != m_models.rend(); ++it) {
            (*it)->m_pWorld = nullptr;
            (*it)->m_pRoom = nullptr;
            delete *it;
        }
        // Drops the pointers to the deleted models before the base teardown runs.
        m_models.clear();
        ModelFixture::TearDown();
        if (m_pPhysics != nullptr) {
            // The global is cleared before the deletion so that it does not point at an object
            // being destroyed.
            ePhysics::s_pPhysics = nullptr;
            delete m_pPhysics;
        }
    }

    // Call this before making colliders collidable. The global pointer is set along with the
    // member because engine code finds the physics world through it. A failed ASSERT_NE returns
    // from this helper only, not from the calling test.
    void MakePhysicsWorld()
    {
        m_pPhysics = new (&m_pool) ePhysics();
        ASSERT_NE(m_pPhysics, nullptr);
        ePhysics::s_pPhysics = m_pPhysics;
    }

    // A mesh with nodes named in order (each the child of the one before, one unit up) and one tBox per entry of
    // shapeNodes, hung on that node, named "S<i>", surface index i.
    eDynamicMesh* MakeMesh(std::vector<std::string> nodes, std::vector<int> shapeNodes, uint32_t low = 1)
    {
        // The low number identifies the mesh; a test that builds several meshes passes a different
        // one for each.
        eDynamicMesh* mesh = NewMesh(low);
        // The fade test depends on this radius: a fade distance of 100 starts to take effect at
        // 100 + 2 = 102.
        mesh->m_fRadius = 2.0f;
        mesh->m_nodes.SetSize(static_cast<int>(nodes.size()), eDynamicMeshNode{});
        for (int i = 0; i < mesh->GetNodeCount(); ++i) {
            // Node 0 gets parent -1 and so is the root. With each later node one unit above its
            // parent, node i ends up at z = i in the bind pose.
            mesh->m_nodes[i].m_nParent = i - 1;
            mesh->m_nodes[i].m_localFrame = At(0.0f, 0.0f, i > 0 ? 1.0f : 0.0f);
            mesh->m_nodes[i].m_name = Name(nodes[i].c_str());
        }
        mesh->m_collisionShapes.SetSize(static_cast<int>(shapeNodes.size()));
        for (int i = 0; i < mesh->GetCollisionShapeCount(); ++i) {
            auto* shape = new (&m_pool) tBox(mesh);
            shape->m_name = Name(snowtools::Numbered("S", i).c_str());
            // The node indices are stored without a check, so the caller must keep each entry of
            // shapeNodes below the number of nodes.
            shape->m_nNodeIndex = static_cast<unsigned int>(shapeNodes[i]);
            shape->m_nSurfaceIndex = static_cast<unsigned int>(i);
            shape->m_localFrame = mOCS::Identity();
            // The array takes the raw pointer. A test that swaps a shape has to delete the old one
            // itself.
            mesh->m_collisionShapes[i] = shape;
        }
        return mesh;
    }

    // A null mesh gives a null handle, which is how the tests get a model without a mesh. The
    // template is reset here, before the caller fills in skins, fade distances or controller
    // templates.
    eDynamicModelTemplate* MakeTemplate(eDynamicMesh* mesh)
    {
        auto* t = new (&m_pool) eDynamicModelTemplate(nullptr);
        m_owned.push_back(t);
        t->m_mesh = mesh != nullptr ? cHandleT<eDynamicMesh>(mesh) : cHandleT<eDynamicMesh>();
        t->Reset(&m_pool, false);
        return t;
    }

    // The template is assigned before Reset, since Reset takes the array sizes from it and its
    // mesh. A null template gives a bare model, used as the target of a copy, as ground, or as the
    // stranger's owner.
    eDynamicModel* MakeModel(eDynamicModelTemplate* t)
    {
        auto* model = new (&m_pool) eDynamicModel(nullptr);
        m_models.push_back(model);
        model->m_pTemplate = t;
        model->Reset(&m_pool, true);
        return model;
    }

    // A model of a two-node mesh with colliders on nodes 0 and 1, in a physics world.
    eDynamicModel* MakeColliderModel()
    {
        // The physics world comes first so that it exists by the time the colliders are made. They
        // are not in the broadphase tree yet; that takes kGeomCollidable.
        MakePhysicsWorld();
        return MakeModel(MakeTemplate(MakeMesh({"Root", "Arm"}, {0, 1})));
    }

    // The flags argument becomes the pass mask, from which the model's cull flags are gathered.
    // The low number must differ from those of the other objects registered in the same test.
    tMtl* NewMtl(unsigned char flags, uint32_t low)
    {
        auto* m = new (&m_pool) tMtl(nullptr);
        m_owned.push_back(m);
        Register(m, low);
        // The tests expect unions of these masks only. Had the second byte been read as well, bit
        // 0x08 would show up in each expected value.
        m->m_nPassMask = flags;
        // The second flag byte is not a layer mask.
        m->m_nFlags = 0x08;
        return m;
    }

    // Builds a set that refers to its materials by handle, in the given order. The materials stay
    // in m_owned by themselves, so a set can be dropped without touching them.
    eModelMtlSet* NewSet(std::vector<tMtl*> materials, uint32_t low)
    {
        auto* set = new (&m_pool) eModelMtlSet(nullptr);
        m_owned.push_back(set);
        Register(set, low);
        set->m_materials.SetSize(static_cast<int>(materials.size()), cHandleT<eMaterial>());
        for (int i = 0; i < set->m_materials.GetSize(); ++i) {
            set->m_materials[i] = cHandleT<eMaterial>(materials[i]);
        }
        return set;
    }

    // Puts the model's colliders on a surface, with a mask that meets it, and a simulated box of another model in the
    // broadphase tree at the position: whatever pass pairs a collider that overlaps it leaves a pair behind.
    void AddStranger(eDynamicModel* model, const mVec3& at)
    {
        // The registration number is fixed, so this helper is meant to be called once per test. It
        // needs the physics world to exist.
        auto* surface = new (&m_pool) tSurface(nullptr);
        m_owned.push_back(surface);
        Register(surface, 0x5F0);
        // Every collider gets the same surface and mask as the stranger, so neither of these can
        // be the reason for a missing pair.
        for (int i = 0; i < model->m_colliders.GetSize(); ++i) {
            model->m_colliders[i].m_surface = cHandleT<eSurface>(surface);
            model->m_colliders[i].m_nCollisionMask = 1;
        }
        // A bare model serves as the owner, so that the stranger does not belong to the model
        // under test.
        m_stranger.m_pGeom = MakeModel(nullptr);
        m_stranger.m_pShape = &m_strangerShape;
        m_stranger.m_surface = cHandleT<eSurface>(surface);
        m_stranger.m_nCollisionMask = 1;
        m_stranger.m_nFlags = eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagPlaced;
        m_stranger.m_localToWorld = At(at.x, at.y, at.z);
        // The bounds follow from the shape and the frame just set, so they are computed before the
        // tree receives the body. At z 0.5 they run from -0.5 to 1.5 and overlap boxes centred at
        // z 0 and z 1.
        m_stranger.UpdateAABB();
        // The body goes straight into the tree, which by itself makes no pairs. Pairs found later
        // therefore come from what the model does with its colliders.
        m_pPhysics->m_broadphase.GetTree().AddObject(&m_stranger, true);
    }

    // The pairs the broadphase holds for a body.
    static int PairsOf(const eRigidBodyState& body)
    {
        // Walks the body's own list of pairs. An empty list gives 0, and the loop ends either at a
        // null link or on coming back to the first pair, so both open and circular lists are
        // counted once.
        int count = 0;
        if (eCollisionPair* first = body.m_pFirstPair) {
            eCollisionPair* pair = first;
            do {
                ++count;
                // A pair links two bodies, so the next step depends on whose list is being
                // followed; hence the body is passed along.
                pair = pair->GetNextOf(&body);
            } while (pair != nullptr && pair != first);
        }
        return count;
    }

    // In order of creation, which TearDown reverses.
    std::vector<eDynamicModel*> m_models;
    // Stays null in tests that need no collision, and TearDown then skips the physics steps.
    ePhysics* m_pPhysics = nullptr;
    // Declared before m_stranger, which points at it. Members are destroyed in reverse order, so
    // the shape outlives the body.
    tBox m_strangerShape{nullptr};
    eRigidBodyState m_stranger;
};

// ---- Reset ----

TEST_F(DynamicModelTest, ResetSizesEveryArrayFromTheTemplateAndMesh)
{
    // Shape S0 hangs on node 1 and S1 on node 2, which makes two colliders for three nodes.
    eDynamicMesh* mesh = MakeMesh({"Root", "Spine", "Head"}, {1, 2});
    mesh->m_lookAts.SetSize(2, eDynamicMeshLookAt{});
    mesh->m_nMaxMorphTargets = 3;
    auto* physics = new (&m_pool) tCtlTemplate(nullptr);
    eDynamicModelTemplate* t = MakeTemplate(mesh);
    t->m_physicsControllerTemplates.SetSize(1);
    t->m_physicsControllerTemplates[0] = physics;
    t->m_nPartialSlotCount = 2;
    // Both entries name the same node, yet two node controllers are expected below: the count
    // follows the list, not the number of different nodes.
    t->m_controlledNodeNames.SetSize(2, Name("Head"));
    t->m_bExcludeFromAttachedCull = true;
    // MakeTemplate reset the template before these fields were set, so it is reset again with them
    // in place.
    t->Reset(&m_pool, false);

    eDynamicModel* model = MakeModel(t);
    EXPECT_EQ(model->m_nodeMatrices.GetSize(), 3);
    // The array has a fixed size, while the number of layers in use is kept apart in
    // m_nAnimationLayerCount.
    EXPECT_EQ(model->m_animationLayers.GetSize(), eDynamicModel::kAnimationLayers);
    EXPECT_EQ(model->m_partialAnimationControllers.GetSize(), 2);
    EXPECT_EQ(model->m_lookAtControllers.GetSize(), 2);
    EXPECT_EQ(model->m_nodeControllers.GetSize(), 2);
    EXPECT_EQ(model->m_morphState.m_weights.GetSize(), 3);
    EXPECT_EQ(model->m_colliders.GetSize(), 2);
    ASSERT_EQ(model->m_physicsControllers.GetSize(), 1);
    EXPECT_TRUE(model->m_physicsControllers[0]->IsExactlyA(tCtl::Type()));
    EXPECT_EQ(model->m_physicsControllers[0]->GetModel(), model);
    // The reset creates the controllers but makes none of them current; that takes
    // SetPhysicsController.
    EXPECT_EQ(model->m_nCurrentPhysicsController, -1);
    EXPECT_EQ(model->m_vertexCacheHandles.GetSize(), 0) << "no skinned vertices, no cache handles";
    ASSERT_NE(model->m_pColliderController, nullptr);
    // The collider controller is created even though this test has no physics world.
    EXPECT_TRUE(model->m_pColliderController->IsExactlyA(eKeyframedController::Type()));
    EXPECT_EQ(model->GetRadius(), 2.0f);
    EXPECT_NE(model->GetDynamicGeomFlags() & eDynamicGeom::kDynNoCullAttached, 0u);
    EXPECT_NE(model->GetDynamicGeomFlags() & eDynamicGeom::kDynMoved, 0u);
    // The bind pose: each node one unit above its parent.
    EXPECT_EQ(model->m_nodeMatrices[2].origin.z, 2.0f);

    // A second reset keeps the counts but resets the records and keeps its controllers.
    ePhysicsController* collider = model->m_pColliderController;
    // From here each kind of record is given values that a fresh one does not have, so that the
    // second reset has something to clear.
    model->m_animationLayers[1].m_fWeight = 0.5f;
    model->m_nAnimationLayerCount = 2;
    model->m_partialAnimationControllers[1].m_nActive = 1;
    model->m_lookAtControllers[0].m_nFlags = eModelLookAtController::kOn;
    model->m_lookAtControllers[0].m_fHeading = 30.0f;
    model->m_lookAtControllers[0].m_nBlendTicks = 7;
    model->m_nodeControllers[1].m_nChannels = 3;
    model->Reset(&m_pool, true);
    EXPECT_EQ(model->m_animationLayers.GetSize(), eDynamicModel::kAnimationLayers);
    EXPECT_EQ(model->m_colliders.GetSize(), 2);
    EXPECT_EQ(model->m_animationLayers[1].m_fWeight, 0.0f);
    EXPECT_EQ(model->m_nAnimationLayerCount, 0);
    EXPECT_EQ(model->m_partialAnimationControllers[1].m_nActive, 0);
    EXPECT_EQ(model->m_lookAtControllers[0].m_nFlags, 0);
    EXPECT_EQ(model->m_lookAtControllers[0].m_fHeading, 0.0f);
    EXPECT_EQ(model->m_lookAtControllers[0].m_nBlendTicks, 7) << "the blend ticks are left alone";
    EXPECT_EQ(model->m_nodeControllers[1].m_nChannels, 0u);
    // The same pointer means the controller was kept rather than deleted and made again, so
    // colliders that refer to it stay valid.
    EXPECT_EQ(model->m_pColliderController, collider);
}

// Uses a mesh read from data, because those from MakeMesh have no skinned vertices and would give
// no handles.
TEST_F(DynamicModelTest, SkinnedMeshesGiveOneCacheHandlePerMaterialSlot)
{
    eDynamicMesh* mesh = NewMesh(1);
    ASSERT_TRUE(ReadMesh(Full(), mesh));
    ASSERT_TRUE(mesh->HasSkin());
    eDynamicModel* model = MakeModel(MakeTemplate(mesh));
    EXPECT_EQ(model->m_vertexCacheHandles.GetSize(), static_cast<int>(mesh->m_nDrawCount));
    // Without this check the equality above would also hold if both sides were 0.
    EXPECT_GT(model->m_vertexCacheHandles.GetSize(), 0);
    EXPECT_EQ(model->m_colliders.GetSize(), 1);
}

// A mesh can become unusable after the model was built. The reset must then undo the earlier one,
// including the colliders already in the broadphase tree.
TEST_F(DynamicModelTest, ResetWithoutAUsableMeshEmptiesTheModelAndFreesItsColliders)
{
    MakePhysicsWorld();
    eDynamicMesh* mesh = MakeMesh({"Root", "Arm"}, {0, 1});
    eDynamicModelTemplate* t = MakeTemplate(mesh);
    eDynamicModel* model = MakeModel(t);
    // Puts the colliders into the tree, so that the reset has something to take out.
    model->SetGeomFlagsOnOff(eGeom::kGeomCollidable, 0);
    ASSERT_NE(model->m_colliders[0].m_pTreeNode, nullptr);

    // The template still refers to the mesh; only this flag makes it count as unusable.
    mesh->SetFlags(cObject::kFlagNotLoaded);
    model->Reset(&m_pool, true);
    EXPECT_EQ(model->m_nodeMatrices.GetSize(), 0);
    EXPECT_EQ(model->m_animationLayers.GetSize(), 0);
    EXPECT_EQ(model->m_vertexCacheHandles.GetSize(), 0);
    EXPECT_EQ(model->m_pColliderController, nullptr);
    // A radius of -1 marks a model without a mesh, as opposed to a mesh of radius 0.
    EXPECT_EQ(model->GetRadius(), -1.0f);
    // The colliders would name the deleted controller: they leave the world with it.
    EXPECT_EQ(model->m_colliders.GetSize(), 0);
    // The tree keeps its root node after the last body has gone, so the test asks for its object
    // count and not for a null root.
    EXPECT_EQ(m_pPhysics->m_broadphase.m_tree.GetRoot()->GetObjectCount(), 0);
}

// Two shapes on one node, one a box and one a mesh shape, show that each collider is bound by its
// shape index and that the mesh flag is set from the shape.
TEST_F(DynamicModelTest, BindingHandsEachColliderItsShapeAndTheColliderController)
{
    eDynamicMesh* mesh = MakeMesh({"Root"}, {0, 0});
    auto* meshShape = new (&m_pool) eMeshShape(mesh);
    // The array holds raw pointers, so the box must be deleted before its slot is overwritten.
    delete mesh->m_collisionShapes[1];
    mesh->m_collisionShapes[1] = meshShape;
    eDynamicModel* model = MakeModel(MakeTemplate(mesh));
    for (int i = 0; i < 2; ++i) {
        const eRigidBodyState& c = model->m_colliders[i];
        EXPECT_EQ(c.m_pShape, mesh->m_collisionShapes[i]);
        EXPECT_EQ(c.m_pController, model->m_pColliderController);
        EXPECT_EQ(c.m_pGeom, model);
        // A new collider is asleep and still waits for its first placement; the first collider
        // update puts it at its node.
        EXPECT_TRUE(c.HasFlags(eRigidBodyState::kFlagPlacementPending));
        EXPECT_TRUE(c.HasFlags(eRigidBodyState::kFlagAsleep));
        EXPECT_EQ(c.HasFlags(eRigidBodyState::kFlagMeshShape), i == 1);
        EXPECT_GT(c.m_bounds.min.x, c.m_bounds.max.x) << "bounds start empty";
    }
}

// ---- Skins and material sets ----

class MaterialSetTest : public DynamicModelTest
{
protected:
    void SetUp() override
    {
        DynamicModelTest::SetUp();
        // Each material has a bit of its own, so a combined value tells which sets were counted.
        // Set 0 gives 0x01 plus its listed pass 0x40, that is 0x41; set 1 gives 0x02 and set 2
        // gives 0x04.
        tMtl* pass = NewMtl(0x40, 20);
        tMtl* a = NewMtl(0x01, 21);
        a->m_passMaterials.SetSize(1, cHandleT<eMaterial>(pass));
        m_sets[0] = NewSet({a}, 30);
        m_sets[1] = NewSet({NewMtl(0x02, 22)}, 31);
        m_sets[2] = NewSet({NewMtl(0x04, 23)}, 32);
        auto* skin = new (&m_pool) eSkin(nullptr);
        m_owned.push_back(skin);
        Register(skin, 40);
        skin->m_materialSets.SetSize(3, cHandleT<eMaterialSet>());
        for (int i = 0; i < 3; ++i) {
            skin->m_materialSets[i] = cHandleT<eMaterialSet>(m_sets[i]);
        }
        eDynamicModelTemplate* t = MakeTemplate(MakeMesh({"Root"}, {}));
        // The skin list is filled after the template's reset but before the model is made and
        // SetSkin looks up an index in it.
        t->m_skins.SetSize(1, cHandleT<eSkin>(skin));
        m_pModel = MakeModel(t);
        // Chooses skin 0 and material set 0, with no surface set, and with time 0 so that no blend
        // is running when a test starts.
        m_pModel->SetSkin(0, 0, -1, cTimeValue(0));
    }

    // Read from the stored field, so the tests also check that the model refreshes it whenever its
    // sets change.
    unsigned char Flags() const { return m_pModel->m_nCullFlags; }

    // Plain pointers for comparison with the model's handles; m_owned keeps the sets alive.
    eModelMtlSet* m_sets[3] = {};
    eDynamicModel* m_pModel = nullptr;
};

// A blend to set 1 is still running when set 2 is asked for with time 0. The switch drops the
// blend target and both times, and set 1's bit must leave the flags.
TEST_F(MaterialSetTest, SwitchingAtOnceCancelsABlend)
{
    EXPECT_EQ(m_pModel->GetSkinIndex(), 0);
    EXPECT_EQ(m_pModel->GetMaterialSetIndex(), 0);
    EXPECT_EQ(Flags(), 0x41) << "the set's materials and the passes they list";
    m_pModel->SetMaterialSet(1, cTimeValue(60));
    EXPECT_EQ(m_pModel->m_nBlendTimeLeft, 60);
    EXPECT_EQ(m_pModel->GetMaterialSetIndex(), 1) << "mid-blend the index is the target's";
    // 0x41 from set 0 joined with 0x02 from set 1 is 0x43. Both sets count while the blend runs,
    // even though the index already names the target.
    EXPECT_EQ(Flags(), 0x43) << "mid-blend the union over both sets";
    m_pModel->SetMaterialSet(2, cTimeValue(0));
    EXPECT_EQ(m_pModel->m_materialSet.Get(), m_sets[2]);
    EXPECT_EQ(m_pModel->m_blendMaterialSet.Get(), nullptr);
    EXPECT_EQ(m_pModel->m_nBlendTime, 0);
    EXPECT_EQ(m_pModel->m_nBlendTimeLeft, 0);
    EXPECT_EQ(Flags(), 0x04);
}

// There is room for one source and one target only. The second request therefore makes set 1 the
// current set at once and blends from it to set 2 over the full 30 ticks; the flags are 0x02 |
// 0x04 = 0x06.
TEST_F(MaterialSetTest, ANewBlendFirstCompletesTheRunningOne)
{
    m_pModel->SetMaterialSet(1, cTimeValue(60));
    m_pModel->SetMaterialSet(2, cTimeValue(30));
    EXPECT_EQ(m_pModel->m_materialSet.Get(), m_sets[1]);
    EXPECT_EQ(m_pModel->m_blendMaterialSet.Get(), m_sets[2]);
    EXPECT_EQ(m_pModel->m_nBlendTime, 30);
    EXPECT_EQ(Flags(), 0x06);
}

// Asking for the set already in use starts no blend, even with a time given, so no target or time
// is left to run down.
TEST_F(MaterialSetTest, BlendingToTheCurrentSetDoesNothing)
{
    m_pModel->SetMaterialSet(0, cTimeValue(60));
    EXPECT_EQ(m_pModel->m_blendMaterialSet.Get(), nullptr);
    EXPECT_EQ(m_pModel->m_nBlendTimeLeft, 0);
    EXPECT_EQ(m_pModel->m_materialSet.Get(), m_sets[0]);
}

// Checks the boundary: after 59 of 60 ticks one is left and set 0 is still current, and the last
// tick makes set 1 current and clears the target.
TEST_F(MaterialSetTest, FrameTicksFinishTheBlend)
{
    m_pModel->SetMaterialSet(1, cTimeValue(60));
    m_pModel->Update(cTimeValue(59));
    EXPECT_EQ(m_pModel->m_nBlendTimeLeft, 1);
    EXPECT_EQ(m_pModel->m_materialSet.Get(), m_sets[0]);
    m_pModel->Update(cTimeValue(1));
    EXPECT_EQ(m_pModel->m_materialSet.Get(), m_sets[1]);
    EXPECT_EQ(m_pModel->m_blendMaterialSet.Get(), nullptr);
    EXPECT_EQ(m_pModel->m_nBlendTime, 0);
    EXPECT_EQ(Flags(), 0x02) << "the flags of the new set alone";
}

// A request for 40000 ticks is cut to kMaxBlendTicks, for the total and the remaining time alike,
// so one update of that length completes the blend.
TEST_F(MaterialSetTest, LongBlendsAreClampedSoTheyEnd)
{
    m_pModel->SetMaterialSet(1, cTimeValue(40000));
    EXPECT_EQ(m_pModel->m_nBlendTime, eDynamicModel::kMaxBlendTicks);
    EXPECT_EQ(m_pModel->m_nBlendTimeLeft, eDynamicModel::kMaxBlendTicks);
    m_pModel->Update(cTimeValue(eDynamicModel::kMaxBlendTicks));
    EXPECT_EQ(m_pModel->m_materialSet.Get(), m_sets[1]);
}

// The skin has sets 0 to 2 and the template has skin 0 only, so 3 and 1 are the first indices past
// the end. Each clears the handle and reports -1 instead of keeping the old choice.
TEST_F(MaterialSetTest, OutOfRangeIndicesClearTheirHandles)
{
    m_pModel->SetMaterialSet(3, cTimeValue(0));
    EXPECT_EQ(m_pModel->m_materialSet.Get(), nullptr);
    EXPECT_EQ(m_pModel->GetMaterialSetIndex(), -1);
    // With no material set there is nothing to gather, so the flags fall back to 0.
    EXPECT_EQ(Flags(), 0);
    m_pModel->SetSkin(1, 0, 0, cTimeValue(0));
    EXPECT_TRUE(m_pModel->m_skin.IsNull());
    EXPECT_EQ(m_pModel->GetSkinIndex(), -1);
}

TEST_F(DynamicModelTest, SurfaceSetsGiveNonMeshCollidersTheirSurfaceAndEmptyTheBounds)
{
    // The three shapes get surface indices 0, 1 and 2, while the set below holds two surfaces; the
    // third index tests the far end.
    eDynamicMesh* mesh = MakeMesh({"Root"}, {0, 0, 0});
    eDynamicModelTemplate* t = MakeTemplate(mesh);
    auto* surfaces = new (&m_pool) eSurfaceSet(nullptr);
    m_owned.push_back(surfaces);
    Register(surfaces, 50);
    surfaces->m_surfaces.SetSize(2, cHandleT<eSurface>());
    // These words belong to no registered object. The test compares the words themselves and does
    // not resolve the handles.
    surfaces->m_surfaces[0] = cHandleT<eSurface>(cHandle(0x1234u));
    surfaces->m_surfaces[1] = cHandleT<eSurface>(cHandle(0x5678u));
    auto* skin = new (&m_pool) eSkin(nullptr);
    m_owned.push_back(skin);
    Register(skin, 51);
    skin->m_surfaceSets.SetSize(1, cHandleT<eSurfaceSet>(surfaces));
    t->m_skins.SetSize(1, cHandleT<eSkin>(skin));
    eDynamicModel* model = MakeModel(t);
    // The shape is still a tBox; the flag alone makes the model treat this collider as a mesh
    // shape and leave its surface alone.
    model->m_colliders[1].m_nFlags |= eRigidBodyState::kFlagMeshShape;
    model->m_colliders[1].m_surface = cHandleT<eSurface>(cHandle(0x9999u));
    // Spoils the empty bounds, so that finding FLT_MAX again proves that the change of surface
    // emptied them.
    model->m_colliders[0].m_bounds.min.Set(0.0f, 0.0f, 0.0f);

    model->SetSkin(0, -1, 0, cTimeValue(0));
    EXPECT_EQ(model->GetSurfaceSetIndex(), 0);
    EXPECT_EQ(model->m_colliders[0].m_surface.GetWord(), 0x1234u);
    EXPECT_EQ(model->m_colliders[1].m_surface.GetWord(), 0x9999u) << "mesh-shape colliders keep theirs";
    EXPECT_TRUE(model->m_colliders[2].m_surface.IsNull()) << "shape surface 2 is past the set";
    EXPECT_EQ(model->m_colliders[0].m_bounds.min.x, FLT_MAX);
    EXPECT_EQ(model->GetSurface(1).GetWord(), 0x5678u);
    EXPECT_TRUE(model->GetSurface(2).IsNull());
}

// ---- Sub-objects and fading ----

TEST_F(DynamicModelTest, SubObjectsAreFoundByNameFromTheFirstIndex)
{
    // The name Hand occurs twice, at nodes 1 and 2, so the start index decides which is found. The
    // search includes the start index itself, and an empty name matches no node.
    eDynamicModel* model = MakeModel(MakeTemplate(MakeMesh({"Root", "Hand", "Hand"}, {})));
    EXPECT_EQ(model->GetSubObjectIndex(Name("Hand"), 0), 1);
    EXPECT_EQ(model->GetSubObjectIndex(Name("Hand"), 2), 2);
    EXPECT_EQ(model->GetSubObjectIndex(Name("Hand"), 3), -1) << "first at the node count";
    EXPECT_EQ(model->GetSubObjectIndex(cName(), 0), -1);
    EXPECT_EQ(model->GetSubObjectIndex(Name("Foot"), 0), -1);
    mOCS frame;
    model->GetSubObjectToWorld(2, &frame);
    // Node 2 is two links below the root, each one unit up, and the model's own frame is identity,
    // so z is 2.
    EXPECT_EQ(frame.origin.z, 2.0f);
}

TEST_F(DynamicModelTest, OpacityFadesNearAndFar)
{
    eDynamicModelTemplate* t = MakeTemplate(MakeMesh({"Root"}, {}));
    t->m_fFadeDistance = 100.0f;
    eDynamicModel* model = MakeModel(t);
    // Radius 2: the far fade starts at 102 and ends at 106.
    struct Case
    {
        float nearFade;
        float distance;
        bool cameraNoFade;
        float expected;
    };
    // With a near distance of 10 the model is gone at 9, half visible at 11 and fully visible at
    // 12. At 104 the far fade is halfway from 102 to 106, giving 0.5. A near distance of 0 turns
    // the near fade off, and the camera's flag does so as well.
    const Case cases[] = {
        {0.0f, 0.5f, false, 1.0f},   {10.0f, 9.0f, false, 0.0f},  {10.0f, 11.0f, false, 0.5f},
        {10.0f, 12.0f, false, 1.0f}, {10.0f, 9.0f, true, 1.0f},   {0.0f, 102.0f, false, 1.0f},
        {0.0f, 104.0f, false, 0.5f}, {0.0f, 110.0f, false, 0.0f},
    };
    for (const Case& c : cases) {
        // The model was made before this change and still follows it, since GetOpacity reads the
        // fade distances from the template.
        t->m_fNearFadeDistance = c.nearFade;
        eCamera camera;
        camera.m_fFOVScale = 1.0f;
        // The model sits at the origin, so the camera's y is the distance.
        camera.m_cameraToWorld.origin.Set(0.0f, c.distance, 0.0f);
        camera.m_nFlags = c.cameraNoFade ? eCamera::kFlagNoCullDistance : 0u;
        EXPECT_FLOAT_EQ(model->GetOpacity(camera, 1.0f), c.expected) << "near " << c.nearFade << " at " << c.distance;
    }
    eCamera ortho;
    ortho.SetOrtho(10.0f);
    ortho.m_cameraToWorld.origin.Set(0.0f, 500.0f, 0.0f);
    // At distance 0 any near fade would hide the model, so it is turned off. The far fade would
    // hide it at 500 but is not reached, and only the factor 0.5 passed in remains.
    t->m_fNearFadeDistance = 0.0f;
    EXPECT_FLOAT_EQ(model->GetOpacity(ortho, 0.5f), 0.5f) << "orthographic cameras are at distance 0";

    // An attached model answers through its parent, with its own opacity.
    eDynamicModel* child = MakeModel(t);
    child->m_fOpacity = 0.5f;
    ASSERT_TRUE(model->AddChild(child, -1));
    eCamera far;
    far.m_fFOVScale = 1.0f;
    far.m_cameraToWorld.origin.Set(0.0f, 104.0f, 0.0f);
    // Places the child right at the camera while the parent stays 104 away. Measured from itself
    // the child would give 0.5; the expected 0.25 is the parent's 0.5 times the child's own 0.5.
    child->m_local = At(0.0f, 104.0f, 0.0f);
    EXPECT_FLOAT_EQ(child->GetOpacity(far, 1.0f), 0.25f);
    // Undoes the link before TearDown deletes the two models one by one.
    child->Detach();
}

// ---- Colliders in the physics world ----

TEST_F(DynamicModelTest, GeomFlagTwoMovesCollidersIntoAndOutOfTheTree)
{
    eDynamicModel* model = MakeColliderModel();
    // Neither biped belongs to a model; the physics world knows them through its update list. One
    // will stand on the model under test and the other on a different one.
    auto* biped = new (&m_pool) eBipedController(nullptr);
    auto* other = new (&m_pool) eBipedController(nullptr);
    m_pPhysics->AddToUpdateList(biped);
    m_pPhysics->AddToUpdateList(other);

    // Snapped colliders enter without pairing; one that is not is paired at once. Both overlap the stranger.
    AddStranger(model, mVec3(0.0f, 0.0f, 0.5f));
    // Turns collider 1 into one that has already been placed: the pending bit goes and the placed
    // bit is set. Collider 0 keeps the pending state it got from binding, so the two take
    // different paths into the tree.
    model->m_colliders[1].m_nFlags = static_cast<unsigned short>(
        (model->m_colliders[1].m_nFlags & ~eRigidBodyState::kFlagPlacementPending) | eRigidBodyState::kFlagPlaced);
    model->SetGeomFlagsOnOff(eGeom::kGeomCollidable, 0);
    EXPECT_NE(model->m_colliders[0].m_pTreeNode, nullptr);
    EXPECT_NE(model->m_colliders[1].m_pTreeNode, nullptr);
    EXPECT_EQ(PairsOf(model->m_colliders[0]), 0) << "a snapped collider waits for its placement";
    EXPECT_EQ(PairsOf(model->m_colliders[1]), 1);
    EXPECT_EQ(PairsOf(m_stranger), 1);

    biped->m_pGround = model;
    // A nonzero index, so that its return to 0 below can be seen.
    biped->m_nGroundColliderIndex = 1;
    eDynamicModel* ground = MakeModel(nullptr);
    other->m_pGround = ground;
    // The second argument lists flags to clear. Leaving the tree has to remove the pairs too,
    // since the stranger would otherwise keep one to a body that is gone.
    model->SetGeomFlagsOnOff(0, eGeom::kGeomCollidable);
    EXPECT_EQ(model->m_colliders[0].m_pTreeNode, nullptr);
    EXPECT_EQ(model->m_colliders[1].m_pTreeNode, nullptr);
    for (int i = 0; i < 2; ++i) {
        // Losing the placed flag and the bounds means that old positions are not taken for current
        // ones if the model enters again.
        EXPECT_FALSE(model->m_colliders[i].HasFlags(eRigidBodyState::kFlagPlaced)) << i;
        EXPECT_TRUE(model->m_colliders[i].m_bounds.IsEmpty()) << i;
    }
    EXPECT_EQ(PairsOf(m_stranger), 0);
    EXPECT_EQ(m_pPhysics->m_broadphase.GetPairCount(), 0);
    // The list of awake pairs is separate from the pair count, so it is checked as well.
    EXPECT_EQ(m_pPhysics->m_broadphase.m_pFirstAwakePair, nullptr);
    EXPECT_EQ(biped->m_pGround, nullptr);
    EXPECT_EQ(biped->m_nGroundColliderIndex, 0);
    EXPECT_EQ(other->m_pGround, ground) << "other ground is kept";
    EXPECT_EQ(model->GetGeomFlags() & eGeom::kGeomCollidable, 0u);
    // The test owns both bipeds and deletes them while the physics world whose update list holds
    // them still exists.
    delete other;
    delete biped;
}

// With no colliders there is nothing to insert. The tree's root stays null, both when the flag is
// set and when it is cleared.
TEST_F(DynamicModelTest, GeomFlagTwoWithoutCollidersOnlyChangesTheFlags)
{
    MakePhysicsWorld();
    eDynamicModel* model = MakeModel(MakeTemplate(MakeMesh({"Root"}, {})));
    model->SetGeomFlagsOnOff(eGeom::kGeomCollidable, 0);
    EXPECT_NE(model->GetGeomFlags() & eGeom::kGeomCollidable, 0u);
    EXPECT_EQ(m_pPhysics->m_broadphase.m_tree.GetRoot(), nullptr);
    model->SetGeomFlagsOnOff(0, eGeom::kGeomCollidable);
    EXPECT_EQ(model->GetGeomFlags() & eGeom::kGeomCollidable, 0u);
    EXPECT_EQ(m_pPhysics->m_broadphase.m_tree.GetRoot(), nullptr);
}

// A controller can take a single collider from the model. Handing back null returns it to the
// model's own collider controller and clears the flags that came with the loan.
TEST_F(DynamicModelTest, ShapeControllersTakeOverAndGiveBackColliders)
{
    eDynamicModel* model = MakeColliderModel();
    tCtl controller(nullptr);
    eRigidBodyState& c = model->m_colliders[0];
    // The value has bits in both halves: 0x2 must arrive as the simulated flag, while 0x10000 lies
    // above the 16 bits kept.
    model->SetShapeController(&c, &controller, 0x10002u);
    EXPECT_EQ(c.m_pController, &controller);
    EXPECT_TRUE(c.HasFlags(eRigidBodyState::kFlagSimulated));
    EXPECT_FALSE(c.HasFlags(0x10000u)) << "only the low 16 bits";
    // Set by hand, as a character controller might leave it, to show that giving the collider back
    // clears it.
    c.m_nFlags |= eRigidBodyState::kFlagCharacter;
    model->SetGeomFlagsOnOff(eGeom::kGeomCollidable, 0);
    c.m_bounds.min.Set(0.0f, 0.0f, 0.0f);
    // The controller is a local of this test, so the collider must stop pointing at it before the
    // test ends.
    model->SetShapeController(&c, nullptr, 0);
    EXPECT_EQ(c.m_pController, model->m_pColliderController);
    EXPECT_FALSE(c.HasFlags(eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagCharacter));
    EXPECT_EQ(c.m_bounds.min.x, FLT_MAX) << "in the world the bounds are recomputed";
}

// Follows two colliders through a first placement, an ordinary move and two snaps. Collider 0
// starts out keyframed and collider 1 simulated, which separates what a snap does from what the
// collider controller does.
TEST_F(DynamicModelTest, UpdateCollidersSnapsThenMovesThroughTheColliderController)
{
    eDynamicModel* model = MakeColliderModel();
    eWorld world;
    model->m_pWorld = &world;
    model->m_local = At(5.0f, 0.0f, 0.0f);
    // kGeomNeedsUpdate makes the next Update take the changed local frame into account; it has to
    // be set again after each move of m_local.
    model->SetGeomFlagsOnOff(eGeom::kGeomCollidable | eGeom::kGeomNeedsUpdate, 0);
    // The collider controller leaves simulated bodies where they are, but the first placement
    // below still has to reach this one.
    model->m_colliders[1].m_nFlags |= eRigidBodyState::kFlagSimulated;

    // The first update places both colliders at their nodes.
    model->Update(cTimeValue(6));
    for (int i = 0; i < 2; ++i) {
        const eRigidBodyState& c = model->m_colliders[i];
        EXPECT_FALSE(c.HasFlags(eRigidBodyState::kFlagPlacementPending));
        EXPECT_TRUE(c.HasFlags(eRigidBodyState::kFlagPlaced));
        EXPECT_EQ(c.m_localToWorld.origin.x, 5.0f);
        EXPECT_EQ(c.m_localToWorld.origin.z, static_cast<float>(i));
    }

    // A move of the model moves the keyframed collider with velocities; the simulated one stays.
    model->m_local = At(6.0f, 0.0f, 0.0f);
    model->SetGeomFlagsOnOff(eGeom::kGeomNeedsUpdate, 0);
    // The model moves from x 5 to x 6 in 60 ticks, which is 0.1 second, so the velocity is 1 / 0.1
    // = 10.
    model->Update(cTimeValue(60));
    EXPECT_EQ(model->m_colliders[0].m_localToWorld.origin.x, 6.0f);
    EXPECT_FLOAT_EQ(model->m_colliders[0].m_linearVelocity.x, 10.0f) << "one unit in a tenth of a second";
    EXPECT_EQ(model->m_colliders[1].m_localToWorld.origin.x, 5.0f);

    // Snapped again: a collider whose node did not move is not refreshed, but the snap flag goes.
    model->SnapControllerTo(mOCS::Identity(), true);
    // A snap returns the colliders to the pending state, which asks the next collider update to
    // place them instead of moving them.
    EXPECT_TRUE(model->m_colliders[1].HasFlags(eRigidBodyState::kFlagPlacementPending));
    EXPECT_FALSE(model->m_colliders[1].HasFlags(eRigidBodyState::kFlagPlaced));
    EXPECT_EQ(model->m_colliders[0].m_linearVelocity.x, 0.0f);
    // Exactly where node 1 is, so the update finds no difference between collider and node.
    model->m_colliders[1].m_localToWorld = At(6.0f, 0.0f, 1.0f);
    // Both simulated now, so that only the snap could refresh them.
    model->m_colliders[0].m_nFlags |= eRigidBodyState::kFlagSimulated;
    // A stranger over both: a refreshed collider would pair with it.
    AddStranger(model, mVec3(6.0f, 0.0f, 0.5f));
    // Called directly, without Update, so that only the collider step runs.
    model->UpdateColliders(model->GetMesh(), cTimeValue(60));
    EXPECT_EQ(PairsOf(m_stranger), 0) << "nothing moved: nothing refreshed";
    EXPECT_FALSE(model->m_colliders[1].HasFlags(eRigidBodyState::kFlagPlacementPending));
    EXPECT_TRUE(model->m_colliders[1].HasFlags(eRigidBodyState::kFlagPlaced));

    // A simulated collider is placed by a snap even though the controller does not move it.
    model->SnapControllerTo(mOCS::Identity(), false);
    // Away from its node at x 6, so this time the snap has something to correct. Collider 0 still
    // sits at its node and is therefore neither refreshed nor paired.
    model->m_colliders[1].m_localToWorld = At(0.0f, 0.0f, 0.0f);
    model->UpdateColliders(model->GetMesh(), cTimeValue(60));
    EXPECT_EQ(model->m_colliders[1].m_localToWorld.origin.x, 6.0f);
    EXPECT_EQ(PairsOf(model->m_colliders[1]), 1) << "placed, so paired with the stranger";
    EXPECT_EQ(PairsOf(model->m_colliders[0]), 0);
    // Takes the colliders out of the tree, then drops the pointer to the world, which is a local
    // and ends with this test.
    model->SetGeomFlagsOnOff(0, eGeom::kGeomCollidable);
    model->m_pWorld = nullptr;
}

// A snap reaches the current controller twice: at once through OnSnappedTo, and in the next
// collider update through SnapConstraints. The second update must not repeat it, as the first has
// used up the pending state.
TEST_F(DynamicModelTest, SnapsReachTheCurrentPhysicsController)
{
    MakePhysicsWorld();
    eDynamicModelTemplate* t = MakeTemplate(MakeMesh({"Root"}, {0}));
    t->m_physicsControllerTemplates.SetSize(1);
    t->m_physicsControllerTemplates[0] = new (&m_pool) tCtlTemplate(t);
    eDynamicModel* model = MakeModel(t);
    ASSERT_TRUE(model->SetPhysicsController(tCtl::Type()));
    auto* controller = static_cast<tCtl*>(model->GetCurrentPhysicsController());
    ASSERT_NE(controller, nullptr);
    model->SnapControllerTo(mOCS::Identity(), false);
    EXPECT_EQ(controller->m_nSnappedTo, 1);
    model->UpdateColliders(model->GetMesh(), cTimeValue(6));
    EXPECT_EQ(controller->m_nSnaps, 1);
    model->UpdateColliders(model->GetMesh(), cTimeValue(6));
    EXPECT_EQ(controller->m_nSnaps, 1) << "no snap, no constraint snap";
}

// Walks through the answers of SetPhysicsController. Null means that no controller is wanted and
// succeeds even when none is current.
TEST_F(DynamicModelTest, PhysicsControllersAreChosenByExactType)
{
    eDynamicModelTemplate* t = MakeTemplate(MakeMesh({"Root"}, {0}));
    t->m_physicsControllerTemplates.SetSize(1);
    t->m_physicsControllerTemplates[0] = new (&m_pool) tCtlTemplate(t);
    eDynamicModel* model = MakeModel(t);
    EXPECT_TRUE(model->SetPhysicsController(nullptr));
    EXPECT_FALSE(model->SetPhysicsController(ePhysicsController::Type())) << "a base type is no exact match";
    ASSERT_TRUE(model->SetPhysicsController(tCtl::Type()));
    auto* controller = static_cast<tCtl*>(model->GetCurrentPhysicsController());
    EXPECT_EQ(controller->m_nActivated, 1);
    EXPECT_TRUE(model->SetPhysicsController(tCtl::Type()));
    EXPECT_EQ(controller->m_nActivated, 1) << "already current: nothing changes";
    // A type the model lacks deactivates the current one, which then is no longer current.
    EXPECT_FALSE(model->SetPhysicsController(eBipedController::Type()));
    // The failed request is not without effect: the old controller has been deactivated already,
    // so a caller that gets false is left with no current controller.
    EXPECT_EQ(controller->m_nDeactivated, 1);
    EXPECT_EQ(model->m_nCurrentPhysicsController, -1);
    EXPECT_EQ(model->GetCurrentPhysicsController(), nullptr);
    EXPECT_TRUE(model->SetPhysicsController(tCtl::Type()));
    EXPECT_TRUE(model->SetPhysicsController(nullptr));
    // One deactivation came from the failed request and one from asking for null.
    EXPECT_EQ(controller->m_nDeactivated, 2);
}

// Goes from no source of height to the strongest one: no mesh and no shapes both give 0, then the
// shapes decide, then a current controller overrides them.
TEST_F(DynamicModelTest, ColliderHeightComesFromTheControllersOrTheLowestShape)
{
    eDynamicModel* noMesh = MakeModel(MakeTemplate(nullptr));
    EXPECT_EQ(noMesh->GetColliderHeight(), 0.0f);
    eDynamicModel* noShapes = MakeModel(MakeTemplate(MakeMesh({"Root"}, {}, 2)));
    EXPECT_EQ(noShapes->GetColliderHeight(), 0.0f);

    eDynamicModelTemplate* t = MakeTemplate(MakeMesh({"Root", "Arm"}, {0, 1}, 3));
    t->m_physicsControllerTemplates.SetSize(1);
    t->m_physicsControllerTemplates[0] = new (&m_pool) tCtlTemplate(t);
    eDynamicModel* model = MakeModel(t);
    model->m_local = At(0.0f, 0.0f, 10.0f);
    // The update carries the model's height of 10 into the node matrices before the shapes are
    // measured.
    model->SetGeomFlagsOnOff(eGeom::kGeomNeedsUpdate, 0);
    model->Update(cTimeValue(1));
    // Shapes at z 10 and 11, each reaching 1 below: the lowest point is 9.
    EXPECT_EQ(model->GetColliderHeight(), 1.0f);
    ASSERT_TRUE(model->SetPhysicsController(tCtl::Type()));
    static_cast<tCtl*>(model->GetCurrentPhysicsController())->m_fHeight = 3.5f;
    // With the same shapes in place the answer would be 1; the current controller's own value is
    // used instead.
    EXPECT_EQ(model->GetColliderHeight(), 3.5f);
}

// Shapes are named S0 and S1 by MakeMesh, and the collider has the same index as its shape, so a
// name leads to a collider.
TEST_F(DynamicModelTest, CollidersAreFoundByShapeNameAndReachedByTheCollisionWalks)
{
    eDynamicModel* model = MakeModel(MakeTemplate(MakeMesh({"Root", "Arm"}, {0, 1})));
    eRigidBodyState* found = nullptr;
    model->GetCollisionInfoFromName(Name("S1"), &found);
    EXPECT_EQ(found, &model->m_colliders[1]);
    // The variable still holds the collider found before, so null shows that a failed search
    // overwrites it.
    model->GetCollisionInfoFromName(Name("S9"), &found);
    EXPECT_EQ(found, nullptr);

    // Engine start-up installs these; this program does not run it.
    eDynamicModel::InstallColliderAccess();
    ASSERT_TRUE(eColliderAccess::IsModel(model));
    EXPECT_EQ(eColliderAccess::s_pGetColliderCount(model), 2);
    EXPECT_EQ(eColliderAccess::s_pGetCollider(model, 1), model->GetMesh()->m_collisionShapes[1]);
    // The collider's frame is moved away from its node at (0, 0, 1), which shows that the walk
    // reads the collider's frame and not the node's.
    model->m_colliders[1].m_localToWorld = At(1.0f, 2.0f, 3.0f);
    mOCS frame;
    eColliderAccess::s_pGetColliderToWorld(model, 1, &frame);
    EXPECT_EQ(frame.origin.y, 2.0f);
}

// A copy must share nothing that either destructor frees: colours, collider controller, colliders
// and physics controllers are all checked to be its own.
TEST_F(DynamicModelTest, CopiesOwnTheirColoursAndControllers)
{
    MakePhysicsWorld();
    eDynamicModelTemplate* t = MakeTemplate(MakeMesh({"Root"}, {0}));
    t->m_physicsControllerTemplates.SetSize(1);
    t->m_physicsControllerTemplates[0] = new (&m_pool) tCtlTemplate(t);
    eDynamicModel* model = MakeModel(t);
    // The colours come from a block written here and read back, so that the model allocates them
    // in the ordinary way.
    snowtools::ChunkFileWriter w;
    w.Header();
    snowtools::DynamicModelData d;
    d.colors = {0x1234, 0xF800};
    snowtools::WriteDynamicModel(w, d);
    cFile file;
    Open(w, &file);
    ASSERT_TRUE(model->Read(file, &m_pool));
    // Set before the copy is made, so that the copy has to bring its own colliders into the tree.
    model->SetGeomFlagsOnOff(eGeom::kGeomCollidable, 0);

    eDynamicModel* copy = MakeModel(nullptr);
    copy->AssignCopy(model);
    ASSERT_NE(copy->m_pVertexColours, nullptr);
    EXPECT_NE(copy->m_pVertexColours, model->m_pVertexColours);
    EXPECT_EQ(copy->m_pVertexColours->m_pColors[1], 0xF800);
    ASSERT_NE(copy->m_pColliderController, nullptr);
    EXPECT_NE(copy->m_pColliderController, model->m_pColliderController);
    EXPECT_EQ(copy->m_colliders[0].m_pController, copy->m_pColliderController);
    EXPECT_EQ(copy->m_colliders[0].m_pGeom, copy);
    EXPECT_NE(copy->m_colliders[0].m_pTreeNode, nullptr) << "the copy's own body is in the world";
    ASSERT_EQ(copy->m_physicsControllers.GetSize(), 1);
    EXPECT_NE(copy->m_physicsControllers[0], model->m_physicsControllers[0]);
    EXPECT_EQ(copy->m_physicsControllers[0]->GetModel(), copy);
    // Each destructor frees its own: the sanitizers see no double free.
    m_models.erase(std::find(m_models.begin(), m_models.end(), model));
    delete model;
    // Read after the source has been freed, so shared colour memory would show up here.
    EXPECT_EQ(copy->m_pVertexColours->m_pColors[0], 0x1234);
}

// A biped controller keeps pointers to the bodies it drives. After a copy these must lead to the
// copy's colliders, or they would dangle once the source is deleted.
TEST_F(DynamicModelTest, CopiedPhysicsControllersHoldTheCopysColliders)
{
    MakePhysicsWorld();
    eDynamicModelTemplate* t = MakeTemplate(MakeMesh({"Root"}, {0}));
    auto* bipedTemplate = new (&m_pool) eBipedControllerTemplate(t);
    auto* config = new (&m_pool) eBipedControllerConfig(bipedTemplate);
    // S0 is the name MakeMesh gives the first shape; by it the controller finds collider 0.
    config->m_name = Name("S0");
    bipedTemplate->m_configs.SetSize(1);
    bipedTemplate->m_configs[0] = config;
    t->m_physicsControllerTemplates.SetSize(1);
    t->m_physicsControllerTemplates[0] = bipedTemplate;
    eDynamicModel* model = MakeModel(t);
    ASSERT_TRUE(model->SetPhysicsController(eBipedController::Type()));

    eDynamicModel* copy = MakeModel(nullptr);
    copy->AssignCopy(model);
    // The copy also takes over which controller is current; without that, this would be null.
    auto* biped = dcast<eBipedController*>(copy->GetCurrentPhysicsController());
    ASSERT_NE(biped, nullptr);
    ASSERT_EQ(biped->m_states.GetSize(), 1);
    EXPECT_EQ(biped->m_states[0].m_pBody, &copy->m_colliders[0]) << "not the source's body";

    // The source goes; the copy's controller lets its own body go.
    m_models.erase(std::find(m_models.begin(), m_models.end(), model));
    delete model;
    // Letting the controller go writes to its body, which works after the source's deletion only
    // because the body is the copy's own.
    EXPECT_TRUE(copy->SetPhysicsController(nullptr));
    EXPECT_EQ(copy->m_colliders[0].m_pController, copy->m_pColliderController);
    EXPECT_FALSE(copy->m_colliders[0].HasFlags(eRigidBodyState::kFlagCharacter));
}

// ---- Data ----

TEST_F(DynamicModelTest, ModelBlocksReadTheUserWordAndColours)
{
    // A countOverride of -1 keeps the real number of colours; any other value is written in its
    // place. The last two fields are what the model should hold after the read.
    struct Case
    {
        uint32_t version;
        uint32_t inner;
        int64_t countOverride;
        bool ok;
        uint32_t userWord;
        int colours;
    };
    // Version 3 carries the user word and version 2 does not, so 7 stays. Versions 1 and 4 and
    // inner version 2 are refused. A count of 4 exceeds the three colours present, and 0x40000000
    // colours of 2 bytes would need 0x80000000 bytes. The failed rows of version 3 also keep 7: a
    // refused block changes nothing.
    const Case cases[] = {
        {3, 1, -1, true, 0xABCD, 3}, {2, 1, -1, true, 7, 3}, {4, 1, -1, false, 7, 0},         {1, 1, -1, false, 7, 0},
        {3, 2, -1, false, 7, 0},     {3, 1, 4, false, 7, 0}, {3, 1, 0x40000000, false, 7, 0},
    };
    for (const Case& c : cases) {
        // Not entered in m_models; the loop deletes it at the end of each case.
        auto* model = new (&m_pool) eDynamicModel(nullptr);
        // A value that the file does not contain, so an untouched word can be told from one that
        // was read.
        model->m_nUserWord = 7;
        snowtools::ChunkFileWriter w;
        w.Header();
        snowtools::DynamicModelData d;
        d.version = c.version;
        d.innerVersion = c.inner;
        d.userWord = 0xABCD;
        d.colors = {1, 2, 3};
        d.countOverride = c.countOverride;
        snowtools::WriteDynamicModel(w, d);
        // Follows the block directly. Reading it back afterwards shows where the read stopped, for
        // refused blocks too.
        w.U32(kMarker);
        cFile file;
        Open(w, &file);
        // Forgets the ranges recorded by earlier cases, so that only this read is counted.
        platform::os::ClearStoredRanges();
        EXPECT_EQ(model->Read(file, &m_pool), c.ok) << "version " << c.version << " count " << c.countOverride;
        unsigned int next = 0;
        file.Read(next);
        EXPECT_EQ(next, kMarker) << "the read ends at the block's end";
        EXPECT_EQ(model->m_nUserWord, c.userWord);
        EXPECT_EQ(model->m_pVertexColours != nullptr ? static_cast<int>(model->m_pVertexColours->m_nCount) : 0,
                  c.colours);
        if (c.ok) {
            EXPECT_EQ(model->m_pVertexColours->m_pColors[2], 3);
            // The colours lie in the graphics pool even though m_pool was passed to Read.
            EXPECT_EQ(cMemPool::GetPoolFromPtr(model->m_pVertexColours->m_pColors), &m_graphics);
            // The graphics processor reads the colours from memory: they are written back.
            const std::vector<platform::os::StoredRange> stored = platform::os::StoredRanges();
            ASSERT_EQ(stored.size(), 1u);
            EXPECT_EQ(stored[0].start, model->m_pVertexColours->m_pColors);
            // Three colours of 2 bytes each.
            EXPECT_EQ(stored[0].bytes, 6u);
        }
        delete model;
    }
}

// Takes the engine's own route from template to instance in place of MakeModel, with a mesh read
// from data, and follows its collider into the tree and onto its node.
TEST_F(DynamicModelTest, AModelMadeFromItsTemplateCarriesItsCollidersIntoThePhysicsWorld)
{
    MakePhysicsWorld();
    eDynamicMesh* mesh = NewMesh(1);
    ASSERT_TRUE(ReadMesh(Full(), mesh));
    eDynamicModelTemplate* t = MakeTemplate(mesh);
    eGeom* geom = nullptr;
    eGeomTemplate::CreateAndResetInstance(&m_pool, nullptr, t, &geom);
    auto* model = dcast<eDynamicModel*>(geom);
    ASSERT_NE(model, nullptr);
    // The model did not come from MakeModel, so it is entered by hand for TearDown to delete.
    m_models.push_back(model);
    model->SetGeomFlagsOnOff(eGeom::kGeomCollidable, 0);
    ASSERT_EQ(model->m_colliders.GetSize(), 1);
    EXPECT_NE(model->m_colliders[0].m_pTreeNode, nullptr);
    // The collider is still waiting for its first placement; this update puts it at the height of
    // node 1, as compared below.
    model->Update(cTimeValue(10));
    EXPECT_TRUE(model->m_colliders[0].HasFlags(eRigidBodyState::kFlagPlaced));
    mOCS node;
    model->GetSubObjectToWorld(1, &node);
    EXPECT_EQ(model->m_colliders[0].m_localToWorld.origin.z, node.origin.z);
}

// ---- Light ----

class ModelLightTest : public DynamicModelTest
{
protected:
    void SetUp() override
    {
        DynamicModelTest::SetUp();
        // The room is a cube from 0 to 10 with an identity frame, so model positions can be
        // compared with its bounds directly.
        m_pRoom = new (&m_pool) eRoom(nullptr);
        m_owned.push_back(m_pRoom);
        m_pRoom->m_bounds.min.Set(0.0f, 0.0f, 0.0f);
        m_pRoom->m_bounds.max.Set(10.0f, 10.0f, 10.0f);
        m_pRoom->m_localToWorld = At(0.0f, 0.0f, 0.0f);
        auto* grid = new (&m_pool) eLightGrid(m_pRoom);
        grid->m_nodes.SetSize(1, eLightGridNode{});
        // One leaf and one sample make up the whole grid, so any position inside the room gets the
        // same colour.
        grid->m_nodes[0].m_nWord = eLightGridNode::MakeLeaf(1, 0);
        grid->m_samples.SetSize(1, eLightGridSample{});
        m_pGrid = grid;
        m_pRoom->m_pLightGrid = grid;
        m_pModel = MakeModel(MakeTemplate(MakeMesh({"Root"}, {})));
        m_pModel->m_nDynamicFlags |= eDynamicGeom::kDynLightGrid;
        // Assigned directly, without entering the room, which is why TearDown clears the pointer
        // before deleting the model.
        m_pModel->m_pRoom = m_pRoom;
        m_pModel->m_local = At(1.0f, 1.0f, 1.0f);
    }

    // As the grid has a single sample, this sets the light for the entire room.
    void SetSample(uint16_t rgb565) { m_pGrid->m_samples[0].m_nColor = rgb565; }

    eRoom* m_pRoom = nullptr;
    eLightGrid* m_pGrid = nullptr;
    eDynamicModel* m_pModel = nullptr;
};

// Without a snap the colour moves 0.05 of the way to its target in each update; with one it gets
// there at once. The target is never darker than 0.2 nor brighter than 1.0.
TEST_F(ModelLightTest, ColoursEaseTowardTheClampedSample)
{
    struct Case
    {
        uint32_t start;
        uint16_t sample;
        mVec3 position;
        bool snap;
        uint32_t expected;
    };
    const Case cases[] = {
        // Outside the room: white, target 1.0; 0.05 of the way from black is 12.75, truncated.
        {0x80000000u, 0x0000, mVec3(20.0f, 1.0f, 1.0f), false, 0x800C0C0Cu},
        // A black sample targets 0.2: 51 when snapped, and alpha is untouched.
        {0x7F000000u, 0x0000, mVec3(1.0f, 1.0f, 1.0f), true, 0x7F333333u},
        // The room's box includes its faces.
        {0xFF000000u, 0x0000, mVec3(10.0f, 10.0f, 10.0f), true, 0xFF333333u},
        // Pure red: 248 / 255 x 1.5 is past 1.0; green and blue are black.
        {0xFF000000u, 0xF800, mVec3(1.0f, 1.0f, 1.0f), true, 0xFFFF3333u},
        // Easing from white toward 0.2: 255 x (1 - 0.05 x 0.8) = 244.8.
        {0xFFFFFFFFu, 0x0000, mVec3(1.0f, 1.0f, 1.0f), false, 0xFFF4F4F4u},
    };
    // The expected words hold alpha, red, green and blue from the top byte down: 0x0C is 12, 0x33
    // is 51 and 0xF4 is 244.
    for (const Case& c : cases) {
        m_pModel->m_lightColor = eColor(c.start);
        SetSample(c.sample);
        // Starts from identity in each case, so that only the position varies.
        m_pModel->m_local = mOCS::Identity();
        m_pModel->m_local.origin = c.position;
        if (c.snap) {
            // Asks for the jump to the target. The update uses the flag up, as checked below, so
            // it does not carry over into the next case.
            m_pModel->m_nDynamicFlags |= eDynamicGeom::kDynModelFlag80;
        }
        m_pModel->UpdateLocalToWorld();
        EXPECT_EQ(m_pModel->m_lightColor.GetColor(), c.expected) << std::hex << c.expected;
        EXPECT_EQ(m_pModel->GetDynamicGeomFlags() & eDynamicGeom::kDynModelFlag80, 0u);
    }
}

// With the light grid flag off, the update must not touch the colour. The start value has four
// different bytes, so a change in any of them would show.
TEST_F(ModelLightTest, WithoutTrackingTheColourStays)
{
    m_pModel->m_nDynamicFlags &= static_cast<unsigned char>(~eDynamicGeom::kDynLightGrid);
    m_pModel->m_lightColor = eColor(0x12345678u);
    m_pModel->UpdateLocalToWorld();
    EXPECT_EQ(m_pModel->m_lightColor.GetColor(), 0x12345678u);
}

// A parent's colour takes the place of the grid lookup, but only if the parent is not excluded and
// is exactly an eDynamicModel. The three parts test a lending parent, an excluded one and one of a
// subclass.
TEST_F(ModelLightTest, AParentModelLendsItsWholeColourUnlessExcluded)
{
    eDynamicModel* parent = MakeModel(m_pModel->GetModelTemplate());
    parent->m_lightColor = eColor(0x40102030u);
    ASSERT_TRUE(parent->AddChild(m_pModel, -1));
    m_pModel->m_lightColor = eColor(0xFF000000u);
    m_pModel->UpdateLocalToWorld();
    EXPECT_EQ(m_pModel->m_lightColor.GetColor(), 0x40102030u) << "alpha included";

    parent->m_nDynamicFlags |= eDynamicGeom::kDynNoCullAttached;
    SetSample(0x0000);
    // Asks for a jump, so a single update shows the full sampled colour instead of a small step
    // toward it.
    m_pModel->m_nDynamicFlags |= eDynamicGeom::kDynModelFlag80;
    m_pModel->UpdateLocalToWorld();
    // The black sample gives 0x33 in each colour. The alpha of 0x40 is left from the first part,
    // because sampling does not change alpha.
    EXPECT_EQ(m_pModel->m_lightColor.GetColor(), 0x40333333u) << "an excluded parent lends nothing";
    // The child has to leave this parent before it can be attached to the next one.
    m_pModel->Detach();

    // Only models of exactly the model class lend theirs.
    auto* sub = new (&m_pool) tModelSub(nullptr);
    m_models.push_back(sub);
    sub->m_lightColor = eColor(0x40102030u);
    // The colour matches the first parent's, so lending would turn the result back into
    // 0x40102030.
    ASSERT_TRUE(sub->AddChild(m_pModel, -1));
    m_pModel->m_nDynamicFlags |= eDynamicGeom::kDynModelFlag80;
    m_pModel->UpdateLocalToWorld();
    EXPECT_EQ(m_pModel->m_lightColor.GetColor(), 0x40333333u) << "a subclass lends nothing";
    // Detached before TearDown, which deletes the newer parent ahead of this child.
    m_pModel->Detach();
}

} // namespace
