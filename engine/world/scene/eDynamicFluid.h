#pragma once
// A moving, invisible box of fluid: a dynamic geometry that owns a fluid volume whose region is a box hull
// in the geometry's own frame. Rooms find the fluid by its class and test points in its frame, so the box
// moves with the geometry and whatever carries it; physics takes its buoyancy and drag from the volume.
// The template lives beside it because the world layer reads it and sits below the effects.

#include "engine/world/geometry/eDynamicGeom.h"
#include "engine/world/geometry/eDynamicGeomTemplate.h"

class eBspTree;
class eFluidVolume;

class eDynamicFluidTemplate : public eDynamicGeomTemplate
{
    SNOW_TYPE(eDynamicFluidTemplate)
public:
    // A 4 x 4 x 3 box, buoyancy 1, no drag, fade distance 50.
    explicit eDynamicFluidTemplate(cBase* owner);

    // cBase: one block of version 1: the dynamic template block, then the three sizes, buoyancy and drag.
    // Anything else skips the block and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the dynamic template part and the five settings.
    void AssignCopy(const cBase* source) override;
    // eGeomTemplate: eDynamicFluid.
    const cType* GetInstanceType() const override;

    // Full extents along the geometry's x, y (forward) and z (up) axes.
    float m_fSizeX;
    float m_fSizeY;
    float m_fSizeZ;
    float m_fBuoyancy;
    float m_fDrag;
};

class eDynamicFluid : public eDynamicGeom
{
    SNOW_TYPE(eDynamicFluid)
public:
    // No volume until the first Reset with a template.
    explicit eDynamicFluid(cBase* owner);
    // Deletes the volume and with it the hull.
    ~eDynamicFluid() override;

    // cBase: three nested blocks of version 1 (this class, eDynamicGeom, eGeom).
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: without a template no extent and no volume; with one the volume (made on first need) takes the
    // template's buoyancy and drag and its hull is rewritten as the template's box.
    void Reset(cMemPool* pool, bool fromEditor) override;
    // cBase: the dynamic geometry part only. The copy holds no volume until its own next Reset, so no two
    // fluids ever share (and delete) one.
    void AssignCopy(const cBase* source) override;
    // eDynamicGeom: brings the world frame up to date when it is due.
    void Update(cTimeValue elapsed) override;
    // eGeom: a fluid is never drawn.
    void Cull(unsigned int cullId, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins,
              unsigned int clipMask, int overrideCount, const cHandleT<eMaterial>* overrides,
              float opacity) const override;
    void Draw(const eDrawInfo& info) const override;

    // The fluid's hull in the geometry's frame (the back leaf is the fluid); null when it has none.
    const eBspTree* GetFluidHull() const;
    const eFluidVolume* GetFluidVolume() const { return m_pFluidVolume; }

    // Owned.
    eFluidVolume* m_pFluidVolume;
};
