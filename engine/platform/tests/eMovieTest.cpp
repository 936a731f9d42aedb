/*
 * Checks movie playback through eMovie by putting generated movies in place, driving Open, Update
 * and Close, and comparing the recorded player and graphics calls and eMovie's static state with
 * expected values. After a successful Open each test calls Close, because the movie buffer, the
 * texture set and the HOME button counter are statics that outlive the movie object. Failures are
 * scripted ahead of the call that has to meet them: a read-ahead failure before Open, a decode
 * failure or drive state before Update. The render state test skips Update and calls the state
 * functions directly.
 */
#include "core/text/cLanguage.h"
#include "engine/platform/media/eMovie.h"
#include "engine/platform/tests/support/MediaFixture.h"

#include <string>
#include <vector>

namespace {

namespace thp = platform::movie;
namespace gx = platform::gx;

// Statuses in the order NoteError received them. Keeping the whole list lets a test catch a
// repeated notification as well as a wrong one.
std::vector<int> s_errors;
void NoteError(cFileSystem::cFileStatus status)
{
    s_errors.push_back(status);
}

// The draw callback takes no arguments, so its count has to live outside the test object.
int s_drawn = 0;
void NoteDraw()
{
    ++s_drawn;
}

// Uses the first entry of s_languages. With a short name of "xx", "intro" becomes
// "Movies/xx/intro.thp".
std::string Localised(const char* name)
{
    return std::string("Movies/") + cLanguage::GetLanguageShortName(cLanguage::s_languages[0]) + "/" + name + ".thp";
}

} // namespace

class eMovieTest : public MediaFixture
{
protected:
    // The error list, the draw count and eMovie's volume and callback are statics, so values left
    // by one test would leak into the next without this reset. The manual clock makes elapsed time
    // depend on AdvanceTime, which lets tick counts be compared exactly.
    void SetUp() override
    {
        MediaFixture::SetUp();
        s_errors.clear();
        s_drawn = 0;
        cFileSystem::s_errorNotify = NoteError;
        eMovie::s_fVolume = 1.0f;
        eMovie::SetDrawCallback(nullptr);
        platform::os::SetManualClock(true);
        platform::os::SetTime(5000);
    }

    // The callback and the drive script are cleared before the base class tears down, so neither
    // stays set for a later test.
    void TearDown() override
    {
        eMovie::SetDrawCallback(nullptr);
        platform::disc::ClearDriveScript();
        MediaFixture::TearDown();
    }

    bool PutMovie(const std::string& path, std::uint32_t width, std::uint32_t height, std::uint32_t frames)
    {
        return Put(path, thp::MovieFile(width, height, frames));
    }
};

TEST_F(eMovieTest, ThePlainPathComesFirstThenTheLocalisedOne)
{
    // Just the localised file exists here, so the plain path has to be tried and missed before the
    // second path succeeds. The list of opened paths therefore holds the failed attempt too.
    ASSERT_TRUE(PutMovie(Localised("intro"), 64, 32, 4));
    eMovie movie;
    ASSERT_TRUE(movie.Open("intro"));
    EXPECT_EQ(thp::OpenedPaths(), (std::vector<std::string>{"Movies/intro.thp", Localised("intro")}));
    movie.Close();

    // Drops the two paths logged above, so that the next comparison sees the second Open alone.
    // Both files exist now, and the plain one wins without the localised path being tried.
    thp::ClearCalls();
    ASSERT_TRUE(PutMovie("Movies/intro.thp", 64, 32, 4));
    ASSERT_TRUE(movie.Open("intro"));
    EXPECT_EQ(thp::OpenedPaths(), (std::vector<std::string>{"Movies/intro.thp"}));
    EXPECT_EQ(thp::AudioSystem(), 1);
    movie.Close();
}

TEST_F(eMovieTest, OpenLaysThePlanesAndTheWorkMemoryOutInTheAuxiliaryMemory)
{
    // The size is chosen so that no plane is a multiple of 32 bytes: 100 * 30 = 3000 and 50 * 15 =
    // 750. Rounding up is then visible in each plane's address.
    ASSERT_TRUE(PutMovie("Movies/a.thp", 100, 30, 4));
    eAudio::s_fMasterVolume = 0.5f;
    eMovie::s_fVolume = 0.8f;
    const std::uint64_t framesBefore = gx::FrameCount();
    eMovie movie;
    ASSERT_TRUE(movie.Open("a"));
    auto* buffer = static_cast<unsigned char*>(eVideoPlatform::s_pBufferCopy);
    // Y 3000 bytes rounded to 3008, U and V 750 rounded to 768 each.
    EXPECT_EQ(eMovie::s_pMovieBuffer, buffer);
    EXPECT_EQ(eMovie::s_prevTextureSet.ytexture, buffer);
    EXPECT_EQ(eMovie::s_prevTextureSet.utexture, buffer + 3008);
    EXPECT_EQ(eMovie::s_prevTextureSet.vtexture, buffer + 3008 + 768);
    // The work memory follows the three rounded planes, at 3008 + 2 * 768 = 4544 bytes from the
    // start of the buffer.
    EXPECT_EQ(thp::WorkMemory(), buffer + 3008 + 2 * 768);
    EXPECT_EQ(eMovie::s_videoInfo.xSize, 100u);
    EXPECT_EQ(eMovie::s_audioInfo.sndChannels, 2u);
    // The full level of 127 is scaled by both volumes and truncated: 127 * 0.5 * 0.8 = 50.8 gives
    // 50.
    EXPECT_EQ(thp::Volume(), static_cast<int>(127.0f * 0.5f * 0.8f));
    EXPECT_TRUE(thp::AudioPlaying());
    // Two blank frames; the HOME menu is off while the movie is open.
    EXPECT_EQ(gx::FrameCount() - framesBefore, 2u);
    EXPECT_EQ(eHomeButton::s_nHomeButtonDisableCounter, 1);

    movie.Close();
    EXPECT_EQ(eMovie::s_pMovieBuffer, nullptr);
    EXPECT_EQ(eHomeButton::s_nHomeButtonDisableCounter, 0);
    // Counted from before Open, so this is the two blank frames of Open plus two more from Close.
    EXPECT_EQ(gx::FrameCount() - framesBefore, 4u);
    EXPECT_FALSE(thp::Initialised());
    const std::vector<std::string> calls = thp::Calls();
    // The order matters: audio and loading stop before the file is closed, and the player quits
    // last. Looking at the last four calls keeps the check independent of what Open logged
    // earlier.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()),
              (std::vector<std::string>{"THPSimpleAudioStop", "THPSimpleLoadStop", "THPSimpleClose", "THPSimpleQuit"}));
    // Closing again does nothing.
    movie.Close();
    EXPECT_EQ(gx::FrameCount() - framesBefore, 4u);
    EXPECT_EQ(eHomeButton::s_nHomeButtonDisableCounter, 0);
}

TEST_F(eMovieTest, AFailedOpenUndoesItsStepsAndGivesTheHomeMenuBack)
{
    ASSERT_TRUE(PutMovie("Movies/big.thp", 2048, 1024, 4));
    ASSERT_TRUE(PutMovie("Movies/fits.thp", 64, 64, 4));
    // One way for Open to fail. setsBuffer tells how far it got: the first two cases stop before
    // THPSimpleSetBuffer, while the read-ahead failure comes after it and so has more to undo.
    struct Case
    {
        const char* what;
        const char* name;
        bool preloadFails;
        bool setsBuffer;
    };
    const Case kCases[] = {
        {"missing", "none", false, false},
        {"too large", "big", false, false},
        {"no read-ahead", "fits", true, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Clears the player's log and scripted failure from the previous case, so the call count
        // below belongs to this case alone. The movies put in place above remain available.
        thp::Reset();
        thp::FailPreLoad(c.preloadFails);
        const std::uint64_t framesBefore = gx::FrameCount();
        eMovie movie;
        EXPECT_FALSE(movie.Open(c.name));
        EXPECT_EQ(eMovie::s_pMovieBuffer, nullptr);
        EXPECT_EQ(eHomeButton::s_nHomeButtonDisableCounter, 0);
        EXPECT_FALSE(thp::Initialised());
        EXPECT_FALSE(thp::Open());
        EXPECT_EQ(thp::CountCalls("THPSimpleSetBuffer"), c.setsBuffer ? 1 : 0);
        // A failed Open shows no blank frames, unlike a successful one, which shows two.
        EXPECT_EQ(gx::FrameCount(), framesBefore);
    }
    // The one too large for the auxiliary memory (its planes alone) is refused before anything is taken.
    EXPECT_GT(2048u * 1024u * 3 / 2, eVideoPlatform::GetAuxiliaryMemorySize());
}

TEST_F(eMovieTest, EachUpdateDrawsOneFrameAndTheLastAnswersFalse)
{
    ASSERT_TRUE(PutMovie("Movies/m.thp", 64, 32, 3));
    eMovie::SetDrawCallback(NoteDraw);
    eMovie movie;
    ASSERT_TRUE(movie.Open("m"));
    // Removes the drawing done by Open, so the GXBegin count below comes from the three updates
    // alone.
    gx::ClearLog();
    std::vector<bool> results;
    for (int i = 0; i < 3; ++i) {
        // Update is called once more after the second true, and that call still draws frame 2
        // before it answers false. A caller that stops at false has therefore shown the whole
        // movie.
        results.push_back(movie.Update(nullptr));
        // The drawn frame's planes are the spare set now, filled with its number.
        const auto* y = static_cast<const unsigned char*>(eMovie::s_prevTextureSet.ytexture);
        const auto* v = static_cast<const unsigned char*>(eMovie::s_prevTextureSet.vtexture);
        EXPECT_EQ(eMovie::s_prevTextureSet.frameNumber, i);
        // The last byte of the Y plane, at 64 * 32 - 1 = 2047, shows that the plane was filled to
        // its end and not just at the start.
        EXPECT_EQ(y[64 * 32 - 1], i);
        EXPECT_EQ(v[0], i);
    }
    EXPECT_EQ(results, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(s_drawn, 3);
    EXPECT_EQ(gx::CountCalls("GXBegin"), 3u);
    // The planes alternate between the two sets: the player never decodes into the one on screen.
    EXPECT_NE(THPSimpleGetTextureSet()->ytexture, eMovie::s_prevTextureSet.ytexture);
    movie.Close();
}

TEST_F(eMovieTest, TheFrameQuadCoversTheFrameBuffer)
{
    ASSERT_TRUE(PutMovie("Movies/m.thp", 64, 32, 3));
    eMovie movie;
    ASSERT_TRUE(movie.Open("m"));
    gx::ClearLog();
    ASSERT_TRUE(movie.Update(nullptr));
    // Each write is flattened to its kind and three values, so that positions and texture
    // coordinates can be compared in one list, including the way they alternate.
    std::vector<std::vector<float>> writes;
    for (const gx::VertexWrite& write : gx::VertexWrites()) {
        writes.push_back({static_cast<float>(write.kind), write.v[0], write.v[1], write.v[2]});
    }
    int width = 0;
    int height = 0;
    eVideoPlatform::GetFrameBufferWidthHeight(&width, &height);
    // The halving is done on integers before the conversion, so an odd size loses its half pixel:
    // 641 would give 320.
    const auto w = static_cast<float>(width / 2);
    const auto h = static_cast<float>(height / 2);
    const float position = gx::VertexWrite::Position;
    const float tex = gx::VertexWrite::TexCoord;
    // The quad lies in the x-z plane with y at 0 and is centred on the origin. The upper edge, at
    // +h, takes texture row 0 and the lower edge row 1, which keeps the picture upright.
    const std::vector<std::vector<float>> expected = {
        {position, -w, 0, h}, {tex, 0, 0, 0}, {position, w, 0, h},   {tex, 1, 0, 0},
        {position, w, 0, -h}, {tex, 1, 1, 0}, {position, -w, 0, -h}, {tex, 0, 1, 0},
    };
    EXPECT_EQ(writes, expected);
    EXPECT_EQ(gx::CountCalls("GXBegin"), 1u);
    movie.Close();
}

TEST_F(eMovieTest, TimedUpdatesReportTheTicksSinceTheLastOne)
{
    ASSERT_TRUE(PutMovie("Movies/m.thp", 16, 16, 10));
    eMovie movie;
    ASSERT_TRUE(movie.Open("m"));
    // Starts at a value that no update should report, so the 0 below proves that the first timed
    // update writes its result.
    cTimeValue delta = 99;
    ASSERT_TRUE(movie.Update(&delta));
    EXPECT_EQ(static_cast<int>(delta), 0);
    // A tenth of a second is reported as 60, so a cTimeValue second is 600 ticks; the half second
    // below gives 300.
    platform::os::AdvanceTime(OS_TIMER_CLOCK / 10);
    ASSERT_TRUE(movie.Update(&delta));
    EXPECT_EQ(static_cast<int>(delta), 60);
    platform::os::AdvanceTime(OS_TIMER_CLOCK / 2);
    ASSERT_TRUE(movie.Update(&delta));
    EXPECT_EQ(static_cast<int>(delta), 300);
    // An untimed update leaves delta alone and the clock's tally runs on.
    delta = 7;
    // This whole second passes before an untimed update. The next timed one still reports all 600
    // ticks, so passing nullptr must not move the reference time.
    platform::os::AdvanceTime(OS_TIMER_CLOCK);
    ASSERT_TRUE(movie.Update(nullptr));
    EXPECT_EQ(static_cast<int>(delta), 7);
    ASSERT_TRUE(movie.Update(&delta));
    EXPECT_EQ(static_cast<int>(delta), 600);
    movie.Close();
}

TEST_F(eMovieTest, ReadErrorsReachTheGamesDiscErrorHandling)
{
    ASSERT_TRUE(PutMovie("Movies/m.thp", 16, 16, 10));
    // Decodes are counted from 0, so the first update succeeds and the second one fails.
    thp::FailDecodeAt(1);
    eMovie movie;
    ASSERT_TRUE(movie.Open("m"));
    EXPECT_TRUE(movie.Update(nullptr));
    // The disc is ready: the error is not passed on.
    EXPECT_FALSE(movie.Update(nullptr));
    EXPECT_TRUE(s_errors.empty());
    movie.Close();

    // A read error while the cover is open.
    thp::Reset();
    thp::FailDecodeAt(0);
    ASSERT_TRUE(movie.Open("m"));
    // The drive state is set after Open and just before the failing Update, because the status
    // handed to the game is taken from the drive when the read error is handled.
    platform::disc::ScriptDriveStatus(DVD_STATE_COVER_OPEN, 1);
    EXPECT_FALSE(movie.Update(nullptr));
    EXPECT_EQ(s_errors, (std::vector<int>{cFileSystem::kStatusCoverOpen}));
    movie.Close();
    // Without a handler nothing is called.
    cFileSystem::s_errorNotify = nullptr;
    // The callback is called directly under the same open cover as before, so the missing handler
    // is the one difference. The list keeps its single entry from the earlier error.
    platform::disc::ScriptDriveStatus(DVD_STATE_COVER_OPEN, 1);
    eMovieReadCallback();
    EXPECT_EQ(s_errors.size(), 1u);
}

TEST_F(eMovieTest, TheRenderStateConvertsThePlanesAndIsPutBack)
{
    ASSERT_TRUE(PutMovie("Movies/m.thp", 64, 32, 3));
    eMovie movie;
    ASSERT_TRUE(movie.Open("m"));
    // Decodes a frame without Update, which would also draw it and change the state that is to be
    // inspected.
    ASSERT_EQ(THPSimpleDecode(0), 0);
    THPTextureSet* set = THPSimpleGetTextureSet();
    SetMovieRenderState(set, 64, 32);
    // Held by reference and read again after RestoreMovieRenderState, so the later checks rely on
    // GetState handing out the live state and not a snapshot.
    const gx::State& s = gx::GetState();
    EXPECT_EQ(s.numTevStages, 4);
    EXPECT_EQ(s.numTexGens, 2);
    EXPECT_EQ(s.numChans, 0);
    // Signed offsets that cancel the chroma midpoint. For U = V = 128, red is -90 + 128 * 179 /
    // 255, about 0, blue is -114 + 128 * 226 / 255, about 0, and alpha is 135 - 44 - 91 = 0, which
    // leaves plain Y as grey.
    EXPECT_EQ(s.tevColorS10[1].r, -90);
    EXPECT_EQ(s.tevColorS10[1].b, -114);
    EXPECT_EQ(s.tevColorS10[1].a, 135);
    const GXColor k[3] = {{0, 0, 226, 88}, {179, 0, 0, 182}, {255, 0, 255, 128}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::memcmp(&s.tevKColor[i], &k[i], sizeof(GXColor)), 0) << i;
    }
    struct Stage
    {
        int texCoord, texMap;
        int colorIn[4];
        int colorOp, colorScale;
        bool colorClamp;
        int alphaIn[4];
        int alphaOp;
        bool alphaClamp;
        int kColor;
    };
    // Stages 0 and 1 add the scaled U and V to the colour and subtract them in alpha, unclamped so
    // that negative sums survive. Stage 2 adds Y to both and clamps. Alpha carries green: in stage
    // 3 the constant {255, 0, 255} picks the previous colour for red and blue and the previous
    // alpha for green.
    const Stage kStages[4] = {
        {1,
         1,
         {GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_C0},
         GX_TEV_ADD,
         GX_CS_SCALE_1,
         false,
         {GX_CA_ZERO, GX_CA_TEXA, GX_CA_KONST, GX_CA_A0},
         GX_TEV_SUB,
         false,
         GX_TEV_KCSEL_K0},
        {1,
         2,
         {GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_CPREV},
         GX_TEV_ADD,
         GX_CS_SCALE_2,
         false,
         {GX_CA_ZERO, GX_CA_TEXA, GX_CA_KONST, GX_CA_APREV},
         GX_TEV_SUB,
         false,
         GX_TEV_KCSEL_K1},
        {0,
         0,
         {GX_CC_ZERO, GX_CC_TEXC, GX_CC_ONE, GX_CC_CPREV},
         GX_TEV_ADD,
         GX_CS_SCALE_1,
         true,
         {GX_CA_TEXA, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV},
         GX_TEV_ADD,
         true,
         GX_TEV_KCSEL_1},
        {GX_TEXCOORD_NULL,
         GX_TEXMAP_NULL,
         {GX_CC_APREV, GX_CC_CPREV, GX_CC_KONST, GX_CC_ZERO},
         GX_TEV_ADD,
         GX_CS_SCALE_1,
         true,
         {GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO},
         GX_TEV_ADD,
         true,
         GX_TEV_KCSEL_K2},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const gx::TevStage& t = s.tev[i];
        const Stage& e = kStages[i];
        EXPECT_EQ(t.texCoord, e.texCoord);
        EXPECT_EQ(t.texMap, e.texMap);
        EXPECT_EQ(t.channel, GX_COLOR_NULL);
        for (int a = 0; a < 4; ++a) {
            EXPECT_EQ(t.colorIn[a], e.colorIn[a]) << a;
            EXPECT_EQ(t.alphaIn[a], e.alphaIn[a]) << a;
        }
        EXPECT_EQ(t.colorOp, e.colorOp);
        EXPECT_EQ(t.colorScale, e.colorScale);
        EXPECT_EQ(t.colorClamp, e.colorClamp);
        EXPECT_EQ(t.alphaOp, e.alphaOp);
        EXPECT_EQ(t.alphaScale, GX_CS_SCALE_1);
        EXPECT_EQ(t.alphaClamp, e.alphaClamp);
        EXPECT_EQ(t.colorOut, GX_TEVPREV);
        EXPECT_EQ(t.colorBias, GX_TB_ZERO);
        EXPECT_EQ(t.kColorSel, e.kColor);
    }
    // The planes as 8-bit intensity textures: Y whole, U and V at half size.
    EXPECT_EQ(s.texMaps[0].contents.image, set->ytexture);
    EXPECT_EQ(s.texMaps[0].contents.width, 64);
    EXPECT_EQ(s.texMaps[1].contents.image, set->utexture);
    EXPECT_EQ(s.texMaps[2].contents.width, 32);
    EXPECT_EQ(s.texMaps[2].contents.height, 16);
    EXPECT_EQ(s.texMaps[2].contents.format, GX_TF_I8);
    EXPECT_EQ(s.blendSrc, GX_BL_ONE);
    EXPECT_EQ(s.blendDst, GX_BL_ZERO);
    EXPECT_EQ(eVideoPlatform::s_rstate.vertexFormat, eVideoPlatform::kVertexFormatScreenInt);

    RestoreMovieRenderState();
    EXPECT_EQ(s.numChans, 1);
    EXPECT_EQ(s.tevColorS10[1].r, 0);
    EXPECT_EQ(s.tevColor[1].a, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(s.tevKColor[i].r, 255);
        EXPECT_EQ(s.tevKColor[i].a, 255);
    }
    // Covers the same four stages the movie set up, since a stage left with its old inputs would
    // affect whatever enables it next.
    for (int i = 0; i < 4; ++i) {
        const gx::TevStage& t = s.tev[i];
        for (int a = 0; a < 4; ++a) {
            EXPECT_EQ(t.colorIn[a], GX_CC_ZERO);
            EXPECT_EQ(t.alphaIn[a], GX_CA_ZERO);
        }
        EXPECT_FALSE(t.colorClamp);
        EXPECT_EQ(t.colorOp, GX_TEV_ADD);
        EXPECT_EQ(t.alphaOp, GX_TEV_ADD);
        EXPECT_EQ(t.texCoord, GX_TEXCOORD0);
        EXPECT_EQ(t.texMap, GX_TEXMAP_NULL);
    }
    movie.Close();
}
