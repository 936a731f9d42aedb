#include "engine/render/texture/eTextureMap.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cPlatform.h"
#include "core/text/cStr.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/render/video/eVideoPlatform.h"
#include "platform/os/OSCache.h"

#include <cstring>

SNOW_DEFINE_TYPE(eTextureMap, eTexture, 12)

namespace {

// The source file's directory and extension words, which this system never fixed.
constexpr const char* kDependencyWord = "???";
constexpr unsigned int kNoPlatform = 9;

// Frees what a record holds, then the record.
void FreeData(eTextureMapData* data)
{
    if (data == nullptr) {
        return;
    }
    eGraphicsData::Free(data->m_pColorImage);
    eGraphicsData::Free(data->m_pAlphaImage);
    data->m_pColorImage = nullptr;
    data->m_pAlphaImage = nullptr;
    delete data;
}

// Bytes of the first level of a width x height image in the compressed format: whole 8 x 8 blocks of 32 bytes.
unsigned int FirstLevelBytes(int width, int height)
{
    const unsigned int w = width > 0 ? static_cast<unsigned int>(width) : 0u;
    const unsigned int h = height > 0 ? static_cast<unsigned int>(height) : 0u;
    return (w + 7u) / 8u * ((h + 7u) / 8u) * 32u;
}

// The graphics memory an image of size bytes (not negative) takes: at least the area its texture object samples.
unsigned int ImageBytes(int size, unsigned int area)
{
    return static_cast<unsigned int>(size) > area ? static_cast<unsigned int>(size) : area;
}

// Reads size bytes of one image into graphics memory of ImageBytes bytes, the rest zero; null when the pool is
// exhausted or the file short.
void* ReadImage(cFile& file, cMemPool* graphics, int size, unsigned int area)
{
    const unsigned int bytes = ImageBytes(size, area);
    void* image = eGraphicsData::Alloc(graphics, bytes, "eTextureMap.cpp", __LINE__);
    if (image == nullptr) {
        return nullptr;
    }
    if (file.Read(image, static_cast<unsigned int>(size)) != static_cast<unsigned int>(size)) {
        eGraphicsData::Free(image);
        return nullptr;
    }
    std::memset(static_cast<unsigned char*>(image) + size, 0, bytes - static_cast<unsigned int>(size));
    return image;
}

} // namespace

eTextureMap::eTextureMap(cBase* owner) : eTexture(owner), m_bMipmapped(true), m_nOption2(255), m_pData(nullptr) {}

eTextureMap::~eTextureMap()
{
    PlatformFree();
}

bool eTextureMap::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3);
    if (!block.CheckVersion<eTexture>(this, pool, 3)) {
        return false;
    }
    bool mipmapped = false;
    unsigned char option2 = 0;
    if (!block.Read(mipmapped) || !block.Read(option2)) {
        block.Skip();
        return false;
    }
    m_bMipmapped = mipmapped;
    m_nOption2 = option2;
    // Read again over a texture that had an image: the new block decides.
    PlatformFree();
    CreateData();
    if (!PlatformRead(file, pool)) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

bool eTextureMap::PlatformRead(cFile& file, cMemPool* pool)
{
    return eGraphicsData::ReadPlatformBlock(file, pool, [&](cReadBlock& block, cMemPool* graphics) {
        const unsigned int start = file.GetCurrentPos();
        int levels = 0;
        int colourSize = 0;
        int alphaSize = 0;
        if (!block.Read(levels) || !block.Read(colourSize) || !block.Read(alphaSize)) {
            return false;
        }
        // Sizes come from the file: both images must lie inside the block.
        const long long room = static_cast<long long>(block.GetEnd()) - static_cast<long long>(file.GetCurrentPos());
        if (colourSize < 0 || alphaSize < 0 || static_cast<long long>(colourSize) + alphaSize > room) {
            return false;
        }
        eTextureMapData* data = new (graphics, "eTextureMap.cpp", __LINE__) eTextureMapData;
        if (data == nullptr) {
            return false;
        }
        // Each image the record has goes to graphics memory and gets its texture object. The object samples the
        // whole first level its size names: an image the file made shorter gets a zero tail rather than have
        // drawing read past it.
        const unsigned int area = FirstLevelBytes(m_nWidth, m_nHeight);
        const auto readImage = [&](int size, void** image, GXTexObj* object) {
            if (size > 0) {
                *image = ReadImage(file, graphics, size, area);
                if (*image == nullptr) {
                    return false;
                }
                InitImageObject(object, *image, levels);
            }
            return true;
        };
        if (!readImage(colourSize, &data->m_pColorImage, &data->m_colorObj) ||
            !readImage(alphaSize, &data->m_pAlphaImage, &data->m_alphaObj)) {
            FreeData(data);
            return false;
        }
        // The image record is padded to whole words.
        while ((file.GetCurrentPos() - start) % 4 != 0 && file.GetCurrentPos() < block.GetEnd()) {
            unsigned char pad = 0;
            if (!file.Read(pad)) {
                break;
            }
        }
        // The processor reads memory, not the data cache.
        if (data->m_pColorImage != nullptr) {
            DCStoreRangeNoSync(data->m_pColorImage, ImageBytes(colourSize, area));
        }
        if (data->m_pAlphaImage != nullptr) {
            DCStoreRangeNoSync(data->m_pAlphaImage, ImageBytes(alphaSize, area));
        }
        m_pData = data;
        return true;
    });
}

void eTextureMap::InitImageObject(GXTexObj* object, void* image, int levels) const
{
    _GXTexWrapMode wrapS = GX_REPEAT;
    _GXTexWrapMode wrapT = GX_REPEAT;
    GetWrapModes(&wrapS, &wrapT);
    const std::uint16_t width = static_cast<std::uint16_t>(m_nWidth > 0 ? m_nWidth : 0);
    const std::uint16_t height = static_cast<std::uint16_t>(m_nHeight > 0 ? m_nHeight : 0);
    GXInitTexObj(object, image, width, height, kImageFormat, wrapS, wrapT, m_bMipmapped ? GX_TRUE : GX_FALSE);
    _GXTexFilter minification;
    _GXTexFilter magnification;
    if (m_nFilter == 1) {
        magnification = GX_LINEAR;
        minification = m_bMipmapped ? GX_LIN_MIP_LIN : GX_LINEAR;
    } else {
        magnification = GX_NEAR;
        minification = m_bMipmapped ? GX_NEAR_MIP_LIN : GX_NEAR;
    }
    // The deepest level is the file's level count less one, mipmapped or not.
    const float maxLod = static_cast<float>(static_cast<long long>(levels) - 1);
    GXInitTexObjLOD(object, minification, magnification, 0.0f, maxLod, 0.0f, GX_FALSE, GX_FALSE, GX_ANISO_1);
}

void eTextureMap::PlatformFree()
{
    FreeData(m_pData);
    m_pData = nullptr;
}

void eTextureMap::AssignCopy(const cBase* source)
{
    const eTextureMap* other = dcast<const eTextureMap*>(source);
    if (other == nullptr) {
        return;
    }
    eTexture::operator=(*other);
    m_bMipmapped = other->m_bMipmapped;
    m_nOption2 = other->m_nOption2;
}

void eTextureMap::Apply(int stage, const eCamera*, const eWorld*) const
{
    if (m_pData == nullptr) {
        return;
    }
    eVideoPlatform::SetTevStages(stage, m_pData->m_pColorImage != nullptr ? &m_pData->m_colorObj : nullptr,
                                 m_pData->m_pAlphaImage != nullptr ? &m_pData->m_alphaObj : nullptr);
}

int eTextureMap::GetNumExternalDependencies() const
{
    return GetName().IsEmpty() ? 0 : 1;
}

void eTextureMap::GetExternalDependency(int, cFilename* out) const
{
    MakeExternalDependency(*this, out);
}

cFilename eTextureMap::GetRelativeFilename(unsigned int platform, cLanguage::cLanguages language) const
{
    return MakeRelativeFilename(*this, platform, language);
}

cFilename eTextureMap::MakeRelativeFilename(const cObject& object, unsigned int platform,
                                            cLanguage::cLanguages language)
{
    if (object.GetName().IsEmpty()) {
        return cFilename();
    }
    cStr path;
    path.Set("%ss/", kDependencyWord);
    if (language >= 0 && language < cLanguage::kNumLanguages) {
        path.Append("%s/", cLanguage::GetLanguageShortName(language));
    }
    if (platform < kNoPlatform) {
        path.Append("%s/", cObject::GetPlatformName(static_cast<int>(platform)));
    }
    path.Append("%s.%s", object.GetName().Get(), kDependencyWord);
    return cFilename("%s", path.c_str());
}

void eTextureMap::MakeExternalDependency(const cObject& object, cFilename* out)
{
    const int current = cLanguage::s_languages[0];
    const bool localised = object.HasFlags(cObject::kFlagDerived) && current >= 0 && current < cLanguage::kNumLanguages;
    const cLanguage::cLanguages language =
        localised ? static_cast<cLanguage::cLanguages>(current) : cLanguage::kNumLanguages;
    const unsigned int platform =
        object.HasFlags(cObject::kFlagPlatform) ? static_cast<unsigned int>(cGetCurrentPlatform()) : kNoPlatform;
    *out = MakeRelativeFilename(object, platform, language);
}
