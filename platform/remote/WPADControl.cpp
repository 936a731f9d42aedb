/*
 * Owns the state behind the KPAD and WPAD calls and gives tests the means to script and inspect
 * it. Setters write what later library calls report, and queries return copies of what those calls
 * recorded. Functions here take the mutex themselves, apart from the helpers Get, Log, Find and
 * IsPoll, which leave locking to their caller. Callbacks are fired with the lock released, because
 * they may call straight back into the library.
 */
#include "platform/remote/WPADControl.h"

#include "platform/remote/RemoteState.h"

#include <cstring>

namespace platform::remote::detail {

// A function-local static is built on first use, so the lock also works for calls made during
// static initialisation. It lives outside State, which lets Reset replace the whole state while
// holding it.
std::mutex& Mutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}

// The reference carries no protection of its own; callers hold Mutex() for as long as they use it.
State& Get()
{
    static State s_state;
    return s_state;
}

void Log(const char* name, int chan, std::initializer_list<double> args)
{
    // Only the name's pointer is stored, so it has to outlive the log, as a string literal does.
    Call call{name, chan, 0, {0.0, 0.0, 0.0}};
    for (double arg : args) {
        // Arguments past the third are dropped, which keeps the write inside the fixed array.
        if (call.argCount < 3) {
            call.args[call.argCount++] = arg;
        }
    }
    if (!Get().logging) {
        return;
    }
    std::deque<Call>& log = Get().log;
    // The oldest entry makes room before the new one goes in, so the log never grows past
    // kLogCapacity.
    if (log.size() >= kLogCapacity) {
        log.pop_front();
    }
    log.push_back(call);
}

} // namespace platform::remote::detail

namespace platform::remote {

using namespace detail;

namespace {

// Returns null for a bad channel, which turns the setters below into no-ops and makes the queries
// return their defaults. Use the pointer only under the lock.
Remote* Find(int chan)
{
    return Valid(chan) ? &Get().remotes[static_cast<std::size_t>(chan)] : nullptr;
}

// Calls checked every frame, left out of CallNames so that a test sees what the engine changed.
bool IsPoll(const char* name)
{
    // Compares the text, since equal literals from different source files need not share an
    // address.
    return std::strcmp(name, "KPADRead") == 0 || std::strcmp(name, "WPADProbe") == 0 ||
           std::strcmp(name, "KPADGetMplsStatus") == 0 || std::strcmp(name, "WPADGetInfo") == 0;
}

} // namespace

void Reset()
{
    std::lock_guard<std::mutex> guard(Mutex());
    // Also switches logging back on, as that is its starting value.
    Get() = State{};
}

KPADStatus ZeroStatus()
{
    KPADStatus status;
    // Works because KPADStatus holds only plain numbers; a member with a constructor would rule
    // out memset.
    std::memset(&status, 0, sizeof(status));
    return status;
}

KPADStatus RestingStatus()
{
    KPADStatus status = ZeroStatus();
    // Gravity alone, along negative y. Its length is 1, so acc_value below has to be 1 as well;
    // change them together.
    status.acc = {0.0f, -1.0f, 0.0f};
    status.acc_value = 1.0f;
    status.horizon = {1.0f, 0.0f};
    status.dist = 2.0f;
    status.dev_type = WPAD_DEV_CORE;
    return status;
}

void PushFrame(int chan, const Frame& frame)
{
    // PushFrames takes the lock, so it must not be held here.
    PushFrames(chan, frame, 1);
}

void PushFrames(int chan, const Frame& frame, int count)
{
    std::lock_guard<std::mutex> guard(Mutex());
    if (Remote* remote = Find(chan)) {
        // The whole batch goes in under one lock, so a read on another thread cannot land in the
        // middle of it. A count of 0 or less queues nothing.
        for (int i = 0; i < count; ++i) {
            remote->frames.push_back(frame);
        }
    }
}

void SetSteadyFrame(int chan, const Frame& frame)
{
    std::lock_guard<std::mutex> guard(Mutex());
    if (Remote* remote = Find(chan)) {
        remote->steady = frame;
    }
}

void SetLogging(bool on)
{
    std::lock_guard<std::mutex> guard(Mutex());
    // Entries already logged stay, and motor, format and speaker records go on being updated.
    Get().logging = on;
}

int QueuedFrames(int chan)
{
    std::lock_guard<std::mutex> guard(Mutex());
    const Remote* remote = Find(chan);
    return remote != nullptr ? static_cast<int>(remote->frames.size()) : 0;
}

void SetProbe(int chan, std::int32_t result, std::int32_t type)
{
    std::lock_guard<std::mutex> guard(Mutex());
    if (Remote* remote = Find(chan)) {
        // No callback is fired; Connect does both.
        remote->probe = result;
        remote->type = type;
    }
}

void SetBattery(int chan, std::uint8_t level)
{
    std::lock_guard<std::mutex> guard(Mutex());
    if (Remote* remote = Find(chan)) {
        remote->battery = level;
    }
}

void SetInfoFails(int chan, bool fails)
{
    std::lock_guard<std::mutex> guard(Mutex());
    if (Remote* remote = Find(chan)) {
        remote->infoFails = fails;
    }
}

void SetMplsStatus(int chan, std::uint8_t status)
{
    std::lock_guard<std::mutex> guard(Mutex());
    if (Remote* remote = Find(chan)) {
        remote->mplsStatus = status;
    }
}

void SetMplsCalibrationProgress(int chan, float progress)
{
    std::lock_guard<std::mutex> guard(Mutex());
    if (Remote* remote = Find(chan)) {
        remote->calibration = progress;
    }
}

bool FireConnect(int chan, std::int32_t reason)
{
    KPADConnectCallback callback = nullptr;
    {
        std::lock_guard<std::mutex> guard(Mutex());
        if (const Remote* remote = Find(chan)) {
            // Copied out so that it can be called after the lock is released. Calling it under the
            // lock would deadlock as soon as it made a KPAD or WPAD call.
            callback = remote->connect;
        }
    }
    if (callback == nullptr) {
        return false;
    }
    callback(chan, reason);
    return true;
}

bool FireExtension(int chan, std::int32_t type)
{
    WPADExtensionCallback callback = nullptr;
    {
        std::lock_guard<std::mutex> guard(Mutex());
        if (Remote* remote = Find(chan)) {
            // Stored before the callback runs, so a WPADProbe made from inside it already sees the
            // new type. It is stored even when no callback is registered.
            remote->type = type;
            callback = remote->extension;
        }
    }
    if (callback == nullptr) {
        return false;
    }
    callback(chan, type);
    return true;
}

void Connect(int chan, std::int32_t type)
{
    // The probe has to answer before the callback runs, in case the callback probes. Both calls
    // take the lock themselves.
    SetProbe(chan, WPAD_ERR_NONE, type);
    FireConnect(chan, 0);
}

void Disconnect(int chan)
{
    {
        // This scope ends before FireConnect, which locks again. Callbacks, motor state and data
        // format are kept across the disconnection.
        std::lock_guard<std::mutex> guard(Mutex());
        if (Remote* remote = Find(chan)) {
            remote->probe = WPAD_ERR_NO_CONTROLLER;
            remote->frames.clear();
            remote->steady = Frame::Empty();
        }
    }
    FireConnect(chan, 1);
}

std::vector<Call> Calls()
{
    std::lock_guard<std::mutex> guard(Mutex());
    return {Get().log.begin(), Get().log.end()};
}

void ClearCalls()
{
    std::lock_guard<std::mutex> guard(Mutex());
    Get().log.clear();
}

std::vector<const char*> CallNames(int chan)
{
    std::lock_guard<std::mutex> guard(Mutex());
    std::vector<const char*> names;
    for (const Call& call : Get().log) {
        // The channel must match exactly: -1 selects the calls without a channel here, not every
        // channel as in CountCalls.
        if (call.chan == chan && !IsPoll(call.name)) {
            names.push_back(call.name);
        }
    }
    return names;
}

int CountCalls(const char* name, int chan)
{
    std::lock_guard<std::mutex> guard(Mutex());
    int count = 0;
    for (const Call& call : Get().log) {
        if ((chan < 0 || call.chan == chan) && std::strcmp(call.name, name) == 0) {
            ++count;
        }
    }
    return count;
}

bool LastCall(const char* name, int chan, Call* out)
{
    std::lock_guard<std::mutex> guard(Mutex());
    // Searches from the newest entry back, so the first match is the latest call. On false, out is
    // left untouched.
    for (auto it = Get().log.rbegin(); it != Get().log.rend(); ++it) {
        if ((chan < 0 || it->chan == chan) && std::strcmp(it->name, name) == 0) {
            if (out != nullptr) {
                *out = *it;
            }
            return true;
        }
    }
    return false;
}

bool MotorOn(int chan)
{
    std::lock_guard<std::mutex> guard(Mutex());
    const Remote* remote = Find(chan);
    return remote != nullptr && remote->motorOn;
}

std::uint32_t DataFormat(int chan)
{
    std::lock_guard<std::mutex> guard(Mutex());
    const Remote* remote = Find(chan);
    return remote != nullptr ? remote->format : 0;
}

bool HasExtensionCallback(int chan)
{
    std::lock_guard<std::mutex> guard(Mutex());
    const Remote* remote = Find(chan);
    return remote != nullptr && remote->extension != nullptr;
}

bool HasAllocator()
{
    std::lock_guard<std::mutex> guard(Mutex());
    return Get().alloc != nullptr && Get().free != nullptr;
}

void* MplsWorkarea()
{
    std::lock_guard<std::mutex> guard(Mutex());
    return Get().mplsWork;
}

void SetCanSendStreamData(int chan, bool can)
{
    std::lock_guard<std::mutex> guard(Mutex());
    if (Remote* remote = Find(chan)) {
        remote->canSend = can;
    }
}

void SetSpeakerResult(std::int32_t result)
{
    std::lock_guard<std::mutex> guard(Mutex());
    Get().speakerResult = result;
}

int SpeakerCommandCount(int chan, std::int32_t command)
{
    std::lock_guard<std::mutex> guard(Mutex());
    const Remote* remote = Find(chan);
    // Uses the same bounds as the counting in WPADControlSpeaker, so codes outside 0 to 7 report
    // 0.
    if (remote == nullptr || command < 0 || command >= kSpeakerCommands) {
        return 0;
    }
    return remote->commands[static_cast<std::size_t>(command)];
}

std::int32_t LastSpeakerCommand(int chan)
{
    std::lock_guard<std::mutex> guard(Mutex());
    const Remote* remote = Find(chan);
    return remote != nullptr ? remote->lastCommand : -1;
}

int StreamSendCount(int chan)
{
    std::lock_guard<std::mutex> guard(Mutex());
    const Remote* remote = Find(chan);
    return remote != nullptr ? remote->sends : 0;
}

std::vector<std::uint8_t> LastStreamData(int chan)
{
    std::lock_guard<std::mutex> guard(Mutex());
    const Remote* remote = Find(chan);
    // Returned by value, so a later send cannot change what the test holds.
    return remote != nullptr ? remote->lastData : std::vector<std::uint8_t>{};
}

} // namespace platform::remote
