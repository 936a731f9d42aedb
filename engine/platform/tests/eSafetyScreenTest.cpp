#include "core/text/cLanguage.h"
#include "engine/platform/eTPL.h"
#include "engine/platform/media/eSafetyScreen.h"
#include "engine/platform/tests/TPLFixture.h"
#include "engine/platform/tests/support/MediaFixture.h"
#include "platform/os/OSCacheControl.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr std::uint32_t kTexelBytes = kWidth * kHeight * 2;

// A page laid out tightly: file header, table entry and the 36-byte image header, texels at byte 56.
Bytes TightPage(int width, int height, unsigned char seed)
{
    const Bytes texels = tpltest::Texels(width, height, seed);
    // Sized once and copied into: inserting after the header trips GCC 12's false -Warray-bounds report.
    Bytes out(56 + texels.size());
    tpltest::Put32(out, 0, 0x0020AF30);
    tpltest::Put32(out, 4, 1);
    tpltest::Put32(out, 8, 12);
    tpltest::Put32(out, 12, 20);
    tpltest::Put16(out, 20, static_cast<std::uint32_t>(height));
    tpltest::Put16(out, 22, static_cast<std::uint32_t>(width));
    tpltest::Put32(out, 24, 5);
    tpltest::Put32(out, 28, 56);
    std::copy(texels.begin(), texels.end(), out.begin() + 56);
    return out;
}

std::string PagePath(const char* stem)
{
    return std::string("Warning/") + stem + "_" + cLanguage::GetLanguageShortName(cLanguage::GetSystemLanguage()) +
           "EU.tpl";
}

// What each tick left behind.
struct Tick
{
    int total;
    int state;
    bool ext;
    int alpha;
    int zapper;
};

} // namespace

class eSafetyScreenTest : public MediaFixture
{
protected:
    void SetUp() override
    {
        MediaFixture::SetUp();
        platform::os::SetManualClock(true);
        platform::os::SetTime(1000);
        platform::remote::Connect(0, WPAD_DEV_CORE);
        platform::remote::Connect(1, WPAD_DEV_CORE);
        platform::remote::ClearCalls();
    }

    // The three pages as the fixture writer lays them out (texels well past byte 56).
    void PutPages()
    {
        ASSERT_TRUE(Put(PagePath("warning"), tpltest::WriteRGB5A3(kWidth, kHeight, 1)));
        ASSERT_TRUE(Put(PagePath("warningExt"), tpltest::WriteRGB5A3(kWidth, kHeight, 2)));
        ASSERT_TRUE(Put(PagePath("zapper"), tpltest::WriteRGB5A3(kWidth, kHeight, 3)));
    }

    // The pages loaded and the sequence at its start, as Show has them before its loop.
    void Prepare()
    {
        PutPages();
        eSafetyScreen::s_bLoad = false;
        ASSERT_TRUE(eSafetyScreen::Initialize());
        eSafetyScreen::s_state = 0;
        eSafetyScreen::s_totalFrame = 0;
        eSafetyScreen::s_fadeFrame = 0;
        eSafetyScreen::s_fadeAlpha = 255;
        eSafetyScreen::s_zapperFramesFixed = 0;
        eSafetyScreen::s_bShowExtScreen = false;
    }

    // Presses are (tick, remote, buttons): held during that tick's input update only.
    struct Press
    {
        int tick;
        int remote;
        std::uint32_t hold;
    };

    static std::vector<Tick> Run(const std::vector<Press>& presses = {})
    {
        std::vector<Tick> ticks;
        while (eSafetyScreen::s_state != eSafetyScreen::kFinished && ticks.size() < 5000) {
            const int tick = eSafetyScreen::s_totalFrame + 1;
            for (const Press& press : presses) {
                if (press.tick == tick) {
                    KPADStatus sample = platform::remote::ZeroStatus();
                    sample.hold = press.hold;
                    platform::remote::PushFrame(press.remote, platform::remote::Frame::Of(sample));
                    platform::remote::PushFrame(press.remote,
                                                platform::remote::Frame::Of(platform::remote::ZeroStatus()));
                }
            }
            eSafetyScreen::AnimTick();
            ticks.push_back(Tick{eSafetyScreen::s_totalFrame, eSafetyScreen::s_state, eSafetyScreen::s_bShowExtScreen,
                                 eSafetyScreen::s_fadeAlpha, eSafetyScreen::s_zapperFramesFixed});
        }
        return ticks;
    }

    // The ticks on which the state became state.
    static std::vector<int> Entered(const std::vector<Tick>& ticks, int state)
    {
        std::vector<int> at;
        int previous = 0;
        for (const Tick& t : ticks) {
            if (t.state == state && previous != state) {
                at.push_back(t.total);
            }
            previous = t.state;
        }
        return at;
    }
};

TEST_F(eSafetyScreenTest, WithoutPressesThePagesAlternateAndEndByTime)
{
    Prepare();
    const std::vector<Tick> ticks = Run();
    EXPECT_EQ(Entered(ticks, 1), (std::vector<int>{15}));
    EXPECT_EQ(Entered(ticks, 2), (std::vector<int>{60, 166, 316, 466}));
    EXPECT_EQ(Entered(ticks, 3), (std::vector<int>{165, 315, 465}));
    EXPECT_EQ(Entered(ticks, 4), (std::vector<int>{615}));
    // The second page shows from the first swap to the second, and from the third on.
    for (const Tick& t : ticks) {
        if (t.state == 2) {
            EXPECT_EQ(t.ext, (t.total > 165 && t.total <= 315) || t.total > 465) << t.total;
        }
    }
    // The third page: 30 held and 420 waiting, 450 counted frames, then its fade.
    const std::vector<int> held = Entered(ticks, 7);
    const std::vector<int> fading = Entered(ticks, 9);
    ASSERT_EQ(held.size(), 1u);
    ASSERT_EQ(fading.size(), 1u);
    EXPECT_EQ(fading[0] - held[0], 450);
    EXPECT_EQ(eSafetyScreen::s_zapperFramesFixed, 450);
    EXPECT_EQ(Entered(ticks, 8), (std::vector<int>{held[0] + 30}));
    EXPECT_EQ(ticks.back().total, fading[0] + 15);
}

TEST_F(eSafetyScreenTest, TheOverlayFadesInAndOut)
{
    Prepare();
    const std::vector<Tick> ticks = Run();
    std::vector<int> fadeIn;
    std::vector<int> fadeOut;
    for (const Tick& t : ticks) {
        if (t.total <= 15) {
            fadeIn.push_back(t.alpha);
        } else if (t.total > 615 && t.total <= 630) {
            fadeOut.push_back(t.alpha);
        }
    }
    std::vector<int> in;
    std::vector<int> out;
    for (int v = 238; v >= 0; v -= 17) {
        in.push_back(v);
    }
    for (int v = 17; v <= 255; v += 17) {
        out.push_back(v);
    }
    EXPECT_EQ(fadeIn, in);
    EXPECT_EQ(fadeOut, out);
    // The third page fades in the same way after a black tick.
    const std::vector<int> blackAt = Entered(ticks, 6);
    ASSERT_EQ(blackAt.size(), 1u);
    EXPECT_EQ(ticks[static_cast<std::size_t>(blackAt[0] - 1)].alpha, 255);
    EXPECT_EQ(ticks[static_cast<std::size_t>(blackAt[0])].alpha, 238);
}

TEST_F(eSafetyScreenTest, OnlyAnEarlyEnoughPressOnTheFirstRemoteEndsTheWarning)
{
    const std::uint32_t a = KPAD_BUTTON_A;
    struct Case
    {
        const char* what;
        Press press;
        int warningEnds;
    };
    const Case kCases[] = {
        {"before the hold ends", {30, 0, a}, 615},    {"on a swap tick", {165, 0, a}, 615},
        {"on another swap tick", {465, 0, a}, 615},   {"on remote 1", {200, 1, a}, 615},
        {"HOME", {200, 0, KPAD_BUTTON_HOME}, 615},    {"after the hold", {200, 0, a}, 200},
        {"the first tick it counts", {61, 0, a}, 61},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Prepare();
        eHomeButton::EnableHomeButton(false, false);
        const std::vector<Tick> ticks = Run({c.press});
        EXPECT_EQ(Entered(ticks, 4), (std::vector<int>{c.warningEnds}));
        eHomeButton::EnableHomeButton(true, true);
    }
}

TEST_F(eSafetyScreenTest, APressOnTheThirdPageEndsItsWait)
{
    Prepare();
    // 615 + 15 fade out, 1 black, 15 fade in, 30 held: waiting from 676 on.
    const std::vector<Tick> ticks = Run({{700, 0, KPAD_BUTTON_B}});
    EXPECT_EQ(Entered(ticks, 8), (std::vector<int>{676}));
    EXPECT_EQ(Entered(ticks, 9), (std::vector<int>{700}));
    // A press while the third page is still held does nothing.
    Prepare();
    const std::vector<Tick> held = Run({{670, 0, KPAD_BUTTON_B}});
    EXPECT_EQ(Entered(held, 9), (std::vector<int>{676 + 420}));
}

TEST_F(eSafetyScreenTest, CreditedLoadTimeCannotStallTheSequence)
{
    Prepare();
    // Ticks that a slow load credited skip past the exact totals.
    while (eSafetyScreen::s_state != 1) {
        eSafetyScreen::AnimTick();
    }
    eSafetyScreen::s_totalFrame = 70;
    eSafetyScreen::AnimTick();
    EXPECT_EQ(eSafetyScreen::s_state, 2);
    eSafetyScreen::s_totalFrame = 700;
    eSafetyScreen::AnimTick();
    EXPECT_EQ(eSafetyScreen::s_state, 4);
}

TEST_F(eSafetyScreenTest, AThirdPageThatCannotLoadEndsTheSequence)
{
    Prepare();
    ASSERT_EQ(std::remove(m_disc.PathOf(PagePath("zapper")).c_str()), 0);
    const std::vector<Tick> ticks = Run();
    ASSERT_EQ(ticks.size(), 15u);
    EXPECT_EQ(ticks.back().state, eSafetyScreen::kFinished);
    // Pages that must be read again count as missing too.
    Prepare();
    eSafetyScreen::s_bLoad = true;
    EXPECT_FALSE(eSafetyScreen::LoadImageZapper());
}

TEST_F(eSafetyScreenTest, AThirdPageOfAnotherSizeIsRefused)
{
    // Drawn at the first two pages' size, a smaller third page would be read past its place, which can be
    // the end of the auxiliary memory.
    const struct
    {
        int width;
        int height;
    } kCases[] = {{8, 8}, {kWidth, kHeight - 1}, {kWidth * 2, kHeight}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.width * 1000 + c.height);
        Prepare();
        ASSERT_TRUE(Put(PagePath("zapper"), TightPage(c.width, c.height, 3)));
        const std::uint32_t before = eSafetyScreen::s_finalDataOffset;
        EXPECT_FALSE(eSafetyScreen::LoadImageZapper());
        EXPECT_EQ(eSafetyScreen::s_pWarningZapperTexData, nullptr);
        EXPECT_EQ(eSafetyScreen::s_finalDataOffset, before);
        // The sequence ends after the warning, as for a missing page.
        const std::vector<Tick> ticks = Run();
        ASSERT_EQ(ticks.size(), 15u);
        EXPECT_EQ(ticks.back().state, eSafetyScreen::kFinished);
    }
}

TEST_F(eSafetyScreenTest, PagesLieOneAfterAnotherInTheCopyBuffer)
{
    // The first page tight (its place is its texels), the others with texels past byte 56.
    ASSERT_TRUE(Put(PagePath("warning"), TightPage(kWidth, kHeight - 1, 1)));
    ASSERT_TRUE(Put(PagePath("warningExt"), tpltest::WriteRGB5A3(kWidth, kHeight, 2)));
    ASSERT_TRUE(Put(PagePath("zapper"), tpltest::WriteRGB5A3(kWidth, kHeight, 3)));
    platform::os::ClearStoredRanges();
    eSafetyScreen::s_bLoad = false;
    ASSERT_TRUE(eSafetyScreen::Initialize());
    auto* buffer = static_cast<unsigned char*>(eVideoPlatform::s_pBufferCopy);
    const std::uint32_t first = kWidth * (kHeight - 1) * 2;
    // The fixture's files hold 40 bytes of headers past 56: their place is 40 bytes more than the texels.
    const std::uint32_t second = kTexelBytes + 40;
    EXPECT_EQ(eSafetyScreen::s_pWarningTexData, buffer);
    EXPECT_EQ(eSafetyScreen::s_pWarningExtTexData, buffer + ((first + 31) & ~31u));
    EXPECT_EQ(eSafetyScreen::s_zapperDataOffset, ((first + 31) & ~31u) + second);
    EXPECT_EQ(eSafetyScreen::s_finalDataOffset, eSafetyScreen::s_zapperDataOffset);
    EXPECT_EQ(eSafetyScreen::s_nWidth, kWidth);
    EXPECT_EQ(eSafetyScreen::s_nHeight, kHeight);
    const Bytes texels1 = tpltest::Texels(kWidth, kHeight - 1, 1);
    const Bytes texels2 = tpltest::Texels(kWidth, kHeight, 2);
    EXPECT_EQ(std::memcmp(eSafetyScreen::s_pWarningTexData, texels1.data(), texels1.size()), 0);
    EXPECT_EQ(std::memcmp(eSafetyScreen::s_pWarningExtTexData, texels2.data(), texels2.size()), 0);

    ASSERT_TRUE(eSafetyScreen::LoadImageZapper());
    const std::uint32_t zapperAt = (eSafetyScreen::s_zapperDataOffset + 31) & ~31u;
    EXPECT_EQ(eSafetyScreen::s_pWarningZapperTexData, buffer + zapperAt);
    EXPECT_EQ(eSafetyScreen::s_finalDataOffset, zapperAt + kTexelBytes + 40);
    const Bytes texels3 = tpltest::Texels(kWidth, kHeight, 3);
    EXPECT_EQ(std::memcmp(eSafetyScreen::s_pWarningZapperTexData, texels3.data(), texels3.size()), 0);
    // Each page written back from the data cache, texels only.
    const auto ranges = platform::os::StoredRanges();
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].bytes, first);
    EXPECT_EQ(ranges[2].start, eSafetyScreen::s_pWarningZapperTexData);
    EXPECT_EQ(ranges[2].bytes, kTexelBytes);
}

TEST_F(eSafetyScreenTest, MalformedOrOversizedPagesAreRefused)
{
    const Bytes good = TightPage(8, 8, 1);
    Bytes texelsOutside = good;
    tpltest::Put32(texelsOutside, 28, 60);
    Bytes twoImages = tpltest::Write(
        {tpltest::Image{8, 8, 5, tpltest::Texels(8, 8, 1)}, tpltest::Image{8, 8, 5, tpltest::Texels(8, 8, 1)}});
    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    const Case kCases[] = {
        {"shorter than its headers", Bytes(good.begin(), good.begin() + 55)},
        {"texels outside the file", texelsOutside},
        {"texels cut short", Bytes(good.begin(), good.end() - 2)},
        {"two images", twoImages},
        {"another format", tpltest::Write({tpltest::Image{8, 8, 4, tpltest::Texels(8, 8, 1)}})},
        {"larger than the auxiliary memory", TightPage(1024, 1200, 1)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        eTPLMemorySource source(c.bytes.data(), c.bytes.size());
        void* texels = nullptr;
        std::uint32_t size = 0;
        int width = 0;
        int height = 0;
        EXPECT_FALSE(eSafetyScreen::ReadPage(source, static_cast<std::uint32_t>(c.bytes.size()), 0, &texels, &size,
                                             &width, &height));
        EXPECT_EQ(texels, nullptr);
    }
    // Two pages that fit alone but not together.
    const Bytes big = TightPage(1024, 600, 1);
    ASSERT_TRUE(Put(PagePath("warning"), big));
    ASSERT_TRUE(Put(PagePath("warningExt"), big));
    eSafetyScreen::s_bLoad = false;
    EXPECT_FALSE(eSafetyScreen::Initialize());
}

TEST_F(eSafetyScreenTest, ShowRunsTheWholeSequenceWithTheHomeMenuOff)
{
    PutPages();
    const std::uint64_t framesBefore = platform::gx::FrameCount();
    eSafetyScreen::Show();
    EXPECT_EQ(eSafetyScreen::s_state, eSafetyScreen::kFinished);
    EXPECT_EQ(eSafetyScreen::s_finalDataOffset, 0u);
    EXPECT_EQ(eHomeButton::s_nHomeButtonDisableCounter, 0);
    EXPECT_FALSE(eSafetyScreen::s_bLoad);
    // A white frame, one frame per tick, and the flushes' blank frames at the end.
    const std::uint64_t ticks = static_cast<std::uint64_t>(eSafetyScreen::s_totalFrame);
    EXPECT_EQ(platform::gx::FrameCount() - framesBefore, 1 + ticks + 4);
    // The input clock did not move.
    EXPECT_EQ(static_cast<int>(eInput::s_curTime), 0);
}

TEST_F(eSafetyScreenTest, WithoutItsPagesTheScreenIsSkipped)
{
    const std::uint64_t framesBefore = platform::gx::FrameCount();
    eSafetyScreen::Show();
    EXPECT_EQ(platform::gx::FrameCount() - framesBefore, 1u);
    EXPECT_EQ(eHomeButton::s_nHomeButtonDisableCounter, 0);
    // Only the first two pages are needed to start.
    ASSERT_TRUE(Put(PagePath("warning"), TightPage(8, 8, 1)));
    eSafetyScreen::s_bLoad = true;
    eSafetyScreen::Show();
    EXPECT_EQ(platform::gx::FrameCount() - framesBefore, 2u);
}

TEST_F(eSafetyScreenTest, TheDrawnPageFollowsTheState)
{
    Prepare();
    ASSERT_TRUE(eSafetyScreen::LoadImageZapper());
    const struct
    {
        int state;
        bool ext;
        void* page;
    } kCases[] = {
        {0, false, eSafetyScreen::s_pWarningTexData},      {2, true, eSafetyScreen::s_pWarningExtTexData},
        {5, true, eSafetyScreen::s_pWarningExtTexData},    {6, false, eSafetyScreen::s_pWarningZapperTexData},
        {9, true, eSafetyScreen::s_pWarningZapperTexData},
    };
    for (const auto& c : kCases) {
        eSafetyScreen::s_state = c.state;
        eSafetyScreen::s_bShowExtScreen = c.ext;
        eSafetyScreen::DrawWarning();
        EXPECT_EQ(platform::gx::GetState().texMaps[0].contents.image, c.page) << c.state;
    }
    // On 16:9 the picture keeps its shape: the projection runs from -112 to width / 0.75 - 112.
    platform::settings::SetAspectRatio(SC_ASPECT_RATIO_16x9);
    eSafetyScreen::DrawSetup();
    EXPECT_FLOAT_EQ(eSafetyScreen::s_projection[0][0], 2.0f / (kWidth / 0.75f));
    platform::settings::SetAspectRatio(SC_ASPECT_RATIO_4x3);
    eSafetyScreen::DrawSetup();
    EXPECT_FLOAT_EQ(eSafetyScreen::s_projection[0][0], 2.0f / kWidth);
}
