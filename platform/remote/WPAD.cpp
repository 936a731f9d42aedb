/*
 * Answers the WPAD calls from the shared state: probe, information and speaker results are read
 * from what a test scripted, while motor, data format, callbacks and speaker traffic are recorded
 * for the test to inspect. Each function works under the state mutex, and a channel outside 0 to 3
 * leaves the remotes untouched. WPADControlSpeaker is the one function that calls back into the
 * caller's code, and it does so after releasing the lock.
 */
#include "platform/remote/WPAD.h"

#include "platform/remote/RemoteState.h"

using namespace platform::remote::detail;

void WPADRegisterAllocator(WPADAlloc alloc, WPADFree free)
{
    std::lock_guard<std::mutex> guard(Mutex());
    Log("WPADRegisterAllocator", -1);
    Get().alloc = alloc;
    Get().free = free;
}

std::int32_t WPADProbe(std::int32_t chan, std::int32_t* type)
{
    std::lock_guard<std::mutex> guard(Mutex());
    Log("WPADProbe", chan);
    if (!Valid(chan)) {
        return WPAD_ERR_NO_CONTROLLER;
    }
    const Remote& remote = Get().remotes[static_cast<std::size_t>(chan)];
    // The type is written for a busy remote as well as a ready one. With no controller *type keeps
    // the caller's old value, so the result has to be checked first.
    if (type != nullptr && remote.probe != WPAD_ERR_NO_CONTROLLER) {
        *type = remote.type;
    }
    return remote.probe;
}

std::int32_t WPADGetInfo(std::int32_t chan, WPADInfo* info)
{
    std::lock_guard<std::mutex> guard(Mutex());
    Log("WPADGetInfo", chan);
    if (!Valid(chan) || info == nullptr) {
        return WPAD_ERR_NO_CONTROLLER;
    }
    const Remote& remote = Get().remotes[static_cast<std::size_t>(chan)];
    // A busy remote still gives its information; only a missing one or a scripted failure is
    // refused, and then info is left unwritten.
    if (remote.infoFails || remote.probe == WPAD_ERR_NO_CONTROLLER) {
        return WPAD_ERR_NO_CONTROLLER;
    }
    info->battery = remote.battery;
    return WPAD_ERR_NONE;
}

void WPADControlMotor(std::int32_t chan, std::int32_t command)
{
    std::lock_guard<std::mutex> guard(Mutex());
    Log("WPADControlMotor", chan, {static_cast<double>(command)});
    if (Valid(chan)) {
        // Any command other than WPAD_MOTOR_RUMBLE counts as stopping the motor.
        Get().remotes[static_cast<std::size_t>(chan)].motorOn = command == WPAD_MOTOR_RUMBLE;
    }
}

void WPADSetDataFormat(std::int32_t chan, std::uint32_t format)
{
    std::lock_guard<std::mutex> guard(Mutex());
    Log("WPADSetDataFormat", chan, {static_cast<double>(format)});
    if (Valid(chan)) {
        Get().remotes[static_cast<std::size_t>(chan)].format = format;
    }
}

WPADExtensionCallback WPADSetExtensionCallback(std::int32_t chan, WPADExtensionCallback callback)
{
    std::lock_guard<std::mutex> guard(Mutex());
    Log("WPADSetExtensionCallback", chan);
    if (!Valid(chan)) {
        return nullptr;
    }
    Remote& remote = Get().remotes[static_cast<std::size_t>(chan)];
    // Read before it is overwritten, so that the caller can put the old callback back later.
    const WPADExtensionCallback previous = remote.extension;
    remote.extension = callback;
    return previous;
}

void WPADDisconnect(std::int32_t chan)
{
    std::lock_guard<std::mutex> guard(Mutex());
    // Only logged: the probe result and queued frames stay as scripted until the test calls
    // Disconnect.
    Log("WPADDisconnect", chan);
}

std::int32_t WPADControlSpeaker(std::int32_t chan, std::int32_t command, WPADCallback callback)
{
    std::int32_t result = WPAD_ERR_NO_CONTROLLER;
    {
        std::lock_guard<std::mutex> guard(Mutex());
        Log("WPADControlSpeaker", chan, {static_cast<double>(command)});
        if (Valid(chan)) {
            Remote& remote = Get().remotes[static_cast<std::size_t>(chan)];
            // The bounds keep the index inside the counter array. A code outside 0 to 7 is not
            // counted but still becomes lastCommand and gets the scripted result.
            if (command >= 0 && command < kSpeakerCommands) {
                ++remote.commands[static_cast<std::size_t>(command)];
            }
            remote.lastCommand = command;
            result = Get().speakerResult;
        }
    }
    // Told at once, outside the lock: the callback may send the next command.
    if (callback != nullptr) {
        callback(chan, result);
    }
    return result;
}

std::int32_t WPADCanSendStreamData(std::int32_t chan)
{
    std::lock_guard<std::mutex> guard(Mutex());
    return Valid(chan) && Get().remotes[static_cast<std::size_t>(chan)].canSend ? 1 : 0;
}

std::int32_t WPADSendStreamData(std::int32_t chan, const void* data, std::uint16_t length)
{
    // Needs no shared state, so it runs before the lock is taken. A refused block is not counted.
    if (!Valid(chan) || data == nullptr) {
        return WPAD_ERR_NO_CONTROLLER;
    }
    std::lock_guard<std::mutex> guard(Mutex());
    Remote& remote = Get().remotes[static_cast<std::size_t>(chan)];
    // canSend is not consulted: a block sent while WPADCanSendStreamData answers 0 is still
    // counted and kept.
    ++remote.sends;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // The bytes are copied, so the caller may reuse its buffer once the call returns.
    remote.lastData.assign(bytes, bytes + length);
    return WPAD_ERR_NONE;
}
