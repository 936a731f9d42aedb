#pragma once
// A player slot. For now only the eight slots the game's static initialiser builds; the player
// grows here later.

class gcPlayer
{
public:
    static constexpr int kMaxPlayers = 8;

    gcPlayer();
    ~gcPlayer();
    gcPlayer(const gcPlayer&) = delete;
    gcPlayer& operator=(const gcPlayer&) = delete;
};

// The player slots.
extern gcPlayer s_playerList[gcPlayer::kMaxPlayers];
