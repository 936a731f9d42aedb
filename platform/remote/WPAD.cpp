#include "platform/remote/WPAD.h"

#include "platform/remote/WPADControl.h"

#include <array>
#include <mutex>

namespace {

constexpr int kCommands = 8;

struct Remote
{
    bool canSend = true;
    std::array<int, kCommands> commands{};
    std::int32_t lastCommand = -1;
    int sends = 0;
    std::vector<std::uint8_t> lastData;
};

std::mutex g_mutex;
std::array<Remote, WPAD_MAX_CONTROLLERS> g_remotes;
std::int32_t g_speakerResult = WPAD_ERR_NONE;

bool Valid(std::int32_t chan)
{
    return chan >= 0 && chan < WPAD_MAX_CONTROLLERS;
}

} // namespace

std::int32_t WPADControlSpeaker(std::int32_t chan, std::int32_t command, WPADCallback callback)
{
    std::int32_t result = WPAD_ERR_NO_CONTROLLER;
    if (Valid(chan)) {
        std::lock_guard<std::mutex> guard(g_mutex);
        Remote& remote = g_remotes[static_cast<std::size_t>(chan)];
        if (command >= 0 && command < kCommands) {
            ++remote.commands[static_cast<std::size_t>(command)];
        }
        remote.lastCommand = command;
        result = g_speakerResult;
    }
    // Told at once: the host's remotes answer without delay.
    if (callback != nullptr) {
        callback(chan, result);
    }
    return result;
}

std::int32_t WPADCanSendStreamData(std::int32_t chan)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    return Valid(chan) && g_remotes[static_cast<std::size_t>(chan)].canSend ? 1 : 0;
}

std::int32_t WPADSendStreamData(std::int32_t chan, const void* data, std::uint16_t length)
{
    if (!Valid(chan) || data == nullptr) {
        return WPAD_ERR_NO_CONTROLLER;
    }
    std::lock_guard<std::mutex> guard(g_mutex);
    Remote& remote = g_remotes[static_cast<std::size_t>(chan)];
    ++remote.sends;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    remote.lastData.assign(bytes, bytes + length);
    return WPAD_ERR_NONE;
}

void platform::remote::Reset()
{
    std::lock_guard<std::mutex> guard(g_mutex);
    g_remotes = {};
    g_speakerResult = WPAD_ERR_NONE;
}

void platform::remote::SetCanSendStreamData(int chan, bool can)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    if (Valid(chan)) {
        g_remotes[static_cast<std::size_t>(chan)].canSend = can;
    }
}

void platform::remote::SetSpeakerResult(std::int32_t result)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    g_speakerResult = result;
}

int platform::remote::SpeakerCommandCount(int chan, std::int32_t command)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    if (!Valid(chan) || command < 0 || command >= kCommands) {
        return 0;
    }
    return g_remotes[static_cast<std::size_t>(chan)].commands[static_cast<std::size_t>(command)];
}

std::int32_t platform::remote::LastSpeakerCommand(int chan)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    return Valid(chan) ? g_remotes[static_cast<std::size_t>(chan)].lastCommand : -1;
}

int platform::remote::StreamSendCount(int chan)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    return Valid(chan) ? g_remotes[static_cast<std::size_t>(chan)].sends : 0;
}

std::vector<std::uint8_t> platform::remote::LastStreamData(int chan)
{
    std::lock_guard<std::mutex> guard(g_mutex);
    return Valid(chan) ? g_remotes[static_cast<std::size_t>(chan)].lastData : std::vector<std::uint8_t>{};
}
