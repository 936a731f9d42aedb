// The terrain's part of the program's static geometry frame (see SnowvaleStaticModels.h).

#include "engine/render/material/eMaterial.h"
#include "engine/render/texture/eTextureMap.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/static/eHeightmap.h"
#include "engine/world/static/eHeightmapTemplate.h"
#include "game/core/SnowvaleStaticModels.h"
#include "platform/gx/GXControl.h"
#include "tools/sampledisc/SampleHeightmap.h"
#include "tools/sampledisc/SampleTextures.h"

#include <cstdio>

namespace {

// Holds what the frames share between loading and the last frame's report, so one delete ends it
// all. The raw pointers are only borrowed from objects; nothing here deletes them one by one.
struct Terrain
{
    SnowvaleStaticObjects objects{"Sample Terrain"};
    eHeightmapTemplate* geomTemplate = nullptr;
    eHeightmap* heightmap = nullptr;
    eMaterial* material = nullptr;
    eTextureMap* map = nullptr;
    eCamera camera;
    int culls = 0;
    int listRecords = 0;
    int tileRecords = 0;
    std::uint64_t lists = 0;
    std::uint64_t strips = 0;
    std::uint64_t commands = 0;

    // A destructor's body runs before its members are destroyed, so the draw state is forgotten
    // while objects still exists.
    ~Terrain() { SnowvaleForgetDrawState(); }
};

Terrain* g_terrain = nullptr;
// Once set this stays set, so a later run starting at frame 0 does not try the load again.
bool g_failed = false;

void Free()
{
    delete g_terrain;
    g_terrain = nullptr;
}

bool Load()
{
    g_terrain = new Terrain;
    Terrain& t = *g_terrain;
    using namespace snowsample;
    // The texture map comes from its own file and is loaded ahead of the terrain file. When it is
    // null the || below stops there and the terrain file is not read.
    t.map = dcast<eTextureMap*>(
        t.objects.LoadOwnFile(eTextureMap::Type(), cGUID(kSnowTexture.high, kSnowTexture.low)));
    if (t.map == nullptr || !t.objects.ReadFile(kTerrainFile)) {
        Free();
        return false;
    }
    t.geomTemplate = t.objects.Get<eHeightmapTemplate>(kTerrainTemplate.high, kTerrainTemplate.low);
    t.heightmap = t.objects.GetGeom<eHeightmap>();
    t.material = t.objects.Get<eMaterial>(kSnowfield.high, kSnowfield.low);
    // A terrain file that reads may still lack one of these objects, and a heightmap may come
    // without its data. All four are checked here, so the frame code uses them without further
    // tests.
    if (t.geomTemplate == nullptr || t.heightmap == nullptr || t.material == nullptr ||
        t.heightmap->m_pData == nullptr) {
        // Flushing first keeps the report printed so far ahead of the error when both streams go
        // to one place.
        std::fflush(stdout);
        std::fprintf(stderr, "snowvale: cannot load %s: the file is missing or damaged\n", kTerrainFile);
        Free();
        return false;
    }
    // Above the south edge, looking north across the terrain.
    mOCS frame = mOCS::Identity();
    frame.origin.Set(0.0f, -140.0f, 20.0f);
    t.camera.SetCameraToWorld(frame, true);
    return true;
}

} // namespace

// Loads on frame 0, culls and draws the terrain twice on each frame, and prints and frees on the
// last. With frames == 1, the single call does all of it.
void SnowvaleTerrainFrame(int frame, int frames)
{
    if (frame == 0 && g_terrain == nullptr && !g_failed) {
        g_failed = !Load();
    }
    if (g_terrain == nullptr) {
        return;
    }
    Terrain& t = *g_terrain;
    // A copy, not a reference: drawing moves the counters on, and the differences below need the
    // values from before.
    const platform::gx::FrameCounts before = platform::gx::CurrentFrame();
    const std::uint64_t commands = platform::gx::TotalCommands();
    // The ordinary pass draws the triangle lists; a pass overridden by the terrain's own material draws tiles.
    eCameraBins lists(0x01, nullptr);
    // Each of the two passes takes a new cull id and fills its own bins, so their record counts
    // stay apart. The camera and frustum are the same for both.
    t.heightmap->Cull(eWorld::GetNextCullId(), t.camera, t.camera.m_worldFrustum, &lists, mFrustum::kMaskRoot, 0,
                      nullptr, 1.0f);
    t.listRecords += lists.GetCount();
    lists.Draw(true);
    eCameraBins tiles(0x01, nullptr);
    const cHandleT<eMaterial> overrides[] = {cHandleT<eMaterial>(t.material)};
    t.heightmap->Cull(eWorld::GetNextCullId(), t.camera, t.camera.m_worldFrustum, &tiles, mFrustum::kMaskRoot, 1,
                      overrides, 1.0f);
    t.tileRecords += tiles.GetCount();
    tiles.Draw(true);
    ++t.culls;
    const platform::gx::FrameCounts& after = platform::gx::CurrentFrame();
    // Adds only what this call drew: with 12 display lists before and 20 after, the total grows by
    // 8.
    t.lists += after.displayLists - before.displayLists;
    t.strips += after.primitives - before.primitives;
    t.commands += platform::gx::TotalCommands() - commands;
    if (frame == frames - 1) {
        const eTexture* texture = t.geomTemplate->m_texture.Get();
        std::printf("  heightmap: \"%s\" %d samples a side, %d x %d tiles of \"%s\" over texture map \"%s\", "
                    "culled %d times: %d triangle-list records and %d tile records; %llu display lists and %llu "
                    "strips drawn with %llu graphics commands\n",
                    t.geomTemplate->GetName().Get(), t.geomTemplate->m_nSamplesPerSide,
                    t.geomTemplate->m_nTilesPerRow, t.geomTemplate->m_nTilesPerRow, t.material->GetName().Get(),
                    texture != nullptr ? texture->GetName().Get() : "(none)", t.culls, t.listRecords,
                    t.tileRecords, static_cast<unsigned long long>(t.lists), static_cast<unsigned long long>(t.strips),
                    static_cast<unsigned long long>(t.commands));
        // g_terrain is null again while g_failed stays false, so another run that starts at frame
        // 0 loads afresh.
        Free();
    }
}
