#pragma once
// One placed, animated model made from a model template: its node frames, the skin it wears with the blend
// between two of its material sets, its surface set, one collision body per collision shape of the mesh with the
// controllers that move them, its animation layers and node overrides, and its light colour sampled from the
// room's light grid, the playback of its animation layers, and its culling, skinning and drawing.

#include "core/containers/cArray.h"
#include "core/containers/cBaseArray.h"
#include "core/objects/cHandle.h"
#include "engine/model/eAnimationKey.h"
#include "engine/model/eModelAnimationState.h"
#include "engine/model/eModelLookAtController.h"
#include "engine/physics/bodies/eRigidBodyState.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/world/geometry/eDynamicGeom.h"

class eDynamicMesh;
class eModelMtl;
struct eDynamicMeshVisNorm;
struct eDynamicMeshVisPos;
class eDynamicModelTemplate;
class eMaterialSet;
class ePhysicsController;
class eSkin;
class eSurfaceSet;

// Per-instance vertex colours of rigid batches, in the graphics-data pool: count colours in the 16-bit format
// of coloured vertices.
struct eDynamicModelColors
{
    unsigned int m_nCount;
    unsigned short* m_pColors;
};

class eDynamicModel : public eDynamicGeom
{
    SNOW_TYPE(eDynamicModel)
public:
    // Animation layers every model with a mesh has.
    static constexpr int kAnimationLayers = 4;
    // Blend timers are 16-bit.
    static constexpr int kMaxBlendTicks = 32767;

    // Light sampling: gain of a sample, the range of the target, and how much of the gap one sample closes.
    static constexpr float kLightGain = 1.5f;
    static constexpr float kLightMin = 0.2f;
    static constexpr float kLightMax = 1.0f;
    static constexpr float kLightEasing = 0.05f;

    // The dynamic geometry defaults; every field empty or null, no current physics controller.
    explicit eDynamicModel(cBase* owner);
    // Deletes the collider controller and the vertex colours, frees every array, deletes the physics
    // controllers; the colliders leave the physics world first.
    ~eDynamicModel() override;

    // cBase: block versions 2 and 3: the dynamic geometry block (version 1), in version 3 the user word, then the
    // platform block with the vertex colours. A refused version or inner block leaves the model as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: sizes every per-instance array from the template and its mesh, resets the animation records, makes
    // the physics controllers and binds the colliders. Without a usable mesh the arrays and controllers go, and
    // so do the colliders (they would name a deleted controller).
    void Reset(cMemPool* pool, bool fromEditor) override;
    // cBase: every field; the copy gets its own vertex colours and collider controller and copies of the physics
    // controllers. Colliders are copied out of the physics world.
    void AssignCopy(const cBase* source) override;

    // The platform block (version 0 and a clear presence byte hold nothing). False when the block is damaged,
    // the colours would pass its end or no graphics-data pool can hold them.
    bool PlatformRead(cFile& file, cMemPool* pool);
    void PlatformReset() {}
    // Frees the vertex colours.
    void PlatformFree();

    // eGeom: geom flag 0x02 puts the colliders into the physics world or takes them out; then the dynamic
    // geometry rule.
    void SetGeomFlagsOnOff(unsigned int on, unsigned int off) override;
    // eGeom: the collision slots forward to the shape the walk names.
    bool CastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit) const override;
    bool CastSphere(const eCollisionInfo& info, const mRay& ray, float radius, mCollideHit* hit) const override;
    int GetSweptContacts(const eCollisionInfo& info, int count, const mSphere* spheres, const mCollideInfo* moves,
                         eContactCollector* collector) const override;
    int GetEmbedContacts(const eCollisionInfo& info, int count, const mSphere* spheres,
                         eContactCollector* collector) const override;
    // eGeom: once per pass stamp, one draw record per drawn material of each slot (with the cross-fade of a
    // material-set blend and the extra passes), then, once a frame, the skinned vertices of the visible slots
    // and the shadow volume. Override lists without a model material hide the model.
    void Cull(unsigned int cullId, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins,
              unsigned int clipMask, int overrideCount, const cHandleT<eMaterial>* overrides,
              float opacity) const override;
    // eGeom: the shadow volume for the shadow's slot; otherwise the slot's skinned batches from the vertex
    // cache (when skinned this frame) and its rigid batches.
    void Draw(const eDrawInfo& info) const override;
    // eGeom: the surface at index i of the current surface set; none when it does not resolve or i is past it.
    cHandle GetSurface(int index) const override;
    // eGeom: the world frame, then (light tracking on) the colour of a parent model or of the room's light grid.
    void UpdateLocalToWorld() override;
    // eGeom: nothing.
    void OnRemovedFromWorld() override;

    // eDynamicGeom: advances the material-set blend, then, while the model is to be updated, places the nodes
    // in the bind pose and the colliders on them.
    void Update(cTimeValue elapsed) override;
    using eDynamicGeom::GetOpacity;
    // eDynamicGeom: the far fade of dynamic geometry and the template's near fade.
    float GetOpacity(const eCamera& camera, float opacity) const override;
    // The own opacity.
    float GetOpacity() const { return m_fOpacity; }
    // eDynamicGeom: the first node at or after first with the name; -1 without a mesh, for an empty name, or
    // when none has it.
    int GetSubObjectIndex(const cName& name, int first) const override;
    // eDynamicGeom: node i's frame; the model's own frame for i < 0.
    void GetSubObjectToWorld(int index, mOCS* frame) const override;

    // Skins, material and surface sets. Index arguments out of range clear the handle.
    void SetSkin(int skinIndex, int materialSetIndex, int surfaceSetIndex, cTimeValue blendTime);
    void SetSkin(cHandleT<eSkin> skin, int materialSetIndex, int surfaceSetIndex, cTimeValue blendTime);
    // Under one tick switches at once, cancelling a running blend; otherwise finishes a running blend and
    // blends to the new set over blendTime (at most kMaxBlendTicks ticks).
    void SetMaterialSet(int index, cTimeValue blendTime);
    // Also gives every non-mesh collider its surface from the set.
    void SetSurfaceSet(int index);
    int GetSkinIndex() const;
    // The blend target's index while a blend runs.
    int GetMaterialSetIndex() const;
    int GetSurfaceSetIndex() const;
    // Counts the blend down by the frame's ticks; the target becomes current when it runs out.
    void UpdateMaterialBlend(cTimeValue elapsed);

    // Colliders and physics.
    bool HasCollision() const { return m_colliders.GetSize() > 0; }
    void RemoveFromBroadphase();
    // Hands the collider to controller (ORing the flags in), or back to the collider controller for null.
    void SetShapeController(eRigidBodyState* state, ePhysicsController* controller, unsigned int flags);
    // Moves the colliders to their nodes: snapped ones exactly, the others through the collider controller.
    void UpdateColliders(const eDynamicMesh* mesh, cTimeValue elapsed);
    // The colliders jump to their nodes at the next update; the frame is not used.
    void SnapControllerTo(const mOCS& frame, bool zeroVelocities);
    ePhysicsController* GetCurrentPhysicsController();
    const ePhysicsController* GetCurrentPhysicsController() const;
    // Makes the first controller of exactly the type current (null: none). False when the model has none of it;
    // then no controller is current.
    bool SetPhysicsController(const cType* type);
    const eRigidBodyState* GetColliderToWorld(int index, mOCS* frame) const;
    float GetColliderHeight() const;
    // The collider of the first collision shape with the name; null when none.
    void GetCollisionInfoFromName(const cName& name, eRigidBodyState** out);

    // Animation records.
    // Empties the layer stack and asks for an update.
    void ResetAnimationState();
    // The bind pose: node 0 at the model's frame, every other node placed in its parent's.
    void UpdateStatic(const eDynamicMesh* mesh);

    // Animation playback.
    // Pushes a full-body layer (the oldest of four drops out); a looping clip over a looping newest layer takes
    // its phase unless start is negative. The clip's length; -1, changing nothing, for no clip, a partial-only
    // clip or a model without layers. endTime below 0: none.
    int PlayAnimation(cHandleT<eAnimation> clip, cTimeValue start, int advance, cTimeValue endTime);
    // The newest layer; null without one.
    const eModelAnimationState* GetAnimationState() const;
    // Pushes an entry into a partial-body slot (shifting only when the newest has weight). The clip's length;
    // -1, changing nothing, for no clip, a slot out of range or a clip that is not partial-only.
    int PlayPartialAnimation(cHandleT<eAnimation> clip, int slot, cTimeValue start);
    // The slot's newest entry while its clip resolves; else null.
    eModelAnimationState* GetPartialAnimationState(int slot);
    // The slot's entries fade out.
    void ClearPartialAnimationController(int slot);
    // The slot's entries are emptied at once.
    void ResetPartialAnimationController(int slot);
    // Samples the layers, the partial slots, the overrides and the look-ats into the node frames; clears the
    // update flag once nothing moves any more.
    void UpdateDynamic(const eDynamicMesh* mesh, cTimeValue dt);
    // Root motion of node over the next dt ticks, blended over the layers at this frame's weights.
    void CalcNodeDelta(cTimeValue dt, int node, mVec3* translation, mQuat* rotation) const;

    // Skinning and the shadow volume.
    // Whether some listed slot with skinned batches still has to be skinned this frame.
    bool NeedsSkinning(const eDynamicMesh* mesh, int slotCount, const int* slots) const;
    // Skins the slot's vertices (morphed first) by the palette (one mOCS per bone, model space) into a run of
    // the vertex cache; a full cache leaves the slot unskinned this frame.
    void FillDynamicVertices(const eDynamicMesh* mesh, const void* palette, int slot) const;
    // The shadow volume along the fixed light, into this frame's shadow chunk.
    void ExtrudeShadowVolume(const mOCS* palette, const eDynamicMesh* mesh) const;
    // Whether the slot's cache handle names vertices this model skinned in this very frame.
    bool IsSlotSkinnedThisFrame(int slot) const;
    // Whether the shadow chunk holds the volume this model extruded in this very frame.
    bool IsShadowExtrudedThisFrame() const;
    // One model-space frame per bone; false when the mesh's bones do not fit the palette or the nodes.
    bool BuildPalette(const eDynamicMesh* mesh, mOCS* palette) const;

    // Vertices skinned and batches drawn by every model since start.
    static int s_nSkinnedVertexCount;
    static int s_nDrawnBatchCount;

    eDynamicModelTemplate* GetModelTemplate() const;
    // The template's mesh; null without one.
    eDynamicMesh* GetMesh() const;

    // Lets the collision walks reach the colliders of models.
    static void InstallColliderAccess();

    // Fields after eDynamicGeom's, in order.
    // Owned; null without colours.
    eDynamicModelColors* m_pVertexColours;
    // Read and copied only.
    unsigned int m_nUserWord;
    // One world frame per mesh node.
    cArray<mOCS> m_nodeMatrices;
    cHandleT<eSkin> m_skin;
    cHandleT<eMaterialSet> m_materialSet;
    // The target of the running blend; none without one.
    cHandleT<eMaterialSet> m_blendMaterialSet;
    short m_nBlendTime;
    short m_nBlendTimeLeft;
    cHandleT<eSurfaceSet> m_surfaceSet;
    // One per collision shape of the mesh.
    cArray<eRigidBodyState> m_colliders;
    // Moves the colliders with the animation; owned.
    ePhysicsController* m_pColliderController;
    // One per physics controller template of the template; owned.
    cBaseArrayT<ePhysicsController*> m_physicsControllers;
    int m_nCurrentPhysicsController;
    cArray<eModelAnimationState> m_animationLayers;
    cArray<eModelPartialAnimationController> m_partialAnimationControllers;
    cArray<eModelLookAtController> m_lookAtControllers;
    cArray<eModelNodeController> m_nodeControllers;
    eModelMorphState m_morphState;
    signed char m_nAnimationLayerCount;
    eDynamicChunkHandle m_shadowChunk;
    // Per material slot when the mesh is skinned.
    cArray<unsigned int> m_vertexCacheHandles;
    // The video frame of the last skinning and the slots it skinned.
    int m_nSkinnedFrame = -1;
    unsigned int m_nSkinnedSlots = 0;
    // The video frame the shadow chunk was extruded in.
    int m_nShadowFrame = -1;

private:
    // The union of the flag bytes of the set's materials and of the materials they list.
    static unsigned char GetMaterialFlags(const eMaterialSet* set);
    void UpdateMaterialFlags();
    // Colliders into the physics world's tree, paired unless snapped.
    void AddToBroadphase();
    // Shape i's frame placed in its node's.
    void GetShapeToWorld(const eShape* shape, mOCS* frame) const;
    // Colliders leave the world and are freed.
    void FreeColliders();
    // Deletes the collider controller and the physics controllers.
    void FreeControllers();
    eColor SampleLight() const;
    // Every attached geom re-places itself and updates next.
    void MarkAttachedForUpdate();

    // The phases of UpdateDynamic, in order, over a pose of nodeCount keys.
    // What the sampled clips say of the frame: whether anything still moves, whether any clip scales.
    struct PoseState
    {
        bool animating = false;
        bool scaled = false;
    };
    // The full-body layers, top first, ramping weights and dropping finished layers; false when no layer
    // applied a clip (the layer count is then 0).
    bool ApplyAnimationLayers(eAnimationKey* pose, int nodeCount, cTimeValue dt, PoseState* state);
    // The partial-body slots' entries, newest last, fading and emptying them.
    void ApplyPartialAnimations(eAnimationKey* pose, int nodeCount, cTimeValue dt, PoseState* state);
    // The node controllers' channels over their nodes' keys.
    void ApplyNodeControllers(eAnimationKey* pose, int nodeCount) const;
    // Node 0 at the world frame and every other node in its parent's, turned by the active look-ats.
    void ComposeNodeMatrices(const eDynamicMesh* mesh, const eAnimationKey* pose, int nodeCount, cTimeValue dt,
                             bool scaled);
};

// The positions to draw a silhouette material with: every skinned vertex moved out along its normal by the
// material's thickness for the record's distance, in the alternative cache; the positions unchanged for another
// material or a full cache.
eDynamicMeshVisPos* GenerateSilhouette(const eDrawInfo& info, const eDynamicMesh* mesh, const eModelMtl* material,
                                       eDynamicMeshVisPos* positions, eDynamicMeshVisNorm* normals, int count);
