/*
 * Keeps one set of sample materials alive across headless frames and measures the graphics
 * commands that setting them up costs. Frame 0 runs Load, each call then walks the material list,
 * and the call for frame frames - 1 prints and runs Free. The calls share g_materials, null while
 * nothing is loaded, so the frames have to start at 0 and reach the last one for the memory to be
 * released.
 */
#include "game/core/SnowvaleModelMaterials.h"

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/text/cStr.h"
#include "engine/render/material/eModelMtl.h"
#include "engine/render/texture/eTextureMap.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "game/core/SnowvaleObjects.h"
#include "math/mOCS.h"
#include "platform/gx/GXControl.h"
#include "tools/sampledisc/SampleModelMaterials.h"
#include "tools/sampledisc/SampleTextures.h"

#include <cstdio>
#include <iterator>
#include <vector>

namespace {

struct ModelMaterials
{
    // The pools stand first because members are destroyed in reverse order: they outlast the list
    // and the camera below.
    cDynamicMemPool graphics{"Sample Material Graphics", 0x8000, 0};
    cDynamicMemPool loading{"Sample Materials", 0x8000, 0};
    eTextureMap* map = nullptr;
    std::vector<eModelMtl*> materials;
    eCamera camera;
    std::uint64_t commands = 0;
    int draws = 0;
};

ModelMaterials* g_materials = nullptr;
// Set by a failed load, so a later frame 0 does not try again.
bool g_failed = false;

cObject* LoadFile(ModelMaterials& m, const cType* type, const snowsample::Guid& guid)
{
    return SnowvaleLoadOwnFile(type, cGUID(guid.high, guid.low), &m.loading, "snowvale: no memory for a sample material");
}

void Free()
{
    if (g_materials == nullptr) {
        return;
    }
    // The switch must not unapply a material that is gone.
    if (eMaterial::s_pLastMaterial != nullptr) {
        const eMaterial* last = eMaterial::s_pLastMaterial;
        eMaterial::s_pLastMaterial = nullptr;
        last->Unapply();
    }
    // Unbound while the map still exists. The materials then go before the map because their
    // texture slots hold handles to it.
    eVideoPlatform::SetTextures(nullptr, nullptr, nullptr, nullptr);
    for (eModelMtl* material : g_materials->materials) {
        delete material;
    }
    delete g_materials->map;
    delete g_materials;
    g_materials = nullptr;
}

bool Load()
{
    g_materials = new ModelMaterials;
    ModelMaterials& m = *g_materials;
    // Set before the first load, so that objects made in the loading pool can reach the graphics
    // pool by this key.
    m.loading.SetValue(eGraphicsData::kPoolKey, &m.graphics);
    m.map = static_cast<eTextureMap*>(LoadFile(m, eTextureMap::Type(), snowsample::kSnowTexture));
    if (m.map == nullptr) {
        Free();
        return false;
    }
    for (const snowsample::SampleModelMaterial& kind : snowsample::kSampleModelMaterials) {
        const cType* type = cType::FromId(kind.typeId);
        eModelMtl* material = type != nullptr ? dcast<eModelMtl*>(LoadFile(m, type, kind.guid)) : nullptr;
        if (material == nullptr) {
            // An unknown type id or a file that does not load drops this kind alone; even with
            // none left Load succeeds, and the last line says 0 kinds.
            continue;
        }
        // Every kind draws over the snow texture map; the materials' own references are empty.
        material->m_textures[0] = cHandleT<eTexture>(m.map);
        material->m_textures[1] = cHandleT<eTexture>(m.map);
        m.materials.push_back(material);
    }
    return true;
}

} // namespace

void SnowvaleModelMaterialFrame(int frame, int frames)
{
    if (frame == 0 && g_materials == nullptr && !g_failed) {
        g_failed = !Load();
    }
    if (g_materials == nullptr) {
        return;
    }
    ModelMaterials& m = *g_materials;
    eDrawInfo info{};
    info.m_pCamera = &m.camera;
    info.m_fOpacity = 1.0f;
    // The total runs on across frames, so just the rise over this loop is added: 500 before and
    // 530 after adds 30.
    const std::uint64_t before = platform::gx::TotalCommands();
    for (const eModelMtl* material : m.materials) {
        eMaterial::MakeCurrent(material, &m.camera, nullptr);
        material->ApplyDynamic(info, mOCS::Identity(), 1.0f, eModelMtl::kDynamicTransform, eColor(0xFFFFFFFFu));
        ++m.draws;
    }
    m.commands += platform::gx::TotalCommands() - before;
    // With frames at 1, this same call loads, draws, prints and frees.
    if (frame == frames - 1) {
        std::printf("  model materials: %zu of %zu kinds loaded over texture map \"%s\"; %d draws set up in %d "
                    "frames with %llu graphics commands\n",
                    m.materials.size(), std::size(snowsample::kSampleModelMaterials), m.map->GetName().Get(), m.draws,
                    frames, static_cast<unsigned long long>(m.commands));
        Free();
    }
}
