// Reads arbitrary bytes as sky, weather system, weather effect template and decal system blocks, then
// runs what was read: a sky's entries and a weather system's templates are pointed at one resolving
// weather effect template, reset, culled and (for weather) added to a world, updated and removed; a
// template that reads makes an effect that falls, culls and draws; a decal system spawns decals from the
// input's bytes, ages them, culls and draws them. Nothing may crash and all memory goes back to the pool.
//
// Input: a mode byte, then up to four blocks in a row; the harness writes the file header. Bits 2i and
// 2i+1 of the mode choose the reader of block i (0 sky, 1 weather system, 2 effect template, 3 decals).
// Bytes after the blocks drive the decals and the updates.

#include "core/files/cFile.h"
#include "core/memory/cMemAllocator.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/render/material/eStandardParticleSystemMtl.h"
#include "engine/render/material/eStandardWeatherEffectMtl.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/effects/eDecalSystem.h"
#include "engine/world/effects/eWeatherEffect.h"
#include "engine/world/effects/eWeatherEffectTemplate.h"
#include "engine/world/effects/eWeatherSystem.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eSky.h"
#include "engine/world/scene/eSkyGeomTemplate.h"
#include "engine/world/scene/eWorld.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "math/mFrustum.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The rest of the input, read a value at a time; zeros once it runs out.
struct Tail
{
    const uint8_t* data;
    size_t size;

    float Float()
    {
        uint32_t bits = 0;
        const size_t n = size < 4 ? size : 4;
        std::memcpy(&bits, data, n);
        data += n;
        size -= n;
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    int Byte()
    {
        if (size == 0) {
            return 0;
        }
        --size;
        return *data++;
    }
};

struct Harness
{
    Harness()
    {
        weatherMaterial = std::make_unique<eStandardWeatherEffectMtl>(nullptr);
        decalMaterial = std::make_unique<eStandardParticleSystemMtl>(nullptr);
        effectTemplate = std::make_unique<eWeatherEffectTemplate>(nullptr);
        cManager::Add(weatherMaterial.get());
        cManager::Add(decalMaterial.get());
        cManager::Add(effectTemplate.get());
        effectTemplate->m_material = cHandleT<eMaterial>(weatherMaterial.get());
        effectTemplate->m_nParticleCount = 40;
        effectTemplate->m_fRange = 10.0f;
        effectTemplate->m_bStreaks = true;
        camera.Reset();
        camera.m_velocity.Set(0.5f, -2.0f, 0.25f);
        bins = std::make_unique<eCameraBins>(0xFF, nullptr);
        world = std::make_unique<eWorld>();
    }

    // The bins are large: one list serves many inputs and is made again only when it fills up.
    void FreshBins()
    {
        if (bins->GetCount() > eCameraBins::kMaxDrawInfos - 500) {
            bins = std::make_unique<eCameraBins>(0xFF, nullptr);
        }
    }

    void CullAndDraw(const eGeom& geom, unsigned int cullId)
    {
        const int before = bins->GetCount();
        geom.Cull(cullId, camera, frustum, bins.get(), 0, 0, nullptr, 1.0f);
        for (int i = before; i < bins->GetCount(); ++i) {
            geom.Draw(bins->GetDrawInfo(i));
        }
    }

    std::unique_ptr<eStandardWeatherEffectMtl> weatherMaterial;
    std::unique_ptr<eStandardParticleSystemMtl> decalMaterial;
    std::unique_ptr<eWeatherEffectTemplate> effectTemplate;
    eCamera camera;
    mFrustum frustum;
    std::unique_ptr<eCameraBins> bins;
    std::unique_ptr<eWorld> world;
};

void RunSky(Harness& h, eSky* sky, cMemPool* pool)
{
    for (int i = 0; i < sky->m_skyGeomEntries.GetSize(); ++i) {
        if (eSkyGeomTemplate* entry = sky->m_skyGeomEntries[i]) {
            entry->m_template = cHandleT<eGeomTemplate>(h.effectTemplate.get());
        }
    }
    sky->Reset(pool, false);
    sky->Reset(pool, false);
    eSky* copy = new (pool) eSky(nullptr);
    if (copy != nullptr) {
        copy->AssignCopy(sky);
        delete copy;
    }
    h.FreshBins();
    sky->Cull(1, h.camera, h.frustum, h.bins.get());
    if (h.bins->m_bForceLayer || h.bins->m_nForcedLayer != 2) {
        std::abort();
    }
}

void RunWeather(Harness& h, eWeatherSystem* weather, cMemPool* pool, Tail& tail)
{
    for (int i = 0; i < weather->m_effectTemplates.GetSize() && i < 4; ++i) {
        weather->m_effectTemplates[i] = cHandleT<eGeomTemplate>(h.effectTemplate.get());
    }
    weather->Reset(pool, false);
    eWorld* world = h.world.get();
    weather->AddToWorld(world);
    h.FreshBins();
    for (int frame = 0; frame < 3; ++frame) {
        weather->Update(cTimeValue(tail.Byte() * 40));
        for (int i = 0; i < weather->m_effectGeoms.GetSize(); ++i) {
            if (const eGeom* geom = weather->m_effectGeoms[i]) {
                h.CullAndDraw(*geom, static_cast<unsigned int>(frame + 1));
            }
        }
    }
    weather->RemoveFromWorld();
    if (world->m_pGeomBins[eWorld::kGeomBin1] != nullptr) {
        std::abort();
    }
}

void RunTemplate(Harness& h, eWeatherEffectTemplate* effectTemplate, cMemPool* pool, Tail& tail)
{
    if (!cManager::Add(effectTemplate)) {
        return;
    }
    effectTemplate->m_material = cHandleT<eMaterial>(h.weatherMaterial.get());
    eWeatherEffect* effect = new (pool) eWeatherEffect(nullptr);
    if (effect != nullptr) {
        effect->SetTemplate(cHandleT<eGeomTemplate>(effectTemplate), true);
        h.camera.m_cameraToWorld.origin.Set(tail.Float(), tail.Float(), tail.Float());
        h.FreshBins();
        for (int frame = 0; frame < 2; ++frame) {
            effect->Update(cTimeValue(tail.Byte()), mVec3(tail.Float(), 0.0f, 0.0f));
            h.CullAndDraw(*effect, static_cast<unsigned int>(frame + 1));
        }
        delete effect;
    }
    h.camera.m_cameraToWorld.origin.Set(0.0f, 0.0f, 0.0f);
    cManager::Remove(effectTemplate);
}

void RunDecals(Harness& h, eDecalSystem* decals, Tail& tail)
{
    const int spawns = tail.Byte() * 3;
    for (int i = 0; i < spawns; ++i) {
        mOCS frame = mOCS::Identity();
        frame.origin.Set(tail.Float(), tail.Float(), tail.Float());
        const int bits = tail.Byte();
        const cHandleT<eMaterial> material =
            (bits & 1) != 0 ? cHandleT<eMaterial>(h.decalMaterial.get()) : cHandleT<eMaterial>();
        decals->SpawnDecal(frame, tail.Float(), (bits & 2) != 0, tail.Float(), material);
        if ((bits & 4) != 0) {
            decals->Update(cTimeValue(tail.Byte() * 30));
        }
    }
    h.FreshBins();
    h.CullAndDraw(*decals, 1);
    decals->Update(cTimeValue(6000));
    if (decals->m_nLiveCount != 0) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("skyweatherdecal");
    static cDynamicMemPool pool("SkyWeatherDecalFuzz", 0x100000, 0);
    static Harness harness;
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    ++data;
    --size;
    std::FILE* out = disc.Create("/Skies/fuzz.dat");
    if (out == nullptr) {
        return 0;
    }
    FuzzPutFileHeader(out, false);
    if (size > 0) {
        std::fwrite(data, 1, size, out);
    }
    std::fclose(out);

    const unsigned int usedBefore = pool.GetAllocator()->GetUsedSize();
    {
        cFile file;
        if (!file.Open("/Skies/fuzz.dat")) {
            return 0;
        }
        for (int i = 0; i < 4 && file.GetCurrentPos() < file.GetSize(); ++i) {
            const unsigned int pos = file.GetCurrentPos();
            const int reader = (mode >> (2 * i)) & 3;
            // The bytes after this block drive what runs; a block that fails leaves none.
            auto tailFrom = [&]() {
                const unsigned int at = file.GetCurrentPos() > pos ? file.GetCurrentPos() : pos;
                const size_t offset = at >= 8 && at - 8 < size ? at - 8 : size;
                return Tail{data + offset, size - offset};
            };
            if (reader == 0) {
                eSky* sky = new (&pool) eSky(nullptr);
                if (sky == nullptr) {
                    break;
                }
                if (sky->Read(file, &pool)) {
                    RunSky(harness, sky, &pool);
                }
                delete sky;
            } else if (reader == 1) {
                eWeatherSystem* weather = new (&pool) eWeatherSystem(nullptr);
                if (weather == nullptr) {
                    break;
                }
                if (weather->Read(file, &pool)) {
                    Tail tail = tailFrom();
                    RunWeather(harness, weather, &pool, tail);
                }
                delete weather;
            } else if (reader == 2) {
                eWeatherEffectTemplate* effectTemplate = new (&pool) eWeatherEffectTemplate(nullptr);
                if (effectTemplate == nullptr) {
                    break;
                }
                if (effectTemplate->Read(file, &pool)) {
                    Tail tail = tailFrom();
                    RunTemplate(harness, effectTemplate, &pool, tail);
                }
                delete effectTemplate;
            } else {
                eDecalSystem* decals = new (&pool) eDecalSystem(nullptr);
                if (decals == nullptr) {
                    break;
                }
                if (decals->Read(file, &pool)) {
                    Tail tail = tailFrom();
                    RunDecals(harness, decals, tail);
                }
                delete decals;
            }
            if (file.GetCurrentPos() <= pos) {
                break;
            }
        }
    }
    if (pool.GetAllocator()->GetUsedSize() != usedBefore) {
        std::abort();
    }
    return 0;
}
