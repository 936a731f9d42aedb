#pragma once
// Screen filters: each draws one image into a render target. They live as owned elements of a filtered texture,
// which runs them in order once per frame stamp.

#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"

class eCamera;
class eRenderTarget;
class eTexture;
class eWorld;

class eTextureFilter : public cBase
{
    SNOW_TYPE(eTextureFilter)
public:
    // No source, no default target.
    explicit eTextureFilter(cBase* owner) : cBase(owner) {}
    // Both handles.
    eTextureFilter& operator=(const eTextureFilter& other);

    // cBase: block version 1: the source handle, then the default-target handle.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: tells visit about the filter itself (it is no resource), then visits both handles.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    void AssignCopy(const cBase* source) override = 0;

    // Draws into target, or into the default target when target does not resolve.
    virtual void Apply(cHandleT<eTexture> target, const eCamera* camera, const eWorld* world) const = 0;

    // The render target a call draws into: the given one when it resolves to a render target, else the default
    // target; null when neither does or when the one chosen is selected already.
    eRenderTarget* ChooseTarget(const cHandleT<eTexture>& target) const;

    // The texture the filter reads.
    cHandleT<eTexture> m_source;
    cHandleT<eRenderTarget> m_defaultTarget;
};

// Blurs the source into the target with four additive shifted copies.
class eBlurFilter : public eTextureFilter
{
    SNOW_TYPE(eBlurFilter)
public:
    // Spread 0.5, strength 1, value 0xFFFFFFFF.
    explicit eBlurFilter(cBase* owner);

    // cBase: block version 3: the filter block, spread, strength and the 32-bit value.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: both handles and the three values.
    void AssignCopy(const cBase* source) override;
    // eTextureFilter: draws the source four times, shifted by half the spread in texels, into the target.
    void Apply(cHandleT<eTexture> target, const eCamera* camera, const eWorld* world) const override;

    // The shift of the copies, in texels.
    float m_fSpread;
    // Scales the copies' brightness.
    float m_fStrength;
    // Read and kept; no effect on this console.
    unsigned int m_nValue;
};

class eMaterial;

// Draws one quad with a material over the whole target (post-processing and composition).
class eSpriteFilter : public eTextureFilter
{
    SNOW_TYPE(eSpriteFilter)
public:
    // No material, first flag and alpha writes off, clear colour opaque black.
    explicit eSpriteFilter(cBase* owner);

    // cBase: block versions 1 to 4: the filter block, the material, from version 2 the first flag, from 3 the
    // alpha-write flag, from 4 the clear colour.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: both handles, the material and the three settings.
    void AssignCopy(const cBase* source) override;
    // cBase: the filter's references, then the material.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // eTextureFilter: through an orthographic camera over the target, one white quad with the material; then
    // the caller's camera and fog again. Nothing without a camera.
    void Apply(cHandleT<eTexture> target, const eCamera* camera, const eWorld* world) const override;

    // Fields, in order.
    cHandleT<eMaterial> m_material;
    // Passed to the target's Select.
    bool m_bFirstFlag;
    unsigned int m_clearColor;
    bool m_bAlphaWrite;
};

// The water surface around the camera: a radial grid on the horizontal plane at the water height, textured with
// the camera's projective coordinates, rippled over time and faded by the viewing angle, drawn with the surface
// material and then blended over with the overlay material.
class eWaterFilter : public eTextureFilter
{
    SNOW_TYPE(eWaterFilter)
public:
    static constexpr int kSpokes = 16;
    static constexpr int kRings = 41;
    // One quad per spoke and ring gap.
    static constexpr int kQuads = kSpokes * (kRings - 1);

    // One grid vertex as it goes into the chunk.
    struct eGridVertex
    {
        float x, y, z;
        // Red in the most significant byte, the vertex stream's order.
        unsigned int rgba;
        float u, v;
    };
    // The grid, with spoke 16 repeating spoke 0.
    using Grid = eGridVertex[kSpokes + 1][kRings];

    // No materials; exponent 1, bias 0, offset 0.
    explicit eWaterFilter(cBase* owner);

    // cBase: block versions 1 to 4: the filter block, both materials, from version 2 the exponent, from 3 the
    // bias, from 4 the offset.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: both handles, both materials and the three values.
    void AssignCopy(const cBase* source) override;
    // cBase: the filter's references, then both materials.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // eTextureFilter: the grid into one chunk, drawn with the surface material, then again with the overlay
    // material blended over it; then the caller's camera and fog again. Nothing without a camera.
    void Apply(cHandleT<eTexture> target, const eCamera* camera, const eWorld* world) const override;

    // The grid for the camera at the current engine time; the water lies at the height of the surface
    // material's reflection, or at 0.
    void BuildGrid(const eCamera& camera, Grid& grid) const;

    // Fields, in order.
    cHandleT<eMaterial> m_surface;
    cHandleT<eMaterial> m_overlay;
    float m_fExponent;
    float m_fBias;
    float m_fOffset;
};
