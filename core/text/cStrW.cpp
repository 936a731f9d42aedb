/*
 * Loads a length-prefixed wide string, storing up to 256 characters and then putting the
 * terminator over the last if needed.
 */
#include "core/text/cStrW.h"

#include "core/files/cInStream.h"

void cStrW::Read(cInStream& stream)
{
    unsigned int length = 0;
    stream.Read(length, 16, true);
    for (unsigned int i = 0; i < length; ++i) {
        unsigned int c = 0;
        stream.Read(c, 16, false);
        if (i < kSize) {
            m_text[i] = static_cast<char16_t>(c);
        }
    }
    m_text[length < kSize - 1 ? length : kSize - 1] = 0;
}
