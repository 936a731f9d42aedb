#pragma once
// The remote stand-in's shared state: per remote what the tests scripted and what the engine set, and the
// call log. Internal to platform/remote.

#include "platform/remote/WPADControl.h"

#include <array>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <vector>

namespace platform::remote::detail {

constexpr int kSpeakerCommands = 8;
constexpr std::size_t kLogCapacity = 65536;

struct Remote
{
    std::deque<Frame> frames;
    Frame steady = Frame::Empty();
    std::int32_t probe = WPAD_ERR_NO_CONTROLLER;
    std::int32_t type = WPAD_DEV_NOT_FOUND;
    std::uint8_t battery = 4;
    bool infoFails = false;
    std::uint8_t mplsStatus = 0;
    float calibration = 0.0f;
    KPADConnectCallback connect = nullptr;
    WPADExtensionCallback extension = nullptr;
    bool motorOn = false;
    std::uint32_t format = 0;

    bool canSend = true;
    std::array<int, kSpeakerCommands> commands{};
    std::int32_t lastCommand = -1;
    int sends = 0;
    std::vector<std::uint8_t> lastData;
};

struct State
{
    std::array<Remote, WPAD_MAX_CONTROLLERS> remotes;
    std::int32_t speakerResult = WPAD_ERR_NONE;
    WPADAlloc alloc = nullptr;
    WPADFree free = nullptr;
    void* mplsWork = nullptr;
    std::deque<Call> log;
    bool logging = true;
};

// The state, behind its lock: the library's callbacks may come from any thread.
std::mutex& Mutex();
State& Get();

inline bool Valid(std::int32_t chan)
{
    return chan >= 0 && chan < WPAD_MAX_CONTROLLERS;
}

// Appends a call to the log; the caller holds the lock.
void Log(const char* name, int chan, std::initializer_list<double> args = {});

} // namespace platform::remote::detail
