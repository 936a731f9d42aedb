#pragma once
// The decals of a map: a geometry that the map puts into its world, filed in the world's decal bin.
// The decal ring, spawning and drawing grow here later; until then the update does nothing and
// nothing is drawn.

#include "core/system/cTimeValue.h"
#include "engine/world/geometry/eGeom.h"

class eDecalSystem : public eGeom
{
    SNOW_TYPE(eDecalSystem)
public:
    explicit eDecalSystem(cBase* owner) : eGeom(owner) {}

    // cBase: a block of version 1 holding the geometry part. Another version leaves the file at the
    // block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the geometry part of another decal system.
    void AssignCopy(const cBase* source) override;
    // eGeom: no decals yet, so nothing to cull or draw.
    void Cull(unsigned int cullId, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins,
              unsigned int clipMask, int overrideCount, const cHandleT<eMaterial>* overrides,
              float opacity) const override;
    void Draw(const eDrawInfo& info) const override;
    // eGeom: files itself in, and takes itself out of, its world's decal bin.
    void OnAddedToWorld() override;
    void OnRemovedFromWorld() override;

    // Puts the decal system on the ring of geometry that needs an update, unless it is on it.
    void QueueUpdate() { Queue(); }
    // One frame of the decals (recorded until decals fade).
    void Update(cTimeValue time);
};
