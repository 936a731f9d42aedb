// Culling and drawing of static models.

#include "engine/render/material/eGeomMtl.h"
#include "engine/render/material/eMaterialSet.h"
#include "engine/render/material/eModelMtl.h"
#include "engine/render/video/eNormalTable.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/static/eStaticMesh.h"
#include "engine/world/static/eStaticModel.h"
#include "engine/world/static/eStaticModelTemplate.h"
#include "platform/gx/GX.h"

namespace {

// One pending node of the box-tree walk.
struct CullEntry
{
    // Index into the level's node and stamp arrays.
    int node;
    // Index of the node that pushed this one, whose counter is raised when this node draws; -1 for
    // the root.
    int parent;
    // Clip state inherited from the parent: kMaskAllInside means that no box below needs testing
    // any more.
    unsigned int mask;
};

} // namespace

// Picks the level of detail and hands it to CullLOD with the frustum already moved into model
// space. A model flagged as camera centred skips that path and adds its whole first level
// directly, without clipping or stamps.
void eStaticModel::Cull(unsigned int cullId, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins,
                        unsigned int clipMask, int overrideCount, const cHandleT<eMaterial>* overrides,
                        float opacity) const
{
    const eStaticMesh* mesh = GetMesh();
    if (mesh == nullptr || mesh->m_nDrawCount == 0 || mesh->GetLODCount() == 0) {
        return;
    }
    const eModelMtl* modelOverride = nullptr;
    // The first override that is a model material wins; later ones are not looked at.
    for (int i = 0; i < overrideCount && overrides != nullptr; ++i) {
        modelOverride = dcast<const eModelMtl*>(overrides[i].Get());
        if (modelOverride != nullptr) {
            break;
        }
    }
    // An override pass for other kinds of geometry does not draw the model.
    if (overrideCount > 0 && modelOverride == nullptr) {
        return;
    }
    const mOCS& frame = GetLocalToWorld();
    // The field-of-view scale is applied to the distance, so it shifts level changes and both
    // fades together. An orthographic camera has no meaningful distance and uses 0.
    const float distance =
        camera.IsOrtho() ? 0.0f : camera.m_cameraToWorld.origin.Distance(frame.origin) * camera.m_fFOVScale;
    // Node boxes are tested in model space: the planes move once instead of every box.
    mFrustum local;
    for (int i = 0; i < mFrustum::kPlaneCount; ++i) {
        local.planes[i].XformInv(frustum.planes[i], frame);
    }
    const bool lit = IsLit();
    const bool manyNodes = mesh->m_lods[0].m_nodes.GetSize() >= 16;
    const eStaticModelTemplate* geomTemplate = GetStaticTemplate();
    if ((GetGeomFlags() & kGeomCameraCentred) != 0) {
        AddDrawInfos(camera, bins, mesh->m_pVisData, &mesh->m_lods[0], geomTemplate->GetMaterialSet(), modelOverride,
                     opacity, lit, distance, manyNodes, clipMask);
        return;
    }
    const cArray<float>& distances = geomTemplate->m_distances;
    // The template's distances and the mesh's levels may differ in number, and only indices valid
    // in both are used: three distances with two levels gives 2.
    const int levels = distances.GetSize() < mesh->GetLODCount() ? distances.GetSize() : mesh->GetLODCount();
    if (levels == 0) {
        return;
    }
    for (int i = 0; i < levels; ++i) {
        // Each distance is the exclusive far end of its level. With distances 20 and 50, a
        // distance of 19 picks level 0, while 20 and 30 pick level 1.
        if (distance < distances[i]) {
            CullLOD(cullId, camera, bins, local, clipMask, i, distance, opacity, manyNodes, modelOverride, lit);
            return;
        }
    }
    const float last = distances[levels - 1];
    // Beyond the last distance the last level fades out linearly. With a last distance of 50, 54
    // gives 1 - 4 / 10 = 0.6, and from 60 on nothing is added.
    if (distance < last + kLODFadeRange) {
        CullLOD(cullId, camera, bins, local, clipMask, levels - 1, distance, 1.0f - (distance - last) / kLODFadeRange,
                manyNodes, modelOverride, lit);
    }
}

// Adds the draw records of one level and stamps its nodes with cullId. The same model can be
// reached several times in one pass, through different portals, and the stamps keep a node's lists
// from being added again by a later walk.
void eStaticModel::CullLOD(unsigned int cullId, const eCamera& camera, eCameraBins* bins, const mFrustum& frustum,
                           unsigned int clipMask, int level, float distance, float opacity, bool manyNodes,
                           const eModelMtl* modelOverride, bool lit) const
{
    const eStaticModelTemplate* geomTemplate = GetStaticTemplate();
    const eStaticMesh* mesh = GetMesh();
    if (mesh == nullptr || level < 0 || level >= mesh->GetLODCount()) {
        return;
    }
    const float nearFade = geomTemplate->m_fNearFade;
    // A near fade of 0 turns the effect off. With a near fade of 5, a distance of 4 draws nothing,
    // 6 gives an opacity of 0.5, and from 7 on the passed opacity is kept.
    if (nearFade != 0.0f && (camera.m_nFlags & eCamera::kFlagNoCullDistance) == 0) {
        if (distance < nearFade) {
            return;
        }
        if (distance < nearFade + kNearFadeRange) {
            opacity = (distance - nearFade) / kNearFadeRange;
        }
    }
    const eStaticMeshVisLOD& lod = mesh->m_lods[level];
    const int nodeCount = lod.m_nodes.GetSize();
    // Stamps are sized by Reset; a model not reset for this mesh has none to keep.
    if (level >= m_nodeStamps.GetSize() || m_nodeStamps[level].m_stamps.GetSize() != nodeCount) {
        return;
    }
    cArray<eStaticModelNodeCullId>& stamps = m_nodeStamps[level].m_stamps;
    const eStaticMeshVisData* data = mesh->m_pVisData;
    const eMaterialSet* materials = geomTemplate->GetMaterialSet();
    // When the model is inside every plane, box tests could reject nothing. The node count test
    // also catches a level without nodes, which must not reach the walk because that starts by
    // reading node 0.
    if (clipMask == mFrustum::kMaskAllInside || nodeCount <= 2) {
        AddDrawInfos(camera, bins, data, &lod, materials, modelOverride, opacity, lit, distance, manyNodes, clipMask);
        for (int i = 0; i < nodeCount; ++i) {
            // The counter is set to the full child count, so a later walk in the same pass finds
            // the root complete and stops there.
            stamps[i].Set(cullId, lod.m_nodes[i].GetChildCount());
        }
        return;
    }
    // One past the level's last list. It stops a run that lacks its end mark from going on into
    // the next level's lists.
    const int levelEnd = lod.m_nFirstList + lod.m_nListCount;
    CullEntry stack[eStaticMeshVisLOD::kMaxPending];
    int pending = 0;
    // The root starts with the caller's mask and has no parent to count for.
    stack[pending++] = CullEntry{0, -1, clipMask};
    while (pending > 0) {
        const CullEntry entry = stack[--pending];
        const eStaticMeshVisNode& node = lod.m_nodes[entry.node];
        eStaticModelNodeCullId& stamp = stamps[entry.node];
        const bool firstVisit = !stamp.IsPass(cullId);
        if (firstVisit) {
            // Stamped before the clip: a node outside this frustum still counts as visited.
            stamp.Set(cullId, 0);
        } else if (stamp.GetCounter() == node.GetChildCount()) {
            // Reached again through another portal: everything below already added its records.
            continue;
        }
        unsigned int mask = entry.mask;
        if (mask != mFrustum::kMaskAllInside) {
            mBox box = lod.m_boxes[entry.node];
            // The stored boxes are unscaled, so the model's scale is applied to a copy before the
            // test: at scale 2 an extent from -1 to 3 becomes -2 to 6.
            if (m_fScale != 1.0f) {
                box.min.Scale(m_fScale);
                box.max.Scale(m_fScale);
            }
            // The returned mask is what the children inherit. Zero means the box is outside, so
            // the whole subtree is dropped; kMaskAllInside spares the nodes below any further
            // test.
            mask = frustum.Clip(box, mask);
            if (mask == 0) {
                continue;
            }
        }
        // A node that only groups children has no lists, and a node already stamped in this pass
        // is not drawn again, though its children are still pushed.
        if (node.m_nFirstList != eStaticMeshVisNode::kNoList && firstVisit) {
            if (entry.parent >= 0) {
                eStaticModelNodeCullId& parent = stamps[entry.parent];
                // The counter rises at most once per child, at that child's first visit, so it
                // cannot exceed 3 and fits the stamp's two bits.
                parent.Set(cullId, parent.GetCounter() + 1);
            }
            AddDrawInfos(camera, bins, &node, data, materials, modelOverride, opacity, lit, distance, manyNodes, mask,
                         levelEnd);
        }
        // Existing children are packed together, so the index advances only for bits that are set.
        // A child word of 0xA005 has the first and third child, stored at nodes 5 and 6. Indexing
        // by bit position instead would read a wrong node for the third.
        int child = node.GetFirstChild();
        for (unsigned short bit :
             {eStaticMeshVisNode::kChild0, eStaticMeshVisNode::kChild1, eStaticMeshVisNode::kChild2}) {
            // The mesh's reader refused trees whose walk could hold more.
            if ((node.m_nChildWord & bit) != 0 && pending < eStaticMeshVisLOD::kMaxPending) {
                stack[pending++] = CullEntry{child++, entry.node, mask};
            }
        }
    }
}

// Adds every list of the level without looking at the tree or the run marks.
void eStaticModel::AddDrawInfos(const eCamera& camera, eCameraBins* bins, const eStaticMeshVisData* data,
                                const eStaticMeshVisLOD* lod, const eMaterialSet* materials,
                                const eModelMtl* modelOverride, float opacity, bool, float distance, bool,
                                unsigned int) const
{
    if (data == nullptr || lod == nullptr) {
        return;
    }
    for (int i = 0; i < lod->m_nListCount; ++i) {
        const int list = lod->m_nFirstList + i;
        // A list index outside the drawing data is passed over, so m_pLists is not read past its
        // ends.
        if (list >= 0 && list < data->m_nListCount) {
            AddListDrawInfos(camera, bins, data, list, materials, modelOverride, opacity, distance);
        }
    }
}

void eStaticModel::AddDrawInfos(const eCamera& camera, eCameraBins* bins, const eStaticMeshVisNode* node,
                                const eStaticMeshVisData* data, const eMaterialSet* materials,
                                const eModelMtl* modelOverride, float opacity, bool, float distance, bool, unsigned int,
                                int levelEnd) const
{
    if (data == nullptr || node == nullptr || node->m_nFirstList == eStaticMeshVisNode::kNoList) {
        return;
    }
    // A negative level end, the default, or one beyond the drawing data falls back to the data's
    // own list count.
    const int end = levelEnd >= 0 && levelEnd < data->m_nListCount ? levelEnd : data->m_nListCount;
    for (int list = node->m_nFirstList; list < end; ++list) {
        AddListDrawInfos(camera, bins, data, list, materials, modelOverride, opacity, distance);
        // The marked list belongs to the run, so the test comes after adding it: starting at 4
        // with the mark on 6 adds 4, 5 and 6.
        if ((data->m_pLists[list].m_nMaterialWord & eStaticMeshDisplayList::kLastOfRun) != 0) {
            break;
        }
    }
}

void eStaticModel::AddListDrawInfos(const eCamera& camera, eCameraBins* bins, const eStaticMeshVisData* data, int list,
                                    const eMaterialSet* materials, const eModelMtl* modelOverride, float opacity,
                                    float distance) const
{
    // The top bit is the run mark and must be masked off: 0x8003 is material 3 on the last list of
    // a run.
    const int index = data->m_pLists[list].m_nMaterialWord & eStaticMeshDisplayList::kMaterialMask;
    const eGeomMtl* listMaterial = nullptr;
    if (materials != nullptr && index < materials->m_materials.GetSize()) {
        listMaterial = dcast<const eGeomMtl*>(materials->m_materials[index].Get());
    }
    // The list's own material is required even when an override is used, because its pass mask
    // decides below how the list is treated.
    if (listMaterial == nullptr) {
        return;
    }
    const eGeomMtl* used = modelOverride != nullptr ? modelOverride : listMaterial;
    // When the bins ask for bit 0x10, only lists whose own material has that bit are added; an
    // override does not change this.
    if ((bins->GetGeomCullFlags() & 0x10) != 0 && (listMaterial->m_nPassMask & 0x10) == 0) {
        return;
    }
    // The camera's override replaces the material only if the lookup yields a geometry material;
    // otherwise the choice above stands.
    if (const eGeomMtl* replaced = dcast<const eGeomMtl*>(
            eGeomMtl::GetOverrideMaterial(eModelMtl::Type(), camera.GetMaterialOverride(), used, modelOverride))) {
        used = replaced;
    }
    // Draw gets this number back as m_nSubObject and uses it to find the display list again.
    const unsigned short subObject = static_cast<unsigned short>(list);
    bins->AddDrawInfo(used, used->m_pVertexShader, listMaterial->m_nPassMask, 0, &camera, this, subObject, distance,
                      opacity, 1.0f);
    // The main record is pass 0. Extra passes are numbered in the order they are added, and an
    // entry that is not a geometry material leaves no gap: valid, null, valid gives passes 1 and
    // 2.
    unsigned short pass = 1;
    for (int p = 0; p < used->m_passMaterials.GetSize(); ++p) {
        const eGeomMtl* extra = dcast<const eGeomMtl*>(used->m_passMaterials[p].Get());
        if (extra != nullptr) {
            bins->AddDrawInfo(extra, extra->m_pVertexShader, extra->m_nPassMask, pass++, &camera, this, subObject,
                              distance, opacity, 1.0f);
        }
    }
}

// Draws the one display list named by the record's sub-object. The list refers to vertices by
// index, so the arrays and the vertex format have to be set before it is called.
void eStaticModel::Draw(const eDrawInfo& info) const
{
    const eStaticMesh* mesh = GetMesh();
    const eStaticMeshVisData* data = mesh != nullptr ? mesh->m_pVisData : nullptr;
    if (data == nullptr || info.m_nSubObject >= data->m_nListCount) {
        return;
    }
    const eStaticMeshDisplayList& list = data->m_pLists[info.m_nSubObject];
    const bool lit = IsLit();
    const mOCS& frame = GetLocalToWorld();
    if (const eModelMtl* material = dcast<const eModelMtl*>(info.m_pMaterial)) {
        // The transform is loaded only when another geometry was drawn since.
        const unsigned int flags = (this != eCameraBins::s_pLastDrawnGeom ? eModelMtl::kDynamicTransform : 0u) |
                                   (lit ? 0u : eModelMtl::kDynamicLighting);
        material->ApplyDynamic(info, frame, kPositionScale, flags, eColor(lit ? 0xFF000000u : 0xFFFFFFFFu));
    }
    // The last argument is the stride in bytes and must match the stored entries: three 16-bit
    // values per position, two per texture coordinate, one RGB565 word per colour.
    GXSetArray(GX_VA_POS, data->m_pPositions, 6);
    // Normals come from a table shared by all meshes; the mesh's drawing data holds none of its
    // own.
    GXSetArray(GX_VA_NRM, eNormalTable::s_normalTable, 16);
    GXSetArray(GX_VA_TEX0, data->m_pTexCoords, 4);
    // An array is always bound; without colours its values are not used.
    GXSetArray(GX_VA_CLR0, lit ? m_pColors->m_pEntries : data->m_pPositions, 2);
    eVideoPlatform::SetVertexFormat(eVideoPlatform::kVertexFormatWorld);
    // An empty list has no bytes to call, but the state above has been set all the same.
    if (list.m_pData != nullptr && list.m_nSize > 0) {
        GXCallDisplayList(list.m_pData, list.m_nSize);
    }
}
