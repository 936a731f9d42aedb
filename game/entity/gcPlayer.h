#pragma once
// A player slot. For now the eight slots the game's static initialiser builds, with the controller,
// entity and viewport of each; the player grows here later.

#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"

class gcCamera;
class gcEntity;
class gcReplicationVisitor;

class gcPlayer
{
public:
    static constexpr int kMaxPlayers = 8;

    gcPlayer();
    ~gcPlayer();
    gcPlayer(const gcPlayer&) = delete;
    gcPlayer& operator=(const gcPlayer&) = delete;

    // Slot n for n from 0 to 7; null otherwise.
    static gcPlayer* Get(int n);
    // The player slots' part of a save capture or restore. Until players keep state of their own
    // it records the call and writes and reads nothing.
    static void MemCardReplicate(gcReplicationVisitor& visitor);

    // ---- The map frame's player passes (recorded until players keep state) ----
    // Every player back to its state before a map starts.
    static void Reset();
    // One frame of every player.
    static void UpdateAll(cTimeValue time);
    // Gives the local controllers to players; fresh at a map's own start, not after a restore.
    static void AssignLocalControllers(bool fresh);

    // The controller the player reads; negative for all.
    int GetControllerId() const { return m_nControllerId; }
    void SetControllerId(int id) { m_nControllerId = id; }
    const cHandleT<gcEntity>& GetEntity() const { return m_entity; }
    void SetEntity(const cHandleT<gcEntity>& entity) { m_entity = entity; }
    // The viewport (0 to 4) the player looks through; negative when none.
    int GetViewport() const { return m_nViewport; }
    void SetViewport(int viewport) { m_nViewport = viewport; }
    // The gameplay camera of the player's viewport; null when the player has none.
    gcCamera* GetCamera() const;
    // Whether a controller of this machine plays the slot (rumbles reach only local players).
    bool IsLocal() const { return m_bLocal != 0; }
    void SetLocal(bool local) { m_bLocal = local ? 1 : 0; }
    // How long the player has played; profiles and save games keep slot 0's.
    cTimeValue GetPlayTime() const { return m_playTime; }
    void SetPlayTime(cTimeValue time) { m_playTime = time; }

    // The eight slots.
    static gcPlayer* s_players;
    // The controller read when no entity decides.
    static int s_nDefaultController;

private:
    int m_nControllerId = 0;
    cHandleT<gcEntity> m_entity;
    int m_nViewport = -1;
    cTimeValue m_playTime;
    unsigned char m_bLocal = 0;
};

// The player slots.
extern gcPlayer s_playerList[gcPlayer::kMaxPlayers];
