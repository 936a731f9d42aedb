/*
 * Carries out the flash work behind eMemCard: writing, checking, deleting and listing save files,
 * and keeping the title's banner. A save is a 32-byte header with CRC, kind and size, followed by
 * the payload padded to 32 bytes; Save and Load must agree on this layout. Files are written under
 * a temporary name and renamed when complete, and a completed save then makes the banner if there
 * is none. NAND results whose outcome matters go through UpdateStatus, which overwrites s_status
 * each time, so cleanup calls bypass it. The transfer buffer and the listing state are static, so
 * calls must not overlap.
 */
#include "engine/platform/eMemCardPlatform.h"

#include "core/files/cCRC.h"
#include "core/files/cFileSystem.h"
#include "core/system/cByteOrder.h"
#include "core/system/cReset.h"
#include "core/text/cStr.h"
#include "engine/platform/eTPL.h"
#include "platform/flash/NAND.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Filled by eMemCard::Initialize; the save, load, delete and listing paths start with it.
char eMemCardPlatform::s_sHomeDir[64] = {};
bool eMemCardPlatform::s_bBannerExists = false;
unsigned char eMemCardPlatform::s_iconData[kIconWidth * kIconHeight * 2] = {};
unsigned char eMemCardPlatform::s_bannerData[kBannerWidth * kBannerHeight * 2] = {};
// These hold a listing in progress between calls of FindNextFile.
char* eMemCardPlatform::s_pFindNameList = nullptr;
int eMemCardPlatform::s_nFindCount = 0;
int eMemCardPlatform::s_nCurrentFindIndex = 0;
char* eMemCardPlatform::s_pCurrentName = nullptr;
bool eMemCardPlatform::s_bFindingFiles = false;

namespace {

// The CRC is at byte 0, the kind at 4 and the size at 8, all big-endian; the rest is zero.
// Changing this makes existing saves unreadable.
constexpr std::uint32_t kHeaderSize = 32;
// It has to stay a multiple of 32, so that rounding up a chunk can never go past the end of
// s_ioBuffer.
constexpr std::uint32_t kChunkSize = 0x8000;
constexpr std::uint8_t kPermissions = 0x34;
constexpr std::uint32_t kBannerFlag = 0x10;
constexpr const char* kBannerName = "banner.bin";
constexpr const char* kTempSuffix = ".tmp";
// Has to match the length of kTempSuffix, since IsValidName reserves this much room in a name.
constexpr int kTempSuffixLength = 4;
constexpr const char* kTitle = "Snowvale";
constexpr const char* kComment = "Quarrystone";

// Flash transfers go through one aligned buffer (main thread only).
alignas(32) unsigned char s_ioBuffer[kChunkSize];
alignas(32) NANDBanner s_banner;
// Room for the largest listing accepted, each name with its terminator.
char s_findNames[eMemCardPlatform::kMaxFindNames * (NAND_MAX_NAME_LENGTH + 1)];

std::uint32_t RoundUp32(std::uint32_t n)
{
    // 33 becomes 64, and 64 stays 64.
    return (n + 31u) & ~31u;
}

// Runs the table-driven CRC over the bytes without inverting anything; the start value and final
// complement are up to CalcCRC.
std::uint32_t CRCStep(std::uint32_t crc, const unsigned char* bytes, std::uint32_t size)
{
    for (std::uint32_t i = 0; i < size; ++i) {
        crc = cCRC::s_nCRCTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc;
}

// A short transfer is a failure of its own: a short read is damaged data, a short write fatal.
std::int32_t ReadResult(std::int32_t result)
{
    // Callers come here only when the count differs from what they asked for, so a result of zero
    // or more means a short transfer.
    return result < 0 ? result : NAND_RESULT_AUTHENTICATION;
}
std::int32_t WriteResult(std::int32_t result)
{
    return result < 0 ? result : NAND_RESULT_FATAL_ERROR;
}

// Removes what a failed write left under the temporary name; the failure's status stands.
void Discard(const char* tempPath)
{
    NANDDelete(tempPath);
}

// Writes a whole file under tempPath (head in one piece, then data in chunks) and puts it in
// place of path only once it is complete and closed, so that a write that fails or is cut short
// leaves the previous file as it was. The outcome is in the status; true on success.
bool WriteWhole(const char* path, const char* tempPath, const unsigned char* head, std::uint32_t headSize,
                const unsigned char* data, std::uint32_t size)
{
    // A save cut short earlier may have left its temporary file behind.
    Discard(tempPath);
    if (eMemCardPlatform::UpdateStatus(NANDCreate(tempPath, kPermissions, 0)) != eMemCard::kStatusOK) {
        return false;
    }
    NANDFileInfo info{};
    if (eMemCardPlatform::UpdateStatus(NANDOpen(tempPath, &info, NAND_ACCESS_WRITE)) != eMemCard::kStatusOK) {
        Discard(tempPath);
        return false;
    }
    // The head is passed straight to the library and not through s_ioBuffer, so callers must
    // supply a 32-byte aligned block.
    std::int32_t written = NANDWrite(&info, head, headSize);
    bool ok = written == static_cast<std::int32_t>(headSize);
    if (!ok) {
        eMemCardPlatform::UpdateStatus(WriteResult(written));
    }
    // A payload of 40001 bytes goes out as 32768 bytes and then 7233 padded to 7264. With a size
    // of 0 the loop is skipped and data may be null.
    for (std::uint32_t offset = 0; ok && offset < size;) {
        const std::uint32_t chunk = std::min(size - offset, kChunkSize);
        const std::uint32_t rounded = RoundUp32(chunk);
        std::memcpy(s_ioBuffer, data + offset, chunk);
        // Clears the tail, so bytes of an earlier transfer do not end up in the padding.
        std::memset(s_ioBuffer + chunk, 0, rounded - chunk);
        written = NANDWrite(&info, s_ioBuffer, rounded);
        if (written != static_cast<std::int32_t>(rounded)) {
            eMemCardPlatform::UpdateStatus(WriteResult(written));
            ok = false;
        }
        offset += chunk;
    }
    if (!ok) {
        // The close result is not recorded here, so the status still tells why the write failed.
        // The file is closed before it is deleted.
        NANDClose(&info);
        Discard(tempPath);
        return false;
    }
    // A failed close means the data may not have reached the flash: the old file stays.
    if (eMemCardPlatform::UpdateStatus(NANDClose(&info)) != eMemCard::kStatusOK ||
        eMemCardPlatform::UpdateStatus(NANDRename(tempPath, path)) != eMemCard::kStatusOK) {
        Discard(tempPath);
        return false;
    }
    return true;
}

// Disc texture file read through the file system, every read checked against the file's size.
class cFileTPLSource : public eTPLSource
{
public:
    // The handle is borrowed: ReadTPL opens it, and closes it after the last read.
    explicit cFileTPLSource(cFileHandle* file) : m_pFile(file), m_nSize(cFileSystem::GetSize(file)) {}

    bool Read(std::uint32_t offset, void* dest, std::uint32_t count) override
    {
        // Testing the offset first keeps the subtraction from wrapping, and no sum is formed that
        // could overflow. In a file of 100 bytes, 20 bytes at offset 90 are refused because only
        // 10 are left.
        if (offset > m_nSize || count > m_nSize - offset) {
            return false;
        }
        cFileSystem::SetCurrentPos(m_pFile, offset);
        return cFileSystem::Read(m_pFile, dest, count) == count;
    }

private:
    cFileHandle* m_pFile;
    std::uint32_t m_nSize;
};

void Widen(const char* text, char16_t* out)
{
    int i = 0;
    do {
        // Going through unsigned char keeps bytes above 0x7F from being sign-extended. The
        // terminator is copied too, so the output needs room for one character more than the text.
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
    } while (text[i++] != 0);
}

} // namespace

bool eMemCardPlatform::ReadTPL(const char* path, char* dest, int width, int height)
{
    cFileHandle* file = cFileSystem::Open(path);
    if (file == nullptr) {
        return false;
    }
    cFileTPLSource source(file);
    // The result is kept until the file is closed, so a failed decode does not leak the handle.
    const bool ok = eTPL::ReadRGB5A3(source, width, height, dest);
    cFileSystem::Close(file);
    return ok;
}

namespace {

// The card library's results and the statuses they give; any other result is fatal.
struct tResultStatus
{
    long result;
    int status;
};

// Several results share one status, so callers cannot tell -9 from -14; both arrive as no space.
constexpr tResultStatus kResultStatuses[] = {
    {0, eMemCard::kStatusOK},
    {-1, eMemCard::kStatusAccessDenied},
    {-4, eMemCard::kStatusStorageDamaged},
    {-8, eMemCard::kStatusStorageDamaged},
    {-2, eMemCard::kStatusBusy},
    {-3, eMemCard::kStatusBusy},
    {-9, eMemCard::kStatusNoSpace},
    {-10, eMemCard::kStatusNoSpace},
    {-14, eMemCard::kStatusNoSpace},
    {-12, eMemCard::kStatusNotFound},
    {-5, eMemCard::kStatusDataDamaged},
    {-15, eMemCard::kStatusDataDamaged},
    {-6, eMemCard::kStatusExists},
    {-13, eMemCard::kStatusExists},
    {-11, eMemCard::kStatusNoEntries},
};

} // namespace

int eMemCardPlatform::UpdateStatus(long result)
{
    // A damaged file system (-4) or a failed card (-64): a reset now could make it worse.
    if (result == -4 || result == -64) {
        cDisableReset();
    }
    // Stays in force when the table has no match, as for -64.
    int status = eMemCard::kStatusFatal;
    for (const tResultStatus& entry : kResultStatuses) {
        if (entry.result == result) {
            status = entry.status;
            break;
        }
    }
    // Success is stored too and wipes out an earlier failure. A call made only to clean up must
    // therefore not be passed through here.
    eMemCard::s_status = status;
    return status;
}

bool eMemCardPlatform::IsValidName(const char* name)
{
    // "." and ".." are refused because they would name the home directory or its parent instead of
    // a save.
    if (name == nullptr || name[0] == 0 || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
        return false;
    }
    int length = 0;
    for (const char* p = name; *p != 0; ++p, ++length) {
        // As unsigned values, bytes from 0x80 up pass the control-character test; as signed ones
        // they would be negative and fail it.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) {
            return false;
        }
    }
    // Leaves room for the temporary suffix, because Save writes the file under its name plus
    // ".tmp" first.
    return length <= NAND_MAX_NAME_LENGTH - kTempSuffixLength;
}

std::uint32_t eMemCardPlatform::CalcCRC(const unsigned char* header, const void* payload, std::uint32_t size)
{
    unsigned char zeroed[kHeaderSize];
    std::memcpy(zeroed, header, kHeaderSize);
    // The CRC field is blanked in a copy, so Save with the field still empty and Load with it
    // filled in compute the same value.
    cStoreBE32(zeroed, 0);
    const std::uint32_t first = ~CRCStep(0xFFFFFFFFu, zeroed, kHeaderSize);
    // The second pass starts from the first pass's result itself, not its complement.
    return ~CRCStep(first, static_cast<const unsigned char*>(payload), size);
}

void eMemCardPlatform::Save(const eMemCard::eSaveParams& params)
{
    if (!IsValidName(params.folderName) || !IsValidName(params.fileName)) {
        eMemCard::s_status = eMemCard::kStatusAccessDenied;
        return;
    }
    // Null data is accepted with size 0, which gives a file that is only a header.
    if (params.data == nullptr && params.size != 0) {
        eMemCard::s_status = eMemCard::kStatusFatal;
        return;
    }
    const cStr folder("%s/%s", s_sHomeDir, params.folderName);
    const cStr file("%s/%s/%s", s_sHomeDir, params.folderName, params.fileName);
    const cStr temp("%s%s", file.c_str(), kTempSuffix);

    NANDStatus status{};
    // In a folder that had to be created there can be no earlier file, so the overwrite test is
    // needed only in the other branch.
    if (UpdateStatus(NANDGetStatus(folder, &status)) == eMemCard::kStatusNotFound) {
        if (UpdateStatus(NANDCreateDir(folder, kPermissions, 0)) != eMemCard::kStatusOK) {
            return;
        }
    } else if (UpdateStatus(NANDGetStatus(file, &status)) != eMemCard::kStatusNotFound && !params.overwrite) {
        // Without permission to overwrite, any answer but "not found" stops the save, an error
        // while looking included.
        eMemCard::s_status = eMemCard::kStatusExists;
        return;
    }

    alignas(32) unsigned char header[kHeaderSize] = {};
    cStoreBE32(header + 4, params.kind);
    cStoreBE32(header + 8, params.size);
    // Computed last because it covers the kind and size fields as well as the payload.
    cStoreBE32(header, CalcCRC(header, params.data, params.size));

    if (!WriteWhole(file, temp, header, kHeaderSize, static_cast<const unsigned char*>(params.data), params.size)) {
        return;
    }
    // Only a completed save goes on to the banner, so a failure above keeps its status.
    CheckBanner();
}

void eMemCardPlatform::Load(const eMemCard::eLoadParams& params)
{
    if (!IsValidName(params.folderName) || !IsValidName(params.fileName)) {
        eMemCard::s_status = eMemCard::kStatusAccessDenied;
        return;
    }
    if (params.data == nullptr && params.size != 0) {
        eMemCard::s_status = eMemCard::kStatusFatal;
        return;
    }
    const cStr file("%s/%s/%s", s_sHomeDir, params.folderName, params.fileName);
    NANDFileInfo info{};
    if (UpdateStatus(NANDOpen(file, &info, NAND_ACCESS_READ)) != eMemCard::kStatusOK) {
        return;
    }
    alignas(32) unsigned char header[kHeaderSize];
    const std::int32_t got = NANDRead(&info, header, kHeaderSize);
    if (got != static_cast<std::int32_t>(kHeaderSize)) {
        UpdateStatus(ReadResult(got));
        NANDClose(&info);
        return;
    }
    // Checked before any payload is read: the caller's buffer holds exactly params.size bytes, so
    // a save of another size must not get further.
    if (cLoadBE32(header + 4) != params.kind || cLoadBE32(header + 8) != params.size) {
        eMemCard::s_status = eMemCard::kStatusDataDamaged;
        NANDClose(&info);
        return;
    }
    unsigned char* dest = static_cast<unsigned char*>(params.data);
    for (std::uint32_t offset = 0; offset < params.size;) {
        const std::uint32_t chunk = std::min(params.size - offset, kChunkSize);
        const std::uint32_t rounded = RoundUp32(chunk);
        // The padded length goes into the shared buffer and only the real bytes are copied on. For
        // a last chunk of 7233 bytes, 7264 are read, and the extra 31 never reach the caller's
        // buffer.
        const std::int32_t read = NANDRead(&info, s_ioBuffer, rounded);
        if (read != static_cast<std::int32_t>(rounded)) {
            UpdateStatus(ReadResult(read));
            NANDClose(&info);
            return;
        }
        std::memcpy(dest + offset, s_ioBuffer, chunk);
        offset += chunk;
    }
    if (UpdateStatus(NANDClose(&info)) != eMemCard::kStatusOK) {
        return;
    }
    // By now the payload is already in the caller's buffer, as part of it is after a failed read.
    // The data may be used only if s_status is OK.
    if (CalcCRC(header, params.data, params.size) != cLoadBE32(header)) {
        eMemCard::s_status = eMemCard::kStatusDataDamaged;
    }
}

void eMemCardPlatform::Delete(const char* folderName, const char* fileName)
{
    const bool wholeFolder =
        IsValidName(folderName) && fileName != nullptr && cStrCompare(folderName, fileName, false) == 0;
    // A folder deletion needs only the folder name to be valid, as both names are then the same.
    if (!IsValidName(folderName) || (!wholeFolder && !IsValidName(fileName))) {
        eMemCard::s_status = eMemCard::kStatusAccessDenied;
        return;
    }
    const cStr target =
        wholeFolder ? cStr("%s/%s", s_sHomeDir, folderName) : cStr("%s/%s/%s", s_sHomeDir, folderName, fileName);
    // This is the last status recorded here: the banner steps below look at their results
    // directly, so the caller sees the outcome of the deletion.
    UpdateStatus(NANDDelete(target));

    // With the last save gone, the banner goes too: the home directory then lists nothing but it.
    if (s_bBannerExists) {
        std::uint32_t count = 0;
        // A null list asks only for the number of entries. More than one means something besides
        // the banner is left, so the banner stays.
        if (NANDReadDir(s_sHomeDir, nullptr, &count) != NAND_RESULT_OK || count > 1) {
            return;
        }
        // A single entry may still be a save folder, so its name is checked. With no entries there
        // is nothing to compare.
        if (count == 1) {
            char name[NAND_MAX_NAME_LENGTH + 1] = {};
            if (NANDReadDir(s_sHomeDir, name, &count) != NAND_RESULT_OK || count != 1 ||
                std::strcmp(name, kBannerName) != 0) {
                return;
            }
        }
        NANDDelete(kBannerName);
        // With the flag cleared, the next completed save makes the banner again.
        s_bBannerExists = false;
    }
}

void eMemCardPlatform::CheckBanner()
{
    if (s_bBannerExists) {
        return;
    }
    NANDStatus status{};
    // Looks at the flash itself, as the flag may be out of date. Only a definite "does not exist"
    // leads to writing, so a banner that cannot be examined is not replaced.
    if (NANDGetStatus(cStr("%s/%s", s_sHomeDir, kBannerName), &status) != NAND_RESULT_NOEXISTS) {
        s_bBannerExists = true;
        return;
    }
    char16_t title[NAND_BANNER_TEXT_LENGTH];
    char16_t comment[NAND_BANNER_TEXT_LENGTH];
    Widen(kTitle, title);
    Widen(kComment, comment);
    NANDInitBanner(&s_banner, 0, title, comment);
    std::memcpy(NANDGetBannerImage(&s_banner), s_bannerData, sizeof(s_bannerData));
    std::memcpy(NANDGetBannerIcon(&s_banner), s_iconData, sizeof(s_iconData));
    NANDSetBannerFlags(&s_banner, NANDGetBannerFlags(&s_banner) | kBannerFlag);
    // A single still icon.
    NANDSetIconSpeed(&s_banner, 0, 3);
    NANDSetIconSpeed(&s_banner, 1, 0);

    const cStr temp("%s%s", kBannerName, kTempSuffix);
    // The whole banner goes out as the head, with no payload behind it. If this fails the flag
    // stays false and the next completed save tries again.
    if (WriteWhole(kBannerName, temp, s_banner.bytes, NAND_BANNER_SIZE, nullptr, 0)) {
        s_bBannerExists = true;
    }
}

bool eMemCardPlatform::FindNextFile(cStr* name, eMemCard::eFileTime*)
{
    // The first call takes a snapshot of the names and later calls walk through it. A caller that
    // stops early leaves the listing open, and the next call goes on from there.
    if (!s_bFindingFiles) {
        std::uint32_t count = 0;
        // Asks for the count first, because the names may be fetched only if they fit into
        // s_findNames.
        if (UpdateStatus(NANDReadDir(s_sHomeDir, nullptr, &count)) != eMemCard::kStatusOK || count == 0 ||
            count > static_cast<std::uint32_t>(kMaxFindNames)) {
            return false;
        }
        if (UpdateStatus(NANDReadDir(s_sHomeDir, s_findNames, &count)) != eMemCard::kStatusOK) {
            return false;
        }
        s_pFindNameList = s_findNames;
        s_nFindCount = static_cast<int>(count);
        s_nCurrentFindIndex = 0;
        s_pCurrentName = s_pFindNameList;
        s_bFindingFiles = true;
    }
    while (s_nCurrentFindIndex < s_nFindCount) {
        const char* entry = s_pCurrentName;
        // Names lie end to end, each with its terminator: after "abc" the next one starts 4 bytes
        // on. The position moves before the type is checked, so a skipped entry is not visited
        // twice.
        s_pCurrentName += std::strlen(entry) + 1;
        ++s_nCurrentFindIndex;
        std::uint8_t type = 0;
        // Cut as a cStr would cut it; the library's formatter, as the engine's own was a fifth of a listing's time.
        char path[cStr::kSize];
        std::snprintf(path, sizeof(path), "%s/%s", s_sHomeDir, entry);
        // Plain files such as the banner are passed over, and so is an entry deleted since the
        // snapshot, whose type can no longer be read.
        if (UpdateStatus(NANDGetType(path, &type)) == eMemCard::kStatusOK && type == NAND_TYPE_DIR) {
            if (name != nullptr) {
                name->Set("%s", entry);
            }
            return true;
        }
    }
    // Closes the listing, so the call after this false reads the directory afresh.
    s_nFindCount = 0;
    s_nCurrentFindIndex = 0;
    s_bFindingFiles = false;
    return false;
}
