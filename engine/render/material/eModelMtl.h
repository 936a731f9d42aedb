#pragma once
// Base of the materials of static and skinned models: adds the material colour and an ambient colour to the
// geometry material, and the per-draw slot the models call before issuing a mesh.

#include "engine/render/material/eGeomMtl.h"
#include "engine/render/video/eColor.h"

class eDrawInfo;
class mOCS;

class eModelMtl : public eGeomMtl
{
    SNOW_TYPE(eModelMtl)
public:
    // Colour opaque white, ambient colour 0.
    explicit eModelMtl(cBase* owner);
    // The geometry material part, then the colour and the ambient colour.
    eModelMtl& operator=(const eModelMtl& other);

    // cBase: block version 1: the geometry material block, the colour, the ambient colour.
    bool Read(cFile& file, cMemPool* pool) override;

    // Bits of ApplyDynamic's options.
    enum eDynamicFlags : unsigned int
    {
        kDynamicTransform = 0x01, // load the mesh's transform
        kDynamicLighting = 0x04,  // light the mesh with the fixed directional light
    };

    // Per draw: the draw-bin entry, placement, scale, option bits and colour.
    virtual void ApplyDynamic(const eDrawInfo& info, const mOCS& placement, float scale, unsigned int options,
                              eColor colour) const = 0;
    // The per-draw set-up most kinds run first: alpha test from the draw's opacity, the transform (with
    // kDynamicTransform), lighting from the camera's ambient, the material's ambient and lightColor (directional
    // with kDynamicLighting, else added to the vertex colours), and the material colour faded by the opacity.
    void ApplyCommonDynamic(const eDrawInfo& drawInfo, const mOCS& localToWorld, float positionScale,
                            unsigned int flags, eColor lightColor) const;

    // Fields, in order.
    // Its alpha is scaled by the draw's opacity per draw.
    eColor m_color;
    // Red, green and blue (each / 255) are added to the ambient light of every draw.
    eColor m_ambientColor;
    // Dynamic models draw without vertex colours through it; no vertex shaders exist on this console.
    const eVertexShader* m_pAltVertexShader;
};

// The draws a model material kind declares: the run's render state in Apply, undone where needed in Unapply, and
// the per-draw set-up in ApplyDynamic (eMaterial / eModelMtl).
#define SNOW_MODEL_MTL_DRAWS                                                                                           \
    void Apply(const eCamera* camera, const eWorld* world) const override;                                             \
    void Unapply() const override;                                                                                     \
    void ApplyDynamic(const eDrawInfo& info, const mOCS& placement, float scale, unsigned int options,                  \
                      eColor colour) const override;
