#include "engine/platform/audio/eAudioStreamer.h"

#include "core/files/cFileSystem.h"
#include "core/system/cByteOrder.h"
#include "engine/platform/audio/eAudioPlatform.h"
#include "platform/os/OS.h"

#include <cstring>

eAudioStreamer::eAudioStreamer() : cThread(kPriorityLow, kStackSize) {}

eAudioStreamer::~eAudioStreamer()
{
    // The worker's last call on this object must come before the object goes.
    WaitUntilParked();
}

void eAudioStreamer::StartJob()
{
    // Without a thread no job runs, and none is waited for.
    if (!IsCreated()) {
        return;
    }
    Start();
}

eAudioStreamer& eAudioStreamer::Instance()
{
    static eAudioStreamer s_audioStreamer;
    return s_audioStreamer;
}

void eAudioStreamer::StopStream(eAudioPlatformChannel* voice)
{
    // Only a start pending for this very voice is cancelled, not another stream's.
    if (!m_bStartRequest.load() || m_pRequestedVoice != voice) {
        return;
    }
    m_requestedPath.Set(nullptr);
    m_requestedStartOffset = 0;
    m_bRequestedLoop = false;
    m_pRequestedVoice = voice;
    m_nRemote = -1;
    m_bStartRequest.store(true);
}

void eAudioStreamer::Run()
{
    if (m_bCloseRequest.load()) {
        if (m_pFile != nullptr) {
            cFileSystem::Close(m_pFile);
            m_pFile = nullptr;
        }
        m_bCloseRequest.store(false);
        return;
    }
    unsigned char* destination = m_pReadDestination;
    if (destination == nullptr) {
        return;
    }
    if (m_pFile == nullptr) {
        m_pFile = cFileSystem::Open(m_activePath);
        if (m_pFile == nullptr) {
            return;
        }
        unsigned char header[kHeaderSize];
        const std::uint32_t size = cFileSystem::GetSize(m_pFile);
        const bool whole = size >= kHeaderSize && cFileSystem::Read(m_pFile, header, kHeaderSize) == kHeaderSize;
        if (whole) {
            // A file shorter than its header says holds only the data it has: the rest would be whatever
            // the buffer held before.
            const std::uint32_t declared = cLoadBE32(header + kAdpcmSize);
            m_dataLength = declared < size - kHeaderSize ? declared : size - kHeaderSize;
        }
        // A file without a whole header or without data is taken as missing.
        if (!whole || m_dataLength == 0) {
            cFileSystem::Close(m_pFile);
            m_pFile = nullptr;
            m_dataLength = 0;
            return;
        }
        std::uint16_t words[kAdpcmSize / 2];
        for (std::uint32_t i = 0; i < kAdpcmSize / 2; ++i) {
            words[i] = cLoadBE16(header + 2 * i);
        }
        for (int i = 0; i < 8; ++i) {
            m_adpcmHeader.a[i][0] = words[2 * i];
            m_adpcmHeader.a[i][1] = words[2 * i + 1];
        }
        m_adpcmHeader.gain = words[16];
        m_adpcmHeader.pred_scale = words[17];
        m_adpcmHeader.yn1 = words[18];
        m_adpcmHeader.yn2 = words[19];
        m_readPosition = m_activeStartOffset % m_dataLength;
        cFileSystem::SetCurrentPos(m_pFile, kHeaderSize + m_readPosition);
    }
    const std::uint32_t left = m_dataLength - m_readPosition;
    const std::uint32_t n = left < m_readSize ? left : m_readSize;
    cFileSystem::Read(m_pFile, destination, n);
    DCStoreRange(destination, n);
    m_readPosition += n;
    if (n < m_readSize) {
        if (!m_bActiveLoop) {
            // The stream ends in silence and its file is closed on a later frame.
            std::memset(destination + n, 0, m_readSize - n);
            DCStoreRange(destination + n, m_readSize - n);
            m_bStopRequest.store(true);
        } else {
            // Wraps to the start of the data, as often as a short stream needs to fill the chunk. The data is
            // read once; further turns copy that read, so a stream of a few bytes costs no more file reads
            // than a long one.
            std::uint32_t filled = n;
            std::uint32_t firstTurn = 0;
            bool read = false;
            while (filled < m_readSize) {
                const std::uint32_t wanted = m_readSize - filled;
                const std::uint32_t m = wanted < m_dataLength ? wanted : m_dataLength;
                if (!read) {
                    read = true;
                    firstTurn = filled;
                    cFileSystem::SetCurrentPos(m_pFile, kHeaderSize);
                    cFileSystem::Read(m_pFile, destination + filled, m);
                } else {
                    std::memcpy(destination + filled, destination + firstTurn, m);
                }
                filled += m;
                m_readPosition = m;
            }
            // The next chunk goes on from the last turn's end.
            cFileSystem::SetCurrentPos(m_pFile, kHeaderSize + m_readPosition);
            DCStoreRange(destination + n, m_readSize - n);
        }
    }
    m_bDataReady.store(true);
    ++m_chunksRead;
}
