#pragma once
// The flash-memory half of save storage: file work, status mapping, the banner and folder listing.

#include "engine/platform/eMemCard.h"

#include <cstdint>

class cStr;

class eMemCardPlatform
{
public:
    static constexpr int kMaxFindNames = 256;
    static constexpr int kIconWidth = 48;
    static constexpr int kIconHeight = 48;
    static constexpr int kBannerWidth = 192;
    static constexpr int kBannerHeight = 64;

    // Reads the single RGB5A3 image of a disc texture file of exactly width x height into dest.
    static bool ReadTPL(const char* path, char* dest, int width, int height);
    // Maps a flash result to a status code, stores it in eMemCard::s_status and returns it.
    static int UpdateStatus(long result);
    // The next folder of the home directory; false (and the listing starts over) once exhausted.
    static bool FindNextFile(cStr* name, eMemCard::eFileTime* time);
    // eMemCard::Save's file work.
    static void Save(const eMemCard::eSaveParams& params);
    // eMemCard::Load's file work.
    static void Load(const eMemCard::eLoadParams& params);
    // eMemCard::Delete's file work.
    static void Delete(const char* folderName, const char* fileName);
    // Writes "banner.bin" when it is not known to exist.
    static void CheckBanner();

    // Whether a folder or file name from data or a player can be used: no path separators, not
    // "." or "..", no control characters, and short enough for its temporary name.
    static bool IsValidName(const char* name);
    // The two-pass CRC word of a 32-byte header (its CRC word taken as 0) and its payload.
    static std::uint32_t CalcCRC(const unsigned char* header, const void* payload, std::uint32_t size);

    static char s_sHomeDir[64];
    static bool s_bBannerExists;
    static unsigned char s_iconData[kIconWidth * kIconHeight * 2];
    static unsigned char s_bannerData[kBannerWidth * kBannerHeight * 2];
    static char* s_pFindNameList;
    static int s_nFindCount;
    static int s_nCurrentFindIndex;
    static char* s_pCurrentName;
    static bool s_bFindingFiles;
};
