// Texture-coordinate generators: the flip-book cells over time, the wave transform about the texture's centre,
// and the block with its wave records.

#include "engine/render/tests/MaterialTestSupport.h"

#include "engine/render/texture/eTexCoordGen.h"
#include "math/mMatrix4.h"

#include <cstring>

using snowtools::ChunkFileWriter;

namespace {

// The fixture adds no state of its own. The tests that read blocks pass the inherited m_pool to
// Read and New.
class TexCoordGenTest : public RenderDataTest
{
};

// A matrix full of a value no generator writes.
mMatrix4 Unfilled()
{
    mMatrix4 m;
    // An element that GetTextureMatrix leaves unwritten keeps 99 and fails a comparison with 0, 1
    // or a cell size. The test for other modes uses the same fill the other way round, to show
    // that nothing was written.
    for (auto& row : m.m) {
        for (float& e : row) {
            e = 99.0f;
        }
    }
    return m;
}

// Where the coordinate (u, v) goes.
void Map(const mMatrix4& m, float u, float v, float* outU, float* outV)
{
    *outU = u * m.m[0][0] + v * m.m[1][0] + m.m[3][0];
    *outV = u * m.m[0][1] + v * m.m[1][1] + m.m[3][1];
}

// Sets the mode as well as the numbers, because a new generator starts in wave mode and would
// ignore the grid. The fields are single bytes, so arguments must stay within 0 to 255.
void FlipBook(eTexCoordGen& g, int columns, int rows, int first, int last, int rate)
{
    g.m_nMode = eTexCoordGen::kModeFlipBook;
    g.m_nColumns = static_cast<unsigned char>(columns);
    g.m_nRows = static_cast<unsigned char>(rows);
    g.m_nFirstFrame = static_cast<unsigned char>(first);
    g.m_nLastFrame = static_cast<unsigned char>(last);
    g.m_nFrameRate = static_cast<unsigned char>(rate);
}

// In the block the type comes before the four floats, while the mWaveGen initialisers further down
// put it last. Keep the two orders apart when editing either.
void Wave(ChunkFileWriter& w, uint32_t type, float base, float amplitude, float phase, float frequency)
{
    w.U32(type);
    w.F32(base);
    w.F32(amplitude);
    w.F32(phase);
    w.F32(frequency);
}

} // namespace

TEST_F(TexCoordGenTest, ADefaultGeneratorIsTheIdentityOnUAndV)
{
    const eTexCoordGen g(nullptr);
    mMatrix4 m = Unfilled();
    // The time is far from zero on purpose: the default waves are constants, so the result must
    // not depend on it.
    g.GetTextureMatrix(cTimeValue(12345), &m);
    // Coordinates are row vectors, so the last row is the translation. The third row is zero and
    // the last holds 1 in its third column: the third input is dropped and the third output is a
    // constant 1.
    const float expected[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 1}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(m.m[r][c], expected[r][c]) << r << " " << c;
        }
    }
}

TEST_F(TexCoordGenTest, AFlipBookShowsTheCellOfTheCurrentFrame)
{
    // 4 x 2 cells, frames 0 to 7 at 4 per second.
    eTexCoordGen g(nullptr);
    // There are 600 ticks in a second. At 750 ticks, 1.25 s at 4 per second gives frame 5, which
    // is column 1 of row 1, so the shift is (1/4, 1/2). At 1200 ticks frame 8 has wrapped to frame
    // 0.
    FlipBook(g, 4, 2, 0, 7, 4);
    const struct
    {
        int ticks;
        float u;
        float v;
    } table[] = {{0, 0.0f, 0.0f}, {300, 0.5f, 0.0f}, {750, 0.25f, 0.5f}, {1050, 0.75f, 0.5f}, {1200, 0.0f, 0.0f}};
    for (const auto& t : table) {
        mMatrix4 m = Unfilled();
        g.GetTextureMatrix(cTimeValue(t.ticks), &m);
        EXPECT_EQ(m.m[3][0], t.u) << t.ticks;
        EXPECT_EQ(m.m[3][1], t.v) << t.ticks;
        // The scale is the size of one cell, 1/4 by 1/2, whatever the frame.
        EXPECT_EQ(m.m[0][0], 0.25f);
        EXPECT_EQ(m.m[1][1], 0.5f);
        EXPECT_EQ(m.m[2][2], 0.0f);
        EXPECT_EQ(m.m[3][2], 1.0f);
        EXPECT_EQ(m.m[3][3], 1.0f);
        EXPECT_EQ(m.m[0][1], 0.0f);
    }
}

TEST_F(TexCoordGenTest, AFlipBookCyclesFromItsFirstToItsLastFrame)
{
    // 3 x 2 cells, frames 2 to 5, one per second: cells 2, 3, 4, 5, 2.
    eTexCoordGen g(nullptr);
    // The cycle is 5 - 2 + 1 = 4 frames long, so after 4 seconds it is back at frame 2 (column 2,
    // row 0), not at frame 0.
    FlipBook(g, 3, 2, 2, 5, 1);
    const float cells[][2] = {
        {2.0f / 3.0f, 0.0f}, {0.0f, 0.5f}, {1.0f / 3.0f, 0.5f}, {2.0f / 3.0f, 0.5f}, {2.0f / 3.0f, 0.0f}};
    for (int s = 0; s < 5; ++s) {
        mMatrix4 m = Unfilled();
        g.GetTextureMatrix(cTimeValue(600 * s), &m);
        EXPECT_FLOAT_EQ(m.m[3][0], cells[s][0]) << s;
        EXPECT_FLOAT_EQ(m.m[3][1], cells[s][1]) << s;
    }
    // Frames past the grid wrap around it.
    eTexCoordGen past(nullptr);
    // First and last are equal, so frame 5 stands still. On four cells it becomes cell 1, column 1
    // of row 0; without the wrap its row would be 2 and v would be 1.
    FlipBook(past, 2, 2, 5, 5, 1);
    mMatrix4 m = Unfilled();
    past.GetTextureMatrix(cTimeValue(0), &m);
    EXPECT_EQ(m.m[3][0], 0.5f);
    EXPECT_EQ(m.m[3][1], 0.0f);
}

TEST_F(TexCoordGenTest, AFlipBookWhoseLastFrameIsBelowItsFirstShowsItsFirst)
{
    // With a first frame of 3, a last frame of 2 makes last - first + 1 zero and a last frame of 0
    // makes it -2. Neither can serve as the length of a cycle.
    for (const int last : {2, 0}) {
        eTexCoordGen g(nullptr);
        FlipBook(g, 4, 4, 3, last, 30);
        // The last value is the largest signed 32-bit tick count. Multiplied by the rate of 30 it
        // no longer fits 32 bits, and the result must still be frame 3, column 3 of row 0.
        for (const int ticks : {0, 77, 6000, 0x7FFFFFFF}) {
            mMatrix4 m = Unfilled();
            g.GetTextureMatrix(cTimeValue(ticks), &m);
            EXPECT_EQ(m.m[3][0], 0.75f) << last << " " << ticks;
            EXPECT_EQ(m.m[3][1], 0.0f);
        }
    }
}

TEST_F(TexCoordGenTest, WavesScaleAndTurnAboutTheCentreThenShift)
{
    eTexCoordGen g(nullptr);
    // Rotation counts in whole turns. The default wave type is constant at its base, so the
    // amplitude of 1 adds nothing and the angle is exactly a quarter.
    g.m_rotation.base = 0.25f;
    mMatrix4 m = Unfilled();
    g.GetTextureMatrix(cTimeValue(0), &m);
    // A quarter turn: the centre stays, the corners go round.
    const struct
    {
        // Measured from the centre, (x, y) goes to (-y, x): the corner (0, 0) is (-0.5, -0.5),
        // turns to (0.5, -0.5) and ends at (1, 0).
        float u, v, outU, outV;
    } quarter[] = {{0.5f, 0.5f, 0.5f, 0.5f}, {0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 0, 0}};
    for (const auto& q : quarter) {
        float u = 0.0f;
        float v = 0.0f;
        Map(m, q.u, q.v, &u, &v);
        EXPECT_NEAR(u, q.outU, 1e-6f) << q.u << " " << q.v;
        EXPECT_NEAR(v, q.outV, 1e-6f) << q.u << " " << q.v;
    }

    // Scales and offsets from waves that move with time: a sine offset and a ramp scale.
    eTexCoordGen moving(nullptr);
    moving.m_offsetU = mWaveGen{0.1f, 0.0f, 0.0f, 1.0f, mWaveGen::kConstant};
    // A quarter of the way through its cycle the sine is at 1, so the offset is 0 + 0.5 x 1 = 0.5.
    moving.m_offsetV = mWaveGen{0.0f, 0.5f, 0.0f, 1.0f, mWaveGen::kSine};
    // The ramp has climbed a quarter of its amplitude by then, so the scale is 1 + 0.25 = 1.25.
    moving.m_scaleU = mWaveGen{1.0f, 1.0f, 0.0f, 1.0f, mWaveGen::kRampUp};
    moving.m_scaleV = mWaveGen{2.0f, 0.0f, 0.0f, 1.0f, mWaveGen::kConstant};
    m = Unfilled();
    moving.GetTextureMatrix(cTimeValue(150), &m); // 0.25 s
    float u = 0.0f;
    float v = 0.0f;
    // Scaling about the centre leaves the centre where it is, so this point shows the offsets
    // alone: 0.5 + 0.1 and 0.5 + 0.5.
    Map(m, 0.5f, 0.5f, &u, &v);
    EXPECT_NEAR(u, 0.6f, 1e-6f);
    EXPECT_NEAR(v, 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(m.m[0][0], 1.25f);
    EXPECT_FLOAT_EQ(m.m[1][1], 2.0f);
}

TEST_F(TexCoordGenTest, OtherModesLeaveTheMatrixAsGiven)
{
    eTexCoordGen g(nullptr);
    // The flip-book is mode 0 and the waves are mode 1, so 2 is neither.
    g.m_nMode = 2;
    mMatrix4 m = Unfilled();
    g.GetTextureMatrix(cTimeValue(600), &m);
    const mMatrix4 untouched = Unfilled();
    EXPECT_EQ(std::memcmp(&m, &untouched, sizeof m), 0);
}

TEST_F(TexCoordGenTest, TheBlockPutsEachWavesTypeFirstAndGridSizesOfZeroReadAsOne)
{
    ChunkFileWriter w;
    w.Header();
    w.BeginBlock(2);
    // The bytes are mode, columns, rows, first frame, last frame and rate. The zero columns and
    // rows must come out as 1, since a cell's size is one divided by them.
    for (const uint8_t b : {0, 0, 0, 3, 9, 12}) {
        w.U8(b);
    }
    // Four different floats show up a swapped field. The first record goes to m_scaleU, the third
    // to m_offsetU and the fifth to m_rotation.
    Wave(w, 5, 1.0f, 2.0f, 3.0f, 4.0f);
    Wave(w, 1, 0.0f, 1.0f, 0.0f, 1.0f);
    Wave(w, 2, 0.5f, 0.25f, 0.0f, 2.0f);
    Wave(w, 0, 0.0f, 1.0f, 0.0f, 1.0f);
    Wave(w, 3, -1.0f, 1.0f, 0.5f, 1.0f);
    w.EndBlock();
    cFile file;
    OpenMarked(w, &file);
    eTexCoordGen* g = static_cast<eTexCoordGen*>(eTexCoordGen::New(&m_pool, nullptr));
    ASSERT_TRUE(g->Read(file, &m_pool));
    ExpectMarker(file);
    EXPECT_EQ(g->m_nMode, eTexCoordGen::kModeFlipBook);
    EXPECT_EQ(g->m_nColumns, 1);
    EXPECT_EQ(g->m_nRows, 1);
    EXPECT_EQ(g->m_nFirstFrame, 3);
    EXPECT_EQ(g->m_nLastFrame, 9);
    EXPECT_EQ(g->m_nFrameRate, 12);
    EXPECT_EQ(g->m_scaleU.type, 5);
    EXPECT_EQ(g->m_scaleU.base, 1.0f);
    EXPECT_EQ(g->m_scaleU.amplitude, 2.0f);
    EXPECT_EQ(g->m_scaleU.phase, 3.0f);
    EXPECT_EQ(g->m_scaleU.frequency, 4.0f);
    EXPECT_EQ(g->m_offsetU.type, 2);
    EXPECT_EQ(g->m_offsetU.frequency, 2.0f);
    EXPECT_EQ(g->m_rotation.base, -1.0f);
    EXPECT_EQ(g->m_rotation.phase, 0.5f);

    // Copies carry every byte and wave.
    eTexCoordGen copy(nullptr);
    // The copy starts from the defaults (rate 1, rotation type 0, phase 0), so the values checked
    // below can have come only from g.
    copy.AssignCopy(g);
    EXPECT_EQ(copy.m_nFrameRate, 12);
    EXPECT_EQ(copy.m_rotation.type, 3);
    EXPECT_EQ(copy.m_scaleU.phase, 3.0f);
    delete g;
}

TEST_F(TexCoordGenTest, RefusedOrShortBlocksLeaveTheGeneratorAsItWas)
{
    // These are the neighbours of version 2, the one that is accepted. The body is complete, so
    // the version alone causes the refusal.
    for (const uint32_t version : {1u, 3u}) {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(version);
        for (int i = 0; i < 6; ++i) {
            w.U8(4);
        }
        for (int i = 0; i < 5; ++i) {
            Wave(w, 2, 1.0f, 1.0f, 1.0f, 1.0f);
        }
        w.EndBlock();
        cFile file;
        OpenMarked(w, &file);
        eTexCoordGen g(nullptr);
        EXPECT_FALSE(g.Read(file, &m_pool));
        EXPECT_EQ(g.m_nMode, eTexCoordGen::kModeWaves);
        EXPECT_EQ(g.m_nColumns, 1);
        EXPECT_EQ(g.m_scaleU.type, mWaveGen::kConstantPeak);
        ExpectMarker(file);
    }
    // A block that holds one wave, at the end of the file.
    ChunkFileWriter w;
    w.Header();
    // The version is right here, but four of the five wave records are missing. The six bytes
    // before them can be read, yet none may reach the generator: the columns must stay 1, not
    // become 4.
    w.BeginBlock(2);
    for (int i = 0; i < 6; ++i) {
        w.U8(4);
    }
    Wave(w, 2, 1.0f, 1.0f, 1.0f, 1.0f);
    w.EndBlock();
    cFile file;
    Open(w, &file);
    eTexCoordGen g(nullptr);
    EXPECT_FALSE(g.Read(file, &m_pool));
    EXPECT_EQ(g.m_nColumns, 1);
    EXPECT_EQ(g.m_nFrameRate, 1);
}

TEST_F(TexCoordGenTest, ANewGeneratorHoldsTheDefaultsFieldByField)
{
    eTexCoordGen* g = static_cast<eTexCoordGen*>(eTexCoordGen::New(&m_pool, nullptr));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetType()->GetTypeId(), 71u);
    // The mode is compared with a plain number because that number is what a block stores.
    EXPECT_EQ(g->m_nMode, 1);
    EXPECT_EQ(g->m_nColumns, 1);
    EXPECT_EQ(g->m_nRows, 1);
    EXPECT_EQ(g->m_nFirstFrame, 0);
    EXPECT_EQ(g->m_nLastFrame, 0);
    EXPECT_EQ(g->m_nFrameRate, 1);
    const mWaveGen* waves[] = {&g->m_scaleU, &g->m_scaleV, &g->m_offsetU, &g->m_offsetV, &g->m_rotation};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(waves[i]->base, 0.0f) << i;
        EXPECT_EQ(waves[i]->amplitude, 1.0f) << i;
        EXPECT_EQ(waves[i]->phase, 0.0f) << i;
        EXPECT_EQ(waves[i]->frequency, 1.0f) << i;
        // The two scales are constant at their peak, the offsets and the rotation at their base.
        EXPECT_EQ(waves[i]->type, i < 2 ? 1 : 0) << i;
    }
    delete g;
}
