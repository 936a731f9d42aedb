#pragma once
// Narrow texts that the text values hand on (platform names, build stamps, lobby records) hold one 8-bit
// character per byte: each byte becomes the character of the same code (0xF1 is U+00F1).

#include "core/text/cStringUtil.h"

// Copies text into buffer of capacity characters: at most capacity - 1, always terminated; null gives
// the empty text and a capacity below 1 writes nothing.
inline void gcCopyByteText(char16_t* buffer, const char* text, int capacity)
{
    if (buffer == nullptr || capacity < 1) {
        return;
    }
    int i = 0;
    if (text != nullptr) {
        for (; i < capacity - 1 && text[i] != 0; ++i) {
            buffer[i] = cWidenByte(text[i]);
        }
    }
    buffer[i] = 0;
}
