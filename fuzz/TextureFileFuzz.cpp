// Loads arbitrary bytes as the own data file of a texture map, a render target, a frame-buffer texture or a
// bump-offset map through a factory whose pool names a graphics-data pool, on a started video device. A loaded
// texture is bound; a render target is also selected, cleared, bound while selected and unselected. Then the
// object is copied and the factory goes with everything it loaded: the graphics-data pool, the device's pool
// and the save stack must be back where they were.
//
// Input: a mode byte, then the file after its magic and format version, which the harness writes. The mode's
// value modulo 4 chooses the class; bit 7 skips the binding and selection.

#include "core/files/cFile.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cFactory.h"
#include "core/objects/cManager.h"
#include "core/objects/eConfigBase.h"
#include "core/system/cTimeValue.h"
#include "engine/render/texture/eBumpOffsetMap.h"
#include "engine/render/texture/eTextureGroup.h"
#include "engine/render/texture/eTextureMap.h"
#include "engine/render/texture/eVirtualTexture.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzObjects.h"
#include "math/mVec4.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

class fTextureFactory : public cFactory
{
    SNOW_TYPE(fTextureFactory)
public:
    explicit fTextureFactory(cBase* owner) : cFactory(owner)
    {
        m_groups[0] = static_cast<cGroup*>(eTextureGroup::New(GetPool(), this));
    }
    ~fTextureFactory() override { DeleteGroups(); }
    void AssignCopy(const cBase*) override {}
    cGroup** GetGroups(int* count) override
    {
        *count = 1;
        return m_groups;
    }

    cGroup* m_groups[1] = {};
};

SNOW_DEFINE_TYPE(fTextureFactory, cFactory, 741, "FuzzTextureFactories", "ftf", cType::kFlagExternal)

// The object every input loads; its references may name it again.
constexpr cGUID kObject{0xF0260000u, 1};

const cType* ClassOf(int mode)
{
    switch (mode % 4) {
    case 0:
        return eTextureMap::Type();
    case 1:
        return eRenderTarget::Type();
    case 2:
        return eFrameBufferTexture::Type();
    default:
        return eBumpOffsetMap::Type();
    }
}

// The device, once: buffers, the save stack and small display lists.
bool StartDevice()
{
    static eConfigBase s_config(nullptr);
    s_config.m_displayListCapacity = 4000;
    return eVideoPlatform::Preinitialize() && eVideoPlatform::Initialize();
}

void Bind(const eTexture* texture)
{
    eVideoPlatform::SetTextures(texture, nullptr, nullptr, nullptr);
    eVideoPlatform::SetTextures(nullptr, nullptr, nullptr, nullptr);
}

// Binds the texture as drawing does; a render target is also drawn into.
void Use(cObject* object)
{
    const eTexture* texture = dcast<const eTexture*>(static_cast<const cBase*>(object));
    if (texture == nullptr) {
        return;
    }
    Bind(texture);
    mVec4 rect;
    texture->GetFullTexCoords(&rect);
    if (eRenderTarget* target = dcast<eRenderTarget*>(static_cast<cBase*>(object))) {
        eViewport inner{1, 1, target->m_nWidth - 2, target->m_nHeight - 2};
        target->Select(cHandleT<eTexture>(target), true, false, 0x80FF0000u, &inner);
        target->Select(cHandleT<eTexture>(target), true, false, 0x80FF0000u, nullptr);
        Bind(texture);
        eVideoPlatform::ClearViewport(true, true, eColor(0xFF00FF00u));
        target->Unselect();
        target->Unselect();
        Bind(texture);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("textures");
    static const bool s_device = StartDevice();
    static cDynamicMemPool s_graphics("FuzzGraphics", 0x200000, 0);
    const FuzzInput scope;
    if (!s_device) {
        std::abort();
    }
    fTextureFactory::Type();
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    ++data;
    --size;
    const cType* type = ClassOf(mode & 0x7F);
    const std::string path = FuzzObjectPath(type, kObject);
    std::FILE* out = disc.Create(path);
    if (out == nullptr) {
        return 0;
    }
    FuzzPutFileHeader(out, false);
    if (size > 0) {
        std::fwrite(data, 1, size, out);
    }
    std::fclose(out);

    const int liveBefore = FuzzLiveObjects();
    const unsigned int graphicsBefore = s_graphics.GetAllocator()->GetUsedSize();
    const unsigned int deviceBefore = eVideoPlatform::GetPool()->GetAllocator()->GetUsedSize();
    {
        cDynamicMemPool pool("TextureFuzz", 0x40000, 0);
        pool.SetValue(eGraphicsData::kPoolKey, &s_graphics);
        fTextureFactory* factory = new (&pool) fTextureFactory(nullptr);
        if (factory == nullptr) {
            std::abort();
        }
        pool.SetOwner(factory);
        cObject* object = factory->LoadObject(type, kObject, 0, nullptr, false);
        if (object != nullptr) {
            if ((mode & 0x80) == 0) {
                Use(object);
            }
            cBase* copy = object->Copy(&pool, nullptr);
            if (copy != nullptr && (mode & 0x80) == 0) {
                Use(static_cast<cObject*>(copy));
            }
        }
        delete factory;
    }
    // Every selection ended, and everything the load made went with the factory.
    if (eRenderTargetData::s_nOffset != 0 || eVideoPlatform::s_nRenderTargetActive != 0 ||
        FuzzLiveObjects() != liveBefore || s_graphics.GetAllocator()->GetUsedSize() != graphicsBefore ||
        eVideoPlatform::GetPool()->GetAllocator()->GetUsedSize() != deviceBefore) {
        std::abort();
    }
    // A new frame: the display lists swap and the frame stamp advances.
    eVideo::FlipRegistered(cTimeValue(10));
    disc.Remove(path);
    return 0;
}
