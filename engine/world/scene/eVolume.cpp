#include "engine/world/scene/eVolume.h"

#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eWorld.h"

SNOW_DEFINE_TYPE(eVolume, cBase, 56)

eVolume::eVolume(cBase* owner)
    : cBase(owner), m_nShape(2), m_fRadius(0.7071f), m_size(1.0f, 1.0f, 0.0f), m_pWorld(nullptr), m_pRoom(nullptr),
      m_localToWorld(mOCS::Identity()), m_pExclusiveQuerier(nullptr), m_nVolumeFlags(0), m_nCategory(0),
      m_pPrevWorld(nullptr), m_pNextWorld(nullptr), m_pRoomLinks(nullptr), m_nLastQueryId(0)
{
    m_size.w = 0.0f;
}

eVolume::~eVolume()
{
    if (m_pRoom != nullptr) {
        m_pRoom->ClearRoomVolumeList(this);
        m_pRoom = nullptr;
    } else if (m_pWorld != nullptr) {
        m_pWorld->RemoveVolume(this);
    }
}

eVolume& eVolume::operator=(const eVolume& other)
{
    if (this == &other) {
        return *this;
    }
    cBase::operator=(other);
    m_nShape = other.m_nShape;
    m_fRadius = other.m_fRadius;
    m_size = other.m_size;
    m_pWorld = other.m_pWorld;
    m_pRoom = other.m_pRoom;
    m_localToWorld = other.m_localToWorld;
    m_pExclusiveQuerier = other.m_pExclusiveQuerier;
    m_nVolumeFlags = other.m_nVolumeFlags;
    m_nCategory = other.m_nCategory;
    m_pPrevWorld = other.m_pPrevWorld;
    m_pNextWorld = other.m_pNextWorld;
    m_pRoomLinks = other.m_pRoomLinks;
    m_nLastQueryId = other.m_nLastQueryId;
    return *this;
}

void eVolume::AssignCopy(const cBase* source)
{
    if (const eVolume* other = dcast<const eVolume*>(source)) {
        *this = *other;
    }
}

void eVolume::SetVolumeFlagsOnOff(unsigned int on, unsigned int off)
{
    const unsigned int old = m_nVolumeFlags;
    const unsigned int flags = (old | on) & ~off & 0xFFu;
    if (flags == old) {
        return;
    }
    m_nVolumeFlags = static_cast<unsigned char>(flags);
    const unsigned int changed = flags ^ old;
    if ((changed & kVolumeEnabled) == 0) {
        return;
    }
    if ((flags & kVolumeEnabled) != 0) {
        if (m_pWorld != nullptr) {
            m_pWorld->UpdateVolumeLocation(this);
        }
    } else if (m_pRoom != nullptr) {
        m_pRoom->ClearRoomVolumeList(this);
        m_pRoom = nullptr;
    } else if (m_pWorld != nullptr) {
        m_pWorld->RemoveVolume(this);
    }
}

void eVolume::SetLocalToWorld(const mOCS& frame)
{
    m_localToWorld = frame;
    UpdateLocalToWorld();
}

void eVolume::UpdateLocalToWorld()
{
    if (m_pWorld != nullptr) {
        m_pWorld->UpdateVolumeLocation(this);
    }
}

void eVolume::QueryVolumeType(eVolumeQuery* query) const
{
    if (query->m_nInsideCount < eVolumeQuery::kMaxVolumes) {
        query->m_inside[query->m_nInsideCount++] = const_cast<eVolume*>(this);
    }
}

void eVolumeQuery::Set(const mVec3& from, const mVec3& to, unsigned int categoryMask)
{
    m_from = from;
    m_to = to;
    m_nCategoryMask = categoryMask;
    mVec3 centre((from.x + to.x) * 0.5f, (from.y + to.y) * 0.5f, (from.z + to.z) * 0.5f);
    mVec3 dir;
    dir.Sub(to, from);
    const float length = dir.Normalize();
    m_bounds = mSphere(centre, length * 0.5f);
    if (length == 0.0f) {
        dir.Sub(to, from);
    }
    m_ray = mRay(from, dir, length);
}
