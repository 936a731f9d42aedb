#include "game/cinematic/gcStreamedCinematic.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/core/gcMap.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/gcEntity.h"

// Registered with the values of its row in the game's type table; not creatable from data yet.
SNOW_DEFINE_ABSTRACT_TYPE(gcStreamedCinematic, cFactory, 363, "Cinematics", "cin", 0x01)

gcStreamedCinematic* gcStreamedCinematic::s_pStreamedCinematics[kNumSlots] = {};
int gcStreamedCinematic::s_nStreamedCinematic = 0;

gcStreamedCinematic::gcStreamedCinematic(cBase* owner, bool preload)
    : cFactory(owner), m_nSlot(1 - s_nStreamedCinematic), m_bPreload(preload)
{
    s_pStreamedCinematics[m_nSlot] = this;
}

gcStreamedCinematic::~gcStreamedCinematic()
{
    if (m_pInstance != nullptr) {
        // The instance lets go of this object as it stops (and deletes itself or moves on).
        m_pInstance->Stop(false);
        m_pInstance = nullptr;
    }
    if (s_pStreamedCinematics[m_nSlot] == this) {
        s_pStreamedCinematics[m_nSlot] = nullptr;
    }
    delete m_pCinematic;
    m_pCinematic = nullptr;
    DeleteGroups();
}

cGroup** gcStreamedCinematic::GetGroups(int* count)
{
    *count = m_nGroups;
    return m_groups;
}

bool gcStreamedCinematic::AdoptGroup(cGroup* group)
{
    if (m_nGroups >= kMaxGroups) {
        return false;
    }
    group->SetOwner(this);
    m_groups[m_nGroups++] = group;
    return true;
}

void gcStreamedCinematic::SetCinematic(gcCinematic* cinematic)
{
    delete m_pCinematic;
    m_pCinematic = cinematic;
    if (cinematic != nullptr) {
        cinematic->SetOwner(this);
    }
}

void gcStreamedCinematic::NeedsDelete()
{
    m_bNeedsDelete = true;
    RemoveFromWorld();
}

void gcStreamedCinematic::RemoveFromWorld()
{
    cGroup* group = FindGroup(gcEntity::Type());
    if (group == nullptr || group->GetFirstObject() == nullptr) {
        return;
    }
    cObject* first = group->GetFirstObject();
    cObject* object = first;
    do {
        if (gcEntity* entity = dcast<gcEntity*>(object)) {
            entity->RemoveFromWorld();
        }
        object = object->GetNextInGroup();
    } while (object != first);
}

void gcStreamedCinematic::Delete(cBase* owner)
{
    if (owner == nullptr) {
        delete s_pStreamedCinematics[s_nStreamedCinematic];
        return;
    }
    for (gcStreamedCinematic* streamed : s_pStreamedCinematics) {
        if (streamed != nullptr && streamed->GetOwner() == owner) {
            delete streamed;
        }
    }
}

bool gcStreamedCinematic::Replicate(gcReplicationVisitor* visitor)
{
    if (visitor == nullptr) {
        return false;
    }
    if (visitor->IsWriting()) {
        cOutStream& out = *visitor->m_pOutStream;
        const bool playing = m_pInstance != nullptr;
        out.Write(playing ? 1u : 0u, 1, false);
        if (playing) {
            m_pInstance->GetInitiator().Write(out);
            out.Write(m_pInstance->GetParam(), true);
        }
        return true;
    }
    if (!visitor->IsReading()) {
        return false;
    }
    cInStream& in = *visitor->m_pInStream;
    unsigned int playing = 0;
    in.Read(playing, 1, false);
    if (playing == 0) {
        return true;
    }
    cHandle initiator;
    initiator.Read(in);
    float param = 0.0f;
    in.Read(param, true);
    if (m_pInstance == nullptr && m_pCinematic != nullptr) {
        cMemPool* pool = cMemPool::GetPoolFromPtr(this);
        gcCinematicInstance* instance =
            pool != nullptr ? new (pool) gcCinematicInstance(m_pCinematic) : new gcCinematicInstance(m_pCinematic);
        // A run that ends at once has deleted itself.
        if (instance != nullptr) {
            instance->Play(initiator, param, false);
        }
    }
    return true;
}

bool gcStreamedCinematic::IsFullscreenPlaying()
{
    const gcMap* map = gcMap::Get();
    if (map == nullptr) {
        return false;
    }
    const unsigned int flags = map->GetStateFlags();
    return ((flags & gcMap::kCinematicFullScreen) != 0 && (flags & gcMap::kCinematicInProgress) != 0) ||
           (flags & gcMap::kNextCinematicFullScreen) != 0;
}

gcStreamedCinematic* gcStreamedCinematic::GetCurrent()
{
    const int slot = s_nStreamedCinematic;
    return slot >= 0 && slot < kNumSlots ? s_pStreamedCinematics[slot] : nullptr;
}
