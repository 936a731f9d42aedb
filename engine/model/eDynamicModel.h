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
    // eGeom: forwarded to the collider shape the query placed in the collider's frame.
    bool CastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit) const override;
    bool CastSphere(const eCollisionInfo& info, const mRay& ray, float radius, mCollideHit* hit) const override;
};
