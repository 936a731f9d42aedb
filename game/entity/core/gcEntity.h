#pragma once
// The live game object: a character, vehicle, projectile or prop built from its template. It holds
// what is particular to one instance (place, skin, state machines, relationships) and the live
// objects built from the template (model, sub-geometries, sounds, controllers), belongs to the
// global lists the frame walks, and runs through the frame's passes around the physics step.

#include "core/containers/cArray.h"
#include "core/containers/cBaseArray.h"
#include "core/files/cOutStream.h"
#include "core/objects/cObject.h"
#include "core/system/cTimeValue.h"
#include "engine/model/eDynamicModel.h"
#include "engine/platform/audio/eSound.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/core/gcStateMessages.h"
#include "game/script/states/gcStateMachine.h"
#include "net/gcNetGame.h"

class eGeom;
class eGeomTemplate;
class eSkin;
class eWorld;
class cMemPool;
class gcEntityAnimationConfig;
class gcEntityAttackState;
class gcEntityController;
class gcEntityControllerCommonState;
class gcEntityRumbleConfig;
class gcEntityTemplate;
class gcEnumeration;
class gcEnumerationEntry;
class gcEvent;
class gcMessageHandler;
class gcPartialEntityController;
class gcPlayer;
class gcStateInfo;
class gcSubGeomController;
class gcTrigger;
class nwMsg;
struct eModelAnimationState;
struct gcEventParams;
struct gcEventStackData;

class gcEntity : public cObject
{
    SNOW_TYPE(gcEntity)
public:
    static constexpr int kMsgQueueBufferSize = 16384;
    // The active-entity table, and every walk over children or all entities, stop here.
    static constexpr int kMaxActiveEntities = 1000;
    static constexpr int kMaxChildren = 1000;

    enum eFlags : unsigned int
    {
        kFlagActive = 0x1,
        kFlagActivationRequested = 0x2,
        kFlagDestroyed = 0x4,
        kFlagListed = 0x8, // in the active-entity table
        kFlagFirstUpdatePending = 0x10,
        kFlagSnapped = 0x20,
        kFlagPrimaryChangePending = 0x40,
        kFlagDynamic = 0x80, // spawned from a template at run time
        kFlagQueriesTriggers = 0x100,
        kFlagRunning = 0x200, // updated at least once since activation
        kFlagFadingIn = 0x400,
        kFlagFadingOut = 0x800,
        kFlagSimulatedMessageSent = 0x1000,
        kFlagOwnerControlled = 0x2000,
        kFlagSimulatedEverywhere = 0x4000,
        kFlagReliableState = 0x8000,
        kFlagLocalOnly = 0x10000,
        kFlagStateReplicated = 0x20000,
        kFlagNoOwnershipHandBack = 0x40000,
        kFlagFinalUpdateOwed = 0x80000,
        // Destroyed while the active-entity table was full: the removal pass finds it in the ring.
        kFlagRemovalPending = 0x100000,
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
    // Leaves the all-entities ring, then deletes the controllers, handlers, tables and live objects.
    ~gcEntity() override;

    // cBase: the entity block (versions 13 to 16), the model's own block, then Reset. A refused
    // version or object part is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: builds the live entity from its template; every object comes from pool.
    void Reset(cMemPool* pool, bool) override;
    // cBase: tells the controllers; forgets a followed path that goes with the pool. An entity that
    // lies in the pool itself leaves the global lists, since its memory goes without a destructor.
    void OnMemPoolReset(const cMemPool* pool, unsigned int flags) override;
    // cBase: the object part, the template, the geometry override, the state machines, the skin, the
    // related objects and the message handlers.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: operator= for another entity; from nothing otherwise.
    void AssignCopy(const cBase* source) override;
    // Copies what the data gives an entity and rebuilds it from the template.
    gcEntity& operator=(const gcEntity& other);

    // Writes or reads the entity's replicated state (network updates and save captures). A read is
    // checked whole first: state cut short or malformed is refused and the entity keeps its own.
    virtual void Replicate(gcReplicationVisitor* visitor);
    // Whether the state at the visitor's stream reads whole for this entity, taking nothing; the stream is
    // left where it was. Asked also of an entity not yet in a world (one a state message would spawn).
    bool ReadsWholeState(gcReplicationVisitor* visitor);

    // Places the sub-geometry of slot on its node of the model.
    void AttachSubGeom(int slot);

    // ---- The world ----
    // Enters world: joins the all-entities ring, puts the model, sub-geometries and sounds into it and
    // selects the initial primary controller. Nothing when the model is in a world already.
    void AddToWorld(eWorld* world);
    // Takes the model out of its world and deactivates the entity.
    void RemoveFromWorld();
    eWorld* GetWorld() const { return m_model.m_pWorld; }

    // ---- Activation, fades, destruction and the frame (one frame's passes) ----
    // Requests activation or deactivation; refused for on without a template or when destroyed.
    void Activate(bool on);
    // Makes the active flag follow the request and the parent, then tells the children.
    void HandleActivation();
    // Starts a fade over duration, on the attached children too with children set.
    void FadeIn(cTimeValue duration, bool children);
    void FadeOut(cTimeValue duration, bool children);
    // Destroys the entity after fading it out over fade.
    void Destroy(cTimeValue fade = 0);
    // The three per-entity steps of a frame, each also run on the attached children.
    void Update(cTimeValue dt);
    void Move(cTimeValue dt);
    void UpdateFinal(cTimeValue dt);
    // Advances a running fade by dt; the end of a fade-out deactivates.
    void UpdateFading(cTimeValue dt);

    // One frame of every active entity; physics steps inside it. Nothing for a frame time of 0.
    static void UpdateAll(cTimeValue dt);
    // Takes inactive entities out of the active-entity table; releases destroyed dynamic ones. Inside a
    // script run or another removal pass they stay listed for the frame's own pass: a delivery, a
    // trigger query or a walk up the stack may still hold them.
    static void RemoveAllInactive();
    // Destroys every entity of pool's factory's entity group and every entity whose template lies in pool.
    static void DestroyAll(const cMemPool* pool);
    // Destroys every dynamic entity.
    static void DestroyAllDynamic();
    // Destroys every dynamic entity whose template no longer exists or goes under the visit mask.
    static void CleanDynamic(unsigned int mask);
    // Tells every entity of the all-entities ring that pool is being reset.
    static void OnMemPoolResetAll(const cMemPool* pool, unsigned int flags);
    // Every entity of the all-entities ring whose path completes with event forgets it: the statement
    // that owns it is being destroyed.
    static void ForgetPathCompletionEvent(const gcEvent* event);
    // Entry i of the active-entity table; null outside it.
    static gcEntity* GetActiveEntity(int i);
    // Writes or reads this machine's dynamic entities of a save capture: the list of templates and
    // keys, then each entity's state. Restored entities keep their keys, so saved handles find them.
    // A state whose entity is gone cannot be passed over: the visitor's stream is lost there.
    static void MemoryCardReplicateDynamic(gcReplicationVisitor& visitor);

    // ---- Attachment ----
    // Takes the entity off its parent (and its children off it with children set). keepOwner keeps
    // the network owner.
    void Detach(bool children, bool keepOwner);
    gcEntity* GetParent() const { return m_pParent; }
    short GetParentNode() const { return m_nParentNode; }
    gcEntity* GetFirstChild() const { return m_pFirstChild; }
    gcEntity* GetNextSibling() const { return m_pNextSibling; }
    gcEntity* GetPrevSibling() const { return m_pPrevSibling; }
    // Raw sibling links, for checking that walks survive a damaged ring; attachment keeps them
    // itself through AttachToParent and Detach.
    void SetSiblings(gcEntity* next, gcEntity* prev)
    {
        m_pNextSibling = next;
        m_pPrevSibling = prev;
    }

    // ---- Controllers ----
    // The controller at index; null outside the list.
    gcEntityController* GetController(int index) const;
    int GetControllerCount() const { return m_controllers.GetSize(); }
    // The controller that drives the entity; null when the primary index is outside the list.
    gcEntityController* GetPrimaryController() const { return GetController(m_nPrimaryController); }
    gcPartialEntityController* GetPartialController(int index) const;
    int GetPartialControllerCount() const { return m_partialControllers.GetSize(); }
    gcSubGeomController* GetSubGeomController(int index) const;
    // Requests index as the primary controller (the current index cancels a pending change). With
    // now, applied at once unless the frame's update runs or the current controller is delivering
    // a message; otherwise the entity's next update applies it.
    void SetPrimaryController(int index, bool now);
    // Carries out a pending primary-controller change; one to an index outside the list or to an
    // empty slot stays pending.
    void ApplyPrimaryControllerChange();
    gcEntityControllerCommonState* GetCommonControllerState() const { return m_pCommonState; }
    signed char GetInitialPrimaryController() const { return m_nInitialPrimaryController; }
    void SetInitialPrimaryController(signed char index) { m_nInitialPrimaryController = index; }
    signed char GetPrimaryControllerIndex() const { return m_nPrimaryController; }
    // The primary index when the last change was requested (-1: none), which a restore goes back to and
    // then forgets so that a second restore does nothing.
    signed char GetPreviousPrimaryController() const { return m_nPreviousPrimaryController; }
    void ClearPreviousPrimaryController() { m_nPreviousPrimaryController = -1; }
    // The entity's own starting state of machine i (0 or 1).
    const gcStateRef& GetStartingState(int i) const { return m_stateMachines[i & 1]; }
    void SetStartingState(int i, const gcStateRef& state) { m_stateMachines[i & 1] = state; }

    // The entity's velocity: the common controller state's; zero without one.
    void GetVelocity(mVec3* velocity) const;
    // The launch pitch in degrees that lobs a projectile of the given speed from from onto to under
    // the current map's gravity times gravityScale; the elevation toward to when no lob reaches it.
    static float CalcLobAngle(const mVec3& from, const mVec3& to, float speed, float gravityScale, bool high,
                              bool adjust);
    // The aim vector from this entity's node to where a projectile of the given speed meets the
    // target's node; the plain difference when no lead solution exists (zero without a target).
    void GetLeadingVecToEntity(const cName& node, const gcEntity* target, const cName& targetNode, float speed,
                               mVec3* aim) const;

    // ---- Animation transitions, animation events and rumble ----
    // The transition step of an animating controller: reports the completion of a clip that plays
    // once (event, system messages 14 and 15 to states[0 .. count-1], the chained attack) and makes
    // the next configuration current, firing its events and playing one of its sounds. dt is the
    // caller's scaled frame time. 1 when the current configuration is unchanged, 0 when a new one
    // became current (the caller then starts its clip).
    int UpdateAnimationState(cTimeValue dt, const gcEntityAnimationConfig*& current,
                             const gcEntityAnimationConfig*& next, const eModelAnimationState* state,
                             gcEntityAttackState* attack, gcStateInfo* states, int count);
    // Runs the current configuration's per-frame event and the timed events that the model
    // state's clip passes in the frame of dt (state may be null).
    void ApplyAnimationUpdateEvents(const gcEntityAnimationConfig* current, const eModelAnimationState* state,
                                    cTimeValue dt);
    // Adds the controller rumble of configuration for player, faded over its time and distance.
    void CalcRumble(const gcEntityRumbleConfig* configuration, const gcPlayer* player) const;
    // The rumble and the template's timed slots read this; restored state sets it.
    void SetElapsedActiveTime(cTimeValue time) { m_elapsedActiveTime = time; }

    // ---- Accessors ----
    bool IsActive() const { return (m_nFlags & kFlagActive) != 0; }
    unsigned int GetFlags() const { return m_nFlags; }
    void SetFlagsOnOff(unsigned int on, unsigned int off) { m_nFlags = (m_nFlags | on) & ~off; }
    eDynamicModel& GetModel() { return m_model; }
    const eDynamicModel& GetModel() const { return m_model; }
    // The model's world frame, brought up to date first when it is stale.
    const mOCS& GetLocalToWorld();
    signed char GetPlayerIndex() const { return m_nPlayerIndex; }
    void SetPlayerIndex(signed char index) { m_nPlayerIndex = index; }
    // The player of the entity, or of the nearest entity up its parents that has one; null when none
    // has one or its index is 8 or more.
    gcPlayer* GetPlayer() const;
    cTimeValue GetElapsedActiveTime() const { return m_elapsedActiveTime; }
    cTimeValue GetFadeLevel() const { return m_fadeLevel; }
    cTimeValue GetFadeDuration() const { return m_fadeDuration; }
    // The data word: the entity's category bits, which actions that walk the map test against a mask.
    unsigned int GetDataWord() const { return m_nDataWord; }
    // For entities built by code; read entities take it from their data.
    void SetDataWord(unsigned int word) { m_nDataWord = word; }
    eGeom* GetSubGeom(int slot) const;
    int GetSubGeomCount() const { return m_subGeoms.GetSize(); }
    eSound* GetSound(int slot) const;
    int GetSoundCount() const { return m_sounds.GetSize(); }
    cArray<cArray<float>>& GetVariables() { return m_variables; }
    cArray<cArray<cTimeValue>>& GetTimers() { return m_timers; }
    const cArray<cHandle>& GetRelatedObjects() const { return m_relatedObjects; }
    void SetGeomTemplateOverride(const cHandleT<eGeomTemplate>& geom) { m_geomTemplateOverride = geom; }
    void SetSkin(const cHandleT<eSkin>& skin, signed char index)
    {
        m_skin = skin;
        m_nSkinIndex = index;
    }

    // Whether this machine controls the entity: always offline; in a network game when the entity
    // is local-only or simulated everywhere, when a full-screen cinematic shows and nobody owns it,
    // or when this machine owns it.
    bool IsLocallyControlled() const;
    // The network client that owns the entity (0 the host).
    int GetNetClientId() const { return m_nNetClientId; }
    // Stores the owner only (an entity being made).
    void SetNetClientId(int id) { m_nNetClientId = static_cast<signed char>(id); }
    // Gives the entity and its attached children to client id and sends connection (when there is
    // one) the entity's full state.
    void SetNetClientId(int id, nwConnectionHandle connection);
    // Whether an owner a peer names can drive an entity: the host (0), or a client that exists (on the host:
    // one whose connection is up). Any other owner would leave the entity driven by no machine.
    static bool IsOwnerHeld(int id);
    // Gives every entity that client id owned to the host, telling no one (the client has gone).
    static void HandBack(int id);

    // The entity recorded as this one's originator (by handle; null records none).
    void SetOriginator(gcEntity* originator);
    gcEntity* GetOriginator() const { return m_hOriginator.Get(); }

    // ---- Categories and relationships, answered through the template ----
    using EntryRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;

    // The entity's template, or null when its template handle does not resolve to one.
    gcEntityTemplate* GetEntityTemplate() const;
    cObject* GetTemplate() const { return m_hTemplate.Get(); }
    // Takes tmpl as the entity's template (by handle).
    void SetTemplate(const cObject* tmpl) { m_hTemplate = cHandle(tmpl); }
    // Makes the entity a dynamic one built from tmpl.
    void SetDynamicTemplate(const cObject* tmpl);
    bool HasRelationshipSet(cHandleT<gcEnumeration> enumeration) const;
    void FindRelationshipSet(const EntryRef& entry, bool, int* set, int* index) const;
    // The entity's own related object at (set, index) when it resolves, else the template's.
    cObject* GetRelationship(int set, int index) const;
    int GetRelationships(cHandleT<gcEnumeration> enumeration, int nMax, cObject** out) const;
    bool HasCategory(const EntryRef& entry) const;
    bool HasAnyCategory(int count, const EntryRef* categories) const;
    bool HasAllCategories(int count, const EntryRef* categories) const;
    // The entity's own relationships: per set of the template, one handle per entry; a null cell
    // leaves the template's in force.
    cArray<cArray<cHandle>>& GetRelationshipTable() { return m_relationships; }

    // ---- Messages ----
    // Delivers message at once. With handlersFirst the first of the entity's handlers for it runs
    // and may take it; then the primary controller's state machines that which names hear it. The
    // taking handler's or the one machine's result; when two machines hear it, what a declining
    // handler left (else 0.0). An entity without a template or not controlled here hears nothing.
    float Send(bool handlersFirst, gcDesiredStateMachine which, const EntryRef& message, const gcEventParams& params,
               const gcEventStackData& data);
    // Send with entry message of the game's system-message enumeration.
    float Send(bool handlersFirst, gcDesiredStateMachine which, gcStateMessages::gcSystemMessage message,
               const gcEventParams& params, const gcEventStackData& data);
    // Queues message for the drain at the start of the next frame; a message the current half of
    // the queue cannot hold is dropped.
    void Post(bool handlersFirst, gcDesiredStateMachine which, const EntryRef& message, const gcEventParams& params,
              const gcEventStackData& data);
    // Delivers the messages queued since the last drain; those posted meanwhile wait for the next.
    static void ProcessQueuedMessages();
    // The entity's own message handlers, asked in order.
    cBaseArrayT<gcMessageHandler*>& GetMessageHandlers() { return m_messageHandlers; }

    // The queued messages: two streams, each over one half of the buffer; Post writes s_pMsgQueue,
    // which holds s_nMsgQueue whole records.
    static unsigned char s_msgQueueBuffer[kMsgQueueBufferSize];
    static cOutStream s_msgQueueStream1;
    static cOutStream s_msgQueueStream2;
    static cOutStream* s_pMsgQueue;
    static int s_nMsgQueue;

    // ---- Partial controllers and sound slots ----
    // The first partial controller of type (gcPartialEntityController when null) after after whose
    // template's category is entry, or of entry's enumeration when entry names none; null when none.
    gcPartialEntityController* GetPartialController(const EntryRef& entry, gcPartialEntityController* after,
                                                    const cType* type, bool) const;
    // Plays data in sound slot slot; the same looping sound already there is not restarted. An
    // unknown slot, or a speaker index above 3 when a controller speaker is meant, does nothing.
    void PlaySound(int slot, cHandleT<eSoundData> data, float volume, float pitch, cTimeValue delay, bool speaker,
                   short speakerIndex);
    // Stops and clears sound slot slot of an active entity.
    void StopSound(int slot);
    // True while UpdateAll runs: primary-controller changes wait for each entity's next update.
    static bool s_bInUpdateAll;

    // ---- Placement, attachment and triggers ----
    // Hangs the entity on node of parent's model (-1: the model's root), activating it afterwards
    // with activate. Attaching to itself or to one of its own descendants is refused.
    void AttachToParent(gcEntity* parent, int node, bool activate);
    // The same with a node name; an empty name takes the template's attach node.
    void AttachToParent(gcEntity* parent, const cName& node, bool activate);
    // Takes over the parent's fade, then tells the children.
    void HandleParentChange();
    // Teleports the entity to frame; stop also zeroes its velocity.
    void SnapTo(const mOCS& frame, bool stop);
    // Starts a timed move toward node of target over duration; positionOnly keeps the orientation.
    void LerpTo(const gcEntity* target, short node, cTimeValue duration, bool positionOnly);
    // The world frame of the named node (the model's own frame for an empty name), searching the
    // active attached children too with children. False when no one has the node.
    bool GetNodeToWorld(const cName& node, bool children, mOCS* frame) const;
    // Routes a message about this entity to the machine that owns it, never back to from.
    void Deliver(const nwMsg& msg, nwConnectionHandle from);
    // Runs the trigger events of the volumes a move from start to end meets (only trigger, when
    // given). Mode 0x1 counts standing inside as entering, 0x2 as leaving.
    void QueryTriggers(const mVec3& start, const mVec3& end, unsigned int mode, const gcTrigger* trigger);
    // Re-tests the active entities against trigger after it was switched on or off.
    static void HandleTriggerActivation(const gcTrigger* trigger, bool on);

    // ---- Global lists ----
    static gcEntity* s_pActiveEntities[kMaxActiveEntities];
    static int s_nActiveEntities;
    static gcEntity* s_pFirstEntity;
    // The number of entities in the live ring, for checks; -1 when a link does not lead back.
    static int GetLiveCount();
    gcEntity* GetNextEntity() const { return m_pNextEntity; }

    // ---- Full-screen cinematics ----
    // A client: the host announced a full-screen cinematic; forget which host entities were heard of.
    static void OnFullscreenCinematicStarting();
    // A client: the host started it; its dynamic entities not heard of since the announcement go.
    static void OnFullscreenCinematicStarted();
    // Told when a full-screen cinematic has ended, after the peers were told: entities spawned
    // meanwhile stay only where their owner chain allows.
    static void OnFullscreenCinematicEnded();

    // ---- Ownership and replication over the network ----
    // The replicated blocks, by their record.
    enum eReplicationBlock : int
    {
        kStateBlock = 0,
        kMovementBlock,
        kTimersBlock,
        kVariablesBlock,
        kRelationshipsBlock,
        kCommonStateBlock,
        kSubGeomBlock,
        kSoundsBlock,
        kNumReplicationBlocks,
    };
    gcReplicationGroup& GetReplicationGroup(int block) { return m_replication[block]; }
    // Tells a newly connected peer of the dynamic entities, the player-driven entities it does not
    // own and the entities simulated everywhere.
    static void InitialNetUpdate(nwConnectionHandle connection);
    // Forgets what every entity's records hold of connection slot.
    static void ResetNetConnection(int slot);
    // The payload of the entity-state message for connection to.
    static void WriteStateMessage(cOutStream& out, const cHandle& entity, bool full, nwConnectionHandle to);
    // Reads an entity-state message that came from connection from and applies it when from may
    // change the entity; false when it is dropped or refused.
    static bool ReadStateMessage(cInStream& in, nwConnectionHandle from);
    // The payload of the spawn message: the entity's key and its template.
    static void WriteSpawnMessage(cOutStream& out, const cHandle& entity);
    // Reads a spawn message's entity key and template; false when cut short.
    static bool ReadSpawnMessage(cInStream& in, cHandle* entity, cHandle* tmpl);

private:
    // The blocks of Replicate, written or read (applied unless the visitor only checks them).
    void ReplicateBlocks(gcReplicationVisitor* visitor);
    void WriteVariables(cOutStream& out, bool forced) const;
    void ReadVariables(cInStream& in, bool forced, bool apply);
    void WriteRelationships(cOutStream& out, bool forced) const;
    void ReadRelationships(cInStream& in, bool forced, bool apply);
    void WriteState(cOutStream& out, bool network, bool forced) const;
    void ReadState(cInStream& in, bool network, bool forced, bool apply);
    void WriteSounds(cOutStream& out, bool forced) const;
    void ReadSounds(cInStream& in, bool forced, bool apply);
    void WriteTimers(cOutStream& out) const;
    void ReadTimers(cInStream& in, bool apply);
    void WriteSubGeoms(cOutStream& out) const;
    void ReadSubGeoms(cInStream& in, bool apply);
    void WriteCommonState(cOutStream& out) const;
    void ReadCommonState(cInStream& in, bool apply);
    void WriteMovementBlock(cOutStream& out, bool forced);
    void ReadMovementBlock(gcReplicationVisitor* visitor, cInStream& in, bool forced, bool apply);
    // Takes the entity off its parent's ring and model, then onto parent's at node (none: -1).
    void SetReplicatedParent(gcEntity* parent, int node);

    // The phases of Reset with a template: the model's skin and flags, sub-geometries and their controllers,
    // sound slots, variables and timers, the relationship overrides, controllers, the replication mode; then
    // with or without one, the related objects from the overrides.
    void ResetModel(const gcEntityTemplate& tmpl, bool overridden);
    void ResetSubGeoms(cMemPool* pool, const gcEntityTemplate& tmpl);
    void ResetSounds(cMemPool* pool, const gcEntityTemplate& tmpl);
    void ResetVariablesAndTimers(const gcEntityTemplate& tmpl);
    void ResetRelationships(const gcEntityTemplate& tmpl);
    void ResetControllers(cMemPool* pool, const gcEntityTemplate& tmpl);
    void ResetReplicationMode(const gcEntityTemplate& tmpl);
    void CollectRelatedObjects();

    // Appends the entity to the active-entity table unless it is listed or the table is full.
    void List();
    // Links child into the children ring, at its end.
    void LinkIntoChildren(gcEntity* child);
    // Whether entity is this one or hangs below it: attaching to it would close a loop.
    bool IsSelfOrAncestorOf(const gcEntity* entity) const;
    // Takes the entity out of its parent's children ring and clears its parent; the model is left.
    void UnlinkFromParent();
    // Collects the children ring into out (at most kMaxChildren); the count.
    int CollectChildren(gcEntity** out) const;
    // The frame time scaled by the common state's time scale, truncated to whole ticks.
    cTimeValue ScaleTime(cTimeValue dt) const;
    // Sends the entity's simulated-state message once (network play only).
    void SendSimulatedState();
    // Tells the peers that a dynamic entity is gone.
    void SendDestroyMessage();
    // Sets the model's world frame when it is stale or differs from frame.
    void ApplyFrame(const mOCS& frame);
    void LinkIntoRing();
    // Joins the live ring once; main thread only (AddToWorld and attachment).
    void JoinLiveRing();
    // Leaves the all-entities ring, the active-entity table and every attachment link; also when the
    // entity's memory goes with its pool.
    void LeaveLists();
    void UnlinkFromRing();
    // The removal pass.
    static void RemoveInactive();
    // The removal pass's work on an inactive entity out of the table: its geometry, parent model,
    // sounds and triggers let go; a destroyed dynamic one without parent is released (deleted).
    void LeavePlay();
    // The removal pass's walk of the ring for destroyed entities the full table could not hold.
    static void RemovePending();
    // Removal passes under way, one inside the other (a detach or a trigger of one runs script).
    static int s_nRemovalPasses;
    // Whether some entity may carry kFlagRemovalPending.
    static bool s_bRemovalPending;

    cHandle m_hTemplate;
    cHandleT<eGeomTemplate> m_geomTemplateOverride;
    gcStateRef m_stateMachines[2];
    cHandleT<eSkin> m_skin;
    unsigned int m_nFlags = 0;
    signed char m_nInitialPrimaryController = -1;
    signed char m_nSkinIndex = 0;
    signed char m_nMaterialSetIndex = 0;
    signed char m_nSurfaceSetIndex = 0;
    signed char m_nPreviousPrimaryController = -1;
    signed char m_nPrimaryController = -1;
    signed char m_nPendingPrimaryController = -1;
    signed char m_nPlayerIndex = -1;
    signed char m_nNetClientId = 0;
    short m_nParentNode = -1;
    unsigned int m_nDataWord = 0;
    cTimeValue m_elapsedActiveTime;
    cTimeValue m_fadeLevel;
    cTimeValue m_fadeDuration;
    eDynamicModel m_model;
    cBaseArrayT<eGeom*> m_subGeoms;
    cBaseArrayT<eSound*> m_sounds;
    cBaseArrayT<gcEntityController*> m_controllers;
    cBaseArrayT<gcPartialEntityController*> m_partialControllers;
    cBaseArrayT<gcSubGeomController*> m_subGeomControllers;
    gcEntityControllerCommonState* m_pCommonState = nullptr;
    cArray<cArray<float>> m_variables;
    cArray<cArray<cTimeValue>> m_timers;
    cHandleT<gcEntity> m_hOriginator;
    cArray<cArray<cHandle>> m_relationships;
    cArray<cHandle> m_relatedObjects;
    cBaseArrayT<gcMessageHandler*> m_messageHandlers;
    gcEntity* m_pParent = nullptr;
    gcEntity* m_pFirstChild = nullptr;
    gcEntity* m_pPrevSibling = nullptr;
    gcEntity* m_pNextSibling = nullptr;
    gcEntity* m_pNextEntity = nullptr;
    gcEntity* m_pPrevEntity = nullptr;
    // One per replicated block, in the order of eReplicationBlock.
    gcReplicationGroup m_replication[8];
    // Every entity that has been in a world or an attachment, so that one deleted out of order leaves
    // no link to it behind. Joined on the main thread only: placed entities are built on the loader's.
    gcEntity* m_pNextLive = nullptr;
    gcEntity* m_pPrevLive = nullptr;
    static gcEntity* s_pFirstLive;
};
