// Reads arbitrary bytes as shadow, projector, dynamic light and dynamic fluid template blocks. A template that
// reads is copied, and an instance made from the copy is reset, updated, culled and drawn in an empty world (a
// shadow under a parent of its own); a fluid is reset twice and asked about points in and around its box. All
// memory goes back to the pool.
//
// Input: a mode byte, then up to four blocks in a row; the harness writes the file header. Bits 2i and 2i + 1
// of the mode choose the reader of block i (0 shadow, 1 projector, 2 dynamic light, 3 dynamic fluid).

#include "core/files/cFile.h"
#include "core/memory/cMemAllocator.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/objects/eConfigBase.h"
#include "engine/model/effects/eDynamicLight.h"
#include "engine/model/effects/eProjector.h"
#include "engine/model/effects/eShadow.h"
#include "engine/render/material/eStandardGeomTrailMtl.h"
#include "engine/render/video/eDisplayList.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eBspTree.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eDynamicFluid.h"
#include "engine/world/scene/eWorld.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzObjects.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// GUID (high word 0x5CE0) of the material references in the input may name.
constexpr uint32_t kMaterialGuid = 1;

struct Harness
{
    FuzzDisc disc{"lighteffects"};
    cDynamicMemPool pool{"LightEffectFuzz", 0x30000, 0};
    FuzzKnownObjects known;
    eConfigBase config{nullptr};
    eIVideoRegisterInit* lists = nullptr;
    eStandardGeomTrailMtl* material = nullptr;
    eWorld world;
    eCamera camera;
    // The shadow's parent: a light without a template draws nothing of its own.
    eDynamicLight parent{nullptr};

    Harness()
    {
        eShadowTemplate::Type();
        eProjectorTemplate::Type();
        eDynamicLightTemplate::Type();
        eDynamicFluidTemplate::Type();
        eStandardGeomTrailMtl::Type();
        material = new eStandardGeomTrailMtl(nullptr);
        material->SetGUID(cGUID(0x5CE0u, kMaterialGuid));
        cManager::Add(material);
        known.objects.push_back(material);
        config.m_displayListCapacity = 0x40000;
        if (eIVideoRegisterInit* head = eVideo::s_pRegisterInit) {
            eIVideoRegisterInit* hook = head;
            do {
                if (std::strcmp(hook->GetName(), "eDisplayListInit") == 0) {
                    lists = hook;
                }
                hook = hook->next;
            } while (hook != head);
        }
        if (lists == nullptr || !lists->Initialize()) {
            std::abort();
        }
        mOCS view = mOCS::Identity();
        view.origin.Set(0.0f, -10.0f, 3.0f);
        camera.SetCameraToWorld(view, true);
        camera.m_pWorld = &world;
        parent.m_fRadius = 1.0f;
    }
};

alignas(eCameraBins) unsigned char s_binsStorage[sizeof(eCameraBins)];

void Run(Harness& h, eDynamicGeom* geom)
{
    eCameraBins* bins = new (s_binsStorage) eCameraBins(0x01, &h.world);
    const bool shadow = geom->IsA(eShadow::Type());
    if (shadow) {
        h.parent.AddChild(geom, -1);
    }
    geom->m_pWorld = &h.world;
    mOCS frame = mOCS::Identity();
    frame.origin.Set(0.5f, 2.0f, 1.0f);
    geom->ApplyLocalToWorld(frame);
    geom->Update(20);
    geom->Cull(1, h.camera, h.camera.m_frustum, bins, 0, 0, nullptr, 1.0f);
    eDisplayList::GetCurrent()->m_pCurrent = eDisplayList::GetCurrent()->m_pBase;
    for (int i = 0; i < bins->GetCount(); ++i) {
        geom->Draw(bins->GetDrawInfo(i));
    }
    // Drawn as a record made by hand too, whatever the cull decided.
    eDrawInfo info{};
    info.m_pGeom = geom;
    info.m_pCamera = &h.camera;
    info.m_fOpacity = 1.0f;
    geom->Draw(info);
    if (eDynamicFluid* fluid = dcast<eDynamicFluid*>(geom)) {
        fluid->Reset(&h.pool, false);
        if (const eBspTree* hull = fluid->GetFluidHull()) {
            if (!hull->IsWellFormed()) {
                std::abort();
            }
            (void)hull->GetLeaf(mVec3(0.0f, 0.0f, 0.0f));
            (void)hull->GetLeaf(mVec3(1.0f, -2.0f, 0.5f));
        }
    }
    bins->~eCameraBins();
    if (shadow) {
        geom->Detach();
    }
    geom->m_pWorld = nullptr;
    eGeom::CleanNeedsUpdateList();
}

template <class T> void ReadAndRun(Harness& h, cFile& file)
{
    T* t = new (&h.pool) T(nullptr);
    if (t == nullptr) {
        return;
    }
    if (t->Read(file, &h.pool)) {
        T* copy = new (&h.pool) T(nullptr);
        if (copy != nullptr) {
            copy->AssignCopy(t);
            eGeom* geom = nullptr;
            eGeomTemplate::CreateAndResetInstance(&h.pool, nullptr, copy, &geom);
            if (eDynamicGeom* dynamic = dcast<eDynamicGeom*>(geom)) {
                Run(h, dynamic);
            }
            delete geom;
            delete copy;
        }
    }
    delete t;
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
    std::FILE* out = h.disc.Create("/GeomTemplates/fuzz.gt");
    if (out == nullptr) {
        return 0;
    }
    FuzzPutFileHeader(out, false);
    if (size > 0) {
        std::fwrite(data, 1, size, out);
    }
    std::fclose(out);

    const unsigned int usedBefore = h.pool.GetAllocator()->GetUsedSize();
    {
        cFile file;
        if (!file.Open("/GeomTemplates/fuzz.gt")) {
            return 0;
        }
        for (int i = 0; i < 4 && file.GetCurrentPos() < file.GetSize(); ++i) {
            switch ((mode >> (2 * i)) & 3) {
            case 1:
                ReadAndRun<eProjectorTemplate>(h, file);
                break;
            case 2:
                ReadAndRun<eDynamicLightTemplate>(h, file);
                break;
            case 3:
                ReadAndRun<eDynamicFluidTemplate>(h, file);
                break;
            default:
                ReadAndRun<eShadowTemplate>(h, file);
                break;
            }
        }
    }
    if (h.pool.GetAllocator()->GetUsedSize() != usedBefore) {
        std::abort();
    }
    return 0;
}
