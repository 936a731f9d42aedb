#pragma once
// The heightmap terrain kinds: one texture, two textures multiplied under a projected texture, and the
// untextured additive pass of a dynamic light.

#include "engine/render/material/eMaterialFamily.h"

// The slots every heightmap kind implements; the state the data selects is the back-end's work.
#define SNOW_HEIGHTMAP_KIND_SLOTS                                                                                      \
    void Apply(const eCamera* camera, const eWorld* world) const override;                                             \
    void Unapply() const override;                                                                                     \
    void ApplyDynamic(const eCamera& camera, const eWorld* world, const mOCS& placement, float a, float b,              \
                      const mVec3& c, float d, int e, const eTexture* texture, unsigned int f) const override;         \
    /* The platform block; nothing on this console. */                                                                 \
    bool PlatformRead(cFile& file, cMemPool* pool);                                                                    \
    void CreateData() {}                                                                                               \
    void PlatformFree() {}

class eStandardHeightmapMtl : public eHeightmapMtl
{
    SNOW_TYPE(eStandardHeightmapMtl)
public:
    explicit eStandardHeightmapMtl(cBase* owner) : eHeightmapMtl(owner) {}
    ~eStandardHeightmapMtl() override { PlatformFree(); }

    // cBase: block version 2: the heightmap block, texture 0, the platform block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the heightmap part from another material of this kind.
    void AssignCopy(const cBase* source) override;

    SNOW_HEIGHTMAP_KIND_SLOTS
};

class eProjectedHeightmapMtl : public eHeightmapMtl
{
    SNOW_TYPE(eProjectedHeightmapMtl)
public:
    explicit eProjectedHeightmapMtl(cBase* owner) : eHeightmapMtl(owner) {}
    ~eProjectedHeightmapMtl() override { PlatformFree(); }

    // cBase: block version 1: the heightmap block, texture 0, texture 1, the platform block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the heightmap part from another material of this kind.
    void AssignCopy(const cBase* source) override;

    SNOW_HEIGHTMAP_KIND_SLOTS
};

class eDynamicLightHeightmapMtl : public eHeightmapMtl
{
    SNOW_TYPE(eDynamicLightHeightmapMtl)
public:
    // Additive blending (2) without depth writes (flags 0x08).
    explicit eDynamicLightHeightmapMtl(cBase* owner);
    ~eDynamicLightHeightmapMtl() override { PlatformFree(); }

    // cBase: block version 1: the heightmap block, the platform block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the heightmap part from another material of this kind.
    void AssignCopy(const cBase* source) override;

    SNOW_HEIGHTMAP_KIND_SLOTS
};
