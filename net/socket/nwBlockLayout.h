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

// Writes a block's type and its fixed fields, in the table's order.
void WriteHeader(cOutStream& out, int type, std::initializer_list<unsigned int> fields);
// Reads a block's type; a value outside the table reads as itself, for the caller to refuse.
int ReadType(cInStream& in);
// Reads the fixed fields of a block of a type in the table (whose type was read) into fields.
void ReadFields(cInStream& in, int type, unsigned int fields[kMaxFields]);
// Reads the block at the stream's position and steps past it: false when its type is not in the table, or its
// fields or bytes run past the stream, or a data or out-of-band block's bytes are not whole messages. Its type
// and fixed fields go to type and fields where they are given.
bool Skip(cInStream& in, int* type = nullptr, unsigned int* fields = nullptr);

// A message's framing: its id and payload length (messages start at a byte).
void WriteMessageHeader(cOutStream& out, unsigned int id, unsigned int length);
void ReadMessageHeader(cInStream& in, unsigned int* id, unsigned int* length);
// The payload length of the message whose framing starts at header (two bytes).
inline int MessageLength(const unsigned char* header)
{
    return (header[0] >> kIdBits) | (header[1] << (8 - kIdBits));
}

} // namespace nwBlockLayout
