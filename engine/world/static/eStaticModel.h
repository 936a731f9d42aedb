#pragma once
// A piece of world geometry that never moves: a placed instance of a static model template. It chooses a level
// of detail by view distance, walks that level's box tree against the frustum in model space and adds one draw
// record per visible display list and material pass; drawing binds the mesh's vertex arrays and calls the list.

#include "core/containers/cArray.h"
#include "core/memory/cPoolObject.h"
#include "engine/world/static/eStaticGeom.h"

class eMaterialSet;
class eModelMtl;
class eStaticMesh;
class eStaticMeshVisData;
class eStaticMeshVisLOD;
struct eStaticMeshVisNode;
class eStaticModelTemplate;

// Per-instance vertex colours in video memory: count RGB565 entries.
struct eStaticModelColors : public cPoolObject
{
    unsigned int m_nCount = 0;
    void* m_pEntries = nullptr;
};

// The stamp of one visibility node: the cull id of the last pass that visited it (bits 0-29) and how many of
// its children added their draw records in that pass (bits 30-31).
struct eStaticModelNodeCullId
{
    static constexpr unsigned int kIdMask = 0x3FFFFFFF;
    static constexpr int kCounterShift = 30;

    unsigned int m_nWord = 0;

    bool IsPass(unsigned int cullId) const { return (m_nWord & kIdMask) == (cullId & kIdMask); }
    int GetCounter() const { return static_cast<int>(m_nWord >> kCounterShift); }
    void Set(unsigned int cullId, int counter)
    {
        m_nWord = (cullId & kIdMask) | (static_cast<unsigned int>(counter & 3) << kCounterShift);
    }
};

// The stamps of one level of detail, one per node.
struct eStaticModelNodeCullIdLOD
{
    cArray<eStaticModelNodeCullId> m_stamps;
};

class eStaticModel : public eStaticGeom
{
    SNOW_TYPE(eStaticModel)
public:
    // Beyond the last level's distance the model fades out over this many units.
    static constexpr float kLODFadeRange = 10.0f;
    // Past the near fade distance the model fades in over this many units.
    static constexpr float kNearFadeRange = 2.0f;
    // From 16-bit positions to model units, whatever the mesh says.
    static constexpr float kPositionScale = 0.0078125f;

    explicit eStaticModel(cBase* owner);
    // The colours it owns, the stamps, then the geometry part.
    ~eStaticModel() override;

    // cBase: block versions 1 and 2: the static geometry block, the world frame, from version 2 the extra value,
    // then the platform block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: cull flags from the materials, radius from the mesh (re-queued when it changes), stamps sized to the
    // mesh's trees.
    void Reset(cMemPool* pool, bool fromEditor) override;
    // cBase: the geometry part, the colours (shared, not owned), the stamps and the extra value.
    void AssignCopy(const cBase* source) override;

    // The platform block: the instance's vertex colours into the graphics-data pool that pool names.
    bool PlatformRead(cFile& file, cMemPool* pool);
    // Frees the colours when this model owns them.
    void PlatformFree();

    void Cull(unsigned int cullId, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins,
              unsigned int clipMask, int overrideCount, const cHandleT<eMaterial>* overrides,
              float opacity) const override;
    void Draw(const eDrawInfo& info) const override;
    // eGeom: the index-th surface of the template's surface set; null past its end.
    cHandle GetSurface(int index) const override;
    // eGeom: physics forgets the model (biped ground and collision pairs).
    void OnRemovedFromWorld() override;

    // Culls one level: near fade, then the whole level (inside every plane, or a tree of at most 2 nodes) or the
    // box tree walk.
    void CullLOD(unsigned int cullId, const eCamera& camera, eCameraBins* bins, const mFrustum& frustum,
                 unsigned int clipMask, int level, float distance, float opacity, bool manyNodes,
                 const eModelMtl* modelOverride, bool lit) const;
    // The draw records of every display list of a level.
    void AddDrawInfos(const eCamera& camera, eCameraBins* bins, const eStaticMeshVisData* data,
                      const eStaticMeshVisLOD* lod, const eMaterialSet* materials, const eModelMtl* modelOverride,
                      float opacity, bool lit, float distance, bool manyNodes, unsigned int clipMask) const;
    // The draw records of one node's run of display lists: from its first list up to the first marked last of
    // its run, and never past levelEnd, the end of the node's level (the drawing data's end when negative).
    void AddDrawInfos(const eCamera& camera, eCameraBins* bins, const eStaticMeshVisNode* node,
                      const eStaticMeshVisData* data, const eMaterialSet* materials, const eModelMtl* modelOverride,
                      float opacity, bool lit, float distance, bool manyNodes, unsigned int clipMask,
                      int levelEnd = -1) const;

    eStaticModelTemplate* GetStaticTemplate() const;
    eStaticMesh* GetMesh() const;
    // Whether the model draws with its own vertex colours.
    bool IsLit() const;

    // Installed by the physics world: clears the ground of every biped standing on the geometry, and drops
    // every broadphase pair that involves it.
    static void (*s_pClearBipedGround)(const eGeom* geom);
    static void (*s_pRemoveGeomPairs)(const eGeom* geom);

    // Fields, in order.
    eStaticModelColors* m_pColors;
    // One entry per level of detail, one stamp per node; culling writes them.
    mutable cArray<eStaticModelNodeCullIdLOD> m_nodeStamps;
    unsigned int m_nExtraValue;
    // Copies share the source's colours and leave them to it.
    bool m_bOwnsColors;

private:
    // One display list's records: the list's material (or the override), the camera's override, then the
    // extra passes.
    void AddListDrawInfos(const eCamera& camera, eCameraBins* bins, const eStaticMeshVisData* data, int list,
                          const eMaterialSet* materials, const eModelMtl* modelOverride, float opacity,
                          float distance) const;
};
