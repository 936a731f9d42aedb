#pragma once
// The voice headset service. This console has none: every operation does nothing and every query answers
// 0 or false. The operations with an effect note their calls in the stand-ins' call record, so that tests
// see what the voice messages asked of the headset.

#include "net/socket/nwHandle.h"

class nwMsgVoice;

// One talker's voice limit: two words, made -1 and 0.
struct nwVoiceLimitStatus
{
    int m_nTalker = -1;
    int m_nLimit = 0;
};

class nwHeadset
{
public:
    static constexpr int kNumVoiceLimits = 8;

    // Sends voice data on to the talkers who should hear it.
    static void SendVoiceData(const nwMsgVoice& msg, nwSocketHandle socket, nwConnectionHandle from);
    // Plays a talker's voice data.
    static void ReceiveVoiceData(int talker, const char* data, int length);
    static bool IsTalkingOrCanTalk(int talker);
    static bool IsVoiceAvailable(int talker);
    static bool OnSameChannel(int talker, int other);
    static void SetChannel(int channel);
    static int GetChannel();
    static void AllowVoice(bool allow);
    static bool IsVoiceAllowed();
    static void SetChannelIndex(int talker, int channel);
    static void SetVoiceAvailableIndex(int talker, bool available);
    static bool IsHeadsetAvailable();
    static void AddLocalTalker();
    static void RemoveLocalTalker();
    // Every network update.
    static void Update();

    // Nothing reads the table; it is made at start-up.
    static nwVoiceLimitStatus s_voiceLimit[kNumVoiceLimits];
};
