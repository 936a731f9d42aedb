/*
 * Turns blocks and message framings into bits and back, going by the rows of kLayouts.
 * WriteHeader, ReadType and ReadFields handle the type and fixed fields, leaving the bytes behind
 * them to the caller. Skip walks one whole block, tail included, and checks its bounds before it
 * moves the stream past the tail.
 */
#include "net/socket/nwBlockLayout.h"

namespace nwBlockLayout {

namespace {

// Whole messages fill the n bytes from byte offset start, and nothing else.
bool MessagesFit(const cInStream& in, int start, int n)
{
    const unsigned char* bytes = in.GetBuffer() + start;
    int at = 0;
    while (at < n) {
        // A payload length that overshoots ends the loop with at beyond n: in 5 bytes, a first
        // message of length 3 gives 2 + 3 = 5 and fits, while length 4 gives 6 and fails.
        if (at + kMessageHeaderBytes > n) {
            return false;
        }
        at += kMessageHeaderBytes + MessageLength(bytes + at);
    }
    return at == n;
}

} // namespace

void WriteHeader(cOutStream& out, int type, std::initializer_list<unsigned int> fields)
{
    out.Write(static_cast<unsigned int>(type), kTypeBits, false);
    const tLayout& layout = kLayouts[type];
    int i = 0;
    for (const unsigned int value : fields) {
        // Values beyond the type's field count are dropped, so the header keeps its size in the
        // table.
        if (i < layout.count) {
            out.Write(value, layout.fields[i].bits, layout.fields[i].compact);
        }
        ++i;
    }
}

int ReadType(cInStream& in)
{
    unsigned int type = 0;
    in.Read(type, kTypeBits, false);
    return static_cast<int>(type);
}

void ReadFields(cInStream& in, int type, unsigned int fields[kMaxFields])
{
    const tLayout& layout = kLayouts[type];
    for (int i = 0; i < layout.count; ++i) {
        in.Read(fields[i], layout.fields[i].bits, layout.fields[i].compact);
    }
}

bool Skip(cInStream& in, int* typeOut, unsigned int* fieldsOut)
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
    // Checked before the tail, whose size comes from these fields.
    if (in.IsOverrun()) {
        return false;
    }
    switch (kLayouts[type].tail) {
    case kTailNone:
        return true;
    case kTailName:
        // Multiplied in 64 bits, so a huge count cannot wrap round to a small one and pass.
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
        // Reads two framing bytes, hence the bound check before it.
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
        if (start + length > size || !MessagesFit(in, start, length)) {
            return false;
        }
        // A data block at bit 0 has a 4 + 10 + 10 = 24-bit header, so start is 3; with length 5
        // the next block begins at bit 64.
        in.SetPosition((start + length) * 8);
        return true;
    }
    }
    return false;
}

void WriteMessageHeader(cOutStream& out, unsigned int id, unsigned int length)
{
    out.Write(id, kIdBits, false);
    out.Write(length, kLengthBits, false);
}

void ReadMessageHeader(cInStream& in, unsigned int* id, unsigned int* length)
{
    in.Read(*id, kIdBits, false);
    in.Read(*length, kLengthBits, false);
}

} // namespace nwBlockLayout
