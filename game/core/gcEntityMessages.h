#pragma once
// The receipts of the entity messages: spawning under a shared key, destroying, moving, attaching and
// handing over control of entities, and passing messages on to the peer that controls the entity. The
// messages live below the game, so the game installs these as their effects.

#include "net/socket/nwHandle.h"

class cInStream;
class cObject;
class cOutStream;
class gcEntity;
class gcMsgAckEntityState;
class gcMsgAssignEntityControl;
class gcMsgAttachEntity;
class gcMsgEntityDestroy;
class gcMsgEntityMoveTo;
class gcMsgEntitySendMessage;
class gcMsgEntitySpawn;
class gcMsgUpdateEntityStateSimulated;
class gcReplicationVisitor;
struct gcEntityStateFields;

struct gcEntityMessageCounts
{
    int statesWritten = 0;
    int statesApplied = 0;
    int spawns = 0;
    int destroys = 0;
};

class gcEntityMessages
{
public:
    // What the receipts and writers did since the last Install(true); the program's report reads them.
    using tCounts = gcEntityMessageCounts;
    static inline tCounts s_counts;

    // Installs the receipts (or removes them).
    static void Install(bool install);

    // The entity with key, or one spawned for it from the message's template; null when neither.
    static gcEntity* OnSpawn(const gcMsgEntitySpawn& msg, nwConnectionHandle from);
    // Destroys the entity with the key here; the authority passes on what it cannot match. False when
    // nothing was destroyed.
    static bool OnDestroy(const gcMsgEntityDestroy& msg, nwConnectionHandle from);
    // Snaps or starts a timed move of a locally controlled entity; the authority passes it on.
    static bool OnMoveTo(const gcMsgEntityMoveTo& msg, nwConnectionHandle from);
    // A client takes an entity's new owner from its server.
    static bool OnAssignControl(const gcMsgAssignEntityControl& msg, nwConnectionHandle from);
    // Hangs the child on the parent's node (a node its model lacks is the root).
    static bool OnAttach(const gcMsgAttachEntity& msg, nwConnectionHandle from);
    // Sends the message to the entity here; the authority first passes it on to the entity's controller.
    static bool OnSendMessage(const gcMsgEntitySendMessage& msg, nwConnectionHandle from);
    // A running map takes an entity's state (spawning a dynamic entity it lacks); the entity that took it.
    static gcEntity* OnUpdateState(const gcEntityStateFields& msg, cInStream& in, nwConnectionHandle from);
    // The same; the authority passes a full state of the entity on to the other peers.
    static gcEntity* OnUpdateStateSimulated(const gcMsgUpdateEntityStateSimulated& msg, cInStream& in,
                                            nwConnectionHandle from);
    // The key, bit, dynamic bit, template and acknowledgement of the entity; false when it is gone.
    static bool WriteAck(const gcMsgAckEntityState& msg, cOutStream& out, nwConnectionHandle to);
    // Reads a peer's acknowledgement into the entity's records; a key without an entity is answered with
    // a destroy.
    static bool OnAck(const gcMsgAckEntityState& msg, cInStream& in, nwConnectionHandle from);

    // Spawns the entity a peer announced: GUID (key, 0), owned by the host on a client and by the
    // sender's client id on the authority. Null when the template is not an entity template, or when state
    // is given and the state at its stream does not read whole for the new entity (nothing is spawned then).
    static gcEntity* SpawnReceived(const cObject* tmpl, unsigned int key, nwConnectionHandle from,
                                   gcReplicationVisitor* state = nullptr);
    // The receipt of an entity state whose fields are read: finds the entity by key (spawning a dynamic one
    // it does not have) and reads its state from in, whole or not at all. The entity that took it, else null.
    static gcEntity* ReceiveState(const gcEntityStateFields& msg, cInStream& in, nwConnectionHandle from);
    // The entity with key; null when none (or the key names something else).
    static gcEntity* Find(unsigned int key);
    // Whether from is the connection of the client that owns entity (its client id is the slot plus one).
    static bool FromOwner(const gcEntity& entity, nwConnectionHandle from);
};
