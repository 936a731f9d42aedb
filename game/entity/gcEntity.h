#pragma once
// The live game object. For now the queue of entity messages waiting to be sent and what the map,
// the script values and the selectors ask of an entity: its flags, its player, its attachment, its
// originator, its place in the world, and its categories and relationships; the entity grows here
// later.

#include "core/containers/cArray.h"
#include "core/files/cOutStream.h"
#include "core/objects/cObject.h"
#include "core/system/cTimeValue.h"
#include "game/entity/gcStateMessages.h"

class eWorld;
class cMemPool;
class gcEntityTemplate;
class gcEnumeration;
class gcEnumerationEntry;
class gcPlayer;
class gcReplicationVisitor;
class gcTrigger;
struct gcEventParams;
struct gcEventStackData;

class gcEntity : public cObject
{
    SNOW_TYPE(gcEntity)
public:
    static constexpr int kMsgQueueBufferSize = 16384;

    enum eFlags : unsigned int
    {
        kFlagActive = 0x1,
        kFlagDestroyed = 0x4,
        kFlagDynamic = 0x80, // spawned from a template at run time
        kFlagSimulatedEverywhere = 0x4000,
        kFlagLocalOnly = 0x10000,
    };

    // Which state machines of the entity's primary controller receive a message.
    enum gcDesiredStateMachine : int
    {
        kStateMachineFirst = 0,
        kStateMachineSecond = 1,
        kStateMachinesFirstThenSecond = 2,
        kStateMachinesSecondThenFirst = 3,
    };

    explicit gcEntity(cBase* owner);
    // Leaves the live list and its ring of siblings; attached entities lose their parent.
    ~gcEntity() override;
    // cBase: the player index; identity, attachment and world stay.
    void AssignCopy(const cBase* source) override;

    // Writes or reads the entity's replicated state; nothing yet.
    virtual void Replicate(gcReplicationVisitor* visitor);

    // Adds the entity to world and activates it.
    void AddToWorld(eWorld* world);
    // Takes the entity out of its world and deactivates it.
    void RemoveFromWorld();
    // Marks the entity destroyed and takes it out of its world.
    void Destroy();
    // Destroys every live entity whose memory lies in pool.
    static void DestroyAll(const cMemPool* pool);
    // Re-tests the active entities against trigger after it was switched on or off. Entities do
    // not query volumes yet: the switch goes to s_pTriggerActivationHandler when one is set.
    static void HandleTriggerActivation(const gcTrigger* trigger, bool on);
    static void (*s_pTriggerActivationHandler)(const gcTrigger* trigger, bool on);

    // ---- What the map asks of every entity ----
    // Destroys every dynamic entity (spawned at run time, not read with the map or a region).
    static void DestroyAllDynamic();
    // Tells every entity that pool is reset, or that what only the mask's visit bits reach goes.
    // Entities keep nothing of other objects yet, so there is nothing to drop.
    static void OnMemPoolResetAll(const cMemPool* pool, unsigned int mask);
    // Writes or reads the dynamic entities of a save capture. Entities carry no state of their
    // own yet: nothing is written or read.
    static void MemoryCardReplicateDynamic(gcReplicationVisitor& visitor);

    bool IsActive() const { return (m_nFlags & kFlagActive) != 0; }
    unsigned int GetFlags() const { return m_nFlags; }
    eWorld* GetWorld() const { return m_pWorld; }
    // The player slot (0 to 7) that owns the entity; negative when none.
    signed char GetPlayerIndex() const { return m_nPlayerIndex; }
    void SetPlayerIndex(signed char index) { m_nPlayerIndex = index; }
    // The entity this one is attached to, or null.
    gcEntity* GetParent() const { return m_pParent; }
    void SetParent(gcEntity* parent) { m_pParent = parent; }
    // The entities attached to one parent form a ring through their sibling links; the parent
    // names one of them as its first child. Set by hand until entities attach themselves.
    gcEntity* GetFirstChild() const { return m_pFirstChild; }
    gcEntity* GetNextSibling() const { return m_pNextSibling; }
    gcEntity* GetPrevSibling() const { return m_pPrevSibling; }
    void SetFirstChild(gcEntity* child) { m_pFirstChild = child; }
    void SetSiblings(gcEntity* next, gcEntity* prev)
    {
        m_pNextSibling = next;
        m_pPrevSibling = prev;
    }
    // The player slot of the entity, or of the nearest entity up its parents that has one; null
    // when none has one or its number is 8 or more.
    gcPlayer* GetPlayer() const;

    // Whether this machine controls the entity: always offline; in a network game when the entity
    // is local-only or simulated everywhere, when a full-screen cinematic shows and nobody owns it,
    // or when this machine owns it.
    bool IsLocallyControlled() const;
    // The network client that owns the entity (0 the host). For now only stored: telling the
    // peers and passing it to the children grow with the network session.
    int GetNetClientId() const { return m_nNetClientId; }
    void SetNetClientId(int id) { m_nNetClientId = static_cast<signed char>(id); }

    // The entity recorded as this one's originator (by handle; null records none).
    void SetOriginator(gcEntity* originator);
    // The recorded originator, or null when none was recorded or it no longer exists.
    gcEntity* GetOriginator() const { return m_hOriginator.Get(); }

    // ---- Categories and relationships, answered through the template ----
    using EntryRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;

    // The entity's template, or null when its template handle does not resolve to one.
    gcEntityTemplate* GetEntityTemplate() const;
    // Takes tmpl as the entity's template (by handle).
    void SetTemplate(const cObject* tmpl) { m_hTemplate = cHandle(tmpl); }
    // Whether the template has a relationship set keyed by enumeration; false without a template.
    bool HasRelationshipSet(cHandleT<gcEnumeration> enumeration) const;
    // The template's set index of entry's enumeration (-1 without a template), and the entry's index
    // when the set exists and the entry is valid, else -1. The bool is not used.
    void FindRelationshipSet(const EntryRef& entry, bool, int* set, int* index) const;
    // The entity's own related object at (set, index) when it resolves, else the template's; null
    // for negative indices and when neither resolves.
    cObject* GetRelationship(int set, int index) const;
    // Writes the related objects of the set keyed by enumeration, at most nMax and no more than the
    // entity's own row holds (the entity's object where it resolves, else the template's), and
    // returns how many; 0 without a template or such a set.
    int GetRelationships(cHandleT<gcEnumeration> enumeration, int nMax, cObject** out) const;
    // Whether the template lists the category entry; false without a template.
    bool HasCategory(const EntryRef& entry) const;
    // Whether the template lists any of the count categories; false for none or without a template.
    bool HasAnyCategory(int count, const EntryRef* categories) const;
    // Whether as many of the template's categories as count equal one of the listed ones (a
    // template entry counts once per entry, so duplicates count twice); false for none or without a
    // template.
    bool HasAllCategories(int count, const EntryRef* categories) const;
    // The entity's own relationships: per set of the template, one handle per entry; an entry that
    // does not resolve leaves the template's in force.
    cArray<cArray<cHandle>>& GetRelationshipTable() { return m_relationships; }

    // The queued messages: two streams, each over one half of the buffer.
    static unsigned char s_msgQueueBuffer[kMsgQueueBufferSize];
    static cOutStream s_msgQueueStream1;
    static cOutStream s_msgQueueStream2;

    // ---- Dynamic entities and system messages ----

    // Destroys every dynamic entity whose template no longer exists or goes away under the visit
    // mask; with mask 0 only those whose template no longer exists.
    static void CleanDynamic(unsigned int mask);
    // Makes the entity a dynamic one built from tmpl.
    void SetDynamicTemplate(const cObject* tmpl);
    cObject* GetTemplate() const { return m_hTemplate.Get(); }

    // Sends a built-in system message to the entity's state machines. Entities have no state
    // machines yet: the message goes to s_pSystemMessageHandler when one is set; 0 otherwise.
    float Send(bool withHandlers, gcDesiredStateMachine which, gcStateMessages::gcSystemMessage message,
               const gcEventParams& params, const gcEventStackData& data);
    static float (*s_pSystemMessageHandler)(gcEntity* entity, bool withHandlers, gcDesiredStateMachine which,
                                            gcStateMessages::gcSystemMessage message, const gcEventParams& params,
                                            const gcEventStackData& data);

    // ---- The map frame's entity passes (recorded until entities update themselves) ----
    // Delivers the messages queued since the last frame.
    static void ProcessQueuedMessages();
    // One frame of every active entity; physics runs inside it.
    static void UpdateAll(cTimeValue time);
    // Deletes the entities that went inactive during the frame.
    static void RemoveAllInactive();

private:
    unsigned int m_nFlags = 0;
    signed char m_nPlayerIndex = -1;
    signed char m_nNetClientId = 0;
    gcEntity* m_pParent = nullptr;
    gcEntity* m_pFirstChild = nullptr;
    gcEntity* m_pNextSibling = nullptr;
    gcEntity* m_pPrevSibling = nullptr;
    eWorld* m_pWorld = nullptr;
    cHandle m_hTemplate;
    cHandleT<gcEntity> m_hOriginator;
    cArray<cArray<cHandle>> m_relationships;
    // The ring of live entities, for the pool-wide destruction.
    gcEntity* m_pNextLive = nullptr;
    gcEntity* m_pPrevLive = nullptr;
    static gcEntity* s_pFirstLive;
};
