/*
 * Opens the menu three times in one test: with the default script, with a scripted stay that ends
 * in a choice, and with a black-out. Records and call counts add up across the openings, as
 * creating a menu does not clear them.
 */
#include "platform/homemenu/HBM.h"
#include "platform/homemenu/HBMControl.h"

#include <gtest/gtest.h>

TEST(HBM, TheScriptDecidesHowLongTheMenuStaysAndWhatWasChosen)
{
    platform::homemenu::Reset();
    HBMDataInfo info{};
    info.memSize = 0x80000;
    HBMCreate(&info);
    HBMControllerData records{};
    // By default the menu closes at once with nothing chosen.
    EXPECT_EQ(HBMCalc(&records), 0);
    EXPECT_EQ(HBMGetSelectBtnNum(), HBM_SELECT_NULL);

    platform::homemenu::Script(2, 1, HBM_SELECT_BTN2);
    HBMCreate(&info);
    EXPECT_EQ(HBMGetSelectBtnNum(), HBM_SELECT_NULL);
    EXPECT_EQ(HBMCalc(&records), -1);
    EXPECT_EQ(HBMCalc(&records), -1);
    EXPECT_EQ(HBMCalc(&records), 1);
    EXPECT_EQ(HBMGetSelectBtnNum(), HBM_SELECT_BTN2);
    // One calculation from the first opening and three from the second.
    EXPECT_EQ(platform::homemenu::CalcRecords().size(), 4u);
    EXPECT_EQ(platform::homemenu::LastInfo().memSize, 0x80000u);

    // A black-out closes it on the next frame with nothing chosen.
    HBMCreate(&info);
    // The two-frame script still applies, so without the black-out the next call would answer -1
    // too.
    EXPECT_EQ(HBMCalc(&records), -1);
    HBMStartBlackOut();
    EXPECT_EQ(HBMCalc(&records), 0);
    EXPECT_EQ(HBMGetSelectBtnNum(), HBM_SELECT_NULL);
    EXPECT_EQ(platform::homemenu::CountCalls("HBMCreate"), 3);
    platform::homemenu::Reset();
}
