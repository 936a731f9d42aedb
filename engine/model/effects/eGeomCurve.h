#pragma once
// A textured, camera-facing ribbon along a cubic B-spline from the geometry's own position to a target frame.
// The ribbon can wander (its inner control points drift to new random offsets every period), crackle (every
// drawn point gets a fresh random jitter), taper towards one end, and stop where it first hits the world. The
// entity layer's controller writes the target and the collision settings and reads back the hit.

#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/model/effects/eEffectGeom.h"
#include "engine/world/geometry/eDynamicGeomTemplate.h"
#include "math/mOCS.h"
#include "math/mVec3.h"

class eMaterial;

class eGeomCurve;

class eGeomCurveTemplate : public eEffectGeomTemplate<eGeomCurveTemplate, eGeomCurve>
{
    SNOW_TYPE(eGeomCurveTemplate)
public:
    // Five spans of at most this many points fill the draw's 2047-point scratch buffer.
    static constexpr int kMaxSegmentsPerSpan = 409;
    static constexpr int kSpans = 5;

    // No material, 10 points a span, width 0.25, tiled by length with tile 1, tangents 1, no jitter, no
    // wander, no taper (taper end 1), fade distance 1000.
    explicit eGeomCurveTemplate(cBase* owner);

    // cBase: one block of version 1 to 3: the dynamic template block, the material, segments per span,
    // width, tile-by-length byte, start and end tangent lengths, jitter, wander amplitude and period, from
    // version 2 the tile, in version 3 the taper byte, percent and end. Version 1 tiled by length takes its
    // tile from the segments per span. Anything else skips the block and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part, then the material.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the dynamic template part and every setting.
    void AssignCopy(const cBase* source) override;

    // Segments per span as the instances use them: 1 to kMaxSegmentsPerSpan.
    int GetSegmentsPerSpan() const;

    // Fields after eDynamicGeomTemplate's, in order.
    cHandleT<eMaterial> m_material;
    int m_nSegmentsPerSpan;
    float m_fWidth;
    // The tile is a world length per texture repeat; else a repeat count over the ribbon.
    bool m_bTileByLength;
    float m_fStartTangentLength;
    float m_fEndTangentLength;
    float m_fJitter;
    float m_fWanderAmplitude;
    // Ticks between wander targets; 0 or less: no wandering.
    int m_nWanderPeriod;
    float m_fTile;
    bool m_bTaper;
    float m_fTaperPercent;
    // 0 narrows the start, anything else the end.
    int m_nTaperEnd;
};

class eGeomCurve : public eEffectGeom
{
    SNOW_TYPE(eGeomCurve)
public:
    static constexpr int kMaxIgnoreGeoms = 10;
    // Rays a span at most in the hit search: no finer than the most points a span can draw, so that a
    // configuration asking for millions cannot stall the frame.
    static constexpr int kMaxRayStepsPerSpan = eGeomCurveTemplate::kMaxSegmentsPerSpan;

    // Both frames identity, everything else zero, one ray step a span.
    explicit eGeomCurve(cBase* owner);

    // cBase: takes the material's layer mask (0 when it does not resolve); nothing without a template.
    void Reset(cMemPool* pool, bool fromEditor) override;
    // cBase: the dynamic geometry part and every field.
    void AssignCopy(const cBase* source) override;
    // eEffectGeom: one depth-sorted record for a ready curve whose material resolves and whose opacity is
    // not 0.
    void CullEffect(const eCamera& camera, eCameraBins* bins, float opacity) const override;
    // eGeom: one triangle strip along the spline, facing the camera.
    void Draw(const eDrawInfo& info) const override;
    // eDynamicGeom: control points, wander, hit search and bounds; ready once a target is set.
    void Update(cTimeValue elapsed) override;

    // The hit search: rays along the offset spline, each from the previous end, stopping at the first hit;
    // at most kMaxRayStepsPerSpan rays a span.
    void FindEndPoint();

    const eGeomCurveTemplate* GetCurveTemplate() const { return GetTemplateAs<eGeomCurveTemplate>(); }

    // Fields after eDynamicGeom's, in order.
    // Written by the controller.
    mOCS m_target;
    mVec3 m_controlPoints[4];
    int m_nWanderClock;
    mVec3 m_offsetA;
    mVec3 m_offsetB;
    mVec3 m_velocityA;
    mVec3 m_velocityB;
    // Written by the controller.
    bool m_bCollide;
    int m_nRayStepsPerSpan;
    // Results of the hit search.
    bool m_bHit;
    // Forward axis the hit normal, origin the hit point.
    mOCS m_hitFrame;
    const eGeom* m_pHitGeom;
    cHandleT<eSurface> m_hitSurface;
    // The hit geometry's owner when it is a managed object. The pointer above is good only until the
    // world next changes; a reader of the hit in a later frame resolves this instead.
    cHandle m_hitOwner;
    // Written by the controller; cleared by the script action that changes the target.
    bool m_bHasTarget;
    // Set by Update once a target is set; only a ready curve is culled.
    bool m_bReady;
    unsigned int m_nCollisionMask;
    int m_nIgnoreCount;
    const eDynamicGeom* m_pIgnoreList[kMaxIgnoreGeoms];
};
