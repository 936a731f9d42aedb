/*
 * Acts as a THP movie player without decoding any video: a movie is a short big-endian header, and
 * a decoded frame is three planes filled with one byte taken from the frame number. One global
 * player holds the state. The calls build on each other in the order init, open, set buffer,
 * preload, decode, and a step taken too early reports failure. The platform::movie functions build
 * such movies, arrange failures and expose the player's state.
 */
#include "platform/movie/THP.h"

#include "platform/disc/DVD.h"
#include "platform/movie/THPControl.h"

#include <algorithm>
#include <cstring>

namespace {

struct Player
{
    bool initialised = false;
    THPSimpleReadErrorCallback callback = nullptr;
    bool open = false;
    THPVideoInfo video{};
    THPAudioInfo audio{};
    std::int32_t frames = 0;
    unsigned char* work = nullptr;
    bool preloaded = false;
    bool audioPlaying = false;
    std::int32_t volume = 0;
    std::int32_t audioSystem = -1;
    std::int32_t next = 0; // the frame the next decode produces
    THPTextureSet set{};
    bool failOpen = false;
    bool failPreLoad = false;
    // Decoding starts at frame 0, so -1 matches no frame and means no failure.
    std::int32_t failDecodeAt = -1;
    std::vector<std::string> calls;
    std::vector<std::string> paths;
};

Player g_player;

constexpr int kMaxPolls = 100000;

std::uint32_t Round32(std::uint64_t n)
{
    // Rounds up to a multiple of 32: 32 stays 32 and 33 becomes 64.
    return static_cast<std::uint32_t>((n + 31) & ~std::uint64_t{31});
}

std::uint32_t YSize()
{
    return Round32(std::uint64_t{g_player.video.xSize} * g_player.video.ySize);
}

std::uint32_t UVSize()
{
    // Each chroma plane has a quarter of the luma samples. For 100 x 50, luma is 5000 bytes
    // rounded to 5024 and each chroma plane 1250 rounded to 1280.
    return Round32(std::uint64_t{g_player.video.xSize} * g_player.video.ySize / 4);
}

std::uint32_t Get32(const unsigned char* p)
{
    // Bytes are widened before the shift, so a first byte of 0x80 or more does not run into the
    // sign bit of an int.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Overwrites four bytes in place, highest first; out must already reach at + 4.
void Put32(std::vector<unsigned char>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<unsigned char>(v >> (24 - 8 * i));
    }
}

void Note(const char* name)
{
    g_player.calls.emplace_back(name);
}

// Runs the callback inside the failing call, before that call returns its own failure.
void ReadError()
{
    if (g_player.callback != nullptr) {
        g_player.callback();
    }
}

// The header through the disc, waiting for the read; false when the file is missing, short or unreadable.
bool ReadHeader(const char* path, unsigned char* header)
{
    DVDFileInfo file;
    if (!DVDOpen(path, &file)) {
        return false;
    }
    bool ok = file.length >= platform::movie::kHeaderSize;
    // Disc reads want a 32-byte aligned buffer and a length in multiples of 32, so the read goes
    // through this block and just the header part is copied out.
    alignas(32) unsigned char buffer[32];
    if (ok) {
        ok = DVDReadAsyncPrio(&file, buffer, sizeof buffer, 0, nullptr, 2) != 0;
    }
    int polls = 0;
    while (ok) {
        const std::int32_t state = DVDGetCommandBlockStatus(&file.cb);
        if (state == DVD_STATE_END) {
            break;
        }
        // Busy polls alone are counted, since any other unfinished state ends the wait at once.
        // Cancelling comes before leaving because the read targets a buffer on this stack.
        if (state != DVD_STATE_BUSY || ++polls == kMaxPolls) {
            DVDCancel(&file.cb);
            ok = false;
        }
    }
    DVDClose(&file);
    if (ok) {
        std::memcpy(header, buffer, platform::movie::kHeaderSize);
    }
    return ok;
}

} // namespace

BOOL THPSimpleInit(std::int32_t audioSystem, THPSimpleReadErrorCallback callback)
{
    Note("THPSimpleInit");
    // A second init without a quit is refused and keeps the first callback and audio system.
    if (g_player.initialised) {
        return 0;
    }
    g_player.initialised = true;
    g_player.callback = callback;
    g_player.audioSystem = audioSystem;
    return 1;
}

void THPSimpleQuit()
{
    Note("THPSimpleQuit");
    g_player.initialised = false;
    g_player.callback = nullptr;
}

BOOL THPSimpleOpen(const char* path)
{
    Note("THPSimpleOpen");
    // Noted before any check, so refused opens appear in OpenedPaths too, a null path as an empty
    // string.
    g_player.paths.emplace_back(path != nullptr ? path : "");
    if (!g_player.initialised || g_player.open || path == nullptr) {
        return 0;
    }
    unsigned char header[platform::movie::kHeaderSize];
    if (!ReadHeader(path, header) || Get32(header) != platform::movie::kMagic) {
        return 0;
    }
    // Checked after the header, so a missing or malformed movie fails without the callback, while
    // a forced failure on a valid one reports a read error.
    if (g_player.failOpen) {
        ReadError();
        return 0;
    }
    const std::uint32_t width = Get32(header + 4);
    const std::uint32_t height = Get32(header + 8);
    const std::uint32_t frames = Get32(header + 12);
    // Sides are limited to 16 bits, which keeps width times height within 32 bits, and the frame
    // count must fit the signed counter it is stored in.
    if (width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF || frames == 0 || frames > 0x7FFFFFFF) {
        return 0;
    }
    g_player.open = true;
    g_player.video = THPVideoInfo{width, height, 0};
    g_player.audio = THPAudioInfo{Get32(header + 16), Get32(header + 20), Get32(header + 24), 1};
    g_player.frames = static_cast<std::int32_t>(frames);
    // A newly opened movie needs its own buffer and preload; nothing carries over from the last
    // one.
    g_player.work = nullptr;
    g_player.preloaded = false;
    g_player.next = 0;
    g_player.set = THPTextureSet{nullptr, nullptr, nullptr, -1};
    return 1;
}

BOOL THPSimpleClose()
{
    Note("THPSimpleClose");
    if (!g_player.open) {
        return 0;
    }
    g_player.open = false;
    g_player.work = nullptr;
    g_player.preloaded = false;
    g_player.set = THPTextureSet{nullptr, nullptr, nullptr, -1};
    return 1;
}

BOOL THPSimpleGetVideoInfo(THPVideoInfo* info)
{
    Note("THPSimpleGetVideoInfo");
    if (!g_player.open || info == nullptr) {
        return 0;
    }
    *info = g_player.video;
    return 1;
}

BOOL THPSimpleGetAudioInfo(THPAudioInfo* info)
{
    Note("THPSimpleGetAudioInfo");
    if (!g_player.open || info == nullptr) {
        return 0;
    }
    *info = g_player.audio;
    return 1;
}

std::uint32_t THPSimpleCalcNeedMemory()
{
    Note("THPSimpleCalcNeedMemory");
    if (!g_player.open) {
        return 0;
    }
    // For 640 x 480 this is 307200 + 2 * 76800 = 460800 bytes of planes, plus the read buffer.
    return YSize() + 2 * UVSize() + platform::movie::kReadBufferSize;
}

BOOL THPSimpleSetBuffer(void* buffer)
{
    Note("THPSimpleSetBuffer");
    if (!g_player.open || buffer == nullptr) {
        return 0;
    }
    // The memory stays the caller's: it must hold the size from THPSimpleCalcNeedMemory and
    // outlive the decoding, which writes straight into it.
    g_player.work = static_cast<unsigned char*>(buffer);
    // The player's own planes open its work memory.
    g_player.set.ytexture = g_player.work;
    // The planes lie back to back at rounded sizes: for 640 x 480, U starts at 307200 and V at
    // 384000.
    g_player.set.utexture = g_player.work + YSize();
    g_player.set.vtexture = g_player.work + YSize() + UVSize();
    g_player.set.frameNumber = -1;
    return 1;
}

BOOL THPSimplePreLoad(BOOL)
{
    Note("THPSimplePreLoad");
    if (!g_player.open || g_player.work == nullptr) {
        return 0;
    }
    if (g_player.failPreLoad) {
        ReadError();
        return 0;
    }
    g_player.preloaded = true;
    return 1;
}

void THPSimpleAudioStart()
{
    Note("THPSimpleAudioStart");
    g_player.audioPlaying = g_player.open;
}

void THPSimpleAudioStop()
{
    Note("THPSimpleAudioStop");
    g_player.audioPlaying = false;
}

// Decoding is refused until the next preload, then goes on with the frame where it stopped, as
// next is not touched.
void THPSimpleLoadStop()
{
    Note("THPSimpleLoadStop");
    g_player.preloaded = false;
}

BOOL THPSimpleSetVolume(std::int32_t volume, std::int32_t)
{
    Note("THPSimpleSetVolume");
    // A volume outside 0 to 127 is refused and the old one stays.
    if (volume < 0 || volume > 127) {
        return 0;
    }
    g_player.volume = volume;
    return 1;
}

// Here 0 is success, unlike the BOOL calls. The end of the movie and a read error both answer 1,
// but just the error runs the callback.
std::int32_t THPSimpleDecode(std::int32_t)
{
    Note("THPSimpleDecode");
    if (!g_player.open || !g_player.preloaded || g_player.next >= g_player.frames) {
        return 1;
    }
    // The position does not advance, so decoding fails at this frame again until FailDecodeAt is
    // changed.
    if (g_player.next == g_player.failDecodeAt) {
        ReadError();
        return 1;
    }
    // Keeps the low eight bits, so frame 300 fills its planes with 44. The fills cover the exact
    // plane areas and leave the rounding bytes alone.
    const int value = g_player.next & 0xFF;
    std::memset(g_player.set.ytexture, value, std::uint64_t{g_player.video.xSize} * g_player.video.ySize);
    const std::uint64_t uv = std::uint64_t{g_player.video.xSize} * g_player.video.ySize / 4;
    std::memset(g_player.set.utexture, value, uv);
    std::memset(g_player.set.vtexture, value, uv);
    g_player.set.frameNumber = g_player.next++;
    return 0;
}

THPTextureSet* THPSimpleGetTextureSet()
{
    Note("THPSimpleGetTextureSet");
    // Points at the player's own set, so the next decode changes what an earlier caller holds. The
    // planes are null until a buffer is set.
    return &g_player.set;
}

std::int32_t THPSimpleGetTotalFrame()
{
    Note("THPSimpleGetTotalFrame");
    return g_player.open ? g_player.frames : 0;
}

std::vector<unsigned char> platform::movie::MovieFile(std::uint32_t width, std::uint32_t height, std::uint32_t frames,
                                                      std::uint32_t channels, std::uint32_t frequency)
{
    std::vector<unsigned char> out(kHeaderSize);
    Put32(out, 0, kMagic);
    Put32(out, 4, width);
    Put32(out, 8, height);
    Put32(out, 12, frames);
    Put32(out, 16, channels);
    Put32(out, 20, frequency);
    // Samples for the running time at 60 frames a second: 32000 Hz and 90 frames give 48000.
    // Multiplying first, in 64 bits, avoids both overflow and the loss of part seconds.
    Put32(out, 24, static_cast<std::uint32_t>(std::uint64_t{frequency} * frames / 60));
    return out;
}

void platform::movie::Reset()
{
    // Also disarms the forced failures and forgets the init, so THPSimpleInit is needed again.
    g_player = Player{};
}

void platform::movie::FailOpen(bool fail)
{
    g_player.failOpen = fail;
}

void platform::movie::FailPreLoad(bool fail)
{
    g_player.failPreLoad = fail;
}

void platform::movie::FailDecodeAt(std::int32_t frame)
{
    g_player.failDecodeAt = frame;
}

std::vector<std::string> platform::movie::Calls()
{
    return g_player.calls;
}

int platform::movie::CountCalls(const char* name)
{
    return static_cast<int>(std::count(g_player.calls.begin(), g_player.calls.end(), name));
}

void platform::movie::ClearCalls()
{
    g_player.calls.clear();
    g_player.paths.clear();
}

std::vector<std::string> platform::movie::OpenedPaths()
{
    return g_player.paths;
}

std::int32_t platform::movie::AudioSystem()
{
    return g_player.audioSystem;
}

std::int32_t platform::movie::Volume()
{
    return g_player.volume;
}

void* platform::movie::WorkMemory()
{
    return g_player.work;
}

bool platform::movie::Initialised()
{
    return g_player.initialised;
}

bool platform::movie::Open()
{
    return g_player.open;
}

bool platform::movie::AudioPlaying()
{
    return g_player.audioPlaying;
}
