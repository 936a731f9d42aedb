/*
 * Answers the game's save-storage calls for the console's internal flash. Saving, loading,
 * deleting and listing are passed on to eMemCardPlatform, while the size and free-space figures
 * are worked out here. Initialize must run first, because it starts the NAND library and fills the
 * home directory from which the paths here are built. Outcomes are left in the shared s_status,
 * which the next call may overwrite, so callers read it straight after the call they care about.
 */
#include "engine/platform/eMemCard.h"

#include "core/system/cReset.h"
#include "core/text/cStr.h"
#include "engine/platform/eMemCardPlatform.h"
#include "platform/flash/NAND.h"

#include <algorithm>
#include <climits>
#include <cstdint>

int eMemCard::s_status = 0;
int eMemCard::s_nSaveLevel = 0;
int eMemCard::s_nLoadLevel = 0;
int eMemCard::s_nMaxDirectories = 0;
bool eMemCard::s_bAutoSaveEnabled = true;

namespace {

constexpr std::int64_t kBlockSize = 16384;
// Blocks without a banner: the banner file takes two.
constexpr std::int64_t kBannerBlocks = 2;

// 16 KB blocks of a file holding n payload bytes behind the 32-byte header.
std::int64_t Blocks(std::int64_t n)
{
    // A negative size counts as an empty payload, which still takes one block for the header.
    n = std::max<std::int64_t>(n, 0);
    // The payload is padded to 32 bytes, the header added and the sum rounded up to whole blocks.
    // 16352 bytes and the header fill one block exactly; 16353 bytes pad to 16384 and need two.
    return (((n + 31) & ~std::int64_t{31}) + kBlockSize + 31) / kBlockSize;
}

int ToInt(std::int64_t v)
{
    // Sums are made in 64 bits and clamped only here, so a huge count gives INT_MAX instead of
    // wrapping to a small or negative figure.
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

std::uint32_t ToCount(std::int64_t v)
{
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(v, 0, UINT32_MAX));
}

// Asks the flash whether blocks and entries fit and turns the answer into the caller's figure.
int CheckSpace(std::int64_t blocks, std::int64_t entries)
{
    std::uint32_t answer = 0;
    const std::int32_t result = NANDCheck(ToCount(blocks), ToCount(entries), &answer);
    // When the query itself fails there is no shortage to report, so the whole block count is
    // returned and s_status holds the cause.
    if (eMemCardPlatform::UpdateStatus(result) != eMemCard::kStatusOK) {
        return ToInt(blocks);
    }
    if (answer == 0) {
        return 0;
    }
    // Space is tested before entries, so when both run out the caller hears about space. The query
    // succeeded, so the status has to be set by hand.
    if ((answer & (NAND_CHECK_SYS_NO_SPACE | NAND_CHECK_HOME_NO_SPACE)) != 0) {
        eMemCard::s_status = eMemCard::kStatusNoSpace;
        // The shortage in 128 KB units.
        return ToInt((blocks + 7) / 8);
    }
    if ((answer & (NAND_CHECK_SYS_NO_ENTRIES | NAND_CHECK_HOME_NO_ENTRIES)) != 0) {
        eMemCard::s_status = eMemCard::kStatusNoEntries;
        return 1;
    }
    return 0;
}

} // namespace

bool eMemCard::Initialize()
{
    // The library has to be started before any other NAND call, including the home directory query
    // that follows.
    if (eMemCardPlatform::UpdateStatus(NANDInit()) != kStatusOK) {
        return false;
    }
    if (eMemCardPlatform::UpdateStatus(NANDGetHomeDir(eMemCardPlatform::s_sHomeDir)) != kStatusOK) {
        return false;
    }
    eMemCardPlatform::s_sHomeDir[sizeof(eMemCardPlatform::s_sHomeDir) - 1] = 0;
    eMemCardPlatform::s_bFindingFiles = false;
    eMemCardPlatform::s_nFindCount = 0;
    eMemCardPlatform::s_nCurrentFindIndex = 0;

    NANDStatus status{};
    // This result does not go through UpdateStatus, so a title without a banner does not start
    // with an error in s_status.
    const std::int32_t result = NANDGetStatus(cStr("%s/%s", eMemCardPlatform::s_sHomeDir, "banner.bin"), &status);
    // Only these three results count as no banner. After any other one, CheckBanner will not try
    // to write one.
    eMemCardPlatform::s_bBannerExists =
        result != NAND_RESULT_NOEXISTS && result != NAND_RESULT_INVALID && result != NAND_RESULT_CORRUPT;

    // A missing or unreadable image leaves it cleared; the banner is made all the same.
    std::fill(std::begin(eMemCardPlatform::s_iconData), std::end(eMemCardPlatform::s_iconData), 0);
    std::fill(std::begin(eMemCardPlatform::s_bannerData), std::end(eMemCardPlatform::s_bannerData), 0);
    eMemCardPlatform::ReadTPL("icon.tpl", reinterpret_cast<char*>(eMemCardPlatform::s_iconData),
                              eMemCardPlatform::kIconWidth, eMemCardPlatform::kIconHeight);
    eMemCardPlatform::ReadTPL("banner.tpl", reinterpret_cast<char*>(eMemCardPlatform::s_bannerData),
                              eMemCardPlatform::kBannerWidth, eMemCardPlatform::kBannerHeight);
    return true;
}

bool eMemCard::Reset()
{
    return true;
}

// Flash operations must not be cut short by a reset or power request: the game's notify function
// is detached while they run.
void eMemCard::Save(const eSaveParams& params)
{
    // The previous function is kept and put back afterwards, so whatever was installed before the
    // call is in force again, also when the operation fails.
    const cResetNotifyFunc previous = cSetResetNotify(nullptr);
    eMemCardPlatform::Save(params);
    cSetResetNotify(previous);
}

void eMemCard::Load(const eLoadParams& params)
{
    const cResetNotifyFunc previous = cSetResetNotify(nullptr);
    eMemCardPlatform::Load(params);
    cSetResetNotify(previous);
}

void eMemCard::Delete(const char* folderName, const char* fileName, bool)
{
    const cResetNotifyFunc previous = cSetResetNotify(nullptr);
    eMemCardPlatform::Delete(folderName, fileName);
    cSetResetNotify(previous);
}

void eMemCard::BeginSave()
{
    s_status = kStatusOK;
}
void eMemCard::EndSave() {}
void eMemCard::BeginLoad()
{
    s_status = kStatusOK;
}
void eMemCard::EndLoad() {}
void eMemCard::SetSlot(int)
{
    s_status = kStatusOK;
}
void eMemCard::Format()
{
    s_status = kStatusOK;
}
void eMemCard::DeleteList()
{
    s_status = kStatusOK;
}

bool eMemCard::CardPresent()
{
    s_status = kStatusOK;
    return true;
}

bool eMemCard::CardChanged()
{
    s_status = kStatusOK;
    return false;
}

bool eMemCard::CardDifferent()
{
    s_status = kStatusOK;
    return false;
}

bool eMemCard::FileExists(const char* folderName, const char* fileName, eFileTime*)
{
    // A bad name is refused before a path is built, so a separator or ".." cannot lead out of the
    // home directory.
    if (!eMemCardPlatform::IsValidName(folderName) || !eMemCardPlatform::IsValidName(fileName)) {
        s_status = kStatusAccessDenied;
        return false;
    }
    NANDStatus status{};
    const std::int32_t result =
        NANDGetStatus(cStr("%s/%s/%s", eMemCardPlatform::s_sHomeDir, folderName, fileName), &status);
    // A missing file also returns false but leaves its own status, so callers can tell it from a
    // flash error.
    eMemCardPlatform::UpdateStatus(result);
    return result == NAND_RESULT_OK;
}

bool eMemCard::FindNextSave(const char*, cStr* name, eFileTime* time)
{
    return eMemCardPlatform::FindNextFile(name, time);
}

int eMemCard::GetSaveSize(int headerSize, int count, int itemSize)
{
    // Each item is rounded to blocks on its own because each is a separate file. A 100-byte header
    // with three items of 20000 bytes gives 1 + 3 * 2 = 7 blocks, or 9 while the banner is
    // missing.
    std::int64_t blocks = Blocks(headerSize) + std::int64_t{count} * Blocks(itemSize);
    if (!eMemCardPlatform::s_bBannerExists) {
        blocks += kBannerBlocks;
    }
    return ToInt(blocks);
}

int eMemCard::GetRequiredFreeSpace(const char* folderName, const char*, int headerSize, int count, int itemSize)
{
    // One entry for each item and one for the header file; the banner and a folder still to be
    // created add one each.
    std::int64_t entries = std::int64_t{count} + 1;
    if (!eMemCardPlatform::s_bBannerExists) {
        ++entries;
    }
    // An invalid name gets no folder lookup, so its folder is not counted.
    if (eMemCardPlatform::IsValidName(folderName)) {
        NANDStatus status{};
        if (NANDGetStatus(cStr("%s/%s", eMemCardPlatform::s_sHomeDir, folderName), &status) == NAND_RESULT_NOEXISTS) {
            ++entries;
        }
    }
    return CheckSpace(GetSaveSize(headerSize, count, itemSize), entries);
}

int eMemCard::GetRequiredFreeSpaceForAll(int itemSize, int count)
{
    std::int64_t blocks = std::int64_t{count} * Blocks(itemSize);
    // Each file comes with a folder of its own, hence two entries apiece.
    std::int64_t entries = 2 * std::int64_t{count};
    if (!eMemCardPlatform::s_bBannerExists) {
        blocks += kBannerBlocks;
        ++entries;
    }
    return CheckSpace(blocks, entries);
}

int eMemCard::GetCardFreeSpace()
{
    std::uint32_t bytes = 0;
    std::uint32_t entries = 0;
    // A failed query also gives 0, so s_status is what tells it from a full flash.
    if (eMemCardPlatform::UpdateStatus(NANDFreeBlocks(&bytes, &entries)) != kStatusOK) {
        return 0;
    }
    return ToInt((std::int64_t{bytes} + kBlockSize - 1) / kBlockSize);
}

int eMemCard::GetCardClusterSize()
{
    s_status = kStatusOK;
    return 0x20000;
}

float eMemCard::GetMinSaveTime()
{
    return 0.0f;
}
float eMemCard::GetMinLoadTime()
{
    return 0.0f;
}
