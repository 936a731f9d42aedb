/*
 * Builds an entity from its template, links it into the global lists, and answers queries by
 * laying the entity's own overrides over the template's values. Reading and copying both fill in
 * the entity's own fields and then end in Reset, which sizes and refills the model,
 * sub-geometries, sounds, variables, relationships and controllers to match the template. Entering
 * the world joins two circular rings first, then places the geometry, picks the primary controller
 * and finally tells the state machines. LeaveLists takes the entity out of the rings and the
 * active table again, and has to run before its memory goes, since those lists hold plain
 * pointers.
 */
#include "game/entity/core/gcEntity.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/render/material/eSkin.h"
#include "engine/world/geometry/eGeomTemplate.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/subgeom/gcEntityGeomConfig.h"
#include "game/entity/templates/gcEntitySoundConfig.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/core/gcEntityVisit.h"
#include "game/entity/partial/gcPartialEntityController.h"
#include "game/entity/players/gcPlayer.h"
#include "game/entity/subgeom/gcSubGeomController.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcNamedSet.h"
#include "game/script/definitions/gcStateInfo.h"
#include "net/gcNetGame.h"

GC_DEFINE_GAME_TYPE(gcEntity, 140)

gcEntity* gcEntity::s_pActiveEntities[gcEntity::kMaxActiveEntities] = {};
// The entries in use are packed at the front of the table: removal moves the last one into the
// gap, so an entity's index can change whenever another one leaves.
int gcEntity::s_nActiveEntities = 0;
// Null while the ring is empty. An entity is a member exactly when its m_pNextEntity is set, and a
// lone member links to itself.
gcEntity* gcEntity::s_pFirstEntity = nullptr;
// Head of a second ring with links of its own. LeaveLists searches it for parent, child and
// sibling links to a departing entity, so an entity has to be in it before it is attached to
// another.
gcEntity* gcEntity::s_pFirstLive = nullptr;

namespace {

// A walk of the live ring gives up past this many entities: the ring does not come back.
constexpr int kMaxLiveCount = 1 << 20;

// Whether two frames differ in position or any of the nine axis components.
bool FramesDiffer(const mOCS& a, const mOCS& b)
{
    // Only x, y and z are compared, so a differing w alone does not count as a change. The
    // comparison is exact, without a tolerance: the smallest movement makes the frames differ.
    const mVec3* rows[4][2] = {{&a.right, &b.right}, {&a.forward, &b.forward}, {&a.up, &b.up}, {&a.origin, &b.origin}};
    for (const auto& row : rows) {
        if (row[0]->x != row[1]->x || row[0]->y != row[1]->y || row[0]->z != row[1]->z) {
            return true;
        }
    }
    return false;
}

// Puts geom into world (or takes it out for null) as a placed geometry enters one.
void PutIntoWorld(eGeom* geom, eWorld* world)
{
    // An entity may have empty geometry slots, and a geometry already in the wanted world must not
    // be announced to it a second time.
    if (geom == nullptr || geom->m_pWorld == world) {
        return;
    }
    if (world == nullptr) {
        // The geometry is told while m_pWorld still names the world it is leaving. On entry the
        // order is the other way round: the pointer is set before OnAddedToWorld runs.
        geom->OnRemovedFromWorld();
        geom->m_pWorld = nullptr;
        return;
    }
    geom->m_pWorld = world;
    geom->SetGeomFlagsOnOff(eGeom::kGeomNeedsUpdate, 0);
    // Also when the flag was set already, which the flag change alone would not queue.
    geom->Queue();
    geom->OnAddedToWorld();
}

} // namespace

gcEntity::gcEntity(cBase* owner)
    : cObject(owner), m_model(this), m_subGeoms(this), m_sounds(this), m_controllers(this), m_partialControllers(this),
      m_subGeomControllers(this), m_messageHandlers(this)
{
    // With buffered sends the entity starts out owned by the server's client id, the value
    // IsLocallyControlled compares against.
    if ((gcNetGame::s_nFlags & gcNetGame::kFlagBufferedSends) != 0) {
        m_nNetClientId = static_cast<signed char>(gcNetGame::s_nServerClientId);
    }
    // Placed entities are built on the loader thread: they join the live ring only on the main thread,
    // when they enter the world or an attachment.
}

gcEntity::~gcEntity()
{
    // The lists come first, so that no ring or table entry points to an entity that is already
    // partly torn down.
    LeaveLists();

    // Teardown starts with the controllers and frees the common state after them; ResetControllers
    // builds the two in the opposite order. Each slot is nulled as its object goes, so the arrays
    // hold no stale pointers when they are emptied below.
    for (int i = 0; i < m_controllers.GetSize(); ++i) {
        delete m_controllers[i];
        m_controllers[i] = nullptr;
    }
    delete m_pCommonState;
    m_pCommonState = nullptr;
    for (int i = 0; i < m_partialControllers.GetSize(); ++i) {
        delete m_partialControllers[i];
        m_partialControllers[i] = nullptr;
    }

    m_messageHandlers.RemoveAll();
    m_relatedObjects.RemoveAll();
    m_relationships.RemoveAll();
    m_timers.RemoveAll();
    m_variables.RemoveAll();

    m_subGeomControllers.RemoveAll();
    m_partialControllers.RemoveAll();
    m_controllers.RemoveAll();
    m_sounds.RemoveAll();
    m_subGeoms.RemoveAll();
}

// Each part first checks whether the entity is in the list concerned, so a second call finds
// nothing to do. That matters because both the destructor and OnMemPoolReset come here.
void gcEntity::LeaveLists()
{
    UnlinkFromRing();
    // Entities normally leave the table and their parent in the removal pass before they go; one
    // deleted with its pool while still listed or attached would leave dangling pointers behind.
    if ((m_nFlags & kFlagListed) != 0) {
        for (int i = 0; i < s_nActiveEntities; ++i) {
            if (s_pActiveEntities[i] == this) {
                // The last entry fills the gap. With five entries and this one at index 1, the
                // count drops to 4, entry 4 moves to index 1 and slot 4 is cleared. If this is the
                // last entry, it is copied onto itself and then cleared.
                s_pActiveEntities[i] = s_pActiveEntities[--s_nActiveEntities];
                s_pActiveEntities[s_nActiveEntities] = nullptr;
                break;
            }
        }
        m_nFlags &= ~kFlagListed;
    }
    // Outside the live ring there are no parent or sibling links to repair, as attached entities
    // are members of it.
    if (m_pNextLive == nullptr) {
        return;
    }
    // Attached entities would keep a dangling parent, the parent and the ring a dangling link: the
    // ring closes over the gap, and a parent whose first child this was takes the next one.
    gcEntity* next = m_pNextSibling != this ? m_pNextSibling : nullptr;
    // An only child is its own neighbour. That counts as none here, or the loop would write a
    // pointer to this entity back into its parent.
    gcEntity* prev = m_pPrevSibling != this ? m_pPrevSibling : nullptr;
    // Any live entity may hold a link to this one, so the whole ring is walked. With two siblings
    // A and B, where A goes, both of B's links pointed to A and now take A's neighbour, which is B
    // itself: B becomes an only child linked to itself.
    for (gcEntity* e = m_pNextLive; e != this; e = e->m_pNextLive) {
        if (e->m_pParent == this) {
            e->m_pParent = nullptr;
        }
        if (e->m_pFirstChild == this) {
            e->m_pFirstChild = next;
        }
        if (e->m_pNextSibling == this) {
            e->m_pNextSibling = next;
        }
        if (e->m_pPrevSibling == this) {
            e->m_pPrevSibling = prev;
        }
    }
    if (m_pNextLive == this) {
        s_pFirstLive = nullptr;
    } else {
        // The neighbours are joined while this entity's own links are still intact; they are
        // cleared only afterwards.
        m_pPrevLive->m_pNextLive = m_pNextLive;
        m_pNextLive->m_pPrevLive = m_pPrevLive;
        if (s_pFirstLive == this) {
            s_pFirstLive = m_pNextLive;
        }
    }
    // A null m_pNextLive is what marks an entity as outside the ring, so JoinLiveRing can take it
    // in again.
    m_pNextLive = m_pPrevLive = nullptr;
    m_pParent = nullptr;
    m_pFirstChild = nullptr;
    m_pNextSibling = m_pPrevSibling = nullptr;
}

// Adds the entity at the tail, which in a ring is the place just before the first one. An entity
// that is already linked stays where it is, so callers need not check.
void gcEntity::JoinLiveRing()
{
    if (m_pNextLive != nullptr) {
        return;
    }
    if (s_pFirstLive == nullptr) {
        m_pNextLive = m_pPrevLive = this;
        s_pFirstLive = this;
        return;
    }
    // The old tail is read from the head before the head's back link is overwritten. With A and B
    // in the ring, C takes A as next and B as previous; then B's next and A's previous become C.
    m_pNextLive = s_pFirstLive;
    m_pPrevLive = s_pFirstLive->m_pPrevLive;
    m_pPrevLive->m_pNextLive = this;
    s_pFirstLive->m_pPrevLive = this;
}

// Counts the ring and checks it on the way. The result is -1 when a forward link is null, when a
// neighbour does not link back, or when the walk passes kMaxLiveCount; an empty ring gives 0.
int gcEntity::GetLiveCount()
{
    int n = 0;
    const gcEntity* first = s_pFirstLive;
    if (first == nullptr) {
        return 0;
    }
    const gcEntity* e = first;
    do {
        const gcEntity* next = e->m_pNextLive;
        if (next == nullptr || next->m_pPrevLive != e || ++n > kMaxLiveCount) {
            return -1;
        }
        e = next;
    } while (e != first);
    return n;
}

// Works as JoinLiveRing does, on the separate links of the ring that pool resets and
// ForgetPathCompletionEvent walk. Being in one ring says nothing about being in the other.
void gcEntity::LinkIntoRing()
{
    if (m_pNextEntity != nullptr) {
        return;
    }
    if (s_pFirstEntity == nullptr) {
        m_pNextEntity = m_pPrevEntity = this;
        s_pFirstEntity = this;
        return;
    }
    m_pNextEntity = s_pFirstEntity;
    m_pPrevEntity = s_pFirstEntity->m_pPrevEntity;
    m_pPrevEntity->m_pNextEntity = this;
    s_pFirstEntity->m_pPrevEntity = this;
}

void gcEntity::UnlinkFromRing()
{
    if (m_pNextEntity == nullptr) {
        return;
    }
    // The last member links to itself, so the ring becomes empty. Otherwise the head moves on to
    // the successor if it was this entity.
    if (m_pNextEntity == this) {
        s_pFirstEntity = nullptr;
    } else {
        if (s_pFirstEntity == this) {
            s_pFirstEntity = m_pNextEntity;
        }
        m_pPrevEntity->m_pNextEntity = m_pNextEntity;
        m_pNextEntity->m_pPrevEntity = m_pPrevEntity;
    }
    m_pNextEntity = m_pPrevEntity = nullptr;
}

// Skips the work when the model already stands at this frame. A pending update forces it even
// then, because m_localToWorld may be out of date and the comparison would mean nothing.
void gcEntity::ApplyFrame(const mOCS& frame)
{
    if ((m_model.GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0 || FramesDiffer(frame, m_model.m_localToWorld)) {
        m_model.ApplyLocalToWorld(frame);
    }
}

// Accepts block versions 13 to 16 and reads the fields strictly in stored order. On a refused
// version or a damaged table it skips the rest of the block and returns false before Reset, so the
// entity is then only partly filled in and not built.
bool gcEntity::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 16);
    const unsigned int version = block.GetVersion();
    if (version < 13 || version > 16 || !cObject::Read(file, pool)) {
        block.Skip();
        return false;
    }
    m_hTemplate = cHandle();
    m_hTemplate.Read(block, pool);
    block.Read(m_nInitialPrimaryController);
    m_skin = cHandleT<eSkin>();
    m_skin.Read(block, pool);
    block.Read(m_nSkinIndex);
    block.Read(m_nMaterialSetIndex);
    block.Read(m_nSurfaceSetIndex);
    block.Read(m_nDataWord);
    unsigned int ignored = 0;
    // Older blocks hold words that are no longer used but must still be consumed to stay in step:
    // two in version 13, one in version 14, none from 15 on.
    if (version == 13) {
        block.Read(ignored);
    }
    if (version <= 14) {
        block.Read(ignored);
    }
    mOCS frame;
    block.Read(frame.origin.x);
    block.Read(frame.origin.y);
    block.Read(frame.origin.z);
    // The position gets w = 1 and the axes w = 0, the usual form of a point and of directions. The
    // block stores only x, y and z of each.
    frame.origin.w = 1.0f;
    mVec3* axes[3] = {&frame.right, &frame.forward, &frame.up};
    for (mVec3* axis : axes) {
        block.Read(axis->x);
        block.Read(axis->y);
        block.Read(axis->z);
        axis->w = 0.0f;
    }
    // A refused handler costs only itself; a damaged count stops the read here, since what follows
    // would be read out of step.
    if (!m_messageHandlers.ReadEach(block)) {
        block.Skip();
        return false;
    }
    // Each machine is stored as the handle of its owner followed by a state id; the two together
    // make the reference to the current state.
    for (gcStateRef& machine : m_stateMachines) {
        cHandleT<gcStateMachine> owner;
        owner.Read(block, pool);
        unsigned int state = 0;
        block.Read(state);
        machine = gcStateRef(owner, cSubHandleT<gcState>(state));
    }
    if (!m_relationships.Read(block)) {
        block.Skip();
        return false;
    }
    if (version == 16) {
        m_geomTemplateOverride = cHandleT<eGeomTemplate>();
        m_geomTemplateOverride.Read(block, pool);
    }

    ApplyFrame(frame);
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    cHandleT<eGeomTemplate> geom = m_geomTemplateOverride;
    if (geom.Get() == nullptr) {
        geom = tmpl != nullptr ? tmpl->m_geomTemplate : cHandleT<eGeomTemplate>();
    }
    // The model needs its template before its own data is read: the entity's override if it
    // resolves, otherwise the template's geometry. That data is read from the file before the
    // entity's block is finished.
    m_model.SetTemplate(geom, false);
    m_model.Read(file, pool);
    // Runs last, once the fields it draws on are all in place: the template, the skin indices, the
    // override and the relationship table.
    Reset(pool, false);
    return block.Finish();
}

// Brings the entity into line with its current template and can be repeated, as it resizes and
// refills what is there. Without a template the arrays built from one are emptied instead.
void gcEntity::Reset(cMemPool* pool, bool)
{
    gcEntityTemplate* tmpl = GetEntityTemplate();
    eGeomTemplate* override = m_geomTemplateOverride.Get();
    if (override != nullptr) {
        m_model.SetTemplate(m_geomTemplateOverride, true);
    } else {
        m_model.SetTemplate(tmpl != nullptr ? tmpl->m_geomTemplate : cHandleT<eGeomTemplate>(), true);
    }

    if (tmpl == nullptr) {
        m_subGeomControllers.RemoveAll();
        m_subGeoms.RemoveAll();
        m_sounds.RemoveAll();
        m_controllers.RemoveAll();
        m_partialControllers.RemoveAll();
        m_variables.RemoveAll();
    } else {
        // Only the mark of table membership survives. LeaveLists searches the active table only
        // when it is set, so losing it here would leave a pointer to this entity in the table.
        m_nFlags &= kFlagListed;
        // For the controller indices, -1 means none; AddToWorld chooses the first one.
        m_nPreviousPrimaryController = -1;
        m_nPrimaryController = -1;
        m_nPendingPrimaryController = -1;
        m_elapsedActiveTime = 0;
        m_fadeLevel = 0;
        m_fadeDuration = 0;

        // The order matters. The sounds look up their nodes in the model, so the model comes
        // first. The controllers and the replication mode set flags, so they follow the clearing
        // above.
        ResetModel(*tmpl, override != nullptr);
        ResetSubGeoms(pool, *tmpl);
        ResetSounds(pool, *tmpl);
        ResetVariablesAndTimers(*tmpl);
        ResetRelationships(*tmpl);
        ResetControllers(pool, *tmpl);
        ResetReplicationMode(*tmpl);
    }
    // Has to follow ResetRelationships, which clears the cells that merely repeat the template.
    CollectRelatedObjects();
}

void gcEntity::ResetModel(const gcEntityTemplate& tmpl, bool overridden)
{
    // Without any geometry there is nothing to put a skin on. A skin handle that resolves takes
    // precedence over the skin index.
    if (tmpl.m_geomTemplate.Get() != nullptr || overridden) {
        if (m_skin.Get() != nullptr) {
            m_model.SetSkin(m_skin, m_nMaterialSetIndex, m_nSurfaceSetIndex, 0);
        } else {
            m_model.SetSkin(m_nSkinIndex, m_nMaterialSetIndex, m_nSurfaceSetIndex, 0);
        }
    }
    if ((tmpl.m_nTemplateFlags & gcEntityTemplate::kFlagDynamicGeomFlags) != 0) {
        m_model.SetDynamicGeomFlagsOnOff(eDynamicGeom::kDynLightGrid | eDynamicGeom::kDynModelFlag80, 0);
    } else {
        m_model.SetDynamicGeomFlagsOnOff(0, eDynamicGeom::kDynLightGrid);
    }
    // Both branches write the bit, since an earlier reset may have left it set for another
    // template.
    if ((tmpl.m_nTemplateFlags & gcEntityTemplate::kFlagWorldBin) != 0) {
        m_model.SetGeomFlagsOnOff(eGeom::kGeomWorldBin, 0);
    } else {
        m_model.SetGeomFlagsOnOff(0, eGeom::kGeomWorldBin);
    }
}

void gcEntity::ResetSubGeoms(cMemPool* pool, const gcEntityTemplate& tmpl)
{
    // Sub-geometries; they are attached to the model once their start time has passed.
    const int geoms = tmpl.m_geomConfigs.GetSize();
    // The two arrays run in parallel: slot i of each belongs to geometry config i of the template.
    // The loop stops at the shorter one in case a resize did not succeed.
    m_subGeoms.SetSize(geoms);
    m_subGeomControllers.SetSize(geoms);
    for (int i = 0; i < m_subGeoms.GetSize() && i < m_subGeomControllers.GetSize(); ++i) {
        const gcEntityGeomConfig* config = tmpl.m_geomConfigs[i];
        // A null config keeps its slot, so the indices of the later ones still match the template.
        if (config == nullptr) {
            gcSubGeomController::CreateAndResetInstance(pool, this, nullptr, nullptr, &m_subGeomControllers[i]);
            continue;
        }
        eGeomTemplate::CreateAndResetInstance(pool, this, config->m_geomTemplate.Get(), &m_subGeoms[i]);
        eDynamicGeom* geom = dcast<eDynamicGeom*>(m_subGeoms[i]);
        // A geometry that went (its template stopped resolving) takes its controller along: the
        // controller would drive a deleted object.
        gcSubGeomController::CreateAndResetInstance(pool, this, geom != nullptr ? config : nullptr, geom,
                                                    &m_subGeomControllers[i]);
    }
}

void gcEntity::ResetSounds(cMemPool* pool, const gcEntityTemplate& tmpl)
{
    // Sound slots; they start in the update once their start time has passed.
    m_sounds.SetSize(tmpl.m_soundConfigs.GetSize());
    for (int i = 0; i < m_sounds.GetSize(); ++i) {
        // A sound from an earlier reset is kept and set up afresh. A slot whose allocation fails
        // stays null, which is why the users of m_sounds test each entry.
        if (m_sounds[i] == nullptr) {
            m_sounds[i] = new (pool) eSound(this);
            if (m_sounds[i] == nullptr) {
                continue;
            }
        }
        eSound* sound = m_sounds[i];
        // Stopped before its data is exchanged, so that nothing plays on across the change.
        sound->Stop();
        const gcEntitySoundConfig* config = tmpl.m_soundConfigs[i];
        // A delay left by an earlier play would hold the template's sound back; it starts from its beginning.
        sound->m_startDelay = 0;
        sound->m_playTime = 0;
        sound->m_soundData = config != nullptr ? config->m_sound : cHandleT<eSoundData>();
        sound->SetSoundFlagsOnOff(eSound::kFlagSkipStep, 0);
        sound->m_fVolume = 1.0f;
        sound->m_fVolumeFactor = 1.0f;
        sound->m_fFrequencyRatio = 1.0f;
        sound->m_fFrequencyOffset = 0.0f;
        sound->m_nRemote = -1;
        // The emitter's node word: the model node the sound follows.
        sound->m_nReserved = static_cast<short>(config != nullptr ? m_model.GetSubObjectIndex(config->m_node, 0) : -1);
    }
}

void gcEntity::ResetVariablesAndTimers(const gcEntityTemplate& tmpl)
{
    // Variables: the template's values, in arrays of the entity's own.
    const int sets = tmpl.m_variables.GetSize();
    // The values are copied so that the entity can change its own without touching the template
    // that other entities share.
    if (m_variables.SetSize(sets, cArray<float>())) {
        for (int i = 0; i < sets; ++i) {
            const gcFloatSet* set = tmpl.m_variables[i];
            const int n = set != nullptr ? set->values.GetSize() : 0;
            cArray<float>& values = m_variables[i];
            // An array that already has the right length is reused. If a new one cannot be
            // allocated, that set stays empty and the others are still filled.
            if (values.GetSize() != n) {
                values.RemoveAll();
                if (!values.SetSize(n, 0.0f)) {
                    continue;
                }
            }
            for (int j = 0; j < n; ++j) {
                values[j] = set->values[j];
            }
        }
    }

    // Timers: one per entry of each timer enumeration, all at zero.
    const int timerSets = tmpl.m_timerEnumerations.GetSize();
    if (m_timers.SetSize(timerSets, cArray<cTimeValue>())) {
        for (int i = 0; i < timerSets; ++i) {
            const gcEnumeration* enumeration = tmpl.m_timerEnumerations[i].Get();
            const int n = enumeration != nullptr ? enumeration->GetSize() : 0;
            cArray<cTimeValue>& timers = m_timers[i];
            if (timers.SetSize(n, cTimeValue())) {
                // Timers that were there before the resize may have been running, so each one is
                // set back to zero.
                for (int j = 0; j < n; ++j) {
                    timers[j] = 0;
                }
            }
        }
    }
}

void gcEntity::ResetRelationships(const gcEntityTemplate& tmpl)
{
    // Relationships: the entity keeps only the cells where it overrides its template.
    if (!tmpl.HasFlags(cObject::kFlagNotLoaded)) {
        // One row per relationship set of the template and one cell per entry of that set's
        // enumeration. While the template is not loaded the table stays as it was read, since
        // there is nothing valid to size or compare it with.
        const int rows = tmpl.m_relationshipSetKeys.GetSize();
        if (m_relationships.SetSize(rows, cArray<cHandle>())) {
            for (int r = 0; r < rows; ++r) {
                const gcEnumeration* enumeration = tmpl.m_relationshipSetKeys[r].Get();
                // The row length is not known until the enumeration is loaded, so the row is left
                // as it is.
                if (enumeration == nullptr || enumeration->HasFlags(cObject::kFlagNotLoaded)) {
                    continue;
                }
                cArray<cHandle>& row = m_relationships[r];
                if (!row.SetSize(enumeration->GetSize(), cHandle())) {
                    continue;
                }
                for (int c = 0; c < row.GetSize(); ++c) {
                    // A cell that repeats the template is cleared, and GetRelationship then falls
                    // through to the template. If the template holds X, an own X becomes null
                    // while an own Y stays, and a later change of the template shows only in the
                    // first case.
                    if (row[c].Get() == tmpl.GetRelationship(r, c)) {
                        row[c] = cHandle();
                    }
                }
            }
        }
    }
}

void gcEntity::ResetControllers(cMemPool* pool, const gcEntityTemplate& tmpl)
{
    // The common controller state exists exactly while the template lists controllers.
    const int controllers = tmpl.m_controllerTemplates.GetSize();
    // Created before the controllers are built and kept across resets, as long as the template
    // still lists any.
    if (controllers > 0 && m_pCommonState == nullptr) {
        m_pCommonState = new (pool) gcEntityControllerCommonState();
    } else if (controllers == 0 && m_pCommonState != nullptr) {
        delete m_pCommonState;
        m_pCommonState = nullptr;
    }

    m_controllers.SetSize(controllers);
    for (int i = 0; i < m_controllers.GetSize(); ++i) {
        const gcEntityControllerTemplate* controller = tmpl.m_controllerTemplates[i];
        gcEntityControllerTemplate::CreateAndResetInstance(pool, this, controller, &m_controllers[i]);
        // One controller that queries triggers is enough to set the flag for the entity. Reset
        // cleared it beforehand, so it reflects only the present template.
        if (controller != nullptr && controller->QueriesTriggers()) {
            m_nFlags |= kFlagQueriesTriggers;
        }
    }

    m_partialControllers.SetSize(tmpl.m_partialControllerTemplates.GetSize());
    for (int i = 0; i < m_partialControllers.GetSize(); ++i) {
        gcPartialEntityControllerTemplate::CreateAndResetInstance(pool, this, tmpl.m_partialControllerTemplates[i],
                                                                  &m_partialControllers[i]);
    }
}

void gcEntity::ResetReplicationMode(const gcEntityTemplate& tmpl)
{
    m_nFlags |= kFlagFirstUpdatePending;
    // The four mode bits are cleared together before the new ones are set, so no two modes can
    // mix. A mode outside 0 to 3 leaves them all off.
    m_nFlags &= ~(kFlagOwnerControlled | kFlagSimulatedEverywhere | kFlagReliableState | kFlagLocalOnly);
    // Modes 1, 2 and 3 make IsLocallyControlled true on every machine. Mode 0 sets neither of the
    // bits it tests, so the client id decides there.
    switch (tmpl.m_nReplicationMode) {
    case 0:
        m_nFlags |= kFlagOwnerControlled;
        break;
    case 1:
        m_nFlags |= kFlagSimulatedEverywhere;
        break;
    case 2:
        m_nFlags |= kFlagLocalOnly;
        break;
    case 3:
        // Mode 1 with reliable state added.
        m_nFlags |= kFlagSimulatedEverywhere | kFlagReliableState;
        break;
    default:
        break;
    }
}

void gcEntity::CollectRelatedObjects()
{
    // The related objects: the override table's non-null cells in row order.
    int related = 0;
    // Counted first so that the list can be allocated at its exact size; the second pass uses the
    // same test and therefore fills it completely. VisitReferences walks this list and not the
    // table, so a changed table needs this call again.
    for (int r = 0; r < m_relationships.GetSize(); ++r) {
        for (int c = 0; c < m_relationships[r].GetSize(); ++c) {
            related += m_relationships[r][c].Get() != nullptr ? 1 : 0;
        }
    }
    if (m_relatedObjects.SetSize(related, cHandle())) {
        int k = 0;
        for (int r = 0; r < m_relationships.GetSize(); ++r) {
            for (int c = 0; c < m_relationships[r].GetSize(); ++c) {
                if (m_relationships[r][c].Get() != nullptr) {
                    m_relatedObjects[k++] = m_relationships[r][c];
                }
            }
        }
    }
}

// Places the geometry of a slot relative to its node and makes it a child of the model. A slot
// without a dynamic geometry or a config is ignored, and a negative slot already yields no
// geometry from GetSubGeom, so only the upper bound is tested here.
void gcEntity::AttachSubGeom(int slot)
{
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    eDynamicGeom* geom = dcast<eDynamicGeom*>(GetSubGeom(slot));
    if (tmpl == nullptr || geom == nullptr || slot >= tmpl->m_geomConfigs.GetSize()) {
        return;
    }
    const gcEntityGeomConfig* config = tmpl->m_geomConfigs[slot];
    if (config == nullptr) {
        return;
    }
    mOCS local;
    local.SetHPR(config->m_fHeading, config->m_fPitch, config->m_fRoll);
    local.origin = mVec3(config->m_offset[0], config->m_offset[1], config->m_offset[2]);
    local.origin.w = 0.0f;
    // An unchanged placement does not ask for an update, so attaching the same geometry again
    // costs little.
    if (FramesDiffer(local, geom->m_local)) {
        geom->m_local = local;
        geom->SetGeomFlagsOnOff(eGeom::kGeomNeedsUpdate, 0);
    }
    // Only the exact type gets the default skin; classes derived from it are left alone.
    if (geom->IsExactlyA(eDynamicModel::Type())) {
        static_cast<eDynamicModel*>(geom)->SetSkin(0, 0, 0, 0);
    }
    if ((tmpl->m_nTemplateFlags & gcEntityTemplate::kFlagWorldBin) != 0) {
        geom->SetGeomFlagsOnOff(eGeom::kGeomWorldBin, 0);
    } else {
        geom->SetGeomFlagsOnOff(0, eGeom::kGeomWorldBin);
    }
    // The node is looked up by name in the model, which must therefore have its template by now.
    m_model.AddChild(geom, m_model.GetSubObjectIndex(config->m_nodeName, 0));
}

// Copies what defines the entity and lets Reset rebuild the rest. Controllers, sounds and
// sub-geometries are never shared with the source, and the links to the rings, the parent and the
// children are not copied.
gcEntity& gcEntity::operator=(const gcEntity& other)
{
    if (this == &other) {
        return *this;
    }
    cObject::operator=(other);
    m_hTemplate = other.m_hTemplate;
    m_nFlags = 0;
    m_nInitialPrimaryController = other.m_nInitialPrimaryController;
    m_nSkinIndex = other.m_nSkinIndex;
    m_skin = other.m_skin;
    m_nMaterialSetIndex = other.m_nMaterialSetIndex;
    m_nSurfaceSetIndex = other.m_nSurfaceSetIndex;
    m_nPrimaryController = -1;
    m_nDataWord = other.m_nDataWord;
    m_messageHandlers = other.m_messageHandlers;
    m_relationships = other.m_relationships;
    m_stateMachines[0] = other.m_stateMachines[0];
    m_stateMachines[1] = other.m_stateMachines[1];

    // The parts are allocated from the pool this entity itself lies in, so that they live and go
    // together with it.
    Reset(cMemPool::GetPoolFromPtr(this), false);

    // The source's frame may still be waiting for an update. Bringing it up to date changes only
    // the stored result and not where the source stands, hence the cast.
    eDynamicModel& source = const_cast<eDynamicModel&>(other.m_model);
    if ((source.GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0) {
        source.UpdateLocalToWorld();
    }
    ApplyFrame(source.m_localToWorld);
    if (const gcEntityTemplate* tmpl = GetEntityTemplate()) {
        // The copy gets a generated name based on its template's name instead of keeping the
        // source's.
        GenerateName(tmpl->GetName().Get());
    }
    return *this;
}

void gcEntity::AssignCopy(const cBase* source)
{
    // A source that is no entity takes the second path. The blank entity made there never joins a
    // list, so its destructor has nothing to unlink.
    const auto* other = dcast<const gcEntity*>(source);
    if (other != nullptr) {
        *this = *other;
        return;
    }
    // From nothing: a fresh entity's fields, rebuilt.
    gcEntity blank(nullptr);
    *this = blank;
}

// The base class is given the caller's referrer, while the references held here name this entity
// as theirs. Of the relationships only the entity's own overrides are visited, through the list
// that CollectRelatedObjects built.
void gcEntity::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitReference(m_hTemplate.Get(), flags, this, visit, context, mode);
    gcVisitReference(m_geomTemplateOverride.Get(), flags, this, visit, context, mode);
    gcVisitReference(m_stateMachines[0].Get(), flags, this, visit, context, mode);
    gcVisitReference(m_stateMachines[1].Get(), flags, this, visit, context, mode);
    gcVisitReference(m_skin.Get(), flags, this, visit, context, mode);
    for (int i = 0; i < m_relatedObjects.GetSize(); ++i) {
        gcVisitReference(m_relatedObjects[i].Get(), flags, this, visit, context, mode);
    }
    for (int i = 0; i < m_messageHandlers.GetSize(); ++i) {
        gcVisitReference(m_messageHandlers[i], flags, this, visit, context, mode);
    }
}

void gcEntity::OnMemPoolReset(const cMemPool* pool, unsigned int flags)
{
    // The entity's own memory goes with the pool and no destructor will run: nothing may keep a
    // link to it.
    if (cObject::WillBeDeleted(this, pool, 0)) {
        LeaveLists();
        // Its models go with it: a parent or child model that stays keeps no link to them.
        m_model.LeaveHierarchy();
        for (int i = 0; i < m_subGeoms.GetSize(); ++i) {
            if (auto* geom = dcast<eDynamicGeom*>(m_subGeoms[i])) {
                geom->LeaveHierarchy();
            }
        }
    }
    // From here on the entity may well stay while something it refers to goes with the pool, so
    // each such reference is tested and dropped on its own.
    if (m_pCommonState != nullptr) {
        cHandleT<ePath>& path = m_pCommonState->m_pathController.m_path;
        if (path.Get() != nullptr && cObject::WillBeDeleted(path.Get(), pool, flags)) {
            path = cHandleT<ePath>();
        }
        // The completion event lives in the script that assigned the path; it goes with that script's
        // pool, and the path then completes without it.
        const gcEvent* completion = m_pCommonState->m_pPathCompletionEvent;
        if (completion != nullptr && cObject::WillBeDeleted(completion, pool, flags)) {
            m_pCommonState->m_pPathCompletionEvent = nullptr;
        }
    }
    // The controllers hold references of their own and are told in either case.
    for (int i = 0; i < m_controllers.GetSize(); ++i) {
        if (m_controllers[i] != nullptr) {
            m_controllers[i]->OnMemPoolReset(pool, flags);
        }
    }
    for (int i = 0; i < m_partialControllers.GetSize(); ++i) {
        if (m_partialControllers[i] != nullptr) {
            m_partialControllers[i]->OnMemPoolReset(pool, flags);
        }
    }
}

void gcEntity::OnMemPoolResetAll(const cMemPool* pool, unsigned int flags)
{
    // Entities of the pool leave the ring as they are told, so the walk cannot wait to come back to
    // the first: it counts the ring first and takes each successor before telling the entity.
    int count = 0;
    if (gcEntity* first = s_pFirstEntity) {
        const gcEntity* e = first;
        do {
            // With A, B and C in the ring and B in the pool, the count is 3. C is remembered
            // before B unlinks itself, so the loop still reaches it. This relies on an entity
            // unlinking no other one when it is told.
            ++count;
            e = e->m_pNextEntity;
        } while (e != first && e != nullptr);
    }
    gcEntity* e = s_pFirstEntity;
    for (int i = 0; i < count && e != nullptr; ++i) {
        gcEntity* next = e->m_pNextEntity;
        e->OnMemPoolReset(pool, flags);
        e = next;
    }
}

// Drops the event from each entity in the ring that would still send it. Call it before the event
// is destroyed, as the entities keep a plain pointer to it.
void gcEntity::ForgetPathCompletionEvent(const gcEvent* event)
{
    gcEntity* const first = s_pFirstEntity;
    if (event == nullptr || first == nullptr) {
        return;
    }
    gcEntity* e = first;
    do {
        if (e->m_pCommonState != nullptr && e->m_pCommonState->m_pPathCompletionEvent == event) {
            e->m_pCommonState->m_pPathCompletionEvent = nullptr;
        }
        e = e->m_pNextEntity;
    } while (e != first && e != nullptr);
}

gcEntity* gcEntity::GetActiveEntity(int i)
{
    // The packed table makes the count the only bound needed; an index outside it gives null.
    return i >= 0 && i < s_nActiveEntities ? s_pActiveEntities[i] : nullptr;
}

void gcEntity::AddToWorld(eWorld* world)
{
    // An entity already in a world is left alone, so its controller is not chosen again and the
    // message is not sent twice.
    if (m_model.m_pWorld != nullptr) {
        return;
    }
    // Both rings are joined before the geometry enters the world, so whatever is triggered by that
    // already finds the entity listed.
    JoinLiveRing();
    LinkIntoRing();
    PutIntoWorld(&m_model, world);
    for (int i = 0; i < m_subGeoms.GetSize(); ++i) {
        PutIntoWorld(m_subGeoms[i], world);
    }
    // The sounds only learn their world here; starting them is left to the update.
    for (int i = 0; i < m_sounds.GetSize(); ++i) {
        if (m_sounds[i] != nullptr) {
            m_sounds[i]->m_pWorld = world;
        }
    }
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    if (tmpl != nullptr && m_controllers.GetSize() > 0) {
        // A negative initial index means the template's default is used. The change is applied at
        // once, so the controller is in place before the message below goes out.
        SetPrimaryController(
            m_nInitialPrimaryController >= 0 ? m_nInitialPrimaryController : tmpl->m_nDefaultPrimaryController, false);
        ApplyPrimaryControllerChange();
    }
    gcEventParams params;
    params.pObject[0] = this;
    // Sent last, so that scripts reacting to it find the geometry, the sounds and the primary
    // controller ready. The entity passes itself as the first object parameter.
    Send(true, kStateMachinesFirstThenSecond, gcStateMessages::kAddedToWorld, params, gcEventStackData());
}

void gcEntity::RemoveFromWorld()
{
    // Deactivated first, while the model, sub-geometries and sounds still belong to the world. The
    // rest undoes AddToWorld, with the sub-geometries leaving before the model that carries them.
    Activate(false);
    for (int i = 0; i < m_sounds.GetSize(); ++i) {
        if (m_sounds[i] != nullptr) {
            m_sounds[i]->SetSoundFlagsOnOff(0, eSound::kFlagOn);
            m_sounds[i]->m_pWorld = nullptr;
        }
    }
    for (int i = 0; i < m_subGeoms.GetSize(); ++i) {
        PutIntoWorld(m_subGeoms[i], nullptr);
    }
    m_model.SetGeomFlagsOnOff(0, eGeom::kGeomActive | eGeom::kGeomCollidable);
    PutIntoWorld(&m_model, nullptr);
}

// The frame is computed only when an update is pending. The reference points into the model and
// changes as the entity moves, so take a copy to keep a value.
const mOCS& gcEntity::GetLocalToWorld()
{
    if ((m_model.GetGeomFlags() & eGeom::kGeomNeedsUpdate) != 0) {
        m_model.UpdateLocalToWorld();
    }
    return m_model.m_localToWorld;
}

// Like the three getters below, returns null both for an index out of range and for a slot that is
// empty, so callers test only the result.
gcEntityController* gcEntity::GetController(int index) const
{
    return index >= 0 && index < m_controllers.GetSize() ? m_controllers[index] : nullptr;
}

gcPartialEntityController* gcEntity::GetPartialController(int index) const
{
    return index >= 0 && index < m_partialControllers.GetSize() ? m_partialControllers[index] : nullptr;
}

gcSubGeomController* gcEntity::GetSubGeomController(int index) const
{
    return index >= 0 && index < m_subGeomControllers.GetSize() ? m_subGeomControllers[index] : nullptr;
}

eGeom* gcEntity::GetSubGeom(int slot) const
{
    return slot >= 0 && slot < m_subGeoms.GetSize() ? m_subGeoms[slot] : nullptr;
}

eSound* gcEntity::GetSound(int slot) const
{
    return slot >= 0 && slot < m_sounds.GetSize() ? m_sounds[slot] : nullptr;
}

void gcEntity::SetOriginator(gcEntity* originator)
{
    m_hOriginator = cHandleT<gcEntity>(originator);
}

// Nothing is rebuilt here: the parts still follow the former template until the next Reset.
void gcEntity::SetDynamicTemplate(const cObject* tmpl)
{
    m_hTemplate = cHandle(tmpl);
    m_nFlags |= kFlagDynamic;
}

gcEntityTemplate* gcEntity::GetEntityTemplate() const
{
    // Null when the handle does not resolve or names an object of another type, so each caller has
    // to allow for an entity without a template.
    return dcast<gcEntityTemplate*>(m_hTemplate.Get());
}

gcPlayer* gcEntity::GetPlayer() const
{
    int depth = 0;
    // Climbs from the entity through its parents and takes the first one with a player index,
    // where 0 is a valid index. An object carried by a player's entity thus belongs to that
    // player. The depth limit ends the walk should the parent links form a loop.
    for (const gcEntity* e = this; e != nullptr && depth < kMaxChildren; e = e->m_pParent, ++depth) {
        if (e->m_nPlayerIndex >= 0) {
            return gcPlayer::Get(e->m_nPlayerIndex);
        }
    }
    return nullptr;
}

bool gcEntity::IsLocallyControlled() const
{
    // Without an active network game everything is run here, and the ownership tests below do not
    // matter.
    if ((gcNetGame::s_nFlags & gcNetGame::kFlagActive) == 0) {
        return true;
    }
    if ((m_nFlags & (kFlagLocalOnly | kFlagSimulatedEverywhere)) != 0) {
        return true;
    }
    // While a full-screen cinematic shows, entities nobody owns play here.
    const gcMap* map = gcMap::Get();
    if (map != nullptr && map->GetStreamedCinematics().IsFullScreenShowing() && m_nNetClientId == 0) {
        return true;
    }
    return m_nNetClientId == gcNetGame::s_nServerClientId;
}
bool gcEntity::HasRelationshipSet(cHandleT<gcEnumeration> enumeration) const
{
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    return tmpl != nullptr && tmpl->FindRelationshipSetIndex(enumeration) >= 0;
}

// The two results can fail separately: a known set with an invalid entry gives a valid set and an
// index of -1. GetRelationship accepts either -1 and returns null.
void gcEntity::FindRelationshipSet(const EntryRef& entry, bool, int* set, int* index) const
{
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    *set = tmpl != nullptr ? tmpl->FindRelationshipSetIndex(entry.GetOwnerHandle()) : -1;
    *index = *set >= 0 && gcEnumeration::IsValidEntry(entry) ? entry.GetSubHandle().GetIndex() : -1;
}

// An override of the entity's own wins. An empty cell, or one beyond the entity's table, is
// answered by the template.
cObject* gcEntity::GetRelationship(int set, int index) const
{
    if (set < 0 || index < 0) {
        return nullptr;
    }
    if (set < m_relationships.GetSize() && index < m_relationships[set].GetSize()) {
        if (cObject* own = m_relationships[set][index].Get()) {
            return own;
        }
    }
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    return tmpl != nullptr ? tmpl->GetRelationship(set, index) : nullptr;
}

// Writes one pointer per entry, in enumeration order, and returns how many were written; some may
// be null. The length comes from the entity's own row, cut to nMax: a row of 5 with nMax 3 gives
// 3, and a negative nMax gives 0.
int gcEntity::GetRelationships(cHandleT<gcEnumeration> enumeration, int nMax, cObject** out) const
{
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    const int set = tmpl != nullptr ? tmpl->FindRelationshipSetIndex(enumeration) : -1;
    if (set < 0) {
        return 0;
    }
    const int rowSize = set < m_relationships.GetSize() ? m_relationships[set].GetSize() : 0;
    int count = rowSize < nMax ? rowSize : nMax;
    if (count < 0) {
        count = 0;
    }
    for (int i = 0; i < count; ++i) {
        cObject* own = m_relationships[set][i].Get();
        out[i] = own != nullptr ? own : tmpl->GetRelationship(set, i);
    }
    return count;
}

bool gcEntity::HasCategory(const EntryRef& entry) const
{
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    return tmpl != nullptr && tmpl->HasCategory(entry);
}

// An empty request is answered with false, here as well as in HasAllCategories.
bool gcEntity::HasAnyCategory(int count, const EntryRef* categories) const
{
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    if (tmpl == nullptr || count <= 0) {
        return false;
    }
    const int n = tmpl->m_categories.GetSize();
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < count; ++j) {
            if (tmpl->m_categories[i] == categories[j]) {
                return true;
            }
        }
    }
    return false;
}

// Counts the template's categories that are among those asked for and succeeds once the count
// reaches the number asked. With A, B and C in the template and C and A asked for, A makes 1, B
// adds nothing and C makes 2. The count is meaningful only if neither list holds duplicates:
// asking for A twice would need two matches.
bool gcEntity::HasAllCategories(int count, const EntryRef* categories) const
{
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    if (tmpl == nullptr || count <= 0) {
        return false;
    }
    const int n = tmpl->m_categories.GetSize();
    int matched = 0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < count; ++j) {
            if (tmpl->m_categories[i] == categories[j]) {
                if (++matched == count) {
                    return true;
                }
                // A template category counts once at most, so the search goes on with the next
                // one.
                break;
            }
        }
    }
    return false;
}
