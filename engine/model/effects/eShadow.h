#pragma once
// An orthographic projected-texture shadow, attached to a geometry (as a rule a model). Each frame it can
// render its parent with a flat caster material into a render target through an orthographic camera at its
// own frame, and then redraws the world inside its volume with receiver materials that project that texture
// (or the one they name) along its forward axis. It follows its parent's position, not its rotation.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "engine/model/effects/eEffectGeom.h"
#include "engine/world/geometry/eDynamicGeomTemplate.h"

class eMaterial;
class eRenderTarget;
class mFrustum;

class eShadow;

class eShadowTemplate : public eEffectGeomTemplate<eShadowTemplate, eShadow>
{
    SNOW_TYPE(eShadowTemplate)
public:
    // Caster pass on, no target or materials, near 0.1, far 4, size scale 1, fade distance 20.
    explicit eShadowTemplate(cBase* owner);

    // cBase: one block of exactly version 5: the dynamic template block, the caster byte, the target, the
    // caster material, the receiver list, near, far and size scale. Anything else skips the block and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part, then the target and every material.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the dynamic template part and every field.
    void AssignCopy(const cBase* source) override;

    // The target when the handle names one; null otherwise.
    eRenderTarget* GetRenderTarget() const;

    // Fields after eDynamicGeomTemplate's, in order.
    bool m_bRenderCaster;
    cHandle m_renderTarget;
    cHandleT<eMaterial> m_casterMaterial;
    cArray<cHandleT<eMaterial>> m_receiverMaterials;
    float m_fNear;
    float m_fFar;
    float m_fSizeScale;
};

class eShadow : public eEffectGeom
{
    SNOW_TYPE(eShadow)
public:
    // Layer mask of the draw record, and its flags before and after it is appended.
    static constexpr unsigned int kCullFlags = 0x7F;
    static constexpr unsigned short kDrawFlags = 0x20;
    static constexpr unsigned short kDrawLayerBits = 0x600;

    // Follows its parent's position only.
    explicit eShadow(cBase* owner);

    // cBase: layer mask 1; the radius is the template's far distance (-1 without one).
    void Reset(cMemPool* pool, bool fromEditor) override;
    // cBase: the dynamic geometry part.
    void AssignCopy(const cBase* source) override;
    // eEffectGeom: render flag 0x08.
    unsigned int GetRenderFlag() const override;
    // eEffectGeom: one record without material for a shadow the frame takes (a parent that is drawn, a
    // template and an opacity above 0).
    void CullEffect(const eCamera& camera, eCameraBins* bins, float opacity) const override;
    // eGeom: the caster pass into the render target, then the receivers inside the volume.
    void Draw(const eDrawInfo& info) const override;

    const eShadowTemplate* GetShadowTemplate() const { return GetTemplateAs<eShadowTemplate>(); }
    // Half the side of the volume: the parent's radius, times the size scale without a caster pass; 0 or
    // less when there is nothing to shadow.
    float GetHalfSize() const;

private:
    // Renders the parent's tree into the target through a camera at the shadow's frame.
    void DrawCaster(const eShadowTemplate& geomTemplate, const eDrawInfo& info, float half) const;
};
