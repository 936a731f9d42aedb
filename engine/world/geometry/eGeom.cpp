#include "engine/world/geometry/eGeom.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/collision/queries/eCollisionInfo.h"
#include "engine/collision/shapes/eShape.h"
#include "engine/world/geometry/eGeomTemplate.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eWorld.h"
#include "engine/world/scene/eWorldList.h"
#include "math/mCollide.h"
#include "math/mRay.h"

namespace {

using GeomList = eWorldListT<eGeom, &eGeom::m_pPrevWorld, &eGeom::m_pNextWorld>;

} // namespace

SNOW_DEFINE_ABSTRACT_TYPE(eGeom, cBase, 22)

eGeom* eGeom::s_pFirstUpdate = nullptr;

eGeom::eGeom(cBase* owner)
    : cBase(owner), m_localToWorld(mOCS::Identity()), m_placement(mVec3(0.0f, 0.0f, 0.0f), -1.0f), m_pTemplate(nullptr),
      m_pWorld(nullptr), m_pRoom(nullptr), m_pPrevWorld(nullptr), m_pNextWorld(nullptr), m_fRadius(-1.0f),
      m_fScale(1.0f), m_pRoomLinks(nullptr), m_pPrevUpdate(nullptr), m_pNextUpdate(nullptr), m_nLastCullId(0),
      m_nGeomFlags(kGeomScaleX | kGeomScaleY | kGeomScaleZ), m_nCullFlags(0)
{
}

eGeom::~eGeom()
{
    // Off the ring whatever the needs-update bit says: a queued geometry must never outlive its link.
    Unqueue();
    Unfile();
    if (IsListed() && m_pWorld != nullptr) {
        // Destroyed while its world walks its lists: a locked world leaves its lists alone, but a dead
        // element cannot stay on one. The world unlinks it and steps its walks over it.
        m_pWorld->UnlinkGeom(this);
    }
}

eGeom& eGeom::operator=(const eGeom& other)
{
    if (this == &other) {
        return *this;
    }
    cBase::operator=(other);
    m_localToWorld = other.m_localToWorld;
    m_pTemplate = other.m_pTemplate;
    m_fRadius = other.m_fRadius;
    m_fScale = other.m_fScale;
    m_nLastCullId = other.m_nLastCullId;
    m_nGeomFlags = other.m_nGeomFlags;
    m_nCullFlags = other.m_nCullFlags;
    return *this;
}

bool eGeom::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    // Nothing of its own to read; whatever a block holds beyond that is stepped over, so that the
    // records after it start where they lie.
    return block.Finish();
}

void eGeom::AppendToList(eGeom*& head, eGeom* geom)
{
    GeomList::Append(head, geom);
}

void eGeom::RemoveFromList(eGeom*& head, eGeom* geom)
{
    GeomList::Remove(head, geom);
}

void eGeom::Queue()
{
    if (m_pWorld == nullptr || IsQueued()) {
        return;
    }
    if (s_pFirstUpdate == nullptr) {
        s_pFirstUpdate = this;
        m_pPrevUpdate = this;
        m_pNextUpdate = this;
        return;
    }
    m_pNextUpdate = s_pFirstUpdate;
    m_pPrevUpdate = s_pFirstUpdate->m_pPrevUpdate;
    s_pFirstUpdate->m_pPrevUpdate->m_pNextUpdate = this;
    s_pFirstUpdate->m_pPrevUpdate = this;
}

void eGeom::Unqueue()
{
    if (!IsQueued()) {
        return;
    }
    if (s_pFirstUpdate == this) {
        s_pFirstUpdate = m_pNextUpdate;
    }
    m_pPrevUpdate->m_pNextUpdate = m_pNextUpdate;
    m_pNextUpdate->m_pPrevUpdate = m_pPrevUpdate;
    m_pPrevUpdate = nullptr;
    m_pNextUpdate = nullptr;
    if (s_pFirstUpdate == this) {
        s_pFirstUpdate = nullptr;
    }
}

void eGeom::Unfile()
{
    if (m_pRoom != nullptr) {
        m_pRoom->ClearRoomGeomList(this);
        m_pRoom = nullptr;
    } else if (m_pWorld != nullptr && !m_pWorld->IsLocked()) {
        // A locked world is walking its lists: they are left alone until it is done. Otherwise the geometry
        // leaves the list the flag selects, or a bin it was put on by hand: no head may go on naming it.
        m_pWorld->UnlinkGeom(this);
    }
}

void eGeom::SetGeomFlagsOnOff(unsigned int on, unsigned int off)
{
    const unsigned int old = m_nGeomFlags;
    const unsigned int flags = (old | on) & ~off & 0xFFu;
    if (flags == old) {
        return;
    }
    if ((flags & kGeomNeedsUpdate) != 0) {
        Queue();
    }
    m_nGeomFlags = static_cast<unsigned char>(flags);
    if (((flags ^ old) & kGeomActive) == 0) {
        return;
    }
    if ((flags & kGeomActive) != 0 && GetRadius() > 0.0f) {
        m_nGeomFlags = static_cast<unsigned char>(m_nGeomFlags | kGeomNeedsUpdate);
        Queue();
        UpdateLocalToWorld();
        return;
    }
    // Switched off, or on without extent: nothing to place.
    Unfile();
    Unqueue();
    m_placement.SetRadius(-1.0f);
}

bool eGeom::CastRay(const eCollisionInfo&, const mRay&, mCollideHit*) const
{
    return false;
}

bool eGeom::CastSphere(const eCollisionInfo&, const mRay&, float, mCollideHit*) const
{
    return false;
}

int eGeom::GetSweptContacts(const eCollisionInfo&, int, const mSphere*, const mCollideInfo*, eContactCollector*) const
{
    return 0;
}

int eGeom::GetEmbedContacts(const eCollisionInfo&, int, const mSphere*, eContactCollector*) const
{
    return 0;
}

bool eGeom::ShapeCastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit)
{
    if (info.m_pShape == nullptr) {
        return false;
    }
    return info.m_pShape->CastRay(ray, info, &hit->point, &hit->normal, &hit->distance);
}

bool eGeom::ShapeCastSphere(const eCollisionInfo& info, const mRay& ray, float radius, mCollideHit* hit)
{
    if (info.m_pShape == nullptr) {
        return false;
    }
    const mSphere sphere(ray.origin, radius);
    mCollideInfo move;
    move.start = ray.origin;
    move.end.AddScaled(ray.origin, ray.dir, ray.length);
    move.dir = ray.dir;
    move.length = ray.length;
    return info.m_pShape->CastSphere(sphere, move, info, &hit->point, &hit->normal, &hit->distance);
}

int eGeom::ShapeSweptContacts(const eCollisionInfo& info, int count, const mSphere* spheres, const mCollideInfo* moves,
                              eContactCollector* collector)
{
    if (info.m_pShape == nullptr) {
        return 0;
    }
    return info.m_pShape->GetSweptContacts(count, spheres, moves, info, collector);
}

int eGeom::ShapeEmbedContacts(const eCollisionInfo& info, int count, const mSphere* spheres,
                              eContactCollector* collector)
{
    if (info.m_pShape == nullptr) {
        return 0;
    }
    return info.m_pShape->GetEmbedContacts(count, spheres, info, collector);
}

cHandle eGeom::GetSurface(int) const
{
    return cHandle();
}

void eGeom::ApplyLocalToWorld(const mOCS& frame)
{
    m_localToWorld = frame;
    SetGeomFlagsOnOff(kGeomNeedsUpdate, 0);
}

void eGeom::UpdateLocalToWorld()
{
    m_nGeomFlags = static_cast<unsigned char>(m_nGeomFlags & ~kGeomNeedsUpdate);
    Unqueue();
    // The world files what it holds in the rooms its sphere touches; only the geometry knows when it moved,
    // so the two call each other.
    if ((m_nGeomFlags & kGeomActive) != 0 && m_pWorld != nullptr) {
        m_pWorld->UpdateGeomLocation(this);
    }
}

void eGeom::OnAddedToWorld() {}

void eGeom::OnRemovedFromWorld() {}

const mOCS& eGeom::GetLocalToWorld() const
{
    if ((m_nGeomFlags & kGeomNeedsUpdate) != 0) {
        // The frame is a cache of the geometry's placement: reading it brings it up to date.
        const_cast<eGeom*>(this)->UpdateLocalToWorld();
    }
    return m_localToWorld;
}

void eGeom::SetTemplate(cHandleT<eGeomTemplate> handle, bool reset)
{
    m_pTemplate = handle.Get();
    if (reset) {
        Reset(cMemPool::GetPoolFromPtr(this), true);
    }
}

void eGeom::CleanNeedsUpdateList()
{
    while (eGeom* geom = s_pFirstUpdate) {
        geom->UpdateLocalToWorld();
        // A geometry whose update left it queued (its needs-update bit was cleared by hand while it
        // waited) would be drained forever.
        if (s_pFirstUpdate == geom) {
            geom->Unqueue();
        }
    }
}
