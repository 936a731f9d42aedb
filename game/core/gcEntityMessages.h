#pragma once
// The receipts of the entity messages: spawning under a shared key, destroying, moving, attaching and
// handing over control of entities, and passing messages on to the peer that controls the entity. The
// messages live below the game, so the game installs these as their effects.

#include "net/socket/nwHandle.h"

class cObject;
class gcEntity;
class gcMsgAssignEntityControl;
class gcMsgAttachEntity;
class gcMsgEntityDestroy;
class gcMsgEntityMoveTo;
class gcMsgEntitySpawn;

class gcEntityMessages
{
public:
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
    // Hangs the child on the parent's node.
    static bool OnAttach(const gcMsgAttachEntity& msg, nwConnectionHandle from);

    // Spawns the entity a peer announced: GUID (key, 0), owned by the host on a client and by the
    // sender's client id on the authority. Null when the template is not an entity template.
    static gcEntity* SpawnReceived(const cObject* tmpl, unsigned int key, nwConnectionHandle from);
    // The entity with key; null when none (or the key names something else).
    static gcEntity* Find(unsigned int key);
    // Whether from is the connection of the client that owns entity (its client id is the slot plus one).
    static bool FromOwner(const gcEntity& entity, nwConnectionHandle from);
};
