#pragma once
// Packets: the bit streams a transport sends and receives, each over a 1,200-byte buffer of its own.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

// The buffer comes before the stream in the object, so it is zeroed before the stream is made over it.
struct nwPacketBuffer
{
    // Every packet fits in this many bytes; nothing bigger is sent or read.
    static constexpr int kSize = 1200;

    unsigned char m_bytes[kSize] = {};
};

// A packet being written: the transport's header first, then blocks.
class nwOutPacket : private nwPacketBuffer, public cOutStream
{
public:
    static constexpr int kSize = nwPacketBuffer::kSize;

    nwOutPacket() : cOutStream(m_bytes, kSize) {}
    nwOutPacket(const nwOutPacket&) = delete;
    nwOutPacket& operator=(const nwOutPacket&) = delete;
};

// A packet received: its bytes and their count; read from the position the transport leaves after its
// header.
class nwInPacket : private nwPacketBuffer, public cInStream
{
public:
    static constexpr int kSize = nwPacketBuffer::kSize;

    nwInPacket() : cInStream(m_bytes, 0) {}
    nwInPacket(const nwInPacket&) = delete;
    nwInPacket& operator=(const nwInPacket&) = delete;

    // The buffer the transport receives into.
    unsigned char* GetBytes() { return m_bytes; }
    // Makes the stream read size bytes (at most kSize) from bit 0.
    void SetSize(int size)
    {
        static_cast<cInStream&>(*this) = cInStream(m_bytes, size < 0 ? 0 : (size > kSize ? kSize : size));
    }
};
