#include "engine/collision/shapes/eSegmentShape.h"

#include "core/files/cReadBlock.h"
#include "engine/collision/handlers/eEmbedMultiSphereCollisionHandler.h"
#include "engine/collision/handlers/eSweptMultiSphereCollisionHandler.h"
#include "math/mBox.h"
#include "math/mCapsule.h"

eSegmentShape::eSegmentShape(cBase* owner, eKind kind, float radius, float halfLength)
    : eShape(owner, kind), m_fRadius(radius), m_fHalfLength(halfLength)
{
}

void eSegmentShape::SetSegment(float radius, float halfLength)
{
    m_fRadius = radius;
    m_fHalfLength = halfLength;
    m_fBoundingRadius = radius + halfLength;
    ComputeMinAxis();
}

bool eSegmentShape::ReadSegment(cFile& file, cMemPool* pool, eSegmentShape* scratch, float* radius, float* halfLength)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    if (!scratch->eShape::Read(file, pool) || !block.Read(*radius) || !block.Read(*halfLength) ||
        file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void eSegmentShape::AssignSegment(const eSegmentShape& other)
{
    eShape::operator=(other);
    m_fRadius = other.m_fRadius;
    m_fHalfLength = other.m_fHalfLength;
}

bool eSegmentShape::CanSweep() const
{
    return true;
}

// The handlers are shared by every shape of a kind: each call describes the latest one, standing upright in the
// world whatever the shape's frame so that a character's body never tips with its model; the swept handler at
// the move's start, the embed handler at the position. None is handed out while it runs; each kind keeps its
// own, so a capsule's run never holds up a multi-sphere's.
eCollisionHandler* eSegmentShape::GetCollisionHandler(const mCollideInfo& move) const
{
    static eSweptMultiSphereCollisionHandler s_sweptHandlers[2];
    return s_sweptHandlers[GetKind() == kCapsule ? 0 : 1].TakeUpright(move, m_fHalfLength, m_fRadius);
}

eCollisionHandler* eSegmentShape::GetCollisionHandler(const mVec3& position) const
{
    static eEmbedMultiSphereCollisionHandler s_embedHandlers[2];
    return s_embedHandlers[GetKind() == kCapsule ? 0 : 1].TakeUpright(position, m_fHalfLength, m_fRadius);
}

void eSegmentShape::GetSegment(const mOCS& frame, mVec3* first, mVec3* second) const
{
    first->AddScaled(frame.origin, frame.up, m_fHalfLength);
    second->AddScaled(frame.origin, frame.up, -m_fHalfLength);
}

void eSegmentShape::GetAABB(mBox* box, const mOCS& frame) const
{
    mVec3 p1;
    mVec3 p2;
    GetSegment(frame, &p1, &p2);
    mCapsule(p1, p2, m_fRadius).GetAABB(box);
}

void eSegmentShape::GetInertialTensor(float mass, mVec3* out) const
{
    mCapsule::GetInertia(m_fRadius, m_fHalfLength, mass, out);
}

float eSegmentShape::GetVolume() const
{
    return mCapsule::Volume(m_fRadius, m_fHalfLength);
}

void eSegmentShape::GetProjectedMinMax(const mVec3& dir, const mOCS& frame, float* min, float* max) const
{
    mVec3 p1;
    mVec3 p2;
    GetSegment(frame, &p1, &p2);
    const float s1 = p1.Dot(dir);
    const float s2 = p2.Dot(dir);
    *min = (s1 < s2 ? s1 : s2) - m_fRadius;
    *max = (s1 < s2 ? s2 : s1) + m_fRadius;
}
