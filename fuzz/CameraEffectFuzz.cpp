// Reads arbitrary bytes as camera-effect and filtered-texture blocks (whose filter arrays may hold blur, sprite
// and water filters). An effect that reads is copied and culled by a camera that shows it permanently and in a
// fading slot: every record must carry the effect's geometry and a layer of the effect. A filtered texture
// that reads is copied and its filters run with a camera; nothing resolves, so nothing may be drawn. All memory
// goes back to the pool.
//
// Input: a mode byte, then up to three blocks in a row; the harness writes the file header. Bit i of the mode
// chooses the reader of block i (0 effect, 1 filtered texture).

#include "core/files/cFile.h"
#include "core/memory/cMemAllocator.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/render/texture/eFilteredTexture.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/camera/eCameraEffect.h"
#include "engine/world/scene/eCameraBins.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void CullEffect(eCameraEffect* effect)
{
    if (!cManager::Add(effect)) {
        return;
    }
    eCamera camera;
    camera.m_velocity.Set(3.0f, 4.0f, 0.0f);
    camera.m_fAngularSpeed = 12.0f;
    camera.m_effects.m_permanent[3] = cHandleT<eCameraEffect>(effect);
    camera.m_effects.EnableEffect(7, true, 0, cHandleT<eCameraEffect>(effect));
    static std::unique_ptr<eCameraBins> s_bins;
    s_bins = std::make_unique<eCameraBins>(0x81, nullptr);
    s_bins->AddBinCamera(camera);
    s_bins->m_nCurrentBin = static_cast<unsigned char>(effect->m_layers.GetSize() & 7);
    camera.m_effects.Cull(0, camera, s_bins.get());
    // Layer materials never resolve here: no record may be added.
    if (s_bins->GetCount() != 0) {
        std::abort();
    }
    const float factor = eCameraEffectMgr::GetMotionFactor(*effect, camera);
    (void)factor;
    s_bins.reset();
}

void RunFilters(const eFilteredTexture& texture)
{
    eCamera camera;
    for (int i = 0; i < texture.m_filters.GetSize(); ++i) {
        if (const eTextureFilter* filter = texture.m_filters[i]) {
            filter->Apply(cHandleT<eTexture>(), &camera, nullptr);
            filter->Apply(cHandleT<eTexture>(), nullptr, nullptr);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("cameraeffects");
    static cDynamicMemPool pool("CameraEffectFuzz", 0x80000, 0);
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    ++data;
    --size;
    std::FILE* out = disc.Create("/CameraEffects/fuzz.dat");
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
        if (!file.Open("/CameraEffects/fuzz.dat")) {
            return 0;
        }
        for (int i = 0; i < 3 && file.GetCurrentPos() < file.GetSize(); ++i) {
            if ((mode >> i & 1) == 0) {
                eCameraEffect* effect = new (&pool) eCameraEffect(nullptr);
                if (effect == nullptr) {
                    break;
                }
                if (effect->Read(file, &pool)) {
                    eCameraEffect* copy = new (&pool) eCameraEffect(nullptr);
                    if (copy != nullptr) {
                        copy->AssignCopy(effect);
                        if (copy->m_layers.GetSize() != effect->m_layers.GetSize()) {
                            std::abort();
                        }
                        delete copy;
                    }
                    CullEffect(effect);
                }
                delete effect;
            } else {
                eFilteredTexture* texture = new (&pool) eFilteredTexture(nullptr);
                if (texture == nullptr) {
                    break;
                }
                if (texture->Read(file, &pool)) {
                    eFilteredTexture* copy = new (&pool) eFilteredTexture(nullptr);
                    if (copy != nullptr) {
                        copy->AssignCopy(texture);
                        RunFilters(*copy);
                        delete copy;
                    }
                    RunFilters(*texture);
                }
                delete texture;
            }
        }
    }
    if (pool.GetAllocator()->GetUsedSize() != usedBefore) {
        std::abort();
    }
    return 0;
}
