// Reads arbitrary bytes as a particle system template, then makes an instance of it, updates it over several
// video frames, culls it and draws it. The first byte chooses the steps (1 to 8, low three bits), their length
// (bit 3: a second, else ten ticks) and whether a second instance shares the frames (bit 4); the harness writes
// the file header. The instance is culled twice with one id (one record at most) and drawn once after its last
// step. A template that reads is copied; every set's count must stay within its array, and whatever
// was allocated is freed again.

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/objects/eConfigBase.h"
#include "engine/model/eParticleSystem.h"
#include "engine/model/eParticleSystemTemplate.h"
#include "engine/render/material/eStandardParticleSystemMtl.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzObjects.h"
#include "math/mRandomControl.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// The GUID (high word 0x5CE0) of the material references in the input may name.
constexpr uint32_t kMaterialGuid = 1;

// The effect functions' random source: a cheap generator started over for every input, so that an input
// replays exactly.
unsigned int s_random = 0;
unsigned int NextRandom()
{
    s_random = s_random * 1664525u + 1013904223u;
    return s_random;
}

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "ParticleSystemFuzz: check on line %d failed\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), __LINE__)

eIVideoRegisterInit* DisplayLists()
{
    static eConfigBase s_config(nullptr);
    s_config.m_displayListCapacity = 200000;
    eIVideoRegisterInit* head = eVideo::s_pRegisterInit;
    eIVideoRegisterInit* hook = head;
    do {
        if (std::strcmp(hook->GetName(), "eDisplayListInit") == 0) {
            return hook->Initialize() ? hook : nullptr;
        }
        hook = hook->next;
    } while (hook != head);
    return nullptr;
}

struct Harness
{
    FuzzDisc disc{"particles"};
    // Small enough that a template asking for the most particles cannot make an input slow.
    cDynamicMemPool pool{"ParticleFuzz", 0x20000, 0};
    cDynamicMemPool kept{"ParticleFuzzKept", 0x10000, 0};
    FuzzKnownObjects known;
    eStandardParticleSystemMtl* material = nullptr;
    eIVideoRegisterInit* lists = DisplayLists();
    // Made afresh for each instance, in place: the list is too large to allocate for every input.
    std::optional<eCameraBins> bins;
    eCamera camera;

    Harness()
    {
        Check(lists != nullptr);
        mRandomControl::SetSource(&NextRandom);
        eParticleSystem::Type();
        eParticleSystemTemplate::Type();
        material = new (&kept) eStandardParticleSystemMtl(nullptr);
        Check(material != nullptr);
        material->SetGUID(cGUID(0x5CE0u, kMaterialGuid));
        cManager::Add(material);
        known.objects.push_back(material);
        mOCS view = mOCS::Identity();
        view.origin.Set(0.0f, -6.0f, 1.0f);
        camera.SetCameraToWorld(view, true);
    }
};

void CheckSet(const cArrayBase<eParticle>* particles, const eParticleSystemUpdateInfo* info)
{
    Check(info->m_nCount >= 0 && info->m_nCount <= particles->GetSize());
}

void Exercise(Harness& h, eParticleSystemTemplate& t, uint8_t mode)
{
    eGeom* first = nullptr;
    eGeom* second = nullptr;
    eGeomTemplate::CreateAndResetInstance(&h.pool, nullptr, &t, &first);
    if ((mode & 0x10) != 0) {
        eGeomTemplate::CreateAndResetInstance(&h.pool, nullptr, &t, &second);
    }
    auto* a = dcast<eParticleSystem*>(first);
    auto* b = dcast<eParticleSystem*>(second);
    if (a == nullptr) {
        // The pool is kept small on purpose: a template can leave no room for an instance.
        delete second;
        return;
    }
    mOCS frame = mOCS::Identity();
    frame.origin.Set(1.0f, 2.0f, 0.5f);
    a->ApplyLocalToWorld(frame);
    a->SetAttractorPos(mVec3(0.0f, 3.0f, 0.0f));
    const int steps = 1 + (mode & 7);
    const cTimeValue dt = (mode & 8) != 0 ? 600 : 10;
    const int savedFrame = eVideo::s_nCurFrame;
    h.bins.emplace(0xFF, nullptr);
    for (int i = 0; i < steps; ++i) {
        ++eVideo::s_nCurFrame;
        a->Update(dt);
        CheckSet(a->GetParticles(), a->GetUpdateInfo());
        if (b != nullptr) {
            b->Update(dt);
        }
    }
    // The last frame's records and quads.
    h.lists->Flip();
    a->Cull(1, h.camera, h.camera.m_worldFrustum, &*h.bins, 0, 0, nullptr, 1.0f);
    a->Cull(1, h.camera, h.camera.m_worldFrustum, &*h.bins, 0, 0, nullptr, 1.0f);
    Check(h.bins->GetCount() <= 1);
    if (h.bins->GetCount() == 1) {
        a->Draw(h.bins->GetDrawInfo(0));
    }
    eVideo::s_nCurFrame = savedFrame;
    h.bins.reset();
    h.lists->Flip();
    h.lists->Flip();
    delete second;
    delete first;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    const FuzzInput scope;
    h.known.Use(h.pool);
    s_random = 0;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    if (!FuzzWriteDataFile(h.disc, "/GeomTemplates/input.gt", data + 1, size - 1)) {
        return 0;
    }
    const unsigned int usedBefore = h.pool.GetAllocator()->GetUsedSize();
    {
        cFile file;
        if (!file.Open("/GeomTemplates/input.gt")) {
            return 0;
        }
        auto* t = new (&h.pool) eParticleSystemTemplate(nullptr);
        if (t != nullptr && t->Read(file, &h.pool)) {
            CheckSet(&t->m_sharedParticles, &t->m_sharedInfo);
            Exercise(h, *t, mode);
            auto* copy = new (&h.pool) eParticleSystemTemplate(nullptr);
            if (copy != nullptr) {
                copy->AssignCopy(t);
                copy->Reset(&h.pool, false);
                Exercise(h, *copy, mode);
            }
            delete copy;
        }
        Check(file.GetCurrentPos() <= file.GetSize());
        file.Close(false);
        delete t;
    }
    Check(FuzzPoolUseIsBack(h.pool.GetAllocator()->GetUsedSize(), usedBefore));
    return 0;
}
