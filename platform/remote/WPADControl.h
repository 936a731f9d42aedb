#pragma once
// Test controls of the remote stand-in (KPAD and WPAD). Nothing in the engine calls these.
//
// Each remote has a queue of scripted frames, one taken by each KPADRead; a probe result and device
// type; a battery level or a failing WPADGetInfo; a MotionPlus status. Every call the engine makes is
// logged, except the speaker's stream-data calls of the audio alarm, which are counted on their own. The
// library's callbacks are fired from here, on the calling thread.

#include "platform/remote/KPAD.h"
#include "platform/remote/WPAD.h"

#include <cstdint>
#include <vector>

namespace platform::remote {

// Everything back to its start: no remote connected (probe WPAD_ERR_NO_CONTROLLER, type 253), no frames
// queued, battery 4, MotionPlus status 0, no callbacks or allocator registered, speaker commands
// succeeding, every remote able to take speaker data, the call log empty.
void Reset();

// ---- What the remotes report ----

// One KPADRead: up to 16 samples, newest first, returning their count; or, with an explicit result, that
// result with no samples (0 an empty read, a negative value an error).
struct Frame
{
    std::vector<KPADStatus> samples;
    bool hasResult = false;
    std::int32_t result = 0;

    static Frame Empty() { return Frame{{}, true, 0}; }
    static Frame Error(std::int32_t result) { return Frame{{}, true, result}; }
    static Frame Of(const KPADStatus& sample) { return Frame{{sample}, false, 0}; }
};

// A sample with every field 0.
KPADStatus ZeroStatus();
// A core remote at rest: level, the pointer's horizon flat, seen from the usual distance; nothing held.
KPADStatus RestingStatus();
// Queues a frame for the remote's next KPADRead; reads with nothing queued return 0.
void PushFrame(int chan, const Frame& frame);
// Queues count copies of a frame.
void PushFrames(int chan, const Frame& frame, int count);
// Frames still queued.
int QueuedFrames(int chan);
// The frame reads return while nothing is queued (by default an empty read); Frame::Empty() goes back to that.
void SetSteadyFrame(int chan, const Frame& frame);

// WPADProbe's result (WPAD_ERR_NONE, WPAD_ERR_NO_CONTROLLER or WPAD_ERR_BUSY) and the device type it reports.
void SetProbe(int chan, std::int32_t result, std::int32_t type);
// The battery level WPADGetInfo reports, or that it fails.
void SetBattery(int chan, std::uint8_t level);
void SetInfoFails(int chan, bool fails);
// What KPADGetMplsStatus reports.
void SetMplsStatus(int chan, std::uint8_t status);
// What KPADWorkMplsCalibration reports.
void SetMplsCalibrationProgress(int chan, float progress);

// ---- Callbacks ----

// Fires the remote's connect callback (reason 0 connected, anything else disconnected); false when none is
// registered for the channel.
bool FireConnect(int chan, std::int32_t reason);
// Fires the remote's extension callback with a device type; false when none is registered.
bool FireExtension(int chan, std::int32_t type);
// A connection: the probe answers WPAD_ERR_NONE with the type, then the connect callback is fired.
void Connect(int chan, std::int32_t type);
// A disconnection: the probe answers WPAD_ERR_NO_CONTROLLER, the queue and the steady frame are emptied,
// then the connect callback is fired with reason 1.
void Disconnect(int chan);

// ---- What the engine did ----

// One call into the library: its name, the channel (-1 for calls without one) and up to three arguments.
struct Call
{
    const char* name;
    int chan;
    int argCount;
    double args[3];
};
// Whether calls are logged (on by default; benchmarks switch it off).
void SetLogging(bool on);
// The calls since Reset or ClearCalls, oldest first; the log keeps the latest 65,536.
std::vector<Call> Calls();
void ClearCalls();
// Names of the calls on one channel, oldest first, leaving out the reads and probes made every frame
// (KPADRead, WPADProbe, KPADGetMplsStatus, WPADGetInfo).
std::vector<const char*> CallNames(int chan);
// How many calls of this name were made on the channel (-1: on any channel).
int CountCalls(const char* name, int chan);
// The last call of this name on the channel; false when there was none.
bool LastCall(const char* name, int chan, Call* call);

// The motor's state as the last WPADControlMotor left it, and the data format last set.
bool MotorOn(int chan);
std::uint32_t DataFormat(int chan);
// Whether the extension callback is set, WPADRegisterAllocator was called and the MotionPlus work area set.
bool HasExtensionCallback(int chan);
bool HasAllocator();
void* MplsWorkarea();

// ---- Speaker ----

// Scripts WPADCanSendStreamData's answer for a remote.
void SetCanSendStreamData(int chan, bool can);
// The result speaker commands report from now on (WPAD_ERR_NONE by default).
void SetSpeakerResult(std::int32_t result);
// Speaker commands a remote was sent with the given command code, and the last one (-1 for none).
int SpeakerCommandCount(int chan, std::int32_t command);
std::int32_t LastSpeakerCommand(int chan);
// Blocks of speaker data a remote was sent, and the last block.
int StreamSendCount(int chan);
std::vector<std::uint8_t> LastStreamData(int chan);

} // namespace platform::remote
