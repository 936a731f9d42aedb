#include "game/script/network/gcNetworkScript.h"

#include "core/text/cStringUtil.h"

namespace gcNetworkScript {

void GetNarrowText(const gcStringValue* value, char* out, int size)
{
    char16_t wide[kFetchSize] = {};
    if (value != nullptr) {
        value->Get(wide, kFetchSize);
        wide[kFetchSize - 1] = 0;
    }
    cStrCopy(out, wide, size);
}

} // namespace gcNetworkScript
