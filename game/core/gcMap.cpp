/*
 * Carries a map through its life: building its world, groups and region pools, reading its block,
 * loading what it refers to, entering and leaving the world, replicating its state and tearing it
 * down. The constructor publishes the map in s_pMap and ties the game's map pools to it; the
 * destructor undoes both. Read fills the members; Load then follows the references and picks the
 * first regions, from a request held in statics or brought by the map job. Much is layered on
 * gcRegionBase, whose part runs first when reading and visiting but last when leaving the world.
 */
#include "game/core/gcMap.h"

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "core/system/cReset.h"
#include "core/system/cThread.h"
#include "core/text/cStr.h"
#include "engine/collision/surface/eSurfaceGroups.h"
#include "engine/model/eAnimationGroup.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eSoundData.h"
#include "engine/platform/audio/eSoundDataGroup.h"
#include "engine/render/material/eMaterialGroups.h"
#include "engine/render/text/eFont.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/texture/eTextureGroup.h"
#include "engine/render/video/eGraphicsData.h"
#include "engine/world/effects/eDecalSystem.h"
#include "engine/world/effects/eWeatherSystem.h"
#include "engine/world/scene/eSceneGroups.h"
#include "engine/world/scene/eStaticLight.h"
#include "engine/world/scene/eWorld.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameGroups.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpression.h"
#include "game/script/definitions/gcVariable.h"
#include "game/ui/managers/gcViewport.h"

#include <cstdint>
#include <cstdio>

GC_DEFINE_GAME_TYPE(gcMap, 101)

gcMap* gcMap::s_pMap = nullptr;

// Either sign is enough: a current stack item, or an event nesting above zero.
bool gcMap::IsScriptRunning()
{
    return gcEvent::gcStack::s_pCurStackItem != nullptr || gcEvent::GetNesting() > 0;
}

// Gives null to other threads while a map job runs, even if a map exists, so callers must be ready
// for null at any time and not only before the first map.
gcMap* gcMap::Get()
{
    // The running flag first (acquire), the pointer second: a job that has ended has published the
    // map it built (or its deletion), and only the main thread starts the next one. While a map job
    // runs no other thread reads the pointer, so it needs no atomic of its own.
    const gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated();
    if (loader != nullptr && loader->RunsMapJob() && !loader->IsCurrent()) {
        return nullptr;
    }
    return s_pMap;
}

namespace {

// Calls fn with every variable of group, in group order.
template <class Fn> void ForEachVariable(cGroup* group, Fn fn)
{
    cObject* first = group != nullptr ? group->GetFirstObject() : nullptr;
    // A null group and an empty one both end here without a call to fn.
    if (first == nullptr) {
        return;
    }
    cObject* object = first;
    do {
        if (gcVariable* variable = dcast<gcVariable*>(object)) {
            fn(*variable);
        }
        // The link is read after fn has run, so fn must leave the object in its group. The walk
        // ends on coming back to the first object or on a null link.
        object = object->GetNextInGroup();
    } while (object != first && object != nullptr);
}

} // namespace

gcMap::gcMap(cBase* owner, gcConfig::gcMapRegionPreset preset)
    : gcRegionBase(owner), m_preset(preset), m_onMapStarted(this, "OnMapStarted"), m_onMapEnded(this, "OnMapEnded"),
      m_onObjectLoaded(this, "OnObjectLoaded"), m_onPlayerAssigned(this, "OnPlayerAssigned"),
      m_onPlayerJoining(this, "onPlayerJoining"), m_onPlayerJoined(this, "onPlayerJoined"),
      m_onPlayerLeft(this, "OnPlayerLeft"), m_lightingConfig(this)
{
    // Published before the systems and groups below are created, so that whatever they call on
    // this thread already finds this map.
    s_pMap = this;
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    // Video and audio data that the map's resources read land in the game's map pools, and
    // references read into those pools resolve through the map.
    if (gcGame* game = gcGame::s_pGame; game != nullptr && pool != nullptr) {
        pool->SetValue(eGraphicsData::kPoolKey, &game->GetMapVideoPool());
        pool->SetValue(eSoundData::kAudioPoolKey, &game->GetMapAudioPool());
        game->GetMapVideoPool().SetOwner(this);
        game->GetMapAudioPool().SetOwner(this);
    }
    const gcConfig* config = gcConfig::s_pInstance;
    for (int slot = 0; slot < kNumRegionSlots; ++slot) {
        char name[cMemPool::kNameLength];
        // Slots count from 0 and names from 1: slot 0 becomes "Region 1".
        std::snprintf(name, sizeof(name), "Region %i", slot + 1);
        cStaticMemPool& regionPool = GetRegionPool(slot);
        regionPool.SetName(name);
        // Only this preset reserves region memory, and only when a configuration gives the size.
        // Each slot gets the full m_regionSlotSize, so two slots of 10 MB would take 20 MB.
        if (m_preset == gcConfig::kPresetMapWithRegions && config != nullptr) {
            regionPool.Allocator().AllocPoolMemory(static_cast<unsigned int>(config->m_regionSlotSize), nullptr);
        } else {
            // No memory: the address look-up must never take the pool for an owner.
            regionPool.Allocator().SetFlags(cMemAllocator::kFlagInactive, 0);
        }
        m_pRegions[slot] = nullptr;
    }
    // Created in the pool that holds the map when there is one, otherwise with plain new, as are
    // the two systems below. The pointer is kept apart from the current world because SetWorld may
    // name another one, while the destructor must delete exactly this one.
    m_pOwnWorld = pool != nullptr ? new (pool) eWorld() : new eWorld();
    SetWorld(m_pOwnWorld);
    m_pWeatherSystem = pool != nullptr ? new (pool) eWeatherSystem(this) : new eWeatherSystem(this);
    m_pDecalSystem = pool != nullptr ? new (pool) eDecalSystem(this) : new eDecalSystem(this);

    // The pointer steps through m_groups without a bounds check, so the 42 calls must agree with
    // kNumGroups. Their order is the slot order that GetGroups hands out; adding a group means
    // changing both the list and the count.
    cGroup** g = m_groups;
    *g++ = gcMakeGroup<eTextureGroup>(this);
    *g++ = gcMakeGroup<eMaterialGroup>(this);
    *g++ = gcMakeGroup<eMaterialSetGroup>(this);
    *g++ = gcMakeGroup<eSoundDataGroup>(this);
    *g++ = gcMakeGroup<ePathGroup>(this);
    *g++ = gcMakeGroup<eMeshGroup>(this);
    *g++ = gcMakeGroup<eGeomTemplateGroup>(this);
    *g++ = gcMakeGroup<gcStaticInstanceGroup>(this);
    *g++ = gcMakeGroup<eSpriteGroup>(this);
    *g++ = gcMakeGroup<gcVariableGroup>(this);
    *g++ = gcMakeGroup<gcConstantGroup>(this);
    *g++ = gcMakeGroup<gcEnumerationGroup>(this);
    *g++ = gcMakeGroup<gcUIDialogGroup>(this);
    *g++ = gcMakeGroup<ePointGroup>(this);
    *g++ = gcMakeGroup<gcTriggerGroup>(this);
    *g++ = gcMakeGroup<gcEntityTemplateGroup>(this);
    *g++ = gcMakeGroup<gcEntityGroup>(this);
    *g++ = gcMakeGroup<eStaticLightGroup>(this);
    *g++ = gcMakeGroup<gcStateMachineGroup>(this);
    *g++ = gcMakeGroup<eSkinGroup>(this);
    *g++ = gcMakeGroup<eAnimationGroup>(this);
    *g++ = gcMakeGroup<eNavMeshGroup>(this);
    *g++ = gcMakeGroup<gcTimerGroup>(this);
    *g++ = gcMakeGroup<eSurfaceGroup>(this);
    *g++ = gcMakeGroup<eSurfaceSetGroup>(this);
    *g++ = gcMakeGroup<gcTableTemplateGroup>(this);
    *g++ = gcMakeGroup<gcFunctionGroup>(this);
    *g++ = gcMakeGroup<gcStringTableGroup>(this);
    *g++ = gcMakeGroup<eFontGroup>(this);
    *g++ = gcMakeGroup<gcCinematicGroup>(this);
    *g++ = gcMakeGroup<gcEntityCustomAnimationGroup>(this);
    *g++ = gcMakeGroup<eLensFlareGroup>(this);
    *g++ = gcMakeGroup<eCameraEffectGroup>(this);
    *g++ = gcMakeGroup<eSkyGroup>(this);
    *g++ = gcMakeGroup<eRoomGroup>(this);
    *g++ = gcMakeGroup<ePortalGroup>(this);
    *g++ = gcMakeGroup<gcRoomInstanceGroup>(this);
    *g++ = gcMakeGroup<eRoomSetGroup>(this);
    *g++ = gcMakeGroup<eRoomEnvironmentGroup>(this);
    *g++ = gcMakeGroup<gcExternalCinematicGroup>(this);
    *g++ = gcMakeGroup<gcEntityCustomAttackGroup>(this);
    *g++ = gcMakeGroup<eSurfacePropertyTableGroup>(this);
}

gcMap::~gcMap()
{
    // Regions go first, while the map's groups, systems and world still exist for them to leave.
    UnloadAllRegions();
    DeleteGroups();
    gcStreamedCinematic::Delete(this);
    // Each system's pointer is cleared as soon as it is deleted, so code that runs later in the
    // teardown and tests it finds null and not a dead object.
    delete m_pWeatherSystem;
    m_pWeatherSystem = nullptr;
    delete m_pDecalSystem;
    m_pDecalSystem = nullptr;
    // The current world is cleared only when it is the one deleted below; a world set from
    // elsewhere is left alone.
    if (GetWorld() == m_pOwnWorld) {
        SetWorld(nullptr);
    }
    // The loading frames between maps still move the cameras: none may keep the world that goes here.
    gcViewport::OnWorldDeleted(m_pOwnWorld);
    delete m_pOwnWorld;
    m_pOwnWorld = nullptr;
    // A map built in the meantime has taken the pointer over and keeps it; the pool owners below
    // follow the same rule.
    if (s_pMap == this) {
        s_pMap = nullptr;
    }
    // References read into the game's map pools later must not resolve through a map that is gone.
    if (gcGame* game = gcGame::s_pGame) {
        for (cMemPool* pool :
             {static_cast<cMemPool*>(&game->GetMapVideoPool()), static_cast<cMemPool*>(&game->GetMapAudioPool())}) {
            if (pool->GetOwner() == this) {
                pool->SetOwner(nullptr);
            }
        }
    }
    m_regionSetGroups.RemoveAll();
    // The region pools, the state arrays and the events go with the members.
}

// Leaves the map as it is: the destructor deletes the world and the systems, so two maps must not
// come to share those pointers.
void gcMap::AssignCopy(const cBase*) {}

cGroup** gcMap::GetGroups(int* count)
{
    *count = kNumGroups;
    return m_groups;
}

// The count is the number of slots, not of loaded regions, so callers must test each entry for
// null.
cFactory** gcMap::GetContainedFactories(int* count)
{
    *count = kNumRegionSlots;
    return m_pRegions;
}

void* gcMap::GetUserData() const
{
    // The preset is the user-data word itself, as the map file's header carries it.
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(m_preset));
}

// Passes the reset of a pool on to everything reached from the map that may point into that pool,
// including the entities, the viewports and the audio.
void gcMap::OnMemPoolReset(const cMemPool* pool, unsigned int mask)
{
    m_streamedCinematics.OnMemPoolReset(pool, mask);
    gcRegionBase::OnMemPoolReset(pool, mask);
    // These plain pointers do not notice when the memory of their event goes. Each is tested
    // against the pool and mask and cleared if its event is about to be deleted; otherwise a later
    // region start or end could use a dead event.
    for (const gcEvent** event : {&m_pRegionStartEvent, &m_pRegionEndEvent, &m_pQueuedStartEvent, &m_pQueuedEndEvent,
                                  &m_heldRegionRequest.pStartEvent, &m_heldRegionRequest.pEndEvent}) {
        if (cObject::WillBeDeleted(*event, pool, mask)) {
            *event = nullptr;
        }
    }
    for (int slot = 0; slot < kNumRegionSlots; ++slot) {
        if (m_pRegions[slot] != nullptr) {
            m_pRegions[slot]->OnMemPoolReset(pool, mask);
        }
    }
    gcEntity::OnMemPoolResetAll(pool, mask);
    gcViewport::OnMemPoolResetAll(pool, mask);
    eAudio::OnMemPoolReset(pool, mask);
}

// Starts a cinematic, or queues it behind one that the same initiator already has running. The
// result is the instance that is to play it, or null when there is no pool, no memory or the run
// ended at once. With fresh set the search is skipped and a new instance starts beside the others.
gcCinematicInstance* gcMap::PlayCinematic(gcCinematic* cinematic, const cHandle& initiator, float param, bool fresh)
{
    if (!fresh && gcCinematicInstance::s_pFirstActive != nullptr) {
        gcCinematicInstance* first = gcCinematicInstance::s_pFirstActive;
        gcCinematicInstance* instance = first;
        do {
            // A cinematic owned by a gcStreamedCinematic is passed over, so the new one does not
            // wait behind a streamed one.
            const gcCinematic* playing = instance->GetCinematic();
            const cBase* owner = playing != nullptr ? playing->GetOwner() : nullptr;
            const bool streamed = owner != nullptr && owner->IsA(gcStreamedCinematic::Type());
            // An instance has room for one follower. If A is playing and B and then C are asked
            // for by the same initiator, C overwrites B and follows A.
            if (instance->GetInitiator() == initiator && !streamed) {
                // It plays the new cinematic when its current one stops.
                instance->m_chainedCinematic = cHandle(cinematic);
                instance->m_chainedInitiator = initiator;
                instance->m_fChainedParam = param;
                return instance;
            }
            instance = instance->GetNextActive();
        } while (instance != first);
    }
    cMemPool* pool = gcGame::s_pGame != nullptr ? gcGame::s_pGame->m_pDynamicInstancesPool : nullptr;
    if (pool == nullptr) {
        return nullptr;
    }
    gcCinematicInstance* instance = new (pool) gcCinematicInstance(cinematic);
    if (instance == nullptr) {
        return nullptr;
    }
    instance->Reset(pool, true);
    // A run that ends at once has deleted itself.
    return instance->Play(initiator, param, true) ? instance : nullptr;
}

// Takes the preset from the information in the map's file, so it is known before a gcMap is built
// with it. The result is 0 when that information cannot be had.
int gcMap::GetPreset(const cGUIDT<gcMap>& guid)
{
    cStr path;
    cObject::BuildFilename(Type(), guid, false, false, &path);
    cObject::cFileInfo info;
    return cObject::GetFileInfo(path.c_str(), &info) ? static_cast<int>(info.m_preset) : 0;
}

int gcMap::s_nInitialRegionSetGroup = -1;
int gcMap::s_nInitialRegionSetIndex = -1;

// Copies the request and leaves it pending. Together with SetInitialRegions this lets a caller
// save a request and put it back, whereas TakeInitialRegions uses it up.
gcMap::gcInitialRegions gcMap::GetInitialRegions()
{
    gcInitialRegions request;
    for (int i = 0; i < kNumInitialRegions; ++i) {
        request.regions[i] = s_initialRegionsToLoad[i];
    }
    request.nSetGroup = s_nInitialRegionSetGroup;
    request.nSetIndex = s_nInitialRegionSetIndex;
    return request;
}

void gcMap::SetInitialRegions(const gcInitialRegions& request)
{
    for (int i = 0; i < kNumInitialRegions; ++i) {
        s_initialRegionsToLoad[i] = request.regions[i];
    }
    s_nInitialRegionSetGroup = request.nSetGroup;
    s_nInitialRegionSetIndex = request.nSetIndex;
}

gcMap::gcInitialRegions gcMap::TakeInitialRegions()
{
    gcInitialRegions taken;
    // Regions named directly win over a region set, and one of the two is enough: with only the
    // second given, the whole array is still taken and cleared. A set counts only when both its
    // numbers are 0 or more, so -1 in either means none.
    if (!s_initialRegionsToLoad[0].IsNull() || !s_initialRegionsToLoad[1].IsNull()) {
        for (int i = 0; i < kNumInitialRegions; ++i) {
            taken.regions[i] = s_initialRegionsToLoad[i];
            s_initialRegionsToLoad[i] = cGUIDT<gcRegion>();
        }
    } else if (s_nInitialRegionSetGroup >= 0 && s_nInitialRegionSetIndex >= 0) {
        taken.nSetGroup = s_nInitialRegionSetGroup;
        taken.nSetIndex = s_nInitialRegionSetIndex;
        s_nInitialRegionSetGroup = -1;
        s_nInitialRegionSetIndex = -1;
    }
    return taken;
}

bool gcMap::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kVersion);
    const unsigned int version = block.GetVersion();
    if (version < kOldestVersion || version > kVersion || !gcRegionBase::Read(file, pool)) {
        block.Skip();
        return false;
    }
    // Regions loaded earlier are dropped before the sets that name them are replaced below.
    UnloadAllRegions();
    block.Read(m_nDefaultRegionSetId);
    bool ok = true;
    if (version >= 15) {
        ok = m_regionSetGroups.ReadEach(block);
    } else {
        // Older maps hold the sets of one group.
        m_regionSetGroups.RemoveAll();
        cMemPool* own = cMemPool::GetPoolFromPtr(this);
        gcRegionSetGroup* main = own != nullptr ? new (own) gcRegionSetGroup(this) : new gcRegionSetGroup(this);
        // Nothing else owns the new group until it is stored in the array, so it has to be deleted
        // here when the array cannot grow; deleting null does nothing.
        if (main == nullptr || !m_regionSetGroups.SetSize(1)) {
            delete main;
            ok = false;
        } else {
            m_regionSetGroups[0] = main;
            main->SetName("Main");
            ok = main->ReadSets(block);
        }
    }
    // A refused group or set costs only itself; a damaged count leaves the rest of the block out of step.
    if (!ok) {
        block.Skip();
        return false;
    }
    // The sequence of these reads and their version tests is the file format itself, so moving one
    // shifts all that follow. A version-13 map, for example, has no object-loaded event, and its
    // player events come straight after the map-ended event.
    m_onMapStarted.Read(file, pool);
    m_onMapEnded.Read(file, pool);
    if (version >= 14) {
        m_onObjectLoaded.Read(file, pool);
    }
    m_onPlayerAssigned.Read(file, pool);
    m_onPlayerJoining.Read(file, pool);
    m_onPlayerLeft.Read(file, pool);
    m_onPlayerJoined.Read(file, pool);
    m_lightingConfig.Read(file, pool);
    // Version 12 has one more handle at this place. It is read and dropped so that the weather
    // data is found at its start.
    if (version == 12) {
        cHandle dropped;
        dropped.Read(block, pool);
    }
    if (m_pWeatherSystem != nullptr) {
        m_pWeatherSystem->Read(file, pool);
    } else {
        // The block must still be passed over.
        cReadBlock weather(file, 2);
        weather.Skip();
    }
    m_sunLight.Read(block, pool);
    // Read into a copy, so that a block ending after x or y leaves the old gravity whole and not
    // half replaced.
    mVec3 gravity = m_gravity;
    if (block.Read(gravity.x) && block.Read(gravity.y) && block.Read(gravity.z)) {
        m_gravity = gravity;
    }
    if (version >= 16) {
        m_managerEntity.Read(block, pool);
    }
    // Several parts above read from the file directly and not through the block, so running past
    // the block's end is caught here by position. The file is moved to that end before the read
    // fails.
    if (file.GetCurrentPos() > block.GetEnd()) {
        block.Skip();
        return false;
    }
    Reset(pool, false);
    return block.Finish();
}

// Read finishes with this call, so the region states have their size once a map has been read.
// Without a configuration that size is 0.
void gcMap::Reset(cMemPool*, bool)
{
    const gcConfig* config = gcConfig::s_pInstance;
    SizeRegionStates(config != nullptr ? config->m_mapCaptureSize : 0);
}

gcMap* gcMap::LoadBackground(const cGUIDT<gcMap>& map, const cGUIDT<gcLoadingScreen>& loadingScreen,
                             unsigned int loadTag)
{
    if (map.IsNull()) {
        return nullptr;
    }
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.Load(map, loadingScreen);
    // Fetched before ClearLoadedMap makes the loader forget it; from then on the caller holds the
    // map. It stays null when the load brought none, and the tag and state flag are then left
    // alone.
    gcMap* loaded = loader.GetLoadedMap();
    loader.ClearLoadedMap();
    loader.m_nFrameCounter = 0;
    if (loaded != nullptr) {
        loaded->m_nLoadTag = loadTag;
        loaded->m_nStateFlags &= ~kInitialState;
    }
    return loaded;
}

// Loads the map's own factory, then the objects its references call for, then the first regions if
// asked to. Only a failure of the factory gives false; the outcome of the objects and regions is
// not part of the result.
bool gcMap::Load(bool initialRegions)
{
    if (!cFactory::Load()) {
        return false;
    }
    // No callback is passed, since the walk itself is what is wanted. It has to come before the
    // count of objects to load is tested.
    VisitReferences(GetVisitMask(), nullptr, nullptr, nullptr, 1);
    if (s_nObjectsToLoad > 0) {
        gcBackgroundLoader::Get().LoadObjects(s_nObjectsToLoad, s_objectsToLoad);
    }
    if (!initialRegions) {
        return true;
    }
    // The statics belong to the main thread, which may fill them for the next map meanwhile: a map
    // job brings the request it was started with.
    gcInitialRegions request;
    gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated();
    if (loader == nullptr || !loader->TakeMapJobRegions(&request)) {
        request = TakeInitialRegions();
    }
    // Regions named directly come first, then a set given by group and index, then the map's
    // default set, where an id of 0 means there is none. A default id that FindRegionSet does not
    // know loads no region.
    if (!request.regions[0].IsNull() || !request.regions[1].IsNull()) {
        LoadRegionSet(request.regions);
    } else if (request.nSetGroup >= 0 && request.nSetIndex >= 0) {
        LoadRegionSet(request.nSetGroup, request.nSetIndex);
    } else if (m_nDefaultRegionSetId != 0) {
        int group = -1;
        int set = -1;
        if (FindRegionSet(m_nDefaultRegionSetId, &group, &set)) {
            LoadRegionSet(group, set);
        }
    }
    return true;
}

void gcMap::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    // The factory part, the configuration groups, the room set and the room environment.
    gcRegionBase::VisitReferences(flags, referrer, visit, context, mode);
    // What the map holds beyond its base has to be listed in this method. A member left out would
    // have its references missed by each pass, including the one Load makes.
    for (gcEvent* event : {&m_onMapStarted, &m_onMapEnded, &m_onObjectLoaded, &m_onPlayerAssigned, &m_onPlayerJoining,
                           &m_onPlayerJoined, &m_onPlayerLeft}) {
        gcVisitChild(event, flags, this, visit, context, mode);
    }
    gcVisitChild(m_pWeatherSystem, flags, this, visit, context, mode);
    gcVisitChild(m_sunLight.Get(), flags, this, visit, context, mode);
    gcVisitChild(m_pDecalSystem, flags, this, visit, context, mode);
    for (int i = 0; i < m_regionSetGroups.GetSize(); ++i) {
        gcVisitChild(m_regionSetGroups[i], flags, this, visit, context, mode);
    }
    gcVisitChild(m_managerEntity.Get(), flags, this, visit, context, mode);
}

bool gcMap::AddToWorld()
{
    eWorld* world = GetWorld();
    gcViewport::AddToWorld(world);
    // The default environment is in place before the base brings the map's contents into the
    // world.
    if (world != nullptr) {
        world->m_defaultEnvironment = m_roomEnvironment;
    }
    // The map's own contents go in before its regions; if they are refused, the weather, the
    // decals and the regions stay out.
    if (!gcRegionBase::AddToWorld()) {
        return false;
    }
    if (m_pWeatherSystem != nullptr) {
        m_pWeatherSystem->AddToWorld(world);
    }
    // Comparing with the stored world keeps a repeated call from adding the decal system twice.
    // RemoveFromWorld sets the pointer back to null, so the map can be added again later.
    if (m_pDecalSystem != nullptr && m_pDecalSystem->m_pWorld != world) {
        m_pDecalSystem->m_pWorld = world;
        m_pDecalSystem->SetGeomFlagsOnOff(eGeom::kGeomNeedsUpdate, 0);
        m_pDecalSystem->QueueUpdate();
        m_pDecalSystem->OnAddedToWorld();
    }
    for (cFactory* region : m_pRegions) {
        if (region != nullptr) {
            static_cast<gcRegionBase*>(region)->AddToWorld();
        }
    }
    return true;
}

bool gcMap::RemoveFromWorld()
{
    if (m_pWeatherSystem != nullptr) {
        m_pWeatherSystem->RemoveFromWorld();
    }
    if (m_pDecalSystem != nullptr) {
        // Told while m_pWorld still names the world it is leaving; the pointer is cleared only
        // afterwards.
        m_pDecalSystem->OnRemovedFromWorld();
        m_pDecalSystem->m_pWorld = nullptr;
    }
    // Dynamic entities go while the regions and the map's own contents are still in the world;
    // those follow in that order.
    gcEntity::DestroyAllDynamic();
    for (cFactory* region : m_pRegions) {
        if (region != nullptr) {
            static_cast<gcRegionBase*>(region)->RemoveFromWorld();
        }
    }
    return gcRegionBase::RemoveFromWorld();
}

void gcMap::Replicate(gcReplicationVisitor* visitor)
{
    gcRegionBase::Replicate(visitor);
    // Saved region states are kept out of network traffic and go only with the other kinds of
    // pass.
    if (!visitor->IsNetworkMode()) {
        ReplicateSavedRegions(*visitor);
    }
    cGroup* variables = FindOwnGroup(gcVariable::Type());
    if ((visitor->m_nMode & gcReplicationVisitor::kWrite) != 0) {
        // A null stream means there is nothing to write this time, and EndWrite is then skipped as
        // well.
        if (cOutStream* out = visitor->BeginWrite(&m_variablesReplication, kVariablesInterval)) {
            // Values travel by position, with no id or count: the first number written lands in
            // the reader's first variable. Both sides need the same variables in the same order,
            // and the arguments 17, 11 and true must match those of the read below.
            ForEachVariable(variables, [out](gcVariable& variable) { out->Write(variable.fValue, 17, 11, true); });
            visitor->EndWrite();
        }
    }
    if ((visitor->m_nMode & gcReplicationVisitor::kRead) != 0) {
        if (cInStream* in = visitor->BeginRead(&m_variablesReplication)) {
            // A dry run still reads each value, so the stream moves on just as far, but no
            // variable changes.
            const bool apply = !visitor->m_bDryRun;
            ForEachVariable(variables, [in, apply](gcVariable& variable) {
                float value = 0.0f;
                in->Read(value, 17, 11, true);
                // A value past the end of the stream is not taken.
                if (apply && !in->IsOverrun()) {
                    variable.fValue = value;
                }
            });
            visitor->EndRead();
        }
    }
}

// Writing and reading share this one sequence, so the order of the parts is the layout of the
// saved data; changing it would make existing saves unreadable.
void gcMap::MemCardReplicate(gcReplicationVisitor& visitor)
{
    m_streamedCinematics.MemCardReplicateLoad(visitor);
    // A reading pass first clears the dynamic entities of the game in progress, so that they do
    // not remain beside those restored next. A writing pass leaves them alone.
    if ((visitor.m_nMode & gcReplicationVisitor::kRead) != 0) {
        gcEntity::DestroyAllDynamic();
    }
    gcEntity::MemoryCardReplicateDynamic(visitor);
    // A lost stream leaves the queue idle: its packages were dropped by the load part above.
    m_streamedCinematics.MemCardReplicate(visitor);
    // Past a part whose end could not be found nothing is where its reader would look.
    if (visitor.IsLost()) {
        return;
    }
    gcRegionBase::MemCardReplicate(visitor);
}
