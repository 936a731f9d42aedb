/*
 * Opens a data file through the file system, checks its header and hands out big-endian fields.
 * Open stores the handle and the length before it reads the magic and the version, since the
 * bounds check in the raw Read needs both. The typed reads end up in that raw Read, which cuts a
 * request to what is left of the file. A successful Open leaves the position just after the 8
 * header bytes; Close or the destructor gives the handle back.
 */
#include "core/files/cFile.h"

#include "core/files/cFileSystem.h"

#include <bit>

cStr cFile::s_dataDir;
bool cFile::s_bSwapEndianess = false;

namespace {

// Collects N bytes first and sets value only when all of them arrived. The first byte ends up
// highest, whatever the host's byte order: FF FE read as a short gives v = 0xFFFE and the value
// -2.
template <class T, int N> bool ReadBigEndian(cFile& file, T& value)
{
    unsigned char bytes[N];
    if (file.Read(bytes, N) != N) {
        return false;
    }
    unsigned long long v = 0;
    for (int i = 0; i < N; ++i) {
        v = (v << 8) | bytes[i];
    }
    value = static_cast<T>(v);
    return true;
}

} // namespace

cFile::cFile() : m_pHandle(nullptr), m_bReadMode(false), m_bPacked(false), m_size(0) {}

cFile::~cFile()
{
    Close(false);
}

bool cFile::Open(const char* path)
{
    // Only two files can be open at once: never keep a handle behind.
    Close(false);
    m_path.Set("%s", path != nullptr ? path : "");
    m_pHandle = cFileSystem::Open(path);
    if (m_pHandle == nullptr) {
        return false;
    }
    m_size = cFileSystem::GetSize(m_pHandle);
    // These start values match neither magic nor the version, so a file too short for its header
    // is refused by the check below.
    unsigned int magic = 0xFFFFFFFFu;
    unsigned int version = 0xFFFFFFFFu;
    Read(magic);
    Read(version);
    if ((magic != kMagic && magic != kPackedMagic) || version != kFormatVersion) {
        cFileSystem::Close(m_pHandle);
        m_pHandle = nullptr;
        m_size = 0;
        return false;
    }
    m_bReadMode = true;
    m_bPacked = magic == kPackedMagic;
    return true;
}

void cFile::Close(bool readEndMarker)
{
    if (m_pHandle == nullptr) {
        return;
    }
    if (m_bReadMode) {
        if (readEndMarker) {
            unsigned int marker = 0;
            Read(marker);
        }
    } else {
        const unsigned int marker = s_bSwapEndianess ? kSwappedEndMarker : kEndMarker;
        const unsigned char bytes[4] = {static_cast<unsigned char>(marker >> 24),
                                        static_cast<unsigned char>(marker >> 16),
                                        static_cast<unsigned char>(marker >> 8), static_cast<unsigned char>(marker)};
        cFileSystem::Write(m_pHandle, bytes, 4);
    }
    cFileSystem::Close(m_pHandle);
    OnClosed();
    m_pHandle = nullptr;
    m_size = 0;
}

unsigned int cFile::GetCurrentPos() const
{
    return m_pHandle != nullptr ? cFileSystem::GetCurrentPos(m_pHandle) : 0;
}

void cFile::SetCurrentPos(unsigned int position)
{
    if (m_pHandle != nullptr) {
        cFileSystem::SetCurrentPos(m_pHandle, position < m_size ? position : m_size);
    }
}

unsigned int cFile::Read(void* destination, unsigned int count)
{
    if (m_pHandle == nullptr || count == 0) {
        return 0;
    }
    // The file system does not check the end of the file; the data in it is outside input.
    const unsigned int position = cFileSystem::GetCurrentPos(m_pHandle);
    // The comparison comes first because an unsigned m_size - position would wrap to a huge count
    // past the end. With 100 bytes and position 96, a request for 8 gives n = 4.
    const unsigned int available = position < m_size ? m_size - position : 0;
    const unsigned int n = count < available ? count : available;
    if (n == 0) {
        return 0;
    }
    return cFileSystem::Read(m_pHandle, destination, n);
}

bool cFile::Read(unsigned int& value)
{
    return ReadBigEndian<unsigned int, 4>(*this, value);
}

bool cFile::Read(int& value)
{
    return ReadBigEndian<int, 4>(*this, value);
}

bool cFile::Read(unsigned short& value)
{
    return ReadBigEndian<unsigned short, 2>(*this, value);
}

bool cFile::Read(short& value)
{
    return ReadBigEndian<short, 2>(*this, value);
}

bool cFile::Read(unsigned char& value)
{
    return ReadBigEndian<unsigned char, 1>(*this, value);
}

bool cFile::Read(signed char& value)
{
    return ReadBigEndian<signed char, 1>(*this, value);
}

bool cFile::Read(char& value)
{
    return ReadBigEndian<char, 1>(*this, value);
}

bool cFile::Read(float& value)
{
    unsigned int bits = 0;
    if (!Read(bits)) {
        return false;
    }
    // The bits are read as an integer first, so the byte order is settled before they are taken as
    // a float.
    value = std::bit_cast<float>(bits);
    return true;
}

bool cFile::Read(bool& value)
{
    unsigned char byte = 0;
    const bool ok = Read(byte);
    value = byte != 0;
    return ok;
}
