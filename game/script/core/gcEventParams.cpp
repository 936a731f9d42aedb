#include "game/script/core/gcEventParams.h"

#include "core/files/cInStream.h"
#include "math/mBasis.h"
#include "math/mOCS.h"

void gcEventParams::Read(cInStream& stream)
{
    for (cBase*& object : pObject) {
        cHandle handle;
        handle.Read(stream);
        object = handle.Get();
    }

    unsigned int present = 0;
    stream.Read(present, 1, false);
    if (present != 0) {
        float position[3];
        for (float& coordinate : position) {
            stream.Read(coordinate, 14, 11, false);
        }
        float hpr[3];
        for (float& angle : hpr) {
            stream.Read(angle, 9, 2, true);
        }
        mBasis basis;
        basis.SetHPR(hpr[0], hpr[1], hpr[2]);
        if (pTransform != nullptr) {
            // x, y and z only: the rows' fourth words belong to the receiver.
            for (int row = 0; row < 3; ++row) {
                const mVec3& from = basis[row];
                (*pTransform)[row].Set(from.x, from.y, from.z);
            }
            pTransform->origin.Set(position[0], position[1], position[2]);
        }
    } else {
        pTransform = nullptr;
    }

    unsigned int count = 0;
    stream.Read(count, 16, true);
    // Every character is read so that the stream stays in step; only the first ones fit the buffer.
    constexpr unsigned int kKept = kTextSize - 1;
    for (unsigned int i = 0; i < count; ++i) {
        unsigned int character = 0;
        stream.Read(character, 16, false);
        if (pText != nullptr && i < kKept) {
            pText[i] = static_cast<char16_t>(character);
        }
    }
    if (pText != nullptr) {
        pText[count < kKept ? count : kKept] = 0;
    }
}
