#pragma once
// A player slot: one of eight fixed records that bind an input controller of this machine, or a
// client machine of a network game, to the entity the player drives, to a viewport and to a name.
// Local controllers join in two steps (bind a pressed device, then give it a free slot); in a
// network game the host owns the slots, hands them to clients and replicates them.

#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "game/core/gcReplicationVisitor.h"

class cInStream;
class cOutStream;
class gcCamera;
class gcEntity;
class gcEvent;
class gcMsgAckPlayerState;
class gcMsgAssignPlayerId;
class gcMsgRequestPlayerId;
class gcMsgUpdatePlayerState;

class gcPlayer : public cBase
{
    SNOW_TYPE(gcPlayer)
public:
    static constexpr int kMaxPlayers = 8;
    static constexpr int kNumLocalControllers = 8;
    // Characters of a name, terminator included.
    static constexpr int kNameSize = 20;
    // Update counts between two sends of an unchanged-looking player block.
    static constexpr int kReplicationInterval = 30;

    // Named "Player%i" after its position in the slot table (0 outside it).
    explicit gcPlayer(cBase* owner = nullptr);
    ~gcPlayer() override;

    // cBase: exactly block version 1, which holds no field; another version is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: every field of another player; a source of another class is ignored.
    void AssignCopy(const cBase* source) override;
    // Writes or reads the player's replicated block (network updates and save captures).
    virtual void Replicate(gcReplicationVisitor* visitor);

    // Slot n for n from 0 to 7; null otherwise.
    static gcPlayer* Get(int n);
    // This record's position in the slot table; -1 outside it.
    int GetIndex() const;

    // ---- The map frame's player passes ----
    // Every slot back to its state before a map starts.
    static void Reset();
    // One frame of every slot: clients that left or wait for their player (host), then play time.
    static void UpdateAll(cTimeValue time);
    // Gives each bound local controller a player; join runs the join events.
    static void AssignLocalControllers(bool join);
    // Gives local controller slot a player (offline and host) or asks the host for one (client).
    static void AssignLocalController(int slot, bool join);
    // Binds a device pressed this frame to a free local controller slot; the slot, or -1.
    static int BindLocalController();
    // Player index loses its controller; local controller slot index is freed.
    static void ResetController(int index);
    // The first slot without a controller and without a live connection; -1 when none.
    static int FindAvailablePlayer();
    // Binds controller id (negative: frees the slot) and runs the join and assignment events.
    void AssignController(int id, bool join);

    // ---- Look-ups ----
    static gcPlayer* GetPlayerForConnection(nwConnectionHandle connection);
    static gcPlayer* GetPlayerForCamera(const gcCamera* camera);
    // The gameplay camera of the player's viewport; null when the player has none.
    gcCamera* GetCamera() const;

    // ---- Network assignment and replication ----
    // Host: reserves a free slot for a client's controller; false when every slot is taken.
    static bool AssignClientPlayerId(nwConnectionHandle connection, int controllerId, const char* name,
                                     float joinParam);
    // Host: completes a reserved slot's assignment once the map and the connection are ready.
    void HandleClientAssignment();
    // Sends the slots' blocks (host) or acknowledgements (client) on the listed connections.
    static void NetReplicate(int count, nwConnectionHandle* connections, bool force);
    // NetReplicate on every live connection of the game socket.
    static void NetReplicateAll(bool force);
    // Forgets what every slot's record holds of connection slot.
    static void ResetNetConnection(int slot);
    // The slots' part of a save capture or restore.
    static void MemCardReplicate(gcReplicationVisitor& visitor);

    // ---- Message receipts, with the connection they came from ----
    // The authority's answer to a client's request for a slot; false when it is dropped.
    static bool OnRequestPlayerId(const gcMsgRequestPlayerId& msg, nwConnectionHandle from);
    // A client takes its slot from its server; false when it is dropped.
    static bool OnAssignPlayerId(const gcMsgAssignPlayerId& msg, nwConnectionHandle from);
    // The block of the message's slot for connection to.
    static void WriteUpdateState(const gcMsgUpdatePlayerState& msg, cOutStream& out, nwConnectionHandle to);
    // A client takes a slot's block from its server; false when it is dropped.
    static bool ReadUpdateState(const gcMsgUpdatePlayerState& msg, cInStream& in, nwConnectionHandle from);
    // The acknowledgement of the message's slot, in the half the message drew.
    static void WriteAckState(const gcMsgAckPlayerState& msg, cOutStream& out, nwConnectionHandle to);
    // The authority takes a client's acknowledgement of a slot; false when it is dropped.
    static bool ReadAckState(const gcMsgAckPlayerState& msg, cInStream& in, nwConnectionHandle from);

    // ---- Fields ----
    // The controller the player reads; negative for none.
    int GetControllerId() const { return m_nControllerId; }
    void SetControllerId(int id) { m_nControllerId = id; }
    const cHandleT<gcEntity>& GetEntity() const { return m_entity; }
    // Binds entity; the old one's player index becomes -1, the new one's this slot's.
    void SetEntity(cHandleT<gcEntity> entity);
    // The viewport (0 to 4) the player looks through; negative when none.
    int GetViewport() const { return m_nViewport; }
    void SetViewport(int viewport) { m_nViewport = viewport; }
    // Whether a controller of this machine plays the slot (rumbles reach only local players).
    bool IsLocal() const { return m_bLocal != 0; }
    void SetLocal(bool local) { m_bLocal = local ? 1 : 0; }
    // How long the player has played with an entity; profiles and save games keep slot 0's.
    cTimeValue GetPlayTime() const { return m_playTime; }
    void SetPlayTime(cTimeValue time) { m_playTime = time; }
    const char* GetName() const { return m_name; }
    // Keeps at most kNameSize - 1 characters.
    void SetName(const char* name);
    int GetRemoteControllerId() const { return m_nRemoteControllerId; }
    nwConnectionHandle GetConnection() const { return m_connection; }
    bool IsAssignmentPending() const { return m_bAssignmentPending != 0; }
    bool IsAssigning() const { return m_bAssigning != 0; }
    float GetJoinParam() const { return m_fJoinParam; }
    void SetJoinParam(float value) { m_fJoinParam = value; }
    gcReplicationGroup& GetReplicationGroup() { return m_replication; }

    // The eight slots.
    static gcPlayer* s_players;
    // Local controller slots: the bound device id (0-3) or -1; and each slot's join parameter.
    static int s_nLocalControllerId[kNumLocalControllers];
    static float s_fLocalJoinParam[kNumLocalControllers];
    // The controller a map start gives slot 0 when no local controller is bound.
    static int s_nDefaultController;

private:
    // Whether connection is a live connection of the game socket.
    static bool ConnectionExists(nwConnectionHandle connection);
    // Whether play time stands still: a full-screen cinematic is queued, a map loads, or the start
    // map is current.
    static bool IsPlayTimeHeld();
    // Runs event with the player's entity as its first object and a, b as its first numbers.
    void RunEvent(const gcEvent& event, float a, float b) const;

    cHandleT<gcEntity> m_entity;
    char m_name[kNameSize] = {};
    int m_nControllerId = -1;
    int m_nRemoteControllerId = -1;
    nwConnectionHandle m_connection = 0;
    cTimeValue m_playTime;
    int m_nViewport = -1;
    unsigned char m_bLocal = 1;
    unsigned char m_bAssignmentPending = 0;
    unsigned char m_bAssigning = 0;
    float m_fJoinParam = 0.0f;
    gcReplicationGroup m_replication;
};

// The player slots.
extern gcPlayer s_playerList[gcPlayer::kMaxPlayers];
