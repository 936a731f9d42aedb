/*
 * Streams a disc file through two windows: the reader copies from the current one while the drive
 * fills the other. Opening loads the first window and starts the second; whenever reading uses up
 * a window, the two swap roles and the one just left is refilled with the next stretch of the
 * file. The window not being read therefore starts kBufferSize after the current one. Both fills
 * share the single command block in m_fileInfo, so a pending read is waited for before the next is
 * issued.
 */
#include "core/files/cBufferedFile.h"

#include "core/system/cCoreStaticInit.h"
#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "core/system/cThread.h"

#include <cstring>

cBufferedFile::cBufferedFile()
    : m_pBuffers{nullptr, nullptr}, m_bOpen(false), m_nCurrentBuffer(0), m_nOffset(0), m_nBufferPos{0, 0}, m_fileInfo()
{
    m_fileInfo.cb.hostFile = -1;
}

cBufferedFile::~cBufferedFile() {}

bool cBufferedFile::Open(const char* path)
{
    if (!DVDOpen(path, &m_fileInfo)) {
        return false;
    }
    // Set before the allocations, because Close does nothing on a file not marked open and the
    // failure path below relies on it.
    m_bOpen = true;
    m_nCurrentBuffer = 0;
    // The pool holds exactly the buffers of two open files, and only two records exist; should it
    // still run dry, the open fails rather than reading into nothing.
    cMemAllocator* allocator = cBufferedFilePool()->GetAllocator();
    m_pBuffers[0] = allocator->Malloc(kBufferSize, kBufferAlignment, "cBufferedFile", __LINE__);
    m_pBuffers[1] = allocator->Malloc(kBufferSize, kBufferAlignment, "cBufferedFile", __LINE__);
    if (m_pBuffers[0] == nullptr || m_pBuffers[1] == nullptr) {
        Close();
        return false;
    }
    Reset(0, true);
    return true;
}

void cBufferedFile::Close()
{
    if (!m_bOpen) {
        return;
    }
    // The file is closed before its buffers are freed, since a read may still be filling one of
    // them.
    DVDClose(&m_fileInfo);
    for (void*& buffer : m_pBuffers) {
        if (buffer != nullptr) {
            // A pool already gone at process exit keeps its memory.
            if (cMemPool* pool = cMemPool::GetPoolFromPtr(buffer)) {
                pool->GetAllocator()->Free(buffer);
            }
            buffer = nullptr;
        }
    }
    m_bOpen = false;
    m_nCurrentBuffer = 0;
    m_nOffset = 0;
    m_nBufferPos[0] = 0;
    m_nBufferPos[1] = 0;
}

void cBufferedFile::Read(void* destination, unsigned int count)
{
    auto* out = static_cast<unsigned char*>(destination);
    while (count > 0) {
        unsigned int chunk = kBufferSize - m_nOffset;
        if (chunk > count) {
            chunk = count;
        }
        std::memcpy(out, static_cast<const unsigned char*>(m_pBuffers[m_nCurrentBuffer]) + m_nOffset, chunk);
        out += chunk;
        m_nOffset += chunk;
        count -= chunk;
        // Swapping as soon as the window is used up keeps m_nOffset below kBufferSize, so the next
        // chunk is never empty.
        if (m_nOffset == kBufferSize) {
            m_nOffset = 0;
            NextBuffer();
        }
    }
}

void cBufferedFile::Reset(unsigned int position, bool wait)
{
    if (wait) {
        WaitForFill();
    }
    DVDCancel(&m_fileInfo.cb);
    m_nCurrentBuffer = 0;
    // Windows start on multiples of kBufferSize: position 0x12345 gives windows at 0x10000 and
    // 0x18000 and offset 0x2345.
    m_nBufferPos[0] = position & ~(kBufferSize - 1);
    m_nBufferPos[1] = m_nBufferPos[0] + kBufferSize;
    m_nOffset = position - m_nBufferPos[0];
    FillBuffer(0);
    // The first window must be complete before it is read and before the command block is reused
    // for the second.
    WaitForFill();
    FillBuffer(1);
}

void cBufferedFile::FillBuffer(int index)
{
    CheckDVDStatus();
    const unsigned int position = m_nBufferPos[index];
    const unsigned int length = m_fileInfo.length;
    auto* buffer = static_cast<unsigned char*>(m_pBuffers[index]);
    unsigned int request = 0;
    if (position < length) {
        const unsigned int left = length - position;
        // The last window is rounded up to whole read units: 5 bytes left request 32.
        request = left >= kBufferSize ? kBufferSize : (left + kReadUnit - 1) & ~(kReadUnit - 1);
    }
    // Whatever of the window lies past the file reads as zero, never as an earlier window's bytes.
    if (request < kBufferSize) {
        std::memset(buffer + request, 0, kBufferSize - request);
    }
    if (request > 0 && !DVDReadAsyncPrio(&m_fileInfo, buffer, static_cast<std::int32_t>(request),
                                         static_cast<std::int32_t>(position), nullptr, kReadPriority)) {
        // The drive opens no file it cannot address, so a refusal is not expected; should one come, the window
        // keeps nothing of the one it held before.
        std::memset(buffer, 0, request);
    }
}

void cBufferedFile::WaitForFill()
{
    while (DVDGetCommandBlockStatus(&m_fileInfo.cb) != DVD_STATE_END) {
        CheckDVDStatus();
        cThread::Yield();
    }
}

void cBufferedFile::NextBuffer()
{
    WaitForFill();
    m_nOffset = 0;
    const int left = m_nCurrentBuffer;
    m_nCurrentBuffer = 1 - m_nCurrentBuffer;
    // With windows at 0 and 0x8000, leaving the first moves it to 0x10000.
    m_nBufferPos[left] = m_nBufferPos[m_nCurrentBuffer] + kBufferSize;
    FillBuffer(left);
}

void cBufferedFile::SetFilePos(unsigned int position)
{
    // The subtraction is unsigned, so a position before the window wraps to a huge value and fails
    // the range test.
    const unsigned int inCurrent = position - m_nBufferPos[m_nCurrentBuffer];
    if (inCurrent < kBufferSize) {
        m_nOffset = inCurrent;
        return;
    }
    const unsigned int inOther = position - m_nBufferPos[1 - m_nCurrentBuffer];
    if (inOther < kBufferSize) {
        NextBuffer();
        // Set after NextBuffer, which resets the offset to 0.
        m_nOffset = inOther;
        return;
    }
    WaitForFill();
    DVDCancel(&m_fileInfo.cb);
    Reset(position, false);
}

void cBufferedFile::CheckDVDStatus()
{
    if (!cThread::InPrimary()) {
        return;
    }
    cFileSystem::ReportFileStatus();
}
