/*
 * Each Update rebuilds four control points from the geometry's frame and the target, moves the two
 * inner ones by the wander offsets, searches for a hit and widens the bounds if needed. CullEffect
 * queues the ribbon only after an Update has seen a target. Draw then evaluates the spline again
 * from the same control points and offsets, ending it at the stored hit if there is one, and emits
 * a strip in world space. The offsets and hit results are therefore the link between the two: the
 * search and the drawing must bend the spline in the same way.
 */
#include "engine/model/effects/eGeomCurve.h"

#include "core/files/cReadBlock.h"
#include "core/system/cRand.h"
#include "core/system/cSaturate.h"
#include "engine/collision/queries/eRayCast.h"
#include "engine/model/effects/eGeomEffectUtil.h"
#include "engine/render/material/eGeomMtl.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "math/mBSpline.h"
#include "math/mBox.h"

#include <algorithm>

SNOW_DEFINE_TYPE(eGeomCurveTemplate, eDynamicGeomTemplate, 467)
SNOW_DEFINE_TYPE(eGeomCurve, eDynamicGeom, 468)

namespace {

// A draw of the unseeded generator in [0, 1).
float NextUnit()
{
    // The factor is slightly below 1/2^32, so a 32-bit draw that rounds up to 2^32 as a float
    // still gives less than 1.
    return static_cast<float>(cIRand()) * 2.328306e-10f;
}

// amplitude x (1 - 2r) on each axis, drawn z first.
mVec3 RandomOffset(float amplitude)
{
    // Separate statements fix the order of the draws, which constructor arguments would leave
    // unspecified. With amplitude 2, a draw of 0.25 gives 2 x (1 - 0.5) = 1.
    const float z = amplitude * (1.0f - 2.0f * NextUnit());
    const float y = amplitude * (1.0f - 2.0f * NextUnit());
    const float x = amplitude * (1.0f - 2.0f * NextUnit());
    mVec3 v(x, y, z);
    v.w = 0.0f;
    return v;
}

mVec3 Zero()
{
    mVec3 v(0.0f, 0.0f, 0.0f);
    v.w = 0.0f;
    return v;
}

} // namespace

eGeomCurveTemplate::eGeomCurveTemplate(cBase* owner)
    : eEffectGeomTemplate(owner), m_nSegmentsPerSpan(10), m_fWidth(0.25f), m_bTileByLength(true),
      m_fStartTangentLength(1.0f), m_fEndTangentLength(1.0f), m_fJitter(0.0f), m_fWanderAmplitude(0.0f),
      m_nWanderPeriod(0), m_fTile(1.0f), m_bTaper(false), m_fTaperPercent(0.0f), m_nTaperEnd(1)
{
    m_fFadeDistance = 1000.0f;
}

int eGeomCurveTemplate::GetSegmentsPerSpan() const
{
    // The lower limit keeps Draw from dividing by zero, the upper one keeps its points inside the
    // buffer: a stored 0 acts as 1, a stored 5000 as 409.
    return std::clamp(m_nSegmentsPerSpan, 1, kMaxSegmentsPerSpan);
}

bool eGeomCurveTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3);
    const unsigned int version = block.GetVersion();
    if (version < 1 || version > 3 || !eDynamicGeomTemplate::Read(file, pool)) {
        block.Skip();
        return false;
    }
    cHandleT<eMaterial> material;
    material.Read(block, pool);
    int segments = 0;
    float width = 0.0f;
    bool tileByLength = false;
    float startTangent = 0.0f;
    float endTangent = 0.0f;
    float jitter = 0.0f;
    float amplitude = 0.0f;
    int period = 0;
    // Values that older versions lack start from the current settings. A version 2 block leaves
    // the taper unchanged; a version 1 block also leaves the tile unchanged unless it tiles by
    // length.
    float tile = m_fTile;
    bool taper = m_bTaper;
    float taperPercent = m_fTaperPercent;
    int taperEnd = m_nTaperEnd;
    bool ok = block.Read(segments) && block.Read(width) && block.Read(tileByLength) && block.Read(startTangent) &&
              block.Read(endTangent) && block.Read(jitter) && block.Read(amplitude) && block.Read(period);
    if (ok && version >= 2) {
        ok = block.Read(tile);
    } else if (ok && tileByLength) {
        // Older data repeated the texture once a drawn segment.
        tile = static_cast<float>(segments);
    }
    if (ok && version >= 3) {
        ok = block.Read(taper) && block.Read(taperPercent) && block.Read(taperEnd);
    }
    // A block cut short would take the rest from the records after it.
    if (!ok || block.IsPastEnd()) {
        block.Skip();
        return false;
    }
    // The settings of this class are assigned only from here on, so a block rejected above leaves
    // them as they were.
    m_material = material;
    m_nSegmentsPerSpan = segments;
    m_fWidth = width;
    m_bTileByLength = tileByLength;
    m_fStartTangentLength = startTangent;
    m_fEndTangentLength = endTangent;
    m_fJitter = jitter;
    m_fWanderAmplitude = amplitude;
    m_nWanderPeriod = period;
    m_fTile = tile;
    m_bTaper = taper;
    m_fTaperPercent = taperPercent;
    m_nTaperEnd = taperEnd;
    return block.Finish();
}

void eGeomCurveTemplate::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                         unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    eVisitHandle(m_material, flags, this, visit, context, mode);
}

void eGeomCurveTemplate::AssignCopy(const cBase* source)
{
    const eGeomCurveTemplate* other = CopyTemplatePart(source);
    if (other == nullptr) {
        return;
    }
    m_material = other->m_material;
    m_nSegmentsPerSpan = other->m_nSegmentsPerSpan;
    m_fWidth = other->m_fWidth;
    m_bTileByLength = other->m_bTileByLength;
    m_fStartTangentLength = other->m_fStartTangentLength;
    m_fEndTangentLength = other->m_fEndTangentLength;
    m_fJitter = other->m_fJitter;
    m_fWanderAmplitude = other->m_fWanderAmplitude;
    m_nWanderPeriod = other->m_nWanderPeriod;
    m_fTile = other->m_fTile;
    m_bTaper = other->m_bTaper;
    m_fTaperPercent = other->m_fTaperPercent;
    m_nTaperEnd = other->m_nTaperEnd;
}

eGeomCurve::eGeomCurve(cBase* owner)
    : eEffectGeom(owner), m_target(mOCS::Identity()), m_nWanderClock(0), m_offsetA(Zero()), m_offsetB(Zero()),
      m_velocityA(Zero()), m_velocityB(Zero()), m_bCollide(false), m_nRayStepsPerSpan(1), m_bHit(false),
      m_hitFrame(mOCS::Identity()), m_pHitGeom(nullptr), m_bHasTarget(false), m_bReady(false), m_nCollisionMask(0),
      m_nIgnoreCount(0), m_pIgnoreList{}
{
    for (mVec3& point : m_controlPoints) {
        point = Zero();
    }
}

void eGeomCurve::Reset(cMemPool*, bool)
{
    const eGeomCurveTemplate* geomTemplate = GetCurveTemplate();
    if (geomTemplate == nullptr) {
        return;
    }
    // Cleared first, so that a material that no longer resolves does not leave the mask of an
    // earlier one.
    m_nCullFlags = 0;
    if (const eGeomMtl* material = eGeomEffectUtil::GetGeomMtl(geomTemplate->m_material)) {
        m_nCullFlags = material->m_nPassMask;
    }
}

void eGeomCurve::AssignCopy(const cBase* source)
{
    const eGeomCurve* other = CopyDynamicPart<eGeomCurve>(source);
    if (other == nullptr) {
        return;
    }
    m_target = other->m_target;
    for (int i = 0; i < 4; ++i) {
        m_controlPoints[i] = other->m_controlPoints[i];
    }
    m_nWanderClock = other->m_nWanderClock;
    m_offsetA = other->m_offsetA;
    m_offsetB = other->m_offsetB;
    m_velocityA = other->m_velocityA;
    m_velocityB = other->m_velocityB;
    m_bCollide = other->m_bCollide;
    m_nRayStepsPerSpan = other->m_nRayStepsPerSpan;
    m_bHit = other->m_bHit;
    m_hitFrame = other->m_hitFrame;
    m_pHitGeom = other->m_pHitGeom;
    m_hitSurface = other->m_hitSurface;
    m_hitOwner = other->m_hitOwner;
    m_bHasTarget = other->m_bHasTarget;
    m_bReady = other->m_bReady;
    m_nCollisionMask = other->m_nCollisionMask;
    m_nIgnoreCount = other->m_nIgnoreCount;
    for (int i = 0; i < kMaxIgnoreGeoms; ++i) {
        // All slots are copied whatever the count says. They are bare pointers that the curve does
        // not own, so both curves then ignore the same geometries.
        m_pIgnoreList[i] = other->m_pIgnoreList[i];
    }
}

void eGeomCurve::Update(cTimeValue elapsed)
{
    const mOCS& frame = GetLocalToWorld();
    const eGeomCurveTemplate* geomTemplate = GetCurveTemplate();
    if (geomTemplate == nullptr) {
        return;
    }
    // The sum is made unsigned because signed overflow would be undefined.
    m_nWanderClock = static_cast<int>(static_cast<unsigned int>(m_nWanderClock) + static_cast<unsigned int>(elapsed));

    m_controlPoints[0] = frame.origin;
    m_controlPoints[0].w = 0.0f;
    // The inner points lie along each frame's forward axis, so the tangent lengths set how far the
    // ribbon follows that axis before it bends away.
    m_controlPoints[1] = m_controlPoints[0] + frame.forward * geomTemplate->m_fStartTangentLength;
    m_controlPoints[3] = m_target.origin;
    m_controlPoints[3].w = 0.0f;
    m_controlPoints[2] = m_controlPoints[3] + m_target.forward * geomTemplate->m_fEndTangentLength;

    const int period = geomTemplate->m_nWanderPeriod;
    // The test for a positive period also protects the division below.
    if (period > 0 && m_nWanderClock > period) {
        // The offsets reach their new targets one period from now.
        const mVec3 targetA = RandomOffset(geomTemplate->m_fWanderAmplitude);
        const mVec3 targetB = RandomOffset(geomTemplate->m_fWanderAmplitude);
        // The velocities are steps per update, not per tick. With 50 ticks elapsed and a period of
        // 1000 the rate is 0.05, so 20 updates of that length cover the whole way. Starting from
        // the current offset keeps the ribbon from jumping.
        const float rate = static_cast<float>(static_cast<int>(elapsed)) / static_cast<float>(period);
        m_velocityA = (targetA - m_offsetA) * rate;
        m_velocityB = (targetB - m_offsetB) * rate;
        m_nWanderClock = 0;
    }
    // This runs on every update, also between new targets. Without a period the velocities keep
    // their values, which are zero from the constructor.
    m_offsetA = m_offsetA + m_velocityA;
    m_offsetB = m_offsetB + m_velocityB;

    mBox box;
    box.SetEmpty();
    box.Extend(4, m_controlPoints, sizeof(mVec3));
    const float w = geomTemplate->m_fWidth;
    // The box grows by the full width on each side, although the ribbon reaches only half of it
    // from its centre line.
    box.min = box.min - mVec3(w, w, w);
    box.max = box.max + mVec3(w, w, w);

    // The search reads the control points and offsets, so it has to follow their update above.
    FindEndPoint();

    // At scale 1 a stored radius of 4 grows to a new 5 but stays for a new 3. A negative radius is
    // taken whatever its size, but only once, since an equal value does not raise the flag again.
    const float radius = eGeomEffectUtil::BoundingRadius(box, GetLocalToWorld().origin);
    // The bounds only grow, so the world re-places the curve only when it outgrows them.
    if ((radius > m_fRadius * m_fScale || radius < 0.0f) && radius != m_fRadius) {
        m_fRadius = radius;
        SetGeomFlagsOnOff(kGeomNeedsUpdate, 0);
    }
    GetLocalToWorld();
    // Update only ever sets the flag, so a curve stays ready when its target is cleared later.
    if (m_bHasTarget) {
        m_bReady = true;
    }
}

void eGeomCurve::FindEndPoint()
{
    if (!m_bCollide) {
        // Only the flag is dropped; the other hit fields keep their last values and mean nothing
        // while it is false.
        m_bHit = false;
        return;
    }
    // These are the same offset points that Draw uses for an unhit curve, without its small
    // extension at the ends.
    const mVec3 points[4] = {m_controlPoints[0], m_controlPoints[1] + m_offsetA, m_controlPoints[2] + m_offsetB,
                             m_controlPoints[3]};
    const int stride = static_cast<int>(sizeof(mVec3));
    mVec3 start;
    mBSpline::Interpolate(0, 0.0f, points, 4, stride, &start);
    start.w = 0.0f;
    // A count of 0 or less leaves both loops without a ray, and the search ends with no hit.
    const int n = std::min(m_nRayStepsPerSpan, kMaxRayStepsPerSpan);
    const float step = n > 0 ? 1.0f / static_cast<float>(n) : 0.0f;
    // The count is written from outside, so it is limited to the array's size before it is used as
    // an index bound.
    const int ignores = std::clamp(m_nIgnoreCount, 0, kMaxIgnoreGeoms);
    for (int span = 0; span < eGeomCurveTemplate::kSpans; ++span) {
        float t = 0.0f;
        for (int i = 0; i < n; ++i) {
            // t moves before it is used, because t = 0 is the point where the previous ray ended.
            // With n = 2 the rays of a span end at t = 0.5 and t = 1.
            t += step;
            mVec3 end;
            mBSpline::Interpolate(span, t, points, 4, stride, &end);
            end.w = 0.0f;
            mVec3 direction = end - start;
            // Normalize returns the length from before, which limits the ray to this piece of the
            // curve.
            const float length = direction.Normalize();
            eRayCast cast(m_nCollisionMask, start, direction, length);
            for (int j = 0; j < ignores; ++j) {
                cast.AddIgnoreGeom(m_pIgnoreList[j]);
            }
            GetLocalToWorld();
            m_bHit = cast.Intersect(m_pWorld, m_pRoom);
            if (m_bHit) {
                // With the normal as the forward axis, Draw's end tangent leaves the surface at a
                // right angle.
                m_hitFrame.SetDir(cast.m_result.normal);
                m_hitFrame.origin = cast.m_result.point;
                m_pHitGeom = cast.m_result.geom;
                m_hitSurface = cast.m_result.surface;
                const cBase* owner = m_pHitGeom != nullptr ? m_pHitGeom->GetOwner() : nullptr;
                m_hitOwner = cHandle(dcast<const cObject*>(owner));
                // The pieces are tried from the start of the curve, so stopping here keeps the
                // first hit along it, and the results stay untouched by later pieces.
                return;
            }
            start = end;
        }
    }
    m_bHit = false;
}

void eGeomCurve::CullEffect(const eCamera& camera, eCameraBins* bins, float opacity) const
{
    const eGeomCurveTemplate* geomTemplate = GetCurveTemplate();
    const bool shown = m_fOpacity != 0.0f && m_bReady && geomTemplate != nullptr;
    // A null handle makes CullStrip add nothing, so all reasons for not showing the curve end in
    // this one argument.
    CullStrip(shown ? &geomTemplate->m_material : nullptr, camera, bins, opacity);
}

void eGeomCurve::Draw(const eDrawInfo& info) const
{
    const eGeomCurveTemplate* geomTemplate = GetCurveTemplate();
    if (geomTemplate == nullptr || info.m_pCamera == nullptr) {
        return;
    }
    GetLocalToWorld();
    const int perSpan = geomTemplate->GetSegmentsPerSpan();
    const float step = 1.0f / static_cast<float>(perSpan);
    const float width = geomTemplate->m_fWidth;
    const float halfWidth = width * 0.5f;
    const mVec3 camera = info.m_pCamera->m_cameraToWorld.origin;
    const float opacity = std::clamp(info.m_fOpacity, 0.0f, 1.0f);
    const unsigned int colour = eGeomEffectUtil::White(static_cast<unsigned int>(cSaturateCast<int>(255.0f * opacity)));

    mVec3 spline[4];
    // The spline is built in a local array because its ends are moved below; the control points
    // must stay as Update left them.
    spline[0] = m_controlPoints[0];
    spline[1] = m_controlPoints[1] + m_offsetA;
    if (m_bCollide && m_bHit) {
        // A hit replaces the target frame for both last points, so the ribbon arrives along the
        // surface normal, while the wander offset still applies to the inner point.
        spline[2] = m_hitFrame.origin + m_hitFrame.forward * geomTemplate->m_fEndTangentLength + m_offsetB;
        spline[3] = m_hitFrame.origin;
    } else {
        spline[2] = m_controlPoints[2] + m_offsetB;
        spline[3] = m_controlPoints[3];
    }
    // The ends reach a little past the end points, along the unhit line between them.
    const mVec3 d = Unit(m_controlPoints[3] - m_controlPoints[0]);
    // A width of 1 moves each end by 0.25.
    spline[0] = spline[0] - d * (0.25f * width);
    spline[3] = spline[3] + d * (0.25f * width);

    // Five spans of at most 409 points make 2045, which fits; raising either limit means raising
    // this one.
    constexpr int kMaxPoints = 2047;
    mVec3 points[kMaxPoints];
    int m = 0;
    const float jitter = geomTemplate->m_fJitter;
    for (int span = 0; span < eGeomCurveTemplate::kSpans; ++span) {
        float t = 0.0f;
        for (int i = 0; i < perSpan; ++i) {
            // Each span leaves out its t = 0, which the span before has already given as t = 1.
            // With 10 segments a span, t runs from 0.1 to 1 and the buffer gets 50 points.
            t += step;
            mVec3 p;
            mBSpline::Interpolate(span, t, spline, 4, static_cast<int>(sizeof(mVec3)), &p);
            p.w = 0.0f;
            // The jitter is drawn anew on each draw and is not stored, so it affects neither the
            // hit search nor the bounds.
            points[m++] = p + RandomOffset(jitter);
        }
    }

    float length = 0.0f;
    for (int i = 0; i + 1 < m; ++i) {
        // The length is taken over the jittered points, so it matches the distances summed for u
        // and f below.
        length += points[i].Distance(points[i + 1]);
    }
    // The rate is texture repeats per world unit. For a length of 20 and a tile of 4, tiling by
    // length gives (20 / 4) / 20 = 0.25 and u ends at 5; otherwise it is 4 / 20 = 0.2 and u ends
    // at 4.
    const float rate =
        (geomTemplate->m_bTileByLength ? length / geomTemplate->m_fTile : geomTemplate->m_fTile) / length;
    float startHalf = halfWidth;
    float endHalf = halfWidth;
    if (geomTemplate->m_bTaper) {
        // The percentage is what remains of the width at the tapered end: 50 turns a half width of
        // 0.5 into 0.25, and 100 changes nothing.
        const float scale = geomTemplate->m_fTaperPercent / 100.0f;
        if (geomTemplate->m_nTaperEnd == 0) {
            startHalf *= scale;
        } else {
            endHalf *= scale;
        }
    }

    eDynamicVertChunk chunk;
    // Each point gives two vertices, one for each edge, so the calls to AddVertex below must add
    // up to exactly 2 * m.
    if (!chunk.BeginStrip(2 * m, GetRadius(), m_localToWorld.origin)) {
        return;
    }
    // The side vector is left unnormalised: the ribbon narrows where it points at the camera.
    mVec3 side = Cross(Unit(points[0] - camera), Unit(points[1] - points[0]));
    mVec3 a = points[0] - side * startHalf;
    mVec3 b = points[0] + side * startHalf;
    chunk.AddVertex(a.x, a.y, a.z, colour, 0.0f, 0.0f);
    chunk.AddVertex(b.x, b.y, b.z, colour, 0.0f, 1.0f);
    float u = 0.0f;
    float f = 0.0f;
    for (int i = 0; i + 1 < m; ++i) {
        mVec3 direction = points[i + 1] - points[i];
        const float s = direction.Normalize();
        u += s * rate;
        // f is the share of the length covered so far, so the taper follows distance and not the
        // point index.
        f += s / length;
        side = Cross(Unit(points[i + 1] - camera), direction);
        // From 0.5 at the start to 0.25 at the end, the half width at f = 0.5 is 0.375.
        const float half = startHalf + f * (endHalf - startHalf);
        a = points[i + 1] - side * half;
        b = points[i + 1] + side * half;
        chunk.AddVertex(a.x, a.y, a.z, colour, u, 0.0f);
        chunk.AddVertex(b.x, b.y, b.z, colour, u, 1.0f);
    }
    chunk.End(nullptr);
    // The vertices are already in world space, so the identity frame is passed; the geometry's own
    // frame would move them a second time.
    if (eGeomMtl::ApplyWorldDynamic(info.m_pMaterial, *info.m_pCamera, mOCS::Identity(), m_fScale, 1.0f)) {
        chunk.Draw();
    }
}
