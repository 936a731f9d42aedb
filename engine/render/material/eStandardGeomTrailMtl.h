#pragma once
// The geometry-trail kind: one texture whose coordinates an owned generator may animate; both faces drawn.

#include "engine/render/material/eMaterialFamily.h"
#include "engine/render/material/eMaterialKindT.h"

class eStandardGeomTrailMtl : public eTexCoordGenKindT<eStandardGeomTrailMtl, eGeomTrailMtl>
{
    SNOW_TYPE(eStandardGeomTrailMtl)
public:
    // Mode 0, no generator.
    explicit eStandardGeomTrailMtl(cBase* owner) : eTexCoordGenKindT(owner) {}

    // cBase: block version 2: the trail block, texture 0, the mode, the generator as a typed object (71, or -1
    // for none), the platform block.
    bool Read(cFile& file, cMemPool* pool) override;

    // eMaterial / eGeomTrailMtl: texture coordinates, blending, lighting, alpha test, depth and texture per
    // run, both faces; per draw the frame and the faded colour.
    void Apply(const eCamera* camera, const eWorld* world) const override;
    void Unapply() const override;
    void ApplyDynamic(const eCamera& camera, const mOCS& placement, float scale, float opacity) const override;
};
