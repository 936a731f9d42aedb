/*
 * Narrows script texts into caller buffers and reads decimal keys from them; GetTextKey builds on
 * GetNarrowText.
 */
#include "game/script/network/gcNetworkScript.h"

#include "core/text/cStringUtil.h"

#include <climits>

namespace gcNetworkScript {

void GetNarrowText(const gcStringValue* value, char* out, int size)
{
    // Zeroed so that a null value yields the empty text.
    char16_t wide[kFetchSize] = {};
    if (value != nullptr) {
        value->Get(wide, kFetchSize);
        wide[kFetchSize - 1] = 0;
    }
    cStrCopy(out, wide, size);
}

int GetTextKey(const gcStringValue* value)
{
    char text[20];
    GetNarrowText(value, text, sizeof(text));
    const char* c = text;
    const bool negative = *c == '-';
    if (*c == '-' || *c == '+') {
        ++c;
    }
    // 19 digits can pass even 64 bits: stop growing once past the int range.
    long long key = 0;
    for (; *c >= '0' && *c <= '9'; ++c) {
        if (key <= INT_MAX) {
            key = key * 10 + (*c - '0');
        }
    }
    // The sign comes last, in 64 bits, so "-2147483648" gathers 2147483648 and still reaches
    // INT_MIN exactly.
    key = negative ? -key : key;
    return key < INT_MIN ? INT_MIN : key > INT_MAX ? INT_MAX : static_cast<int>(key);
}

} // namespace gcNetworkScript
