#pragma once
// A moving body of fluid: a dynamic geometry whose hull, in its own frame, has the fluid behind its planes.
// Only what rooms ask of it is here so far: its class and its hull. Its drawing, data and the fluid data
// that carries the hull come with the effects' work.

#include "engine/world/geometry/eDynamicGeom.h"

class eBspTree;

class eDynamicFluid : public eDynamicGeom
{
    SNOW_TYPE(eDynamicFluid)
public:
    explicit eDynamicFluid(cBase* owner);

    // cBase: the dynamic geometry part and the hull pointer.
    void AssignCopy(const cBase* source) override;
    // eDynamicGeom: nothing to advance yet.
    void Update(cTimeValue elapsed) override;
    // eGeom: adds no draw records yet.
    void Cull(unsigned int cullId, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins,
              unsigned int clipMask, int overrideCount, const cHandleT<eMaterial>* overrides,
              float opacity) const override;
    // eGeom: draws nothing yet.
    void Draw(const eDrawInfo& info) const override;

    // The fluid's hull in the geometry's frame (the back leaf is the fluid); null when it has none.
    const eBspTree* GetFluidHull() const { return m_pHull; }

    // Not owned: the fluid data that holds it owns it.
    const eBspTree* m_pHull;
};
