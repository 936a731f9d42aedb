#pragma once
// The layout of the blocks a packet holds, in one table that every reader and writer of blocks goes by: a
// 4-bit type, the type's fixed fields, then, for some types, bytes. The messages inside blocks are framed by a
// 6-bit type id and a 10-bit payload length.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"

#include <initializer_list>

namespace nwBlockLayout {

// The block types (the data block's type is kData plus the send method).
enum eType : int
{
    kConnect = 0,
    kReject = 1,
    kOutOfBand = 2,
    kPing = 3,
    kPong = 4,
    kClose = 5,
    kAck = 6,
    kData = 7,
    kNumTypes = 10,
};

// What follows a block's fixed fields.
enum eTail : int
{
    kTailNone = 0,
    kTailName = 1,     // field 2 counts 8-bit characters, written on from where the fields end
    kTailMessage = 2,  // one message at the next byte
    kTailMessages = 3, // field 1 counts bytes at the next byte, holding whole messages
};

struct tField
{
    int bits;
    bool compact;
};

struct tLayout
{
    int count;
    tField fields[3];
    eTail tail;
};

constexpr int kTypeBits = 4;
constexpr int kMaxFields = 3;
constexpr int kSequenceBits = 10;
constexpr int kLengthBits = 10;
constexpr int kStampBits = 12;
constexpr int kIdBits = 6;
// A message's framing in bytes: its id and payload length.
constexpr int kMessageHeaderBytes = (kIdBits + kLengthBits) / 8;

constexpr tLayout kLayouts[kNumTypes] = {
    {3, {{32, true}, {32, true}, {16, true}}, kTailName},               // connect: nonce, check value, name length
    {1, {{32, true}}, kTailNone},                                       // reject: reason
    {2, {{32, true}, {32, true}}, kTailMessage},                        // out of band: nonce, check value
    {1, {{kStampBits, false}}, kTailNone},                              // ping: stamp
    {1, {{kStampBits, false}}, kTailNone},                              // pong: stamp
    {0, {}, kTailNone},                                                 // close
    {1, {{kSequenceBits, false}}, kTailNone},                           // ack: the last sequence in order
    {2, {{kSequenceBits, false}, {kLengthBits, false}}, kTailMessages}, // data, per method: sequence, length
    {2, {{kSequenceBits, false}, {kLengthBits, false}}, kTailMessages},
    {2, {{kSequenceBits, false}, {kLengthBits, false}}, kTailMessages},
};

// Whole bytes that bits take.
constexpr int BytesOf(int bits)
{
    return (bits + 7) / 8;
}

// The bits of a block's type and fixed fields (none of them compact).
constexpr int HeaderBits(int type)
{
    int bits = kTypeBits;
    for (int i = 0; i < kLayouts[type].count; ++i) {
        bits += kLayouts[type].fields[i].bits;
    }
    return bits;
}

// The payload length of the message whose framing starts at header (two bytes).
inline int MessageLength(const unsigned char* header)
{
    return (header[0] >> kIdBits) | (header[1] << (8 - kIdBits));
}

namespace detail {

// Whole messages fill the n bytes from byte offset start, and nothing else.
inline bool MessagesFit(const cInStream& in, int start, int n)
{
    const unsigned char* bytes = in.GetBuffer() + start;
    int at = 0;
    while (at < n) {
        if (at + kMessageHeaderBytes > n) {
            return false;
        }
        at += kMessageHeaderBytes + MessageLength(bytes + at);
    }
    return at == n;
}

} // namespace detail

// Writes a block's type and its fixed fields, in the table's order.
inline void WriteHeader(cOutStream& out, int type, std::initializer_list<unsigned int> fields)
{
    out.Write(static_cast<unsigned int>(type), kTypeBits, false);
    const tLayout& layout = kLayouts[type];
    int i = 0;
    for (const unsigned int value : fields) {
        if (i < layout.count) {
            out.Write(value, layout.fields[i].bits, layout.fields[i].compact);
        }
        ++i;
    }
}

// Reads a block's type; a value outside the table reads as itself, for the caller to refuse.
inline int ReadType(cInStream& in)
{
    unsigned int type = 0;
    in.Read(type, kTypeBits, false);
    return static_cast<int>(type);
}

// Reads the fixed fields of a block of a type in the table (whose type was read) into fields.
inline void ReadFields(cInStream& in, int type, unsigned int fields[kMaxFields])
{
    const tLayout& layout = kLayouts[type];
    for (int i = 0; i < layout.count; ++i) {
        in.Read(fields[i], layout.fields[i].bits, layout.fields[i].compact);
    }
}

// Reads the block at the stream's position and steps past it: false when its type is not in the table, or its
// fields or bytes run past the stream, or a data or out-of-band block's bytes are not whole messages. Its type
// and fixed fields go to typeOut and fieldsOut where they are given.
inline bool Skip(cInStream& in, int* typeOut = nullptr, unsigned int* fieldsOut = nullptr)
{
    const int size = in.GetSize();
    const int type = ReadType(in);
    if (typeOut != nullptr) {
        *typeOut = type;
    }
    if (type < 0 || type >= kNumTypes) {
        return false;
    }
    unsigned int fields[kMaxFields] = {};
    ReadFields(in, type, fields);
    if (fieldsOut != nullptr) {
        for (int i = 0; i < kMaxFields; ++i) {
            fieldsOut[i] = fields[i];
        }
    }
    if (in.IsOverrun()) {
        return false;
    }
    switch (kLayouts[type].tail) {
    case kTailNone:
        return true;
    case kTailName:
        if (static_cast<long long>(fields[2]) * 8 > in.GetRemainingBits()) {
            return false;
        }
        in.SetPosition(in.GetPosition() + static_cast<int>(fields[2]) * 8);
        return true;
    case kTailMessage: {
        const int start = BytesOf(in.GetPosition());
        if (start + kMessageHeaderBytes > size) {
            return false;
        }
        const int end = start + kMessageHeaderBytes + MessageLength(in.GetBuffer() + start);
        if (end > size) {
            return false;
        }
        in.SetPosition(end * 8);
        return true;
    }
    case kTailMessages: {
        const int start = BytesOf(in.GetPosition());
        const int length = static_cast<int>(fields[1]);
        if (start + length > size || !detail::MessagesFit(in, start, length)) {
            return false;
        }
        in.SetPosition((start + length) * 8);
        return true;
    }
    }
    return false;
}

// A message's framing: its id and payload length (messages start at a byte).
inline void WriteMessageHeader(cOutStream& out, unsigned int id, unsigned int length)
{
    out.Write(id, kIdBits, false);
    out.Write(length, kLengthBits, false);
}

inline void ReadMessageHeader(cInStream& in, unsigned int* id, unsigned int* length)
{
    in.Read(*id, kIdBits, false);
    in.Read(*length, kLengthBits, false);
}

} // namespace nwBlockLayout
