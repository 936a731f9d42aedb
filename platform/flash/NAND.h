#pragma once
// Host stand-in for the console's internal flash file system. The title's home directory is a host
// folder; every path handed in is confined to it. Engine code calls these by the console's names;
// only this folder knows they are host calls.

#include <cstdint>

// Results: 0 or a byte count on success, a negative code on failure.
constexpr std::int32_t NAND_RESULT_OK = 0;
constexpr std::int32_t NAND_RESULT_ACCESS = -1;       // outside the home folder, or a mode that forbids it
constexpr std::int32_t NAND_RESULT_ALLOC_FAILED = -2; // the file system ran out of working memory
constexpr std::int32_t NAND_RESULT_BUSY = -3;
constexpr std::int32_t NAND_RESULT_CORRUPT = -4;  // the file system itself is damaged
constexpr std::int32_t NAND_RESULT_ECC_CRIT = -5; // a page could not be corrected
constexpr std::int32_t NAND_RESULT_EXISTS = -6;
constexpr std::int32_t NAND_RESULT_FATAL_INTERNAL = -7;
constexpr std::int32_t NAND_RESULT_INVALID = -8;   // a bad argument, name or handle
constexpr std::int32_t NAND_RESULT_MAXBLOCKS = -9; // no space left in the title's quota
constexpr std::int32_t NAND_RESULT_MAXFD = -10;    // too many open files
constexpr std::int32_t NAND_RESULT_MAXFILES = -11; // no free entries
constexpr std::int32_t NAND_RESULT_NOEXISTS = -12;
constexpr std::int32_t NAND_RESULT_NOTEMPTY = -13;
constexpr std::int32_t NAND_RESULT_SYSTEM_FULL = -14; // no space left on the whole system
constexpr std::int32_t NAND_RESULT_AUTHENTICATION = -15;
constexpr std::int32_t NAND_RESULT_UNKNOWN = -64;
constexpr std::int32_t NAND_RESULT_FATAL_ERROR = -128;

// Sizes. Reads and writes move whole 32-byte units from 32-byte aligned buffers.
constexpr std::uint32_t NAND_IO_ALIGN = 32;
constexpr std::uint32_t NAND_BLOCK_SIZE = 16384;
constexpr int NAND_MAX_NAME_LENGTH = 64; // characters of one path component, without the terminator
constexpr int NAND_MAX_PATH = 256;       // characters of a whole path, with the terminator
constexpr int NAND_MAX_OPEN_FILES = 15;

// Open modes.
constexpr std::uint8_t NAND_ACCESS_READ = 1;
constexpr std::uint8_t NAND_ACCESS_WRITE = 2;
constexpr std::uint8_t NAND_ACCESS_RW = 3;

// Entry types of NANDGetType.
constexpr std::uint8_t NAND_TYPE_FILE = 1;
constexpr std::uint8_t NAND_TYPE_DIR = 2;

// Answer bits of NANDCheck.
constexpr std::uint32_t NAND_CHECK_HOME_NO_SPACE = 0x1;
constexpr std::uint32_t NAND_CHECK_HOME_NO_ENTRIES = 0x2;
constexpr std::uint32_t NAND_CHECK_SYS_NO_SPACE = 0x4;
constexpr std::uint32_t NAND_CHECK_SYS_NO_ENTRIES = 0x8;

// An open file. Zero-filled by the caller before NANDOpen; valid until NANDClose.
struct NANDFileInfo
{
    std::int32_t handle;
    std::uint8_t mode;
};

// What NANDGetStatus reports about an entry.
struct NANDStatus
{
    std::uint32_t ownerId;
    std::uint16_t groupId;
    std::uint8_t attribute;
    std::uint8_t permission;
};

// The title's banner file as stored: a 0xA0-byte header (signature, flags, icon speeds, title and
// comment as big-endian UTF-16), the 192 x 64 banner image and one 48 x 48 icon, both RGB5A3.
constexpr std::uint32_t NAND_BANNER_HEADER_SIZE = 0xA0;
constexpr std::uint32_t NAND_BANNER_IMAGE_SIZE = 192 * 64 * 2;
constexpr std::uint32_t NAND_BANNER_ICON_SIZE = 48 * 48 * 2;
constexpr std::uint32_t NAND_BANNER_SIZE = NAND_BANNER_HEADER_SIZE + NAND_BANNER_IMAGE_SIZE + NAND_BANNER_ICON_SIZE;
constexpr std::uint32_t NAND_BANNER_SIGNATURE = 0x534E4246; // "SNBF"
constexpr int NAND_BANNER_TEXT_LENGTH = 32;                 // characters of title and comment, with the terminator
constexpr std::uint32_t NAND_BANNER_FLAGS_OFFSET = 0x04;
constexpr std::uint32_t NAND_BANNER_SPEED_OFFSET = 0x08;
constexpr std::uint32_t NAND_BANNER_TITLE_OFFSET = 0x20;
constexpr std::uint32_t NAND_BANNER_COMMENT_OFFSET = 0x60;

// The banner bytes exactly as written to the file.
struct alignas(32) NANDBanner
{
    unsigned char bytes[NAND_BANNER_SIZE];
};

// Start-up: makes sure the home folder exists.
std::int32_t NANDInit();
// Copies the home directory's path (at most 64 characters with the terminator) into path.
std::int32_t NANDGetHomeDir(char* path);
// Creates a directory; its parent must exist.
std::int32_t NANDCreateDir(const char* path, std::uint8_t permission, std::uint8_t attribute);
// Creates an empty file; its parent must exist.
std::int32_t NANDCreate(const char* path, std::uint8_t permission, std::uint8_t attribute);
// Opens an existing file at position 0 (writing does not truncate it).
std::int32_t NANDOpen(const char* path, NANDFileInfo* info, std::uint8_t mode);
// Reads length bytes (a multiple of 32, into a 32-byte aligned buffer); returns the count read.
std::int32_t NANDRead(NANDFileInfo* info, void* buffer, std::uint32_t length);
// Writes length bytes (a multiple of 32, from a 32-byte aligned buffer); returns the count written.
std::int32_t NANDWrite(NANDFileInfo* info, const void* buffer, std::uint32_t length);
// Closes an open file; the record is released whatever the result.
std::int32_t NANDClose(NANDFileInfo* info);
// Deletes a file, or a directory with everything in it.
std::int32_t NANDDelete(const char* path);
// Renames a file; an existing file at newPath is replaced in one step.
std::int32_t NANDRename(const char* path, const char* newPath);
// Without a list: stores the number of entries of a directory in *count. With one: writes up to
// *count names, each followed by its terminator, in name order, and stores how many it wrote.
std::int32_t NANDReadDir(const char* path, char* nameList, std::uint32_t* count);
// Stores NAND_TYPE_FILE or NAND_TYPE_DIR in *type.
std::int32_t NANDGetType(const char* path, std::uint8_t* type);
// Tells whether an entry exists, with its owner and permissions.
std::int32_t NANDGetStatus(const char* path, NANDStatus* status);
// Checks whether blocks more 16 KB blocks and entries more entries would fit; *answer gets the
// NAND_CHECK_* bits of each shortage (0 when both fit).
std::int32_t NANDCheck(std::uint32_t blocks, std::uint32_t entries, std::uint32_t* answer);
// Free space of the title: bytes and entries.
std::int32_t NANDFreeBlocks(std::uint32_t* bytes, std::uint32_t* entries);

// Clears a banner and fills its header: flags, title and comment (each cut to 31 characters).
void NANDInitBanner(NANDBanner* banner, std::uint32_t flags, const char16_t* title, const char16_t* comment);
// Banner header fields.
std::uint32_t NANDGetBannerFlags(const NANDBanner* banner);
void NANDSetBannerFlags(NANDBanner* banner, std::uint32_t flags);
// Animation speed (0 to 3, 0 ends the animation) of icon 0 to 7; two bits per icon.
int NANDGetIconSpeed(const NANDBanner* banner, int icon);
void NANDSetIconSpeed(NANDBanner* banner, int icon, int speed);
// The banner's image and icon texels.
unsigned char* NANDGetBannerImage(NANDBanner* banner);
unsigned char* NANDGetBannerIcon(NANDBanner* banner);
