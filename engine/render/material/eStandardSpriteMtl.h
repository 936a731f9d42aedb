#pragma once
// The sprite kind: one texture whose coordinates an owned generator may animate; always blended.

#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/material/eMaterialKindT.h"

class eStandardSpriteMtl : public eTexCoordGenKindT<eStandardSpriteMtl, eSpriteMtl>
{
    SNOW_TYPE(eStandardSpriteMtl)
public:
    // Mode 0, no generator; the sprite base's flags 0x18 and white.
    explicit eStandardSpriteMtl(cBase* owner) : eTexCoordGenKindT(owner) {}

    // cBase: block version 2: the sprite block, texture 0, the mode, the generator as a typed object (71, or
    // -1 for none), the platform block.
    bool Read(cFile& file, cMemPool* pool) override;

    // eMaterial / eSpriteMtl: texture coordinates, texture, blending, depth, alpha test and unlit colour per
    // run; per draw the frame and the tinted, faded colour.
    void Apply(const eCamera* camera, const eWorld* world) const override;
    void Unapply() const override;
    void ApplyDynamic(const eCamera& camera, const mOCS& placement, eColor colour, float opacity) const override;
};
