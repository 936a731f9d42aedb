#pragma once
// One placed, animated model made from a model template. For now only its class, so that templates can name
// their instances and instances can be made; its state, animation, colliders and drawing grow here later.

#include "engine/world/geometry/eDynamicGeom.h"

class eDynamicModel : public eDynamicGeom
{
    SNOW_TYPE(eDynamicModel)
public:
    explicit eDynamicModel(cBase* owner) : eDynamicGeom(owner) {}

    // cBase: the dynamic geometry part.
    void AssignCopy(const cBase* source) override;
    // eDynamicGeom: nothing to advance yet.
    void Update(cTimeValue elapsed) override;
    // eGeom: adds no draw records yet.
    void Cull(unsigned int cullId, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins,
              unsigned int clipMask, int overrideCount, const cHandleT<eMaterial>* overrides,
              float opacity) const override;
    // eGeom: draws nothing yet.
    void Draw(const eDrawInfo& info) const override;
};
