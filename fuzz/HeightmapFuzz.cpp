// Reads arbitrary bytes as a heightmap template, a heightmap or a weather-effect material. The first byte
// chooses the reader (modulo 3); the harness writes the file header. A heightmap that reads is placed on the
// harness's template of 16 x 16 tiles, culled as triangle lists and tile by tile, and every record drawn; a
// template that reads is checked for a whole grid and its zero heights. Everything read is freed again.

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/collision/shapes/eHeightmapShape.h"
#include "engine/render/material/eStandardHeightmapMtl.h"
#include "engine/render/material/eStandardWeatherEffectMtl.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/static/eHeightmap.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "math/mOCS.h"

#include <cstdint>
#include <cstdlib>

namespace {

cObject* FindNothing(void*, const cType*, const cGUID&, bool)
{
    return nullptr;
}

cObject* NoLoad(void*, const cType*, const cGUID&, unsigned int, cFile*, bool)
{
    return nullptr;
}

cObject* NoCreate(void*, const cType*, const cGUID&, bool, unsigned int, bool)
{
    return nullptr;
}

const cReferenceResolver s_resolver = {&FindNothing, &NoLoad, &NoCreate};

// The harness's template: the default grid, every tile drawn with one standard heightmap material.
eHeightmapTemplate& Terrain()
{
    static eStandardHeightmapMtl* material = [] {
        auto* m = new eStandardHeightmapMtl(nullptr);
        m->SetGUID(cGUID(0x5CE0u, 1));
        cManager::Add(m);
        return m;
    }();
    static eHeightmapTemplate* terrain = [] {
        auto* t = new eHeightmapTemplate(nullptr);
        t->m_tiles.SetSize(16 * 16, eHeightmapTile());
        for (int i = 0; i < t->m_tiles.GetSize(); ++i) {
            t->m_tiles[i].m_material = cHandleT<eMaterial>(material);
            t->m_tiles[i].m_fMaxHeight = 1.0f;
        }
        return t;
    }();
    return *terrain;
}

eCamera CameraAbove()
{
    eCamera camera;
    mOCS frame = mOCS::Identity();
    frame.origin = mVec3(0, 0, 300);
    frame.forward = mVec3(0, 0, -1);
    frame.up = mVec3(0, 1, 0);
    camera.SetCameraToWorld(frame, true);
    return camera;
}

void Exercise(eHeightmap& heightmap)
{
    eHeightmapTemplate& terrain = Terrain();
    heightmap.m_pTemplate = &terrain;
    heightmap.Reset(nullptr, false);
    const eCamera camera = CameraAbove();
    const cHandleT<eMaterial> overrides[] = {terrain.m_tiles[0].m_material};
    unsigned int id = 1;
    for (int overrideCount : {0, 1}) {
        eCameraBins bins(0xFF, nullptr);
        heightmap.Cull(id++, camera, camera.m_worldFrustum, &bins, mFrustum::kMaskRoot, overrideCount, overrides,
                       1.0f);
        for (int i = 0; i < bins.GetCount(); ++i) {
            heightmap.Draw(bins.GetDrawInfo(i));
        }
        // Records past the data draw nothing and read nothing.
        // Only a record the cull added is taken: the table's unused entries hold nothing meaningful.
        eDrawInfo info = overrideCount == 0 || bins.GetCount() == 0 ? eDrawInfo{} : bins.GetDrawInfo(0);
        info.m_pCamera = &camera;
        for (unsigned short sub : {0x7FFF, 0xFFFF, 255, 0x8000}) {
            info.m_nSubObject = sub;
            heightmap.Draw(info);
        }
    }
    heightmap.m_pTemplate = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("heightmap");
    static cDynamicMemPool pool("HeightmapFuzz", 0x200000, 0);
    static cDynamicMemPool graphics("HeightmapFuzzGraphics", 0x200000, 0);
    Terrain();
    const FuzzInput scope;
    pool.SetValue(eGraphicsData::kPoolKey, &graphics);
    cReferenceResolver::s_pResolver = &s_resolver;
    eHeightmapShape::Type();
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    ++data;
    --size;
    std::FILE* out = disc.Create("/World/heightmap.dat");
    if (out == nullptr) {
        return 0;
    }
    FuzzPutFileHeader(out, false);
    if (size > 0) {
        std::fwrite(data, 1, size, out);
    }
    std::fclose(out);

    const unsigned int usedBefore = pool.GetAllocator()->GetUsedSize();
    const unsigned int graphicsBefore = graphics.GetAllocator()->GetUsedSize();
    {
        cFile file;
        if (!file.Open("/World/heightmap.dat")) {
            return 0;
        }
        switch (mode % 3) {
        case 0: {
            auto* t = new (&pool) eHeightmapTemplate(nullptr);
            if (t == nullptr) {
                break;
            }
            if (t->Read(file, &pool)) {
                const int tiles = t->m_nTilesPerRow;
                if (tiles < 1 || t->GetTileCount() != tiles * tiles || t->GetTileCount() >= 0x8000 ||
                    t->m_pCollision == nullptr) {
                    std::abort();
                }
                if (t->m_nSamplesPerSide >= 5 && t->m_pCollision->m_heights.GetSize() == 0) {
                    std::abort();
                }
            }
            // The marker goes with the graphics pool; the harness keeps its pool.
            eGraphicsData::Free(t->m_pPlatformMarker);
            t->m_pPlatformMarker = nullptr;
            delete t;
            break;
        }
        case 1: {
            auto* h = new (&pool) eHeightmap(nullptr);
            if (h == nullptr) {
                break;
            }
            if (h->Read(file, &pool)) {
                Exercise(*h);
            }
            delete h;
            break;
        }
        default: {
            auto* m = new (&pool) eStandardWeatherEffectMtl(nullptr);
            if (m == nullptr) {
                break;
            }
            m->Read(file, &pool);
            delete m;
            break;
        }
        }
        if (file.GetCurrentPos() > file.GetSize()) {
            std::abort();
        }
        file.Close(false);
    }
    if (pool.GetAllocator()->GetUsedSize() != usedBefore || graphics.GetAllocator()->GetUsedSize() != graphicsBefore) {
        std::abort();
    }
    return 0;
}
