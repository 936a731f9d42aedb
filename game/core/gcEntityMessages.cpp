/*
 * Applies the entity messages of a network game to the entities of the running map, and writes the
 * entity states and acknowledgements that go out. Install hooks the handlers into the message
 * classes' static callbacks, so nothing arrives here before it has run. A handler checks the state
 * of the map, finds its entity by handle or by key, checks the sender where ownership matters and
 * then acts; on the authority some messages are also passed on to other machines. State updates
 * meet in ReceiveState, which shares SpawnReceived with the spawn message.
 */
#include "game/core/gcEntityMessages.h"

#include "core/objects/cManager.h"
#include "core/objects/cObjectKey.h"
#include "game/cinematic/gcStreamedCinematic.h"
#include "game/core/gcMapHandshake.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "engine/model/eDynamicModel.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/definitions/gcEnumeration.h"
#include "net/gcMsgAckEntityState.h"
#include "net/gcMsgAssignEntityControl.h"
#include "net/gcMsgAttachEntity.h"
#include "net/gcMsgEntityDestroy.h"
#include "net/gcMsgEntityMoveTo.h"
#include "net/gcMsgEntitySendMessage.h"
#include "net/gcMsgEntitySpawn.h"
#include "net/gcMsgUpdateEntityState.h"
#include "net/gcMsgUpdateEntityStateSimulated.h"
#include "net/gcNetGame.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"

namespace {

// The map runs its frames and no full-screen streamed cinematic holds the screen.
bool Running()
{
    return gcMapHandshake::IsMapRunning() && !gcStreamedCinematic::IsFullscreenInProgress();
}

// The gate for moves and script messages; the other receiving handlers test Running.
bool Ready()
{
    return gcMapHandshake::IsMapReady() && !gcStreamedCinematic::IsFullscreenInProgress();
}

gcEntity* EntityOf(const cHandle& handle)
{
    // Null both for a handle without an object and for an object of another class, so callers need
    // a single test.
    return dcast<gcEntity*>(handle.Get());
}

// Whether the state from start in reads whole for entity, taking nothing.
bool StateReadsWhole(gcEntity& entity, const gcEntityStateFields& msg, cInStream& in, int start,
                     nwConnectionHandle from)
{
    if (in.IsOverrun()) {
        return false;
    }
    // An earlier attempt may have moved the stream, so the state is read again from where it
    // began.
    in.SetPosition(start);
    gcReplicationVisitor visitor(gcReplicationVisitor::kModeUpdateRead);
    visitor.SetNetStream(&in, from, msg.m_bFull, true);
    return entity.ReadsWholeState(&visitor);
}

// An entry whose owner the wire named by key alone: kept only when that owner is an enumeration.
gcEntity::EntryRef EnumerationEntry(const gcMsgEntitySendMessage::EntryRef& entry)
{
    const cHandle& owner = entry.GetOwnerHandle();
    if (dcast<gcEnumeration*>(owner.Get()) == nullptr) {
        return gcEntity::EntryRef();
    }
    return gcEntity::EntryRef(cHandleT<gcEnumeration>(owner), entry.GetSubHandle());
}

} // namespace

void gcEntityMessages::Install(bool install)
{
    if (install) {
        // Cleared on install alone, so the counts of a finished session can still be read after
        // removal.
        s_counts = tCounts();
    }
    // The unary plus turns a captureless lambda into a plain function pointer, which gives the
    // conditional a type that nullptr converts to. The wrapper also drops the handler's return
    // value, which serves direct callers.
    gcMsgEntitySpawn::s_pReceived =
        install ? +[](const gcMsgEntitySpawn& msg, nwConnectionHandle from) { OnSpawn(msg, from); } : nullptr;
    gcMsgEntityDestroy::s_pReceived =
        install ? +[](const gcMsgEntityDestroy& msg, nwConnectionHandle from) { OnDestroy(msg, from); } : nullptr;
    gcMsgEntityMoveTo::s_pReceived =
        install ? +[](const gcMsgEntityMoveTo& msg, nwConnectionHandle from) { OnMoveTo(msg, from); } : nullptr;
    gcMsgAssignEntityControl::s_pReceived =
        install ? +[](const gcMsgAssignEntityControl& msg, nwConnectionHandle from) { OnAssignControl(msg, from); }
                : nullptr;
    gcMsgAttachEntity::s_pReceived =
        install ? +[](const gcMsgAttachEntity& msg, nwConnectionHandle from) { OnAttach(msg, from); } : nullptr;
    gcMsgEntitySendMessage::s_pReceived =
        install ? +[](const gcMsgEntitySendMessage& msg, nwConnectionHandle from) { OnSendMessage(msg, from); }
                : nullptr;
    gcEntityStateFields::s_pWriteState =
        install ? +[](const gcEntityStateFields& msg, bool ownerNeeded, cOutStream& out, nwConnectionHandle to) {
            const gcEntity* entity = EntityOf(msg.m_entity);
            // Refused before a byte is written. With ownerNeeded a negative client id is turned
            // down, while 0 passes.
            if (entity == nullptr || (ownerNeeded && entity->GetNetClientId() < 0)) {
                return false;
            }
            gcEntity::WriteStateMessage(out, msg.m_entity, msg.m_bFull, to);
            ++s_counts.statesWritten;
            return true;
        }
                : nullptr;
    gcMsgUpdateEntityState::s_pReceived = install ? +[](const gcMsgUpdateEntityState& msg, cInStream& in,
                                                        nwConnectionHandle from) { OnUpdateState(msg, in, from); }
                                                  : nullptr;
    gcMsgUpdateEntityStateSimulated::s_pReceived =
        install ? +[](const gcMsgUpdateEntityStateSimulated& msg, cInStream& in,
                      nwConnectionHandle from) { OnUpdateStateSimulated(msg, in, from); }
                : nullptr;
    gcMsgAckEntityState::s_pWriteState = install ? &WriteAck : nullptr;
    gcMsgAckEntityState::s_pReceived =
        install ? +[](const gcMsgAckEntityState& msg, cInStream& in, nwConnectionHandle from) { OnAck(msg, in, from); }
                : nullptr;
}

gcEntity* gcEntityMessages::Find(unsigned int key)
{
    // Key 0 stands for no entity. A key held by another kind of object also gives null, so code
    // that must know whether a key is taken asks cManager itself.
    return key != 0 ? dcast<gcEntity*>(cManager::Find(cObjectKey(key))) : nullptr;
}

bool gcEntityMessages::FromOwner(const gcEntity& entity, nwConnectionHandle from)
{
    // A client id is the low byte of the connection handle plus one: low byte 2 means id 3. Id 0
    // therefore matches no connection, and handle 0 is refused first because it would otherwise
    // pass as id 1.
    return from != 0 && entity.GetNetClientId() == static_cast<int>(from & 0xFFu) + 1;
}

gcEntity* gcEntityMessages::SpawnReceived(const cObject* tmpl, unsigned int key, nwConnectionHandle from,
                                          gcReplicationVisitor* state)
{
    auto* entityTemplate = dcast<gcEntityTemplate*>(const_cast<cObject*>(tmpl));
    if (entityTemplate == nullptr || key == 0) {
        return nullptr;
    }
    // Uses the same formula as FromOwner, so later states and destroys from this connection are
    // accepted. On a client the owner is 0 whatever the sender.
    const int owner = gcMapHandshake::IsClient() ? 0 : static_cast<int>(from & 0xFFu) + 1;
    // The key becomes the first half of the GUID, the identity under which later messages look the
    // entity up.
    gcEntity* entity = entityTemplate->BuildDynamicInstance(cGUID(key, 0), -1, owner, cHandleT<eGeomTemplate>());
    if (entity == nullptr) {
        return nullptr;
    }
    // Built but not yet known: a state it cannot read whole leaves no trace of it.
    if (state != nullptr && !entity->ReadsWholeState(state)) {
        gcEntityTemplate::FreeDynamicInstance(entity);
        return nullptr;
    }
    if (!gcEntityTemplate::PublishDynamicInstance(entity)) {
        return nullptr;
    }
    ++s_counts.spawns;
    return entity;
}

gcEntity* gcEntityMessages::OnSpawn(const gcMsgEntitySpawn& msg, nwConnectionHandle from)
{
    if (!Running()) {
        return nullptr;
    }
    // Looks for any holder of the key, not just an entity; when the holder is something else, Find
    // returns null and nothing is spawned.
    if (cManager::Find(cObjectKey(msg.m_nKey)) != nullptr) {
        // One key, one entity: a second announcement finds the first.
        return Find(msg.m_nKey);
    }
    return SpawnReceived(msg.m_template.Get(), msg.m_nKey, from);
}

bool gcEntityMessages::OnDestroy(const gcMsgEntityDestroy& msg, nwConnectionHandle from)
{
    if (!Running()) {
        return false;
    }
    gcEntity* entity = Find(msg.m_nKey);
    if (gcMapHandshake::IsAuthority()) {
        // An entity unknown here counts as replicated, since other machines may still have it: the
        // message is passed on although there is nothing to destroy locally.
        const bool replicated = entity == nullptr || (entity->GetFlags() & gcEntity::kFlagLocalOnly) == 0;
        // Only the owner's connection may take down an entity that exists here.
        if (entity != nullptr && !FromOwner(*entity, from)) {
            return false;
        }
        // Passed on before the local checks below, so the other machines hear of it even when this
        // one then leaves its entity alone.
        if (replicated) {
            gcNetGame::SendToAll(nwConnection::kReliable, msg, 1, from);
        }
        if (entity == nullptr || !replicated) {
            return false;
        }
    }
    // The destroyed flag keeps a repeated message from destroying and counting the entity twice;
    // an entity controlled here is not taken down from outside.
    if (entity == nullptr || !entity->HasFlags(cObject::kFlagLoaded) || entity->GetEntityTemplate() == nullptr ||
        entity->IsLocallyControlled() || (entity->GetFlags() & gcEntity::kFlagDestroyed) != 0) {
        return false;
    }
    entity->Destroy(0);
    ++s_counts.destroys;
    return true;
}

bool gcEntityMessages::OnMoveTo(const gcMsgEntityMoveTo& msg, nwConnectionHandle from)
{
    gcEntity* entity = Ready() ? EntityOf(msg.m_entity) : nullptr;
    if (entity == nullptr) {
        return false;
    }
    // Only the machine that controls the entity moves it. Elsewhere the message changes nothing
    // locally, yet the result is still true, because it reports that the entity was found.
    if (msg.m_nKind == gcMsgEntityMoveTo::kSnap && entity->IsLocallyControlled()) {
        entity->SnapTo(msg.m_frame, true);
    } else if (msg.m_nKind == gcMsgEntityMoveTo::kLerp && entity->IsLocallyControlled()) {
        if (const gcEntity* target = EntityOf(msg.m_target)) {
            entity->LerpTo(target, msg.m_nNode, msg.m_duration, msg.m_bPositionOnly);
        }
    }
    // The authority passes the move on whether or not it applied it, even when a lerp target is
    // missing here.
    if (gcMapHandshake::IsAuthority()) {
        entity->Deliver(msg, from);
    }
    return true;
}

bool gcEntityMessages::OnAssignControl(const gcMsgAssignEntityControl& msg, nwConnectionHandle from)
{
    gcEntity* entity = Running() ? EntityOf(msg.m_entity) : nullptr;
    // Only a server hands out control, and only to a machine that can take it.
    if (entity == nullptr || !gcMapHandshake::FromServer(from) || !gcEntity::IsOwnerHeld(msg.m_nOwner)) {
        return false;
    }
    // The new id is what FromOwner compares, so this also changes whose states and destroys the
    // host accepts for the entity.
    entity->SetNetClientId(msg.m_nOwner, 0);
    return true;
}

bool gcEntityMessages::OnAttach(const gcMsgAttachEntity& msg, nwConnectionHandle)
{
    gcEntity* child = Running() ? EntityOf(msg.m_child) : nullptr;
    // Looked up only when the child exists, so the one null test below covers both.
    gcEntity* parent = child != nullptr ? EntityOf(msg.m_parent) : nullptr;
    if (parent == nullptr) {
        return false;
    }
    // A node the parent's model does not have is its root; attaching to itself or a descendant is refused
    // by the attachment itself.
    const int node = msg.m_nNode >= 0 && msg.m_nNode < parent->GetModel().m_nodeMatrices.GetSize() ? msg.m_nNode : -1;
    child->AttachToParent(parent, node, msg.m_bActivate);
    // The attachment reports no result here, so success is read back from the parent the child now
    // has.
    return child->GetParent() == parent;
}

bool gcEntityMessages::OnSendMessage(const gcMsgEntitySendMessage& msg, nwConnectionHandle from)
{
    gcEntity* entity = Ready() ? EntityOf(msg.m_entity) : nullptr;
    if (entity == nullptr) {
        return false;
    }
    // Passed on before the local Send, so the other machines get the message whatever handling it
    // does to the entity here.
    if (gcMapHandshake::IsAuthority()) {
        entity->Deliver(msg, from);
    }
    // The receiving frame: the wire's arguments and enumeration values, every other number 0.
    gcEventStackData data;
    for (int i = 0; i < gcEventStackData::kNumArgs; ++i) {
        data.fArg[i] = msg.m_fArgs[i];
    }
    for (int i = 0; i < gcEventStackData::kNumEnumParams; ++i) {
        data.enumParams[i] = EnumerationEntry(msg.m_enumParams[i]);
    }
    gcEventParams params;
    for (int i = 0; i < gcEventParams::kNumObjects; ++i) {
        params.pObject[i] = msg.m_paramObjects[i].Get();
    }
    // A local copy, because msg is const and pTransform points at a frame that can be changed.
    mOCS frame = msg.m_transform;
    params.pTransform = msg.m_bHasTransform ? &frame : nullptr;
    char16_t text[gcEventParams::kTextSize];
    for (int i = 0; i < gcEventParams::kTextSize; ++i) {
        text[i] = msg.m_text[i];
    }
    // Text that fills the whole buffer loses its last character to the terminator, so readers
    // always find an end.
    text[gcEventParams::kTextSize - 1] = 0;
    params.pText = text;
    const int machines = msg.m_nStateMachine;
    // The transform and text in params point at locals of this function, so a receiver that needs
    // them after Send returns must copy them.
    entity->Send(true, static_cast<gcEntity::gcDesiredStateMachine>(machines), EnumerationEntry(msg.m_message), params,
                 data);
    return true;
}

gcEntity* gcEntityMessages::OnUpdateState(const gcEntityStateFields& msg, cInStream& in, nwConnectionHandle from)
{
    return Running() ? ReceiveState(msg, in, from) : nullptr;
}

gcEntity* gcEntityMessages::OnUpdateStateSimulated(const gcMsgUpdateEntityStateSimulated& msg, cInStream& in,
                                                   nwConnectionHandle from)
{
    // Saved before OnUpdateState consumes the stream, so the state can be read a second time
    // below.
    const int start = in.GetPosition();
    gcEntity* taken = OnUpdateState(msg, in, from);
    // Every machine simulates such an entity itself, the host too, so it passes the state on even when it
    // keeps its own; but a state cut short is passed on by no one.
    gcEntity* entity = Running() && gcMapHandshake::IsAuthority() ? Find(msg.m_nKey) : nullptr;
    // A state that was taken has already been read whole; the second reading is needed only when
    // this machine kept its own.
    if (entity != nullptr && (taken != nullptr || StateReadsWhole(*entity, msg, in, start, from))) {
        // The message is built anew from the entity's handle; the received one is not forwarded.
        gcNetGame::SendToAll(nwConnection::kUnreliable, gcMsgUpdateEntityStateSimulated(entity->GetHandle(), true), 1,
                             from);
    }
    return taken;
}

bool gcEntityMessages::WriteAck(const gcMsgAckEntityState& msg, cOutStream& out, nwConnectionHandle to)
{
    gcEntity* entity = EntityOf(msg.m_entity);
    if (entity == nullptr) {
        return false;
    }
    // The order is the wire format: key, half flag, dynamic flag, template for a dynamic entity,
    // then the replicated state. The reading side must take them in the same order.
    cObjectKey(entity->GetGUID()).Write(out);
    gcMsgFields::WriteBool(out, msg.m_bHalf);
    const bool dynamic = (entity->GetFlags() & gcEntity::kFlagDynamic) != 0;
    gcMsgFields::WriteBool(out, dynamic);
    if (dynamic) {
        cHandle(entity->GetTemplate()).Write(out);
    }
    gcReplicationVisitor visitor(gcReplicationVisitor::kModeAckWrite);
    visitor.SetNetStream(&out, to, false, msg.m_bHalf);
    entity->Replicate(&visitor);
    return true;
}

bool gcEntityMessages::OnAck(const gcMsgAckEntityState& msg, cInStream& in, nwConnectionHandle from)
{
    if (!Running()) {
        return false;
    }
    gcEntity* entity = Find(msg.m_nKey);
    if (entity == nullptr) {
        // The peer holds an entity this machine no longer has.
        if (nwConnection* peer = gcMapHandshake::LiveConnection(from)) {
            // Tells the peer to drop its copy, sent reliably; without a live connection nothing is
            // sent.
            peer->Send(nwConnection::kReliable, gcMsgEntityDestroy(msg.m_nKey), 1);
        }
        return false;
    }
    // A different template under the same key means the two machines hold different entities, so
    // the acknowledgement says nothing about this one.
    if (entity->GetEntityTemplate() == nullptr || (msg.m_bDynamic && msg.m_template.Get() != entity->GetTemplate())) {
        return false;
    }
    return gcReplicationVisitor::ReadNetState(*entity, gcReplicationVisitor::kModeAckRead, in, from, false,
                                              msg.m_bHalf);
}

gcEntity* gcEntityMessages::ReceiveState(const gcEntityStateFields& msg, cInStream& in, nwConnectionHandle from)
{
    // Read once, so the tests below agree on whether this machine is a client.
    const unsigned int net = gcNetGame::s_nFlags;
    const nwSocket* socket = nwSocket::GetSocket(nwNetwork::GetGameSocket());
    if ((net & gcNetGame::kFlagActive) == 0 || socket == nullptr || socket->GetConnection(from) == nullptr) {
        return nullptr;
    }
    const bool client = (net & gcNetGame::kFlagClient) != 0;
    // A client takes state from the host alone.
    if (client && from != gcNetGame::s_hClientConnection) {
        return nullptr;
    }
    // The same visitor serves the trial reading in SpawnReceived and the real one at the end.
    gcReplicationVisitor visitor(gcReplicationVisitor::kModeUpdateRead);
    visitor.SetNetStream(&in, from, msg.m_bFull, true);
    // The key may be held by something that is no entity (a template, a region), or by an entity still
    // without its template data: neither takes the state, and no second object is made beside it.
    const cObject* holder = msg.m_nKey != 0 ? cManager::Find(cObjectKey(msg.m_nKey)) : nullptr;
    gcEntity* e = dcast<gcEntity*>(const_cast<cObject*>(holder));
    // An entity that is not loaded yet gets past this test even without a template; the template
    // test after the spawn stops it.
    if (holder != nullptr &&
        (e == nullptr || (e->HasFlags(cObject::kFlagLoaded) && e->GetEntityTemplate() == nullptr))) {
        return nullptr;
    }
    if (e != nullptr) {
        // The host keeps its own state for what it controls. A client has no such test and takes
        // the host's state even for an entity it controls.
        if (!client && e->IsLocallyControlled()) {
            return nullptr;
        }
        if (msg.m_bDynamic && msg.m_template.Get() != e->GetTemplate()) {
            return nullptr;
        }
        // The host takes an entity's state from its owner's connection only.
        if (!client && ((e->GetFlags() & gcEntity::kFlagLocalOnly) != 0 || !FromOwner(*e, from))) {
            return nullptr;
        }
    } else if (msg.m_bDynamic) {
        // Made only when its state reads whole: a state cut short spawns nothing.
        e = SpawnReceived(msg.m_template.Get(), msg.m_nKey, from, &visitor);
    }
    // Also ends the case of an unknown key without the dynamic flag: such an entity is never made
    // from a state, only updated.
    if (e == nullptr || e->GetEntityTemplate() == nullptr) {
        return nullptr;
    }
    // A state that fails here sets no flag and is not counted, and the caller sees null as if
    // nothing had arrived.
    if (!visitor.ReadWhole([&] { e->Replicate(&visitor); })) {
        return nullptr;
    }
    // Only a full state proves the host still has the entity (the full-screen cinematic hooks ask).
    if (msg.m_bFull) {
        e->SetFlagsOnOff(gcEntity::kFlagStateReplicated, 0);
    }
    ++s_counts.statesApplied;
    return e;
}
