// The game settings' files in the flash home: capture files, one per slot, and the globals file of
// the external variables' values; with the disc's and the message board's captures behind the
// higher slots.
//
// A file is never rewritten in place: the new one is written under a temporary name, every result
// and byte count is checked, and only a complete file is renamed over the old one, so that a failed
// or interrupted save leaves the previous file as it was.

#include "core/files/cFile.h"
#include "core/files/cFileSystem.h"
#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/objects/cGroup.h"
#include "core/text/cStr.h"
#include "engine/platform/eMemCard.h"
#include "engine/platform/eMemCardPlatform.h"
#include "engine/platform/eWiiMessage.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/script/definitions/gcExternalVariable.h"
#include "platform/flash/NAND.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

char gLastNandFilename[kNandFilenameSize] = {};
char gLastBadFilename[kNandFilenameSize] = {};

namespace {

constexpr int kLengthSize = 4;
constexpr int kFileUnit = 32;
// Owner read and write, group read; no attributes.
constexpr std::uint8_t kFilePermissions = 0x34;
constexpr const char* kCapturePrefix = "save";
constexpr const char* kCaptureSuffix = ".bin";
constexpr const char* kGlobalsName = "globals2.bin";
constexpr const char* kTempSuffix = ".tmp";
// The globals stream is built in a buffer larger than the file; the file takes its first 1024 bytes.
constexpr int kGlobalsBufferSize = 1270;
// The largest capture file a restore can take: one of the largest capture buffer.
constexpr int kMaxDiskFileSize =
    (kLengthSize + gcGameSettings::kWorkBufferSize + kFileUnit - 1) / kFileUnit * kFileUnit;
static_assert(gcGameSettings::kMinDiskFileSize ==
                  (kLengthSize + gcGameSettings::kMinDiskCaptureSize + kFileUnit - 1) / kFileUnit * kFileUnit,
              "a minimum-length capture makes a minimum-length file");
static_assert(1 + gcGameSettings::kMaxGlobals * 32 <= gcGameSettings::kGlobalsFileSize * 8,
              "the globals file has room for every value it keeps");

// Capture and globals files pass through this buffer (main thread only); one unit more than the
// largest file tells a longer file by its read count.
alignas(32) unsigned char s_diskBuffer[kMaxDiskFileSize + kFileUnit];

int RoundUp(int n)
{
    return (n + kFileUnit - 1) / kFileUnit * kFileUnit;
}

unsigned int GetBigEndian32(const unsigned char* p)
{
    return (static_cast<unsigned int>(p[0]) << 24) | (static_cast<unsigned int>(p[1]) << 16) |
           (static_cast<unsigned int>(p[2]) << 8) | p[3];
}

unsigned int GetLittleEndian32(const unsigned char* p)
{
    return (static_cast<unsigned int>(p[3]) << 24) | (static_cast<unsigned int>(p[2]) << 16) |
           (static_cast<unsigned int>(p[1]) << 8) | p[0];
}

void PutBigEndian32(unsigned char* p, unsigned int v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Formats into gLastNandFilename; false (with the name cleared) when the path would not fit.
bool FormatName(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool FormatName(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(gLastNandFilename, sizeof(gLastNandFilename), format, args);
    va_end(args);
    if (length < 0 || length >= static_cast<int>(sizeof(gLastNandFilename))) {
        gLastNandFilename[0] = '\0';
        return false;
    }
    return true;
}

// Starts the flash library and formats the path of name in the home folder into gLastNandFilename
// ("%s/%s%u%s" for a capture slot, "%s/%s" without one). Failures are in the status; false.
bool FlashPath(const char* name, const unsigned int* slot)
{
    long result = NANDInit();
    char home[NAND_MAX_NAME_LENGTH] = {};
    if (result == NAND_RESULT_OK) {
        result = NANDGetHomeDir(home);
    }
    if (result != NAND_RESULT_OK) {
        UpdateNandStatus(result);
        return false;
    }
    home[sizeof(home) - 1] = '\0';
    const bool fits =
        slot != nullptr ? FormatName("%s/%s%u%s", home, name, *slot, kCaptureSuffix) : FormatName("%s/%s", home, name);
    if (!fits) {
        UpdateNandStatus(NAND_RESULT_INVALID);
    }
    return fits;
}

bool CapturePath(unsigned int slot)
{
    return FlashPath(kCapturePrefix, &slot);
}

// Formats the capture path of slot and checks that the file is there; failures are in the status.
bool FindCapture(unsigned int slot)
{
    if (!CapturePath(slot)) {
        return false;
    }
    NANDStatus status{};
    const long found = NANDGetStatus(gLastNandFilename, &status);
    if (found != NAND_RESULT_OK) {
        UpdateNandStatus(found);
        return false;
    }
    return true;
}

// Writes size bytes of s_diskBuffer as the file at gLastNandFilename through its temporary file.
// Every failure is in the status and removes the temporary file.
void WriteFileSafely(int size)
{
    char path[kNandFilenameSize];
    std::memcpy(path, gLastNandFilename, sizeof(path));
    char temp[kNandFilenameSize + 4];
    std::snprintf(temp, sizeof(temp), "%s%s", path, kTempSuffix);
    // An earlier save cut short may have left its temporary file.
    NANDDelete(temp);
    long result = NANDCreate(temp, kFilePermissions, 0);
    if (result != NAND_RESULT_OK) {
        UpdateNandStatus(result);
        return;
    }
    NANDFileInfo info{};
    result = NANDOpen(temp, &info, NAND_ACCESS_WRITE);
    if (result != NAND_RESULT_OK) {
        UpdateNandStatus(result);
        NANDDelete(temp);
        return;
    }
    const std::int32_t written = NANDWrite(&info, s_diskBuffer, static_cast<std::uint32_t>(size));
    const std::int32_t closed = NANDClose(&info);
    if (written != size) {
        // A short write is a write that failed: the file would read as another capture.
        result = written < 0 ? written : NAND_RESULT_FATAL_ERROR;
    } else if (closed != NAND_RESULT_OK) {
        // The bytes may not have reached the flash.
        result = closed;
    } else {
        result = NANDRename(temp, path);
    }
    if (result != NAND_RESULT_OK) {
        NANDDelete(temp);
    }
    // The name of a damaged file is the real file's, not the temporary one's.
    std::memcpy(gLastNandFilename, path, sizeof(path));
    UpdateNandStatus(result);
}

// Reads the whole file at gLastNandFilename into s_diskBuffer: its length, or -1 with the status
// set when it cannot be opened or read.
int ReadFlashFile()
{
    NANDFileInfo info{};
    const long opened = NANDOpen(gLastNandFilename, &info, NAND_ACCESS_READ);
    if (opened != NAND_RESULT_OK) {
        UpdateNandStatus(opened);
        return -1;
    }
    const std::int32_t got = NANDRead(&info, s_diskBuffer, sizeof(s_diskBuffer));
    NANDClose(&info);
    if (got < 0) {
        UpdateNandStatus(got);
        return -1;
    }
    return static_cast<int>(got);
}

// The bytes of the capture in a flash capture file of length bytes in s_diskBuffer that a buffer of
// limit bytes takes, or -1 (status 11, the file kept as the bad one) when no capture could have made
// the file or its capture does not fit limit bytes. Files of longer captures than the minimum are
// whole 32-byte units. A capture shorter than the minimum is stored padded with zeros to it, so a
// minimum-length capture fits a shorter buffer when nothing but zeros lies past the buffer.
int FlashCaptureLength(int length, int limit)
{
    if (length >= gcGameSettings::kMinDiskFileSize && length <= kMaxDiskFileSize && length % kFileUnit == 0) {
        const unsigned int count = GetBigEndian32(s_diskBuffer);
        if (count <= static_cast<unsigned int>(length - kLengthSize)) {
            if (count <= static_cast<unsigned int>(limit)) {
                return static_cast<int>(count);
            }
            const unsigned char* capture = s_diskBuffer + kLengthSize;
            if (count == static_cast<unsigned int>(gcGameSettings::kMinDiskCaptureSize) && limit >= 0 &&
                std::all_of(capture + limit, capture + count, [](unsigned char b) { return b == 0; })) {
                return limit;
            }
        }
    }
    UpdateNandStatus(NAND_RESULT_ECC_CRIT);
    return -1;
}

// Stores count (0 for an empty capture) and the n bytes of data, zeros without data, as the
// capture file of slot.
void StoreCapture(unsigned int slot, const unsigned char* data, int n, unsigned int count)
{
    if (!CapturePath(slot) || slot == gcGameSettings::kMemoryOnlySlot) {
        return;
    }
    const int size = RoundUp(kLengthSize + n);
    std::memset(s_diskBuffer, 0, static_cast<std::size_t>(size));
    PutBigEndian32(s_diskBuffer, count);
    if (data != nullptr) {
        std::memcpy(s_diskBuffer + kLengthSize, data, static_cast<std::size_t>(n));
    }
    WriteFileSafely(size);
}

// Calls fn on the first kMaxGlobals external variables of the game, in group order.
template <class F> void ForEachGlobal(F fn)
{
    gcGame* game = gcGame::s_pGame;
    cGroup* group = game != nullptr ? game->FindGroup(gcExternalVariable::Type()) : nullptr;
    cObject* first = group != nullptr ? group->GetFirstObject() : nullptr;
    int count = 0;
    for (cObject* object = first; object != nullptr && count < gcGameSettings::kMaxGlobals;) {
        if (auto* variable = dcast<gcExternalVariable*>(object)) {
            fn(*variable);
            ++count;
        }
        object = object->GetNextInGroup();
        if (object == first) {
            break;
        }
    }
}

// The disc's capture of slot read into buffer (at most limit bytes); false when the disc has no such
// file or its little-endian length word names more than the file or buffer holds.
bool ReadDiscCapture(unsigned int slot, unsigned char* buffer, int limit)
{
    char name[kNandFilenameSize];
    const int length = std::snprintf(name, sizeof(name), "%s%u%s", kCapturePrefix, slot, kCaptureSuffix);
    if (length < 0 || length >= static_cast<int>(sizeof(name))) {
        return false;
    }
    std::memcpy(gLastNandFilename, name, sizeof(name));
    cFileHandle* file = cFileSystem::Open(name);
    if (file == nullptr) {
        return false;
    }
    const unsigned int size = cFileSystem::GetSize(file);
    bool ok = size >= static_cast<unsigned int>(kLengthSize);
    unsigned int count = 0;
    if (ok) {
        unsigned char word[kLengthSize];
        cFileSystem::Read(file, word, kLengthSize);
        count = GetLittleEndian32(word);
        ok = count <= size - kLengthSize && count <= static_cast<unsigned int>(limit);
    }
    if (ok) {
        cFileSystem::Read(file, buffer, count);
    } else {
        // Damaged data, but not a flash file: the bad name would delete a flash file of the same name.
        eMemCardPlatform::UpdateStatus(NAND_RESULT_ECC_CRIT);
    }
    cFileSystem::Close(file);
    return ok;
}

} // namespace

void UpdateNandStatus(long result)
{
    if (result == NAND_RESULT_ECC_CRIT || result == NAND_RESULT_AUTHENTICATION) {
        std::memcpy(gLastBadFilename, gLastNandFilename, sizeof(gLastBadFilename));
        gLastBadFilename[sizeof(gLastBadFilename) - 1] = '\0';
    }
    eMemCardPlatform::UpdateStatus(result);
}

bool gcGameSettings::SaveCaptureToDisk(cOutStream& stream, unsigned int slot, unsigned int empty)
{
    // Bytes past the stream's buffer were never stored.
    const int n = std::clamp(stream.GetByteSize(), 0, std::min(stream.GetCapacity(), kWorkBufferSize));
    StoreCapture(slot, stream.GetBuffer(), n, empty != 0 ? 0u : static_cast<unsigned int>(n));
    return true;
}

bool gcGameSettings::RestoreCaptureFromDisk(unsigned int slot, unsigned int)
{
    if (m_captures.GetSize() == 0) {
        return false;
    }
    cArray<unsigned char>& buffer = m_captures[0];
    if (slot >= kFirstMessageSlot) {
        unsigned long size = static_cast<unsigned long>(buffer.GetSize());
        if (WiiGetSaveAvailFromMsg(slot - kFirstMessageSlot, reinterpret_cast<char*>(buffer.GetData()), &size) == 0) {
            return false;
        }
    } else if (slot >= kNumDiskSlots) {
        if (!ReadDiscCapture(slot, buffer.GetData(), buffer.GetSize())) {
            return false;
        }
    } else {
        if (!CapturePath(slot)) {
            return false;
        }
        const int length = ReadFlashFile();
        if (length < 0) {
            return false;
        }
        const int count = FlashCaptureLength(length, buffer.GetSize());
        if (count < 0) {
            return false;
        }
        std::memcpy(buffer.GetData(), s_diskBuffer + kLengthSize, static_cast<std::size_t>(count));
    }
    m_captureValid[0] = true;
    return true;
}

bool gcGameSettings::GetGameSaveAvailOnDisk(unsigned int slot) const
{
    if (slot >= kFirstMessageSlot) {
        return WiiGetSaveAvailFromMsg(slot - kFirstMessageSlot, nullptr, nullptr) != 0;
    }
    if (slot == kMemoryOnlySlot) {
        return WiiGetSetupMsgs() != 0;
    }
    if (slot >= kNumDiskSlots) {
        char path[cStr::kSize];
        const int length = std::snprintf(path, sizeof(path), "%s/%s%u%s", cFile::s_dataDir.c_str(), kCapturePrefix,
                                         slot, kCaptureSuffix);
        return length > 0 && length < static_cast<int>(sizeof(path)) && cFileSystem::Exists(path);
    }
    if (!FindCapture(slot)) {
        return false;
    }
    const int length = ReadFlashFile();
    if (length < 0) {
        return false;
    }
    const int limit = m_captures.GetSize() > 0 ? m_captures[0].GetSize() : 0;
    // An empty slot's file holds length word 0.
    return FlashCaptureLength(length, limit) >= 0 && GetBigEndian32(s_diskBuffer) != 0;
}

bool gcGameSettings::DeleteGameSave(unsigned int slot)
{
    if (!FindCapture(slot)) {
        return false;
    }
    UpdateNandStatus(NANDDelete(gLastNandFilename));
    // The slot keeps a file of a minimum-length capture, with nothing in it.
    StoreCapture(slot, nullptr, kMinDiskCaptureSize, 0);
    return true;
}

bool gcGameSettings::SaveGlobalsToFile(unsigned int clear)
{
    alignas(32) unsigned char buffer[kGlobalsBufferSize] = {};
    cOutStream out(buffer, sizeof(buffer));
    if (clear == 0) {
        out.Write(1u, 1, false);
        ForEachGlobal([&out](const gcExternalVariable& variable) { out.Write(variable.fValue, false); });
    }
    if (!FlashPath(kGlobalsName, nullptr)) {
        return true;
    }
    std::memcpy(s_diskBuffer, buffer, kGlobalsFileSize);
    WriteFileSafely(kGlobalsFileSize);
    return true;
}

bool gcGameSettings::LoadGlobalsFromFile(unsigned int)
{
    if (!FlashPath(kGlobalsName, nullptr)) {
        return false;
    }
    const int length = ReadFlashFile();
    if (length < 0) {
        return false;
    }
    if (length != kGlobalsFileSize) {
        UpdateNandStatus(NAND_RESULT_ECC_CRIT);
        return false;
    }
    cInStream in(s_diskBuffer, kGlobalsFileSize);
    unsigned int values = 0;
    in.Read(values, 1, false);
    if (values != 0) {
        ForEachGlobal([&in](gcExternalVariable& variable) { in.Read(variable.fValue, false); });
    }
    return true;
}
