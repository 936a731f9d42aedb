// Reads arbitrary bytes as a skinned mesh, a model template, a look-at template or a placed model's block. The
// first byte chooses the reader (modulo 4); the harness writes the file header. A mesh that reads is walked as
// skinning, morphing, rigid drawing and shadow extrusion walk it (every index must lie inside its array), queried
// for its shapes, given to a template, made into a model that is reset, updated and copied, and copied itself; a
// template that reads must hold one look-at template per mesh look-at and one node index per controlled name, and
// is copied and visited. Everything read is freed again.

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemAllocator.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/collision/tests/QuietShape.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicMeshExtrudedShadow.h"
#include "engine/model/eDynamicMeshVisData.h"
#include "engine/model/eDynamicModel.h"
#include "engine/model/eDynamicModelLookAtTemplate.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/render/material/eSkin.h"
#include "engine/render/video/eGraphicsData.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzObjects.h"
#include "math/mBox.h"
#include "platform/os/OSCacheControl.h"
#include "tools/testsupport/DynamicModelWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// GUIDs (high word 0x5CE0) of the objects references in the input may name.
constexpr uint32_t kMeshGuid = 1;
constexpr uint32_t kSkinGuid = 2;

// A named shape: its shape block inside a block of its own; the queries the model walks never ask stay
// quiet.
class fNamedShape : public tLoneShape
{
    SNOW_TYPE(fNamedShape)
public:
    explicit fNamedShape(cBase* owner) : tLoneShape(owner) {}
    // A block of any version but 1, or one whose shape part does not read, is skipped to its end
    // before false is returned, so the reader does not go on from the middle of it.
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        if (block.GetVersion() != 1 || !eShape::Read(file, pool)) {
            block.Skip();
            return false;
        }
        return true;
    }
    // A source of another type makes dcast give null, and the shape then stays as it was.
    void AssignCopy(const cBase* source) override
    {
        if (const fNamedShape* other = dcast<const fNamedShape*>(source)) {
            eShape::operator=(*other);
        }
    }
    // The box is a single point at the frame's origin, so the bounds follow the placement and no
    // shape size from the input enters them.
    void GetAABB(mBox* box, const mOCS& frame) const override
    {
        box->min = frame.origin;
        box->max = frame.origin;
    }
    void GetProjectedMinMax(const mVec3&, const mOCS&, float* min, float* max) const override
    {
        *min = 0.0f;
        *max = 0.0f;
    }
};

// The id 745 has to stay equal to the typeId the constructor of Harness writes into the kept
// mesh's first shape, or that mesh would not be read with this type.
SNOW_DEFINE_TYPE(fNamedShape, eShape, 745)

// Keeps the walks' reads from being optimised away.
volatile unsigned int s_sink = 0;

// Aborts in every build, unlike assert, which NDEBUG removes; the abort is what makes the fuzzer
// record the input.
void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// The state that lasts from one input to the next. Pool use is compared before and after each
// input for pool and graphics only; whatever has to outlive an input goes into kept and
// keptGraphics, or it would count as a leak.
struct Harness
{
    FuzzDisc disc{"dynamicmodel"};
    cDynamicMemPool pool{"DynamicModelFuzz", 0x400000, 0};
    cDynamicMemPool graphics{"DynamicModelFuzzGraphics", 0x400000, 0};
    // Objects the harness keeps: read once, outside the checked pools.
    cDynamicMemPool kept{"DynamicModelFuzzKept", 0x40000, 0};
    cDynamicMemPool keptGraphics{"DynamicModelFuzzKeptGraphics", 0x40000, 0};
    // Filled by Keep; Exercise goes through it to clear the visit marks of the objects that
    // outlive an input.
    FuzzKnownObjects known;
    eDynamicMesh* mesh = nullptr;
    eSkin* skin = nullptr;

    Harness()
    {
        // Called for its effect, with the result dropped, before the kept mesh is read, since that
        // mesh contains a shape of this type.
        fNamedShape::Type();
        // Each object pool carries its own graphics pool under this key, which keeps the kept
        // mesh's graphics data out of the pool that is measured.
        kept.SetValue(eGraphicsData::kPoolKey, &keptGraphics);
        pool.SetValue(eGraphicsData::kPoolKey, &graphics);
        // The mesh templates name: written by the same writer the seeds use.
        snowtools::ChunkFileWriter w;
        w.Header();
        snowtools::DynamicMeshData d = snowtools::FullDynamicMesh();
        d.shapes[0].typeId = 745;
        snowtools::WriteDynamicMesh(w, d);
        std::FILE* out = disc.Create("/Meshes/kept.msh");
        Check(out != nullptr);
        std::fwrite(w.Data().data(), 1, w.Data().size(), out);
        // Closing flushes the buffered bytes, so it has to come before the file is opened for
        // reading below.
        std::fclose(out);
        mesh = new (&kept) eDynamicMesh(nullptr);
        cFile file;
        // The tests run left to right and stop at the first failure, so the mesh is not used when
        // its allocation gave null. A failure aborts, because templates in the input rely on this
        // mesh.
        Check(mesh != nullptr && file.Open("/Meshes/kept.msh") && mesh->Read(file, &kept));
        file.Close(false);
        Keep(mesh, kMeshGuid);
        // The skin is registered as constructed, with nothing read into it: references need only
        // an object with this GUID.
        skin = new (&kept) eSkin(nullptr);
        Keep(skin, kSkinGuid);
    }

    void Keep(cObject* object, uint32_t low)
    {
        // The GUID is set before the object is added, so that the manager takes it in under the
        // number the input uses.
        object->SetGUID(cGUID(0x5CE0u, low));
        cManager::Add(object);
        known.objects.push_back(object);
    }
};

// Walks the skinned vertices, morph deltas and rigid batches as skinning and drawing do.
void WalkDrawingData(const eDynamicMesh& mesh)
{
    const eDynamicMeshVisData* vis = mesh.m_pVisData;
    // The mesh holds its own copy of the morph target maximum, which has to agree with the drawing
    // data and be 0 when there is none.
    Check(mesh.m_nMaxMorphTargets == (vis != nullptr ? vis->GetMaxMorphTargets() : 0));
    if (vis == nullptr) {
        return;
    }
    Check(mesh.m_nDrawCount <= static_cast<unsigned int>(eDynamicMeshVisData::kSlotCount));
    const int bones = mesh.GetBoneCount();
    unsigned int sum = 0;
    for (const eDynamicMeshVisSlot& slot : vis->m_slots) {
        for (int b = 0; b < slot.m_nSkinnedBatchCount; ++b) {
            const eDynamicMeshSkinnedBatch& batch = slot.m_pSkinnedBatches[b];
            Check(batch.m_nFirstVertex + batch.m_nVertexCount <= vis->m_nVertexCount);
            const eDynamicMeshVertex* v = vis->m_pVertices + batch.m_nFirstVertex;
            // Vertices with one influence come in runs whose first vertex gives the bone and the
            // length. With a count of 5 and runs of 3 and 2, left goes 5, 2, 0. A run of 0 would
            // never end the loop, and one longer than left would reach into the vertices with two
            // influences.
            for (int left = batch.m_influenceCounts[0]; left > 0;) {
                Check(v->bone0 < bones);
                const int run = static_cast<int>(v->GetRunCount());
                Check(run > 0 && run <= left);
                for (int i = 0; i < run; ++i) {
                    sum += static_cast<unsigned int>(v[i].x + v[i].nx);
                }
                v += run;
                left -= run;
            }
            // The groups with 2, 3 and 4 influences follow the runs without a gap, so v simply
            // carries on. Only the bone ids in use are checked: a vertex with two influences may
            // hold anything in bone2 and bone3.
            for (int influences = 2; influences <= 4; ++influences) {
                for (int i = 0; i < batch.m_influenceCounts[influences - 1]; ++i, ++v) {
                    const unsigned char ids[4] = {v->bone0, v->bone1, v->bone2, v->bone3};
                    for (int k = 0; k < influences; ++k) {
                        Check(ids[k] < bones);
                    }
                }
            }
            // The four influence counts have to add up to the batch's vertex count: counts of 5,
            // 2, 1 and 0 need exactly 8 vertices.
            Check(v == vis->m_pVertices + batch.m_nFirstVertex + batch.m_nVertexCount);
            const auto* list = static_cast<const unsigned char*>(batch.m_pDisplayList);
            // Reading every byte lets a memory checker notice a list shorter than its stated size.
            for (unsigned int i = 0; i < batch.m_nDisplayListSize; ++i) {
                sum += list[i];
            }
        }
        for (int b = 0; b < slot.m_nRigidBatchCount; ++b) {
            // Rigid batches are placed by a node, not a bone, so the limit here is the node count.
            Check(slot.m_pRigidBatches[b].m_nNode < mesh.GetNodeCount());
        }
        if (slot.m_nSkinnedBatchCount > 0) {
            // Morph deltas index the vertices of the slot's first skinned batch, so that batch
            // alone sets their limit. A slot without skinned batches has its morph targets left
            // unread.
            const int vertices = slot.m_pSkinnedBatches[0].m_nVertexCount;
            Check(slot.m_nMorphTargetCount == 0 || vertices < eDynamicMeshVisData::kMaxMorphedVertices);
            for (int t = 0; t < slot.m_nMorphTargetCount; ++t) {
                const eDynamicMeshMorphTarget& target = slot.m_pMorphTargets[t];
                for (int k = 0; k < target.m_nDeltaCount; ++k) {
                    Check(target.m_pDeltas[k].m_nVertex < vertices);
                }
            }
        }
    }
    s_sink = sum;
}

// Walks the shadow mesh as extrusion does.
void WalkShadow(const eDynamicMesh& mesh)
{
    const eDynamicMeshExtrudedShadow* s = mesh.m_pExtrudedShadow;
    if (s == nullptr) {
        return;
    }
    const int vertices = s->GetVertexCount();
    Check(vertices < eDynamicMeshExtrudedShadow::kMaxVertices);
    Check(s->m_nTriangleCount < eDynamicMeshExtrudedShadow::kMaxTriangles);
    Check(s->m_nEdgeCount < eDynamicMeshExtrudedShadow::kMaxEdges);
    const int matrices[2] = {mesh.GetNodeCount(), mesh.GetBoneCount()};
    // The vertices lie in three sections: rigid ones indexing nodes, palette ones indexing bones,
    // then blended ones. With 4 rigid and 6 palette vertices the ends are 4 and 10.
    const int ends[2] = {s->m_nRigidVertexCount, s->m_nRigidVertexCount + s->m_nPaletteVertexCount};
    int i = 0;
    for (int kind = 0; kind < 2; ++kind) {
        while (i < ends[kind]) {
            Check(static_cast<int>(s->m_pVertices[i].GetMatrix()) < matrices[kind]);
            const int length = static_cast<int>(s->m_pVertices[i].GetRunLength());
            // A run may not cross its section's end, because the matrix index means a node before
            // it and a bone after it. The positive length also makes sure that i advances.
            Check(length > 0 && i + length <= ends[kind]);
            i += length;
        }
    }
    // What is left is the blended section, where i already stands; each vertex names two bones in
    // its first two bytes and has no run.
    for (; i < vertices; ++i) {
        Check(s->m_pVertices[i].m_bytes[0] < matrices[1] && s->m_pVertices[i].m_bytes[1] < matrices[1]);
    }
    for (int t = 0; t < s->m_nTriangleCount; ++t) {
        for (unsigned short v : s->m_pTriangles[t].v) {
            Check(v < vertices);
        }
    }
    for (int e = 0; e < s->m_nEdgeCount; ++e) {
        const eDynamicMeshShadowEdge& edge = s->m_pEdges[e];
        Check(edge.a < vertices && edge.b < vertices);
        // Both triangles of an edge have to exist, so an edge with a negative index for a missing
        // neighbour does not pass.
        Check(edge.t0 >= 0 && edge.t0 < s->m_nTriangleCount && edge.t1 >= 0 && edge.t1 < s->m_nTriangleCount);
    }
}

// What a template's reset must leave for the model code.
void CheckTemplate(const eDynamicModelTemplate& t)
{
    Check(t.m_pColliderControllerTemplate != nullptr);
    const eDynamicMesh* mesh = t.GetMesh();
    if (mesh == nullptr) {
        Check(t.m_lookAtTemplates.GetSize() == 0);
        return;
    }
    // A mesh that is not loaded has no counts or names to compare the template with.
    if (mesh->HasFlags(cObject::kFlagNotLoaded)) {
        return;
    }
    Check(t.m_lookAtTemplates.GetSize() == mesh->GetLookAtCount());
    for (int i = 0; i < t.m_lookAtTemplates.GetSize(); ++i) {
        // Look-ats are paired by position, so the same index has to give the same name in the
        // template and in the mesh.
        Check(t.m_lookAtTemplates[i] != nullptr && t.m_lookAtTemplates[i]->m_name == mesh->m_lookAts[i].m_name);
    }
    Check(t.m_controlledNodeIndices.GetSize() == t.m_controlledNodeNames.GetSize());
    for (int i = 0; i < t.m_controlledNodeIndices.GetSize(); ++i) {
        const short index = t.m_controlledNodeIndices[i];
        // An index of -1 is allowed for a name without a node; with 3 nodes the accepted values
        // are -1 to 2.
        Check(index >= -1 && index < mesh->GetNodeCount());
    }
}

// A model of the template: its arrays must follow the mesh, and every operation that walks nodes and colliders
// must stay inside them.
void ExerciseModel(Harness& h, eDynamicModelTemplate& t)
{
    // The caller keeps the template alive until this returns, since the model holds a plain
    // pointer to it. A null from the pool ends the exercise without an error.
    auto* model = new (&h.pool) eDynamicModel(nullptr);
    if (model == nullptr) {
        return;
    }
    // The template and the light grid flag are set before Reset, which builds the model's arrays
    // from them.
    model->m_pTemplate = &t;
    model->m_nDynamicFlags |= eDynamicGeom::kDynLightGrid;
    model->Reset(&h.pool, true);
    const eDynamicMesh* mesh = t.GetMesh();
    if (mesh != nullptr && !mesh->HasFlags(cObject::kFlagNotLoaded)) {
        Check(model->m_nodeMatrices.GetSize() == mesh->GetNodeCount());
        Check(model->m_colliders.GetSize() == mesh->GetCollisionShapeCount());
        Check(model->m_animationLayers.GetSize() == eDynamicModel::kAnimationLayers);
        Check(model->m_lookAtControllers.GetSize() == mesh->GetLookAtCount());
        Check(model->m_nodeControllers.GetSize() == t.m_controlledNodeIndices.GetSize());
        for (int i = 0; i < mesh->GetNodeCount(); ++i) {
            const int found = model->GetSubObjectIndex(mesh->m_nodes[i].m_name, 0);
            // The lookup gives the first node of that name, so with nodes a, b, a the search for
            // the third returns 0, which is why found may be below i. An empty name must find
            // nothing.
            Check(mesh->m_nodes[i].m_name.IsEmpty() ? found == -1 : (found >= 0 && found <= i));
        }
    }
    model->SetSkin(0, 0, 0, cTimeValue(10));
    model->SnapControllerTo(mOCS::Identity(), true);
    model->Update(cTimeValue(5));
    // The second update starts from the state the first one left, which a single call would not
    // cover.
    model->Update(cTimeValue(5));
    s_sink = static_cast<unsigned int>(model->GetColliderHeight() != 0.0f);
    auto* copy = new (&h.pool) eDynamicModel(nullptr);
    if (copy != nullptr) {
        copy->AssignCopy(model);
        copy->Update(cTimeValue(1));
    }
    // The copy goes first, and the model is then reset and deleted, so anything the two wrongly
    // shared would be freed twice or used after being freed.
    delete copy;
    // This Reset meets arrays that are already filled; if it dropped them without freeing, the
    // pool comparison at the end of the input would fail.
    model->Reset(&h.pool, true);
    delete model;
}

void Exercise(Harness& h, eDynamicModelTemplate& t)
{
    CheckTemplate(t);
    t.VisitReferences(
        0x200, nullptr, [](cBase*, cBase*, void*) {}, nullptr, 0);
    // The kept objects survive this input, and a visit mark left on them would make a later visit
    // take them for already visited.
    for (cObject* object : h.known.objects) {
        object->ClearFlags(cObject::kVisitMask);
    }
    auto* copy = new (&h.pool) eDynamicModelTemplate(nullptr);
    if (copy != nullptr) {
        copy->AssignCopy(&t);
        // The copy is reset like the original before it is held to the same checks, so its
        // look-ats and node indices have to come out complete as well.
        copy->Reset(&h.pool, false);
        CheckTemplate(*copy);
    }
    delete copy;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first call and reused, so the kept mesh is written and read once per process.
    static Harness h;
    const FuzzInput scope;
    h.known.Use(h.pool);
    // Stored ranges are state outside the harness and are cleared so that one input does not
    // affect the next.
    platform::os::ClearStoredRanges();
    // Old templates may turn the kept mesh's colour flag on.
    h.mesh->m_bVertexLit = false;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    if (!FuzzWriteDataFile(h.disc, "/Meshes/input.dat", data + 1, size - 1)) {
        return 0;
    }
    // The three counts are taken before anything is built for this input, so they are the level
    // that has to be reached again at the end.
    const unsigned int usedBefore = h.pool.GetAllocator()->GetUsedSize();
    const unsigned int graphicsBefore = h.graphics.GetAllocator()->GetUsedSize();
    const int liveBefore = FuzzLiveObjects();
    {
        cFile file;
        if (!file.Open("/Meshes/input.dat")) {
            return 0;
        }
        // The modulo gives every first byte a reader: 6 picks the look-at template, and 3, 7 and
        // so on fall to the default, the placed model.
        switch (mode % 4) {
        case 0: {
            auto* mesh = new (&h.pool) eDynamicMesh(nullptr);
            if (mesh == nullptr) {
                break;
            }
            // A mesh whose read fails skips the exercise but is still deleted below, so whatever
            // it had allocated by then has to be freed too.
            if (mesh->Read(file, &h.pool)) {
                WalkDrawingData(*mesh);
                WalkShadow(*mesh);
                Check(mesh->GetCollisionShapeIndex(cName()) == -1);
                for (int i = 0; i < mesh->GetCollisionShapeCount(); ++i) {
                    if (const eShape* shape = mesh->m_collisionShapes[i]) {
                        const int index = mesh->GetCollisionShapeIndex(shape->GetName());
                        // Shapes may share a name and the first one is found, hence an index of at
                        // most i; unnamed shapes are not found at all.
                        Check(shape->GetName().IsEmpty() ? index == -1 : (index >= 0 && index <= i));
                    }
                }
                // The low word 100 keeps clear of the kept objects' 1 and 2. The mesh is
                // registered before the template is reset, because the template reaches it through
                // a handle.
                mesh->SetGUID(cGUID(0x5CE0u, 100));
                cManager::Add(mesh);
                auto* t = new (&h.pool) eDynamicModelTemplate(nullptr);
                if (t != nullptr) {
                    t->m_mesh = cHandleT<eDynamicMesh>(mesh);
                    t->m_controlledNodeNames.SetSize(mesh->GetNodeCount() > 0 ? 1 : 0, cName());
                    if (mesh->GetNodeCount() > 0) {
                        // The last node is the longest search for the template's name lookup; if
                        // an earlier node has the same name, that one's index is just as valid.
                        t->m_controlledNodeNames[0] = mesh->m_nodes[mesh->GetNodeCount() - 1].m_name;
                    }
                    t->Reset(&h.pool, false);
                    Exercise(h, *t);
                    ExerciseModel(h, *t);
                }
                // The template is deleted while its mesh is still registered and alive.
                delete t;
                auto* copy = new (&h.pool) eDynamicMesh(nullptr);
                if (copy != nullptr) {
                    copy->AssignCopy(mesh);
                    WalkDrawingData(*copy);
                    WalkShadow(*copy);
                }
                delete copy;
                // The mesh leaves the manager before it is deleted; otherwise the manager would
                // keep a pointer to freed memory under a GUID the next input uses again.
                cManager::Remove(mesh);
            }
            delete mesh;
            break;
        }
        case 1: {
            auto* t = new (&h.pool) eDynamicModelTemplate(nullptr);
            if (t == nullptr) {
                break;
            }
            // The mesh reference comes from the input here and may name the kept mesh, another
            // object or nothing, which is why CheckTemplate handles each case. No model is made
            // from such a template.
            if (t->Read(file, &h.pool)) {
                Exercise(h, *t);
            }
            delete t;
            break;
        }
        case 2: {
            // Lives on the stack and is destroyed at the end of the case, so what it took from the
            // pool is back before the comparison. Its result is ignored, as a failed read has to
            // clean up just the same.
            eDynamicModelLookAtTemplate lookAt(nullptr);
            lookAt.Read(file, &h.pool);
            break;
        }
        default: {
            auto* model = new (&h.pool) eDynamicModel(nullptr);
            if (model == nullptr) {
                break;
            }
            // The colours are walked only after a full read, when their count and array belong
            // together.
            if (model->Read(file, &h.pool) && model->m_pVertexColours != nullptr) {
                const eDynamicModelColors& colors = *model->m_pVertexColours;
                unsigned int sum = 0;
                for (unsigned int i = 0; i < colors.m_nCount; ++i) {
                    sum += colors.m_pColors[i];
                }
                s_sink = sum;
            }
            delete model;
            break;
        }
        }
        // Holds for failed reads as well: no reader may leave the position past the end of the
        // file.
        Check(file.GetCurrentPos() <= file.GetSize());
        file.Close(false);
    }
    // Reached only after the block above has closed, so the file and every object of this input
    // are gone. Graphics memory and the number of live objects are compared separately, since a
    // leak there need not show in the object pool.
    Check(FuzzPoolUseIsBack(h.pool.GetAllocator()->GetUsedSize(), usedBefore));
    Check(FuzzPoolUseIsBack(h.graphics.GetAllocator()->GetUsedSize(), graphicsBefore));
    Check(FuzzLiveObjects() == liveBefore);
    return 0;
}
