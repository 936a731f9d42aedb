#pragma once
// A disc file read ahead asynchronously through two 32 KB windows, so that the reader copies from
// memory while the drive fills the next window.

#include "core/memory/cPoolObject.h"
#include "platform/disc/DVD.h"

class cBufferedFile : public cPoolObject
{
public:
    static constexpr unsigned int kBufferSize = 0x8000;
    static constexpr int kBufferAlignment = 32;
    // The disc reads whole units of this many bytes.
    static constexpr unsigned int kReadUnit = 32;
    static constexpr int kReadPriority = 2;

    cBufferedFile();
    virtual ~cBufferedFile();
    cBufferedFile(const cBufferedFile&) = delete;
    cBufferedFile& operator=(const cBufferedFile&) = delete;

    // Opens the disc file and fills its first window; false when the file does not exist.
    bool Open(const char* path);
    // Closes the file and returns its buffers to their pool; nothing when closed.
    void Close();
    // Copies count bytes from the current position on. Callers stay within the file's length.
    void Read(void* destination, unsigned int count);
    // Restarts both windows around position (waiting for the pending read first when asked).
    void Reset(unsigned int position, bool wait);
    // Starts reading window index from the disc; nothing is read for a window past the end.
    void FillBuffer(int index);
    // Waits until the file's pending read has completed, reporting drive errors meanwhile.
    void WaitForFill();
    // Moves reading on to the other window and starts filling the one just left.
    void NextBuffer();
    // Moves the read position; seeks inside the two windows cost no disc read.
    void SetFilePos(unsigned int position);
    // The absolute read position.
    unsigned int GetFilePos() const { return m_nBufferPos[m_nCurrentBuffer] + m_nOffset; }
    // The file's length in bytes.
    unsigned int GetSize() const { return m_fileInfo.length; }
    // On the primary thread: reports a drive that is not ready through cFileSystem::s_errorNotify.
    void CheckDVDStatus();

    bool IsOpen() const { return m_bOpen; }
    // Inspection of the window state.
    int GetCurrentBuffer() const { return m_nCurrentBuffer; }
    unsigned int GetOffset() const { return m_nOffset; }
    unsigned int GetBufferPos(int index) const { return m_nBufferPos[index]; }
    const void* GetBuffer(int index) const { return m_pBuffers[index]; }

protected:
    void* m_pBuffers[2];
    bool m_bOpen;
    int m_nCurrentBuffer;
    unsigned int m_nOffset;
    unsigned int m_nBufferPos[2];
    DVDFileInfo m_fileInfo;
};
