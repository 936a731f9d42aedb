/*
 * Runs a model instance: its node matrices, collision bodies, physics controllers, skin and
 * materials, and light colour. Reset sizes the arrays from the template and mesh, creates the
 * controllers and binds one body to each collision shape. Update then advances the material blend
 * and, when kDynMoved is set, poses the nodes and lets the bodies follow. Bodies are linked by
 * address into the broadphase, so code that resizes or frees them takes them out first. Where
 * bodies and controllers are both freed, the bodies go first because they point at the
 * controllers.
 */
#include "engine/model/eDynamicModel.h"

#include "core/containers/cRing.h"
#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/system/cSaturate.h"
#include "engine/collision/queries/eColliderAccess.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eMeshShape.h"
#include "engine/collision/shapes/eShape.h"
#include "engine/collision/surface/eSurfaceSet.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/physics/controllers/eBipedController.h"
#include "engine/physics/controllers/eKeyframedController.h"
#include "engine/physics/controllers/ePhysicsController.h"
#include "engine/physics/controllers/ePhysicsControllerTemplate.h"
#include "engine/physics/ePhysics.h"
#include "engine/render/material/eGeomMtl.h"
#include "engine/render/material/eMaterialSet.h"
#include "engine/render/material/eSkin.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eLightGrid.h"
#include "engine/world/scene/eRoom.h"
#include "math/mCollide.h"
#include "math/mRay.h"
#include "platform/os/OSCache.h"

#include <cfloat>

SNOW_DEFINE_TYPE(eDynamicModel, eDynamicGeom, 45)

namespace {

constexpr const char* kTag = "eDynamicModel.cpp";

// Min lies above max on each axis, so no point is inside, and a min/max merge with a real box
// gives just that box.
void SetEmptyBounds(eRigidBodyState& state)
{
    state.m_bounds.min.Set(FLT_MAX, FLT_MAX, FLT_MAX);
    state.m_bounds.max.Set(-FLT_MAX, -FLT_MAX, -FLT_MAX);
}

// A new colour block in the graphics-data pool with count colours; null when the pool is exhausted.
eDynamicModelColors* NewColors(cMemPool* graphics, unsigned int count)
{
    auto* colors =
        static_cast<eDynamicModelColors*>(eGraphicsData::Alloc(graphics, sizeof(eDynamicModelColors), kTag, __LINE__));
    if (colors == nullptr) {
        return nullptr;
    }
    // The block is made complete before the second allocation, with the count set and the pointer
    // null, so a block without colours is valid too.
    colors->m_nCount = count;
    colors->m_pColors = nullptr;
    if (count > 0) {
        colors->m_pColors = static_cast<unsigned short*>(eGraphicsData::Alloc(graphics, count * 2u, kTag, __LINE__));
        // The caller gets a whole block or nothing: the header is given back if its array cannot
        // be had.
        if (colors->m_pColors == nullptr) {
            eGraphicsData::Free(colors);
            return nullptr;
        }
    }
    return colors;
}

// Takes null, so callers need not test whether the model has colours.
void FreeColors(eDynamicModelColors* colors)
{
    if (colors == nullptr) {
        return;
    }
    eGraphicsData::Free(colors->m_pColors);
    eGraphicsData::Free(colors);
}

// The accessors the collision walks reach models through.
int ColliderCount(const eGeom* geom)
{
    const auto* model = static_cast<const eDynamicModel*>(geom);
    const eDynamicMesh* mesh = model->GetMesh();
    if (mesh == nullptr) {
        return 0;
    }
    // The lesser count keeps an index inside both arrays, which can differ after a mesh change
    // until Reset runs: 3 shapes and 5 bodies give 3.
    const int shapes = mesh->GetCollisionShapeCount();
    const int colliders = model->m_colliders.GetSize();
    return shapes < colliders ? shapes : colliders;
}

// No checks here: the index must lie below ColliderCount, which also guarantees a mesh. The shape
// returned can be null.
const eShape* Collider(const eGeom* geom, int index)
{
    return static_cast<const eDynamicModel*>(geom)->GetMesh()->m_collisionShapes[index];
}

void ColliderToWorld(const eGeom* geom, int index, mOCS* frame)
{
    static_cast<const eDynamicModel*>(geom)->GetColliderToWorld(index, frame);
}

} // namespace

// A current controller index of -1 means none, the value GetCurrentPhysicsController turns into
// null.
eDynamicModel::eDynamicModel(cBase* owner)
    : eDynamicGeom(owner), m_pVertexColours(nullptr), m_nUserWord(0), m_nBlendTime(0), m_nBlendTimeLeft(0),
      m_pColliderController(nullptr), m_physicsControllers(this), m_nCurrentPhysicsController(-1),
      m_nAnimationLayerCount(0), m_shadowChunk{}
{
}

eDynamicModel::~eDynamicModel()
{
    // Bodies and controllers must not stay reachable from the physics world.
    FreeColliders();
    // The bodies are gone by now, so none is left naming the collider controller that is deleted
    // here.
    FreeControllers();
    PlatformFree();
}

// Null when the template is missing or not a model template; callers have to handle both alike.
eDynamicModelTemplate* eDynamicModel::GetModelTemplate() const
{
    return dcast<eDynamicModelTemplate*>(m_pTemplate);
}

eDynamicMesh* eDynamicModel::GetMesh() const
{
    const eDynamicModelTemplate* t = GetModelTemplate();
    return t != nullptr ? t->GetMesh() : nullptr;
}

// Fills shared statics rather than anything per model, so one call serves all models and a repeat
// stores the same values.
void eDynamicModel::InstallColliderAccess()
{
    eColliderAccess::s_pModelType = Type();
    eColliderAccess::s_pGetColliderCount = &ColliderCount;
    eColliderAccess::s_pGetCollider = &Collider;
    eColliderAccess::s_pGetColliderToWorld = &ColliderToWorld;
}

// ---- Data ----

bool eDynamicModel::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3);
    const unsigned int version = block.GetVersion();
    // The base class is read last in this condition, so a block of a wrong version is turned down
    // before a base field changes.
    if (!block.IsValid() || version < 2 || version > 3 || !eDynamicGeom::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // Held in a local until the platform data has been read, so a failure leaves the member alone.
    // A version 2 block has no such word and the model keeps its present one.
    unsigned int userWord = m_nUserWord;
    if (version >= 3 && !block.Read(userWord)) {
        block.Skip();
        return false;
    }
    // The position is tested on both sides of PlatformRead, because the base data or the platform
    // data could each have run past this block's end.
    const bool ok =
        file.GetCurrentPos() <= block.GetEnd() && PlatformRead(file, pool) && file.GetCurrentPos() <= block.GetEnd();
    if (ok) {
        m_nUserWord = userWord;
    }
    block.Skip();
    const bool inside = block.Finish();
    return ok && inside;
}

// The new colours are built in a local and swapped in at the end, so a failed read keeps the old
// ones.
bool eDynamicModel::PlatformRead(cFile& file, cMemPool* pool)
{
    eDynamicModelColors* colors = nullptr;
    const bool ok = eGraphicsData::ReadPlatformBlock(file, pool, [&colors](cReadBlock& block, cMemPool* graphics) {
        unsigned int count = 0;
        if (!block.Read(count)) {
            return false;
        }
        // A count the block cannot hold is damage, not a reason to allocate.
        const unsigned int position = block.GetFile().GetCurrentPos();
        // The position test comes first because the subtraction is unsigned. A colour takes 2
        // bytes and the division rounds down: 7 bytes left allow 3 colours.
        if (position > block.GetEnd() || count > (block.GetEnd() - position) / 2u) {
            return false;
        }
        colors = NewColors(graphics, count);
        if (colors == nullptr) {
            return false;
        }
        for (unsigned int i = 0; i < count; ++i) {
            if (!block.Read(colors->m_pColors[i])) {
                FreeColors(colors);
                // Cleared so that the failure path after the lambda does not free the same block
                // again.
                colors = nullptr;
                return false;
            }
        }
        if (count > 0) {
            // The colours may still be only in the data cache, while the graphics processor reads
            // main memory.
            DCStoreRangeNoSync(colors->m_pColors, count * 2u);
        }
        return true;
    });
    if (!ok) {
        // Colours can exist here if the lambda succeeded but the platform block as a whole did
        // not.
        FreeColors(colors);
        return false;
    }
    // The old colours go only now that nothing can fail. If the block succeeded without bringing
    // colours, the model ends up with none.
    PlatformFree();
    m_pVertexColours = colors;
    return true;
}

void eDynamicModel::PlatformFree()
{
    FreeColors(m_pVertexColours);
    // Nulled so that a later call, such as the destructor's, finds nothing to free.
    m_pVertexColours = nullptr;
}

// ---- Reset ----

void eDynamicModel::FreeColliders()
{
    if (m_colliders.GetSize() == 0) {
        return;
    }
    // Bodies in the tree or in pairs would be left pointing into freed storage.
    RemoveFromBroadphase();
    m_colliders.SetSize(0, eRigidBodyState());
}

// Call after FreeColliders: bodies may still point at these controllers. Each one leaves the world
// while it still exists, before its slot is emptied.
void eDynamicModel::FreeControllers()
{
    for (int i = 0; i < m_physicsControllers.GetSize(); ++i) {
        if (ePhysicsController* controller = m_physicsControllers[i]) {
            controller->RemoveFromWorld();
        }
    }
    m_physicsControllers.RemoveAll();
    m_nCurrentPhysicsController = -1;
    // The collider controller is held by a plain pointer outside the array, so it is removed and
    // deleted by hand.
    if (m_pColliderController != nullptr) {
        m_pColliderController->RemoveFromWorld();
        delete m_pColliderController;
        m_pColliderController = nullptr;
    }
}

// Works in a fixed order: size the arrays, pose the nodes, create the controllers, bind the
// bodies. The pose needs the node matrices sized, and binding stores the collider controller, so
// that must exist by then. Without a loaded mesh the model is emptied instead.
void eDynamicModel::Reset(cMemPool* pool, bool)
{
    eDynamicMesh* mesh = GetMesh();
    PlatformReset();
    const eDynamicModelTemplate* t = GetModelTemplate();
    if (mesh == nullptr || mesh->HasFlags(cObject::kFlagNotLoaded)) {
        // A radius of -1 stands for no mesh. The update flag is raised only when the radius really
        // changes.
        if (m_fRadius != -1.0f) {
            m_fRadius = -1.0f;
            SetGeomFlagsOnOff(kGeomNeedsUpdate, 0);
        }
        m_nCullFlags = 0;
        m_nodeMatrices.SetSize(0, mOCS());
        m_animationLayers.SetSize(0, eModelAnimationState());
        m_partialAnimationControllers.SetSize(0, eModelPartialAnimationController());
        m_lookAtControllers.SetSize(0, eModelLookAtController());
        m_nodeControllers.SetSize(0, eModelNodeController());
        m_morphState.m_weights.SetSize(0, 0.0f);
        m_vertexCacheHandles.SetSize(0, 0u);
        // The colliders would name the deleted collider controller and the old mesh's shapes.
        FreeColliders();
        FreeControllers();
        // Takes the next Update past its early exit, so that attached objects are told as well.
        m_nDynamicFlags = static_cast<unsigned char>(m_nDynamicFlags | kDynMoved);
        return;
    }

    m_nodeMatrices.SetSize(mesh->GetNodeCount(), mOCS::Identity());
    if (m_fRadius != mesh->m_fRadius) {
        m_fRadius = mesh->m_fRadius;
        SetGeomFlagsOnOff(kGeomNeedsUpdate, 0);
    }
    eModelAnimationState state;
    state.Reset();
    // The number of slots is fixed; m_nAnimationLayerCount says how many are in use.
    m_animationLayers.SetSize(kAnimationLayers, state);
    eModelPartialAnimationController partial;
    partial.Reset();
    m_partialAnimationControllers.SetSize(t->m_nPartialSlotCount, partial);
    eModelLookAtController lookAt;
    lookAt.Reset();
    m_lookAtControllers.SetSize(mesh->GetLookAtCount(), lookAt);
    eModelNodeController node;
    node.Reset();
    m_nodeControllers.SetSize(t->m_controlledNodeIndices.GetSize(), node);
    // Sized for the mesh's largest target count, so one array of weights can serve any of its
    // slots.
    m_morphState.m_weights.SetSize(mesh->m_nMaxMorphTargets, 0.0f);

    // Dropped controllers must leave the world before they are deleted.
    const int controllerCount = t->m_physicsControllerTemplates.GetSize();
    for (int i = controllerCount; i < m_physicsControllers.GetSize(); ++i) {
        if (ePhysicsController* controller = m_physicsControllers[i]) {
            controller->RemoveFromWorld();
        }
    }
    m_physicsControllers.SetSize(controllerCount);
    // The current controller may have been among those dropped, and its index would then point
    // past the array.
    if (m_nCurrentPhysicsController >= m_physicsControllers.GetSize()) {
        m_nCurrentPhysicsController = -1;
    }

    // Resizing copies the bodies: the tree and the pairs must not keep the old ones.
    const int colliderCount = mesh->GetCollisionShapeCount();
    const bool inWorld = (m_nGeomFlags & kGeomCollidable) != 0;
    // With an unchanged count the bodies stay where they are, so their links in the tree and the
    // pairs remain good and only the binding below is renewed.
    if (colliderCount != m_colliders.GetSize()) {
        if (inWorld && HasCollision()) {
            RemoveFromBroadphase();
        }
        m_colliders.SetSize(colliderCount, eRigidBodyState());
        if (inWorld && HasCollision()) {
            AddToBroadphase();
        }
    }

    // Gives the nodes their rest pose and clears kDynMoved; the flag is raised again below so that
    // the bodies get placed by the next Update.
    UpdateStatic(mesh);
    ResetAnimationState();
    // Entries are cleared here whether SetSize has just made them or they were there before.
    for (int i = 0; i < m_partialAnimationControllers.GetSize(); ++i) {
        m_partialAnimationControllers[i].Reset();
    }
    for (int i = 0; i < m_lookAtControllers.GetSize(); ++i) {
        eModelLookAtController& controller = m_lookAtControllers[i];
        controller.m_target.Set(0.0f, 0.0f, 0.0f);
        controller.m_fHeading = 0.0f;
        controller.m_fPitch = 0.0f;
        controller.m_nFlags = 0;
    }
    for (int i = 0; i < m_nodeControllers.GetSize(); ++i) {
        m_nodeControllers[i].Reset();
    }
    // One zero handle per draw, and none for a mesh without a skin.
    m_vertexCacheHandles.SetSize(mesh->HasSkin() ? static_cast<int>(mesh->m_nDrawCount) : 0, 0u);

    if (t->m_bExcludeFromAttachedCull) {
        m_nDynamicFlags = static_cast<unsigned char>(m_nDynamicFlags | kDynNoCullAttached);
    }
    for (int i = 0; i < m_physicsControllers.GetSize(); ++i) {
        ePhysicsController* controller = m_physicsControllers[i];
        // Takes the address of the pointer, since it may put another controller in its place. The
        // local is therefore written back to the slot afterwards.
        ePhysicsControllerTemplate::CreateAndResetInstance(pool, this, t->m_physicsControllerTemplates[i], &controller);
        m_physicsControllers[i] = controller;
    }
    ePhysicsControllerTemplate::CreateAndResetInstance(pool, this, t->m_pColliderControllerTemplate,
                                                       &m_pColliderController);

    // Binding.
    for (int i = 0; i < m_colliders.GetSize(); ++i) {
        eRigidBodyState& collider = m_colliders[i];
        // Takes the body back from whichever physics controller drove it: the simulated and
        // character flags are cleared and the collider controller takes over.
        SetShapeController(&collider, nullptr, 0);
        const eShape* shape = mesh->m_collisionShapes[i];
        // A shape of another class than the last mesh's must not keep the mesh-shape flag.
        collider.m_nFlags = static_cast<unsigned short>((collider.m_nFlags & ~eRigidBodyState::kFlagMeshShape) |
                                                        eRigidBodyState::kFlagPlacementPending);
        collider.m_pShape = shape;
        // The class must match exactly. The flag tells SetSurfaceSet to leave this body's surface
        // alone.
        if (shape != nullptr && shape->IsExactlyA(eMeshShape::Type())) {
            collider.m_nFlags |= eRigidBodyState::kFlagMeshShape;
        }
        collider.m_pController = m_pColliderController;
        collider.m_pGeom = this;
        collider.m_nSubObjectIndex = static_cast<unsigned char>(i);
    }
    m_nDynamicFlags = static_cast<unsigned char>(m_nDynamicFlags | kDynMoved);
}

// With no layers in use Update falls back to the rest pose, and kDynMoved makes sure it does so
// next time. The slots are cleared but keep their storage.
void eDynamicModel::ResetAnimationState()
{
    if (m_animationLayers.GetSize() == 0) {
        return;
    }
    m_nAnimationLayerCount = 0;
    m_nDynamicFlags = static_cast<unsigned char>(m_nDynamicFlags | kDynMoved);
    for (int i = 0; i < m_animationLayers.GetSize(); ++i) {
        m_animationLayers[i].Reset();
    }
}

void eDynamicModel::UpdateStatic(const eDynamicMesh* mesh)
{
    const int count = mesh->GetNodeCount();
    // On a mismatch the matrices belong to another mesh. Returning here leaves kDynMoved set, so
    // the pose is tried again later.
    if (count == 0 || m_nodeMatrices.GetSize() != count) {
        return;
    }
    m_morphState.m_nMask = 0;
    // The root takes the model's world frame, so a stale one has to be refreshed before it is
    // copied.
    if ((m_nGeomFlags & kGeomNeedsUpdate) != 0) {
        UpdateLocalToWorld();
    }
    m_nodeMatrices[0] = m_localToWorld;
    // One forward pass is enough. In a chain 0, 1, 2, node 1 is placed by node 0, and node 2 then
    // uses the finished matrix of node 1.
    for (int n = 1; n < count; ++n) {
        // Parents come before their children: the mesh refuses any other order.
        m_nodeMatrices[n].Xform(mesh->m_nodes[n].m_localFrame, m_nodeMatrices[mesh->m_nodes[n].m_nParent]);
    }
    m_nDynamicFlags = static_cast<unsigned char>(m_nDynamicFlags & ~kDynMoved);
}

void eDynamicModel::Update(cTimeValue elapsed)
{
    // Runs ahead of the kDynMoved test, because a blend must go on while the model stands still.
    UpdateMaterialBlend(elapsed);
    if ((m_nDynamicFlags & kDynMoved) == 0) {
        return;
    }
    const eDynamicMesh* mesh = GetMesh();
    if (mesh == nullptr) {
        m_nDynamicFlags = static_cast<unsigned char>(m_nDynamicFlags & ~kDynMoved);
    } else {
        if (m_nAnimationLayerCount == 0) {
            UpdateStatic(mesh);
        } else {
            UpdateDynamic(mesh, elapsed);
        }
        // The bodies take their targets from the node matrices, so this has to follow the pose.
        UpdateColliders(mesh, elapsed);
    }
    MarkAttachedForUpdate();
}

// ---- Copy ----

void eDynamicModel::AssignCopy(const cBase* source)
{
    // Another class or the model itself leaves everything unchanged; self-assignment would
    // otherwise free the data about to be copied.
    const eDynamicModel* other = dcast<const eDynamicModel*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    // The model's own bodies leave the world while its arrays still describe what is linked there.
    FreeColliders();
    FreeControllers();
    eDynamicGeom::operator=(*other);

    // Each model frees its own colours and controllers.
    PlatformFree();
    if (const eDynamicModelColors* colors = other->m_pVertexColours) {
        // Uses the pool that holds the source's colours. If it is exhausted, this model simply has
        // no colours and the rest is still copied.
        m_pVertexColours = NewColors(cMemPool::GetPoolFromPtr(colors), colors->m_nCount);
        if (m_pVertexColours != nullptr && colors->m_nCount > 0) {
            for (unsigned int i = 0; i < colors->m_nCount; ++i) {
                m_pVertexColours->m_pColors[i] = colors->m_pColors[i];
            }
            DCStoreRangeNoSync(m_pVertexColours->m_pColors, colors->m_nCount * 2u);
        }
    }
    m_nUserWord = other->m_nUserWord;
    m_nodeMatrices = other->m_nodeMatrices;
    m_skin = other->m_skin;
    m_materialSet = other->m_materialSet;
    m_blendMaterialSet = other->m_blendMaterialSet;
    m_nBlendTime = other->m_nBlendTime;
    m_nBlendTimeLeft = other->m_nBlendTimeLeft;
    m_surfaceSet = other->m_surfaceSet;

    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    // Built afresh from the source's template instead of being copied, and before the bodies,
    // which are redirected to it below.
    if (other->m_pColliderController != nullptr) {
        ePhysicsControllerTemplate::CreateAndResetInstance(pool, this, other->m_pColliderController->GetTemplate(),
                                                           &m_pColliderController);
    }
    m_colliders = other->m_colliders;
    for (int i = 0; i < m_colliders.GetSize(); ++i) {
        // The copy's bodies are its own: outside the tree and any pair, moved by its own controllers.
        eRigidBodyState& collider = m_colliders[i];
        // The array copy brought the source's links along. Left in place, they would let this
        // body's removal disturb the source's tree node and pairs.
        collider.m_pGeom = this;
        collider.m_pFirstPair = nullptr;
        collider.m_pPrevInNode = nullptr;
        collider.m_pNextInNode = nullptr;
        collider.m_pTreeNode = nullptr;
        if (collider.m_pController == other->m_pColliderController) {
            collider.m_pController = m_pColliderController;
        }
    }
    // Each slot now holds a controller of this model's own, at the same index as the source's; the
    // matching loop further down relies on that.
    m_physicsControllers = other->m_physicsControllers;
    for (int i = 0; i < m_physicsControllers.GetSize(); ++i) {
        if (ePhysicsController* controller = m_physicsControllers[i]) {
            controller->m_pModel = this;
            // A copied controller still names the source's bodies (and its constraints the source's states):
            // binding it again by name gives it this model's.
            controller->Reset(pool, true);
        }
    }
    for (int i = 0; i < m_colliders.GetSize(); ++i) {
        // A body the source's physics controller drives is driven by the copy's.
        eRigidBodyState& collider = m_colliders[i];
        // Controllers are matched by position: a body driven by the source's slot 1 is handed to
        // slot 1 here.
        for (int c = 0; c < other->m_physicsControllers.GetSize(); ++c) {
            if (collider.m_pController == other->m_physicsControllers[c] && c < m_physicsControllers.GetSize()) {
                collider.m_pController = m_physicsControllers[c];
            }
        }
    }
    m_nCurrentPhysicsController = other->m_nCurrentPhysicsController;
    m_animationLayers = other->m_animationLayers;
    m_partialAnimationControllers = other->m_partialAnimationControllers;
    m_lookAtControllers = other->m_lookAtControllers;
    m_nodeControllers = other->m_nodeControllers;
    m_morphState = other->m_morphState;
    m_nAnimationLayerCount = other->m_nAnimationLayerCount;
    m_shadowChunk = other->m_shadowChunk;
    m_vertexCacheHandles = other->m_vertexCacheHandles;
    // Comes last, as the tree and the pairs must see the bodies only after their links and
    // controllers have been corrected.
    if ((m_nGeomFlags & kGeomCollidable) != 0 && HasCollision()) {
        AddToBroadphase();
    }
}

// ---- Skins and material sets ----

void eDynamicModel::SetSkin(int skinIndex, int materialSetIndex, int surfaceSetIndex, cTimeValue blendTime)
{
    // Looks the skin up in the template. An index out of range, or a missing template, clears the
    // skin, material set and surface set handles.
    const eDynamicModelTemplate* t = GetModelTemplate();
    if (t == nullptr || skinIndex < 0 || skinIndex >= t->m_skins.GetSize()) {
        m_skin = cHandleT<eSkin>();
        m_materialSet = cHandleT<eMaterialSet>();
        m_surfaceSet = cHandleT<eSurfaceSet>();
        return;
    }
    eSkin* skin = t->m_skins[skinIndex].Get();
    m_skin = skin != nullptr ? cHandleT<eSkin>(skin) : cHandleT<eSkin>();
    // m_skin has to be set by now, since both calls look their index up in it.
    SetMaterialSet(materialSetIndex, blendTime);
    SetSurfaceSet(surfaceSetIndex);
}

// Takes the skin as given, without asking whether the template lists it. GetSkinIndex then returns
// -1 for one that it does not.
void eDynamicModel::SetSkin(cHandleT<eSkin> skin, int materialSetIndex, int surfaceSetIndex, cTimeValue blendTime)
{
    m_skin = skin;
    SetMaterialSet(materialSetIndex, blendTime);
    SetSurfaceSet(surfaceSetIndex);
}

unsigned char eDynamicModel::GetMaterialFlags(const eMaterialSet* set)
{
    // The layer bits the draw records carry, which the world tests against the bins before culling.
    unsigned char flags = 0;
    if (set == nullptr) {
        return flags;
    }
    for (int i = 0; i < set->m_materials.GetSize(); ++i) {
        const eGeomMtl* material = dcast<const eGeomMtl*>(set->m_materials[i].Get());
        if (material == nullptr) {
            continue;
        }
        // Bits are gathered from each geometry material and from its pass materials, one level
        // deep. A material of mask 0x01 with a pass of 0x04 gives 0x05; other kinds of material
        // add nothing.
        flags = static_cast<unsigned char>(flags | material->m_nPassMask);
        for (int k = 0; k < material->m_passMaterials.GetSize(); ++k) {
            if (const eGeomMtl* pass = dcast<const eGeomMtl*>(material->m_passMaterials[k].Get())) {
                flags = static_cast<unsigned char>(flags | pass->m_nPassMask);
            }
        }
    }
    return flags;
}

// While a blend runs both sets are drawn from, so the bits of either must keep the model from
// being skipped.
void eDynamicModel::UpdateMaterialFlags()
{
    m_nCullFlags =
        static_cast<unsigned char>(GetMaterialFlags(m_materialSet.Get()) | GetMaterialFlags(m_blendMaterialSet.Get()));
}

void eDynamicModel::SetMaterialSet(int index, cTimeValue blendTime)
{
    // An index that is out of range leaves at once, with no material set and no layer bits.
    m_nCullFlags = 0;
    const eSkin* skin = m_skin.Get();
    if (skin == nullptr || index < 0 || index >= skin->m_materialSets.GetSize()) {
        m_materialSet = cHandleT<eMaterialSet>();
        return;
    }
    const cHandleT<eMaterialSet> set = skin->m_materialSets[index];
    const int ticks = blendTime;
    // No time to blend in: the set becomes current at once and a running blend is dropped.
    if (ticks < 1) {
        m_blendMaterialSet = cHandleT<eMaterialSet>();
        m_nBlendTime = 0;
        m_nBlendTimeLeft = 0;
        m_materialSet = set;
    } else {
        // A blend already under way is finished on the spot, as only two sets can be held. If A is
        // turning into B when C is asked for, B becomes current and then blends to C.
        if (m_nBlendTimeLeft > 0 && m_blendMaterialSet.Get() != nullptr) {
            m_materialSet = m_blendMaterialSet;
            m_nBlendTime = 0;
            m_nBlendTimeLeft = 0;
        }
        m_blendMaterialSet = set;
        // Nothing to blend between: asking for B again during a blend to B just ends it at B.
        if (m_blendMaterialSet == m_materialSet) {
            m_blendMaterialSet = cHandleT<eMaterialSet>();
            m_nBlendTime = 0;
            m_nBlendTimeLeft = 0;
        } else {
            // Longer blends would wrap the 16-bit timers and never end.
            const short length = static_cast<short>(ticks < kMaxBlendTicks ? ticks : kMaxBlendTicks);
            m_nBlendTime = length;
            // Both timers start equal. Only this one is counted down, so the pair tells how far
            // the blend has come.
            m_nBlendTimeLeft = length;
        }
    }
    UpdateMaterialFlags();
}

void eDynamicModel::UpdateMaterialBlend(cTimeValue elapsed)
{
    if (m_nBlendTimeLeft <= 0 || m_blendMaterialSet.Get() == nullptr) {
        return;
    }
    // Worked out as int, so overshooting goes negative and ends the blend: 10 ticks left and 16
    // elapsed give -6.
    const int left = m_nBlendTimeLeft - static_cast<int>(elapsed);
    if (left > 0) {
        m_nBlendTimeLeft = static_cast<short>(left);
        return;
    }
    m_materialSet = m_blendMaterialSet;
    m_blendMaterialSet = cHandleT<eMaterialSet>();
    m_nBlendTime = 0;
    m_nBlendTimeLeft = 0;
    // The old set is no longer drawn, so its layer bits are dropped.
    m_nCullFlags = GetMaterialFlags(m_materialSet.Get());
}

// Needs bodies that Reset has already bound, because it reads their shapes and their mesh-shape
// flag. An invalid index gives an empty surface set, and the surfaces of the other bodies are
// emptied with it.
void eDynamicModel::SetSurfaceSet(int index)
{
    const eSkin* skin = m_skin.Get();
    if (skin == nullptr || index < 0 || index >= skin->m_surfaceSets.GetSize()) {
        m_surfaceSet = cHandleT<eSurfaceSet>();
    } else {
        m_surfaceSet = skin->m_surfaceSets[index];
    }
    const eSurfaceSet* set = m_surfaceSet.Get();
    for (int i = 0; i < m_colliders.GetSize(); ++i) {
        eRigidBodyState& collider = m_colliders[i];
        if (!collider.HasFlags(eRigidBodyState::kFlagMeshShape)) {
            // The low 16 bits of the shape's value are the index into the surface set: 0x00030002
            // selects surface 2. A body without a shape uses 0.
            const int surface =
                collider.m_pShape != nullptr ? static_cast<int>(collider.m_pShape->m_nSurfaceIndex & 0xFFFFu) : 0;
            if (set != nullptr && surface < set->m_surfaces.GetSize()) {
                collider.m_surface = cHandleT<eSurface>(set->m_surfaces[surface]);
            } else {
                collider.m_surface = cHandleT<eSurface>();
            }
        }
        // Done for mesh-shaped bodies as well, although their surface was left alone.
        SetEmptyBounds(collider);
        collider.Update();
    }
}

// Compares handles in template order and returns the first match, or -1 if there is none.
int eDynamicModel::GetSkinIndex() const
{
    const eDynamicModelTemplate* t = GetModelTemplate();
    if (t == nullptr) {
        return -1;
    }
    for (int i = 0; i < t->m_skins.GetSize(); ++i) {
        if (t->m_skins[i] == m_skin) {
            return i;
        }
    }
    return -1;
}

int eDynamicModel::GetMaterialSetIndex() const
{
    const eSkin* skin = m_skin.Get();
    if (skin == nullptr) {
        return -1;
    }
    // During a blend the set being blended to counts as the chosen one, not the set still fading
    // out.
    const cHandleT<eMaterialSet>& set = m_nBlendTimeLeft > 0 ? m_blendMaterialSet : m_materialSet;
    for (int i = 0; i < skin->m_materialSets.GetSize(); ++i) {
        if (skin->m_materialSets[i] == set) {
            return i;
        }
    }
    return -1;
}

int eDynamicModel::GetSurfaceSetIndex() const
{
    // Without a skin there is no list to search, so the answer is -1 even if a surface handle is
    // set.
    const eSkin* skin = m_skin.Get();
    if (skin == nullptr) {
        return -1;
    }
    for (int i = 0; i < skin->m_surfaceSets.GetSize(); ++i) {
        if (skin->m_surfaceSets[i] == m_surfaceSet) {
            return i;
        }
    }
    return -1;
}

// ---- Sub-objects and fading ----

int eDynamicModel::GetSubObjectIndex(const cName& name, int first) const
{
    const eDynamicMesh* mesh = GetMesh();
    if (mesh == nullptr || name.IsEmpty() || first >= mesh->GetNodeCount()) {
        return -1;
    }
    // A negative start counts as 0. To find further nodes of the same name, pass the last result
    // plus 1.
    for (int i = first < 0 ? 0 : first; i < mesh->GetNodeCount(); ++i) {
        if (mesh->m_nodes[i].m_name == name) {
            return i;
        }
    }
    return -1;
}

// Gives the matrix as last posed and does not pose the nodes itself, so after a move it lags until
// Update or Reset has run.
void eDynamicModel::GetSubObjectToWorld(int index, mOCS* frame) const
{
    // A node past the matrices (a mesh changed without a reset) stands for the model's own frame.
    if (index < 0 || index >= m_nodeMatrices.GetSize()) {
        *frame = GetLocalToWorld();
        return;
    }
    *frame = m_nodeMatrices[index];
}

float eDynamicModel::GetOpacity(const eCamera& camera, float opacity) const
{
    const eDynamicGeom* parent = GetParent();
    if (parent != nullptr && parent->m_pTemplate != nullptr) {
        // An attached model hands its opacity up, so the fade is measured once, at the topmost
        // parent. A child of 0.5 under a parent of 0.8 ends at 0.4 times the parent's fade.
        return parent->GetOpacity(camera, opacity * m_fOpacity);
    }
    const eDynamicModelTemplate* t = GetModelTemplate();
    if (m_pTemplate == nullptr) {
        return 0.0f;
    }
    const float distance = GetCameraDistance(camera);
    const float r = GetRadius();
    const float farFactor = GetFarFade(distance, t != nullptr ? t->m_fFadeDistance : 0.0f);
    float nearFactor = 1.0f;
    const float nearDistance = t != nullptr ? t->m_fNearFadeDistance : 0.0f;
    // A near distance of 0 turns the near fade off, and so does the camera's flag.
    if (nearDistance != 0.0f && (camera.m_nFlags & eCamera::kFlagNoCullDistance) == 0) {
        if (distance < nearDistance) {
            return 0.0f;
        }
        // Rises in a line over one radius. With a near distance of 2 and a radius of 4, distance 3
        // gives 0.25 and distance 6 gives 1. A radius of 0 never gets to the division, since
        // nearer distances have already returned.
        if (distance < nearDistance + r) {
            nearFactor = (distance - nearDistance) / r;
        }
    }
    return nearFactor * farFactor * opacity * m_fOpacity;
}

// ---- Colliders and physics ----

void eDynamicModel::SetGeomFlagsOnOff(unsigned int on, unsigned int off)
{
    const unsigned int before = m_nGeomFlags;
    // A bit named in both on and off ends up cleared.
    const unsigned int after = (before | on) & ~off;
    // The broadphase is touched only when the collidable bit really changes, so a repeated call
    // cannot add the bodies twice or remove them twice.
    if ((before & kGeomCollidable) != 0 && (after & kGeomCollidable) == 0) {
        if (HasCollision()) {
            RemoveFromBroadphase();
        }
    } else if ((before & kGeomCollidable) == 0 && (after & kGeomCollidable) != 0) {
        if (HasCollision()) {
            AddToBroadphase();
        }
    }
    // The base stores the flags last, so m_nGeomFlags still holds the old value during the
    // broadphase calls above.
    eDynamicGeom::SetGeomFlagsOnOff(on, off);
}

void eDynamicModel::AddToBroadphase()
{
    ePhysics* world = ePhysics::Get();
    if (world == nullptr) {
        return;
    }
    eBroadphase& broadphase = world->m_broadphase;
    for (int i = 0; i < m_colliders.GetSize(); ++i) {
        eRigidBodyState& collider = m_colliders[i];
        broadphase.m_tree.AddObject(&collider, true);
        // A body that waits for its placement has no meaningful position yet, so it joins the tree
        // without looking for pairs.
        if (!collider.HasFlags(eRigidBodyState::kFlagPlacementPending)) {
            broadphase.UpdatePairs(&collider);
        }
    }
}

// Must run while the bodies still exist at the addresses the tree and the pairs hold, hence before
// m_colliders is resized or replaced. Without a physics world there is nothing to undo.
void eDynamicModel::RemoveFromBroadphase()
{
    ePhysics* world = ePhysics::Get();
    if (world == nullptr) {
        return;
    }
    eBroadphase& broadphase = world->m_broadphase;
    for (int i = 0; i < m_colliders.GetSize(); ++i) {
        broadphase.RemoveRigidBody(&m_colliders[i]);
        // A character must not keep standing on geometry that left the world.
        for (eBipedController* biped : cRing(world->m_pFirstBiped, &eBipedController::m_pPrev)) {
            // The ground is compared with the whole model, not with one body.
            if (biped->m_pGround == this) {
                biped->ClearGround();
            }
        }
        broadphase.RemoveGeomPairs(this);
    }
}

void eDynamicModel::SetShapeController(eRigidBodyState* state, ePhysicsController* controller, unsigned int flags)
{
    // Flags are added to those the body has, and only the low 16 bits count. Passing null returns
    // the body to the collider controller.
    if (controller != nullptr) {
        state->m_pController = controller;
        state->m_nFlags = static_cast<unsigned short>(state->m_nFlags | (flags & 0xFFFFu));
    } else {
        state->m_pController = m_pColliderController;
        state->m_nFlags = static_cast<unsigned short>(
            state->m_nFlags & ~(eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagCharacter));
    }
    // Bounds are emptied only for a collidable model, whose bodies the broadphase can hold.
    if ((m_nGeomFlags & kGeomCollidable) != 0) {
        SetEmptyBounds(*state);
    }
}

// The shape's local frame is applied on top of its node. A node index outside the matrices falls
// back to the model's own frame.
void eDynamicModel::GetShapeToWorld(const eShape* shape, mOCS* frame) const
{
    mOCS node;
    GetSubObjectToWorld(static_cast<int>(shape->m_nNodeIndex), &node);
    frame->Xform(shape->m_localFrame, node);
}

void eDynamicModel::UpdateColliders(const eDynamicMesh* mesh, cTimeValue elapsed)
{
    // Null when the collider controller is of another kind; bodies are then moved here only by a
    // pending placement.
    auto* keyframed = dcast<eKeyframedController*>(m_pColliderController);
    bool snapped = false;
    const int count =
        m_colliders.GetSize() < mesh->GetCollisionShapeCount() ? m_colliders.GetSize() : mesh->GetCollisionShapeCount();
    for (int i = 0; i < count; ++i) {
        eRigidBodyState& collider = m_colliders[i];
        const eShape* shape = mesh->m_collisionShapes[i];
        if (shape == nullptr) {
            continue;
        }
        mOCS target;
        if (collider.HasFlags(eRigidBodyState::kFlagPlacementPending)) {
            GetShapeToWorld(shape, &target);
            // A body already in place is not updated again, though its pending flag is still
            // cleared below.
            if (target != collider.m_localToWorld) {
                collider.m_localToWorld = target;
                collider.Update();
            }
            collider.m_nFlags = static_cast<unsigned short>(
                (collider.m_nFlags & ~eRigidBodyState::kFlagPlacementPending) | eRigidBodyState::kFlagPlaced);
            snapped = true;
        }
        collider.m_nFlags |= eRigidBodyState::kFlagPlaced;
        // A body without these flags follows its node: the controller is given the target and the
        // elapsed time, in contrast to the jump of a pending placement.
        if (!collider.HasFlags(eRigidBodyState::kFlagSimulated | eRigidBodyState::kFlagCharacter)) {
            GetShapeToWorld(shape, &target);
            if (keyframed != nullptr) {
                keyframed->SetLocalToWorld(i, target, elapsed);
            }
        }
    }
    // Done once after the loop, so the constraints see each snapped body in its new place.
    if (snapped) {
        if (ePhysicsController* current = GetCurrentPhysicsController()) {
            current->SnapConstraints();
        }
    }
}

// The frame passed in is not used. Bodies are only marked as pending, and the next Update puts
// them at their node's frame; kDynMoved is raised because Update would otherwise return early.
void eDynamicModel::SnapControllerTo(const mOCS&, bool zeroVelocities)
{
    m_nDynamicFlags = static_cast<unsigned char>(m_nDynamicFlags | kDynMoved);
    for (int i = 0; i < m_colliders.GetSize(); ++i) {
        eRigidBodyState& collider = m_colliders[i];
        collider.m_nFlags = static_cast<unsigned short>((collider.m_nFlags & ~eRigidBodyState::kFlagPlaced) |
                                                        eRigidBodyState::kFlagPlacementPending);
        if (zeroVelocities) {
            collider.m_linearVelocity.Set(0.0f, 0.0f, 0.0f);
            collider.m_angularVelocity.Set(0.0f, 0.0f, 0.0f);
        }
    }
    if (ePhysicsController* current = GetCurrentPhysicsController()) {
        current->OnSnappedTo();
    }
}

// The index can be -1, which gives null. The slot itself may also be empty, so the result has to
// be tested in either case.
ePhysicsController* eDynamicModel::GetCurrentPhysicsController()
{
    if (m_nCurrentPhysicsController < 0 || m_nCurrentPhysicsController >= m_physicsControllers.GetSize()) {
        return nullptr;
    }
    return m_physicsControllers[m_nCurrentPhysicsController];
}

const ePhysicsController* eDynamicModel::GetCurrentPhysicsController() const
{
    if (m_nCurrentPhysicsController < 0 || m_nCurrentPhysicsController >= m_physicsControllers.GetSize()) {
        return nullptr;
    }
    return m_physicsControllers[m_nCurrentPhysicsController];
}

bool eDynamicModel::SetPhysicsController(const cType* type)
{
    ePhysicsController* current = GetCurrentPhysicsController();
    if (current == nullptr && type == nullptr) {
        return true;
    }
    // The class is compared exactly, and a controller that is already current is not started
    // again.
    if (current != nullptr && current->IsExactlyA(type)) {
        return true;
    }
    if (current != nullptr) {
        // The old controller is stopped before a new one is looked for. If no slot matches, the
        // call returns false and the model is left without a current controller.
        current->Deactivate(this);
    }
    // A deactivated controller must not stay current.
    m_nCurrentPhysicsController = -1;
    if (type == nullptr) {
        return true;
    }
    for (int i = 0; i < m_physicsControllers.GetSize(); ++i) {
        ePhysicsController* controller = m_physicsControllers[i];
        if (controller != nullptr && controller->IsExactlyA(type)) {
            m_nCurrentPhysicsController = i;
            controller->Activate(this);
            return true;
        }
    }
    return false;
}

// The index is not checked and must lie inside m_colliders. The pointer returned lasts only until
// that array is resized.
const eRigidBodyState* eDynamicModel::GetColliderToWorld(int index, mOCS* frame) const
{
    const eRigidBodyState& collider = m_colliders[index];
    *frame = collider.m_localToWorld;
    return &collider;
}

float eDynamicModel::GetColliderHeight() const
{
    const eDynamicMesh* mesh = GetMesh();
    if (mesh == nullptr) {
        return 0.0f;
    }
    // Sources are asked in order: the current physics controller, then the collider controller,
    // and only if that gives 0 the shapes themselves.
    if (const ePhysicsController* current = GetCurrentPhysicsController()) {
        return current->GetColliderHeight();
    }
    const float height = m_pColliderController != nullptr ? m_pColliderController->GetColliderHeight() : 0.0f;
    if (height != 0.0f || mesh->GetCollisionShapeCount() == 0) {
        return height;
    }
    float lowest = FLT_MAX;
    const mVec3 up(0.0f, 0.0f, 1.0f);
    for (int i = 0; i < mesh->GetCollisionShapeCount() && i < m_colliders.GetSize(); ++i) {
        const eShape* shape = mesh->m_collisionShapes[i];
        if (shape == nullptr) {
            continue;
        }
        float min = 0.0f;
        float max = 0.0f;
        // Projecting on the world's up axis gives the shape's lowest and highest z in its body's
        // present place.
        shape->GetProjectedMinMax(up, m_colliders[i].m_localToWorld, &min, &max);
        if (min < lowest) {
            lowest = min;
        }
    }
    // How far the model's origin stands above its lowest shape: an origin at 10 with the lowest
    // point at 9.25 gives 0.75.
    return GetLocalToWorld().origin.z - lowest;
}

// Gives the first body whose shape has the name, or null. The pointer leads into m_colliders, so
// it must not be kept across a Reset or an assignment.
void eDynamicModel::GetCollisionInfoFromName(const cName& name, eRigidBodyState** out)
{
    *out = nullptr;
    const eDynamicMesh* mesh = GetMesh();
    if (mesh == nullptr) {
        return;
    }
    for (int i = 0; i < mesh->GetCollisionShapeCount() && i < m_colliders.GetSize(); ++i) {
        const eShape* shape = mesh->m_collisionShapes[i];
        if (shape != nullptr && shape->GetName() == name) {
            *out = &m_colliders[i];
            return;
        }
    }
}

// An index outside the set, or a model without one, gives an empty handle, so callers need not
// check the range.
cHandle eDynamicModel::GetSurface(int index) const
{
    const eSurfaceSet* set = m_surfaceSet.Get();
    if (set == nullptr || index < 0 || index >= set->m_surfaces.GetSize()) {
        return cHandle();
    }
    return set->m_surfaces[index];
}

bool eDynamicModel::CastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit) const
{
    // The sphere cast and the two contact queries below are passed on in the same way, with
    // nothing of the model's own added.
    return ShapeCastRay(info, ray, hit);
}

bool eDynamicModel::CastSphere(const eCollisionInfo& info, const mRay& ray, float radius, mCollideHit* hit) const
{
    return ShapeCastSphere(info, ray, radius, hit);
}

int eDynamicModel::GetSweptContacts(const eCollisionInfo& info, int count, const mSphere* spheres,
                                    const mCollideInfo* moves, eContactCollector* collector) const
{
    return ShapeSweptContacts(info, count, spheres, moves, collector);
}

int eDynamicModel::GetEmbedContacts(const eCollisionInfo& info, int count, const mSphere* spheres,
                                    eContactCollector* collector) const
{
    return ShapeEmbedContacts(info, count, spheres, collector);
}

// No body is taken out here: broadphase membership follows the kGeomCollidable flag in
// SetGeomFlagsOnOff.
void eDynamicModel::OnRemovedFromWorld() {}

// ---- Light ----

eColor eDynamicModel::SampleLight() const
{
    // White is the answer whenever there is no room, no light grid or no position inside the
    // room's box.
    eColor sample(0xFFFFFFFFu);
    const eRoom* room = m_pRoom;
    const eLightGrid* grid = room != nullptr ? dcast<const eLightGrid*>(room->m_pLightGrid) : nullptr;
    if (grid == nullptr) {
        return sample;
    }
    const mVec3& p = m_localToWorld.origin;
    const mBox& box = room->m_bounds;
    // Tested in world space, with points on the faces counted as inside.
    if (p.x < box.min.x || p.y < box.min.y || p.z < box.min.z || p.x > box.max.x || p.y > box.max.y ||
        p.z > box.max.z) {
        return sample;
    }
    const mVec3& origin = room->m_localToWorld.origin;
    const mVec3 offset(p.x - origin.x, p.y - origin.y, p.z - origin.z);
    // Dotting the offset with the room's axes undoes its rotation, provided they are unit length
    // and perpendicular. A room at (10, 0, 0) whose first axis is (0, 1, 0) and second (-1, 0, 0)
    // turns the point (12, 3, 0) into (3, -2, 0).
    const mVec3 local(offset.Dot(room->m_localToWorld[0]), offset.Dot(room->m_localToWorld[1]),
                      offset.Dot(room->m_localToWorld[2]));
    grid->GetColor(local, &sample);
    return sample;
}

void eDynamicModel::UpdateLocalToWorld()
{
    // The base runs first, because the light sample is taken at the new world position.
    eDynamicGeom::UpdateLocalToWorld();
    if ((m_nDynamicFlags & kDynLightGrid) == 0) {
        return;
    }
    const eDynamicGeom* parent = GetParent();
    // An attached model copies its parent's colour, so the two are lit alike. It samples for
    // itself if the parent is of another class or carries kDynNoCullAttached.
    if (parent != nullptr && parent->IsExactlyA(Type()) && (parent->GetDynamicGeomFlags() & kDynNoCullAttached) == 0) {
        m_lightColor = parent->m_lightColor;
        return;
    }
    const eColor sample = SampleLight();
    const unsigned char samples[3] = {sample.GetR(), sample.GetG(), sample.GetB()};
    const unsigned char current[3] = {m_lightColor.GetR(), m_lightColor.GetG(), m_lightColor.GetB()};
    // A request for one call only: the flag is cleared and the colour jumps to its target instead
    // of easing towards it.
    const bool snap = (m_nDynamicFlags & kDynModelFlag80) != 0;
    if (snap) {
        m_nDynamicFlags = static_cast<unsigned char>(m_nDynamicFlags & ~kDynModelFlag80);
    }
    constexpr float kByte = 1.0f / 255.0f;
    unsigned char result[3];
    for (int c = 0; c < 3; ++c) {
        float target = static_cast<float>(samples[c]) * kByte * kLightGain;
        // Clamped before the easing, so the colour approaches a value inside the limits and does
        // not chase one it may never reach.
        target = target <= kLightMin ? kLightMin : (target >= kLightMax ? kLightMax : target);
        float value = target;
        if (!snap) {
            const float now = static_cast<float>(current[c]) * kByte;
            // Covers a fixed share of the remaining gap on each call, whatever time has passed.
            // Were the easing 0.25, a channel at 0.4 with a target of 0.8 would move to 0.5.
            value = now + kLightEasing * (target - now);
        }
        // Saturating keeps a value above 1 at 255, where a plain cast could wrap a bright channel
        // to dark.
        result[c] = cSaturateCast<unsigned char>(255.0f * value);
    }
    m_lightColor.SetR(result[0]);
    m_lightColor.SetG(result[1]);
    m_lightColor.SetB(result[2]);
}

// ---- Drawing ----
