// Drives cParser with arbitrary text, tokens and character sets, checking that the cursor never
// leaves the text and that every value it copies out is bounded and terminated.

#include "core/text/cParser.h"
#include "fuzz/FuzzInput.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Aborts rather than using assert, so a failed check still stops the fuzzer when NDEBUG is
// defined.
void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// A set or token from the input; sometimes null, to cover the "holds nothing" rule.
const char* MaybeNull(FuzzedDataProvider& input, const std::string& text)
{
    // One value in eight, 0 out of 0 to 7, gives null.
    return input.ConsumeIntegralInRange<int>(0, 7) == 0 ? nullptr : text.c_str();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const FuzzInput scope;
    FuzzedDataProvider input(data, size);
    const bool ignoreCase = input.ConsumeBool();
    const std::string token = input.ConsumeRandomLengthString(16);
    const std::string skip = input.ConsumeRandomLengthString(8);
    const std::string delimiters = input.ConsumeRandomLengthString(8);
    const std::string text = input.ConsumeRandomLengthString(4096);

    cParser parser(text.c_str(), ignoreCase);
    const char* begin = text.c_str();
    // Measured with strlen because the input may hold zero bytes: for "ab", a zero, then "cd", the
    // text ends at begin + 2.
    const char* end = begin + std::strlen(begin);

    char buffer[64];
    for (int step = 0; step < 64 && input.remaining_bytes() > 0; ++step) {
        switch (input.ConsumeIntegralInRange<int>(0, 4)) {
        case 0: {
            const bool matched = parser.Next(MaybeNull(input, token), MaybeNull(input, skip), input.ConsumeBool());
            const std::size_t length = std::strlen(token.c_str());
            // With case ignored, the matched text may differ from the token in case, so the exact
            // comparison would fail.
            if (matched && !ignoreCase) {
                // A match leaves the cursor just past the token: with a two-character token and
                // the cursor at 5, it must lie at 3.
                const char* at = parser.GetPosition() - length;
                Check(at >= begin && std::strncmp(at, token.c_str(), length) == 0);
            }
            break;
        }
        case 1: {
            const char found = parser.NextAny(MaybeNull(input, delimiters), MaybeNull(input, skip));
            // NextAny steps past the delimiter it returns; testing for 0 first avoids reading
            // before the text.
            Check(found == 0 || parser.GetPosition()[-1] == found);
            break;
        }
        case 2: {
            const int room = input.ConsumeIntegralInRange<int>(0, static_cast<int>(sizeof(buffer)));
            // The nonzero fill means a zero found later was written by the call.
            std::memset(buffer, '#', sizeof(buffer));
            const char found = parser.ValueAny(buffer, room, MaybeNull(input, delimiters), MaybeNull(input, skip));
            // Unlike NextAny, ValueAny stays on the delimiter it returns.
            Check(found == parser.Peek());
            if (room > 0) {
                Check(std::memchr(buffer, 0, static_cast<std::size_t>(room)) != nullptr);
            }
            // With room 10, bytes 10 to 63 must be untouched; with room 0, the whole buffer.
            for (int i = room; i < static_cast<int>(sizeof(buffer)); ++i) {
                Check(buffer[i] == '#');
            }
            break;
        }
        case 3:
            parser.Get();
            break;
        default:
            // The range includes end, so calls can also start on the terminator.
            parser.SetPosition(begin + input.ConsumeIntegralInRange<std::size_t>(0, end - begin));
            break;
        }
        Check(parser.GetPosition() >= begin && parser.GetPosition() <= end);
    }
    return 0;
}
