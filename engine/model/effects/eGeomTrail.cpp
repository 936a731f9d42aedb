/*
 * Records a moving geometry's path and draws it as a spline strip that fades towards its tail. The
 * template holds the settings; the instance holds the samples and the counts of samples, updates
 * and time. Reset has to size the sample array first, since Update records nothing into an array
 * of fewer than two entries. Update then adds a sample or retracts the tail and renews the bounds,
 * and Draw derives texture steps, alpha and vertices from those counts. Samples are world
 * positions, so the strip is drawn with an identity frame.
 */
#include "engine/model/effects/eGeomTrail.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/system/cSaturate.h"
#include "engine/model/effects/eGeomEffectUtil.h"
#include "engine/render/material/eGeomMtl.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "math/mBSpline.h"
#include "math/mBox.h"

#include <algorithm>
#include <limits>

SNOW_DEFINE_TYPE(eGeomTrailTemplate, eDynamicGeomTemplate, 53)
SNOW_DEFINE_TYPE(eGeomTrail, eDynamicGeom, 52)

eGeomTrailTemplate::eGeomTrailTemplate(cBase* owner)
    : eEffectGeomTemplate(owner), m_nStyle(kStyleCameraFacing), m_nSegments(8), m_nSubdivisions(3), m_fWidth(0.25f),
      m_fFadeLength(0.8f), m_bTileTexture(true), m_fadeInTime(0)
{
    m_fFadeDistance = 1000.0f;
}

bool eGeomTrailTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    const unsigned int version = block.GetVersion();
    if ((version != 1 && version != 2) || !eDynamicGeomTemplate::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // Everything is read into locals and stored after the last check, so a failed read leaves this
    // class's own settings as they were; the base part has already been read by then.
    cHandleT<eMaterial> material;
    material.Read(block, pool);
    int style = 0;
    int segments = 0;
    int subdivisions = 0;
    float width = 0.0f;
    float fadeLength = 0.0f;
    bool tile = false;
    int fadeIn = 0;
    bool ok = block.Read(style) && block.Read(segments) && block.Read(subdivisions) && block.Read(width) &&
              block.Read(fadeLength) && block.Read(tile);
    // Version 1 has no fade-in field: 15 segments become 15 / 30 * 600 = 300 ticks.
    if (ok && version >= 2) {
        ok = block.Read(fadeIn);
    } else if (ok) {
        // Older data faded in over the time the trail takes to fill at 30 updates a second.
        fadeIn = cSaturateCast<int>(static_cast<float>(segments) / 30.0f * 600.0f);
    }
    // A block cut short would take the rest from the records after it.
    if (!ok || block.IsPastEnd()) {
        block.Skip();
        return false;
    }
    m_material = material;
    m_nStyle = style;
    m_nSegments = segments;
    m_nSubdivisions = subdivisions;
    m_fWidth = width;
    m_fFadeLength = fadeLength;
    m_bTileTexture = tile;
    m_fadeInTime = fadeIn;
    return block.Finish();
}

void eGeomTrailTemplate::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                         unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    eVisitHandle(m_material, flags, this, visit, context, mode);
}

void eGeomTrailTemplate::AssignCopy(const cBase* source)
{
    const eGeomTrailTemplate* other = CopyTemplatePart(source);
    if (other == nullptr) {
        return;
    }
    m_material = other->m_material;
    m_nStyle = other->m_nStyle;
    m_nSegments = other->m_nSegments;
    m_nSubdivisions = other->m_nSubdivisions;
    m_fWidth = other->m_fWidth;
    m_fFadeLength = other->m_fFadeLength;
    m_bTileTexture = other->m_bTileTexture;
    m_fadeInTime = other->m_fadeInTime;
}

eGeomTrail::eGeomTrail(cBase* owner) : eEffectGeom(owner), m_nSampleCount(0), m_nUpdateCount(0), m_totalTime(0) {}

eGeomTrail::~eGeomTrail()
{
    m_samples.RemoveAll();
}

void eGeomTrail::Reset(cMemPool*, bool)
{
    m_nUpdateCount = 0;
    m_totalTime = 0;
    const eGeomTrailTemplate* geomTemplate = GetTrailTemplate();
    if (geomTemplate == nullptr) {
        m_samples.RemoveAll();
        m_nSampleCount = 0;
        return;
    }
    const int segments = geomTemplate->GetSegments();
    // The array gets one entry more than the segments, so that an entry exists at the index equal
    // to a full sample count: 8 segments give 9 entries.
    eGeomTrailParticle empty{};
    // A template asking for the largest count cannot add its closing sample: no trail then.
    if (segments == std::numeric_limits<int>::max() || !m_samples.SetSize(segments + 1, empty)) {
        m_samples.RemoveAll();
    }
    // A shorter trail keeps only the samples its array holds.
    m_nSampleCount = std::clamp(m_nSampleCount, 0, std::max(m_samples.GetSize() - 1, 0));
    const eGeomMtl* material = eGeomEffectUtil::GetGeomMtl(geomTemplate->m_material);
    m_nCullFlags = material != nullptr ? material->m_nPassMask : 0;
}

void eGeomTrail::AssignCopy(const cBase* source)
{
    const eGeomTrail* other = CopyDynamicPart<eGeomTrail>(source);
    if (other == nullptr) {
        return;
    }
    m_nSampleCount = other->m_nSampleCount;
    m_nUpdateCount = other->m_nUpdateCount;
    m_samples = other->m_samples;
    m_totalTime = other->m_totalTime;
}

void eGeomTrail::Update(cTimeValue elapsed)
{
    if (elapsed == 0) {
        return;
    }
    ++m_nUpdateCount;
    m_totalTime += elapsed;
    const mOCS& frame = GetLocalToWorld();
    const eGeomTrailTemplate* geomTemplate = GetTrailTemplate();
    const int size = m_samples.GetSize();
    if (geomTemplate == nullptr || size < 2) {
        return;
    }
    // The template may have changed since Reset, so the array's real size caps the count too and
    // keeps it below that size.
    const int segments = std::min(geomTemplate->GetSegments(), size - 1);
    mVec3 a = frame.origin;
    mVec3 b = frame.origin;
    a.w = 0.0f;
    b.w = 0.0f;
    // A camera-facing trail stores the same point twice and gets its width in Draw; other styles
    // store two edges, half a width either side along the frame's up axis.
    if (geomTemplate->m_nStyle != eGeomTrailTemplate::kStyleCameraFacing) {
        const float half = geomTemplate->m_fWidth / 2.0f;
        a = frame.origin + frame.up * half;
        b = frame.origin - frame.up * half;
    }

    if (m_nSampleCount == 0) {
        for (int i = 0; i < size; ++i) {
            m_samples[i] = eGeomTrailParticle{a, b};
        }
        m_nSampleCount = 1;
    } else if (eGeomEffectUtil::NearlyEqual(a, m_samples[0].m_edgeA) &&
               eGeomEffectUtil::NearlyEqual(b, m_samples[0].m_edgeB)) {
        // Standing still: once the trail has had time to fill, its tail retracts a step per update.
        if (m_nUpdateCount >= segments) {
            --m_nSampleCount;
        }
    } else {
        // Copying from the tail forwards reads each entry before it is overwritten. The whole
        // array shifts, so the sample that drops out of a full count still sits one place past it.
        for (int i = size - 1; i > 0; --i) {
            m_samples[i] = m_samples[i - 1];
        }
        m_samples[0] = eGeomTrailParticle{a, b};
        m_nSampleCount = std::min(m_nSampleCount + 1, segments);
    }

    mBox box;
    box.SetEmpty();
    for (int i = 0; i < m_nSampleCount; ++i) {
        box.Extend(1, &m_samples[i].m_edgeA, sizeof(mVec3));
        box.Extend(1, &m_samples[i].m_edgeB, sizeof(mVec3));
    }
    // Draw offsets a camera-facing strip sideways by half the width, which the sample points alone
    // do not cover. The count test leaves an empty box as it is.
    if (geomTemplate->m_nStyle == eGeomTrailTemplate::kStyleCameraFacing && m_nSampleCount > 0) {
        const float w = geomTemplate->m_fWidth;
        box.min = box.min - mVec3(w, w, w);
        box.max = box.max + mVec3(w, w, w);
    }
    TakeBounds(box);
}

void eGeomTrail::CullEffect(const eCamera& camera, eCameraBins* bins, float opacity) const
{
    const eGeomTrailTemplate* geomTemplate = GetTrailTemplate();
    CullStrip(geomTemplate != nullptr ? &geomTemplate->m_material : nullptr, camera, bins, opacity);
}

void eGeomTrail::Draw(const eDrawInfo& info) const
{
    const eGeomTrailTemplate* geomTemplate = GetTrailTemplate();
    const int n = m_nSampleCount;
    if (geomTemplate == nullptr || n < 2 || n >= m_samples.GetSize() || info.m_pCamera == nullptr) {
        return;
    }
    const int segments = geomTemplate->GetSegments();
    const int k = geomTemplate->GetSubdivisions();
    const float S = static_cast<float>(segments);
    const float kf = static_cast<float>(k);

    // Texture coordinate along the trail.
    float texStep = 1.0f;
    float tex = 0.0f;
    // Untiled with 8 segments, a full trail starts at 1 - 8 / 9 = 0.11 and one of 2 samples at
    // 0.78; with 3 subdivisions each pair then adds 1 / 24.
    if (!geomTemplate->m_bTileTexture) {
        texStep = 1.0f / S;
        tex = 1.0f - static_cast<float>(n) / (1.0f + S);
    }
    texStep /= kf;

    // The running alpha: the fade-in, a retracting trail fading as a whole, then the tail's fade.
    const int fadeIn = geomTemplate->m_fadeInTime;
    float a = fadeIn == 0 ? 1.0f
                          : std::clamp(static_cast<float>(static_cast<int>(m_totalTime)) / static_cast<float>(fadeIn),
                                       0.0f, 1.0f);
    const float fadeLength = geomTemplate->m_fFadeLength;
    const float m = static_cast<float>(std::min(m_nUpdateCount, segments));
    // With 8 segments and fade length 0.8, K is 1.6. A trail retracted to 4 samples has m - nf =
    // 4, so its alpha is multiplied by 1 - 2.4 / 6.4 = 0.625. At fade length 0, K equals S, the
    // branch is not taken and the zero S - K is not divided by.
    const float K = S * (1.0f - fadeLength);
    const float nf = static_cast<float>(n);
    if (m - nf > K) {
        a *= 1.0f - (m - nf - K) / (S - K);
    }
    // For a full trail of 8 the threshold is 6.4 / 8 = 0.8. With 3 subdivisions pairSpan is 21, so
    // the fall starts at pair 5 (1 - 5 / 21 = 0.76) and each step takes off 1 / 19.2.
    const float threshold = (m - K) / nf;
    const float alphaStep = fadeLength == 0.0f ? 0.0f : -1.0f / (S * fadeLength * kf);

    // Counted wide: data may ask for more subdivisions than any strip can hold.
    const long long vertexCount = 2 + 2LL * k * (n + 1);
    eDynamicVertChunk chunk;
    if (vertexCount > eDynamicVertChunk::kMaxCount ||
        !chunk.BeginStrip(static_cast<int>(vertexCount), GetRadius(), m_localToWorld.origin)) {
        return;
    }
    const float drawOpacity = info.m_fOpacity;
    const mVec3 camera = info.m_pCamera->m_cameraToWorld.origin;
    const float half = geomTemplate->m_fWidth / 2.0f;
    const bool ribbon = geomTemplate->m_nStyle == eGeomTrailTemplate::kStyleRibbon;
    const int stride = static_cast<int>(sizeof(eGeomTrailParticle));
    const mVec3* edgeA = &m_samples[0].m_edgeA;
    const mVec3* edgeB = &m_samples[0].m_edgeB;
    const float pairSpan = static_cast<float>((n - 1) * k);
    mVec3 previous = m_samples[0].m_edgeA;

    int pair = 0;
    // Writes the two vertices at one spline position and advances the running alpha, texture
    // coordinate and previous centre, so calls must follow the strip from head to tail.
    auto writePair = [&](int segment, float t) {
        // Taken before the step below, so a decrement shows from the next pair on. The clamp acts
        // on this copy; the running value may fall below 0, which keeps the last pairs
        // transparent.
        float pairAlpha = std::clamp(a, 0.0f, 1.0f);
        if (1.0f - static_cast<float>(pair) / pairSpan <= threshold) {
            a += alphaStep;
        }
        mVec3 left;
        mVec3 right;
        mVec3 p;
        mBSpline::Interpolate(segment, t, edgeA, n, stride, &p);
        p.w = 0.0f;
        if (ribbon) {
            left = p;
            mBSpline::Interpolate(segment, t, edgeB, n, stride, &right);
        } else {
            // The first pair sits on the newest sample, transparent, facing along the first step.
            mVec3 centre = p;
            mVec3 from = previous;
            if (pair == 0) {
                centre = m_samples[0].m_edgeA;
                from = centre;
                mBSpline::Interpolate(0, 1.0f / kf, edgeA, n, stride, &p);
                p.w = 0.0f;
                pairAlpha = 0.0f;
            }
            // The offset is at right angles to both the line of sight and the direction of travel,
            // which turns the strip's face to the camera.
            const mVec3 side = Cross(Unit(p - camera), Unit(p - from)) * half;
            left = centre - side;
            right = centre + side;
            previous = centre;
        }
        const int p255 = cSaturateCast<int>(255.0f * pairAlpha);
        const unsigned int alpha = static_cast<unsigned int>(
            std::clamp(cSaturateCast<int>(255.0f * (static_cast<float>(p255) / 255.0f) * drawOpacity), 0, 255));
        const unsigned int colour = eGeomEffectUtil::White(alpha);
        chunk.AddVertex(left.x, left.y, left.z, colour, tex, 0.0f);
        chunk.AddVertex(right.x, right.y, right.z, colour, tex, 1.0f);
        tex += texStep;
        ++pair;
    };
    // One opening pair plus k for each of the n + 1 segments has to match vertexCount: n = 8 and k
    // = 3 give 28 pairs, 56 vertices.
    writePair(0, 0.0f);
    for (int segment = 0; segment <= n; ++segment) {
        for (int j = 1; j <= k; ++j) {
            writePair(segment, static_cast<float>(j) / kf);
        }
    }
    chunk.End(nullptr);
    if (eGeomMtl::ApplyWorldDynamic(info.m_pMaterial, *info.m_pCamera, mOCS::Identity(), m_fScale, 1.0f)) {
        chunk.Draw();
    }
}
