#pragma once
// A full-screen overlay resource that cameras show through their effect slots: layers of sprite materials, each
// drawn as one screen-sized quad into its draw layer by the effect's own geometry.

#include "core/containers/cBaseArray.h"
#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"
#include "engine/world/geometry/eGeom.h"

class eMaterial;

// One layer: a sprite material drawn over the viewport in a draw layer.
class eCameraEffectLayer : public cBase
{
    SNOW_TYPE(eCameraEffectLayer)
public:
    // Draw layer 3, no material, texture per viewport.
    explicit eCameraEffectLayer(cBase* owner);

    // cBase: block version 3 or 4: the draw layer, the material, and in version 4 the screen-space flag.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the three fields.
    void AssignCopy(const cBase* source) override;
    // cBase: visits the material.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // Fields, in order.
    // The texture spans the whole screen, so that a viewport shows its own part of it.
    bool m_bScreenSpaceUV;
    int m_nLayer;
    cHandleT<eMaterial> m_material;
};

// The geometry that draws an effect's records; the effect owns it. Effects reach the bins through the
// camera's effect manager only, so its own cull adds nothing.
class eCameraEffectGeom : public eGeom
{
    SNOW_TYPE(eCameraEffectGeom)
public:
    explicit eCameraEffectGeom(cBase* owner) : eGeom(owner) {}

    // cBase: the geometry block (version 1).
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the geometry part.
    void AssignCopy(const cBase* source) override;
    // eGeom: nothing.
    void Cull(unsigned int cullId, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins,
              unsigned int clipMask, int overrideCount, const cHandleT<eMaterial>* overrides,
              float opacity) const override;
    // eGeom: the record's sprite material at the record's intensity, then (unless the effect is material-only)
    // one white quad over the record camera's viewport; afterwards frame-buffer copies count as stale and the
    // material is forgotten.
    void Draw(const eDrawInfo& info) const override;
};

class eCameraEffect : public cObject
{
    SNOW_TYPE(eCameraEffect)
public:
    // No layers; weights 0 to 1, full speed 10, full angular speed 30.
    explicit eCameraEffect(cBase* owner);

    // cBase: block version 4: the object part, the layers, the three flags and the four motion values.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part, copies of the layers and the settings.
    void AssignCopy(const cBase* source) override;
    // cBase: the object part, then each layer.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // Fields, in order. Destruction takes the geometry first, then the layers.
    cBaseArrayT<eCameraEffectLayer*> m_layers;
    // Apply each layer's material but draw no quad.
    bool m_bMaterialOnly;
    // Add a layer only when its draw layer already holds records of the current bin.
    bool m_bNeedsLayerContent;
    // A slot's strength follows the camera's motion.
    bool m_bMotionWeighted;
    float m_fMinWeight;
    float m_fMaxWeight;
    // Speed (world units per move) and turning rate (degrees per move) that reach the full weight.
    float m_fFullSpeed;
    float m_fFullAngularSpeed;
    eCameraEffectGeom m_geom;
};
