#pragma once
// An image texture: its texels come from the disc in the processor's own block-compressed, tiled format and
// are read straight into graphics memory, colour and alpha as two images. The alpha image carries the alpha
// in its green channel, which the texture stages read through swap table 1.

#include "core/files/cFilename.h"
#include "core/memory/cPoolObject.h"
#include "core/text/cLanguage.h"
#include "engine/render/texture/eTexture.h"

// The processor's view of one image texture. Both images and the record itself live in the graphics-data
// pool of the pool the texture was read into.
struct eTextureMapData : public cPoolObject
{
    // Colour texels, or null.
    void* m_pColorImage = nullptr;
    // Alpha texels (alpha in green), or null.
    void* m_pAlphaImage = nullptr;
    GXTexObj m_colorObj{};
    GXTexObj m_alphaObj{};
};

class eTextureMap : public eTexture
{
    SNOW_TYPE(eTextureMap)
public:
    // Format of both images: the processor's compressed blocks.
    static constexpr _GXTexFmt kImageFormat = GX_TF_CMPR;

    // Mipmapped, second option 255, no image.
    explicit eTextureMap(cBase* owner);
    // Frees the image first.
    ~eTextureMap() override;

    // cBase: block version 3: the texture block, the mipmapped byte, the second option byte, then the image's
    // platform block. A refused block, a damaged image block or a loading pool that names no graphics-data
    // pool fails the read and leaves no image.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part, the texture fields and both bytes. The image is not copied: the copy binds
    // nothing until it is read.
    void AssignCopy(const cBase* source) override;
    // eTexture: the colour and alpha images (each only when present) as one texture's stages; nothing without
    // an image.
    void Apply(int stage, const eCamera* camera, const eWorld* world) const override;
    // cObject: one source file when the object has a name.
    int GetNumExternalDependencies() const override;
    // cObject: the source file's name, in the current language when the object's flag 0x100 is set and in
    // the current platform's folder when its flag 0x02 is set. The index is not used.
    void GetExternalDependency(int index, cFilename* out) const override;

    using cObject::GetRelativeFilename;
    // The source file's name for a platform (9 or above: none) and a language (12 or above: none): "???s/",
    // the language's short name and "/", the platform's folder and "/", then the name and ".???"; empty when
    // the object has no name.
    cFilename GetRelativeFilename(unsigned int platform, cLanguage::cLanguages language) const;

    // Reads the image's platform block into the graphics-data pool that pool names; false when the block is
    // damaged, its sizes do not fit it, no graphics-data pool is named or its memory runs out, and then no
    // image is kept. A block of version 0 or an image flag of 0 leaves the texture without image.
    bool PlatformRead(cFile& file, cMemPool* pool);
    // Nothing to make on this console beyond PlatformRead's images.
    void CreateData() {}
    // Frees both images and the record through the pools that own them.
    void PlatformFree();

    // The naming rules that image-like textures share.
    static cFilename MakeRelativeFilename(const cObject& object, unsigned int platform, cLanguage::cLanguages language);
    static void MakeExternalDependency(const cObject& object, cFilename* out);

    // Fields, in order.
    bool m_bMipmapped;
    // Read and kept; no effect on this console.
    unsigned char m_nOption2;
    // Owned; null until an image is read.
    eTextureMapData* m_pData;

private:
    // Describes one image to the processor as this texture's size, addressing and filter give it, with
    // levels mipmap levels.
    void InitImageObject(GXTexObj* object, void* image, int levels) const;
};
