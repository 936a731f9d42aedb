/*
 * Keeps five console settings as separate atomic bytes, read through the SCGet functions. Values
 * arrive from the setters, which store what they are given without a range check, or from
 * ApplyArgument, which finds the setting in kSettings and stores only a value within its limit.
 */
#include "platform/settings/SC.h"

#include "platform/settings/SCControl.h"

#include <atomic>
#include <cstring>

namespace {

// Read by whichever thread asks; set at start-up or by tests.
std::atomic<std::uint8_t> g_language{SC_LANG_ENGLISH};
std::atomic<std::uint8_t> g_aspect{SC_ASPECT_RATIO_4x3};
std::atomic<std::uint8_t> g_progressive{0};
std::atomic<std::uint8_t> g_euRgb60{0};
std::atomic<std::uint8_t> g_soundMode{SC_SOUND_MODE_STEREO};

struct Setting
{
    const char* name;
    std::atomic<std::uint8_t>* value;
    // The largest accepted value, itself included.
    unsigned int max;
};

const Setting kSettings[] = {
    {"sc_language", &g_language, 9}, {"sc_aspect", &g_aspect, 1},   {"sc_progressive", &g_progressive, 1},
    {"sc_eurgb60", &g_euRgb60, 1},   {"sc_sound", &g_soundMode, 2},
};

} // namespace

std::uint8_t SCGetLanguage()
{
    return g_language.load();
}
std::uint8_t SCGetAspectRatio()
{
    return g_aspect.load();
}
std::uint8_t SCGetProgressiveMode()
{
    return g_progressive.load();
}
std::uint8_t SCGetEuRgb60Mode()
{
    return g_euRgb60.load();
}
std::uint8_t SCGetSoundMode()
{
    return g_soundMode.load();
}

void platform::settings::SetLanguage(std::uint8_t language)
{
    g_language.store(language);
}
void platform::settings::SetAspectRatio(std::uint8_t aspect)
{
    g_aspect.store(aspect);
}
void platform::settings::SetProgressiveMode(std::uint8_t on)
{
    g_progressive.store(on);
}
void platform::settings::SetEuRgb60Mode(std::uint8_t on)
{
    g_euRgb60.store(on);
}
void platform::settings::SetSoundMode(std::uint8_t mode)
{
    g_soundMode.store(mode);
}

// Stores one setting at a time, so a thread reading meanwhile can see a mix of old and default
// values.
void platform::settings::Reset()
{
    g_language.store(SC_LANG_ENGLISH);
    g_aspect.store(SC_ASPECT_RATIO_4x3);
    g_progressive.store(0);
    g_euRgb60.store(0);
    g_soundMode.store(SC_SOUND_MODE_STEREO);
}

bool platform::settings::ApplyArgument(const char* argument)
{
    if (argument == nullptr || argument[0] != '/') {
        return false;
    }
    for (const Setting& setting : kSettings) {
        const std::size_t nameLength = std::strlen(setting.name);
        // The '=' must follow at once, which keeps /sc_soundx=1 from matching sc_sound. A matching
        // name means the text reaches this far, so the character read is at worst the terminator.
        if (std::strncmp(argument + 1, setting.name, nameLength) != 0 || argument[1 + nameLength] != '=') {
            continue;
        }
        const char* digits = argument + 2 + nameLength;
        if (*digits == '\0') {
            return false;
        }
        unsigned int value = 0;
        for (const char* p = digits; *p != '\0'; ++p) {
            // Testing value before each further digit prevents overflow: it never exceeds 9 * 10 +
            // 9 = 99.
            if (*p < '0' || *p > '9' || value > setting.max) {
                return false;
            }
            value = value * 10 + static_cast<unsigned int>(*p - '0');
        }
        // The last digit is checked only here: 10 leaves the loop as 10 and fails against 9.
        if (value > setting.max) {
            return false;
        }
        setting.value->store(static_cast<std::uint8_t>(value));
        return true;
    }
    return false;
}
