/*
 * Checks the fixed texts and numbers that describe a build: the date and time stamp, the id
 * derived from its time part, and the platform number.
 */
#include "core/system/cBuildInfo.h"
#include "core/system/cDateTime.h"
#include "core/objects/cPlatform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// The digits are read as one number and the lowest bit is set: 14:14:20 gives 141420 | 1 = 141421.
// Malformed or null text gives 0, which no valid time can produce.
TEST(cBuildInfo, BuildIdIsTheTimeAsAnOddNumber)
{
    const struct
    {
        const char* time;
        unsigned int id;
    } cases[] = {
        {"14:14:21", 141421}, {"14:14:20", 141421}, {"00:00:00", 1}, {"23:59:58", 235959},
        {"1:2:3", 0},         {"14-14-21", 0},      {"14:14:2", 0},  {nullptr, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cBuildIdFromTime(c.time), c.id) << (c.time != nullptr ? c.time : "null");
    }
    // The core's start-up computes it from this build's time.
    EXPECT_EQ(s_nBuildId, cBuildIdFromTime(cGetBuildDateTime() + 12));
    EXPECT_EQ(s_nBuildId & 1u, 1u);
}

TEST(cBuildInfo, TextsHaveTheirFixedForms)
{
    const std::string stamp = cGetBuildDateTime();
    // Eleven characters of date, a space and eight of time, so the time starts at index 12.
    ASSERT_EQ(stamp.size(), 20u);
    EXPECT_EQ(stamp[11], ' ');
    EXPECT_EQ(stamp[14], ':');
    EXPECT_EQ(stamp[17], ':');
    EXPECT_EQ(std::string(cGetBuildInfo()), std::string(40, ' '));
    EXPECT_EQ(std::memcmp(cGetBuildInfo() - 13, "VCSBuildInfo:", 13), 0);
}

TEST(cPlatform, ThisBuildIsPlatformOneAndKeepsCalendarTime)
{
    EXPECT_EQ(cGetCurrentPlatform(), 1);
    // Calendar seconds: well past 2020 on any machine that runs this.
    EXPECT_GT(cDateTime::Now(), 1577836800);
}
