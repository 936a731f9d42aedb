#pragma once
// An open data file of the chunked format: header check, big-endian field reads, end marker.

#include "core/text/cStr.h"

class cFileHandle;

// A data file opened through the disc file system. Reads are big-endian and never go past the
// end of the file: a short read leaves the missing bytes of the destination as they were.
class cFile
{
public:
    static constexpr unsigned int kMagic = 0xFBBFFBBFu;
    static constexpr unsigned int kPackedMagic = 0xFAAFFAAFu;
    static constexpr unsigned int kFormatVersion = 8;
    static constexpr unsigned int kEndMarker = 0xFEEFFEEFu;
    static constexpr unsigned int kSwappedEndMarker = 0xEFFEEFFEu;

    // A closed file.
    cFile();
    // Closes the file (without reading the end marker) if it is still open.
    ~cFile();
    cFile(const cFile&) = delete;
    cFile& operator=(const cFile&) = delete;

    // Opens path and checks the magic and the format version; false (and closed) for a missing
    // file, a wrong magic or another format version.
    bool Open(const char* path);
    // Closes the file; in read mode reads the end marker first when readEndMarker is set.
    void Close(bool readEndMarker);
    // Called after the file was closed.
    void OnClosed() {}

    unsigned int GetCurrentPos() const;
    // Moves the read position; a position past the end of the file is taken as the end.
    void SetCurrentPos(unsigned int position);
    // The file's length in bytes (0 when closed).
    unsigned int GetSize() const { return m_size; }

    bool IsOpen() const { return m_pHandle != nullptr; }
    // Whether a file was opened for reading.
    bool IsReadMode() const { return m_bReadMode; }
    // Whether the file's magic marked it as packed.
    bool IsPacked() const { return m_bPacked; }
    const cStr& GetPath() const { return m_path; }

    // Copies up to count bytes from the current position; returns the number copied, which is
    // smaller than count only at the end of the file.
    unsigned int Read(void* destination, unsigned int count);
    // Big-endian fields; false (value unchanged) when the file ends first.
    bool Read(unsigned int& value);
    bool Read(int& value);
    bool Read(unsigned short& value);
    bool Read(short& value);
    bool Read(unsigned char& value);
    bool Read(signed char& value);
    bool Read(char& value);
    bool Read(float& value);
    // One byte; any nonzero byte is true. A missing byte reads as false.
    bool Read(bool& value);

    // The data root that every data path starts with (empty in this program).
    static cStr s_dataDir;
    // Selects the byte order of the end marker written when a file opened for writing is closed.
    static bool s_bSwapEndianess;

private:
    cFileHandle* m_pHandle;
    bool m_bReadMode;
    bool m_bPacked;
    cStr m_path;
    unsigned int m_size;
};
