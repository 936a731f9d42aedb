#pragma once
// The Wii Remote device. For now only the remote speaker's state, which the audio layer asks, and
// the rumble stop of a reset; the input issue grows the rest of the device around it.

class eInputJoystick
{
public:
    static constexpr int kMaxControllers = 4;

    // Whether the remote's speaker was switched on and is playing; false for an index outside 0 to 3.
    static bool IsControllerSpeakerEnabled(int index);
    // Stops the remote's rumble motor; nothing for an index outside 0 to 3.
    static void StopRumble(int index);

    // Per remote: the speaker was switched on and is playing (written by the speaker callbacks).
    static bool s_Wiimote_speaker_active[kMaxControllers];
};
