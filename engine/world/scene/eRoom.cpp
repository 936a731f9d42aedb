#include "engine/world/scene/eRoom.h"

#include "core/files/cReadBlock.h"
#include "engine/render/text/eHandleVisit.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eBspTree.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/geometry/eGeomTemplate.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eDynamicFluid.h"
#include "engine/world/scene/eFluidVolume.h"
#include "engine/world/scene/ePortal.h"
#include "engine/world/scene/eRoomEnvironment.h"
#include "engine/world/scene/eRoomSet.h"
#include "engine/world/scene/eVolume.h"
#include "engine/world/scene/eWorld.h"
#include "math/mFrustum.h"
#include "math/mSphere.h"

SNOW_DEFINE_TYPE(eRoom, cObject, 540, "Rooms", "rm", 3)

eRoom::SkyCullFunc eRoom::s_pSkyCull = nullptr;

namespace {

using GeomRoomRing = eRoomGeomLink::RoomRing;
using VolumeRoomRing = eRoomVolumeLink::RoomRing;

// Whether a geometry's passes match the bins, or every layer is culled.
bool MatchesBins(const eGeom* geom, const eCameraBins* bins)
{
    return (geom->m_nCullFlags & bins->GetGeomCullFlags()) != 0 ||
           (eCamera::s_nRenderFlags & eCamera::kRenderCullAllLayers) != 0;
}

// A deep copy of an owned object in the pool that holds owner, or null.
template <class T> T* CopyOwned(const T* source, cBase* owner)
{
    if (source == nullptr) {
        return nullptr;
    }
    cBase* copy = source->Copy(cMemPool::GetPoolFromPtr(owner), owner);
    T* typed = dcast<T*>(copy);
    if (typed == nullptr) {
        delete copy;
    }
    return typed;
}

} // namespace

eRoom::eRoom(cBase* owner)
    : cObject(owner), m_localToWorld(mOCS::Identity()), m_nRoomFlags(0),
      m_bounds(mVec3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f),
               mVec3(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f)),
      m_pHull(nullptr), m_portals(), m_portalEntries(), m_extra(), m_childTree(), m_fluidVolumes(this), m_materials(),
      m_surfaces(), m_environment(), m_staticModelTemplate(), m_nLastPassId(0), m_bTraversing(false),
      m_pRoomSet(nullptr), m_nSpare(0), m_pWorld(nullptr), m_pLightGrid(nullptr), m_pPrevWorld(nullptr),
      m_pNextWorld(nullptr), m_pGeomLinks(nullptr), m_pVolumeLinks(nullptr), m_pStaticModel(nullptr)
{
    m_bounds.min.w = 0.0f;
    m_bounds.max.w = 0.0f;
}

eRoom::~eRoom()
{
    Free();
    m_fluidVolumes.RemoveAll();
}

void eRoom::Free()
{
    delete m_pStaticModel;
    m_pStaticModel = nullptr;
    delete m_pLightGrid;
    m_pLightGrid = nullptr;
    delete m_pHull;
    m_pHull = nullptr;
}

// Room block, after the cObject part: flags; bounds; hull (versions 1-3 an old embedded hull, 4 a typed
// object); portals; the extra handle; the child tree; materials; portal entries; frame (position, rows
// 0-2); surfaces; the static model's template; fluid volumes (versions 2-3 a count and old embedded
// volumes, 1 and 4 a typed-object array); from version 3 the light grid; a byte telling whether the
// static model's own data follows.
bool eRoom::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4);
    const unsigned int version = block.GetVersion();
    if (version < 1 || version > 4 || !cObject::Read(file, pool)) {
        block.Skip();
        return false;
    }
    Free();

    bool ok = block.Read(m_nRoomFlags) && ePortal::ReadPoint(block, &m_bounds.min) &&
              ePortal::ReadPoint(block, &m_bounds.max);
    if (ok && version <= 3) {
        m_pHull = pool != nullptr ? new (pool) eBspTree(this) : new eBspTree(this);
        ok = m_pHull != nullptr && m_pHull->ReadOld(block);
    } else if (ok) {
        // A refused hull leaves its platform block unread: what follows would be out of step.
        ok = block.ReadBase(pool, this, m_pHull);
    }
    ok = ok && m_portals.Read(block);
    if (ok) {
        m_extra = cHandle();
        m_extra.Read(block, pool);
    }
    ok = ok && m_childTree.Read(block) && m_materials.Read(block) && m_portalEntries.Read(block);
    mOCS frame;
    ok = ok && ePortal::ReadFrame(block, &frame);
    if (ok) {
        m_localToWorld = frame;
    }
    ok = ok && m_surfaces.Read(block);
    if (ok) {
        m_staticModelTemplate = cHandleT<eGeomTemplate>();
        m_staticModelTemplate.Read(block, pool);
    }
    if (ok && (version == 2 || version == 3)) {
        unsigned int count = 0;
        ok = block.Read(count);
        // Each volume takes at least its block header: a count the block cannot hold is damage.
        const unsigned int position = file.GetCurrentPos();
        ok = ok && position <= block.GetEnd() && count <= (block.GetEnd() - position) / 12;
        m_fluidVolumes.RemoveAll();
        ok = ok && m_fluidVolumes.SetSize(static_cast<int>(count));
        for (int i = 0; ok && i < m_fluidVolumes.GetSize(); ++i) {
            eFluidVolume* volume = pool != nullptr ? new (pool) eFluidVolume(this) : new eFluidVolume(this);
            m_fluidVolumes[i] = volume;
            ok = volume != nullptr && volume->ReadOld(block);
        }
    } else if (ok) {
        // A refused volume costs only itself; a count the block cannot hold fails the room.
        ok = m_fluidVolumes.ReadEach(block);
        // The array reads whatever class the data names: a slot that holds no fluid is emptied, so that
        // nothing takes it for one.
        for (int i = 0; i < m_fluidVolumes.GetSize(); ++i) {
            cBase*& slot = m_fluidVolumes.GetData()[i];
            if (slot != nullptr && !slot->IsA(eFluidVolume::Type())) {
                delete slot;
                slot = nullptr;
            }
        }
    }
    if (ok && version >= 3 && !block.ReadBase(pool, this, m_pLightGrid)) {
        // A refused light grid has been skipped whole: the room is left without one.
        delete m_pLightGrid;
        m_pLightGrid = nullptr;
    }
    unsigned char hasModel = 0;
    ok = ok && block.Read(hasModel);
    if (ok && hasModel != 0) {
        // Only a geometry is made: data naming another class is skipped unmade, since some classes
        // take over shared state (a pool's factory) as they are made.
        cBase* created = nullptr;
        block.CreateBase(pool, this, created, eGeom::Type());
        eGeom* model = static_cast<eGeom*>(created);
        if (model != nullptr) {
            model->SetTemplate(m_staticModelTemplate, false);
            m_pStaticModel = model;
            // A refused model may leave its platform block unread; it is the room's last field, so the
            // room passes over the rest of its block, and the reset builds the model again from its template.
            if (!model->Read(file, pool)) {
                delete m_pStaticModel;
                m_pStaticModel = nullptr;
                block.Skip();
            }
        }
    }
    if (!ok) {
        block.Skip();
        return false;
    }
    Reset(pool, false);
    return block.Finish();
}

void eRoom::Reset(cMemPool* pool, bool)
{
    eGeomTemplate* geomTemplate = m_staticModelTemplate.Get();
    if (m_pStaticModel != nullptr && geomTemplate != nullptr && m_pStaticModel->GetTemplate() == geomTemplate) {
        m_pStaticModel->SetTemplate(m_staticModelTemplate, true);
    } else {
        eGeomTemplate::CreateAndResetInstance(pool, this, geomTemplate, &m_pStaticModel);
    }
    eGeom* model = m_pStaticModel;
    if (model == nullptr) {
        return;
    }
    // The static model follows the room's frame exactly.
    const mOCS& a = model->m_localToWorld;
    const mOCS& b = m_localToWorld;
    const bool differs = a != b;
    if ((model->GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0 || differs) {
        model->ApplyLocalToWorld(m_localToWorld);
    }
    model->m_fScale = 1.0f;
    model->m_nGeomFlags = static_cast<unsigned char>((model->m_nGeomFlags & 0x1F) | 0xE0);
}

void eRoom::AssignCopy(const cBase* source)
{
    const eRoom* other = dcast<const eRoom*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    cObject::operator=(*other);
    m_localToWorld = other->m_localToWorld;
    m_nRoomFlags = other->m_nRoomFlags;
    m_bounds = other->m_bounds;
    // Owned objects are copied: sharing them would have both rooms delete them.
    eBspTree* hull = CopyOwned(other->m_pHull, this);
    delete m_pHull;
    m_pHull = hull;
    m_portals = other->m_portals;
    m_portalEntries = other->m_portalEntries;
    m_extra = other->m_extra;
    m_childTree = other->m_childTree;
    m_fluidVolumes = other->m_fluidVolumes;
    m_materials = other->m_materials;
    m_surfaces = other->m_surfaces;
    m_environment = other->m_environment;
    m_staticModelTemplate = other->m_staticModelTemplate;
    m_nLastPassId = other->m_nLastPassId;
    m_nSpare = other->m_nSpare;
    cBase* grid = CopyOwned(other->m_pLightGrid, this);
    delete m_pLightGrid;
    m_pLightGrid = grid;
    eGeom* model = CopyOwned(other->m_pStaticModel, this);
    delete m_pStaticModel;
    m_pStaticModel = model;
}

void eRoom::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    eVisitHandles(m_portals, flags, this, visit, context, mode);
    eVisitHandles(m_childTree.m_rooms, flags, this, visit, context, mode);
    eVisitHandle(m_extra, flags, this, visit, context, mode);
    eVisitHandles(m_materials, flags, this, visit, context, mode);
    eVisitHandles(m_surfaces, flags, this, visit, context, mode);
    eVisitHandle(m_environment.Handle(), flags, this, visit, context, mode);
    eVisitHandle(m_staticModelTemplate, flags, this, visit, context, mode);
}

// ---- World ----

void eRoom::AddToWorld(eWorld* world, const eRoomSet* set)
{
    // A room named twice (or inside its own child tree) joins once.
    if (m_pWorld != nullptr || world == nullptr) {
        return;
    }
    const cHandleT<eRoom> self(this);
    for (int i = 0; i < m_portals.GetSize(); ++i) {
        if (ePortal* portal = m_portals[i].Get()) {
            portal->ConnectRoom(self, IsPortalReverse(i));
        }
    }
    world->AddRoom(this);
    m_pWorld = world;
    m_pRoomSet = set;
    if (HasChildren()) {
        m_childTree.AddToWorld(world, set);
    }
}

void eRoom::RemoveFromWorld(eWorld* world)
{
    eWorld* const from = m_pWorld;
    if (from == nullptr) {
        return;
    }
    // Out first: a geometry brought up to date while this room hands it back must not be filed here again,
    // nor in a child room, which leaves after it. The room keeps the set it came through: that set is off the
    // world's list, so no look-up that meets the room afterwards (a stale hint) answers it.
    m_pWorld = nullptr;
    HandBack(from);
    if (m_pStaticModel != nullptr) {
        m_pStaticModel->OnRemovedFromWorld();
    }
    if (HasChildren()) {
        m_childTree.RemoveFromWorld(world);
    }
    world->RemoveRoom(this);
    const cHandleT<eRoom> self(this);
    for (int i = 0; i < m_portals.GetSize(); ++i) {
        if (ePortal* portal = m_portals[i].Get()) {
            portal->DisconnectRoom(self, IsPortalReverse(i));
        }
    }
}

void eRoom::MoveIntoWorld()
{
    if (m_pWorld != nullptr) {
        HandBack(m_pWorld);
    }
}

void eRoom::HandBack(eWorld* world)
{
    eRoomGeomLinkMgr* geomLinks = eRoomGeomLinkMgr::s_pLinkMgr;
    while (eRoomGeomLink* link = m_pGeomLinks) {
        eGeom* geom = link->m_pObject;
        geomLinks->Release(link, m_pGeomLinks, geom->m_pRoomLinks);
        ClearRoomGeomList(geom);
        geom->m_pRoom = nullptr;
        if (geom->m_pRoomLinks == nullptr) {
            if ((geom->GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0) {
                geom->UpdateLocalToWorld();
            }
            if (geom->m_pRoomLinks == nullptr && geom->m_pRoom == nullptr) {
                world->AddGeom(geom, mSphere(geom->m_localToWorld.origin, geom->GetRadius()));
            }
        }
    }
    eRoomVolumeLinkMgr* volumeLinks = eRoomVolumeLinkMgr::s_pLinkMgr;
    while (eRoomVolumeLink* link = m_pVolumeLinks) {
        eVolume* volume = link->m_pObject;
        volumeLinks->Release(link, m_pVolumeLinks, volume->m_pRoomLinks);
        ClearRoomVolumeList(volume);
        volume->m_pRoom = nullptr;
        world->AddVolume(volume, mSphere(volume->GetLocalToWorld().origin, volume->GetRadius()));
    }
}

bool eRoom::IsPartOf(const eWorld* world) const
{
    // A room found through a set's tree but never added on its own, with no set, is taken as it is.
    return (m_pWorld == world || m_pWorld == nullptr) && (m_pRoomSet == nullptr || m_pRoomSet->IsInWorld());
}

eRoomEnvironment* eRoom::GetEnvironment(bool fallback) const
{
    if (eRoomEnvironment* own = m_environment.Get()) {
        return own;
    }
    if (!fallback || m_pWorld == nullptr) {
        return nullptr;
    }
    if (m_pRoomSet != nullptr) {
        if (eRoomEnvironment* set = m_pRoomSet->m_environment.Get()) {
            return set;
        }
    }
    return m_pWorld->m_defaultEnvironment.Get();
}

bool eRoom::IsPointInFluidVolume(const mVec3& p) const
{
    for (int i = 0; i < m_fluidVolumes.GetSize(); ++i) {
        const eFluidVolume* volume = dcast<const eFluidVolume*>(m_fluidVolumes.GetData()[i]);
        const eBspTree* region = volume != nullptr ? dcast<const eBspTree*>(volume->m_pRegion) : nullptr;
        if (region != nullptr && region->GetLeaf(p) == eBspTree::kBackLeaf) {
            return true;
        }
    }
    // Bringing a moving fluid up to date may re-file it; the walk steps over what leaves this ring.
    GeomRoomRing::Walk walk(m_pGeomLinks);
    while (eRoomGeomLink* link = walk.Next()) {
        const eGeom* geom = link->m_pObject;
        if (!geom->IsExactlyA(eDynamicFluid::Type())) {
            continue;
        }
        const eBspTree* hull = static_cast<const eDynamicFluid*>(geom)->GetFluidHull();
        mVec3 local;
        local.XformInv(p, geom->GetLocalToWorld());
        if (hull != nullptr && hull->GetLeaf(local) == eBspTree::kBackLeaf) {
            return true;
        }
    }
    return false;
}

bool eRoom::ContainsPoint(const mVec3& p) const
{
    const mBox& b = m_bounds;
    if (!(p.x >= b.min.x && p.x <= b.max.x && p.y >= b.min.y && p.y <= b.max.y && p.z >= b.min.z && p.z <= b.max.z)) {
        return false;
    }
    return m_pHull == nullptr || m_pHull->GetLeaf(p) == eBspTree::kFrontLeaf;
}

unsigned short eRoom::GetPortalEntry(int i) const
{
    return i >= 0 && i < m_portalEntries.GetSize() ? m_portalEntries[i] : 0;
}

// ---- Filing ----

namespace {

// What the portal flood of a geometry and of a volume differ in: the link records, the room limit and whether
// a portal must face the sphere's centre.
struct GeomFlood
{
    using Object = eGeom;
    static constexpr unsigned int kLimit = eWorld::kGeomRoomLimit;
    static constexpr bool kFacingOnly = true;
    static eRoomGeomLink* Take() { return eRoomGeomLinkMgr::s_pLinkMgr->Take(); }
    static eRoomGeomLink*& RoomLinks(eRoom* room) { return room->m_pGeomLinks; }
    using RoomRing = GeomRoomRing;
    using ObjectRing = eRoomGeomLink::ObjectRing;
};

struct VolumeFlood
{
    using Object = eVolume;
    static constexpr unsigned int kLimit = eWorld::kVolumeRoomLimit;
    static constexpr bool kFacingOnly = false;
    static eRoomVolumeLink* Take() { return eRoomVolumeLinkMgr::s_pLinkMgr->Take(); }
    static eRoomVolumeLink*& RoomLinks(eRoom* room) { return room->m_pVolumeLinks; }
    using RoomRing = VolumeRoomRing;
    using ObjectRing = eRoomVolumeLink::ObjectRing;
};

// Files the object in the room and spreads it through the portals its sphere overlaps.
template <class Kind>
void Flood(eRoom* room, unsigned int id, typename Kind::Object* object, const mSphere& sphere, cHandleT<eRoom> parent,
           unsigned int* count)
{
    if (room->m_nLastPassId == id || *count >= Kind::kLimit) {
        return;
    }
    room->m_nLastPassId = id;
    auto* link = Kind::Take();
    if (link == nullptr) {
        // An exhausted pool counts as too many rooms: the world keeps the object unplaced.
        *count = Kind::kLimit;
        return;
    }
    link->m_pObject = object;
    link->m_pRoom = room;
    Kind::RoomRing::Append(Kind::RoomLinks(room), link);
    Kind::ObjectRing::Append(object->m_pRoomLinks, link);
    if (++*count >= Kind::kLimit) {
        return;
    }
    const cHandleT<eRoom> self(room);
    for (int i = 0; i < room->m_portals.GetSize(); ++i) {
        const ePortal* portal = room->m_portals[i].Get();
        if (portal == nullptr) {
            continue;
        }
        const bool reversed = room->IsPortalReverse(i);
        // A geometry goes only through portals whose plane has the centre on this room's side.
        if ((Kind::kFacingOnly && !portal->IsFacing(sphere.center, reversed)) || !portal->Clip(sphere)) {
            continue;
        }
        const cHandleT<eRoom> next = portal->GetConnectedRoom(reversed);
        eRoom* neighbour = next.Get();
        // A room that is leaving the world takes nothing new: it could not hand it back.
        if (neighbour == nullptr || (room->m_pWorld != nullptr && !neighbour->IsPartOf(room->m_pWorld))) {
            continue;
        }
        if (room->IsChild() && parent == next) {
            continue;
        }
        if (room->HasChildren()) {
            parent = self;
        }
        Flood<Kind>(neighbour, id, object, sphere, parent, count);
    }
}

} // namespace

void eRoom::BuildRoomGeomList(unsigned int id, eGeom* geom, const mSphere& sphere, cHandleT<eRoom> parent,
                              unsigned int* count)
{
    Flood<GeomFlood>(this, id, geom, sphere, parent, count);
}

void eRoom::BuildRoomVolumeList(unsigned int id, eVolume* volume, const mSphere& sphere, cHandleT<eRoom> parent,
                                unsigned int* count)
{
    Flood<VolumeFlood>(this, id, volume, sphere, parent, count);
}

void eRoom::ClearRoomGeomList(eGeom* geom)
{
    eRoomGeomLinkMgr* links = eRoomGeomLinkMgr::s_pLinkMgr;
    while (eRoomGeomLink* link = geom->m_pRoomLinks) {
        links->Release(link, link->m_pRoom->m_pGeomLinks, geom->m_pRoomLinks);
    }
}

void eRoom::ClearRoomVolumeList(eVolume* volume)
{
    eRoomVolumeLinkMgr* links = eRoomVolumeLinkMgr::s_pLinkMgr;
    while (eRoomVolumeLink* link = volume->m_pRoomLinks) {
        links->Release(link, link->m_pRoom->m_pVolumeLinks, volume->m_pRoomLinks);
    }
}

// ---- Culling ----

void eRoom::Cull(unsigned int id, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins, int overrideCount,
                 const cHandleT<eMaterial>* overrides, float opacity) const
{
    {
        // A geometry's cull may destroy geometry filed here; the walk steps over what leaves the ring.
        GeomRoomRing::Walk walk(m_pGeomLinks);
        while (eRoomGeomLink* link = walk.Next()) {
            eGeom* geom = link->m_pObject;
            // Filed in several rooms: its own cull stamped it the first time this pass reached it.
            if (geom->m_nLastCullId == id || !MatchesBins(geom, bins)) {
                continue;
            }
            if ((geom->GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0) {
                geom->UpdateLocalToWorld();
            }
            const unsigned int mask =
                frustum.Clip(mSphere(geom->m_localToWorld.origin, geom->GetRadius()), mFrustum::kMaskRoot);
            if (mask != 0) {
                geom->Cull(id, camera, frustum, bins, mask, overrideCount, overrides, opacity);
            }
        }
    }
    if (m_pStaticModel != nullptr && MatchesBins(m_pStaticModel, bins)) {
        m_pStaticModel->Cull(id, camera, frustum, bins, mFrustum::kMaskRoot, overrideCount, overrides, opacity);
    }
    if (m_nLastPassId == id) {
        return;
    }
    // The sky once per room and pass, and once per environment and pass across rooms.
    m_nLastPassId = id;
    eRoomEnvironment* environment = m_environment.Get();
    if (environment == nullptr && m_pWorld != nullptr && m_pRoomSet != nullptr) {
        environment = m_pRoomSet->m_environment.Get();
    }
    if (environment == nullptr || environment->m_nLastCullId == id) {
        return;
    }
    environment->m_nLastCullId = id;
    const cObject* sky = environment->m_sky.Get();
    if (sky != nullptr && s_pSkyCull != nullptr) {
        s_pSkyCull(sky, id, camera, frustum, bins);
    }
}

void eRoom::CullPortals(unsigned int id, const eCamera& camera, eCameraBins* bins, const mFrustum& frustum,
                        const mVec3& eye, cHandleT<ePortal> entry, cHandleT<eRoom> parent, int overrideCount,
                        const cHandleT<eMaterial>* overrides, float opacity) const
{
    Cull(id, camera, frustum, bins, overrideCount, overrides, opacity);
    SetTraversing(true);

    unsigned int visible = kPortalMask;
    if (entry.Get() != nullptr) {
        for (int i = 0; i < m_portals.GetSize(); ++i) {
            if (m_portals[i] == entry) {
                visible = GetPortalEntry(i) & kPortalMask;
                break;
            }
        }
    }
    const cHandleT<eRoom> self(this);
    const int count = m_portals.GetSize() < kCullPortalCount ? m_portals.GetSize() : kCullPortalCount;
    for (int j = 0; j < count; ++j) {
        if ((visible & (1u << j)) == 0) {
            continue;
        }
        const ePortal* portal = m_portals[j].Get();
        if (portal == nullptr) {
            continue;
        }
        const bool reversed = IsPortalReverse(j);
        // An eye in the opening itself looks through it from either side.
        if (!portal->IsActive() || !(portal->IsFacing(eye, reversed) || portal->IsInOpening(eye))) {
            continue;
        }
        mFrustum narrowed;
        if (!portal->Clip(eye, frustum, reversed, &narrowed)) {
            continue;
        }
        const cHandleT<eRoom> next = portal->GetConnectedRoom(reversed);
        const eRoom* neighbour = next.Get();
        if (neighbour == nullptr || (m_pWorld != nullptr && !neighbour->IsPartOf(m_pWorld))) {
            continue;
        }
        if (IsChild() && parent == next) {
            continue;
        }
        if (HasChildren()) {
            parent = self;
        }
        // A room already on the path is not entered again: the walk ends.
        if (neighbour->IsTraversing()) {
            continue;
        }
        neighbour->CullPortals(id, camera, bins, narrowed, eye, m_portals[j], parent, overrideCount, overrides,
                               opacity);
    }
    SetTraversing(false);
}
