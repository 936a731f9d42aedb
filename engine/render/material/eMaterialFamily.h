#pragma once
// The family bases under the material base: each adds the one per-draw slot, ApplyDynamic, with the arguments
// its drawing code supplies. The data each family reads and its concrete kinds live with the kinds.

#include "engine/render/material/eGeomMtl.h"
#include "engine/render/video/eColor.h"

class eDrawInfo;
class mOCS;
class mVec3;

// Static and skinned models.
class eModelMtl : public eGeomMtl
{
    SNOW_TYPE(eModelMtl)
public:
    explicit eModelMtl(cBase* owner) : eGeomMtl(owner) {}
    // Per draw: the draw-bin entry, placement, scale, option bits and colour.
    virtual void ApplyDynamic(const eDrawInfo& info, const mOCS& placement, float scale, unsigned int options,
                              eColor colour) const = 0;
};

// Heightmap terrain.
class eHeightmapMtl : public eGeomMtl
{
    SNOW_TYPE(eHeightmapMtl)
public:
    explicit eHeightmapMtl(cBase* owner) : eGeomMtl(owner) {}
    // Per draw: camera, world, placement and the terrain's lighting values.
    virtual void ApplyDynamic(const eCamera& camera, const eWorld* world, const mOCS& placement, float a, float b,
                              const mVec3& c, float d, int e, const eTexture* texture, unsigned int f) const = 0;
};

// Particle systems.
class eParticleSystemMtl : public eGeomMtl
{
    SNOW_TYPE(eParticleSystemMtl)
public:
    explicit eParticleSystemMtl(cBase* owner) : eGeomMtl(owner) {}
    // Per draw: camera, placement, uniform scale, opacity.
    virtual void ApplyDynamic(const eCamera& camera, const mOCS& placement, float scale, float opacity) const = 0;
};

// Geometry trails.
class eGeomTrailMtl : public eGeomMtl
{
    SNOW_TYPE(eGeomTrailMtl)
public:
    explicit eGeomTrailMtl(cBase* owner) : eGeomMtl(owner) {}
    // Per draw: camera, placement, uniform scale, opacity.
    virtual void ApplyDynamic(const eCamera& camera, const mOCS& placement, float scale, float opacity) const = 0;
};

// Weather effects.
class eWeatherEffectMtl : public eGeomMtl
{
    SNOW_TYPE(eWeatherEffectMtl)
public:
    explicit eWeatherEffectMtl(cBase* owner) : eGeomMtl(owner) {}
    // Per draw: camera, placement, opacity and four weather values.
    virtual void ApplyDynamic(const eCamera& camera, const mOCS& placement, float opacity, float a, float b, float c,
                              float d) const = 0;
};

// 2D sprites and font pages.
class eSpriteMtl : public eMaterial
{
    SNOW_TYPE(eSpriteMtl)
public:
    explicit eSpriteMtl(cBase* owner) : eMaterial(owner) {}
    // Per draw: camera, placement, colour, opacity.
    virtual void ApplyDynamic(const eCamera& camera, const mOCS& placement, eColor colour, float opacity) const = 0;
};
