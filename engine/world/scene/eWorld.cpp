#include "engine/world/scene/eWorld.h"

#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eBspTree.h"
#include "engine/world/geometry/eGeom.h"
#include "engine/world/scene/eCameraBins.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomEnvironment.h"
#include "engine/world/scene/eRoomSet.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eSound.h"
#include "engine/platform/audio/eSoundData.h"
#include "engine/world/scene/eVolume.h"
#include "engine/world/scene/eWorldList.h"
#include "math/mFrustum.h"
#include "math/mOCS.h"
#include "math/mSphere.h"

namespace {

using GeomList = eWorldListT<eGeom, &eGeom::m_pPrevWorld, &eGeom::m_pNextWorld>;
using RoomList = eWorldListT<eRoom, &eRoom::m_pPrevWorld, &eRoom::m_pNextWorld>;
using RoomSetList = eWorldListT<eRoomSet, &eRoomSet::m_pPrevWorld, &eRoomSet::m_pNextWorld>;
using VolumeList = eWorldListT<eVolume, &eVolume::m_pPrevWorld, &eVolume::m_pNextWorld>;
using SoundList = eWorldListT<eSound, &eSound::m_pPrevInWorld, &eSound::m_pNextInWorld>;

// The clip mask of a volume that no frustum plane has been tested against.
constexpr unsigned int kClipRoot = mFrustum::kMaskRoot;

// Whether a geometry's passes match the bins, or every layer is culled.
bool MatchesBins(const eGeom* geom, const eCameraBins* bins)
{
    return (geom->m_nCullFlags & bins->GetGeomCullFlags()) != 0 ||
           (eCamera::s_nRenderFlags & eCamera::kRenderCullAllLayers) != 0;
}

mSphere WorldSphere(const eGeom* geom)
{
    return mSphere(geom->GetLocalToWorld().origin, geom->GetRadius());
}

} // namespace

eWorld::eWorld()
    : m_pUnplacedGeom(nullptr), m_pGeomBins{nullptr, nullptr, nullptr}, m_pRooms(nullptr), m_pRoomSets(nullptr),
      m_pSounds(nullptr), m_pUnplacedVolumes(nullptr), m_defaultEnvironment(), m_nLockCount(0)
{
}

eWorld::~eWorld() = default;

// ---- List upkeep ----

void eWorld::AddRoom(eRoom* room)
{
    RoomList::Append(m_pRooms, room);
}

void eWorld::RemoveRoom(eRoom* room)
{
    RoomList::Remove(m_pRooms, room);
}

void eWorld::AddRoomSet(eRoomSet* set)
{
    RoomSetList::Append(m_pRoomSets, set);
}

void eWorld::RemoveRoomSet(eRoomSet* set)
{
    RoomSetList::Remove(m_pRoomSets, set);
}

void eWorld::AddBinGeom(eGeom* geom, eWorldGeomBin bin)
{
    GeomList::Append(m_pGeomBins[bin], geom);
}

void eWorld::RemoveBinGeom(eGeom* geom, eWorldGeomBin bin)
{
    GeomList::Remove(m_pGeomBins[bin], geom);
}

void eWorld::AddGeom(eGeom* geom, const mSphere& sphere)
{
    if (IsLocked() || (geom->GetGeomFlags() & eGeom::kGeomActive) == 0 || sphere.GetRadius() < 0.0f) {
        return;
    }
    GeomList::Append((geom->GetGeomFlags() & eGeom::kGeomWorldBin) != 0 ? m_pGeomBins[kGeomBin2] : m_pUnplacedGeom,
                     geom);
}

void eWorld::UnlinkGeom(eGeom* geom)
{
    if (!GeomList::IsLinked(geom)) {
        return;
    }
    // Whichever list holds it: unlinking joins its neighbours, and the list it heads moves on.
    eGeom** heads[] = {&m_pUnplacedGeom, &m_pGeomBins[0], &m_pGeomBins[1], &m_pGeomBins[2]};
    for (eGeom** head : heads) {
        if (*head == geom) {
            GeomList::Remove(*head, geom);
            return;
        }
    }
    eGeom* notHead = nullptr;
    GeomList::Remove(notHead, geom);
}

void eWorld::AddVolume(eVolume* volume, const mSphere& sphere)
{
    if ((volume->GetVolumeFlags() & eVolume::kVolumeEnabled) == 0 || sphere.GetRadius() < 0.0f) {
        return;
    }
    VolumeList::Append(m_pUnplacedVolumes, volume);
}

void eWorld::RemoveVolume(eVolume* volume)
{
    VolumeList::Remove(m_pUnplacedVolumes, volume);
}

// ---- Placement ----

int eWorld::ClassifySphere(const mSphere& a, const mSphere& b)
{
    const float rb = b.GetRadius();
    if (rb <= 0.0f) {
        return 0;
    }
    const float ra = a.GetRadius();
    const float dx = a.center.x - b.center.x;
    const float dy = a.center.y - b.center.y;
    const float dz = a.center.z - b.center.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    const float sum = ra + rb;
    if (d2 > sum * sum) {
        return 0;
    }
    const float diff = ra - rb;
    if (diff > 0.0f && d2 <= diff * diff) {
        return 2;
    }
    return 1;
}

eRoom* eWorld::FindHoldingRoom(const eRoom* room, const mVec3& p)
{
    if (room == nullptr) {
        return nullptr;
    }
    if (room->HasChildren()) {
        if (eRoom* child = room->m_childTree.Contains(p, 1, room->m_pWorld).Get()) {
            return child;
        }
    }
    return room->ContainsPoint(p) ? const_cast<eRoom*>(room) : nullptr;
}

void eWorld::UpdateGeomLocation(eGeom* geom)
{
    if (IsLocked()) {
        return;
    }
    if ((geom->GetGeomFlags() & eGeom::kGeomWorldBin) != 0) {
        // Off bin 2, or whichever list held it before it had the flag, then at the tail of bin 2.
        UnlinkGeom(geom);
        AddBinGeom(geom, kGeomBin2);
        return;
    }
    // Reading the frame brings a geometry that waits for an update up to date first.
    const mSphere sphere = WorldSphere(geom);
    if (sphere.GetRadius() <= 0.0f) {
        return;
    }
    eRoom* const room = geom->m_pRoom;
    bool same = false;
    if (room != nullptr) {
        // A room that is leaving keeps nothing: the geometry is placed again from scratch.
        same = room->IsPartOf(this) && FindHoldingRoom(room, sphere.center) == room;
    }
    if (geom->m_placement.GetRadius() > 0.0f && ClassifySphere(geom->m_placement, sphere) == 2) {
        if (room == nullptr || same) {
            return;
        }
    }
    geom->m_placement = mSphere(sphere.center, sphere.GetRadius() + kPlacementMargin);

    // Files the geometry from one room; false when it reached the room limit and is filed nowhere.
    auto fileFrom = [geom](eRoom* start) {
        start->ClearRoomGeomList(geom);
        unsigned int count = 0;
        start->BuildRoomGeomList(GetNextCullId(), geom, geom->m_placement, cHandleT<eRoom>(), &count);
        if (count >= kGeomRoomLimit) {
            start->ClearRoomGeomList(geom);
            geom->m_pRoom = nullptr;
            return false;
        }
        geom->m_pRoom = start;
        return true;
    };

    if (same) {
        if ((geom->GetGeomFlags() & eGeom::kGeomActive) == 0 || fileFrom(room)) {
            return;
        }
    } else {
        if (room == nullptr) {
            // Off the unplaced list (or whichever list holds it, so that no head is left naming it).
            UnlinkGeom(geom);
        } else {
            room->ClearRoomGeomList(geom);
            geom->m_pRoom = nullptr;
        }
        if (eRoom* found = GetRoomFromPos(room, sphere.center)) {
            if ((geom->GetGeomFlags() & eGeom::kGeomActive) == 0 || fileFrom(found)) {
                return;
            }
        }
    }
    if (!IsLocked() && (geom->GetGeomFlags() & eGeom::kGeomActive) != 0) {
        GeomList::Append((geom->GetGeomFlags() & eGeom::kGeomWorldBin) != 0 ? m_pGeomBins[kGeomBin2] : m_pUnplacedGeom,
                         geom);
    }
}

void eWorld::UpdateVolumeLocation(eVolume* volume)
{
    const mSphere sphere(volume->GetLocalToWorld().origin, volume->GetRadius());
    const bool active = (volume->GetVolumeFlags() & eVolume::kVolumeEnabled) != 0 && sphere.GetRadius() >= 0.0f;
    eRoom* const room = volume->m_pRoom;
    bool same = false;
    if (room != nullptr) {
        same = room->IsPartOf(this) && FindHoldingRoom(room, sphere.center) == room;
    }

    auto fileFrom = [volume, &sphere](eRoom* start) {
        start->ClearRoomVolumeList(volume);
        unsigned int count = 0;
        start->BuildRoomVolumeList(GetNextCullId(), volume, sphere, cHandleT<eRoom>(), &count);
        if (count >= kVolumeRoomLimit) {
            start->ClearRoomVolumeList(volume);
            volume->m_pRoom = nullptr;
            return false;
        }
        volume->m_pRoom = start;
        return true;
    };

    if (same) {
        if (!active || fileFrom(room)) {
            return;
        }
    } else {
        if (room == nullptr) {
            VolumeList::Remove(m_pUnplacedVolumes, volume);
        } else {
            room->ClearRoomVolumeList(volume);
            volume->m_pRoom = nullptr;
        }
        if (eRoom* found = GetRoomFromPos(room, sphere.center)) {
            if (!active || fileFrom(found)) {
                return;
            }
        }
    }
    if (active) {
        VolumeList::Append(m_pUnplacedVolumes, volume);
    }
}

void eWorld::MoveIntoRooms()
{
    // Each update unlinks its object from the list being walked and may put it back at the tail; the walk
    // visits everything that was unplaced at the start once, however many there are.
    {
        GeomList::Walk walk(m_pUnplacedGeom);
        while (eGeom* geom = walk.Next()) {
            geom->m_placement.SetRadius(-1.0f);
            UpdateGeomLocation(geom);
        }
    }
    VolumeList::Walk walk(m_pUnplacedVolumes);
    while (eVolume* volume = walk.Next()) {
        UpdateVolumeLocation(volume);
    }
}

// ---- Queries ----

unsigned int eWorld::GetNextCullId()
{
    static unsigned int s_nCullId = 1;
    return s_nCullId++;
}

eRoom* eWorld::GetRoomFromPos(const eRoom* hint, const mVec3& p) const
{
    // A hint that is leaving the world, or has left, answers nothing; the search goes on without it.
    if (hint != nullptr && hint->IsPartOf(this)) {
        if (hint->HasChildren()) {
            if (eRoom* child = hint->m_childTree.Contains(p, 1, this).Get()) {
                return child;
            }
        }
        if (hint->ContainsPoint(p)) {
            // Through the room's own handle: a room that has left its slot answers nothing.
            if (eRoom* room = cHandleT<eRoom>(hint).Get()) {
                return room;
            }
        }
    }
    RoomSetList::Walk walk(m_pRoomSets);
    while (const eRoomSet* set = walk.Next()) {
        // A room named by two sets stays with the first: the second must not answer it once it has gone.
        if (eRoom* room = set->m_tree.Contains(p, 0, this).Get()) {
            return room;
        }
    }
    return nullptr;
}

bool eWorld::IsPointInFluidVolume(const eRoom* hint, const mVec3& p) const
{
    const eRoom* room = GetRoomFromPos(hint, p);
    return room != nullptr && room->IsPointInFluidVolume(p);
}

void eWorld::Cull(const eCamera& camera, const mFrustum& frustum, const mVec3& eye, eCameraBins* bins,
                  int overrideCount, const cHandleT<eMaterial>* overrides, float opacity) const
{
    eGeom::CleanNeedsUpdateList();
    LockWorld(true);
    const unsigned int id = GetNextCullId();

    if (overrideCount == 0 && (bins->GetGeomCullFlags() & 0x10) == 0) {
        // World-bin geometry is culled out to the projection's far distance beyond the near plane.
        mFrustum farFrustum = frustum;
        farFrustum.planes[mFrustum::kFar].SetD(-(frustum.planes[mFrustum::kNear].GetD() + camera.m_fProjectionFar));
        static constexpr struct
        {
            bool force;
            int layer;
        } kBinLayers[kGeomBinCount] = {{true, 0}, {true, 6}, {false, 2}};
        for (int bin = 0; bin < kGeomBinCount; ++bin) {
            bins->m_bForceLayer = kBinLayers[bin].force;
            bins->m_nForcedLayer = kBinLayers[bin].layer;
            GeomList::Walk walk(m_pGeomBins[bin]);
            while (const eGeom* geom = walk.Next()) {
                if (!MatchesBins(geom, bins)) {
                    continue;
                }
                const bool worldBin = (geom->GetGeomFlags() & eGeom::kGeomWorldBin) != 0;
                geom->Cull(id, camera, worldBin ? farFrustum : frustum, bins, kClipRoot, overrideCount, overrides,
                           opacity);
            }
        }
        bins->m_bForceLayer = false;
    }

    const eRoom* start = nullptr;
    if (const eRoom* cameraRoom = camera.m_pRoom) {
        // A camera whose room has left the world starts from the room found for the eye.
        start = cameraRoom->IsPartOf(this) && FindHoldingRoom(cameraRoom, eye) != nullptr
                    ? cameraRoom
                    : GetRoomFromPos(nullptr, eye);
    }
    if (start != nullptr) {
        start->CullPortals(id, camera, bins, frustum, eye, cHandleT<ePortal>(), cHandleT<eRoom>(), overrideCount,
                           overrides, opacity);
    } else {
        // No room to start from: every room set's top-level rooms in view, without portal narrowing.
        RoomSetList::Walk walk(m_pRoomSets);
        while (const eRoomSet* set = walk.Next()) {
            set->m_tree.Cull(id, camera, frustum, bins, overrideCount, overrides, opacity);
        }
    }

    {
        GeomList::Walk walk(m_pUnplacedGeom);
        while (eGeom* geom = walk.Next()) {
            if (!MatchesBins(geom, bins)) {
                continue;
            }
            if ((geom->GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0) {
                // Locked: the frame is brought up to date but the geometry keeps its filing.
                geom->UpdateLocalToWorld();
            }
            const unsigned int mask = frustum.Clip(WorldSphere(geom), kClipRoot);
            if (mask != 0) {
                geom->Cull(id, camera, frustum, bins, mask, overrideCount, overrides, opacity);
            }
        }
    }

    if (overrideCount == 0 && (bins->GetGeomCullFlags() & 0x80) != 0) {
        camera.m_effects.Cull(id, camera, bins);
    }
    LockWorld(false);
}

void eWorld::QueryVolume(eVolume* volume, eVolumeQuery* query, const cBase* querier, unsigned int id)
{
    if (volume->m_nLastQueryId == id) {
        return;
    }
    volume->m_nLastQueryId = id;
    if ((query->m_nCategoryMask & volume->m_nCategory) == 0) {
        return;
    }
    if (volume->m_pExclusiveQuerier != nullptr && volume->m_pExclusiveQuerier != querier) {
        return;
    }
    const mSphere sphere(volume->GetLocalToWorld().origin, volume->GetRadius());
    if (ClassifySphere(query->m_bounds, sphere) == 0) {
        return;
    }
    volume->QueryVolumeType(query);
}

void eWorld::QueryVolumes(eVolumeQuery* query, const cBase* querier) const
{
    const unsigned int id = GetNextCullId();
    if (query->m_pSingleVolume != nullptr) {
        QueryVolume(query->m_pSingleVolume, query, querier, id);
        return;
    }
    {
        VolumeList::Walk walk(m_pUnplacedVolumes);
        while (eVolume* volume = walk.Next()) {
            QueryVolume(volume, query, querier, id);
        }
    }
    RoomSetList::Walk walk(m_pRoomSets);
    while (const eRoomSet* set = walk.Next()) {
        set->m_tree.QueryVolumes(id, query, querier);
    }
}

// ---- Sounds ----
// Everything the world asks of an emitter goes through these lines.

namespace {

float AudibleRadius(const eSound* sound)
{
    const eSoundData* data = sound->m_soundData.Get();
    return data != nullptr ? data->m_fMaxDistance : 0.0f;
}

void StopChannelNow(const eSound* sound)
{
    // Only an active channel stops; the audio system tells. A copy carries its source's channel number,
    // and only the emitter the channel plays stops it.
    const eAudioChannel* channel = eAudio::GetChannel(sound->m_nChannel);
    if (channel != nullptr && channel->m_pEmitter == sound) {
        eAudio::StopSound(sound->m_nChannel, cTimeValue(0));
    }
}

} // namespace

void eWorld::AddSound(eSound* sound)
{
    SoundList::Append(m_pSounds, sound);
}

void eWorld::RemoveSound(eSound* sound)
{
    if (sound == nullptr) {
        return;
    }
    StopChannelNow(sound);
    SoundList::Remove(m_pSounds, sound);
}

int eWorld::CullSounds(int listenerCount, const mOCS* listeners, int capacity, eSound** out) const
{
    int count = 0;
    // Stopping an emitter may switch it off and unlink it; the walk steps over it and still ends where
    // the list ended when it began.
    SoundList::Walk walk(m_pSounds);
    while (count < capacity) {
        eSound* sound = walk.Next();
        if (sound == nullptr) {
            break;
        }
        const float radius = AudibleRadius(sound);
        if (radius <= 0.0f) {
            continue;
        }
        const float limit = radius * radius;
        bool heard = false;
        for (int i = 0; i < listenerCount; ++i) {
            const mVec3& at = listeners[i].origin;
            const float dx = sound->m_position.x - at.x;
            const float dy = sound->m_position.y - at.y;
            const float dz = sound->m_position.z - at.z;
            if (dx * dx + dy * dy + dz * dz <= limit) {
                heard = true;
            }
        }
        if (heard) {
            out[count++] = sound;
        } else if (listenerCount > 0) {
            StopChannelNow(sound);
        }
    }
    return count;
}

namespace {
// The audio layer sits below the world and reaches the emitter list through these.
struct eWorldSoundHooksInstaller
{
    eWorldSoundHooksInstaller()
    {
        eSound::s_worldHooks.addSound = [](eWorld* world, eSound* sound) { world->AddSound(sound); };
        eSound::s_worldHooks.removeSound = [](eWorld* world, eSound* sound) { world->RemoveSound(sound); };
        eSound::s_worldHooks.cullSounds = [](const eWorld* world, int listenerCount, const mOCS* listeners,
                                             int capacity, eSound** out) {
            return world->CullSounds(listenerCount, listeners, capacity, out);
        };
    }
} s_soundHooksInstaller;
} // namespace
