#pragma once
// A throwaway disc folder shared by the fuzz targets: the file system reads from it and each input is
// written into it as files.

#include "core/files/cFileSystem.h"
#include "platform/disc/DVDControl.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

// Makes a fresh temporary folder named after tag (the run stops when it cannot), in memory
// (/dev/shm) where the host has it: the targets write files for every input, and a folder on disk
// would make that the slow part.
inline std::string FuzzTempFolder(const char* tag)
{
    for (const char* base : {"/dev/shm", "/tmp"}) {
        std::string pattern = std::string(base) + "/snow_fuzz_" + tag + "_XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            return pattern;
        }
    }
    // Never fall back to a shared folder: the folder is removed whole at the end.
    std::abort();
}

class FuzzDisc
{
public:
    // Makes a temporary folder named after tag and points the disc and the file system at it.
    explicit FuzzDisc(const char* tag)
    {
        root = FuzzTempFolder(tag);
        platform::disc::SetRoot(root.c_str());
        cFileSystem::Initialize(nullptr);
    }
    ~FuzzDisc()
    {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
    FuzzDisc(const FuzzDisc&) = delete;
    FuzzDisc& operator=(const FuzzDisc&) = delete;

    // Opens the disc path (relative to the disc root, starting with '/') for writing, making its
    // folders; null when that fails. At most kOpenFiles of them may be open at once.
    std::FILE* Create(const std::string& path) const
    {
        const std::string file = root + path;
        // Most inputs write the same few files: their folders are made once (a file in a folder that went
        // missing fails to open and is made again with its folders).
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (out == nullptr) {
            std::error_code error;
            std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
            out = std::fopen(file.c_str(), "wb");
        }
        // A buffer of the disc's own instead of one the library allocates for every file.
        if (out != nullptr) {
            std::setvbuf(out, m_buffers[m_nextBuffer], _IOFBF, kBufferSize);
            m_nextBuffer = (m_nextBuffer + 1) % kOpenFiles;
        }
        return out;
    }

    // Writes the file at the disc path (starting with '/') as an ordinary data file header, then prefix, then
    // data; false when it cannot be made. Plain system calls, nothing allocated: most inputs write a file,
    // and a stream's record and the path's text cost more than the write itself.
    bool WriteDataFile(const char* path, const void* prefix, std::size_t prefixSize, const std::uint8_t* data,
                       std::size_t size) const
    {
        char file[4096];
        const std::size_t rootLength = root.size();
        const std::size_t pathLength = std::strlen(path);
        if (rootLength + pathLength >= sizeof(file)) {
            return false;
        }
        std::memcpy(file, root.data(), rootLength);
        std::memcpy(file + rootLength, path, pathLength + 1);
        int fd = open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            std::error_code error;
            std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
            fd = open(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
            if (fd < 0) {
                return false;
            }
        }
        static constexpr std::uint8_t kHeader[8] = {0xFB, 0xBF, 0xFB, 0xBF, 0, 0, 0, 8};
        iovec parts[3] = {{const_cast<std::uint8_t*>(kHeader), sizeof(kHeader)},
                          {const_cast<void*>(prefix), prefix != nullptr ? prefixSize : 0},
                          {const_cast<std::uint8_t*>(data), data != nullptr ? size : 0}};
        bool ok = true;
        for (iovec* part = parts; part != parts + 3 && ok;) {
            const ssize_t written = writev(fd, part, static_cast<int>(parts + 3 - part));
            if (written < 0) {
                ok = false;
                break;
            }
            // Steps over what went out; a short write goes on from there.
            std::size_t left = static_cast<std::size_t>(written);
            while (part != parts + 3 && left >= part->iov_len) {
                left -= part->iov_len;
                ++part;
            }
            if (part != parts + 3) {
                part->iov_base = static_cast<char*>(part->iov_base) + left;
                part->iov_len -= left;
            }
        }
        return close(fd) == 0 && ok;
    }

    void Remove(const std::string& path) const
    {
        std::error_code error;
        std::filesystem::remove(root + path, error);
    }

    std::string root;

    static constexpr int kOpenFiles = 4;

private:
    static constexpr std::size_t kBufferSize = 0x4000;
    mutable char m_buffers[kOpenFiles][kBufferSize] = {};
    mutable int m_nextBuffer = 0;
};

// Writes a big-endian 32-bit word, as data files hold them.
inline void FuzzPutU32(std::FILE* out, std::uint32_t value)
{
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value >> 24), static_cast<std::uint8_t>(value >> 16),
                                   static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    std::fwrite(bytes, 1, sizeof(bytes), out);
}

// Writes a data file's magic (ordinary or packed) and format version.
inline void FuzzPutFileHeader(std::FILE* out, bool packed)
{
    FuzzPutU32(out, packed ? 0xFAAFFAAFu : 0xFBBFFBBFu);
    FuzzPutU32(out, 8);
}
