#include "app/SnowvaleRemote.h"

#include "platform/remote/WPADControl.h"

#include <cstdlib>
#include <vector>

// Where the title's items sit for the pointer (found by pointing at them): the button inside the second item, a
// cell of the list below the third, and the first item.
const char* const kSnowvaleSampleRemoteSequence = "idle*10,down,idle,down,idle,"
                                                  "point@0:-0.16*2,point@0:-0.16+a*20,idle*2,"
                                                  "point@-0.2:0.3*2,idle,right,idle,right,idle,right,idle,right,idle,"
                                                  "right,idle,right,idle*3,"
                                                  "point@0:-0.34*2,point@0:-0.34+a,idle";

namespace {

constexpr int kRemote = 0;
// The longest sequence taken, in frames: the stand-in queues every frame at once.
constexpr long kMostFrames = 100000;

std::vector<KPADStatus> s_frames;
// True only after a whole sequence was read; the parser clears it on entry and sets it as its last
// step.
bool s_bActive = false;
// Set at the first map start so that later maps do not replay the frames; parsing again clears it.
bool s_bQueued = false;

// Takes the text only if all of it is one number from -1 to 1; value is left alone on failure.
bool ReadNumber(const std::string& text, float* value)
{
    // strtod would give 0 for an empty text with end on the terminator, so "point@:0" would pass
    // without this test.
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // The range is tested in the negated form so that NaN, for which both comparisons are false,
    // is refused too.
    if (*end != '\0' || !(number >= -1.0 && number <= 1.0)) {
        return false;
    }
    *value = static_cast<float>(number);
    return true;
}

// One item of a step into sample; false when it names nothing known.
bool ReadItem(const std::string& item, KPADStatus* sample)
{
    static constexpr struct
    {
        const char* name;
        std::uint32_t bit;
    } kButtons[] = {{"up", KPAD_BUTTON_UP},       {"down", KPAD_BUTTON_DOWN}, {"left", KPAD_BUTTON_LEFT},
                    {"right", KPAD_BUTTON_RIGHT}, {"a", KPAD_BUTTON_A},       {"b", KPAD_BUTTON_B}};
    // "idle" leaves the sample as it is, so "idle+a" is the same as "a".
    if (item == "idle") {
        return true;
    }
    for (const auto& button : kButtons) {
        if (item == button.name) {
            // Bits are added, not assigned, so "up+a" holds both buttons in one frame.
            sample->hold |= button.bit;
            return true;
        }
    }
    if (item.rfind("point@", 0) != 0) {
        return false;
    }
    // Skips the six characters of "point@": "point@0:-0.34" leaves "0:-0.34", read as x 0 and y
    // -0.34.
    const std::string at = item.substr(6);
    const std::size_t colon = at.find(':');
    KPADVec2D pos{};
    if (colon == std::string::npos || !ReadNumber(at.substr(0, colon), &pos.x) ||
        !ReadNumber(at.substr(colon + 1), &pos.y)) {
        return false;
    }
    sample->pos = pos;
    sample->dpd_valid_fg = 1;
    return true;
}

} // namespace

bool SnowvaleParseRemoteSequence(const std::string& text, std::string* error)
{
    s_frames.clear();
    s_bActive = false;
    s_bQueued = false;
    if (text == "none") {
        return true;
    }
    std::vector<KPADStatus> frames;
    std::size_t start = 0;
    // The bound includes text.size(), so an empty text or a trailing comma still yields an empty
    // step, which ReadItem refuses.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        std::string step = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? text.size() + 1 : comma + 1;
        long count = 1;
        if (const std::size_t star = step.find('*'); star != std::string::npos) {
            char* end = nullptr;
            count = std::strtol(step.c_str() + star + 1, &end, 10);
            // The tests refuse a missing number and trailing characters, as in "a*5*2", where the
            // text after the first star is "5*2". A number too big for long comes back clamped and
            // fails the upper bound. The message spells the limit out, so it changes together with
            // kMostFrames.
            if (end == step.c_str() + star + 1 || *end != '\0' || count < 1 || count > kMostFrames) {
                *error = "\"" + step + "\" repeats a step other than 1 to 100000 times";
                return false;
            }
            step.resize(star);
        }
        // Each step starts from the resting sample, so a button held in one step is released in
        // the next unless named again.
        KPADStatus sample = platform::remote::RestingStatus();
        std::size_t from = 0;
        while (from <= step.size()) {
            const std::size_t plus = step.find('+', from);
            const std::string item = step.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
            from = plus == std::string::npos ? step.size() + 1 : plus + 1;
            if (!ReadItem(item, &sample)) {
                *error =
                    "\"" + item + "\" is not idle, up, down, left, right, a, b or point@X:Y (X and Y from -1 to 1)";
                return false;
            }
        }
        // Both terms are at most 100000 here, so the sum cannot overflow; the test runs before the
        // insert to keep the list within the limit.
        if (static_cast<long>(frames.size()) + count > kMostFrames) {
            *error = "the sequence is longer than 100000 frames";
            return false;
        }
        frames.insert(frames.end(), static_cast<std::size_t>(count), sample);
    }
    s_frames = std::move(frames);
    s_bActive = true;
    return true;
}

bool SnowvaleRemoteActive()
{
    return s_bActive;
}

void SnowvaleRemoteMapStarted()
{
    // Played once, from the first map's start.
    if (!s_bActive || s_bQueued) {
        return;
    }
    s_bQueued = true;
    namespace remote = platform::remote;
    remote::Connect(kRemote, WPAD_DEV_CORE);
    for (const KPADStatus& sample : s_frames) {
        remote::PushFrame(kRemote, remote::Frame::Of(sample));
    }
    remote::SetSteadyFrame(kRemote, remote::Frame::Of(platform::remote::RestingStatus()));
}
