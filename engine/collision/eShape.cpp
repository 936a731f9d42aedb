/*
 * Holds the data that collision shapes share, with its reading and copying, and gives the queries
 * default answers of no hit and no contact. Read gathers everything in locals and assigns the
 * fields only once the whole block has proved good.
 */
#include "engine/collision/eShape.h"

#include "core/files/cReadBlock.h"

#include <initializer_list>

SNOW_DEFINE_ABSTRACT_TYPE(eShape, cBase, 551)

eShape::eShape(cBase* owner)
    : cBase(owner), m_nSurfaceIndex(0), m_nNodeIndex(0), m_localFrame(mOCS::Identity()), m_fBoundingRadius(-1.0f),
      m_fMinAxis(0.0f)
{
}

eShape& eShape::operator=(const eShape& other)
{
    // The cBase part is not assigned, so the target keeps its own owner.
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
    cName name;
    unsigned int surface = 0;
    unsigned int node = 0;
    mOCS frame = mOCS::Identity();
    // The order of the reads is the data's layout, and the first failure stops the rest.
    bool ok = block.GetVersion() == 1 && name.Read(block) && block.Read(surface) && block.Read(node);
    for (mVec3* row : {&frame.origin, &frame.right, &frame.forward, &frame.up}) {
        ok = ok && block.Read(row->x) && block.Read(row->y) && block.Read(row->z);
    }
    if (!ok || file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    // Bounding radius and min-axis value are not in the block and keep their values.
    m_name = name;
    m_nSurfaceIndex = surface;
    m_nNodeIndex = node;
    m_localFrame = frame;
    return true;
}

bool eShape::CastRay(const mRay&, const eCollisionInfo&, mVec3*, mVec3*, float*) const
{
    return false;
}

bool eShape::CastSphere(const mSphere&, const mCollideInfo&, const eCollisionInfo&, mVec3*, mVec3*, float*) const
{
    return false;
}

int eShape::GetSweptContacts(int, const mSphere*, const mCollideInfo*, const eCollisionInfo&, eContactCollector*) const
{
    return 0;
}

int eShape::GetEmbedContacts(int, const mSphere*, const eCollisionInfo&, eContactCollector*) const
{
    return 0;
}
