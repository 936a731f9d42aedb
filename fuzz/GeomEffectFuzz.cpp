// Reads arbitrary bytes as geometry trail, wake and curve template blocks. A template that reads is copied, and an
// instance made from the copy is moved along a fixed path (steady steps, a stop, a jump and a drop off the floor)
// over a floor plane that the ray-cast stand-in answers, then culled at every step and drawn at the last into the
// frame's dynamic display list. Curves search for hits along the way. All memory goes back to the pool.
//
// Input: a mode byte, then up to three blocks in a row; the harness writes the file header. Bits 2i and 2i + 1
// of the mode choose the reader of block i (0 trail, 1 wake, 2 curve, 3 trail).

#include "core/files/cFile.h"
#include "core/memory/cMemAllocator.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/objects/eConfigBase.h"
#include "engine/collision/queries/eRayCast.h"
#include "engine/model/effects/eGeomCurve.h"
#include "engine/model/effects/eGeomTrail.h"
#include "engine/model/effects/eGeomWake.h"
#include "engine/render/material/eStandardGeomTrailMtl.h"
#include "engine/render/video/eDisplayList.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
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

// The floor z = 0, hit from above.
bool FloorIntersect(eRayCast* cast, const eWorld*, const eRoom*)
{
    const mRay& ray = cast->m_ray;
    if (!(ray.dir.z < 0.0f)) {
        return false;
    }
    const float t = -ray.origin.z / ray.dir.z;
    if (!(t >= 0.0f && t <= ray.length)) {
        return false;
    }
    cast->m_result.t = t;
    cast->m_result.point.Set(ray.origin.x + ray.dir.x * t, ray.origin.y + ray.dir.y * t, 0.0f);
    cast->m_result.normal.Set(0.0f, 0.0f, 1.0f);
    return true;
}

struct Harness
{
    FuzzDisc disc{"geomeffects"};
    // Small enough that data asking for huge sample arrays fails fast.
    cDynamicMemPool pool{"GeomEffectFuzz", 0x30000, 0};
    FuzzKnownObjects known;
    eConfigBase config{nullptr};
    eIVideoRegisterInit* lists = nullptr;
    eStandardGeomTrailMtl* material = nullptr;
    eWorld world;
    eCamera camera;

    Harness()
    {
        eGeomTrailTemplate::Type();
        eGeomWakeTemplate::Type();
        eGeomCurveTemplate::Type();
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
        eRayCast::s_pIntersectHook = &FloorIntersect;
    }
};

void MoveTo(eDynamicGeom* geom, float x, float y, float z)
{
    mOCS frame = mOCS::Identity();
    frame.origin.Set(x, y, z);
    geom->ApplyLocalToWorld(frame);
}

// The draw list, made afresh for each instance in storage kept between inputs: it is large, and making it on
// the heap every time costs more than the rest of the input.
alignas(eCameraBins) unsigned char s_binsStorage[sizeof(eCameraBins)];

// Updates the instance along the path, culling and drawing it as it goes.
void Run(Harness& h, eDynamicGeom* geom)
{
    eCameraBins* bins = new (s_binsStorage) eCameraBins(0xFF, &h.world);
    geom->m_pWorld = &h.world;
    if (eGeomCurve* curve = dcast<eGeomCurve*>(geom)) {
        curve->m_target = mOCS::Identity();
        curve->m_target.origin.Set(3.0f, 8.0f, -2.0f);
        curve->m_bHasTarget = true;
        curve->m_bCollide = true;
        curve->m_nRayStepsPerSpan = 2;
        curve->m_nCollisionMask = 1;
    }
    static const float kPath[][3] = {{0.0f, 0.0f, 0.0f},  {0.1f, 0.0f, 0.0f}, {0.2f, 0.05f, 0.0f}, {0.2f, 0.05f, 0.0f},
                                     {0.3f, 0.1f, 0.0f},  {5.0f, 0.1f, 0.0f}, {5.1f, 0.2f, 0.0f},  {5.1f, 0.2f, 3.0f},
                                     {5.2f, 0.2f, 0.05f}, {5.3f, 0.3f, 0.0f}};
    unsigned int cullId = 1;
    int step = 0;
    for (const auto& p : kPath) {
        MoveTo(geom, p[0], p[1], p[2]);
        geom->Update(20);
        eDisplayList::GetCurrent()->m_pCurrent = eDisplayList::GetCurrent()->m_pBase;
        const int before = bins->GetCount();
        geom->Cull(cullId++, h.camera, h.camera.m_frustum, bins, 0, 0, nullptr, 1.0f);
        // Drawing runs the graphics stand-in's rasteriser: once, after the stop, the jump and the drop.
        if (step == 9) {
            for (int i = before; i < bins->GetCount(); ++i) {
                geom->Draw(bins->GetDrawInfo(i));
            }
        }
        ++step;
    }
    bins->~eCameraBins();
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
        for (int i = 0; i < 3 && file.GetCurrentPos() < file.GetSize(); ++i) {
            switch ((mode >> (2 * i)) & 3) {
            case 1:
                ReadAndRun<eGeomWakeTemplate>(h, file);
                break;
            case 2:
                ReadAndRun<eGeomCurveTemplate>(h, file);
                break;
            default:
                ReadAndRun<eGeomTrailTemplate>(h, file);
                break;
            }
        }
    }
    if (h.pool.GetAllocator()->GetUsedSize() != usedBefore) {
        std::abort();
    }
    return 0;
}
