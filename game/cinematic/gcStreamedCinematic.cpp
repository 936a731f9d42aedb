/*
 * Keeps a package of resource groups and one embedded cinematic in one of two static slots, and
 * saves or restores the run that plays it. Construction takes the slot that is not current and
 * makes the package the owner of its memory pools; Read then fills the groups and the cinematic.
 * Constructing does not change s_nStreamedCinematic, so a new package waits behind the current
 * one. m_pInstance links to the run, which sets it itself, and Replicate and Delete act on the run
 * through it.
 */
#include "game/cinematic/gcStreamedCinematic.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "engine/collision/surface/eSurfaceGroups.h"
#include "engine/model/eAnimationGroup.h"
#include "engine/platform/audio/eSoundDataGroup.h"
#include "engine/render/material/eMaterialGroups.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/texture/eTextureGroup.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/world/scene/eSceneGroups.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/core/gcEntityVisit.h"

#include <algorithm>

GC_DEFINE_GAME_TYPE(gcStreamedCinematic, 363)

gcStreamedCinematic* gcStreamedCinematic::s_pStreamedCinematics[kNumSlots] = {};
int gcStreamedCinematic::s_nStreamedCinematic = 0;

namespace {

// The video pool a pool names, or null.
cMemPool* VideoPool(const cMemPool* pool)
{
    void* value = nullptr;
    return pool != nullptr && pool->GetValue(eGraphicsData::kPoolKey, &value) ? static_cast<cMemPool*>(value) : nullptr;
}

} // namespace

gcStreamedCinematic::gcStreamedCinematic(cBase* owner, bool chain)
    : cFactory(owner), m_cinematic(this), m_bChain(chain), m_nSlot(s_nStreamedCinematic == 0 ? 1 : 0)
{
    s_pStreamedCinematics[m_nSlot] = this;
    if (auto* region = dcast<gcRegionBase*>(owner)) {
        region->NoteStreamedCinematicOwned();
    }

    // Entities and references read into these pools find the package as their factory.
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    // The video pool is found through a value stored in the main pool and may be absent, hence the
    // null test.
    for (cMemPool* own : {pool, VideoPool(pool)}) {
        if (own != nullptr) {
            own->SetOwner(static_cast<cFactory*>(this));
        }
    }

    // The number of entries made here must equal kNumGroups, because GetGroups reports that
    // constant as the count.
    cGroup** g = m_groups;
    *g++ = gcMakeGroup<gcStringTableGroup>(this);
    *g++ = gcMakeGroup<eSoundDataGroup>(this);
    *g++ = gcMakeGroup<eAnimationGroup>(this);
    *g++ = gcMakeGroup<gcEntityCustomAnimationGroup>(this);
    *g++ = gcMakeGroup<eTextureGroup>(this);
    *g++ = gcMakeGroup<eMaterialGroup>(this);
    *g++ = gcMakeGroup<eMaterialSetGroup>(this);
    *g++ = gcMakeGroup<eMeshGroup>(this);
    *g++ = gcMakeGroup<eSpriteGroup>(this);
    *g++ = gcMakeGroup<eFontGroup>(this);
    *g++ = gcMakeGroup<eSurfaceGroup>(this);
    *g++ = gcMakeGroup<eSurfaceSetGroup>(this);
    *g++ = gcMakeGroup<eSkinGroup>(this);
    *g++ = gcMakeGroup<gcConstantGroup>(this);
    *g++ = gcMakeGroup<gcEnumerationGroup>(this);
    *g++ = gcMakeGroup<gcFunctionGroup>(this);
    *g++ = gcMakeGroup<gcUIDialogGroup>(this);
    *g++ = gcMakeGroup<gcStateMachineGroup>(this);
    *g++ = gcMakeGroup<eGeomTemplateGroup>(this);
    *g++ = gcMakeGroup<gcEntityTemplateGroup>(this);
    *g++ = gcMakeGroup<eCameraEffectGroup>(this);
    *g++ = gcMakeGroup<eLensFlareGroup>(this);
    *g++ = gcMakeGroup<ePathGroup>(this);
    *g++ = gcMakeGroup<ePointGroup>(this);
    *g++ = gcMakeGroup<gcEntityGroup>(this);
    *g++ = gcMakeGroup<gcExternalCinematicGroup>(this);
    *g++ = gcMakeGroup<gcEntityCustomAttackGroup>(this);
}

gcStreamedCinematic::~gcStreamedCinematic()
{
    // The runs go with the cinematic below; this package is past marking itself finished.
    m_pInstance = nullptr;
    DeleteGroups();
    // The entry is cleared only while it still names this package: another one constructed under
    // the same current index takes the entry over, and AssignCopy can change m_nSlot.
    if (m_nSlot >= 0 && m_nSlot < kNumSlots && s_pStreamedCinematics[m_nSlot] == this) {
        s_pStreamedCinematics[m_nSlot] = nullptr;
    }
    // Discard has to take the run off the head of the cinematic's list, or this loop would not
    // end.
    while (m_cinematic.m_pFirstInstance != nullptr) {
        m_cinematic.m_pFirstInstance->Discard();
    }
    // A result the loader still holds (a pool reset or its region's deletion came before the queue took it) must
    // not be handed over, nor deleted again.
    if (gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated();
        loader != nullptr && loader->GetStreamedCinematicResult() == this) {
        loader->ClearStreamedCinematicResult();
    }
    // A pool that outlives the package must not lead handle look-ups or entity clean-up to it.
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    for (cMemPool* own : {pool, VideoPool(pool)}) {
        // An owner that someone else has set since construction is left in place.
        if (own != nullptr && own->GetOwner() == static_cast<cFactory*>(this)) {
            own->SetOwner(nullptr);
        }
    }
}

bool gcStreamedCinematic::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    const unsigned int version = block.GetVersion();
    if (version < 1 || version > 2 || !cFactory::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // A version 1 block has no groups part: its reading goes from the factory part straight to the
    // cinematic.
    if (version >= 2 && !ReadGroups(block, pool)) {
        block.Skip();
        return false;
    }
    // A refused cinematic has skipped its own block: the package loads without it rather than
    // failing its load, which the queue would retry for as long as the entry stays pending.
    m_cinematic.Read(file, pool);
    // The cinematic's own result is ignored, so damage is caught by position: if its reading ran
    // beyond this block, the file is put back to the block's end and the load fails.
    if (file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    return block.Finish();
}

void gcStreamedCinematic::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                          unsigned int mode)
{
    cFactory::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitReference(&m_cinematic, flags, this, visit, context, mode);
}

void gcStreamedCinematic::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcStreamedCinematic*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    cFactory::operator=(*other);
    m_cinematic.AssignCopy(&other->m_cinematic);
    m_bChain = other->m_bChain;
    m_bNeedsDelete = other->m_bNeedsDelete;
    // Only the index is copied. The slot table still names the source, and the comparison in the
    // destructor keeps the copy from emptying that entry.
    m_nSlot = other->m_nSlot;
}

cGroup** gcStreamedCinematic::GetGroups(int* count)
{
    *count = kNumGroups;
    return m_groups;
}

void gcStreamedCinematic::NeedsDelete()
{
    m_bNeedsDelete = true;
    RemoveFromWorld();
}

void gcStreamedCinematic::RemoveFromWorld()
{
    gcEntity::DestroyAll(cMemPool::GetPoolFromPtr(this));
}

void gcStreamedCinematic::Delete(cBase* owner)
{
    const auto remove = [](gcStreamedCinematic* streamed) {
        // The destructor clears m_pInstance and merely discards runs, so the stop comes first,
        // while the cinematic and the groups still exist.
        if (gcCinematicInstance* instance = streamed->m_pInstance) {
            instance->Stop(true);
        }
        delete streamed;
    };
    if (owner == nullptr) {
        if (gcStreamedCinematic* current = GetCurrent()) {
            remove(current);
        }
        return;
    }
    for (int slot = 0; slot < kNumSlots; ++slot) {
        // Read anew on each pass, since deleting a package empties its entry. Both slots may
        // belong to the same owner.
        gcStreamedCinematic* streamed = s_pStreamedCinematics[slot];
        if (streamed != nullptr && streamed->GetOwner() == owner) {
            remove(streamed);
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
        // This one bit tells the reader whether run fields follow, so they are written only when
        // it is 1.
        out.Write(m_pInstance != nullptr ? 1u : 0u, 1, false);
        if (m_pInstance != nullptr) {
            m_pInstance->WriteRunFields(out);
        }
    } else if (visitor->IsReading()) {
        cInStream& in = *visitor->m_pInStream;
        unsigned int playing = 0;
        in.Read(playing, 1, false);
        if (playing == 1) {
            if (m_pInstance == nullptr) {
                if (cMemPool* pool = gcCinematicInstance::GetPool()) {
                    // The constructor makes it the current run.
                    if (auto* instance =
                            static_cast<gcCinematicInstance*>(gcCinematicInstance::New(pool, &m_cinematic))) {
                        instance->Reset(pool, true);
                    }
                }
            }
            // A cinematic without events ends in Play: the record is read all the same, so that the
            // stream stays in step.
            gcCinematicInstance* instance = m_pInstance;
            // An existing run is started again too. After a false return the pointer is dropped,
            // and the fields below are read but not applied. SetRunFields later replaces the null
            // initiator and the zero parameter given here.
            if (instance != nullptr && !instance->Play(cHandle(), 0.0f, false)) {
                instance = nullptr;
            }
            gcCinematicInstance::RunFields fields;
            gcCinematicInstance::ReadRunFields(in, fields);
            // If the stream ran out, the fields are not applied and the run stays as Play left it.
            if (instance != nullptr && !in.IsOverrun()) {
                // Damage cannot put the run before its first event or past its last.
                fields.nextEvent = std::clamp(fields.nextEvent, 0, m_cinematic.GetNumEvents());
                instance->SetRunFields(fields);
                const int line = std::max(fields.nextEvent - 1, 0);
                instance->PlayVoiceOver(line);
                // Compares the recorded times, because PlayVoiceOver may just have set a new line
                // end in the instance. A play time of 4 s with a line end of 6 s restarts the
                // sound; 6 s and 6 s does not.
                if (fields.playTime < fields.lineEndTime) {
                    instance->TakeRestoredLine(line);
                }
            }
        } else if (m_pInstance != nullptr) {
            // Its destructor marks the package finished.
            delete m_pInstance;
            m_pInstance = nullptr;
        }
    } else {
        return false;
    }

    // A package's entities travel in save captures only.
    if (!visitor->IsNetworkMode()) {
        // This loop stores neither a count nor identifiers, so reading relies on the group holding
        // the same entities in the same order as when it was written.
        if (cGroup* group = FindGroup(gcEntity::Type())) {
            if (cObject* first = group->GetFirstObject()) {
                cObject* object = first;
                do {
                    if (gcEntity* entity = dcast<gcEntity*>(object)) {
                        entity->Replicate(visitor);
                    }
                    // The group is walked as a ring, ending on return to the first object or on
                    // null. The next link is taken after Replicate, so the object must still be in
                    // the group then.
                    object = object->GetNextInGroup();
                } while (object != first && object != nullptr);
            }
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
    // The answer comes from the map's state, so a package sitting in a slot does not by itself
    // make this true.
    return map->GetStreamedCinematics().IsFullScreenPlaying();
}

bool gcStreamedCinematic::IsFullscreenInProgress()
{
    const gcMap* map = gcMap::Get();
    if (map == nullptr) {
        return false;
    }
    return map->GetStreamedCinematics().IsFullScreenLoading();
}

gcStreamedCinematic* gcStreamedCinematic::GetCurrent()
{
    const int slot = s_nStreamedCinematic;
    // An index out of range gives null, just as an empty slot does.
    return slot >= 0 && slot < kNumSlots ? s_pStreamedCinematics[slot] : nullptr;
}
