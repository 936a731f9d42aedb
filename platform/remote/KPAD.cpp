/*
 * Answers the KPAD calls from the state shared with WPADControl.cpp, so a test decides what reads
 * return and can look up afterwards what was called. Most functions go through Setting, which
 * leaves a log entry and changes nothing else. KPADRead hands out scripted frames, while the
 * status and calibration queries report scripted values. Calls are logged before the channel is
 * checked, so a call on a bad channel still shows up in the log.
 */
#include "platform/remote/KPAD.h"

#include "platform/remote/RemoteState.h"

#include <algorithm>

using namespace platform::remote::detail;
using platform::remote::Frame;

namespace {

// The MotionPlus work area the library asks for.
constexpr std::uint32_t kMplsWorkSize = 0x2000;

// Logs a call that only changes the library's own settings.
void Setting(const char* name, std::int32_t chan, std::initializer_list<double> args = {})
{
    // Log needs the lock held. A function that already holds it must call Log directly, since
    // std::mutex is not recursive and Setting would lock it a second time.
    std::lock_guard<std::mutex> guard(Mutex());
    Log(name, chan, args);
}

} // namespace

void KPADInit()
{
    // Channel -1 marks a call that belongs to no single remote.
    Setting("KPADInit", -1);
}

void KPADReset()
{
    Setting("KPADReset", -1);
}

std::int32_t KPADRead(std::int32_t chan, KPADStatus* samples, std::uint32_t length)
{
    std::lock_guard<std::mutex> guard(Mutex());
    Log("KPADRead", chan, {static_cast<double>(length)});
    if (!Valid(chan)) {
        return WPAD_ERR_NO_CONTROLLER;
    }
    Remote& remote = Get().remotes[static_cast<std::size_t>(chan)];
    // The steady frame is the fallback and is not used up: it answers read after read while
    // nothing is queued. The pointer into shared state holds because the lock is kept until the
    // samples are copied.
    const Frame* frame = &remote.steady;
    Frame queued;
    if (!remote.frames.empty()) {
        // Moved into a local before pop_front destroys the slot. The frame is used up even when
        // this read returns an error or samples is null.
        queued = std::move(remote.frames.front());
        remote.frames.pop_front();
        frame = &queued;
    }
    if (frame->hasResult) {
        return frame->result;
    }
    // The smallest of three limits decides: 20 scripted samples with length 32 give 16, with
    // length 4 they give 4. Copying starts at the newest sample, so the oldest are dropped and do
    // not come back in the next read.
    const std::size_t count = std::min<std::size_t>({frame->samples.size(), length, KPAD_MAX_READ_BUFS});
    if (samples == nullptr) {
        return 0;
    }
    std::copy_n(frame->samples.begin(), count, samples);
    return static_cast<std::int32_t>(count);
}

void KPADSetConnectCallback(std::int32_t chan, KPADConnectCallback callback)
{
    std::lock_guard<std::mutex> guard(Mutex());
    Log("KPADSetConnectCallback", chan);
    if (Valid(chan)) {
        // A null callback unregisters the previous one, after which FireConnect returns false for
        // this channel.
        Get().remotes[static_cast<std::size_t>(chan)].connect = callback;
    }
}

void KPADSetPosParam(std::int32_t chan, float playRadius, float sensitivity)
{
    Setting("KPADSetPosParam", chan, {playRadius, sensitivity});
}

void KPADSetHoriParam(std::int32_t chan, float playRadius, float sensitivity)
{
    Setting("KPADSetHoriParam", chan, {playRadius, sensitivity});
}

void KPADSetDistParam(std::int32_t chan, float playRadius, float sensitivity)
{
    Setting("KPADSetDistParam", chan, {playRadius, sensitivity});
}

void KPADSetAccParam(std::int32_t chan, float playRadius, float sensitivity)
{
    Setting("KPADSetAccParam", chan, {playRadius, sensitivity});
}

void KPADEnableDPD(std::int32_t chan)
{
    Setting("KPADEnableDPD", chan);
}

void KPADDisableDPD(std::int32_t chan)
{
    Setting("KPADDisableDPD", chan);
}

void KPADEnableAimingMode(std::int32_t chan)
{
    Setting("KPADEnableAimingMode", chan);
}

void KPADDisableAimingMode(std::int32_t chan)
{
    Setting("KPADDisableAimingMode", chan);
}

std::uint32_t KPADGetMplsWorkSize()
{
    Setting("KPADGetMplsWorkSize", -1);
    return kMplsWorkSize;
}

void KPADSetMplsWorkarea(void* work)
{
    std::lock_guard<std::mutex> guard(Mutex());
    Log("KPADSetMplsWorkarea", -1);
    Get().mplsWork = work;
}

// Does not change what KPADGetMplsStatus returns; a test scripts that separately with
// SetMplsStatus.
void KPADEnableMpls(std::int32_t chan, std::uint8_t mode)
{
    Setting("KPADEnableMpls", chan, {static_cast<double>(mode)});
}

void KPADDisableMpls(std::int32_t chan)
{
    Setting("KPADDisableMpls", chan);
}

std::uint8_t KPADGetMplsStatus(std::int32_t chan)
{
    std::lock_guard<std::mutex> guard(Mutex());
    Log("KPADGetMplsStatus", chan);
    return Valid(chan) ? Get().remotes[static_cast<std::size_t>(chan)].mplsStatus : 0;
}

void KPADStartMplsCalibration(std::int32_t chan)
{
    Setting("KPADStartMplsCalibration", chan);
}

void KPADStopMplsCalibration(std::int32_t chan)
{
    Setting("KPADStopMplsCalibration", chan);
}

// Starting or stopping a calibration does not move this value; only the test side does. It begins
// at 0, so an unscripted calibration reads as done at once.
float KPADWorkMplsCalibration(std::int32_t chan)
{
    std::lock_guard<std::mutex> guard(Mutex());
    Log("KPADWorkMplsCalibration", chan);
    return Valid(chan) ? Get().remotes[static_cast<std::size_t>(chan)].calibration : 0.0f;
}

void KPADSetMplsZeroPlayParam(std::int32_t chan, float radius)
{
    Setting("KPADSetMplsZeroPlayParam", chan, {radius});
}

void KPADSetMplsZeroDriftMode(std::int32_t chan, std::uint32_t mode)
{
    Setting("KPADSetMplsZeroDriftMode", chan, {static_cast<double>(mode)});
}

void KPADEnableMplsZeroPlay(std::int32_t chan)
{
    Setting("KPADEnableMplsZeroPlay", chan);
}

void KPADDisableMplsZeroPlay(std::int32_t chan)
{
    Setting("KPADDisableMplsZeroPlay", chan);
}

void KPADInitMplsZeroPlayParam(std::int32_t chan)
{
    Setting("KPADInitMplsZeroPlayParam", chan);
}

void KPADEnableMplsDirRevise(std::int32_t chan)
{
    Setting("KPADEnableMplsDirRevise", chan);
}

void KPADDisableMplsDirRevise(std::int32_t chan)
{
    Setting("KPADDisableMplsDirRevise", chan);
}

void KPADEnableMplsAccRevise(std::int32_t chan)
{
    Setting("KPADEnableMplsAccRevise", chan);
}

void KPADDisableMplsAccRevise(std::int32_t chan)
{
    Setting("KPADDisableMplsAccRevise", chan);
}

void KPADEnableMplsDpdRevise(std::int32_t chan)
{
    Setting("KPADEnableMplsDpdRevise", chan);
}

void KPADDisableMplsDpdRevise(std::int32_t chan)
{
    Setting("KPADDisableMplsDpdRevise", chan);
}

void KPADInitMplsDirReviseParam(std::int32_t chan)
{
    Setting("KPADInitMplsDirReviseParam", chan);
}

void KPADInitMplsAccReviseParam(std::int32_t chan)
{
    Setting("KPADInitMplsAccReviseParam", chan);
}

void KPADInitMplsDpdReviseParam(std::int32_t chan)
{
    Setting("KPADInitMplsDpdReviseParam", chan);
}

void KPADSetMplsDirReviseParam(std::int32_t chan, float revisePw)
{
    Setting("KPADSetMplsDirReviseParam", chan, {revisePw});
}

void KPADSetMplsAccReviseParam(std::int32_t chan, float revisePw, float reviseRange)
{
    Setting("KPADSetMplsAccReviseParam", chan, {revisePw, reviseRange});
}

void KPADSetMplsDpdReviseParam(std::int32_t chan, float revisePw)
{
    Setting("KPADSetMplsDpdReviseParam", chan, {revisePw});
}
