#pragma once
// The spreading band a moving object leaves on the surface below it: each update a short ray probes down
// from the object; where it meets the world the wake adds particles to its current segment, a strip that
// widens and fades behind the object. Leaving the surface or jumping ends the segment, which then shrinks
// away while a new one starts from a fixed pool.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "engine/model/effects/eEffectGeom.h"
#include "engine/world/geometry/eDynamicGeomTemplate.h"
#include "math/mVec3.h"

class eMaterial;

class eGeomWake;

class eGeomWakeTemplate : public eEffectGeomTemplate<eGeomWakeTemplate, eGeomWake>
{
    SNOW_TYPE(eGeomWakeTemplate)
public:
    // The longest segment a strip can draw: two vertices a particle within one chunk.
    static constexpr int kMaxSegmentLength = 32767;

    // 10 segments of 20, no material, 2 steps, width 0.25, fade start 0.5, texture length 0.5, spread 12,
    // probe from 0.1 up over 0.2, every collision bit, fade distance 1000.
    explicit eGeomWakeTemplate(cBase* owner);

    // cBase: one block of version 1 or 2: the dynamic template block, segment count, material, segment
    // length, steps, start width, fade start, texture length, in version 2 the spread rate, ray height, ray
    // length and collision mask. Anything else skips the block and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part, then the material.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the dynamic template part and every setting.
    void AssignCopy(const cBase* source) override;

    // As the instances use them: the segment count at least 0, the length 1 to kMaxSegmentLength, the steps
    // 1 to the length (more would shift particles past the array).
    int GetSegmentCount() const { return m_nSegmentCount < 0 ? 0 : m_nSegmentCount; }
    int GetSegmentLength() const;
    int GetSteps() const;

    // Fields after eDynamicGeomTemplate's, in order.
    int m_nSegmentCount;
    cHandleT<eMaterial> m_material;
    // A segment's particle array holds one more.
    int m_nSegmentLength;
    // Particles added per moving update: the new sample and steps - 1 interpolated ones.
    int m_nSteps;
    float m_fStartWidth;
    // Fraction of a segment after which its alpha falls towards its end.
    float m_fFadeStart;
    // Distance per texture repeat.
    float m_fTextureLength;
    // Width growth of older particles per unit moved per second.
    float m_fSpreadRate;
    float m_fRayHeight;
    float m_fRayLength;
    unsigned int m_nCollisionMask;
};

// One particle of a segment.
struct eGeomWakeParticle
{
    // Across the wake: normal x track axis.
    mVec3 m_lateral;
    // Along the wake.
    mVec3 m_track;
    mVec3 m_normal;
    // The surface point raised 0.02 along the normal.
    mVec3 m_position;
    float m_fTexCoord;
    float m_fWidth;
};

// One strip; copies duplicate the particles into the destination's pool.
struct eGeomWakeSegment
{
    // Visible particles; 0: free.
    int m_nCount = 0;
    // Newest first.
    cArray<eGeomWakeParticle> m_particles;
};

class eGeomWake : public eEffectGeom
{
    SNOW_TYPE(eGeomWake)
public:
    // The surface point is raised this far along its normal.
    static constexpr float kLift = 0.02f;
    // A move farther than this ends the segment.
    static constexpr float kMaxJump = 4.0f;

    // No segments, none current, first update to come.
    explicit eGeomWake(cBase* owner);
    ~eGeomWake() override;

    // cBase: sizes the segments and their particles to the template (kept as far as they fit), frees every
    // segment and takes the material's layer mask; without a template frees the segments.
    void Reset(cMemPool* pool, bool fromEditor) override;
    // cBase: the dynamic geometry part, the current segment, the segments (deep), position and flag.
    void AssignCopy(const cBase* source) override;
    // eEffectGeom: one depth-sorted record when the material resolves and the distance fade leaves some
    // opacity.
    void CullEffect(const eCamera& camera, eCameraBins* bins, float opacity) const override;
    // eGeom: the material once, then a strip per segment of more than one particle.
    void Draw(const eDrawInfo& info) const override;
    // eDynamicGeom: probes the surface, grows, shrinks or ends segments, and re-bounds the wake.
    void Update(cTimeValue elapsed) override;

    const eGeomWakeTemplate* GetWakeTemplate() const { return GetTemplateAs<eGeomWakeTemplate>(); }

    // Fields after eDynamicGeom's, in order.
    // Index of the segment receiving particles; -1: none.
    int m_nCurrentSegment;
    cArray<eGeomWakeSegment> m_segments;
    mVec3 m_previousPosition;
    bool m_bFirstUpdate;

private:
    // The probe down the frame's up axis from above point: the surface point and normal on a hit.
    bool Probe(const eGeomWakeTemplate& geomTemplate, const mVec3& point, mVec3* hitPoint, mVec3* normal) const;
    // A particle on the surface: raised position and the axes from the normal and the frame's right axis.
    static void SetOnSurface(eGeomWakeParticle* particle, const mVec3& hitPoint, const mVec3& normal,
                             const mVec3& right);
    // Whether a segment has the particles the template asks for.
    bool IsUsable(const eGeomWakeSegment& segment, const eGeomWakeTemplate& geomTemplate) const;
};
