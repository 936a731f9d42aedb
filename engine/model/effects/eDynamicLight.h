#pragma once
// A point light that lights the world around the geometry: its draw loads a white point light at its
// position and redraws the world inside a cube around it, without fog, with light materials whose passes
// add the light's contribution (and any tint).

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "engine/model/effects/eEffectGeom.h"
#include "engine/world/geometry/eDynamicGeomTemplate.h"

class eMaterial;

class eDynamicLight;

class eDynamicLightTemplate : public eEffectGeomTemplate<eDynamicLightTemplate, eDynamicLight>
{
    SNOW_TYPE(eDynamicLightTemplate)
public:
    // No materials, radius 1, fade distance 50.
    explicit eDynamicLightTemplate(cBase* owner);

    // cBase: one block of exactly version 1: the dynamic template block, the materials and the radius.
    // Anything else skips the block and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part, then every material.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the fade distance, the materials and the radius.
    void AssignCopy(const cBase* source) override;

    // Fields after eDynamicGeomTemplate's, in order.
    cArray<cHandleT<eMaterial>> m_materials;
    // Half the side of the lit cube and the geometry's bounding radius.
    float m_fRadius;
};

class eDynamicLight : public eEffectGeom
{
    SNOW_TYPE(eDynamicLight)
public:
    static constexpr unsigned int kCullFlags = 0x7F;
    static constexpr unsigned short kDrawFlags = 0x40;

    explicit eDynamicLight(cBase* owner);

    // cBase: layer mask 1; the radius is the template's (-1 without one).
    void Reset(cMemPool* pool, bool fromEditor) override;
    // cBase: the dynamic geometry part.
    void AssignCopy(const cBase* source) override;
    // eEffectGeom: render flag 0x20.
    unsigned int GetRenderFlag() const override;
    // eEffectGeom: one record without material while the light shows at all.
    void CullEffect(const eCamera& camera, eCameraBins* bins, float opacity) const override;
    // eGeom: loads the point light and redraws the world inside the cube with the materials.
    void Draw(const eDrawInfo& info) const override;

    const eDynamicLightTemplate* GetLightTemplate() const { return GetTemplateAs<eDynamicLightTemplate>(); }
};
