// Loads arbitrary bytes as the own data file of one render resource through a factory with the texture,
// material, material-set and skin groups: a material (whose kind here also holds a texture-coordinate
// generator), a model or sprite material set, a skin, or a texture of any kind. A loaded material or texture is
// then made current or bound for a camera, which renders virtual textures and runs filter chains; a generator
// is evaluated at a few times. Last, the object is copied, and the factory goes with everything it loaded.
//
// Input: a mode byte, then the file after its magic and format version, which the harness writes. The mode's
// value modulo 11 chooses the class (10: a bare generator block, read without a factory); bit 7 skips the
// binding.

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cFactory.h"
#include "core/objects/cManager.h"
#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/material/eMaterialGroups.h"
#include "engine/render/texture/eBumpOffsetMap.h"
#include "engine/render/texture/eFilteredTexture.h"
#include "engine/render/texture/eReflectionTexture.h"
#include "engine/render/texture/eTexCoordGen.h"
#include "engine/render/texture/eTextureGroup.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "engine/world/camera/eCamera.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzObjects.h"
#include "math/mMatrix4.h"
#include "math/mVec4.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A model material kind whose block is the geometry-material block followed by an owned generator.
class fModelMtl : public eModelMtl
{
    SNOW_TYPE(fModelMtl)
public:
    explicit fModelMtl(cBase* owner) : eModelMtl(owner) {}
    ~fModelMtl() override { delete m_pGenerator; }
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        if (block.GetVersion() != 1 || !eGeomMtl::Read(file, pool) || !block.ReadBase(pool, this, m_pGenerator)) {
            block.Skip();
            return false;
        }
        return true;
    }
    void AssignCopy(const cBase* source) override
    {
        if (const fModelMtl* other = dcast<const fModelMtl*>(source)) {
            eGeomMtl::operator=(*other);
        }
    }
    void Apply(const eCamera*, const eWorld*) const override
    {
        if (m_pGenerator != nullptr) {
            mMatrix4 m = mMatrix4::Identity();
            m_pGenerator->GetTextureMatrix(eVideo::s_engineTime, &m);
        }
    }
    void Unapply() const override {}
    void ApplyDynamic(const eDrawInfo&, const mOCS&, float, unsigned int, eColor) const override {}

    eTexCoordGen* m_pGenerator = nullptr;
};

class fRenderFactory : public cFactory
{
    SNOW_TYPE(fRenderFactory)
public:
    explicit fRenderFactory(cBase* owner) : cFactory(owner)
    {
        cMemPool* pool = GetPool();
        m_groups[0] = static_cast<cGroup*>(eTextureGroup::New(pool, this));
        m_groups[1] = static_cast<cGroup*>(eMaterialGroup::New(pool, this));
        m_groups[2] = static_cast<cGroup*>(eMaterialSetGroup::New(pool, this));
        m_groups[3] = static_cast<cGroup*>(eSkinGroup::New(pool, this));
    }
    ~fRenderFactory() override { DeleteGroups(); }
    void AssignCopy(const cBase*) override {}
    cGroup** GetGroups(int* count) override
    {
        *count = 4;
        return m_groups;
    }

    cGroup* m_groups[4] = {};
};

SNOW_DEFINE_TYPE(fModelMtl, eModelMtl, 739)
SNOW_DEFINE_TYPE(fRenderFactory, cFactory, 740, "FuzzFactories", "ffa", cType::kFlagExternal)

// The object every input loads; its references may name it again.
constexpr cGUID kObject{0xF0220000u, 1};

const cType* ClassOf(int mode)
{
    switch (mode % 11) {
    case 0:
        return fModelMtl::Type();
    case 1:
        return eModelMtlSet::Type();
    case 2:
        return eSpriteMtlSet::Type();
    case 3:
        return eSkin::Type();
    case 4:
        return eRenderTarget::Type();
    case 5:
        return eFrameBufferTexture::Type();
    case 6:
        return eReflectionTexture::Type();
    case 7:
        return eFilteredTexture::Type();
    case 8:
        return eShadowVolumeTexture::Type();
    case 9:
        return eBumpOffsetMap::Type();
    default:
        return nullptr;
    }
}

void Evaluate(const eTexCoordGen& generator)
{
    for (const int ticks : {0, 1, 299, 600, 123456, -600, 0x7FFFFFFF, static_cast<int>(0x80000000u)}) {
        mMatrix4 m = mMatrix4::Identity();
        generator.GetTextureMatrix(cTimeValue(ticks), &m);
    }
}

// Makes a material current or binds a texture for a camera, as drawing does.
void Use(cObject* object)
{
    eCamera camera;
    mOCS frame = mOCS::Identity();
    frame.origin.Set(3.0f, -4.0f, 5.0f);
    camera.SetCameraToWorld(frame, true);
    if (const eMaterial* material = dcast<const eMaterial*>(static_cast<const cBase*>(object))) {
        eMaterial::MakeCurrent(material, &camera, nullptr);
        eMaterial::Flip();
    } else if (const eTexture* texture = dcast<const eTexture*>(static_cast<const cBase*>(object))) {
        eVideoPlatform::SetTextures(texture, nullptr, &camera, nullptr);
        eVideoPlatform::SetTextures(nullptr, nullptr, &camera, nullptr);
        mVec4 rect;
        texture->GetFullTexCoords(&rect);
    }
    if (const fModelMtl* material = dcast<const fModelMtl*>(static_cast<const cBase*>(object))) {
        if (material->m_pGenerator != nullptr) {
            Evaluate(*material->m_pGenerator);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("materials");
    fModelMtl::Type();
    fRenderFactory::Type();
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    ++data;
    --size;
    const cType* type = ClassOf(mode & 0x7F);
    const std::string path = type != nullptr ? FuzzObjectPath(type, kObject) : std::string("/Generators/fuzz.gen");
    std::FILE* out = disc.Create(path);
    if (out == nullptr) {
        return 0;
    }
    FuzzPutFileHeader(out, false);
    if (size > 0) {
        std::fwrite(data, 1, size, out);
    }
    std::fclose(out);

    if (type == nullptr) {
        cFile file;
        if (file.Open(path.c_str())) {
            eTexCoordGen generator(nullptr);
            generator.Read(file, nullptr);
            Evaluate(generator);
            file.Close(false);
        }
        disc.Remove(path);
        return 0;
    }

    const int liveBefore = FuzzLiveObjects();
    {
        cDynamicMemPool pool("MaterialFuzz", 0x40000, 0);
        // Render targets keep their records in the graphics-data pool the loading pool names.
        static cDynamicMemPool s_graphics("MaterialFuzzGraphics", 0x40000, 0);
        pool.SetValue(eGraphicsData::kPoolKey, &s_graphics);
        fRenderFactory* factory = new (&pool) fRenderFactory(nullptr);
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
            if (copy != nullptr && copy->GetOwner() != object->GetOwner()) {
                std::abort();
            }
        }
        eMaterial::s_pLastMaterial = nullptr;
        delete factory;
    }
    // Everything the load made went with the factory.
    if (FuzzLiveObjects() != liveBefore) {
        std::abort();
    }
    disc.Remove(path);
    return 0;
}
