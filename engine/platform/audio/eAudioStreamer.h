#pragma once
// The music streamer: a worker thread that reads a .mus file chunk by chunk into one of two stream
// buffers while a voice loops over it.

#include "core/system/cThread.h"
#include "core/text/cStr.h"
#include "platform/audio/AX.h"

#include <atomic>
#include <cstdint>

class cFileHandle;
struct eAudioPlatformChannel;

// One job per Start: close the file, or open it and read the next chunk. The main thread hands
// jobs over in eAudio::PlatformUpdate only while the thread is idle; the thread's busy flag and the
// data-ready flag are the hand-over, no lock is taken.
class eAudioStreamer : public cThread
{
public:
    static constexpr std::uint32_t kHeaderSize = 44;
    static constexpr std::uint32_t kAdpcmSize = 40;
    static constexpr std::uint32_t kChunkSize = 0x12000;
    static constexpr std::uint32_t kBufferSize = 2 * kChunkSize;
    static constexpr std::uint32_t kStackSize = 0x8000;

    eAudioStreamer();
    // Waits for a job in progress to complete.
    ~eAudioStreamer() override;

    // cThread: one job: a close request closes the file; otherwise the file is opened (header and
    // data length read) when needed and the next chunk is read into the read destination, wrapping
    // to the data's start for a looping stream and padding with zeros at the end of one that does not.
    void Run() override;
    // Cancels a start pending for voice (the stop step of a stream voice that is not playing yet).
    void StopStream(eAudioPlatformChannel* voice);
    // Starts one job; nothing without a thread.
    void StartJob();

    // The one streamer, built before main.
    static eAudioStreamer& Instance();

    // Requested by the main thread at any time.
    cStr m_requestedPath;
    bool m_bRequestedLoop = false;
    std::uint32_t m_requestedStartOffset = 0;
    eAudioPlatformChannel* m_pRequestedVoice = nullptr;
    // Written by the job.
    cFileHandle* m_pFile = nullptr;
    std::uint32_t m_dataLength = 0;
    std::uint32_t m_readPosition = 0;
    std::uint32_t m_chunksRead = 0;
    std::uint32_t m_readSize = kChunkSize;
    std::atomic<bool> m_bDataReady{false};
    std::atomic<bool> m_bStartRequest{false};
    std::atomic<bool> m_bStopRequest{false};
    // Set by the main thread before a job starts; read by the job.
    bool m_bActiveLoop = false;
    std::atomic<bool> m_bCloseRequest{false};
    std::uint32_t m_activeStartOffset = 0;
    cStr m_activePath;
    eAudioPlatformChannel* m_pActiveVoice = nullptr;
    std::uint32_t m_bufferIndex = 1;
    unsigned char* m_pBuffers[2] = {nullptr, nullptr};
    unsigned char* m_pReadDestination = nullptr;
    unsigned char* m_pHalves[2] = {nullptr, nullptr};
    std::uint32_t m_halfIndex = 0;
    AXPBADPCM m_adpcmHeader{};
    int m_nRemote = -1;

private:
};
