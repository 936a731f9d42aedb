#pragma once
// A smooth textured strip that follows a moving geometry: each update records where the geometry is (one
// point, or two edges across its up axis), each draw turns the recorded samples into a B-spline strip that
// fades towards its tail. A trail that stops retracts, fading as a whole.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "engine/model/effects/eEffectGeom.h"
#include "engine/world/geometry/eDynamicGeomTemplate.h"
#include "math/mVec3.h"

class eMaterial;

class eGeomTrail;

class eGeomTrailTemplate : public eEffectGeomTemplate<eGeomTrailTemplate, eGeomTrail>
{
    SNOW_TYPE(eGeomTrailTemplate)
public:
    enum eStyle : int
    {
        kStyleCameraFacing = 0,
        kStyleRibbon = 1,
    };

    // No material, style 0, 8 segments, 3 subdivisions, width 0.25, fade length 0.8, tiled, no fade-in,
    // fade distance 1000.
    explicit eGeomTrailTemplate(cBase* owner);

    // cBase: one block of version 1 or 2: the dynamic template block, the material, style, segments,
    // subdivisions, width, fade length and tile byte, in version 2 the fade-in ticks. Version 1 derives the
    // fade-in from the segments. Anything else skips the block and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part, then the material.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the dynamic template part and every setting.
    void AssignCopy(const cBase* source) override;

    // Segments and subdivisions as the instances use them: below 1 counts as 1.
    int GetSegments() const { return m_nSegments < 1 ? 1 : m_nSegments; }
    int GetSubdivisions() const { return m_nSubdivisions < 1 ? 1 : m_nSubdivisions; }

    // Fields after eDynamicGeomTemplate's, in order.
    cHandleT<eMaterial> m_material;
    int m_nStyle;
    // Samples kept; the sample array holds one more.
    int m_nSegments;
    // Strip vertex pairs per sample step.
    int m_nSubdivisions;
    float m_fWidth;
    // Fraction of a full trail, at its tail, over which the alpha falls to 0.
    float m_fFadeLength;
    // The texture repeats once per sample step; else it spans a full trail once.
    bool m_bTileTexture;
    cTimeValue m_fadeInTime;
};

// One recorded sample: two world positions, equal for a camera-facing trail.
struct eGeomTrailParticle
{
    mVec3 m_edgeA;
    mVec3 m_edgeB;
};

class eGeomTrail : public eEffectGeom
{
    SNOW_TYPE(eGeomTrail)
public:
    // No samples, nothing recorded.
    explicit eGeomTrail(cBase* owner);
    ~eGeomTrail() override;

    // cBase: counters to 0; sizes the samples to the template's segments + 1 (kept as far as they fit) and
    // takes the material's layer mask, or frees the samples without a template.
    void Reset(cMemPool* pool, bool fromEditor) override;
    // cBase: the dynamic geometry part, the counts, the samples and the time.
    void AssignCopy(const cBase* source) override;
    // eEffectGeom: one depth-sorted record when the material resolves and the distance fade leaves some
    // opacity.
    void CullEffect(const eCamera& camera, eCameraBins* bins, float opacity) const override;
    // eGeom: one triangle strip along the samples' B-spline.
    void Draw(const eDrawInfo& info) const override;
    // eDynamicGeom: records a sample (or retracts a still trail) and re-bounds the trail.
    void Update(cTimeValue elapsed) override;

    const eGeomTrailTemplate* GetTrailTemplate() const { return GetTemplateAs<eGeomTrailTemplate>(); }

    // Fields after eDynamicGeom's, in order.
    // Valid samples, 0 to segments.
    int m_nSampleCount;
    // Updates since Reset.
    int m_nUpdateCount;
    // Newest first.
    cArray<eGeomTrailParticle> m_samples;
    cTimeValue m_totalTime;
};
