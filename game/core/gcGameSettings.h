#pragma once
// Game settings, the profile list and save games. For now only the state word that tells a
// save-capture restore; the settings grow here later.

class gcGameSettings
{
public:
    enum eStateFlags : unsigned int
    {
        // Set while a save-capture restore reads the capture.
        kRestoring = 0x8,
    };

    // The settings held by the current game, or null when there is no game.
    static gcGameSettings* Get();

    bool IsRestoring() const { return (m_nStateFlags & kRestoring) != 0; }

    unsigned int m_nStateFlags = 0;
};
