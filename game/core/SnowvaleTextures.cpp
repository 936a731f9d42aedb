/*
 * Loads a texture map and a render target on the first frame, exercises them and reports on the
 * last. The state lives in one heap object behind g_textures, which also owns the pools the two
 * objects are made from. Load fills it, each frame selects and unselects the target, and Report
 * must run before Free because it reads both objects. After a failed load the pointer stays null
 * and later frames return at once.
 */
#include "game/core/SnowvaleTextures.h"

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/text/cStr.h"
#include "engine/render/texture/eRenderTarget.h"
#include "engine/render/texture/eTextureMap.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/render/video/eVideoPlatform.h"
#include "platform/gx/GXControl.h"
#include "tools/sampledisc/SampleTextures.h"

#include <cstdio>

namespace {

// What the frames share: the pools and the two objects.
struct Textures
{
    // Declared before loading, which is given a pointer to it. Members are destroyed in reverse
    // order, so the loading pool goes first.
    cDynamicMemPool graphics{"Sample Graphics", 0x8000, 0};
    cDynamicMemPool loading{"Sample Textures", 0x4000, 0};
    eTextureMap* map = nullptr;
    eRenderTarget* target = nullptr;
    int selections = 0;
    int stages = 0;
};

Textures* g_textures = nullptr;
bool g_failed = false;

// Loads one object of type T from its own file; null (with the reason on stderr) when it does not load.
template <class T> T* LoadObject(Textures& t, const snowsample::Guid& guid)
{
    T* object = static_cast<T*>(T::New(&t.loading, nullptr));
    if (object == nullptr) {
        std::fprintf(stderr, "snowvale: no memory for a sample texture\n");
        return nullptr;
    }
    // Load takes no argument that says which object is wanted, so the GUID has to be set before
    // it.
    object->SetGUID(cGUID(guid.high, guid.low));
    if (!object->Load()) {
        cStr path;
        object->GetFilename(&path);
        std::fflush(stdout);
        std::fprintf(stderr, "snowvale: cannot load %s: the file is missing or damaged\n", path.c_str());
        delete object;
        return nullptr;
    }
    // Entered in the instance table, so that the target can name itself as the owner of its content.
    cManager::Add(object);
    return object;
}

// Deletes the objects before the struct, because their storage comes from its pools. Deleting null
// does nothing, so this also serves a load that stopped halfway.
void Free()
{
    if (g_textures != nullptr) {
        delete g_textures->map;
        delete g_textures->target;
        delete g_textures;
        g_textures = nullptr;
    }
}

bool Load()
{
    g_textures = new Textures;
    // Has to precede the first LoadObject, since objects are created from the loading pool right
    // away.
    g_textures->loading.SetValue(eGraphicsData::kPoolKey, &g_textures->graphics);
    g_textures->map = LoadObject<eTextureMap>(*g_textures, snowsample::kSnowTexture);
    g_textures->target =
        g_textures->map != nullptr ? LoadObject<eRenderTarget>(*g_textures, snowsample::kSnowTarget) : nullptr;
    // One test covers both loads, because the target stays null when the map fails. Report relies
    // on the target's m_pData being present.
    if (g_textures->target == nullptr || g_textures->target->m_pData == nullptr) {
        Free();
        return false;
    }
    return true;
}

void Report(int frames)
{
    const Textures& t = *g_textures;
    const eTextureMapData* data = t.map->m_pData;
    std::printf("  textures: texture map \"%s\" %d x %d (%s, %s), binding %d stages; render target \"%s\" %d x %d\n",
                t.map->GetName().Get(), t.map->m_nWidth, t.map->m_nHeight,
                data != nullptr && data->m_pColorImage != nullptr ? "colour" : "no colour",
                data != nullptr && data->m_pAlphaImage != nullptr ? "alpha" : "no alpha", t.stages,
                t.target->GetName().Get(), t.target->m_nWidth, t.target->m_nHeight);
    const GXTexObj& image = t.target->m_pData->m_texObj;
    const GXColor texel = platform::gx::ReadTexel(image.image, image.width, image.height, image.format, 0, 0);
    std::printf("  textures: %d of %d frames selected, cleared and unselected the target; its texel (0, 0) is "
                "%02X%02X%02X alpha %02X\n",
                t.selections, frames, texel.r, texel.g, texel.b, texel.a);
}

} // namespace

void SnowvaleTextureFrame(int frame, int frames)
{
    if (frame == 0 && g_textures == nullptr && !g_failed) {
        g_failed = !Load();
    }
    if (g_textures == nullptr) {
        return;
    }
    Textures& t = *g_textures;
    if (frame == 0) {
        // Binds the map alone to learn how many stages it takes. The count is read before the
        // second call, which binds nothing and would change the state.
        eVideoPlatform::SetTextures(t.map, nullptr, nullptr, nullptr);
        t.stages = eVideoPlatform::s_rstate.numTevStages;
        eVideoPlatform::SetTextures(nullptr, nullptr, nullptr, nullptr);
    }
    t.target->Select(cHandleT<eTexture>(t.target), false, false, snowsample::kSnowTargetClear, nullptr);
    // Only a selection that took effect is undone and counted, so the report can show fewer
    // selections than frames.
    if (t.target->IsSelected()) {
        t.target->Unselect();
        ++t.selections;
    }
    if (frame == frames - 1) {
        Report(frames);
        Free();
    }
}
