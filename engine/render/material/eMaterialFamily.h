#pragma once
// The family bases under the material base (model materials have their own file): each adds its colour (the
// sprite base its flags and colour too) and the one per-draw slot, ApplyDynamic, with the arguments its
// drawing code supplies. The concrete kinds live in their own files.

#include "engine/render/material/eGeomMtl.h"
#include "engine/render/material/eModelMtl.h"
#include "engine/render/video/eColor.h"

class mOCS;
class mVec3;

// A geometry family base with one colour: the block is version 1, the geometry block then the colour.
class eColoredGeomMtl : public eGeomMtl
{
public:
    // Colour opaque white.
    explicit eColoredGeomMtl(cBase* owner) : eGeomMtl(owner), m_color(0xFFFFFFFFu) {}
    // The geometry material part, then the colour.
    eColoredGeomMtl& operator=(const eColoredGeomMtl& other);

    // cBase: block version 1: the geometry material block, then the colour.
    bool Read(cFile& file, cMemPool* pool) override;

    // Its alpha is scaled by the draw's opacity.
    eColor m_color;

protected:
    // The run set-up of the effect kinds after their texture coordinates: blending, unlit, alpha test at 63,
    // depth less-or-equal, texture 0, then culling (none for bothFaces, else from m_nCullMode).
    void ApplyEffectRun(const eCamera* camera, const eWorld* world, bool bothFaces) const;
};

// Heightmap terrain.
class eHeightmapMtl : public eColoredGeomMtl
{
    SNOW_TYPE(eHeightmapMtl)
public:
    // Flag bits of ApplyDynamic.
    enum eDynamicFlags : unsigned int
    {
        // Load the tile's transform: its geometry differs from the last drawn.
        kDynamicTransform = 0x01,
        // Draw lit.
        kDynamicLit = 0x04,
    };

    explicit eHeightmapMtl(cBase* owner) : eColoredGeomMtl(owner) {}
    // Per tile: the bins' camera, the frame of the tile's geometry, the factor from vertex to local units, the
    // draw's opacity, a light colour (0-1) added to the ambient when lit, and the flags above. The world, the
    // float and int after the light and the texture are not read by any kind.
    virtual void ApplyDynamic(const eCamera& camera, const eWorld* world, const mOCS& localToWorld,
                              float positionScale, float opacity, const mVec3& lightColor, float f, int i,
                              const eTexture* texture, unsigned int flags) const = 0;

    // The per-tile set-up the standard and projected kinds share: alpha test scaled by the opacity, the
    // transform when flags ask, the camera's ambient (plus 0.6 x the light when lit) and the faded colour.
    void ApplyCommonDynamic(const eCamera& camera, const mOCS& localToWorld, float positionScale, float opacity,
                            const mVec3& lightColor, float f, int i, unsigned int flags) const;
};

// Particle systems.
class eParticleSystemMtl : public eColoredGeomMtl
{
    SNOW_TYPE(eParticleSystemMtl)
public:
    explicit eParticleSystemMtl(cBase* owner) : eColoredGeomMtl(owner) {}
    // Per draw: camera, placement, uniform scale, opacity.
    virtual void ApplyDynamic(const eCamera& camera, const mOCS& placement, float scale, float opacity) const = 0;
};

// Geometry trails.
class eGeomTrailMtl : public eColoredGeomMtl
{
    SNOW_TYPE(eGeomTrailMtl)
public:
    explicit eGeomTrailMtl(cBase* owner) : eColoredGeomMtl(owner) {}
    // Per draw: camera, placement, uniform scale, opacity.
    virtual void ApplyDynamic(const eCamera& camera, const mOCS& placement, float scale, float opacity) const = 0;
};

// Weather effects.
class eWeatherEffectMtl : public eColoredGeomMtl
{
    SNOW_TYPE(eWeatherEffectMtl)
public:
    explicit eWeatherEffectMtl(cBase* owner) : eColoredGeomMtl(owner) {}
    // Per draw: camera, placement, opacity and four weather values this console does not use.
    virtual void ApplyDynamic(const eCamera& camera, const mOCS& placement, float opacity, float a, float b, float c,
                              float d) const = 0;
};

// 2D sprites and font pages.
class eSpriteMtl : public eMaterial
{
    SNOW_TYPE(eSpriteMtl)
public:
    enum eSpriteFlags : unsigned int
    {
        kFlagAlphaTest = 0x01,
        kFlagNoDepthWrite = 0x08,
        kFlagNoDepthTest = 0x10,
    };

    // Flags 0x18 (over everything, depth untouched), colour opaque white.
    explicit eSpriteMtl(cBase* owner)
        : eMaterial(owner), m_nFlags(kFlagNoDepthWrite | kFlagNoDepthTest), m_color(0xFFFFFFFFu)
    {
    }
    // The material part, the flags, the colour.
    eSpriteMtl& operator=(const eSpriteMtl& other);

    // cBase: block version 2: the material block, the flags, the colour.
    bool Read(cFile& file, cMemPool* pool) override;

    // Per draw: camera, placement, colour, opacity.
    virtual void ApplyDynamic(const eCamera& camera, const mOCS& placement, eColor colour, float opacity) const = 0;

    // Fields, in order.
    unsigned int m_nFlags;
    // Multiplied channel by channel with each draw's colour.
    eColor m_color;
};
