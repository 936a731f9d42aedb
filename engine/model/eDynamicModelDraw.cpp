// Culling, skinning and drawing of dynamic models: draw records per material slot with the cross-fade of a
// material-set blend, the skin palette and the skinned vertices written into the vertex cache once a frame,
// the extruded shadow volume, and the vertex arrays and display lists of each record.

#include "core/system/cSaturate.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicMeshExtrudedShadow.h"
#include "engine/model/eDynamicMeshVisData.h"
#include "engine/model/eDynamicModel.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/render/material/eGeomMtl.h"
#include "engine/render/material/eMaterialSet.h"
#include "engine/render/material/eModelMtl.h"
#include "engine/render/material/eSilhouetteModelMtl.h"
#include "engine/render/video/eDynamicVertCache.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/render/video/eNormalTable.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "platform/gx/GX.h"

#include <algorithm>

int eDynamicModel::s_nSkinnedVertexCount = 0;
int eDynamicModel::s_nDrawnBatchCount = 0;

namespace {

// The shadows of every model fall along one world direction: (-1, 1, -4) / sqrt(18).
const mVec3 kShadowLight(-0.23570199f, 0.23570199f, -0.94280899f);

// Pass-mask bits the model reads.
constexpr unsigned char kPassLayer10 = 0x10;
// A slot whose current and target materials both carry this bit is not cross-faded.
constexpr unsigned char kPassKeep = 0x40;

// p placed by a row-vector frame: p x basis + origin.
inline void Place(const mOCS& m, float x, float y, float z, float* out)
{
    out[0] = x * m.right.x + y * m.forward.x + z * m.up.x + m.origin.x;
    out[1] = x * m.right.y + y * m.forward.y + z * m.up.y + m.origin.y;
    out[2] = x * m.right.z + y * m.forward.z + z * m.up.z + m.origin.z;
}

// Place without the origin, for normals, which must turn but not move. Nothing renormalises the
// result, so a scaled frame changes its length.
inline void Turn(const mOCS& m, float x, float y, float z, float* out)
{
    out[0] = x * m.right.x + y * m.forward.x + z * m.up.x;
    out[1] = x * m.right.y + y * m.forward.y + z * m.up.y;
    out[2] = x * m.right.z + y * m.forward.z + z * m.up.z;
}

// The shader a record of material draws with: the vertex-colour one only when the model brings colours.
const eVertexShader* ShaderOf(const eGeomMtl* material, bool coloured)
{
    // Without colours a model material draws with its alternative shader. Any other geometry
    // material has only its own shader, which is also the one used with colours.
    if (!coloured) {
        if (const eModelMtl* model = dcast<const eModelMtl*>(material)) {
            return model->m_pAltVertexShader;
        }
    }
    return material->m_pVertexShader;
}

// The camera's variant of material, when it names one the material lists.
const eGeomMtl* CameraVariant(const eCamera& camera, const eGeomMtl* material, const eGeomMtl* explicitOverride)
{
    if (const eGeomMtl* replaced = dcast<const eGeomMtl*>(eGeomMtl::GetOverrideMaterial(
            eModelMtl::Type(), camera.GetMaterialOverride(), material, explicitOverride))) {
        return replaced;
    }
    return material;
}

// Null covers a missing set, a slot past its end and a material of another kind. Cull then leaves
// the slot out or, for the target set, does not cross-fade it. The slot must not be negative.
const eGeomMtl* SlotMaterial(const eMaterialSet* set, int slot)
{
    if (set == nullptr || slot >= set->m_materials.GetSize()) {
        return nullptr;
    }
    return dcast<const eGeomMtl*>(set->m_materials[slot].Get());
}

} // namespace

bool eDynamicModel::IsSlotSkinnedThisFrame(int slot) const
{
    // The skinned slots are kept as bits of a 32-bit mask, and a shift by 32 or more is undefined.
    if (slot < 0 || slot >= m_vertexCacheHandles.GetSize() || slot >= 32) {
        return false;
    }
    // A handle counts only when this model skinned the slot in this very frame: a fresh handle or one from
    // 65,536 frames earlier carries the same frame bits.
    return m_nSkinnedFrame == eVideo::s_nCurFrame && (m_nSkinnedSlots & (1u << slot)) != 0 &&
           (m_vertexCacheHandles[slot] >> 16) == eDynamicVertCache::CurrentFrameTag();
}

bool eDynamicModel::IsShadowExtrudedThisFrame() const
{
    // The chunk handle keeps 16 frame bits only: one from 65,536 frames earlier would name whatever now lies at
    // its offset.
    return m_nShadowFrame == eVideo::s_nCurFrame && eDynamicVertChunk::IsHandleValid(m_shadowChunk);
}

bool eDynamicModel::NeedsSkinning(const eDynamicMesh* mesh, int slotCount, const int* slots) const
{
    const eDynamicMeshVisData* data = mesh->m_pVisData;
    if (data == nullptr) {
        return false;
    }
    bool skinned = false;
    for (int i = 0; i < slotCount; ++i) {
        const int slot = slots[i];
        if (slot < 0 || slot >= eDynamicMeshVisData::kSlotCount) {
            continue;
        }
        // Every skinned slot counts, not only the first: an earlier camera of the frame may have seen fewer
        // slots (a pass of one layer) and skinned only those.
        if (data->m_slots[slot].m_nSkinnedBatchCount > 0) {
            if (!IsSlotSkinnedThisFrame(slot)) {
                return true;
            }
            skinned = true;
        }
    }
    // False needs at least one skinned slot in the list, with all of them done. A list without any
    // also gives true; FillDynamicVertices then returns at once for each slot, and the palette
    // Cull built still serves the shadow volume.
    return !skinned;
}

bool eDynamicModel::BuildPalette(const eDynamicMesh* mesh, mOCS* palette) const
{
    const int bones = mesh->GetBoneCount();
    // Cull's palette has room for kMaxBones frames, and the bones take consecutive nodes from
    // m_nFirstBoneNode on, so both ends are checked before the first write.
    if (bones > eDynamicMesh::kMaxBones || mesh->m_nFirstBoneNode + bones > m_nodeMatrices.GetSize()) {
        return false;
    }
    // Each entry takes a vertex through the bone's frame and the node's world frame, then back
    // into model space. Draw hands the model's frame to the material, so a palette in world space
    // would apply that frame twice. Staying near the model's origin also suits the 16-bit
    // positions.
    mOCS toModel;
    toModel.AffineInverse(GetLocalToWorld());
    for (int b = 0; b < bones; ++b) {
        mOCS world;
        world.Xform(mesh->m_bones[b].m_frame, m_nodeMatrices[mesh->m_nFirstBoneNode + b]);
        palette[b].Xform(world, toModel);
    }
    return true;
}

void eDynamicModel::FillDynamicVertices(const eDynamicMesh* mesh, const void* palette, int slot) const
{
    const eDynamicMeshVisData* data = mesh->m_pVisData;
    if (data == nullptr || slot < 0 || slot >= eDynamicMeshVisData::kSlotCount ||
        slot >= m_vertexCacheHandles.GetSize()) {
        return;
    }
    const eDynamicMeshVisSlot& visSlot = data->m_slots[slot];
    if (visSlot.m_nSkinnedBatchCount == 0 || visSlot.m_pSkinnedBatches == nullptr) {
        return;
    }
    // Culling is const, but the cache handle and the record of skinned slots belong to the frame
    // and have to be written.
    auto* self = const_cast<eDynamicModel*>(this);
    // The first batch describes the vertices of the whole slot. All its skinned batches draw from
    // this one run, because Draw binds the arrays once for all of them.
    const eDynamicMeshSkinnedBatch& batch = visSlot.m_pSkinnedBatches[0];
    const int count = batch.m_nVertexCount;
    if (batch.m_nFirstVertex + count > data->m_nVertexCount) {
        return;
    }
    const bool morphing = m_morphState.m_nMask != 0 && visSlot.m_nMorphTargetCount > 0;
    // Morphing works on a scratch copy: a slot too large for it is not skinned.
    if (morphing && count >= eDynamicMeshVisData::kMaxMorphedVertices) {
        return;
    }
    eDynamicMeshSkinData out{};
    unsigned int& handle = self->m_vertexCacheHandles[slot];
    // When the cache is full the slot is not marked, so Draw leaves out its skinned batches, and a
    // later camera in the same frame tries again.
    if (!eDynamicVertCache::CanAllocate(count) || !eDynamicVertCache::LockVertices(count, &handle, &out)) {
        return;
    }
    // The first slot skinned in a new frame clears the mask; otherwise bits from an earlier frame
    // would vouch for runs that are gone.
    if (self->m_nSkinnedFrame != eVideo::s_nCurFrame) {
        self->m_nSkinnedFrame = eVideo::s_nCurFrame;
        self->m_nSkinnedSlots = 0;
    }
    self->m_nSkinnedSlots |= 1u << slot;

    const float S = mesh->m_fPositionScale;
    const float I = mesh->m_fInvPositionScale;
    const eDynamicMeshVertex* vertices = data->m_pVertices + batch.m_nFirstVertex;

    // The scratch array is shared by all models, so two of them must not be skinned at the same
    // time.
    static eDynamicMeshVertex s_morphed[eDynamicMeshVisData::kMaxMorphedVertices];
    if (morphing) {
        // The mesh's vertices are shared by every model that uses it, so the deltas go into a
        // copy.
        std::copy(vertices, vertices + count, s_morphed);
        const int targets = std::min<int>(visSlot.m_nMorphTargetCount, eAnimation::kMaxMorphTargets);
        for (int k = 0; k < targets; ++k) {
            if ((m_morphState.m_nMask & (1u << k)) == 0 || k >= m_morphState.m_weights.GetSize()) {
                continue;
            }
            const eDynamicMeshMorphTarget& target = visSlot.m_pMorphTargets[k];
            const float w = m_morphState.m_weights[k] * target.m_fScale;
            for (int d = 0; d < target.m_nDeltaCount; ++d) {
                const eDynamicMeshMorphDelta& delta = target.m_pDeltas[d];
                // Delta indices count from the batch's first vertex, where the scratch copy
                // begins.
                if (delta.m_nVertex >= count) {
                    continue;
                }
                eDynamicMeshVertex& v = s_morphed[delta.m_nVertex];
                // The delta is added in units and the sum stored again: with S 256, a stored 512
                // and a weighted delta of 0.5 give 2.5 units, or 640. Targets add up one after
                // another, and the cast clamps a sum that leaves the 16-bit range instead of
                // wrapping it.
                v.x = cSaturateCast<short>(S * (I * v.x + w * delta.dx));
                v.y = cSaturateCast<short>(S * (I * v.y + w * delta.dy));
                v.z = cSaturateCast<short>(S * (I * v.z + w * delta.dz));
            }
        }
        vertices = s_morphed;
    }

    const auto* bones = static_cast<const mOCS*>(palette);
    const int boneCount = mesh->GetBoneCount();
    // A bone index past the mesh's bones falls back to bone 0 instead of reading beyond the filled
    // palette.
    const auto bone = [&](unsigned int b) -> const mOCS& {
        return bones[b < static_cast<unsigned int>(boneCount) ? b : 0u];
    };
    const auto write = [&](int i, const float* p, const float* n) {
        out.m_pPositions[i].Set(cSaturateCast<short>(S * p[0]), cSaturateCast<short>(S * p[1]),
                                cSaturateCast<short>(S * p[2]));
        // Normals are stored with 64 for 1.0, matching the division by 64 when they are read. That
        // leaves room up to nearly 2 before the cast clamps, for frames that lengthen a normal.
        out.m_pNormals[i].x = cSaturateCast<signed char>(64.0f * n[0]);
        out.m_pNormals[i].y = cSaturateCast<signed char>(64.0f * n[1]);
        out.m_pNormals[i].z = cSaturateCast<signed char>(64.0f * n[2]);
    };

    // Vertices are sorted by their number of bones, and i runs on through all the loops. With
    // counts 10, 5, 3 and 2, vertices 0 to 9 have one bone, 10 to 14 two, 15 to 17 three, and 18
    // and 19 four.
    int i = 0;
    // Single-bone vertices come in runs that share the first vertex's bone.
    const int singles = std::min<int>(batch.m_influenceCounts[0], count);
    while (i < singles) {
        const eDynamicMeshVertex& first = vertices[i];
        const mOCS& m = bone(first.bone0);
        // A stored run length of 0 still counts as 1, or the loop would never move on; a run that
        // is too long ends with the single-bone vertices.
        const int end = std::min<int>(singles, i + std::max<int>(1, static_cast<int>(first.GetRunCount())));
        for (; i < end; ++i) {
            const eDynamicMeshVertex& v = vertices[i];
            float p[3];
            float n[3];
            Place(m, I * v.x, I * v.y, I * v.z, p);
            Turn(m, v.nx / 64.0f, v.ny / 64.0f, v.nz / 64.0f, n);
            write(i, p, n);
        }
    }
    for (int influences = 2; influences <= 4; ++influences) {
        const int end = std::min<int>(count, i + batch.m_influenceCounts[influences - 1]);
        for (; i < end; ++i) {
            const eDynamicMeshVertex& v = vertices[i];
            const unsigned int b[4] = {v.bone0, v.bone1, v.bone2, v.bone3};
            float w[4] = {v.weights[0] / 255.0f, v.weights[1] / 255.0f, v.weights[2] / 255.0f, 0.0f};
            // Only three weights are stored, and the fourth is what is missing to 1: bytes 102, 51
            // and 51 give 0.4, 0.2 and 0.2, leaving 0.2. With two or three bones the stored
            // weights are used as they are.
            if (influences == 4) {
                w[3] = 1.0f - (w[0] + w[1] + w[2]);
            }
            float p[3] = {0.0f, 0.0f, 0.0f};
            float n[3] = {0.0f, 0.0f, 0.0f};
            for (int k = 0; k < influences; ++k) {
                float pk[3];
                float nk[3];
                Place(bone(b[k]), I * v.x, I * v.y, I * v.z, pk);
                Turn(bone(b[k]), v.nx / 64.0f, v.ny / 64.0f, v.nz / 64.0f, nk);
                for (int c = 0; c < 3; ++c) {
                    p[c] += w[k] * pk[c];
                    n[c] += w[k] * nk[c];
                }
            }
            write(i, p, n);
        }
    }
    s_nSkinnedVertexCount += count;
    // No path returns between the lock and this line, so a run is never left locked.
    eDynamicVertCache::UnlockVertices(handle);
}

void eDynamicModel::ExtrudeShadowVolume(const mOCS* palette, const eDynamicMesh* mesh) const
{
    const eDynamicMeshExtrudedShadow* shadow = mesh->m_pExtrudedShadow;
    if (shadow == nullptr) {
        return;
    }
    const int vertexCount = shadow->GetVertexCount();
    // The limits are the sizes of the static scratch arrays below. A shadow beyond them is not
    // extruded, the frame stamp stays old, and Draw shows no volume.
    if (vertexCount >= eDynamicMeshExtrudedShadow::kMaxVertices ||
        shadow->m_nTriangleCount >= eDynamicMeshExtrudedShadow::kMaxTriangles ||
        shadow->m_nEdgeCount >= eDynamicMeshExtrudedShadow::kMaxEdges || vertexCount < 0 ||
        shadow->m_nTriangleCount < 0 || shadow->m_nEdgeCount < 0) {
        return;
    }
    const mOCS& localToWorld = GetLocalToWorld();
    // Node frames are in world space while the palette is already in model space, so only the node
    // frames need this inverse.
    mOCS toModel;
    toModel.AffineInverse(localToWorld);

    static float s_positions[eDynamicMeshExtrudedShadow::kMaxVertices][3];
    static bool s_facing[eDynamicMeshExtrudedShadow::kMaxTriangles];
    const eDynamicMeshShadowVertex* v = shadow->m_pVertices;
    const int boneCount = mesh->GetBoneCount();
    const int nodeCount = m_nodeMatrices.GetSize();
    // Runs: the first vertex names the matrix and the run's length.
    const auto runs = [&](int first, int end, bool byNode) {
        int i = first;
        while (i < end) {
            const unsigned int index = v[i].GetMatrix();
            const int length = std::max(1, static_cast<int>(v[i].GetRunLength()));
            // An index without a node or bone leaves the run's vertices where the mesh stores
            // them.
            mOCS m = mOCS::Identity();
            if (byNode && static_cast<int>(index) < nodeCount) {
                m.Xform(m_nodeMatrices[index], toModel);
            } else if (!byNode && static_cast<int>(index) < boneCount) {
                m = palette[index];
            }
            const int stop = std::min(end, i + length);
            for (; i < stop; ++i) {
                Place(m, v[i].x, v[i].y, v[i].z, s_positions[i]);
            }
        }
    };
    // The vertices come in three groups: runs that follow a node, runs that follow a palette
    // entry, then vertices blended between two bones. The node group comes first because its
    // matrix index means a node, not a bone.
    const int rigidEnd = shadow->m_nRigidVertexCount;
    const int paletteEnd = rigidEnd + shadow->m_nPaletteVertexCount;
    runs(0, rigidEnd, true);
    runs(rigidEnd, paletteEnd, false);
    for (int i = paletteEnd; i < vertexCount; ++i) {
        // For a blended vertex the four bytes are two bone indices and their two weights, with 255
        // for 1. Both weights are stored, so they are expected to add up to 255.
        const unsigned int a = v[i].m_bytes[0];
        const unsigned int b = v[i].m_bytes[1];
        const float wa = v[i].m_bytes[2] / 255.0f;
        const float wb = v[i].m_bytes[3] / 255.0f;
        float pa[3] = {v[i].x, v[i].y, v[i].z};
        float pb[3] = {v[i].x, v[i].y, v[i].z};
        if (static_cast<int>(a) < boneCount) {
            Place(palette[a], v[i].x, v[i].y, v[i].z, pa);
        }
        if (static_cast<int>(b) < boneCount) {
            Place(palette[b], v[i].x, v[i].y, v[i].z, pb);
        }
        for (int c = 0; c < 3; ++c) {
            s_positions[i][c] = wa * pa[c] + wb * pb[c];
        }
    }

    // The dot products with the frame's rows turn the light back into model space, where the
    // positions are. This is the inverse turn as long as the frame is not scaled; for an unturned
    // model it gives kShadowLight itself.
    const float lm[3] = {kShadowLight.Dot(localToWorld.right), kShadowLight.Dot(localToWorld.forward),
                         kShadowLight.Dot(localToWorld.up)};
    int caps = 0;
    for (int t = 0; t < shadow->m_nTriangleCount; ++t) {
        const unsigned short* idx = shadow->m_pTriangles[t].v;
        const float* q0 = s_positions[idx[0] < vertexCount ? idx[0] : 0];
        const float* q1 = s_positions[idx[1] < vertexCount ? idx[1] : 0];
        const float* q2 = s_positions[idx[2] < vertexCount ? idx[2] : 0];
        const float e1[3] = {q1[0] - q0[0], q1[1] - q0[1], q1[2] - q0[2]};
        const float e2[3] = {q2[0] - q0[0], q2[1] - q0[1], q2[2] - q0[2]};
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        // A triangle is lit when its normal points against the light: normal (0, 0, 1) gives about
        // -0.94 and counts as lit. Triangles turned away or edge-on are counted as caps, since
        // only they form the ends of the volume.
        s_facing[t] = n[0] * lm[0] + n[1] * lm[1] + n[2] * lm[2] < 0.0f;
        caps += s_facing[t] ? 0 : 1;
    }
    // A triangle index outside the mesh counts as unlit, so an edge with only one neighbour is on
    // the outline when that neighbour is lit.
    const auto facing = [&](int t) { return t >= 0 && t < shadow->m_nTriangleCount && s_facing[t]; };
    int silhouette = 0;
    for (int e = 0; e < shadow->m_nEdgeCount; ++e) {
        silhouette += facing(shadow->m_pEdges[e].t0) != facing(shadow->m_pEdges[e].t1) ? 1 : 0;
    }

    const eDynamicModelTemplate* t = GetModelTemplate();
    const float length = t != nullptr ? t->m_fShadowExtrudeLength : 0.0f;
    eDynamicVertChunk chunk;
    // Each cap triangle is added twice, near and far, and each outline edge becomes a quad of two
    // triangles. Ten caps and six edges make 32 triangles, or 96 vertices. The number must match
    // what the two loops below add, so they repeat the same tests. The radius allows for the model
    // plus the full extrusion.
    if (!chunk.BeginPositionTriList(2 * (caps + silhouette), length + GetRadius(), mVec3(0.0f, 0.0f, 0.0f))) {
        return;
    }
    const float move[3] = {length * lm[0], length * lm[1], length * lm[2]};
    const auto add = [&](const float* p, bool moved) {
        const float k = moved ? 1.0f : 0.0f;
        chunk.AddVertex(p[0] + k * move[0], p[1] + k * move[1], p[2] + k * move[2], 0xFFFFFFFFu, 0.0f, 0.0f);
    };
    for (int tri = 0; tri < shadow->m_nTriangleCount; ++tri) {
        if (s_facing[tri]) {
            continue;
        }
        const unsigned short* idx = shadow->m_pTriangles[tri].v;
        const float* q[3] = {s_positions[idx[0] < vertexCount ? idx[0] : 0],
                             s_positions[idx[1] < vertexCount ? idx[1] : 0],
                             s_positions[idx[2] < vertexCount ? idx[2] : 0]};
        // The near copy has its winding reversed to face the light, while the far copy keeps the
        // original order and faces away from it, so both ends of the volume point outwards.
        add(q[2], false);
        add(q[1], false);
        add(q[0], false);
        add(q[0], true);
        add(q[1], true);
        add(q[2], true);
    }
    for (int e = 0; e < shadow->m_nEdgeCount; ++e) {
        const eDynamicMeshShadowEdge& edge = shadow->m_pEdges[e];
        const bool f0 = facing(edge.t0);
        if (f0 == facing(edge.t1)) {
            continue;
        }
        // The ends are swapped according to which neighbour is lit, so the quad's winding follows
        // the lit side and not the order in which the edge was stored.
        const unsigned short first = f0 ? edge.b : edge.a;
        const unsigned short second = f0 ? edge.a : edge.b;
        const float* a = s_positions[first < vertexCount ? first : 0];
        const float* b = s_positions[second < vertexCount ? second : 0];
        add(a, false);
        add(b, false);
        add(b, true);
        add(a, false);
        add(b, true);
        add(a, true);
    }
    auto* self = const_cast<eDynamicModel*>(this);
    chunk.End(&self->m_shadowChunk);
    // Stamped only after the chunk is complete; IsShadowExtrudedThisFrame needs both the stamp and
    // a valid handle.
    self->m_nShadowFrame = eVideo::s_nCurFrame;
}

void eDynamicModel::Cull(unsigned int cullId, const eCamera& camera, const mFrustum&, eCameraBins* bins, unsigned int,
                         int overrideCount, const cHandleT<eMaterial>* overrides, float opacity) const
{
    // A model can be reached more than once in a pass. The stamp is written before any other test,
    // so a model rejected below is not looked at again in this pass either.
    if (m_nLastCullId == cullId) {
        return;
    }
    auto* self = const_cast<eDynamicModel*>(this);
    self->m_nLastCullId = cullId;

    const eGeomMtl* override0 = nullptr;
    if (overrideCount > 0) {
        for (int i = 0; i < overrideCount && overrides != nullptr; ++i) {
            // Empty or stale handles are passed over.
            if (const eModelMtl* m = dcast<const eModelMtl*>(overrides[i].Get())) {
                // The first usable override replaces the material of every slot that is drawn.
                override0 = m;
                break;
            }
        }
        if (override0 == nullptr) {
            return;
        }
    }
    const eDynamicModelTemplate* t = GetModelTemplate();
    if (m_pTemplate == nullptr || t == nullptr) {
        return;
    }
    // A fully faded model leaves here, before any record, skinning or shadow volume.
    const float o = GetOpacity(camera, opacity);
    if (o == 0.0f) {
        return;
    }
    const mOCS& frame = GetLocalToWorld();
    // The distance is scaled by the camera's field of view. An orthographic camera gives 0, so
    // shadow strength does not fade there.
    const float d = camera.IsOrtho() ? 0.0f : camera.m_cameraToWorld.origin.Distance(frame.origin) * camera.m_fFOVScale;
    const float r = GetRadius();
    float s = 1.0f;
    // Shadow strength is full up to the fade distance plus the radius and falls to 0 over the next
    // two radii. With fade distance 20 and radius 2 it is 1 at 22, 0.5 at 24 and 0 at 26.
    if (d > t->m_fShadowFadeDistance + r) {
        s = 1.0f - (d - t->m_fShadowFadeDistance - r) / (2.0f * r);
        // The negated test also turns a NaN into 0.
        if (!(s >= 0.0f)) {
            s = 0.0f;
        }
        s = std::min(s, 1.0f);
    }

    const eMaterialSet* current = m_materialSet.Get();
    const eDynamicMesh* mesh = GetMesh();
    if (current == nullptr || mesh == nullptr) {
        return;
    }
    // An override material hides both sets, so no blend is drawn with it.
    const eMaterialSet* target = override0 == nullptr ? m_blendMaterialSet.Get() : nullptr;
    float wc = 1.0f;
    float wt = 1.0f;
    if (target != nullptr) {
        // The target first fades in over the current set, then the current set fades out beneath
        // it, so one of them is at full weight throughout. In a blend of 600 ticks with 450 left
        // the target has weight 0.5 and the current set 1; with 150 left it is 1 and 0.5.
        const float total = m_nBlendTime / 600.0f;
        const float elapsed = total - m_nBlendTimeLeft / 600.0f;
        const float half = total / 2.0f;
        if (elapsed < half) {
            wt = elapsed / half;
        } else {
            wc = half > 0.0f ? 1.0f - (elapsed - half) / half : 0.0f;
        }
    }
    const bool coloured = mesh->m_bVertexLit && m_pVertexColours != nullptr;
    const int slotCount = std::min<int>(static_cast<int>(mesh->m_nDrawCount), eDynamicMeshVisData::kSlotCount);
    int visible[eDynamicMeshVisData::kSlotCount];
    int visibleCount = 0;
    for (int i = 0; i < slotCount; ++i) {
        // The set's own material m decides whether the slot exists and which passes it takes part
        // in, while b is what gets drawn. A slot that is empty in the set therefore stays empty
        // under an override.
        const eGeomMtl* m = SlotMaterial(current, i);
        const eGeomMtl* b = override0 != nullptr ? override0 : m;
        const eGeomMtl* tm = SlotMaterial(target, i);
        if (m == nullptr || b == nullptr) {
            continue;
        }
        if (override0 == nullptr) {
            b = CameraVariant(camera, b, nullptr);
        }
        if ((bins->GetGeomCullFlags() & kPassLayer10) != 0 && (m->m_nPassMask & kPassLayer10) == 0) {
            continue;
        }
        // When both materials carry the bit, the slot keeps full opacity and gets no second
        // record; it changes over only when the blend ends.
        const bool keep = tm != nullptr && (b->m_nPassMask & kPassKeep) != 0 && (tm->m_nPassMask & kPassKeep) != 0;
        const unsigned short sub = static_cast<unsigned short>(i);
        const float firstOpacity = o * (keep ? 1.0f : wc);
        eDrawInfo* first =
            bins->AddDrawInfo(b, ShaderOf(b, coloured), m->m_nPassMask, 0, &camera, this, sub, d, firstOpacity, s);
        // Extra passes follow the record's opacity if the material asks for it, and otherwise the
        // shadow strength, in which case they are dropped once that has faded to 0. They are
        // numbered from 1, since 0 is the main pass.
        if ((b->m_nFlags & eGeomMtl::kFlagExtraPassOpacity) != 0 || s > 0.0f) {
            const float a = (b->m_nFlags & eGeomMtl::kFlagExtraPassOpacity) != 0 ? firstOpacity : s;
            for (int k = 0; k < b->m_passMaterials.GetSize(); ++k) {
                if (const eGeomMtl* extra = dcast<const eGeomMtl*>(b->m_passMaterials[k].Get())) {
                    bins->AddDrawInfo(extra, ShaderOf(extra, coloured), extra->m_nPassMask,
                                      static_cast<unsigned short>(k + 1), &camera, this, sub, d, a, s);
                }
            }
        }
        if (tm != nullptr && !keep) {
            tm = CameraVariant(camera, tm, nullptr);
            if (eDrawInfo* second = bins->AddDrawInfo(tm, ShaderOf(tm, coloured), tm->m_nPassMask, 0, &camera, this,
                                                      sub, d, o * wt, s)) {
                // The first record becomes translucent only once the second exists. If the bins
                // return none for the target, the current material keeps its ordinary flags.
                if (first != nullptr) {
                    first->m_nFlags = static_cast<unsigned short>((first->m_nFlags | eDrawInfo::kFlagTranslucent) &
                                                                  ~eDrawInfo::kFlagBlended);
                }
                second->m_nFlags = static_cast<unsigned short>(second->m_nFlags | eDrawInfo::kFlagBlended);
            }
        }
        // Slots for which the bins returned no record are not skinned, which saves room in the
        // vertex cache.
        if (first != nullptr) {
            visible[visibleCount++] = i;
        }
    }

    mOCS palette[eDynamicMesh::kMaxBones];
    bool built = false;
    if (mesh->HasSkin() && visibleCount > 0 && NeedsSkinning(mesh, visibleCount, visible)) {
        built = BuildPalette(mesh, palette);
        if (built) {
            for (int i = 0; i < visibleCount; ++i) {
                // A slot skinned by an earlier camera keeps its run.
                if (!IsSlotSkinnedThisFrame(visible[i])) {
                    FillDynamicVertices(mesh, palette, visible[i]);
                }
            }
        }
    }
    // The volume is made once a frame, whichever slots this camera sees, and it reuses the palette
    // if skinning has already built it.
    if (mesh->m_pExtrudedShadow != nullptr && !IsShadowExtrudedThisFrame()) {
        if (built || BuildPalette(mesh, palette)) {
            ExtrudeShadowVolume(palette, mesh);
        }
    }
}

eDynamicMeshVisPos* GenerateSilhouette(const eDrawInfo& info, const eDynamicMesh* mesh, const eModelMtl* material,
                                       eDynamicMeshVisPos* positions, eDynamicMeshVisNorm* normals, int count)
{
    const eSilhouetteModelMtl* silhouette = dcast<const eSilhouetteModelMtl*>(material);
    eDynamicMeshVisPos* alt = nullptr;
    // The pushed-out positions go into a separate run because other records of the slot still draw
    // from the original one.
    if (silhouette == nullptr || !eDynamicVertCache::LockAltVertices(count, &alt)) {
        return positions;
    }
    const float d = info.m_nDepthKey / 5.0f;
    const float dn = silhouette->m_fNearDistance;
    const float df = silhouette->m_fFarDistance;
    // t is 1 at the near distance and 0 at the far one. With near 10, far 30 and d 15 it is 0.75,
    // so widths of 0.04 near and 0.08 far give 0.05. Equal distances would divide by zero, so the
    // width then switches at that distance.
    float t = df != dn ? (df - d) / (df - dn) : (d <= dn ? 1.0f : 0.0f);
    t = std::clamp(t, 0.0f, 1.0f);
    const float h = silhouette->m_fFarWidth + t * (silhouette->m_fNearWidth - silhouette->m_fFarWidth);
    const float S = mesh->m_fPositionScale;
    const float I = mesh->m_fInvPositionScale;
    for (int i = 0; i < count; ++i) {
        float p[3];
        for (int c = 0; c < 3; ++c) {
            const signed char n = c == 0 ? normals[i].x : (c == 1 ? normals[i].y : normals[i].z);
            // The position is brought into units, moved along its normal and scaled back: with S
            // 256, a stored 512, a normal component of 64 and h 0.05 the result is 524.8 before
            // the cast.
            p[c] = S * (positions[i].Get(c) * I + h * (n / 64.0f));
        }
        alt[i].Set(cSaturateCast<short>(p[0]), cSaturateCast<short>(p[1]), cSaturateCast<short>(p[2]));
    }
    eDynamicVertCache::UnlockAltVertices(count, alt);
    return alt;
}

void eDynamicModel::Draw(const eDrawInfo& info) const
{
    const eDynamicMesh* mesh = GetMesh();
    const eDynamicMeshVisData* data = mesh != nullptr ? mesh->m_pVisData : nullptr;
    if (data == nullptr || info.m_nSubObject >= eDynamicMeshVisData::kSlotCount) {
        return;
    }
    const int slot = info.m_nSubObject;
    const eModelMtl* material = dcast<const eModelMtl*>(info.m_pMaterial);
    const eDynamicMeshExtrudedShadow* shadow = mesh->m_pExtrudedShadow;
    // The shadow's slot draws nothing but the volume, even in a frame that has none.
    if (shadow != nullptr && slot == shadow->m_nMaterialSlot) {
        if (IsShadowExtrudedThisFrame()) {
            const mOCS& frame = GetLocalToWorld();
            if (material != nullptr) {
                // The scale is 1 because the volume's positions are already in units, unlike the
                // 16-bit mesh positions below.
                material->ApplyDynamic(info, frame, 1.0f, 5, m_lightColor);
            }
            eDynamicVertChunk chunk(m_shadowChunk);
            chunk.Draw();
        }
        return;
    }
    const eDynamicMeshVisSlot& visSlot = data->m_slots[slot];
    eDynamicMeshVisPos* positions = nullptr;
    eDynamicMeshVisNorm* normals = nullptr;
    // A slot that was not skinned this frame leaves both pointers null: its skinned batches are
    // left out, while its rigid ones are still drawn.
    if (mesh->HasSkin() && IsSlotSkinnedThisFrame(slot)) {
        positions = eDynamicVertCache::GetPositions(m_vertexCacheHandles[slot]);
        normals = eDynamicVertCache::GetNormals(m_vertexCacheHandles[slot]);
    }
    if (positions != nullptr && normals != nullptr && visSlot.m_nSkinnedBatchCount > 0) {
        if (material != nullptr && (material->m_nPassMask & eSilhouetteModelMtl::kPassSilhouette) != 0) {
            positions = GenerateSilhouette(info, mesh, material, positions, normals,
                                           visSlot.m_pSkinnedBatches[0].m_nVertexCount);
        }
        // The display lists hold indices into these arrays, so they have to be bound before the
        // first list is called. The last argument is the stride in bytes: three 16-bit coordinates
        // make 6 and three signed bytes make 3.
        GXSetArray(GX_VA_POS, positions, 6);
        GXSetArray(GX_VA_NRM, normals, 3);
        GXSetArray(GX_VA_TEX0, data->m_pTexCoords, 4);
        eVideoPlatform::SetVertexFormat(eVideoPlatform::kVertexFormatIndexed);
        for (int b = 0; b < visSlot.m_nSkinnedBatchCount; ++b) {
            const eDynamicMeshSkinnedBatch& batch = visSlot.m_pSkinnedBatches[b];
            const mOCS& frame = GetLocalToWorld();
            if (material != nullptr) {
                // Skinned vertices are in model space, so all batches use the model's frame; the
                // inverse scale brings the 16-bit positions back to units.
                material->ApplyDynamic(info, frame, mesh->m_fInvPositionScale, 5, m_lightColor);
            }
            if (batch.m_pDisplayList != nullptr && batch.m_nDisplayListSize > 0) {
                GXCallDisplayList(batch.m_pDisplayList, batch.m_nDisplayListSize);
            }
            eVideo::s_nRenderedDynamicTris += static_cast<int>(batch.m_nTriangleCount);
            ++s_nDrawnBatchCount;
        }
    }
    if (visSlot.m_nRigidBatchCount > 0 && visSlot.m_pRigidBatches != nullptr) {
        const bool coloured = mesh->m_bVertexLit && m_pVertexColours != nullptr;
        GXSetArray(GX_VA_POS, data->m_pRigidPositions, 6);
        // Rigid normals are indices into one table shared by all meshes.
        GXSetArray(GX_VA_NRM, eNormalTable::s_normalTable, 16);
        GXSetArray(GX_VA_TEX0, data->m_pRigidTexCoords, 4);
        // An array is always bound; without colours its values are not used.
        GXSetArray(GX_VA_CLR0,
                   coloured ? static_cast<const void*>(m_pVertexColours->m_pColors) : data->m_pRigidPositions, 2);
        eVideoPlatform::SetVertexFormat(eVideoPlatform::kVertexFormatWorld);
        for (int b = 0; b < visSlot.m_nRigidBatchCount; ++b) {
            const eDynamicMeshRigidBatch& batch = visSlot.m_pRigidBatches[b];
            // The mesh names the node, but the frames belong to this model, so a batch whose node
            // has no frame is passed over.
            if (batch.m_nNode >= m_nodeMatrices.GetSize()) {
                continue;
            }
            if (material != nullptr) {
                // Rigid vertices are stored in their node's space and are placed by the node's
                // world frame, without skinning. A model with its own vertex colours passes a
                // fixed colour here in place of its sampled light.
                material->ApplyDynamic(info, m_nodeMatrices[batch.m_nNode], mesh->m_fInvPositionScale,
                                       coloured ? 1u : 5u, coloured ? eColor(0xFF000000u) : m_lightColor);
            }
            if (batch.m_pDisplayList != nullptr && batch.m_nDisplayListSize > 0) {
                GXCallDisplayList(batch.m_pDisplayList, batch.m_nDisplayListSize);
            }
            eVideo::s_nRenderedDynamicTris += static_cast<int>(batch.m_nTriangleCount);
            ++s_nDrawnBatchCount;
        }
    }
}
