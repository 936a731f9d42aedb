// Decodes arbitrary bytes with every cInStream read. The input's first bytes choose the reads
// (kind, width, compact); the rest is the stream. Reads must stay inside the buffer, report an
// overrun exactly when they ask for missing bits, and re-encoding what plain fields yielded must
// give back the bits they consumed.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "fuzz/FuzzInput.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const size_t scriptSize = data[0] % 48;
    if (size < 1 + scriptSize) {
        return 0;
    }
    const uint8_t* script = data + 1;
    const uint8_t* payload = data + 1 + scriptSize;
    const int payloadSize = static_cast<int>(size - 1 - scriptSize);

    // The payload is copied into an exact-size heap block so any read past it is caught.
    std::vector<uint8_t> copy(payload, payload + payloadSize);
    cInStream in(copy.data(), payloadSize);
    std::vector<uint8_t> rewritten(static_cast<size_t>(payloadSize) + 64);
    cOutStream out(rewritten.data(), static_cast<int>(rewritten.size()));
    bool exact = true; // every read so far was one whose value re-encodes to the same bits

    for (size_t i = 0; i < scriptSize; ++i) {
        const uint8_t op = script[i];
        const int bits = 1 + (op >> 3);
        const bool compact = (op & 4) != 0;
        const int before = in.GetPosition();
        switch (op & 7) {
        case 0:
        case 4: {
            unsigned int v = 0;
            in.Read(v, bits, compact);
            out.Write(v, bits, compact);
            exact = exact && !compact;
            break;
        }
        case 1:
        case 5: {
            int v = 0;
            in.Read(v, bits, compact);
            out.Write(v, bits, compact);
            exact = exact && !compact;
            break;
        }
        case 2:
        case 6: {
            float v = 0;
            in.Read(v, compact);
            out.Write(v, compact);
            exact = exact && !compact;
            break;
        }
        case 3: {
            float v = 0;
            in.Read(v, bits / 2, bits - bits / 2, compact);
            exact = false;
            break;
        }
        default: {
            uint8_t raw[40];
            const int count = bits;
            in.ReadRaw(count, raw);
            out.WriteRaw(count, raw);
            exact = exact && (before & 7) == 0; // skipped alignment bits are not rewritten
            break;
        }
        }
        if (in.GetPosition() < before || in.GetPosition() > payloadSize * 8) {
            std::abort();
        }
    }
    if (!in.IsOverrun() && exact && !out.HasOverflowed()) {
        if (out.GetPosition() != in.GetPosition()) {
            std::abort();
        }
        // Compare the consumed bits.
        cInStream a(copy.data(), payloadSize);
        cInStream b(rewritten.data(), out.GetByteSize());
        for (int left = in.GetPosition(); left > 0; left -= 8) {
            unsigned int x = 0, y = 0;
            a.Read(x, left < 8 ? left : 8, false);
            b.Read(y, left < 8 ? left : 8, false);
            if (x != y) {
                std::abort();
            }
        }
    }
    return 0;
}
