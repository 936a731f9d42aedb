#pragma once
// A texture projected onto the world in front of the geometry, like a slide projector or a patterned spot
// light: the world inside its perspective or orthographic volume is redrawn with override materials that
// take their texture coordinates from the projector's texture matrices.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "engine/model/effects/eEffectGeom.h"
#include "engine/world/geometry/eDynamicGeomTemplate.h"

class eMaterial;
class mFrustum;

class eProjector;

class eProjectorTemplate : public eEffectGeomTemplate<eProjectorTemplate, eProjector>
{
    SNOW_TYPE(eProjectorTemplate)
public:
    // No materials, perspective of 45 degrees, a 1 x 1 orthographic size, near 0.1, far 4, fade distance 20.
    explicit eProjectorTemplate(cBase* owner);

    // cBase: one block of exactly version 1: the dynamic template block, the materials, the orthographic
    // byte, the field of view, width and height, near and far. Anything else skips the block and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part, then every material.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the dynamic template part and every field.
    void AssignCopy(const cBase* source) override;

    // The projection volume in the projector's own space.
    void GetVolume(mFrustum* volume) const;

    // Fields after eDynamicGeomTemplate's, in order.
    cArray<cHandleT<eMaterial>> m_materials;
    bool m_bOrthographic;
    // Full angle in degrees, both horizontally and vertically.
    float m_fFieldOfView;
    float m_fWidth;
    float m_fHeight;
    float m_fNear;
    float m_fFar;
};

class eProjector : public eEffectGeom
{
    SNOW_TYPE(eProjector)
public:
    static constexpr unsigned int kCullFlags = 0x7F;
    static constexpr unsigned short kDrawFlags = 0x40;

    explicit eProjector(cBase* owner);

    // cBase: layer mask 1; the radius is the template's far distance (-1 without one).
    void Reset(cMemPool* pool, bool fromEditor) override;
    // cBase: the dynamic geometry part.
    void AssignCopy(const cBase* source) override;
    // eEffectGeom: render flag 0x10.
    unsigned int GetRenderFlag() const override;
    // eEffectGeom: one record without material when the fade leaves some opacity.
    void CullEffect(const eCamera& camera, eCameraBins* bins, float opacity) const override;
    // eGeom: sets the texture matrices and redraws the world inside the volume with the materials.
    void Draw(const eDrawInfo& info) const override;

    const eProjectorTemplate* GetProjectorTemplate() const { return GetTemplateAs<eProjectorTemplate>(); }
};
