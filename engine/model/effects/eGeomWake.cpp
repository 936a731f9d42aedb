/*
 * Leaves a textured strip on the surface a moving geometry passes over. Update casts a ray down
 * from the carrier and, on a hit, adds surface-aligned particles at the front of the current
 * segment; a miss or a large jump ends that segment, which then shrinks while a later update opens
 * a free one. Reset has to size the segments from the template first, because Update adds to a
 * segment only if its particle array fits the template's length. Each segment's count tells how
 * many particles from the front are live, and Draw makes a separate strip of each segment with at
 * least two.
 */
#include "engine/model/effects/eGeomWake.h"

#include "core/files/cReadBlock.h"
#include "core/system/cSaturate.h"
#include "engine/collision/queries/eRayCast.h"
#include "engine/model/effects/eGeomEffectUtil.h"
#include "engine/render/material/eGeomMtl.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/render/video/eDynamicVertChunk.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "math/mBox.h"

#include <algorithm>

SNOW_DEFINE_TYPE(eGeomWakeTemplate, eDynamicGeomTemplate, 598)
SNOW_DEFINE_TYPE(eGeomWake, eDynamicGeom, 599)

eGeomWakeTemplate::eGeomWakeTemplate(cBase* owner)
    : eEffectGeomTemplate(owner), m_nSegmentCount(10), m_nSegmentLength(20), m_nSteps(2), m_fStartWidth(0.25f),
      m_fFadeStart(0.5f), m_fTextureLength(0.5f), m_fSpreadRate(12.0f), m_fRayHeight(0.1f), m_fRayLength(0.2f),
      m_nCollisionMask(0xFFFFFFFFu)
{
    m_fFadeDistance = 1000.0f;
}

int eGeomWakeTemplate::GetSegmentLength() const
{
    return std::clamp(m_nSegmentLength, 1, kMaxSegmentLength);
}

// Steps cannot exceed the segment length, so length - steps in Update is at least 0 and its shift
// stays inside the array.
int eGeomWakeTemplate::GetSteps() const
{
    return std::clamp(m_nSteps, 1, GetSegmentLength());
}

bool eGeomWakeTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    const unsigned int version = block.GetVersion();
    if ((version != 1 && version != 2) || !eDynamicGeomTemplate::Read(file, pool)) {
        block.Skip();
        return false;
    }
    int segmentCount = 0;
    bool ok = block.Read(segmentCount);
    cHandleT<eMaterial> material;
    if (ok) {
        material.Read(block, pool);
    }
    int segmentLength = 0;
    int steps = 0;
    float startWidth = 0.0f;
    float fadeStart = 0.0f;
    float textureLength = 0.0f;
    // Version 1 blocks carry no spread rate, so the value already held, 12 after construction,
    // stays.
    float spreadRate = m_fSpreadRate;
    float rayHeight = 0.0f;
    float rayLength = 0.0f;
    unsigned int mask = 0;
    ok = ok && block.Read(segmentLength) && block.Read(steps) && block.Read(startWidth) && block.Read(fadeStart) &&
         block.Read(textureLength);
    if (ok && version >= 2) {
        ok = block.Read(spreadRate);
    }
    ok = ok && block.Read(rayHeight) && block.Read(rayLength) && block.Read(mask);
    // A block cut short would take the rest from the records after it.
    if (!ok || block.IsPastEnd()) {
        block.Skip();
        return false;
    }
    m_nSegmentCount = segmentCount;
    m_material = material;
    m_nSegmentLength = segmentLength;
    m_nSteps = steps;
    m_fStartWidth = startWidth;
    m_fFadeStart = fadeStart;
    m_fTextureLength = textureLength;
    m_fSpreadRate = spreadRate;
    m_fRayHeight = rayHeight;
    m_fRayLength = rayLength;
    m_nCollisionMask = mask;
    return block.Finish();
}

void eGeomWakeTemplate::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                        unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    eVisitHandle(m_material, flags, this, visit, context, mode);
}

void eGeomWakeTemplate::AssignCopy(const cBase* source)
{
    const eGeomWakeTemplate* other = CopyTemplatePart(source);
    if (other == nullptr) {
        return;
    }
    m_nSegmentCount = other->m_nSegmentCount;
    m_material = other->m_material;
    m_nSegmentLength = other->m_nSegmentLength;
    m_nSteps = other->m_nSteps;
    m_fStartWidth = other->m_fStartWidth;
    m_fFadeStart = other->m_fFadeStart;
    m_fTextureLength = other->m_fTextureLength;
    m_fSpreadRate = other->m_fSpreadRate;
    m_fRayHeight = other->m_fRayHeight;
    m_fRayLength = other->m_fRayLength;
    m_nCollisionMask = other->m_nCollisionMask;
}

eGeomWake::eGeomWake(cBase* owner)
    : eEffectGeom(owner), m_nCurrentSegment(-1), m_previousPosition(0.0f, 0.0f, 0.0f), m_bFirstUpdate(true)
{
    m_previousPosition.w = 0.0f;
}

eGeomWake::~eGeomWake()
{
    m_segments.RemoveAll();
}

void eGeomWake::Reset(cMemPool*, bool)
{
    const eGeomWakeTemplate* geomTemplate = GetWakeTemplate();
    if (geomTemplate == nullptr) {
        m_segments.RemoveAll();
        return;
    }
    if (!m_segments.SetSize(geomTemplate->GetSegmentCount(), eGeomWakeSegment{})) {
        m_segments.RemoveAll();
    }
    // One particle beyond the length, because Update shifts up to and including index length: 20
    // gives 21.
    const int particles = geomTemplate->GetSegmentLength() + 1;
    const eGeomWakeParticle empty{};
    for (int i = 0; i < m_segments.GetSize(); ++i) {
        eGeomWakeSegment& segment = m_segments[i];
        // A segment whose particles cannot be had stays empty and is never used.
        if (!segment.m_particles.SetSize(particles, empty)) {
            segment.m_particles.RemoveAll();
        }
        segment.m_nCount = 0;
    }
    // The current index survives a Reset while it still names a segment; its count is 0 by now, so
    // the next hit seeds it afresh.
    if (m_nCurrentSegment >= m_segments.GetSize()) {
        m_nCurrentSegment = -1;
    }
    const eGeomMtl* material = eGeomEffectUtil::GetGeomMtl(geomTemplate->m_material);
    m_nCullFlags = material != nullptr ? material->m_nPassMask : 0;
}

void eGeomWake::AssignCopy(const cBase* source)
{
    const eGeomWake* other = CopyDynamicPart<eGeomWake>(source);
    if (other == nullptr) {
        return;
    }
    m_nCurrentSegment = other->m_nCurrentSegment;
    m_segments = other->m_segments;
    // If the copied array came out at another size, the copied index may name nothing, so no
    // segment stays current and Update picks one.
    if (m_segments.GetSize() != other->m_segments.GetSize()) {
        m_nCurrentSegment = -1;
    }
    m_previousPosition = other->m_previousPosition;
    m_bFirstUpdate = other->m_bFirstUpdate;
}

bool eGeomWake::IsUsable(const eGeomWakeSegment& segment, const eGeomWakeTemplate& geomTemplate) const
{
    return segment.m_particles.GetSize() == geomTemplate.GetSegmentLength() + 1;
}

// Casts from a point raised by the ray height along world Z, in the carrier's own down direction.
// With an upright carrier, height 0.1 and length 0.2 reach surfaces down to 0.1 below the point.
// The outputs are written on a hit only, so callers must test the result first.
bool eGeomWake::Probe(const eGeomWakeTemplate& geomTemplate, const mVec3& point, mVec3* hitPoint, mVec3* normal) const
{
    const mOCS& frame = GetLocalToWorld();
    mVec3 origin = point + mVec3(0.0f, 0.0f, geomTemplate.m_fRayHeight);
    mVec3 down = frame.up * -1.0f;
    eRayCast cast(geomTemplate.m_nCollisionMask, origin, down, geomTemplate.m_fRayLength);
    // The wake never hits what carries it.
    const eDynamicGeom* top = this;
    while (top->GetParent() != nullptr) {
        top = top->GetParent();
    }
    cast.AddIgnoreGeom(top);
    if (!cast.Intersect(m_pWorld, m_pRoom)) {
        return false;
    }
    *hitPoint = cast.m_result.point;
    *normal = cast.m_result.normal;
    return true;
}

// Builds the particle's axes from the hit: track runs along the surface at right angles to right,
// and lateral runs across the track. With normal (0, 0, 1) and right (1, 0, 0), track is (0, 1, 0)
// and lateral (-1, 0, 0). The lift along the normal holds the strip off the surface. Texture
// coordinate and width are left to the caller.
void eGeomWake::SetOnSurface(eGeomWakeParticle* particle, const mVec3& hitPoint, const mVec3& normal,
                             const mVec3& right)
{
    particle->m_normal = normal;
    particle->m_normal.w = 0.0f;
    particle->m_position = hitPoint + normal * kLift;
    particle->m_track = Unit(Cross(normal, right));
    particle->m_lateral = Cross(normal, particle->m_track);
}

void eGeomWake::Update(cTimeValue elapsed)
{
    if (elapsed == 0 || m_pWorld == nullptr) {
        return;
    }
    const eGeomWakeTemplate* geomTemplate = GetWakeTemplate();
    if (geomTemplate == nullptr) {
        return;
    }
    const float seconds = elapsed.GetSeconds();
    float moved = 0.0f;
    if (m_bFirstUpdate) {
        m_bFirstUpdate = false;
    } else {
        const mOCS& frame = GetLocalToWorld();
        moved = m_previousPosition.Distance(frame.origin);
        m_previousPosition = frame.origin;
    }

    const int segmentCount = m_segments.GetSize();
    // With no current segment, the first empty one of the right size is opened. If all are still
    // shrinking, the wake waits for a later update.
    if (m_nCurrentSegment < 0) {
        for (int i = 0; i < segmentCount; ++i) {
            if (m_segments[i].m_nCount == 0 && IsUsable(m_segments[i], *geomTemplate)) {
                m_nCurrentSegment = i;
                break;
            }
        }
    }
    // Ended segments shrink a particle an update.
    for (int i = 0; i < segmentCount; ++i) {
        if (i != m_nCurrentSegment && m_segments[i].m_nCount > 0) {
            --m_segments[i].m_nCount;
        }
    }
    // A segment sized for another template (changed since the last Reset, or whose storage could not be had
    // then) cannot take this template's shifts: it ends like a missed probe.
    if (m_nCurrentSegment >= 0 &&
        (m_nCurrentSegment >= segmentCount || !IsUsable(m_segments[m_nCurrentSegment], *geomTemplate))) {
        m_nCurrentSegment = -1;
    }
    if (m_nCurrentSegment < 0) {
        return;
    }

    const mOCS& frame = GetLocalToWorld();
    const mVec3 right = frame.right;
    mVec3 hitPoint;
    mVec3 normal;
    // A miss ends the segment but leaves its count, so it shrinks from the next update on. This
    // return comes before the bounds are rebuilt, so the earlier box stands.
    if (!Probe(*geomTemplate, frame.origin, &hitPoint, &normal)) {
        m_nCurrentSegment = -1;
        return;
    }
    eGeomWakeParticle sample{};
    SetOnSurface(&sample, hitPoint, normal, right);

    eGeomWakeSegment& segment = m_segments[m_nCurrentSegment];
    eGeomWakeParticle* particles = &segment.m_particles[0];
    const int length = geomTemplate->GetSegmentLength();
    const int steps = geomTemplate->GetSteps();
    if (segment.m_nCount == 0) {
        sample.m_fTexCoord = -4.0f;
        sample.m_fWidth = geomTemplate->m_fStartWidth;
        particles[0] = sample;
        segment.m_nCount = 1;
    } else if (eGeomEffectUtil::NearlyEqual(sample.m_position, particles[0].m_position)) {
        // Standing still shortens the live segment by one particle an update; at 0 the next hit
        // seeds it again.
        --segment.m_nCount;
    } else if (sample.m_position.Distance(particles[0].m_position) > kMaxJump) {
        // A jump ends the segment rather than stretching the strip across the gap; a later update
        // opens another.
        m_nCurrentSegment = -1;
        return;
    } else {
        // Widening depends on both distance and time: 0.1 moved at rate 12 over 1/30 second adds
        // 0.04 to each shifted particle.
        const float growth = moved * geomTemplate->m_fSpreadRate * seconds;
        // Going from the back reads each entry before it is overwritten. With length 20 and 2
        // steps, 18 moves to 20 and 0 to 2, which frees 0 and 1 for the new particles.
        for (int i = length - steps; i >= 0; --i) {
            particles[i + steps] = particles[i];
            particles[i + steps].m_fWidth += growth;
        }
        const eGeomWakeParticle& older = particles[steps];
        // The shift wrote from index steps upwards, so particles[0] still holds its width without
        // the growth and hands it to the new head.
        const float width = particles[0].m_fWidth;
        // Coordinates grow towards the head: a distance of 0.25 at texture length 0.5 adds 0.5.
        sample.m_fTexCoord =
            older.m_fTexCoord + sample.m_position.Distance(older.m_position) / geomTemplate->m_fTextureLength;
        sample.m_fWidth = width;
        particles[0] = sample;
        // Fills the gap between the new head and the previous one: 2 steps give one particle at f
        // = 0.5. Each starts as a copy of the head, so where its own probe misses it keeps the
        // head's axes at the straight-line position.
        for (int k = 1; k < steps; ++k) {
            const float f = static_cast<float>(k) / static_cast<float>(steps);
            const mVec3 point = sample.m_position + (older.m_position - sample.m_position) * f;
            eGeomWakeParticle& between = particles[k];
            between = sample;
            between.m_fTexCoord = sample.m_fTexCoord + (older.m_fTexCoord - sample.m_fTexCoord) * f;
            between.m_fWidth = geomTemplate->m_fStartWidth;
            between.m_position = point;
            if (Probe(*geomTemplate, point, &hitPoint, &normal)) {
                SetOnSurface(&between, hitPoint, normal, right);
            }
        }
        // The live count rises by one per moving update and stops at length - steps: 18 for 20 and
        // 2.
        if (segment.m_nCount < length - steps) {
            ++segment.m_nCount;
        }
    }

    // Keeps the coordinates small: the tail's coordinate stays near 0.
    const int count = segment.m_nCount;
    // Taking 1 off every live particle keeps the differences between neighbours, so the texture
    // spacing does not change: a tail at 0.03 becomes -0.97 and the head drops by the same 1.
    if (count >= 1 && particles[count - 1].m_fTexCoord > 0.02f) {
        for (int i = 0; i < count; ++i) {
            particles[i].m_fTexCoord -= 1.0f;
        }
    }

    mBox box;
    box.SetEmpty();
    for (int i = 0; i < segmentCount; ++i) {
        const eGeomWakeSegment& s = m_segments[i];
        for (int j = 0; j < s.m_nCount && j < s.m_particles.GetSize(); ++j) {
            box.Extend(1, &s.m_particles[j].m_position, sizeof(eGeomWakeParticle));
        }
    }
    if (!box.IsEmpty()) {
        const float w = geomTemplate->m_fStartWidth;
        box.min = box.min - mVec3(w, w, w);
        box.max = box.max + mVec3(w, w, w);
    }
    TakeBounds(box);
}

void eGeomWake::CullEffect(const eCamera& camera, eCameraBins* bins, float opacity) const
{
    const eGeomWakeTemplate* geomTemplate = GetWakeTemplate();
    CullStrip(geomTemplate != nullptr ? &geomTemplate->m_material : nullptr, camera, bins, opacity);
}

void eGeomWake::Draw(const eDrawInfo& info) const
{
    const eGeomWakeTemplate* geomTemplate = GetWakeTemplate();
    // One sub-object stands for all segments, which share the material applied once before the
    // loop.
    if (info.m_nSubObject != 0 || geomTemplate == nullptr || info.m_pCamera == nullptr) {
        return;
    }
    if (!eGeomMtl::ApplyWorldDynamic(info.m_pMaterial, *info.m_pCamera, mOCS::Identity(), m_fScale, 1.0f)) {
        return;
    }
    for (int i = 0; i < m_segments.GetSize(); ++i) {
        const eGeomWakeSegment& segment = m_segments[i];
        const int count = std::min(segment.m_nCount, segment.m_particles.GetSize());
        if (count <= 1) {
            continue;
        }
        const mOCS& frame = GetLocalToWorld();
        eDynamicVertChunk chunk;
        if (!chunk.BeginStrip(2 * count, GetRadius(), frame.origin)) {
            return;
        }
        // With 18 particles and a fade start of 0.5, fade is 9: particle 10 gets 1 - 1 / 9 = 0.89,
        // particle 16 gets 0.22, and both ends get 0. The divisor cannot be 0, because j lies
        // strictly between fade and count - 1 where it is used.
        const int fade = cSaturateCast<int>(static_cast<float>(count) * geomTemplate->m_fFadeStart);
        for (int j = 0; j < count; ++j) {
            const eGeomWakeParticle& particle = segment.m_particles[j];
            float a = 1.0f;
            if (j == 0 || j == count - 1) {
                a = 0.0f;
            } else if (j > fade) {
                a = 1.0f - static_cast<float>(j - fade) / static_cast<float>(count - fade);
            }
            const unsigned int colour =
                eGeomEffectUtil::White(static_cast<unsigned int>(std::clamp(cSaturateCast<int>(255.0f * a), 0, 255)));
            const mVec3 side = particle.m_lateral * (particle.m_fWidth / 2.0f);
            const mVec3 left = particle.m_position + side;
            const mVec3 right = particle.m_position - side;
            chunk.AddVertex(left.x, left.y, left.z, colour, 0.0f, particle.m_fTexCoord);
            chunk.AddVertex(right.x, right.y, right.z, colour, 1.0f, particle.m_fTexCoord);
        }
        chunk.End(nullptr);
        chunk.Draw();
    }
}
