#include "core/system/cBuildInfo.h"

const char s_sTimeStamp[] = __DATE__ " " __TIME__;
unsigned int s_nBuildId = 0;

namespace {
// The label lets a tool find the field in the executable and write into it; kept writable and
// referenced so that neither the compiler nor the linker drops or folds it.
[[gnu::used]] char s_sBuildInfo[] = "VCSBuildInfo:"
                                    "                                        ";
constexpr int kLabelLength = 13;
static_assert(sizeof(s_sBuildInfo) == kLabelLength + 40 + 1, "label, 40-character field, terminator");
} // namespace

const char* cGetBuildDateTime()
{
    return s_sTimeStamp;
}

const char* cGetBuildInfo()
{
    return s_sBuildInfo + kLabelLength;
}

unsigned int cBuildIdFromTime(const char* time)
{
    if (time == nullptr) {
        return 0;
    }
    unsigned int id = 0;
    for (int i = 0; i < 8; ++i) {
        const char c = time[i];
        if (i == 2 || i == 5) {
            if (c != ':') {
                return 0;
            }
            continue;
        }
        if (c < '0' || c > '9') {
            return 0;
        }
        id = id * 10 + static_cast<unsigned int>(c - '0');
    }
    return id | 1u;
}
