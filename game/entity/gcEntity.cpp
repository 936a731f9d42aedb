/*
 * Keeps every constructed entity in one circular list and runs the bulk operations, such as
 * destroying by pool or by dead template, as walks around it. Destroying here only takes an entity
 * out of its world and marks it; the destructor is what unlinks it. Relationship and category
 * queries go through the entity's template, with the entity's own relationships taking precedence.
 * Messages and trigger activations are passed to handlers installed in static pointers, and do
 * nothing until one is set.
 */
#include "game/entity/gcEntity.h"

#include "core/memory/cMemPool.h"
#include "engine/physics/ePhysics.h"
#include "game/core/gcMap.h"
#include "game/entity/gcEntityTemplate.h"
#include "game/entity/gcPlayer.h"
#include "game/script/definitions/gcEnumeration.h"
#include "net/gcNetGame.h"
#include "platform/os/StandInRecord.h"

// Registered with the values of its row in the game's type table; not creatable from data yet.
SNOW_DEFINE_ABSTRACT_TYPE(gcEntity, cObject, 140, "Entities", "ent")

gcEntity* gcEntity::s_pFirstLive = nullptr;

gcEntity::gcEntity(cBase* owner) : cObject(owner)
{
    if (s_pFirstLive == nullptr) {
        m_pNextLive = m_pPrevLive = this;
        s_pFirstLive = this;
    } else {
        // Inserts at the tail, just before the first entity. With A and B linked, a new C gets
        // next A and prev B, then B's next and A's prev become C. An entity created during a walk
        // is therefore still reached before the walk returns to its start.
        m_pNextLive = s_pFirstLive;
        m_pPrevLive = s_pFirstLive->m_pPrevLive;
        m_pPrevLive->m_pNextLive = this;
        s_pFirstLive->m_pPrevLive = this;
    }
}

gcEntity::~gcEntity()
{
    // Attached entities would keep a dangling parent, the parent and the ring a dangling link: the
    // ring closes over the gap, and a parent whose first child this was takes the next one.
    gcEntity* next = m_pNextSibling != this ? m_pNextSibling : nullptr;
    gcEntity* prev = m_pPrevSibling != this ? m_pPrevSibling : nullptr;
    // Any live entity may name this one, so the whole list is searched, and this must happen
    // before the unlinking below. With two siblings, the survivor ends up linked to itself both
    // ways; a lone child leaves its parent with a null first child.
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
        m_pPrevLive->m_pNextLive = m_pNextLive;
        m_pNextLive->m_pPrevLive = m_pPrevLive;
        if (s_pFirstLive == this) {
            s_pFirstLive = m_pNextLive;
        }
    }
}

// The cast is unchecked, so source must be a gcEntity. World, flags, template and links are not
// copied here, which keeps the target at its own place in the live list.
void gcEntity::AssignCopy(const cBase* source)
{
    const gcEntity& other = *static_cast<const gcEntity*>(source);
    cObject::operator=(other);
    m_nPlayerIndex = other.m_nPlayerIndex;
}

void gcEntity::Replicate(gcReplicationVisitor*) {}

void gcEntity::AddToWorld(eWorld* world)
{
    m_pWorld = world;
    m_nFlags |= kFlagActive;
}

void gcEntity::RemoveFromWorld()
{
    m_pWorld = nullptr;
    m_nFlags &= ~kFlagActive;
}

void gcEntity::Destroy()
{
    RemoveFromWorld();
    m_nFlags |= kFlagDestroyed;
}

// Destroy leaves the entity linked, so its next link can still be read afterwards. Unlike the
// dynamic walks, this one does not skip entities already marked destroyed.
void gcEntity::DestroyAll(const cMemPool* pool)
{
    gcEntity* first = s_pFirstLive;
    if (first == nullptr) {
        return;
    }
    gcEntity* e = first;
    do {
        if (cMemPool::GetPoolFromPtr(e) == pool) {
            e->Destroy();
        }
        e = e->m_pNextLive;
    } while (e != first);
}

void (*gcEntity::s_pTriggerActivationHandler)(const gcTrigger*, bool) = nullptr;

void gcEntity::HandleTriggerActivation(const gcTrigger* trigger, bool on)
{
    if (s_pTriggerActivationHandler != nullptr) {
        s_pTriggerActivationHandler(trigger, on);
    }
}

void gcEntity::DestroyAllDynamic()
{
    gcEntity* first = s_pFirstLive;
    if (first == nullptr) {
        return;
    }
    gcEntity* e = first;
    do {
        // One comparison tests two bits: dynamic must be set and destroyed clear. An entity with
        // both set fails it and is not destroyed twice.
        if ((e->m_nFlags & (kFlagDynamic | kFlagDestroyed)) == kFlagDynamic) {
            e->Destroy();
        }
        e = e->m_pNextLive;
    } while (e != first);
}

void gcEntity::OnMemPoolResetAll(const cMemPool*, unsigned int) {}

void gcEntity::MemoryCardReplicateDynamic(gcReplicationVisitor&) {}

// The flag and the template belong together: CleanDynamic destroys a dynamic entity whose template
// handle resolves to null.
void gcEntity::SetDynamicTemplate(const cObject* tmpl)
{
    m_hTemplate = cHandle(tmpl);
    m_nFlags |= kFlagDynamic;
}

// Destroys dynamic entities that have lost their template or are about to lose it to a deletion
// with this mask. A mask of 0 skips the second test and clears only those whose template is
// already gone.
void gcEntity::CleanDynamic(unsigned int mask)
{
    gcEntity* first = s_pFirstLive;
    if (first == nullptr) {
        return;
    }
    gcEntity* e = first;
    do {
        if ((e->m_nFlags & (kFlagDynamic | kFlagDestroyed)) == kFlagDynamic) {
            const cObject* tmpl = e->m_hTemplate.Get();
            if (tmpl == nullptr || (mask != 0 && cObject::WillBeDeleted(tmpl, nullptr, mask))) {
                e->Destroy();
            }
        }
        e = e->m_pNextLive;
    } while (e != first);
}

float (*gcEntity::s_pSystemMessageHandler)(gcEntity*, bool, gcDesiredStateMachine, gcStateMessages::gcSystemMessage,
                                           const gcEventParams&, const gcEventStackData&) = nullptr;

float gcEntity::Send(bool withHandlers, gcDesiredStateMachine which, gcStateMessages::gcSystemMessage message,
                     const gcEventParams& params, const gcEventStackData& data)
{
    return s_pSystemMessageHandler != nullptr
               ? s_pSystemMessageHandler(this, withHandlers, which, message, params, data)
               : 0.0f;
}

void gcEntity::ProcessQueuedMessages()
{
    platform::RecordCall("gcEntity::ProcessQueuedMessages");
}

void gcEntity::UpdateAll(cTimeValue dt)
{
    platform::RecordCall("gcEntity::UpdateAll");
    // Characters and rigid bodies move once a frame, inside the entity update.
    if (ePhysics* world = ePhysics::Get()) {
        world->Update(dt);
    }
}

void gcEntity::RemoveAllInactive()
{
    platform::RecordCall("gcEntity::RemoveAllInactive");
}

void gcEntity::SetOriginator(gcEntity* originator)
{
    m_hOriginator = cHandleT<gcEntity>(originator);
}

// The handle can hold any cObject, so the result is null for an empty handle or another type, and
// callers have to check it.
gcEntityTemplate* gcEntity::GetEntityTemplate() const
{
    return dcast<gcEntityTemplate*>(m_hTemplate.Get());
}

bool gcEntity::HasRelationshipSet(cHandleT<gcEnumeration> enumeration) const
{
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    return tmpl != nullptr && tmpl->FindRelationshipSetIndex(enumeration) >= 0;
}

// Both outputs are written in every case, so neither pointer may be null. An invalid entry of a
// known enumeration gives a valid set with index -1, which GetRelationship answers with null.
void gcEntity::FindRelationshipSet(const EntryRef& entry, bool, int* set, int* index) const
{
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    *set = tmpl != nullptr ? tmpl->FindRelationshipSetIndex(entry.GetOwnerHandle()) : -1;
    *index = *set >= 0 && gcEnumeration::IsValidEntry(entry) ? entry.GetSubHandle().GetIndex() : -1;
}

cObject* gcEntity::GetRelationship(int set, int index) const
{
    if (set < 0 || index < 0) {
        return nullptr;
    }
    if (set < m_relationships.GetSize() && index < m_relationships[set].GetSize()) {
        // An own slot that is empty or no longer resolves falls through to the template's value.
        if (cObject* own = m_relationships[set][index].Get()) {
            return own;
        }
    }
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    return tmpl != nullptr ? tmpl->GetRelationship(set, index) : nullptr;
}

int gcEntity::GetRelationships(cHandleT<gcEnumeration> enumeration, int nMax, cObject** out) const
{
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    const int set = tmpl != nullptr ? tmpl->FindRelationshipSetIndex(enumeration) : -1;
    if (set < 0) {
        return 0;
    }
    // The entity's own row sets the count: 5 slots with nMax 3 write 3 objects, and a negative
    // nMax writes none. Slots without an own object take the template's, which may leave nulls in
    // out.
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

// An empty request is false here too, not trivially true.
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
                // For a template with A, B and C and a request for A and C, A makes 1, B adds
                // nothing and C makes 2, which equals count. The break keeps one template category
                // from counting more than once.
                if (++matched == count) {
                    return true;
                }
                break;
            }
        }
    }
    return false;
}

// The nearest index wins: an entity with -1 attached to one with index 0 resolves to player 0. The
// climb ends only at a null parent, so parent links must not form a loop.
gcPlayer* gcEntity::GetPlayer() const
{
    for (const gcEntity* e = this; e != nullptr; e = e->m_pParent) {
        if (e->m_nPlayerIndex >= 0) {
            return gcPlayer::Get(e->m_nPlayerIndex);
        }
    }
    return nullptr;
}

bool gcEntity::IsLocallyControlled() const
{
    // Without an active network game everything is local, and the client ids are not consulted.
    if ((gcNetGame::s_nFlags & gcNetGame::kFlagActive) == 0) {
        return true;
    }
    if ((m_nFlags & (kFlagLocalOnly | kFlagSimulatedEverywhere)) != 0) {
        return true;
    }
    // While a full-screen cinematic shows, entities nobody owns play here.
    constexpr unsigned int kFullScreenCinematic = gcMap::kCinematicFullScreen | gcMap::kFullScreenCinematicShowing;
    const gcMap* map = gcMap::Get();
    // Both cinematic bits must be set; either one alone leaves the decision to the id comparison
    // below.
    if (map != nullptr && (map->GetStateFlags() & kFullScreenCinematic) == kFullScreenCinematic &&
        m_nNetClientId == 0) {
        return true;
    }
    return m_nNetClientId == gcNetGame::s_nServerClientId;
}
