#pragma once
// A sprite: a textured rectangle of the 2D layer read from its own data file, its three ways of drawing
// (plain, with a drop shadow, tiled), and the anchoring and pivot transforms that text shares.

#include "core/objects/cObject.h"
#include "engine/render/material/eResourceGroupT.h"
#include "math/mVec2.h"

#include <cstdint>

class eCamera;
class eDynamicVertChunk;
class eMaterial;
class eRect;
class mOCS;

class eSprite : public cObject
{
    SNOW_TYPE(eSprite)
public:
    // Anchor codes of the 2D layer, laid out like a telephone keypad: 1 top-left, 5 centre, 9 bottom-right;
    // 0 no anchoring.
    enum eOrigin : int
    {
        kOriginNone = 0,
        kOriginTopLeft = 1,
        kOriginTop = 2,
        kOriginTopRight = 3,
        kOriginLeft = 4,
        kOriginCentre = 5,
        kOriginRight = 6,
        kOriginBottomLeft = 7,
        kOriginBottom = 8,
        kOriginBottomRight = 9,
    };

    // Size 32 x 32, region (0, 0) to (1, 1), no material.
    explicit eSprite(cBase* owner);

    // cBase: block versions 3 and 4 after the object part: orientation, size, material, region start and end,
    // the extra vector; a version-3 region is in texels and is converted when the texture size is known.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part, then every field by value; the material is shared, not copied.
    void AssignCopy(const cBase* source) override;
    // cBase: the object part, then the material.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The region start / end from texels; false, changing nothing, when the texture size is unknown.
    bool SetTexCoord1(mVec2 pixels);
    bool SetTexCoord2(mVec2 pixels);
    // The width and height of the material's first texture; (0, 0) and false when either does not resolve.
    bool GetTextureSize(mVec2* out) const;

    // The lower-left position of a block of size anchored at origin in rect (else the camera's orthographic
    // view, else the virtual screen), moved by offset.
    static void GetScreenPos(const eCamera* camera, eOrigin origin, const mVec2& offset, const mVec2& size,
                             mVec2* out, const eRect* rect);
    // The transform of a block whose lower-left corner is at pos: scaled by scale and turned by rotation
    // degrees about its centre, or, with a pivot, about its centre moved by the pivot.
    static void CalcPivotTransform(const mVec2& pos, const mVec2& size, float rotation, float scale, const mVec2* pivot,
                                   mOCS* out);
    // Draws the sprite centred on the transform's origin through its material; size null for its own.
    void Draw(const eCamera& camera, const mOCS& transform, const mVec2* size, float opacity, float scale) const;
    // As Draw, with an opaque black copy 1.5 units right of and below it drawn first.
    void DrawShadowed(const eCamera& camera, const mOCS& transform, const mVec2* size, float opacity,
                      float scale) const;
    // Fills the size with copies of the region, each of the sprite's own size, from the bottom-left; the
    // last column and row are cut, with their texture coordinates.
    void DrawTiled(const eCamera& camera, const mOCS& transform, const mVec2* size, float opacity, float scale) const;

    // Moves the whole 2D layer: every sprite's and text's transform is composed with it (identity unless set).
    static mOCS s_extraTransform;

    // How the texture region lies on the quad: 0, 1 or 2; other values lay it as 0.
    std::uint32_t m_nOrientation = 0;
    cHandleT<eMaterial> m_material;
    mVec2 m_size;
    // Left-top and right-bottom of the texture region, as fractions of the texture.
    mVec2 m_texCoord1;
    mVec2 m_texCoord2;
    mVec2 m_offset;

private:
    // The material switch and the per-draw call with white and opacity; the material, or null when nothing
    // is to be drawn.
    const eMaterial* BeginDraw(const eCamera& camera, const mOCS& transform, float opacity) const;
    // The start of a plain or shadowed draw: false (nothing drawn) without a material, with a degenerate
    // extent or no opacity; else the material applied, the chunk begun for count quads, the half sizes and
    // the region's corner coordinates.
    bool BeginQuads(eDynamicVertChunk* chunk, int count, const eCamera& camera, const mOCS& transform,
                    const mVec2* size, float opacity, float scale, float* halfWidth, float* halfHeight,
                    mVec2* st) const;
};

class eSpriteGroup : public eResourceGroupT<eSprite>
{
    SNOW_TYPE(eSpriteGroup)
public:
    using eResourceGroupT::eResourceGroupT;
};
