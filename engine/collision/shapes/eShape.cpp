#include "engine/collision/shapes/eShape.h"

#include "core/files/cReadBlock.h"
#include "engine/collision/narrow/eCollision.h"
#include "math/mBox.h"

SNOW_DEFINE_ABSTRACT_TYPE(eShape, cBase, 551)

eShape::eShape(cBase* owner, eKind kind)
    : cBase(owner), m_nSurfaceIndex(0), m_nNodeIndex(0), m_localFrame(mOCS::Identity()), m_fBoundingRadius(-1.0f),
      m_fMinAxis(0.0f), m_eKind(kind)
{
}

eShape::~eShape() = default;

bool eShape::ReadVec3(cReadBlock& block, mVec3* v)
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    if (!block.Read(x) || !block.Read(y) || !block.Read(z)) {
        return false;
    }
    v->Set(x, y, z);
    v->w = 0.0f;
    return true;
}

eShape& eShape::operator=(const eShape& other)
{
    m_name = other.m_name;
    m_nSurfaceIndex = other.m_nSurfaceIndex;
    m_nNodeIndex = other.m_nNodeIndex;
    m_localFrame = other.m_localFrame;
    m_fBoundingRadius = other.m_fBoundingRadius;
    m_fMinAxis = other.m_fMinAxis;
    return *this;
}

bool eShape::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    // Everything lands in locals first: a block that ends early leaves the shape as it was.
    cName name;
    unsigned int surfaceIndex = 0;
    unsigned int nodeIndex = 0;
    mOCS frame;
    const bool ok = name.Read(block) && block.Read(surfaceIndex) && block.Read(nodeIndex) &&
                    ReadVec3(block, &frame.origin) && ReadVec3(block, &frame.right) && ReadVec3(block, &frame.forward) &&
                    ReadVec3(block, &frame.up);
    // A block too short for its fields would have them read from whatever follows it.
    if (!ok || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    m_name = name;
    m_nSurfaceIndex = surfaceIndex;
    m_nNodeIndex = nodeIndex;
    m_localFrame = frame;
    return block.Finish();
}

void eShape::ComputeMinAxis()
{
    mBox box;
    GetAABB(&box, mOCS::Identity());
    const float x = box.max.x - box.min.x;
    const float y = box.max.y - box.min.y;
    const float z = box.max.z - box.min.z;
    float smallest = y < z ? y : z;
    if (x < smallest) {
        smallest = x;
    }
    m_fMinAxis = 0.49f * smallest;
}

bool eShape::CanSweep() const
{
    return false;
}

eCollisionHandler* eShape::GetCollisionHandler(const mCollideInfo&) const
{
    return nullptr;
}

eCollisionHandler* eShape::GetCollisionHandler(const mVec3&) const
{
    return nullptr;
}

bool eShape::Collide(const eShape* other, int a, int b, const mOCS& frameA, const mOCS& frameB,
                     eCollisionContactInfo* info) const
{
    // The table and the shapes call each other by design: it picks the routine by the two kinds, and the
    // routines ask both shapes back for their support features and projections.
    return eCollision::CollideShapes(*this, *other, a, b, frameA, frameB, info);
}

void eShape::GetVolumeUnderPlane(eDragAreaUtil*, const mPlane&, const mOCS&, float* volume, mVec3*) const
{
    *volume = 0.0f;
}

void eShape::GetProjectedMinMax(const mVec3&, const mOCS&, float* min, float* max) const
{
    *min = 0.0f;
    *max = 0.0f;
}

void eShape::GetSupport(const mVec3&, const mOCS&, mVec3* point) const
{
    point->Set(0.0f, 0.0f, 0.0f);
}

void eShape::GetSupport(const mVec3&, const mOCS&, eCollisionSupport*) const {}

bool eShape::NeedsRollingFriction(float* radius) const
{
    *radius = 0.0f;
    return false;
}
