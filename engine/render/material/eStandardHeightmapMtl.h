#pragma once
// The heightmap terrain kinds: one texture, two textures multiplied under a projected texture, and the
// untextured additive pass of a dynamic light.

#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/material/eMaterialKindT.h"

class eStandardHeightmapMtl : public eMaterialKindT<eStandardHeightmapMtl, eHeightmapMtl>
{
    SNOW_TYPE(eStandardHeightmapMtl)
public:
    explicit eStandardHeightmapMtl(cBase* owner) : eMaterialKindT(owner) {}

    // cBase: block version 2: the heightmap block, texture 0, the platform block.
    bool Read(cFile& file, cMemPool* pool) override;

    // eMaterial / eHeightmapMtl: texture coordinates, blending, depth, texture 0 and culling per run; the
    // common per-tile set-up.
    void Apply(const eCamera* camera, const eWorld* world) const override;
    void Unapply() const override;
    void ApplyDynamic(const eCamera& camera, const eWorld* world, const mOCS& localToWorld, float positionScale,
                      float opacity, const mVec3& lightColor, float f, int i, const eTexture* texture,
                      unsigned int flags) const override;
};

class eProjectedHeightmapMtl : public eMaterialKindT<eProjectedHeightmapMtl, eHeightmapMtl>
{
    SNOW_TYPE(eProjectedHeightmapMtl)
public:
    explicit eProjectedHeightmapMtl(cBase* owner) : eMaterialKindT(owner) {}

    // cBase: block version 1: the heightmap block, texture 0, texture 1, the platform block.
    bool Read(cFile& file, cMemPool* pool) override;

    // eMaterial / eHeightmapMtl: blending, modulating second texture, depth, both textures and culling per run;
    // per tile the projector's two texture matrices from the tile's frame, then the common set-up.
    void Apply(const eCamera* camera, const eWorld* world) const override;
    void Unapply() const override;
    void ApplyDynamic(const eCamera& camera, const eWorld* world, const mOCS& localToWorld, float positionScale,
                      float opacity, const mVec3& lightColor, float f, int i, const eTexture* texture,
                      unsigned int flags) const override;
};

class eDynamicLightHeightmapMtl : public eMaterialKindT<eDynamicLightHeightmapMtl, eHeightmapMtl>
{
    SNOW_TYPE(eDynamicLightHeightmapMtl)
public:
    // Additive blending (2) without depth writes (flags 0x08).
    explicit eDynamicLightHeightmapMtl(cBase* owner);

    // cBase: block version 1: the heightmap block, the platform block.
    bool Read(cFile& file, cMemPool* pool) override;

    // eMaterial / eHeightmapMtl: untextured and lit by the pass's point light with its distance falloff;
    // lighting goes off again in Unapply. Per tile the transform, the faded colour and a black ambient.
    void Apply(const eCamera* camera, const eWorld* world) const override;
    void Unapply() const override;
    void ApplyDynamic(const eCamera& camera, const eWorld* world, const mOCS& localToWorld, float positionScale,
                      float opacity, const mVec3& lightColor, float f, int i, const eTexture* texture,
                      unsigned int flags) const override;
};
