/*
 * Checks that the SCGet functions return the defaults after Reset, then what the setters stored,
 * then what ApplyArgument parsed. All the settings are process-wide, so each test resets them
 * before it starts and when it ends.
 */
#include "platform/settings/SC.h"
#include "platform/settings/SCControl.h"

#include <gtest/gtest.h>

TEST(SC, DefaultsAndTestControls)
{
    platform::settings::Reset();
    EXPECT_EQ(SCGetLanguage(), SC_LANG_ENGLISH);
    EXPECT_EQ(SCGetAspectRatio(), SC_ASPECT_RATIO_4x3);
    EXPECT_EQ(SCGetProgressiveMode(), 0);
    EXPECT_EQ(SCGetEuRgb60Mode(), 0);
    EXPECT_EQ(SCGetSoundMode(), SC_SOUND_MODE_STEREO);

    // Each value differs from its default, so a setter that did nothing would fail its check.
    platform::settings::SetLanguage(SC_LANG_FRENCH);
    platform::settings::SetAspectRatio(SC_ASPECT_RATIO_16x9);
    platform::settings::SetProgressiveMode(1);
    platform::settings::SetEuRgb60Mode(1);
    platform::settings::SetSoundMode(SC_SOUND_MODE_MONO);
    EXPECT_EQ(SCGetLanguage(), SC_LANG_FRENCH);
    EXPECT_EQ(SCGetAspectRatio(), SC_ASPECT_RATIO_16x9);
    EXPECT_EQ(SCGetProgressiveMode(), 1);
    EXPECT_EQ(SCGetEuRgb60Mode(), 1);
    EXPECT_EQ(SCGetSoundMode(), SC_SOUND_MODE_MONO);
    platform::settings::Reset();
}

TEST(SC, CommandLineArguments)
{
    // The refused cases cover a value just past the limit, no digits, a non-digit, a minus sign, a
    // missing slash, a longer name, no '=' and a number too long for an integer.
    const struct
    {
        const char* argument;
        bool accepted;
    } cases[] = {
        {"/sc_language=3", true},
        {"/sc_aspect=1", true},
        {"/sc_progressive=1", true},
        {"/sc_eurgb60=1", true},
        {"/sc_sound=2", true},
        {"/sc_language=10", false},
        {"/sc_aspect=2", false},
        {"/sc_sound=", false},
        {"/sc_sound=x", false},
        {"/sc_sound=-1", false},
        {"sc_sound=1", false},
        {"/sc_soundx=1", false},
        {"/sc_sound", false},
        {"/sc_language=99999999999999999999", false},
        {"", false},
    };
    for (const auto& c : cases) {
        platform::settings::Reset();
        EXPECT_EQ(platform::settings::ApplyArgument(c.argument), c.accepted) << c.argument;
    }
    EXPECT_FALSE(platform::settings::ApplyArgument(nullptr));

    platform::settings::Reset();
    // There is no Reset between these, so all five must hold together afterwards. Sound uses 0
    // because 1 is already the default.
    for (const char* argument :
         {"/sc_language=3", "/sc_aspect=1", "/sc_progressive=1", "/sc_eurgb60=1", "/sc_sound=0"}) {
        ASSERT_TRUE(platform::settings::ApplyArgument(argument));
    }
    EXPECT_EQ(SCGetLanguage(), SC_LANG_FRENCH);
    EXPECT_EQ(SCGetAspectRatio(), SC_ASPECT_RATIO_16x9);
    EXPECT_EQ(SCGetProgressiveMode(), 1);
    EXPECT_EQ(SCGetEuRgb60Mode(), 1);
    EXPECT_EQ(SCGetSoundMode(), SC_SOUND_MODE_MONO);

    // A refused value leaves the setting as it was.
    EXPECT_FALSE(platform::settings::ApplyArgument("/sc_language=12"));
    // Still 3 from the loop above: 12 exceeds 9 and is refused before anything is stored.
    EXPECT_EQ(SCGetLanguage(), SC_LANG_FRENCH);
    platform::settings::Reset();
}
