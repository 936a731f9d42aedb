/*
 * Holds the field encodings that the messages' Write and ReadFields share, so a width or order
 * changed on one side must change on the other. The readers here do not report a short payload;
 * ReadWhole checks the stream for that afterwards and drops the result.
 */
#include "net/gcMsgGame.h"

#include "core/files/cInStream.h"
#include "math/mOCS.h"

#include <cstring>

namespace {

// Eleven fractional bits give positions a step of 1/2048, and two give angles a step of 0.25.
constexpr int kPositionIntBits = 14;
constexpr int kPositionFracBits = 11;
constexpr int kAngleIntBits = 9;
constexpr int kAngleFracBits = 2;

} // namespace

void gcMsgFields::WriteText(cOutStream& out, const char* text, int size)
{
    // Null text or a size of 0 gives length 0. The scan covers at most size - 1 characters, so a
    // size of 8 sends no more than 7 even if no terminator is found.
    const int length =
        text != nullptr && size > 0 ? static_cast<int>(strnlen(text, static_cast<std::size_t>(size - 1))) : 0;
    out.Write(static_cast<unsigned int>(length), 16, true);
    for (int i = 0; i < length; ++i) {
        out.Write(static_cast<int>(static_cast<signed char>(text[i])), 8, false);
    }
}

void gcMsgFields::ReadText(cInStream& in, char* text, int size)
{
    unsigned int length = 0;
    in.Read(length, 16, true);
    int kept = 0;
    for (unsigned int i = 0; i < length && !in.IsOverrun(); ++i) {
        int c = 0;
        in.Read(c, 8, false);
        // Characters that do not fit are still consumed, so the next field starts in the right
        // place. With size 4, "abcdef" is kept as "abc". The size must be at least 1, because the
        // terminator is stored in every case.
        if (kept < size - 1) {
            text[kept++] = static_cast<char>(c);
        }
    }
    text[kept] = '\0';
}

void gcMsgFields::WriteFrame(cOutStream& out, const mOCS& frame)
{
    out.Write(frame.origin.x, kPositionIntBits, kPositionFracBits, false);
    out.Write(frame.origin.y, kPositionIntBits, kPositionFracBits, false);
    out.Write(frame.origin.z, kPositionIntBits, kPositionFracBits, false);
    float hpr[3] = {};
    frame.GetHPR(&hpr[0], &hpr[1], &hpr[2]);
    for (float angle : hpr) {
        out.Write(angle, kAngleIntBits, kAngleFracBits, true);
    }
}

void gcMsgFields::ReadFrame(cInStream& in, mOCS& frame)
{
    float position[3] = {};
    for (float& value : position) {
        in.Read(value, kPositionIntBits, kPositionFracBits, false);
    }
    float hpr[3] = {};
    for (float& angle : hpr) {
        in.Read(angle, kAngleIntBits, kAngleFracBits, true);
    }
    frame.origin = mVec3(position[0], position[1], position[2]);
    frame.SetHPR(hpr[0], hpr[1], hpr[2]);
}

bool gcMsgFields::ReadBool(cInStream& in)
{
    return in.ReadBit();
}

void gcMsgFields::WriteNode(cOutStream& out, int node, int bits)
{
    out.WriteSignedOrNone(node, bits, true);
}

short gcMsgFields::ReadNode(cInStream& in, int bits)
{
    int node = -1;
    in.Read(node, bits, true);
    return static_cast<short>(node);
}
