/*
 * Drives the movie player through its public calls and checks the return values, the planes and
 * the read-error count. Before each test the fixture writes a three-frame movie of 64 by 32 pixels
 * into a temporary disc folder and starts the player; afterwards it resets the player. The tests
 * follow the order the player needs: open, give the work memory, preload, decode.
 */
#include "platform/disc/DVDControl.h"
#include "platform/movie/THP.h"
#include "platform/movie/THPControl.h"
#include "tools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// At file scope because the callback is a plain function without a context argument; SetUp zeroes
// it for each test.
int s_readErrors = 0;
void NoteReadError()
{
    ++s_readErrors;
}

class THPTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_disc.Path().empty());
        platform::disc::SetRoot(m_disc.Path().c_str());
        platform::disc::Reset();
        platform::movie::Reset();
        s_readErrors = 0;
        const std::vector<unsigned char> movie = platform::movie::MovieFile(64, 32, 3);
        ASSERT_TRUE(m_disc.Write("Movies/m.thp", std::vector<uint8_t>(movie.begin(), movie.end())));
        // Comes after Reset, which would leave the player uninitialised again.
        ASSERT_TRUE(THPSimpleInit(1, NoteReadError));
    }
    void TearDown() override { platform::movie::Reset(); }

    snowtools::TempFolder m_disc{"snowthp"};
};

TEST_F(THPTest, DecodesEachFrameIntoTheTextureSetsPlanes)
{
    ASSERT_TRUE(THPSimpleOpen("Movies/m.thp"));
    THPVideoInfo video{};
    ASSERT_TRUE(THPSimpleGetVideoInfo(&video));
    EXPECT_EQ(video.xSize, 64u);
    EXPECT_EQ(video.ySize, 32u);
    EXPECT_EQ(THPSimpleGetTotalFrame(), 3);
    const std::uint32_t need = THPSimpleCalcNeedMemory();
    // Y takes 64 * 32 = 2048 bytes and U and V 32 * 16 = 512 each; with the read buffer's 32768
    // that makes 35840, which fits in work.
    EXPECT_EQ(need, 64u * 32 + 2 * 512 + platform::movie::kReadBufferSize);
    alignas(32) static unsigned char work[0x10000];
    ASSERT_TRUE(THPSimpleSetBuffer(work));
    // Nothing decodes before the read-ahead.
    EXPECT_NE(THPSimpleDecode(0), 0);
    ASSERT_TRUE(THPSimplePreLoad(0));
    EXPECT_EQ(THPSimpleGetTextureSet()->frameNumber, -1);
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(THPSimpleDecode(0), 0);
        const THPTextureSet* set = THPSimpleGetTextureSet();
        EXPECT_EQ(set->frameNumber, frame);
        // The last byte of the plane, so a fill that stops short is noticed.
        EXPECT_EQ(static_cast<const unsigned char*>(set->ytexture)[64 * 32 - 1], frame);
        EXPECT_EQ(static_cast<const unsigned char*>(set->vtexture)[511], frame);
    }
    // Preloaded with loop 0, so after frame 2 there is nothing left to decode.
    EXPECT_NE(THPSimpleDecode(0), 0);
    EXPECT_TRUE(THPSimpleClose());
}

TEST_F(THPTest, OpensOnlyMoviesInsideTheDisc)
{
    EXPECT_FALSE(THPSimpleOpen("Movies/none.thp"));
    EXPECT_FALSE(THPSimpleOpen("../outside.thp"));
    EXPECT_FALSE(THPSimpleOpen("/../../etc/passwd"));
    std::vector<unsigned char> bad = platform::movie::MovieFile(64, 32, 3);
    bad[0] = 'X';
    ASSERT_TRUE(m_disc.Write("Movies/bad.thp", std::vector<uint8_t>(bad.begin(), bad.end())));
    EXPECT_FALSE(THPSimpleOpen("Movies/bad.thp"));
    ASSERT_TRUE(m_disc.Write("Movies/short.thp", std::vector<uint8_t>(bad.begin(), bad.begin() + 10)));
    EXPECT_FALSE(THPSimpleOpen("Movies/short.thp"));
    // A refused path or file is not a read failure, so the callback stays silent.
    EXPECT_EQ(s_readErrors, 0);
}

TEST_F(THPTest, InjectedFailuresCallTheReadErrorCallback)
{
    platform::movie::FailOpen(true);
    EXPECT_FALSE(THPSimpleOpen("Movies/m.thp"));
    EXPECT_EQ(s_readErrors, 1);
    platform::movie::FailOpen(false);
    ASSERT_TRUE(THPSimpleOpen("Movies/m.thp"));
    alignas(32) static unsigned char work[0x10000];
    ASSERT_TRUE(THPSimpleSetBuffer(work));
    platform::movie::FailPreLoad(true);
    EXPECT_FALSE(THPSimplePreLoad(0));
    EXPECT_EQ(s_readErrors, 2);
    platform::movie::FailPreLoad(false);
    ASSERT_TRUE(THPSimplePreLoad(0));
    platform::movie::FailDecodeAt(1);
    // Frame 0 still decodes; only the second call meets the failure, taking the count from 2 to 3.
    EXPECT_EQ(THPSimpleDecode(0), 0);
    EXPECT_NE(THPSimpleDecode(0), 0);
    EXPECT_EQ(s_readErrors, 3);
}
} // namespace
