#pragma once
// Base of every texture: anything a material, a sprite or a screen filter can put on a texture stage. A resource
// of its own data file that knows its size, addressing and filtering, and binds itself to one stage on demand.

#include "core/objects/cObject.h"

class eCamera;
class eWorld;
class mVec4;

class eTexture : public cObject
{
    SNOW_TYPE(eTexture)
public:
    // Option 1, addressing 0 (repeat both ways), filter 1 (bilinear), not virtual, 0 x 0.
    explicit eTexture(cBase* owner = nullptr);
    // The object part and the six texture fields (the virtual flag included).
    eTexture& operator=(const eTexture& other);

    // cBase: block version 2: the object part, the option, addressing and filter bytes, width and height.
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override = 0;

    // Puts the texture on a stage (0 or 1) with at most one of eVideoPlatform's stage builders; called only
    // from inside eVideoPlatform::SetTextures. A texture rendered at run time first brings its image up to
    // date for the camera and world.
    virtual void Apply(int stage, const eCamera* camera, const eWorld* world) const = 0;
    // The texture-coordinate rectangle (smallest u, smallest v, largest u, largest v) covering the whole
    // image: (0, 0, 1, 1).
    virtual void GetFullTexCoords(mVec4* out) const;

    // Whether the image is produced at run time: the material switch renders such textures first.
    bool IsVirtual() const { return (m_nVirtual & 1) != 0; }

    // Fields, in order.
    // Read and kept; no effect on this console.
    unsigned char m_nOption;
    // 0 repeat both ways, 1 clamp both, 2 clamp s and repeat t, 3 repeat s and clamp t.
    signed char m_nAddressMode;
    // 1 bilinear, anything else nearest.
    signed char m_nFilter;
    // Bit 0: produced at run time. Never read from data.
    unsigned char m_nVirtual;
    // Run-time textures follow their source's size when they are applied.
    mutable short m_nWidth;
    mutable short m_nHeight;
};
