// Applies arbitrary program arguments as the console's system settings (/sc_language=N and the
// others), as `snowvale` does with every argument that starts with /sc_. Each result is checked
// against a plain reading of the rules: the exact name, "=", then only digits whose value is in the
// setting's range; anything else is refused and changes nothing.

#include "fuzz/FuzzInput.h"
#include "platform/settings/SC.h"
#include "platform/settings/SCControl.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

struct Settings
{
    std::uint8_t values[5];

    static Settings Now()
    {
        return {{SCGetLanguage(), SCGetAspectRatio(), SCGetProgressiveMode(), SCGetEuRgb60Mode(), SCGetSoundMode()}};
    }
    bool operator==(const Settings& other) const { return std::memcmp(values, other.values, sizeof(values)) == 0; }
};

// The setting the argument names and the value it gives; -1 when it is refused.
int Reference(const std::string& argument, int* value)
{
    static const struct
    {
        const char* name;
        unsigned int max;
    } kSettings[] = {
        {"/sc_language=", 9}, {"/sc_aspect=", 1}, {"/sc_progressive=", 1}, {"/sc_eurgb60=", 1}, {"/sc_sound=", 2}};
    // The argument is a C string: it ends at its first zero byte.
    const std::string text = argument.substr(0, argument.find('\0'));
    for (int i = 0; i < 5; ++i) {
        const std::string prefix = kSettings[i].name;
        if (text.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        std::string digits = text.substr(prefix.size());
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) {
            return -1;
        }
        digits.erase(0, digits.find_first_not_of('0') == std::string::npos ? digits.size() - 1
                                                                           : digits.find_first_not_of('0'));
        if (digits.size() > 2 || static_cast<unsigned int>(std::stoi(digits)) > kSettings[i].max) {
            return -1;
        }
        *value = std::stoi(digits);
        return i;
    }
    return -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    const FuzzInput scope;
    FuzzedDataProvider input(data, size);
    platform::settings::Reset();
    for (int i = 0; i < 8 && input.remaining_bytes() > 0; ++i) {
        std::string argument = input.ConsumeRandomLengthString(64);
        if (input.ConsumeBool()) {
            // Mostly arguments that name a setting, as a program's command line would.
            static const char* const kPrefixes[] = {
                "/sc_language=", "/sc_aspect=", "/sc_progressive=", "/sc_eurgb60=", "/sc_sound=", "/sc_"};
            argument = kPrefixes[input.ConsumeIntegralInRange<int>(0, 5)] + argument;
        }
        const Settings before = Settings::Now();
        int value = 0;
        const int setting = Reference(argument, &value);
        const bool applied = platform::settings::ApplyArgument(argument.c_str());
        Check(applied == (setting >= 0));
        Settings expected = before;
        if (setting >= 0) {
            expected.values[setting] = static_cast<std::uint8_t>(value);
        }
        Check(Settings::Now() == expected);
    }
    Check(!platform::settings::ApplyArgument(nullptr));
    return 0;
}
