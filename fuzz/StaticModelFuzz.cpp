// Reads arbitrary bytes as a static mesh, a static model template or a static model. The first byte chooses the
// reader (modulo 3); the harness writes the file header. A mesh that reads becomes the harness template's mesh and
// a model over it is culled from cameras near and far, through two portals in one pass and wholly inside, with
// every record drawn; a template that reads must hold one distance per level of its mesh (unless the mesh is a
// placeholder); a model that reads is placed on the harness's quad and culled and drawn the same way. What reads
// is copied, and everything read is freed again.

#include "core/files/cFile.h"
#include "core/memory/cMemAllocator.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/render/material/eMaterialSet.h"
#include "engine/render/material/eOnePassModelMtl.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/static/eStaticMesh.h"
#include "engine/world/static/eStaticModel.h"
#include "engine/world/static/eStaticModelTemplate.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzObjects.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// GUIDs (high word 0x5CE0) of the objects references in the input may name.
constexpr uint32_t kQuadGuid = 1;
constexpr uint32_t kSetGuid = 2;
constexpr uint32_t kMaterialGuid = 3;

struct Harness
{
    FuzzDisc disc{"staticmodel"};
    cDynamicMemPool pool{"StaticModelFuzz", 0x200000, 0};
    cDynamicMemPool graphics{"StaticModelFuzzGraphics", 0x200000, 0};
    // Objects the harness keeps: read once, outside the checked pools.
    cDynamicMemPool kept{"StaticModelFuzzKept", 0x40000, 0};
    cDynamicMemPool keptGraphics{"StaticModelFuzzKeptGraphics", 0x40000, 0};
    FuzzKnownObjects known;
    eOnePassModelMtl* material = nullptr;
    eModelMtlSet* set = nullptr;
    eStaticMesh* quad = nullptr;

    Harness()
    {
        eStaticModel::Type();
        eStaticModelTemplate::Type();
        eStaticMesh::Type();
        kept.SetValue(eGraphicsData::kPoolKey, &keptGraphics);
        pool.SetValue(eGraphicsData::kPoolKey, &graphics);
        material = new eOnePassModelMtl(nullptr);
        Keep(material, kMaterialGuid);
        set = new eModelMtlSet(nullptr);
        set->m_materials.SetSize(2, cHandleT<eMaterial>(material));
        Keep(set, kSetGuid);
        // The quad models are placed on: a one-level mesh, written by the same writer the seeds use.
        snowtools::ChunkFileWriter w;
        w.Header();
        snowtools::StaticMeshData d = snowtools::QuadMesh(2.0f);
        // Models with colours draw with them.
        d.vertexLit = true;
        snowtools::WriteStaticMesh(w, d);
        std::FILE* out = disc.Create("/World/quad.dat");
        if (out == nullptr) {
            std::abort();
        }
        std::fwrite(w.Data().data(), 1, w.Data().size(), out);
        std::fclose(out);
        quad = new (&kept) eStaticMesh(nullptr);
        cFile file;
        if (quad == nullptr || !file.Open("/World/quad.dat") || !quad->Read(file, &kept)) {
            std::abort();
        }
        file.Close(false);
        Keep(quad, kQuadGuid);
    }

    void Keep(cObject* object, uint32_t low)
    {
        object->SetGUID(cGUID(0x5CE0u, low));
        cManager::Add(object);
        known.objects.push_back(object);
    }
};

eCamera CameraAt(float x, float y, float z, unsigned int flags)
{
    eCamera camera;
    mOCS frame = mOCS::Identity();
    frame.origin = mVec3(x, y, z);
    camera.SetCameraToWorld(frame, true);
    camera.m_nFlags |= flags;
    return camera;
}

// Culls the model as a room walk would (near and far, the same pass twice as through two portals, wholly inside)
// and draws every record.
void Exercise(const eStaticModel& model)
{
    const eCamera cameras[] = {CameraAt(0, -3, 0.5f, 0), CameraAt(0, -1500, 0, 0), CameraAt(1, 0.5f, 0, 0),
                               CameraAt(0, -6, 0, eCamera::kFlagNoCullDistance)};
    for (const eCamera& camera : cameras) {
        eCameraBins bins(0xFF, nullptr);
        const unsigned int id = eWorld::GetNextCullId();
        for (unsigned int mask : {mFrustum::kMaskRoot, mFrustum::kMaskRoot, mFrustum::kMaskAllInside}) {
            model.Cull(id, camera, camera.m_worldFrustum, &bins, mask, 0, nullptr, 1.0f);
        }
        const cHandleT<eMaterial> overrides[] = {cHandleT<eMaterial>()};
        model.Cull(eWorld::GetNextCullId(), camera, camera.m_worldFrustum, &bins, mFrustum::kMaskRoot, 1, overrides,
                   1.0f);
        eCameraBins::s_pLastDrawnGeom = nullptr;
        for (int i = 0; i < bins.GetCount(); ++i) {
            model.Draw(bins.GetDrawInfo(i));
        }
        // Records past the data draw nothing and read nothing.
        eDrawInfo info = bins.GetCount() > 0 ? bins.GetDrawInfo(0) : eDrawInfo{};
        info.m_pCamera = &camera;
        for (unsigned short sub : {0x7FFF, 0xFFFF}) {
            info.m_nSubObject = sub;
            model.Draw(info);
        }
    }
    eCameraBins::s_pLastDrawnGeom = nullptr;
}

// A model of geomTemplate, reset and exercised, then a copy of it exercised the same way.
void ExerciseModel(Harness& h, eStaticModel& model, eStaticModelTemplate& geomTemplate)
{
    model.m_pTemplate = &geomTemplate;
    model.Reset(&h.pool, false);
    Exercise(model);
    auto* copy = new (&h.pool) eStaticModel(nullptr);
    if (copy != nullptr) {
        copy->AssignCopy(&model);
        Exercise(*copy);
        copy->m_pTemplate = nullptr;
    }
    delete copy;
    model.m_pTemplate = nullptr;
    eGeom::CleanNeedsUpdateList();
}

eStaticModelTemplate* NewTemplate(Harness& h, eStaticMesh* mesh)
{
    auto* t = new (&h.pool) eStaticModelTemplate(nullptr);
    if (t != nullptr) {
        t->m_mesh = cHandleT<eStaticMesh>(mesh);
        t->m_materialSet = cHandleT<eMaterialSet>(h.set);
        t->Reset(&h.pool, false);
    }
    return t;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    const FuzzInput scope;
    h.known.Use(h.pool);
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    ++data;
    --size;
    std::FILE* out = h.disc.Create("/World/static.dat");
    if (out == nullptr) {
        return 0;
    }
    FuzzPutFileHeader(out, false);
    if (size > 0) {
        std::fwrite(data, 1, size, out);
    }
    std::fclose(out);

    const unsigned int usedBefore = h.pool.GetAllocator()->GetUsedSize();
    const unsigned int graphicsBefore = h.graphics.GetAllocator()->GetUsedSize();
    const int liveBefore = FuzzLiveObjects();
    {
        cFile file;
        if (!file.Open("/World/static.dat")) {
            return 0;
        }
        switch (mode % 3) {
        case 0: {
            auto* mesh = new (&h.pool) eStaticMesh(nullptr);
            if (mesh == nullptr) {
                break;
            }
            if (mesh->Read(file, &h.pool)) {
                mesh->SetGUID(cGUID(0x5CE0u, 100));
                cManager::Add(mesh);
                eStaticModelTemplate* t = NewTemplate(h, mesh);
                auto* model = new (&h.pool) eStaticModel(nullptr);
                if (t != nullptr && model != nullptr) {
                    // A mesh its data marks as a placeholder leaves the template as it was.
                    if (!mesh->HasFlags(cObject::kFlagNotLoaded) && t->m_distances.GetSize() != mesh->GetLODCount()) {
                        std::abort();
                    }
                    ExerciseModel(h, *model, *t);
                }
                delete model;
                delete t;
                auto* copy = new (&h.pool) eStaticMesh(nullptr);
                if (copy != nullptr) {
                    copy->AssignCopy(mesh);
                }
                delete copy;
                cManager::Remove(mesh);
            }
            delete mesh;
            break;
        }
        case 1: {
            auto* t = new (&h.pool) eStaticModelTemplate(nullptr);
            if (t == nullptr) {
                break;
            }
            if (t->Read(file, &h.pool)) {
                const eStaticMesh* mesh = t->GetMesh();
                if (mesh != nullptr && !mesh->HasFlags(cObject::kFlagNotLoaded) &&
                    t->m_distances.GetSize() != mesh->GetLODCount()) {
                    std::abort();
                }
                auto* model = new (&h.pool) eStaticModel(nullptr);
                if (model != nullptr) {
                    ExerciseModel(h, *model, *t);
                }
                delete model;
                auto* copy = new (&h.pool) eStaticModelTemplate(nullptr);
                if (copy != nullptr) {
                    copy->AssignCopy(t);
                }
                delete copy;
            }
            delete t;
            break;
        }
        default: {
            auto* model = new (&h.pool) eStaticModel(nullptr);
            if (model == nullptr) {
                break;
            }
            if (model->Read(file, &h.pool)) {
                eStaticModelTemplate* t = NewTemplate(h, h.quad);
                if (t != nullptr) {
                    ExerciseModel(h, *model, *t);
                }
                delete t;
            }
            delete model;
            break;
        }
        }
        if (file.GetCurrentPos() > file.GetSize()) {
            std::abort();
        }
        file.Close(false);
    }
    if (h.pool.GetAllocator()->GetUsedSize() != usedBefore ||
        h.graphics.GetAllocator()->GetUsedSize() != graphicsBefore || FuzzLiveObjects() != liveBefore) {
        std::abort();
    }
    return 0;
}
