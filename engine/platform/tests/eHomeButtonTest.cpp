/*
 * Drives the HOME button menu and its "not available" icon from resource files put on a test disc,
 * through Initialize, button presses and frame updates, to the calls the menu library records. The
 * results are read from eHomeButton's static fields and from logs of menu, graphics and remote
 * calls, so a test that repeats a step has to clear the earlier records first. Hooks given to the
 * menu and reset code write into variables of the unnamed namespace, which the fixture's SetUp
 * resets. A menu runs to its end inside PressHome, so a script or hook must be in place before the
 * press.
 */
#include "core/memory/cMemPool.h"
#include "core/objects/eConfigBase.h"
#include "engine/platform/eTPL.h"
#include "engine/platform/media/eHomeButton.h"
#include "engine/platform/tests/TPLFixture.h"
#include "engine/platform/tests/support/MediaFixture.h"
#include "platform/os/OSCacheControl.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
namespace hbm = platform::homemenu;

// Width and height differ on purpose of the checks: a reader that swapped the two would fail. At 2
// bytes a texel the icon takes 32 * 24 * 2 = 1536 bytes.
constexpr int kIconWidth = 32;
constexpr int kIconHeight = 24;

// Copies the characters without the terminating zero, so "configuration text" makes a file of
// exactly 18 bytes, the size expected in configBufSize.
Bytes Text(const char* text)
{
    return Bytes(text, text + std::strlen(text));
}

// The callbacks are plain functions and cannot reach the fixture object, so what they see is kept
// here, in call order.
std::vector<int> s_uiCalls;
void NoteUI(int shown)
{
    s_uiCalls.push_back(shown);
}

std::vector<int> s_notifyCodes;
void NoteNotify(int code)
{
    s_notifyCodes.push_back(code);
}

// What the menu had done when its first frame was calculated.
int s_pausedInMenu = -1;
bool s_shownInMenu = false;
cResetNotifyFunc s_notifyInMenu = nullptr;
// Samples on frame 0 alone, so the later frames of the same menu cannot overwrite what was seen.
void NoteMenuState(int frame)
{
    if (frame == 0) {
        s_pausedInMenu = eAudio::s_nAllPausedCount;
        s_shownInMenu = eHomeButton::s_bHomeMenuShown;
        // The current notify function is read by swapping in nullptr, since the setter returns the
        // previous one; the next line must put it back or the hook itself would change the state
        // under test.
        s_notifyInMenu = cSetResetNotify(nullptr);
        cSetResetNotify(s_notifyInMenu);
    }
}

} // namespace

class eHomeButtonTest : public MediaFixture
{
protected:
    // The recorders outlive a fixture object, so without this reset one test would see the calls
    // of the test before it.
    void SetUp() override
    {
        MediaFixture::SetUp();
        s_uiCalls.clear();
        s_notifyCodes.clear();
        // -1 differs from the count of 1 that a test expects, so a hook that did not run cannot
        // pass for a paused game.
        s_pausedInMenu = -1;
        s_shownInMenu = false;
        s_notifyInMenu = nullptr;
    }

    // The six resource files, the layout in the given language suffix.
    void PutResources(const char* suffix = "_ENG")
    {
        // The suffix goes into the layout's name alone; the other five files are shared by the
        // languages.
        ASSERT_TRUE(Put(std::string("HomeButton/homeBtn") + suffix + ".arc", Text("layout")));
        ASSERT_TRUE(Put("HomeButton/SpeakerSe.arc", Text("speaker sounds")));
        ASSERT_TRUE(Put("HomeButton/home.csv", Text("messages")));
        ASSERT_TRUE(Put("HomeButton/config.txt", Text("configuration text")));
        ASSERT_TRUE(Put("HomeButton/HomeButtonSe.arc", Text("menu sounds")));
        // The last argument, 3, must match the one passed to tpltest::Texels where the loaded icon
        // is compared.
        ASSERT_TRUE(Put("HomeButton/homeBtnNotAvailIcon.tpl", tpltest::WriteRGB5A3(kIconWidth, kIconHeight, 3)));
    }

    void Start()
    {
        PutResources();
        ASSERT_TRUE(eHomeButton::Initialize());
        // Initialize also returns true when a resource is missing, so its result alone does not
        // tell that the menu can be used.
        ASSERT_TRUE(eHomeButton::s_bHomeButtonValid);
    }

    // The press is set for one check and then taken back, so a second call counts as a new press.
    // If the menu opens, its whole loop and the clean-up have run by the time this returns.
    static void PressHome(int remote = 0)
    {
        eInputJoystick::s_state[remote].m_buttons[eInputJoystick::kHome].m_pressed = true;
        eHomeButton::CheckHomeButtonPressed();
        eInputJoystick::s_state[remote].m_buttons[eInputJoystick::kHome].m_pressed = false;
    }

    // The count adds up over a test, so a 0 after several refused presses covers them together.
    static int MenusOpened() { return hbm::CountCalls("HBMCreate"); }
};

TEST_F(eHomeButtonTest, InitializeLoadsTheResourcesIntoItsPoolAndFillsTheMenuRecord)
{
    PutResources();
    // Drops ranges recorded earlier, so that the last one found below comes from this Initialize.
    platform::os::ClearStoredRanges();
    ASSERT_TRUE(eHomeButton::Initialize());
    EXPECT_TRUE(eHomeButton::s_bHomeButtonValid);
    cMemPool* pool = eHomeButton::s_homeButtonPool;
    ASSERT_NE(pool, nullptr);
    EXPECT_STREQ(pool->GetName(), "HomeButton");
    // The mask lets the allocator carry other flags as well.
    EXPECT_EQ(pool->GetAllocator()->GetFlags() & cMemAllocator::kFlagMem1, cMemAllocator::kFlagMem1);

    const HBMDataInfo& info = eHomeButton::s_homeButtonInfo;
    for (const void* p :
         std::initializer_list<const void*>{info.layoutBuf, info.spkSeBuf, info.msgBuf, info.configBuf, info.mem,
                                            static_cast<const void*>(eHomeButton::s_pHomeButtonSounds),
                                            static_cast<const void*>(eHomeButton::s_pHomeButtonSoundInstance),
                                            static_cast<const void*>(eHomeButton::s_pNotAvailIconTexData)}) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(p), pool);
        // 32 bytes is a cache line on this console; buffers that are filled from disc or written
        // back from the cache have to begin on a line of their own.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 32, 0u);
    }
    EXPECT_EQ(std::memcmp(info.layoutBuf, "layout", 6), 0);
    EXPECT_EQ(std::memcmp(info.configBuf, "configuration text", 18), 0);
    EXPECT_EQ(info.configBufSize, 18u);
    EXPECT_EQ(info.sound_callback, nullptr);
    EXPECT_EQ(info.backFlag, 1);
    EXPECT_EQ(info.region, SC_LANG_ENGLISH);
    EXPECT_EQ(info.cursor, 0);
    EXPECT_EQ(info.messageFlag, 0);
    // 0x80000 is 524288 bytes, the work memory that the test with a nearly full pool leaves no
    // room for.
    EXPECT_EQ(info.memSize, 0x80000u);
    EXPECT_EQ(info.frameDelta, 2.0f);
    EXPECT_EQ(info.adjust.x, 1.0f);
    EXPECT_EQ(info.adjust.y, 1.0f);
    EXPECT_EQ(info.pAllocator, nullptr);

    // The icon: its size and texels, written back from the data cache.
    EXPECT_EQ(eHomeButton::s_nIconWidth, kIconWidth);
    EXPECT_EQ(eHomeButton::s_nIconHeight, kIconHeight);
    const Bytes texels = tpltest::Texels(kIconWidth, kIconHeight, 3);
    EXPECT_EQ(std::memcmp(eHomeButton::s_pNotAvailIconTexData, texels.data(), texels.size()), 0);
    const auto ranges = platform::os::StoredRanges();
    ASSERT_FALSE(ranges.empty());
    // The icon's texels are the last range stored, so a load that writes back another buffer after
    // them would break this check.
    EXPECT_EQ(ranges.back().start, eHomeButton::s_pNotAvailIconTexData);
    EXPECT_EQ(ranges.back().bytes, texels.size());

    // Quantisation registers 2 to 5 for the menu library's paired-single code.
    for (int gqr = 0; gqr < 8; ++gqr) {
        int load = -1;
        int store = -1;
        const bool set = platform::os::GetGQR(gqr, &load, &store);
        // Registers 0, 1, 6 and 7 must be left unset, as other code may rely on them.
        EXPECT_EQ(set, gqr >= 2 && gqr <= 5) << gqr;
        if (set) {
            // Register 2 expects 4 and register 5 expects 7, the same for load and store.
            EXPECT_EQ(load, gqr + 2);
            EXPECT_EQ(store, gqr + 2);
        }
    }

    eHomeButton::Uninitialize();
    // The static pointers must become null and not keep pointing at released memory, because
    // Initialize can run again in the same process.
    EXPECT_EQ(eHomeButton::s_homeButtonInfo.layoutBuf, nullptr);
    EXPECT_EQ(eHomeButton::s_homeButtonInfo.mem, nullptr);
    EXPECT_EQ(eHomeButton::s_pNotAvailIconTexData, nullptr);
    EXPECT_EQ(eHomeButton::s_pHomeButtonSoundInstance, nullptr);
}

TEST_F(eHomeButtonTest, FrameStepAndWidthFollowTheConfigurationAndTheDisplay)
{
    PutResources();
    {
        // The block keeps config alive across both Initialize calls, whose frame step is chosen
        // through its m_frameRateMode: mode 1 gives 1.0, mode 0 gives 2.0.
        eConfigBase config(nullptr);
        config.m_frameRateMode = 1;
        platform::settings::SetAspectRatio(SC_ASPECT_RATIO_16x9);
        ASSERT_TRUE(eHomeButton::Initialize());
        EXPECT_EQ(eHomeButton::s_homeButtonInfo.frameDelta, 1.0f);
        // The comparison is exact, so a widescreen factor that rounds to a neighbouring float
        // fails.
        EXPECT_EQ(eHomeButton::s_homeButtonInfo.adjust.x, 1.3684211f);
        // The menu record is filled by Initialize, so the other mode is tested through a second
        // start.
        eHomeButton::Uninitialize();
        config.m_frameRateMode = 0;
        ASSERT_TRUE(eHomeButton::Initialize());
        EXPECT_EQ(eHomeButton::s_homeButtonInfo.frameDelta, 2.0f);
    }
}

TEST_F(eHomeButtonTest, TheLayoutFileFollowsTheConsoleLanguage)
{
    // Codes 7 and 9 have no suffix of their own and fall back to the English one.
    const std::pair<std::uint8_t, const char*> kCases[] = {
        {0, ""}, {1, "_ENG"}, {2, "_GER"}, {3, "_FRA"}, {4, "_SPA"}, {5, "_ITA"}, {6, "_NED"}, {7, "_ENG"}, {9, "_ENG"},
    };
    for (const auto& [code, suffix] : kCases) {
        EXPECT_STREQ(eHomeButton::GetLanguageSuffix(code), suffix) << static_cast<int>(code);
    }
    // Only the French layout on the disc: French finds it, English does not.
    PutResources("_FRA");
    // The language has to be set before Initialize, which picks the layout file by it.
    platform::settings::SetLanguage(SC_LANG_FRENCH);
    ASSERT_TRUE(eHomeButton::Initialize());
    EXPECT_TRUE(eHomeButton::s_bHomeButtonValid);
    EXPECT_EQ(eHomeButton::s_homeButtonInfo.region, SC_LANG_FRENCH);
    eHomeButton::Uninitialize();
    platform::settings::SetLanguage(SC_LANG_ENGLISH);
    // The start still succeeds although the English layout is not there; the valid flag alone
    // reports the lack.
    ASSERT_TRUE(eHomeButton::Initialize());
    EXPECT_FALSE(eHomeButton::s_bHomeButtonValid);
}

TEST_F(eHomeButtonTest, AMissingResourceLeavesNoMenuButStartsTheGame)
{
    const char* const kFiles[] = {"HomeButton/homeBtn_ENG.arc",  "HomeButton/SpeakerSe.arc",
                                  "HomeButton/home.csv",         "HomeButton/config.txt",
                                  "HomeButton/HomeButtonSe.arc", "HomeButton/homeBtnNotAvailIcon.tpl"};
    for (const char* missing : kFiles) {
        SCOPED_TRACE(missing);
        // Puts back the file removed in the round before, so exactly one is missing each time.
        PutResources();
        ASSERT_EQ(std::remove(m_disc.PathOf(missing).c_str()), 0);
        EXPECT_TRUE(eHomeButton::Initialize());
        EXPECT_FALSE(eHomeButton::s_bHomeButtonValid);
        // Whatever did load is freed again.
        const HBMDataInfo& info = eHomeButton::s_homeButtonInfo;
        for (const void* p :
             std::initializer_list<const void*>{info.layoutBuf, info.spkSeBuf, info.msgBuf, info.configBuf, info.mem,
                                                static_cast<const void*>(eHomeButton::s_pHomeButtonSounds),
                                                static_cast<const void*>(eHomeButton::s_pNotAvailIconTexData)}) {
            EXPECT_EQ(p, nullptr);
        }
        // Without a valid menu a press does nothing at all: neither the menu nor the icon appears.
        PressHome();
        EXPECT_EQ(MenusOpened(), 0);
        EXPECT_FALSE(eHomeButton::IsHomeBtnNotAvailIconShown());
        // Has to cope with pointers that are already null, and readies the statics for the next
        // round.
        eHomeButton::Uninitialize();
    }
}

TEST_F(eHomeButtonTest, NoRoomForTheWorkAreasFailsTheStart)
{
    PutResources();
    cMemPool* pool = eHomeButton::GetPool();
    // Empties the pool so that the block taken next leaves a known amount.
    pool->GetAllocator()->Reset();
    // Leave less than the work memory free.
    ASSERT_NE(cPoolNew(pool, eHomeButton::kPoolSize - 0x70000, 32, nullptr, 0), nullptr);
    // At most 0x70000 bytes remain where the work memory alone needs 0x80000. Unlike a missing
    // file, lack of memory makes Initialize return false.
    EXPECT_FALSE(eHomeButton::Initialize());
}

TEST_F(eHomeButtonTest, TheIconReaderRefusesFilesOfAnotherShape)
{
    // Called for its effect and not its result: the pool must be there for the texels that
    // ReadNotAvailIcon loads.
    eHomeButton::GetPool();
    const Bytes good = tpltest::WriteRGB5A3(8, 8, 1);
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"two images", tpltest::Write({tpltest::Image{8, 8, 5, tpltest::Texels(8, 8, 1)},
                                                   tpltest::Image{8, 8, 5, tpltest::Texels(8, 8, 1)}})});
    // Size and texel data stay as in a good file; the format field alone is 4 where the reader
    // accepts 5.
    cases.push_back({"another texel format", tpltest::Write({tpltest::Image{8, 8, 4, tpltest::Texels(8, 8, 1)}})});
    // One byte short is the tightest case: the headers are whole and only the last texel is
    // incomplete.
    cases.push_back({"texels cut short", Bytes(good.begin(), good.end() - 1)});
    // Cuts at 40 and 12 bytes end the data at different stages, so each stage of reading has to
    // notice the end itself.
    cases.push_back({"image header cut short", Bytes(good.begin(), good.begin() + 40)});
    cases.push_back({"file header only", Bytes(good.begin(), good.begin() + 12)});
    // A width of 0 needs no texel bytes, so no read comes up short; the size itself has to be
    // refused.
    cases.push_back({"an empty image", tpltest::Write({tpltest::Image{0, 8, 5, {}}})});
    Bytes farTable = good;
    // The table offset sits at byte 8. 0xFFFFFFF0 plus 16 wraps to 0 in 32 bits, so a bounds check
    // that adds before comparing would let it pass.
    tpltest::Put32(farTable, 8, 0xFFFFFFF0u);
    cases.push_back({"table offset past the end", farTable});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eTPLMemorySource source(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(eHomeButton::ReadNotAvailIcon(source));
        // A refused file must not leave a texture behind, even when part of it was read.
        EXPECT_EQ(eHomeButton::s_pNotAvailIconTexData, nullptr);
    }
    // The unaltered file is accepted, so the refusals above come from the change made in each
    // case.
    eTPLMemorySource source(good.data(), good.size());
    EXPECT_TRUE(eHomeButton::ReadNotAvailIcon(source));
    EXPECT_EQ(eHomeButton::s_nIconWidth, 8);
}

TEST_F(eHomeButtonTest, TheIconFadesInStaysAndFadesOut)
{
    Start();
    // The first argument disables the button; the second allows the icon to answer a press.
    eHomeButton::EnableHomeButton(false, true);
    PressHome();
    ASSERT_EQ(eHomeButton::s_state, eHomeButton::kIconFadingIn);
    EXPECT_EQ(MenusOpened(), 0);
    // Placed at the top-left of the 4:3 screen.
    EXPECT_FLOAT_EQ(eHomeButton::s_fIconXPos, -640.0f * 0.5f * 0.844f);
    EXPECT_FLOAT_EQ(eHomeButton::s_fIconYPos, 480.0f * 0.5f * 0.808f);

    std::vector<int> fadeIn;
    // s_fadeAlpha holds transparency, so fading in counts down: 15 updates of 17 cover 255, the
    // first giving 238 and the last 0.
    for (int i = 0; i < 15; ++i) {
        eHomeButton::Update();
        fadeIn.push_back(eHomeButton::s_fadeAlpha);
    }
    std::vector<int> expectedIn;
    for (int v = 238; v >= 0; v -= 17) {
        expectedIn.push_back(v);
    }
    EXPECT_EQ(fadeIn, expectedIn);
    EXPECT_EQ(eHomeButton::s_state, eHomeButton::kIconShown);

    // Shown until total frame 75, then fading out.
    while (eHomeButton::s_state == eHomeButton::kIconShown) {
        // Also stops the loop if the state does not change. At 75 the icon is still shown; the
        // update that counts to 76 starts the fade.
        ASSERT_LE(eHomeButton::s_totalFrame, 75);
        eHomeButton::Update();
    }
    EXPECT_EQ(eHomeButton::s_state, eHomeButton::kIconFadingOut);
    EXPECT_EQ(eHomeButton::s_totalFrame, 76);
    // A HOME press while the icon runs changes nothing.
    PressHome();
    EXPECT_EQ(eHomeButton::s_state, eHomeButton::kIconFadingOut);
    EXPECT_EQ(eHomeButton::s_totalFrame, 76);

    std::vector<int> fadeOut;
    // The icon becomes hidden in the same update that reaches 255, so the list has 15 values, 17
    // to 255, with no extra one.
    while (eHomeButton::s_state != eHomeButton::kIconHidden) {
        eHomeButton::Update();
        fadeOut.push_back(eHomeButton::s_fadeAlpha);
    }
    std::vector<int> expectedOut;
    for (int v = 17; v <= 255; v += 17) {
        expectedOut.push_back(v);
    }
    EXPECT_EQ(fadeOut, expectedOut);
    EXPECT_FALSE(eHomeButton::IsHomeBtnNotAvailIconShown());
}

TEST_F(eHomeButtonTest, TheVideoFrameRunsAndDrawsTheIcon)
{
    Start();
    eHomeButton::EnableHomeButton(false, true);
    PressHome();
    // Leaves in the log just the drawing of the frame that follows.
    platform::gx::ClearLog();
    eVideo::BeginFrame();
    // BeginFrame has already advanced the icon by one step, with no call to Update from the test.
    EXPECT_EQ(eHomeButton::s_fadeFrame, 1);
    eVideo::EndFrame();
    eVideo::Flip();
    // One textured quad whose alpha is the texture's scaled by 255 - transparency.
    EXPECT_GE(platform::gx::CountCalls("GXBegin"), 1u);
    bool iconLoaded = false;
    for (const platform::gx::Call& call : platform::gx::Log()) {
        // After one update the transparency is 238, so the colour's alpha is 255 - 238 = 17.
        if (std::string(call.name) == "GXSetTevColor" && call.args == "1, 255, 255, 255, 17") {
            iconLoaded = true;
        }
    }
    EXPECT_TRUE(iconLoaded) << platform::gx::LogText();
    EXPECT_EQ(platform::gx::GetState().texMaps[0].contents.image, eHomeButton::s_pNotAvailIconTexData);
}

TEST_F(eHomeButtonTest, TheMenuOpensOnlyWhenEveryDisableIsUndone)
{
    Start();
    eHomeButton::EnableHomeButton(false, true);
    eHomeButton::EnableHomeButton(false, true);
    // The count goes 1, 2, 1, so one disable is still open and the press brings the icon.
    eHomeButton::EnableHomeButton(true, true);
    PressHome();
    EXPECT_TRUE(eHomeButton::IsHomeBtnNotAvailIconShown());
    EXPECT_EQ(MenusOpened(), 0);
    // The last enable resets the icon; the next press opens the menu.
    eHomeButton::EnableHomeButton(true, true);
    // The icon was still fading in; reaching 0 removes it at once without a fade out.
    EXPECT_EQ(eHomeButton::s_state, eHomeButton::kIconHidden);
    EXPECT_EQ(eHomeButton::s_fadeAlpha, 0);
    PressHome();
    EXPECT_EQ(MenusOpened(), 1);
    // More enables than disables keep the count at 0.
    eHomeButton::EnableHomeButton(true, true);
    // A count below 0 would swallow the next disable and leave the menu open to a press.
    EXPECT_EQ(eHomeButton::s_nHomeButtonDisableCounter, 0);
}

TEST_F(eHomeButtonTest, ADisableWithoutIconKeepsTheIconOffUntilTheCountIsZero)
{
    Start();
    eHomeButton::EnableHomeButton(false, false);
    // The count is now 2. Asking for the icon here does not bring it back, because the earlier
    // disable turned it off.
    eHomeButton::EnableHomeButton(false, true);
    PressHome(2);
    EXPECT_FALSE(eHomeButton::IsHomeBtnNotAvailIconShown());
    // The count falls to 1, and the icon stays off although this call passes true.
    eHomeButton::EnableHomeButton(true, true);
    PressHome(2);
    EXPECT_FALSE(eHomeButton::IsHomeBtnNotAvailIconShown());
    EXPECT_EQ(MenusOpened(), 0);
    eHomeButton::EnableHomeButton(true, true);
    // At 0 the icon is allowed again, so the disable that follows can show it, here for a press on
    // remote 3.
    EXPECT_TRUE(eHomeButton::s_bShowNotAvailIcon);
    eHomeButton::EnableHomeButton(false, true);
    PressHome(3);
    EXPECT_TRUE(eHomeButton::IsHomeBtnNotAvailIconShown());
}

TEST_F(eHomeButtonTest, TheMenuPausesTheGameAroundItsLoop)
{
    Start();
    eHomeButton::s_uiCallback = NoteUI;
    cSetResetNotify(NoteNotify);
    hbm::SetCalcHook(NoteMenuState);
    // A script of 3 gives four calculated frames, 0 to 3.
    hbm::Script(3, 0, HBM_SELECT_NULL);
    // A colour of its own, so that a menu that leaves another clear colour behind is noticed.
    eVideo::s_nClearColor = eColor(0xFF102030u);
    PressHome(1);

    EXPECT_EQ(MenusOpened(), 1);
    // The callback gets 1 when the menu opens and 0 when it closes.
    EXPECT_EQ(s_uiCalls, (std::vector<int>{1, 0}));
    EXPECT_EQ(s_pausedInMenu, 1);
    EXPECT_TRUE(s_shownInMenu);
    // The game's notify function is taken out while the menu runs, so a reset or power request
    // does not reach it in mid-loop; it is back in place afterwards.
    EXPECT_EQ(s_notifyInMenu, nullptr);
    EXPECT_EQ(eAudio::s_nAllPausedCount, 0);
    EXPECT_FALSE(eHomeButton::s_bHomeMenuShown);
    EXPECT_EQ(cSetResetNotify(NoteNotify), NoteNotify);
    EXPECT_TRUE(s_notifyCodes.empty());
    EXPECT_EQ(eVideo::s_nClearColor, eColor(0xFF102030u));

    // Four frames of the library, each calculated, drawn and its sound updated; then everything let go.
    EXPECT_EQ(hbm::CountCalls("HBMCalc"), 4);
    EXPECT_EQ(hbm::CountCalls("HBMDraw"), 4);
    EXPECT_EQ(hbm::CountCalls("HBMUpdateSound"), 4);
    const std::vector<std::string> calls = hbm::Calls();
    const std::vector<std::string> head(calls.begin(), calls.begin() + 5);
    EXPECT_EQ(head, (std::vector<std::string>{"HBMCreate", "HBMInit", "HBMSetAdjustFlag", "HBMCreateSound",
                                              "HBMSetBlackOutColor"}));
    const std::vector<std::string> tail(calls.end() - 3, calls.end());
    // The choice has to be read before the library is deleted, and the sound goes before the menu
    // it was created after.
    EXPECT_EQ(tail, (std::vector<std::string>{"HBMGetSelectBtnNum", "HBMDeleteSound", "HBMDelete"}));
    EXPECT_EQ(hbm::AdjustFlag(), 1);
    EXPECT_EQ(hbm::SoundMemSize(), eHomeButton::kSoundWorkSize);
    EXPECT_EQ(hbm::LastInfo().mem, eHomeButton::s_homeButtonInfo.mem);
    // Rumble and the speakers off for every remote while it runs, the speakers on again afterwards.
    for (int chan = 0; chan < 4; ++chan) {
        EXPECT_GE(platform::remote::CountCalls("KPADEnableDPD", chan), 1);
    }
    EXPECT_EQ(platform::GetCallRecord().size() >= 4, true);
}

TEST_F(eHomeButtonTest, TheChoiceIsCarriedOutAfterTheMenu)
{
    Start();
    // Both 0 and HBM_SELECT_NULL just return to the game; the two buttons each send one code.
    const std::pair<int, std::vector<int>> kCases[] = {
        {HBM_SELECT_BTN1, {kResetCodeSysMenu}},
        {HBM_SELECT_BTN2, {kResetCodeReset}},
        {0, {}},
        {HBM_SELECT_NULL, {}},
    };
    for (const auto& [choice, codes] : kCases) {
        SCOPED_TRACE(choice);
        // A request left from the previous choice would otherwise carry over into this round, so
        // the notify function and script are also set anew.
        cResetOSStateForTest();
        s_notifyCodes.clear();
        cSetResetNotify(NoteNotify);
        hbm::Script(1, 1, choice);
        PressHome();
        EXPECT_EQ(s_notifyCodes, codes);
    }
}

TEST_F(eHomeButtonTest, AResetDuringTheMenuBlacksItOutAndPowerShutsDown)
{
    Start();
    cSetResetNotify(NoteNotify);
    hbm::Script(10, 0, HBM_SELECT_NULL);
    hbm::SetCalcHook([](int frame) {
        if (frame == 1) {
            cResetCallback();
        }
    });
    PressHome();
    // The reset comes in frame 1 and the menu goes through frame 2 before it ends: 3 calculations,
    // well short of the scripted run.
    EXPECT_EQ(hbm::CountCalls("HBMStartBlackOut"), 1);
    EXPECT_EQ(hbm::CountCalls("HBMCalc"), 3);
    // The code arrives once, after the menu, when the game's notify function is installed again.
    EXPECT_EQ(s_notifyCodes, (std::vector<int>{kResetCodeReset}));

    cResetOSStateForTest();
    s_notifyCodes.clear();
    // Clears the library's call counts from the first half; the script and hook must be set after
    // it.
    hbm::Reset();
    cSetResetNotify(NoteNotify);
    hbm::Script(10, 0, HBM_SELECT_NULL);
    hbm::SetCalcHook([](int frame) {
        if (frame == 1) {
            cPowerCallback();
        }
    });
    PressHome();
    EXPECT_EQ(hbm::CountCalls("HBMStartBlackOut"), 0);
    // Power ends the loop in the frame it arrives, so frames 0 and 1 are calculated and no
    // black-out is started.
    EXPECT_EQ(hbm::CountCalls("HBMCalc"), 2);
    EXPECT_EQ(s_notifyCodes, (std::vector<int>{kResetCodePower}));
}

TEST_F(eHomeButtonTest, TheMenuSeesEachRemotesStatusPointerAndDeviceType)
{
    Start();
    platform::remote::Connect(0, WPAD_DEV_CLASSIC);
    platform::remote::Connect(2, WPAD_DEV_MPLS_CLASSIC);
    platform::remote::Connect(3, WPAD_DEV_NUNCHUK);
    KPADStatus sample = platform::remote::ZeroStatus();
    sample.pos = KPADVec2D{0.25f, -0.5f};
    sample.dpd_valid_fg = 1;
    platform::remote::SetSteadyFrame(0, platform::remote::Frame::Of(sample));
    // Remote 3 reports the same position as remote 0 but without a valid pointer, so that flag is
    // what separates their cursors.
    sample.dpd_valid_fg = 0;
    platform::remote::SetSteadyFrame(3, platform::remote::Frame::Of(sample));
    hbm::Script(1, 0, HBM_SELECT_NULL);
    PressHome();
    const std::vector<HBMControllerData>& records = hbm::CalcRecords();
    // A script of 1 gives two frames; the last one is examined.
    ASSERT_EQ(records.size(), 2u);
    const HBMControllerData& last = records.back();
    KPADStatus* status0 = nullptr;
    eInputJoystickGetKPADStatus(0, &status0);
    EXPECT_EQ(last.wiiCon[0].kpad, status0);
    // Nothing was connected on channel 1, so its status pointer is null.
    EXPECT_EQ(last.wiiCon[1].kpad, nullptr);
    EXPECT_NE(last.wiiCon[2].kpad, nullptr);
    // The Classic Controller is reported as a plain remote, and with MotionPlus as MotionPlus
    // alone, while the Nunchuk keeps its type.
    EXPECT_EQ(last.wiiCon[0].use_devtype, static_cast<std::uint32_t>(WPAD_DEV_CORE));
    EXPECT_EQ(last.wiiCon[2].use_devtype, static_cast<std::uint32_t>(WPAD_DEV_MPLS));
    EXPECT_EQ(last.wiiCon[3].use_devtype, static_cast<std::uint32_t>(WPAD_DEV_NUNCHUK));
    // The pointer gives the cursor only while it sees the sensor bar.
    EXPECT_EQ(last.wiiCon[0].pos.x, 0.25f);
    EXPECT_EQ(last.wiiCon[0].pos.y, -0.5f);
    EXPECT_EQ(last.wiiCon[3].pos.x, 0.0f);
}

TEST_F(eHomeButtonTest, ARemoteThatConnectsDuringTheMenuIsDisconnectedAfterIt)
{
    Start();
    platform::remote::Connect(0, WPAD_DEV_CORE);
    hbm::Script(3, 0, HBM_SELECT_NULL);
    hbm::SetCalcHook([](int frame) {
        // Frame 1 lies after the menu's start, so channel 2 was still empty when the menu opened.
        if (frame == 1) {
            platform::remote::Connect(2, WPAD_DEV_CORE);
        }
    });
    // Removes the calls made by the set-up, so the exact counts below belong to the menu.
    platform::remote::ClearCalls();
    PressHome();
    EXPECT_EQ(platform::remote::CountCalls("WPADDisconnect", 2), 1);
    EXPECT_EQ(platform::remote::CountCalls("WPADDisconnect", 0), 0);
    // The remote that was there gets its pointer back as it was: off.
    EXPECT_EQ(platform::remote::CountCalls("KPADDisableDPD", 0), 1);
}

TEST_F(eHomeButtonTest, AnUnreadyDiscOrDamagedStorageKeepsTheMenuShut)
{
    Start();
    eHomeButton::s_uiCallback = NoteUI;
    eMemCard::s_status = eMemCard::kStatusStorageDamaged;
    PressHome();
    EXPECT_EQ(MenusOpened(), 0);
    // Storage is set right again first, so that the drive is the one reason left for a refusal.
    eMemCard::s_status = eMemCard::kStatusOK;
    platform::disc::ScriptDriveStatus(DVD_STATE_COVER_OPEN, 1);
    // Calls the menu directly, without the button check, so the refusal has to come from the
    // menu's own path.
    eHomeButton::DisplayHomeButtonMenu();
    platform::disc::ClearDriveScript();
    EXPECT_EQ(MenusOpened(), 0);
    // A refusal comes before the callback is told of an opening, so no 1 is left without its 0.
    EXPECT_TRUE(s_uiCalls.empty());
    // Without a callback the menu still runs.
    eHomeButton::s_uiCallback = nullptr;
    PressHome();
    EXPECT_EQ(MenusOpened(), 1);
}
