#pragma once
// Material of a texture projected onto dynamic geometry: draws only where the depth already in the frame
// matches. It has no family base of its own.

#include "engine/render/material/eGeomMtl.h"
#include "engine/render/material/eMaterialKindT.h"
#include "engine/render/video/eColor.h"

class mOCS;

class eProjectedDynamicMtl : public eMaterialKindT<eProjectedDynamicMtl, eGeomMtl>
{
    SNOW_TYPE(eProjectedDynamicMtl)
public:
    // Colour opaque white.
    explicit eProjectedDynamicMtl(cBase* owner);
    // The geometry material part, then the colour.
    eProjectedDynamicMtl& operator=(const eProjectedDynamicMtl& other);

    // cBase: block version 1 or 2: the geometry block, texture 0, in version 2 the colour, the platform block.
    bool Read(cFile& file, cMemPool* pool) override;

    // eMaterial: blending, depth compared equal, texture 0 and culling per run; lighting, ambient, alpha test and
    // texture matrices stay as they are. Per draw the frame and the faded colour.
    void Apply(const eCamera* camera, const eWorld* world) const override;
    void Unapply() const override;
    // Per draw: the camera (not read), the frame, its uniform scale, the opacity.
    virtual void ApplyDynamic(const eCamera& camera, const mOCS& placement, float scale, float opacity) const;

    // Its alpha is scaled by the draw's opacity.
    eColor m_color;
};
