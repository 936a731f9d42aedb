// Ownership and the entity's replicated state: who controls an entity, how ownership passes, the
// blocks an entity writes for peers and save captures, and what a newly connected peer is told.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "engine/model/eDynamicModel.h"
#include "engine/platform/audio/eSoundData.h"
#include "engine/render/material/eSkin.h"
#include "core/objects/cObjectKey.h"
#include "game/core/gcEntityMessages.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/templates/gcEntitySoundConfig.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/partial/gcPartialEntityController.h"
#include "game/entity/subgeom/gcSubGeomController.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/definitions/gcNamedSet.h"
#include "net/gcMsgEntitySpawn.h"
#include "net/gcMsgUpdateEntityState.h"
#include "net/gcMsgUpdateEntityStateSimulated.h"
#include "net/network/nwNetwork.h"
#include "net/socket/nwSocket.h"

#include <algorithm>

namespace {

// How many update counts pass between two sends of the variables and relationships.
constexpr int kActiveInterval = 25;
// Inactive entities offer their variables and relationships half as often as active ones;
// ReplicateBlocks picks between the two intervals with IsActive().
constexpr int kInactiveInterval = 50;
// A playing sound is restarted only when the local one runs further ahead than this.
constexpr int kSoundRestartTicks = 120;
// A sound told to stop is left to finish when no more than this remains of it.
constexpr int kSoundFinishTicks = 300;
// Floor for a received scale. ReadState compares with "greater than", so zero, a negative value
// and a NaN all end up here, and the model is never given a zero scale.
constexpr float kMinScale = 0.00001f;
// Widths of the signed fields of the state and movement blocks.
constexpr int kOwnerBits = 4;
// Four signed bits hold -8 to 7. The pending index travels one higher than it is, so 6 is the
// largest pending index that gets through.
constexpr int kControllerBits = 4;
// Holds -128 to 127. An attachment to node 200 therefore goes as -1 instead of naming some other
// node.
constexpr int kNodeBits = 8;
constexpr int kMaterialSetBits = 6;
constexpr int kSurfaceSetBits = 4;
constexpr int kFadeBits = 16;
// The largest positive value of the signed 16-bit field: (1 << 15) - 1 = 32767. A fade of 40000 is
// sent as 32767; its plain low bits would read back as a negative number.
constexpr int kMaxFade = (1 << (kFadeBits - 1)) - 1;
// With four bits the bound is 8, so kMaxClients may be 7 at the most. The id kMaxClients itself is
// a legal owner, which is why the comparison is strict.
static_assert(gcNetGame::kMaxClients < (1 << (kOwnerBits - 1)), "every client id fits the owner field");

void PutBit(cOutStream& out, bool bit)
{
    out.Write(bit ? 1u : 0u, 1, false);
}

// Counterpart of the signed writes below. The width has to be the constant the writer used, as
// nothing in the stream marks where a field ends.
int ReadInt(cInStream& in, int bits)
{
    int value = 0;
    in.Read(value, bits, true);
    return value;
}

// All three conditions count: a machine outside an active session is not a host, even if its
// server flag is set.
bool IsHost()
{
    const unsigned int net = gcNetGame::s_nFlags;
    return (net & gcNetGame::kFlagActive) != 0 && (net & gcNetGame::kFlagClient) == 0 &&
           (net & gcNetGame::kFlagServer) != 0;
}

nwSocket* GameSocket()
{
    return nwSocket::GetSocket(nwNetwork::GetGameSocket());
}

// Whether a set of an enumeration takes part in the block: it resolves, matches the entity's row
// and, unless forced, has replicated entries.
const gcEnumeration* ReplicatedSet(const cHandleT<gcEnumeration>& key, int rowSize, bool forced)
{
    // Writer and reader both come through here with the same arguments. No bit in the stream says
    // that a row was left out, so both sides must reach the same answer or every later field is
    // read from the wrong place.
    const gcEnumeration* enumeration = key.Get();
    if (enumeration == nullptr || enumeration->GetSize() != rowSize) {
        return nullptr;
    }
    // A forced pass takes sets without replicated entries as well, since it carries the whole row
    // and not just the entries peers follow.
    return forced || enumeration->HasReplicatedEntries() ? enumeration : nullptr;
}

} // namespace

// ---- Ownership ----

void gcEntity::SetNetClientId(int id, nwConnectionHandle connection)
{
    // The owner changes here even when nothing is sent. AttachToParent relies on that: it first
    // passes connection 0 to change the id quietly, detaches, then calls again with the real
    // connection to tell the new owner.
    m_nNetClientId = static_cast<signed char>(id);
    if ((gcNetGame::s_nFlags & gcNetGame::kFlagBufferedSends) == 0 && connection != 0) {
        if (nwSocket* socket = GameSocket()) {
            if (nwConnection* c = socket->GetConnection(connection)) {
                c->Send(nwConnection::kReliable, gcMsgUpdateEntityState(GetHandle(), true), 1);
            }
        }
    }
    // Children are gathered before the recursion and checked again one by one, so a child that has
    // left this entity in the meantime keeps its own owner. The whole subtree ends up with the
    // same id.
    gcEntity* children[kMaxChildren];
    const int n = CollectChildren(children);
    for (int i = 0; i < n; ++i) {
        if (children[i]->m_pParent == this) {
            children[i]->SetNetClientId(id, connection);
        }
    }
}

// Tells whether an owner id may be accepted. Id 0 is the host and always passes. On the host, id n
// belongs to connection slot n - 1, so id 3 is accepted only while slot 2 has a live connection.
bool gcEntity::IsOwnerHeld(int id)
{
    if (id == 0) {
        return true;
    }
    if (!IsHost()) {
        // A client takes its host's word on owners, but never one no machine could be.
        return id > 0 && id <= gcNetGame::kMaxClients;
    }
    const nwSocket* socket = GameSocket();
    return id > 0 && socket != nullptr && id <= socket->GetMaxConnections() &&
           gcNetGame::LiveConnection(socket->GetConnection(id - 1)) != nullptr;
}

// Gives everything owned by the id to owner 0. The field is written directly, not through
// SetNetClientId, so no message goes out, and children need no recursion because the loop meets
// them in the ring as entities of their own.
void gcEntity::HandBack(int id)
{
    if (gcEntity* first = s_pFirstEntity) {
        gcEntity* e = first;
        do {
            if (e->m_nNetClientId == id) {
                e->m_nNetClientId = 0;
            }
            e = e->m_pNextEntity;
        } while (e != first && e != nullptr);
    }
}

// ---- Replicate ----

void gcEntity::Replicate(gcReplicationVisitor* visitor)
{
    // The block functions use the template without checking it, so this test is what protects
    // them. ReadsWholeState makes the same test before it reaches ReplicateBlocks.
    if (visitor == nullptr || GetEntityTemplate() == nullptr) {
        return;
    }
    // An entity outside a world takes no part in network traffic, while a save capture still
    // covers it.
    if (visitor->IsNetworkMode() && m_model.m_pWorld == nullptr) {
        return;
    }
    // A peer's state that is cut short or that this entity cannot take is refused whole, and the entity
    // keeps the state it has.
    visitor->ReadWhole([&] { ReplicateBlocks(visitor); });
}

// Answers whether the state in the stream can be taken in full. Without a template the answer is
// true, because Replicate would read nothing for such an entity. A null visitor gives false.
bool gcEntity::ReadsWholeState(gcReplicationVisitor* visitor)
{
    return visitor != nullptr &&
           (GetEntityTemplate() == nullptr || visitor->ReadsWhole([&] { ReplicateBlocks(visitor); }));
}

// The single description of the state's layout, used for writing and reading alike. The order of
// the blocks, and the conditions under which one is left out, are part of the format: a change on
// one side only shifts everything that follows.
void gcEntity::ReplicateBlocks(gcReplicationVisitor* visitor)
{
    const bool writing = (visitor->m_nMode & gcReplicationVisitor::kWrite) != 0;
    const bool reading = (visitor->m_nMode & gcReplicationVisitor::kRead) != 0;
    // Leaving before the event counter is lowered keeps it balanced. Past this point the function
    // must run through to the matching increment at its end.
    if (!writing && !reading) {
        return;
    }
    const bool forced = visitor->m_bForce;
    const bool network = visitor->IsNetworkMode();
    // On a dry run the readers take exactly the same bits but keep the results in locals, so the
    // stream advances as usual and the entity stays untouched.
    const bool apply = !visitor->m_bDryRun;
    const int interval = IsActive() ? kActiveInterval : kInactiveInterval;

    // Replicated state arrives as facts, not as script-visible events.
    --gcEvent::s_nEnableEvents;

    // One block: opened, its content written or read, closed.
    auto block = [&](int index, int every, auto&& write, auto&& read) {
        // Each block has its own record in m_replication, so the visitor can decide for each one
        // separately whether it goes out.
        gcReplicationGroup* record = &m_replication[index];
        if (writing) {
            // A null stream means the block is not written this time. EndWrite then must not run,
            // whereas the reading side calls EndRead whether or not BeginRead found content.
            if (cOutStream* out = visitor->BeginWrite(record, every)) {
                write(*out);
                visitor->EndWrite();
            }
        } else {
            if (cInStream* in = visitor->BeginRead(record)) {
                read(*in);
            }
            visitor->EndRead();
        }
    };

    block(
        kVariablesBlock, interval, [&](cOutStream& out) { WriteVariables(out, forced); },
        [&](cInStream& in) { ReadVariables(in, forced, apply); });
    block(
        kRelationshipsBlock, interval, [&](cOutStream& out) { WriteRelationships(out, forced); },
        [&](cInStream& in) { ReadRelationships(in, forced, apply); });
    // Timers, like the common state further down, travel only in a forced pass. Both sides must
    // therefore agree on m_bForce before the first block.
    if (forced) {
        block(
            kTimersBlock, 1, [&](cOutStream& out) { WriteTimers(out); }, [&](cInStream& in) { ReadTimers(in, apply); });
    }
    block(
        kStateBlock, 1, [&](cOutStream& out) { WriteState(out, network, forced); },
        [&](cInStream& in) { ReadState(in, network, forced, apply); });

    // Controllers follow the state block, so when a record is applied they read theirs with the
    // parent and primary controller already in place. Empty slots write nothing, and the receiver
    // must have the same slots filled.
    for (int i = 0; i < m_subGeomControllers.GetSize(); ++i) {
        if (m_subGeomControllers[i] != nullptr) {
            m_subGeomControllers[i]->Replicate(visitor);
        }
    }
    for (int i = 0; i < m_controllers.GetSize(); ++i) {
        if (m_controllers[i] != nullptr) {
            m_controllers[i]->Replicate(visitor);
        }
    }
    for (int i = 0; i < m_partialControllers.GetSize(); ++i) {
        if (m_partialControllers[i] != nullptr) {
            m_partialControllers[i]->Replicate(visitor);
        }
    }

    block(
        kSubGeomBlock, 1, [&](cOutStream& out) { WriteSubGeoms(out); },
        [&](cInStream& in) { ReadSubGeoms(in, apply); });
    block(
        kSoundsBlock, 1, [&](cOutStream& out) { WriteSounds(out, forced); },
        [&](cInStream& in) { ReadSounds(in, forced, apply); });
    // WriteCommonState and ReadCommonState use m_pCommonState unchecked; this condition is their
    // guard.
    if (m_pCommonState != nullptr && forced) {
        block(
            kCommonStateBlock, 1, [&](cOutStream& out) { WriteCommonState(out); },
            [&](cInStream& in) { ReadCommonState(in, apply); });
    }
    // Movement comes last because ReadState may change the parent and the primary controller, and
    // the frame applied here has to be the final word on where the entity stands.
    block(
        kMovementBlock, 1, [&](cOutStream& out) { WriteMovementBlock(out, forced); },
        [&](cInStream& in) { ReadMovementBlock(visitor, in, forced, apply); });

    ++gcEvent::s_nEnableEvents;
}

// ---- Timers, sub-geometries and the controllers' common state ----

void gcEntity::WriteTimers(cOutStream& out) const
{
    // No row or element counts are written. The reader walks its own m_timers, which must have the
    // same shape.
    for (int i = 0; i < m_timers.GetSize(); ++i) {
        for (int j = 0; j < m_timers[i].GetSize(); ++j) {
            m_timers[i][j].Write(out);
        }
    }
}

void gcEntity::ReadTimers(cInStream& in, bool apply)
{
    for (int i = 0; i < m_timers.GetSize(); ++i) {
        for (int j = 0; j < m_timers[i].GetSize(); ++j) {
            cTimeValue t;
            t.Read(in);
            if (apply) {
                m_timers[i][j] = t;
            }
        }
    }
}

// One bit a present sub-geometry: whether it is attached.
void gcEntity::WriteSubGeoms(cOutStream& out) const
{
    for (int i = 0; i < m_subGeoms.GetSize(); ++i) {
        if (const auto* geom = dcast<const eDynamicGeom*>(m_subGeoms[i])) {
            PutBit(out, geom->GetParent() != nullptr);
        } else if (m_subGeoms[i] != nullptr) {
            // Geometry that is not dynamic has no parent to report but still uses up a bit, since
            // the reader skips null slots only and expects one bit for every other slot.
            PutBit(out, false);
        }
    }
}

void gcEntity::ReadSubGeoms(cInStream& in, bool apply)
{
    for (int i = 0; i < m_subGeoms.GetSize(); ++i) {
        if (m_subGeoms[i] == nullptr) {
            continue;
        }
        // The bit is taken before the dry-run test; skipping it there would shift every later slot
        // by one.
        const bool attached = in.ReadBit();
        if (!apply) {
            continue;
        }
        if (attached) {
            AttachSubGeom(i);
        } else {
            m_subGeoms[i]->SetGeomFlagsOnOff(0, 0x3);
            if (auto* geom = dcast<eDynamicGeom*>(m_subGeoms[i])) {
                geom->Detach();
            }
        }
    }
}

void gcEntity::WriteCommonState(cOutStream& out) const
{
    const gcEntityControllerCommonState* common = m_pCommonState;
    // Just the low ten flag bits are kept. ReadCommonState assigns the whole word, so after a
    // restore the bits above them are clear.
    out.Write(common->m_nFlags & 0x3FFu, 10, true);
    common->m_pathController.Write(out);
    common->m_currentNavMeshPos.Write(out);
    common->m_queriedNavMeshPos.Write(out);
    out.Write(common->m_fSpare, 8, 10, true);
    out.Write(common->m_fPathLookAheadTime, 3, 10, true);
}

void gcEntity::ReadCommonState(cInStream& in, bool apply)
{
    unsigned int flags = 0;
    in.Read(flags, 10, true);
    // The path and both mesh positions are read into temporaries, so a dry run can walk over them
    // without disturbing a path in use.
    ePathController path;
    path.Read(in);
    eNavMeshPos current;
    current.Read(in);
    eNavMeshPos queried;
    queried.Read(in);
    float spare = 0.0f;
    float lookAhead = 0.0f;
    in.Read(spare, 8, 10, true);
    in.Read(lookAhead, 3, 10, true);
    if (apply) {
        gcEntityControllerCommonState* common = m_pCommonState;
        // The goal frame is not in the record: a restored move to a frame ends rather than heading for a
        // stale goal.
        common->m_nFlags = flags & ~gcEntityControllerCommonState::kTimedMoveToFrame;
        common->m_pathController = path;
        common->m_currentNavMeshPos = current;
        common->m_queriedNavMeshPos = queried;
        common->m_fSpare = spare;
        common->m_fPathLookAheadTime = lookAhead;
    }
}

// ---- Variables and relationships ----

void gcEntity::WriteVariables(cOutStream& out, bool forced) const
{
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    // When the rows do not match the template nothing is written. ReadVariables makes the same
    // test and reads nothing, which keeps the two in step.
    if (tmpl->m_variables.GetSize() != m_variables.GetSize()) {
        return;
    }
    for (int i = 0; i < m_variables.GetSize(); ++i) {
        const gcFloatSet* defaults = tmpl->m_variables[i];
        const cArray<float>& values = m_variables[i];
        const gcEnumeration* e =
            defaults != nullptr ? ReplicatedSet(defaults->hEnumeration, values.GetSize(), forced) : nullptr;
        // A set that takes no part leaves e null, and the loop then ends before its first step.
        for (int j = 0; e != nullptr && j < values.GetSize(); ++j) {
            if (!forced && !e->IsEntryReplicated(j)) {
                continue;
            }
            // Values are sent relative to the template's default, or to 0 where the template lists
            // none. With a default of 100, a value of 100 costs one clear bit, while 80 costs a
            // set bit and the number itself.
            const float base = j < defaults->values.GetSize() ? defaults->values[j] : 0.0f;
            const bool differs = values[j] != base;
            PutBit(out, differs);
            if (differs) {
                out.Write(values[j], 17, 11, true);
            }
        }
    }
}

void gcEntity::ReadVariables(cInStream& in, bool forced, bool apply)
{
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    if (tmpl->m_variables.GetSize() != m_variables.GetSize()) {
        return;
    }
    for (int i = 0; i < m_variables.GetSize(); ++i) {
        const gcFloatSet* defaults = tmpl->m_variables[i];
        cArray<float>& values = m_variables[i];
        const gcEnumeration* e =
            defaults != nullptr ? ReplicatedSet(defaults->hEnumeration, values.GetSize(), forced) : nullptr;
        for (int j = 0; e != nullptr && j < values.GetSize(); ++j) {
            if (!forced && !e->IsEntryReplicated(j)) {
                continue;
            }
            // A clear bit means "equal to the default", not "unchanged". If this machine holds 80
            // and the default is 100, a clear bit puts 100 back.
            float value = j < defaults->values.GetSize() ? defaults->values[j] : 0.0f;
            if (in.ReadBit()) {
                in.Read(value, 17, 11, true);
            }
            if (apply) {
                values[j] = value;
            }
        }
    }
}

void gcEntity::WriteRelationships(cOutStream& out, bool forced) const
{
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    if (tmpl->m_relationshipSetKeys.GetSize() != m_relationships.GetSize()) {
        return;
    }
    for (int i = 0; i < m_relationships.GetSize(); ++i) {
        const cArray<cHandle>& row = m_relationships[i];
        // The same selection as for variables, but there is no default to compare with, so each
        // chosen entry goes as a full handle.
        const gcEnumeration* e = ReplicatedSet(tmpl->m_relationshipSetKeys[i], row.GetSize(), forced);
        for (int j = 0; e != nullptr && j < row.GetSize(); ++j) {
            if (forced || e->IsEntryReplicated(j)) {
                row[j].Write(out);
            }
        }
    }
}

void gcEntity::ReadRelationships(cInStream& in, bool forced, bool apply)
{
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    if (tmpl->m_relationshipSetKeys.GetSize() != m_relationships.GetSize()) {
        return;
    }
    for (int i = 0; i < m_relationships.GetSize(); ++i) {
        cArray<cHandle>& row = m_relationships[i];
        const gcEnumeration* e = ReplicatedSet(tmpl->m_relationshipSetKeys[i], row.GetSize(), forced);
        for (int j = 0; e != nullptr && j < row.GetSize(); ++j) {
            if (forced || e->IsEntryReplicated(j)) {
                // Read even on a dry run, then stored as a handle without being resolved, so it
                // does not matter here whether the object exists yet.
                cHandle object;
                object.Read(in);
                if (apply) {
                    row[j] = object;
                }
            }
        }
    }
}

// ---- State ----

void gcEntity::WriteState(cOutStream& out, bool network, bool forced) const
{
    // ReadState takes these four bits in this same order: active, activation requested, destroyed,
    // first update pending.
    for (unsigned int flag : {kFlagActive, kFlagActivationRequested, kFlagDestroyed, kFlagFirstUpdatePending}) {
        PutBit(out, (m_nFlags & flag) != 0);
    }
    m_hOriginator.Write(out);
    // Every index goes as none (-1) when its field cannot hold it: its low bits would name another.
    if (network && forced) {
        // The owner goes only in a full network state; a save capture has no owner field at all.
        out.WriteSignedOrNone(m_nNetClientId, kOwnerBits, true);
    }
    if (forced) {
        m_elapsedActiveTime.Write(out);
    }
    out.WriteSignedOrNone(m_nPrimaryController, kControllerBits, true);
    // Shifted by one so that "none pending" goes as 0. An index of 3 goes as 4 and comes back as
    // 3. An index of 7 becomes 8, does not fit, goes as -1 and comes back as -2, which ReadState
    // ignores like any negative index.
    out.WriteSignedOrNone(m_nPendingPrimaryController + 1, kControllerBits, true);
    PutBit(out, m_pParent != nullptr);
    if (m_pParent != nullptr) {
        cHandle(m_pParent).Write(out);
        out.WriteSignedOrNone(m_nParentNode, kNodeBits, true);
    }
    const bool skinned = m_model.m_skin.Get() != nullptr;
    PutBit(out, skinned);
    if (skinned) {
        m_model.m_skin.Write(out);
        out.WriteSignedOrNone(m_model.GetMaterialSetIndex(), kMaterialSetBits, true);
        out.WriteSignedOrNone(m_model.GetSurfaceSetIndex(), kSurfaceSetBits, true);
    }
    // Three geometry flag bits decide whether a scale is sent at all; with none of them set, a
    // single clear bit stands for flags and scale together.
    const unsigned int scaleBits = m_model.GetGeomFlags() & 0xE0u;
    PutBit(out, scaleBits != 0);
    if (scaleBits != 0) {
        out.Write(scaleBits, 8, true);
        out.Write(m_model.m_fScale, 11, 10, true);
    }
    // The reader expects a fade exactly when the destroyed bit, third in the block, was set.
    if ((m_nFlags & kFlagDestroyed) != 0) {
        // The fade's length is no reason to send the block again.
        // A fade longer than the field holds goes as the longest it holds, never wrapped negative.
        const int fade = std::clamp(static_cast<int>(m_fadeDuration), 0, kMaxFade);
        out.WriteOutsideCRC([&]() { out.Write(fade, kFadeBits, true); });
    }
}

void gcEntity::ReadState(cInStream& in, bool network, bool forced, bool apply)
{
    const bool active = in.ReadBit();
    const bool requested = in.ReadBit();
    const bool destroyed = in.ReadBit();
    const bool resetPending = in.ReadBit();
    cHandleT<gcEntity> originator;
    originator.Read(in);
    // Starts from the present owner, so a record without an owner field leaves it as it is.
    int owner = m_nNetClientId;
    if (network && forced) {
        owner = ReadInt(in, kOwnerBits);
    }
    cTimeValue elapsed = m_elapsedActiveTime;
    if (forced) {
        elapsed.Read(in);
    }
    const int primary = ReadInt(in, kControllerBits);
    // Undoes the shift made in WriteState.
    const int pending = ReadInt(in, kControllerBits) - 1;
    const bool hasParent = in.ReadBit();
    cHandleT<gcEntity> parent;
    int node = -1;
    if (hasParent) {
        parent.Read(in);
        node = ReadInt(in, kNodeBits);
    }
    const bool skinned = in.ReadBit();
    cHandleT<eSkin> skin;
    int materialSet = 0;
    int surfaceSet = 0;
    if (skinned) {
        skin.Read(in);
        materialSet = ReadInt(in, kMaterialSetBits);
        surfaceSet = ReadInt(in, kSurfaceSetBits);
    }
    const bool scaled = in.ReadBit();
    unsigned int scaleBits = 0;
    float scale = 1.0f;
    if (scaled) {
        in.Read(scaleBits, 8, true);
        in.Read(scale, 11, 10, true);
    }
    cTimeValue fade = 0;
    if (destroyed) {
        // A negative delay would leave the entity destroyed yet running for good: it goes at once.
        fade = std::max(ReadInt(in, kFadeBits), 0);
    }
    // Every field has been consumed by now, so a dry run has moved the stream as far as a real
    // read would. Nothing above this line may change the entity.
    if (!apply) {
        return;
    }

    m_hOriginator = originator;
    // The host hears owners only from the entity's owner (the receipt checks the connection): a client hands
    // back to the host or on to another client it knows.
    if (network && forced && IsOwnerHeld(owner)) {
        // Assigned directly and not through SetNetClientId: hearing about an owner must not send
        // another message, and the children's owners are left alone.
        m_nNetClientId = static_cast<signed char>(owner);
    }
    if (forced) {
        m_elapsedActiveTime = elapsed;
    }
    SetFlagsOnOff(resetPending ? kFlagFirstUpdatePending : 0u, resetPending ? 0u : kFlagFirstUpdatePending);
    const gcMap* map = gcMap::Get();
    AddToWorld(map != nullptr ? map->GetWorld() : nullptr);
    // The primary controller is switched at once. A negative index, which also stands for one that
    // did not fit its field, leaves the present controller in charge.
    if (primary >= 0) {
        SetPrimaryController(primary, false);
        ApplyPrimaryControllerChange();
    }
    // Requested only after the switch above has been applied, so it remains pending here as it was
    // on the sender.
    if (pending >= 0) {
        SetPrimaryController(pending, false);
    }

    // A parent that was named but cannot be found on this machine counts as none, and the entity
    // is then taken off its present one.
    gcEntity* newParent = hasParent ? parent.Get() : nullptr;
    // A parent below this entity would close a loop that every walk over parents follows.
    for (const gcEntity* p = newParent; p != nullptr; p = p->m_pParent) {
        if (p == this) {
            // The present parent and node replace the received ones, so the entity stays where it
            // hangs.
            newParent = m_pParent;
            node = m_nParentNode;
            break;
        }
    }
    // Index -1 means no particular node. With 10 node matrices, -1 to 9 are accepted and anything
    // else becomes -1, so the model is never hung on a node it lacks.
    if (newParent != nullptr && (node < -1 || node >= newParent->m_model.m_nodeMatrices.GetSize())) {
        node = -1;
    }
    if (!hasParent) {
        if (m_pParent != nullptr) {
            SetReplicatedParent(nullptr, -1);
        }
    } else if (newParent != m_pParent || node != m_nParentNode) {
        // Relinking happens only on a real change, because SetReplicatedParent takes the entity
        // out of its parent's ring and puts it back at the end.
        SetReplicatedParent(newParent, node);
    }

    if (skinned) {
        m_model.SetSkin(skin, materialSet, surfaceSet, 0);
    }
    if (scaled) {
        // The received bits are switched on and the others of the three switched off: 0x20 turns
        // on 0x20 and turns off 0xC0. Geometry flags outside the mask are not touched.
        m_model.SetGeomFlagsOnOff(scaleBits & 0xE0u, ~scaleBits & 0xE0u);
        m_model.m_fScale = scale > kMinScale ? scale : kMinScale;
    }
    // A living record overrides a destruction begun on this machine: the fade and the destroyed
    // flag are cleared before the entity is activated.
    if (!destroyed) {
        m_fadeLevel = 0;
        m_fadeDuration = 0;
        SetFlagsOnOff(0, kFlagDestroyed | kFlagFadingIn | kFlagFadingOut);
        Activate(requested || active);
    } else if ((m_nFlags & kFlagDestroyed) == 0) {
        // Reached only if the entity is not yet destroyed here, so repeated records do not start
        // its fade again.
        Destroy(fade);
    }
}

// Changes the parent as a plain fact. Unlike AttachToParent and Detach it sends no attached or
// detached message, queries no triggers and passes no ownership. It does not look for loops
// either; the caller must have ruled them out.
void gcEntity::SetReplicatedParent(gcEntity* parent, int node)
{
    UnlinkFromParent();
    m_model.Detach();
    m_nParentNode = -1;
    if (parent != nullptr) {
        m_pParent = parent;
        parent->LinkIntoChildren(this);
        m_nParentNode = static_cast<short>(node);
        // An inactive entity is linked into the ring but its model is not hung. For an active one
        // the local frame is reset first, so that it sits exactly on the node and carries over no
        // old offset.
        if (IsActive()) {
            m_model.m_local = mOCS::Identity();
            m_model.SetGeomFlagsOnOff(eGeom::kGeomNeedsUpdate, 0);
            parent->m_model.AddChild(&m_model, m_nParentNode);
        }
    }
    // Passes the new parent's fade on to this entity and everything below it.
    HandleParentChange();
}

// ---- Sounds ----

void gcEntity::WriteSounds(cOutStream& out, bool forced) const
{
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    for (int i = 0; i < m_sounds.GetSize() && i < tmpl->m_soundConfigs.GetSize(); ++i) {
        const gcEntitySoundConfig* config = tmpl->m_soundConfigs[i];
        const eSound* sound = m_sounds[i];
        // ReadSounds skips by the same three tests. A sound left out here has no bit in the block,
        // so the two conditions must stay identical.
        if (config == nullptr || sound == nullptr || (config->m_nFlags & 0x1) == 0) {
            continue;
        }
        const bool playing = sound->IsOn();
        PutBit(out, playing);
        // A silent sound costs one bit in an ordinary update. A forced state goes on, so that a
        // stopped sound's data and position are kept too.
        if (!playing && !forced) {
            continue;
        }
        // The usual case, the sound data named by the template's config, needs no handle.
        const bool standard = sound->m_soundData == config->m_sound;
        PutBit(out, standard);
        if (!standard) {
            sound->m_soundData.Write(out);
        }
        // Where the sound is and how it plays moves on by itself: not a change of the block.
        out.WriteOutsideCRC([&]() {
            sound->m_playTime.Write(out);
            out.Write(sound->m_fVolumeFactor, 2, 10, true);
            out.Write(sound->m_fFrequencyRatio, 4, 10, true);
        });
    }
}

void gcEntity::ReadSounds(cInStream& in, bool forced, bool apply)
{
    const gcEntityTemplate* tmpl = GetEntityTemplate();
    for (int i = 0; i < m_sounds.GetSize() && i < tmpl->m_soundConfigs.GetSize(); ++i) {
        const gcEntitySoundConfig* config = tmpl->m_soundConfigs[i];
        eSound* sound = m_sounds[i];
        if (config == nullptr || sound == nullptr || (config->m_nFlags & 0x1) == 0) {
            continue;
        }
        const bool playing = in.ReadBit();
        // Preset to the config's data, which a set "standard" bit leaves standing.
        cHandleT<eSoundData> data = config->m_sound;
        cTimeValue time = 0;
        float volume = 1.0f;
        float pitch = 1.0f;
        if (playing || forced) {
            if (!in.ReadBit()) {
                data.Read(in);
            }
            time.Read(in);
            in.Read(volume, 2, 10, true);
            in.Read(pitch, 4, 10, true);
        }
        if (!apply) {
            continue;
        }
        if (playing) {
            // Wide: a peer's time may be any 32-bit value.
            const long long ahead =
                static_cast<long long>(static_cast<int>(sound->m_playTime)) - static_cast<int>(time);
            // Small differences are tolerated to avoid audible jumps. With a local time of 500 and
            // a received 300 the lead is 200 and the sound restarts; at 400 the lead is 100 and it
            // plays on. A local sound that lags behind is not restarted for that reason.
            if (!sound->IsOn() || sound->m_soundData != data || ahead > kSoundRestartTicks) {
                // Early positions are played from the beginning: a received time of 90 starts at
                // 0, one of 300 starts at 300.
                const cTimeValue start = static_cast<int>(time) >= kSoundRestartTicks ? time : cTimeValue(0);
                PlaySound(i, data, volume, pitch, start, false, -1);
            }
        } else if (forced) {
            // In a forced state the stopped sound also takes over the sender's data, position,
            // volume and pitch, not merely its silence.
            sound->SetSoundFlagsOnOff(0, eSound::kFlagOn);
            sound->Stop();
            sound->m_soundData = data;
            sound->m_playTime = time;
            sound->m_fVolumeFactor = volume;
            sound->m_fFrequencyRatio = pitch;
            sound->m_nRemote = -1;
        } else if (sound->IsOn()) {
            const eSoundData* current = sound->m_soundData.Get();
            bool finishes = false;
            // A looping sound never runs out by itself, so it is always stopped. The ratio test
            // keeps the division below from a zero or negative divisor.
            if (current != nullptr && !current->m_bLoop && sound->m_fFrequencyRatio > 0.0f) {
                // Playing time left, with the length corrected for pitch. A length of 3000 at
                // ratio 1.5 lasts 2000; at play time 1800 that leaves 200, within
                // kSoundFinishTicks, so the sound may finish.
                const float left = static_cast<float>(static_cast<int>(current->m_length)) / sound->m_fFrequencyRatio -
                                   static_cast<float>(static_cast<int>(sound->m_playTime));
                finishes = left <= static_cast<float>(kSoundFinishTicks);
            }
            if (!finishes) {
                sound->SetSoundFlagsOnOff(0, eSound::kFlagOn);
                sound->Stop();
            }
        }
    }
}

// ---- Movement ----

void gcEntity::WriteMovementBlock(cOutStream& out, bool forced)
{
    // An attached entity is placed by its parent, so one clear bit is its whole movement block.
    PutBit(out, m_pParent == nullptr);
    if (m_pParent != nullptr) {
        return;
    }
    // A primary controller whose index the field cannot hold sends the bare frame.
    const gcEntityController* primary =
        cOutStream::FitsSigned(m_nPrimaryController, kControllerBits) ? GetPrimaryController() : nullptr;
    // The index tells the reader whose record follows; -1 announces the bare frame of three
    // coordinates and three angles.
    out.Write(primary != nullptr ? static_cast<int>(m_nPrimaryController) : -1, kControllerBits, true);
    if (primary != nullptr) {
        primary->WriteMovement(out, forced);
        return;
    }
    // The widths of these six numbers must match those in ReadMovementBlock.
    const mOCS& frame = GetLocalToWorld();
    out.Write(frame.origin.x, 14, 11, false);
    out.Write(frame.origin.y, 14, 11, false);
    out.Write(frame.origin.z, 14, 11, false);
    float hpr[3] = {};
    frame.GetHPR(&hpr[0], &hpr[1], &hpr[2]);
    for (float angle : hpr) {
        out.Write(angle, 9, 2, true);
    }
}

void gcEntity::ReadMovementBlock(gcReplicationVisitor* visitor, cInStream& in, bool forced, bool apply)
{
    // A clear bit means the sender's entity was attached, and no frame follows.
    if (!in.ReadBit()) {
        return;
    }
    const int index = ReadInt(in, kControllerBits);
    if (index >= 0) {
        gcEntityController* controller = GetController(index);
        if (controller == nullptr) {
            // The record's length belongs to a controller this entity does not have.
            visitor->m_bRefused = true;
            return;
        }
        // For a peer's update, the controller that is about to receive the movement is put in
        // charge first.
        if (apply && visitor->IsNetworkMode()) {
            SetPrimaryController(index, false);
            ApplyPrimaryControllerChange();
        }
        // ReadMovement has no parameter for a dry run, so this static flag tells it. The flag is
        // shared by all controllers and must be cleared right after the call, or the next real
        // read would be taken for a dry one.
        gcEntityController::s_bScratchRead = !apply;
        controller->ReadMovement(in, forced);
        gcEntityController::s_bScratchRead = false;
        return;
    }
    float position[3] = {};
    float hpr[3] = {};
    for (float& v : position) {
        in.Read(v, 14, 11, false);
    }
    for (float& v : hpr) {
        in.Read(v, 9, 2, true);
    }
    if (!apply) {
        return;
    }
    mOCS frame;
    frame.SetHPR(hpr[0], hpr[1], hpr[2]);
    frame.origin = mVec3(position[0], position[1], position[2]);
    // SnapTo also ends a running timed move, clears the velocity and queries the triggers at the
    // old and the new place.
    SnapTo(frame, true);
}

// ---- Peers ----

void gcEntity::InitialNetUpdate(nwConnectionHandle connection)
{
    // The peer is told in three passes over the ring: which dynamic entities exist, then the
    // states of player-driven ones, then the entities simulated on every machine. Spawns go first
    // so that they are announced before any state that refers to them is sent.
    nwSocket* socket = GameSocket();
    nwConnection* peer = socket != nullptr ? socket->GetConnection(connection) : nullptr;
    gcEntity* first = s_pFirstEntity;
    if (first == nullptr || peer == nullptr) {
        return;
    }
    const unsigned int net = gcNetGame::s_nFlags;
    const bool client = (net & gcNetGame::kFlagActive) != 0 && (net & gcNetGame::kFlagClient) != 0;
    // The low byte of a connection handle is its slot; the owner id of the machine behind it is
    // one higher.
    const int peerSlot = static_cast<int>(connection & 0xFFu);

    gcEntity* e = first;
    do {
        // Only dynamic entities need a spawn message, and local-only ones are never announced.
        if ((e->m_nFlags & kFlagDynamic) != 0 && (e->m_nFlags & kFlagLocalOnly) == 0) {
            peer->Send(nwConnection::kReliable, gcMsgEntitySpawn(e->GetHandle(), e->m_hTemplate), 1);
        }
        e = e->m_pNextEntity;
    } while (e != first && e != nullptr);

    e = first;
    do {
        if (e->IsActive() && (e->m_nFlags & kFlagOwnerControlled) != 0) {
            bool driven = false;
            int depth = 0;
            // An entity counts as driven when it or anything it hangs on belongs to a player, so
            // what a player carries is included. The depth limit ends the walk even if the chain
            // of parents were endless.
            for (const gcEntity* p = e; p != nullptr && depth <= kMaxChildren; p = p->m_pParent, ++depth) {
                if (p->m_nPlayerIndex >= 0) {
                    driven = true;
                    break;
                }
            }
            // A peer is never told about its own entities.
            const bool skip =
                client ? e->m_nNetClientId != gcNetGame::s_nServerClientId : e->m_nNetClientId - 1 == peerSlot;
            // On a host, the peer in slot 2 owns id 3, and 3 - 1 == 2 skips its entities. A client
            // reports only the entities carrying its own id.
            if (driven && !skip) {
                peer->Send(nwConnection::kUnreliable, gcMsgUpdateEntityState(e->GetHandle(), false), 0);
            }
        }
        e = e->m_pNextEntity;
    } while (e != first && e != nullptr);

    e = first;
    do {
        if ((e->m_nFlags & kFlagSimulatedEverywhere) != 0) {
            // The entity's own flag picks the channel: its state goes reliably only if it asks for
            // that.
            const bool reliable = (e->m_nFlags & kFlagReliableState) != 0;
            peer->Send(reliable ? nwConnection::kReliable : nwConnection::kUnreliable,
                       gcMsgUpdateEntityStateSimulated(e->GetHandle(), true), 1);
        }
        e = e->m_pNextEntity;
    } while (e != first && e != nullptr);
}

// Takes one visitor bound to the slot through Replicate for each entity in the ring, so the reset
// follows the same path as a state update. ReplicateBlocks reaches the timers and the common state
// only with m_bForce set.
void gcEntity::ResetNetConnection(int slot)
{
    gcReplicationVisitor visitor(gcReplicationVisitor::kModeResetSlot);
    visitor.SetNetConnection(slot);
    visitor.m_bForce = true;
    if (gcEntity* first = s_pFirstEntity) {
        gcEntity* e = first;
        do {
            e->Replicate(&visitor);
            e = e->m_pNextEntity;
        } while (e != first && e != nullptr);
    }
}

// Writes the full bit, the object key, the dynamic bit, the template for dynamic entities, and
// then the blocks. The head has to agree with what ReadHead takes in ReadStateMessage.
void gcEntity::WriteStateMessage(cOutStream& out, const cHandle& entity, bool full, nwConnectionHandle to)
{
    gcEntity* e = dcast<gcEntity*>(entity.Get());
    // An entity that is gone by the time the message is written leaves the body empty.
    if (e == nullptr) {
        return;
    }
    PutBit(out, full);
    cObjectKey(e->GetGUID()).Write(out);
    const bool dynamic = (e->m_nFlags & kFlagDynamic) != 0;
    PutBit(out, dynamic);
    if (dynamic) {
        e->m_hTemplate.Write(out);
    }
    gcReplicationVisitor visitor(gcReplicationVisitor::kModeUpdateWrite);
    // The full flag goes both into the head and to the visitor, so the receiver knows which form
    // of the blocks to expect.
    visitor.SetNetStream(&out, to, full, true);
    e->Replicate(&visitor);
}

// The head must be read first, as it leaves the stream at the start of the blocks. False means
// that either the head could not be read or ReceiveState returned no entity.
bool gcEntity::ReadStateMessage(cInStream& in, nwConnectionHandle from)
{
    gcEntityStateFields msg;
    return msg.ReadHead(in) && gcEntityMessages::ReceiveState(msg, in, from) != nullptr;
}

// The message always has two handles. If the entity no longer exists, an empty handle takes the
// template's place, so ReadSpawnMessage can read both without a marker.
void gcEntity::WriteSpawnMessage(cOutStream& out, const cHandle& entity)
{
    entity.Write(out);
    const gcEntity* e = dcast<gcEntity*>(entity.Get());
    (e != nullptr ? e->m_hTemplate : cHandle()).Write(out);
}

bool gcEntity::ReadSpawnMessage(cInStream& in, cHandle* entity, cHandle* tmpl)
{
    cHandle e;
    cHandle t;
    e.Read(in);
    t.Read(in);
    // The results are handed out only after both handles were read in full; on an overrun the
    // caller's variables keep their values.
    if (in.IsOverrun()) {
        return false;
    }
    *entity = e;
    *tmpl = t;
    return true;
}
