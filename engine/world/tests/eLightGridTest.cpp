// Light grids: the nearest-sample search against a brute-force search, its order rules, the caller's bound
// and colour expansion, the block and the trees it refuses.

#include "engine/world/scene/eLightGrid.h"

#include "core/files/cReadBlock.h"
#include "engine/world/tests/WorldDataFixture.h"
#include "math/mVec3.h"
#include "tools/testsupport/LightGridWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

using snowtools::ChunkFileWriter;
using snowtools::LightGridNodeRecord;
using snowtools::LightGridRecords;
using snowtools::LightGridSampleRecord;

namespace {

// The nearest sample by trying every one in index order, strictly nearer only.
void BruteForce(const eLightGrid& grid, const mVec3& p, float* best, int* index)
{
    for (int i = 0; i < grid.m_samples.GetSize(); ++i) {
        const eLightGridSample& s = grid.m_samples[i];
        const float dx = p.x - static_cast<float>(s.m_pos[0]) / 7.0f;
        const float dy = p.y - static_cast<float>(s.m_pos[1]) / 7.0f;
        const float dz = p.z - static_cast<float>(s.m_pos[2]) / 7.0f;
        const float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 < *best) {
            *best = d2;
            *index = i;
        }
    }
}

LightGridSampleRecord Sample(float x, float y, float z, uint16_t r = 0, uint16_t g = 0, uint16_t b = 0)
{
    return {static_cast<int16_t>(x * 7.0f), static_cast<int16_t>(y * 7.0f), static_cast<int16_t>(z * 7.0f), r, g, b};
}

// A root split on x at 0 (units of 1/7), its two leaves holding one sample each: A below, B at or above.
LightGridRecords TwoLeaves(float ax, float bx)
{
    LightGridRecords g;
    g.nodes = {{0, 1, 0}, {3, 1, 0}, {3, 1, 1}};
    g.samples = {Sample(ax, 0, 0, 1), Sample(bx, 0, 0, 2)};
    return g;
}

class LightGridRead : public WorldDataTest
{
protected:
    // Reads the writer's file into grid; the result of Read, and whether the next block (a marker) follows.
    bool ReadGrid(ChunkFileWriter& w, eLightGrid* grid, bool* inStep = nullptr)
    {
        w.BeginBlock(7);
        w.U32(0x600DF00Du);
        w.EndBlock();
        cFile file;
        Open(w, &file);
        const bool ok = grid->Read(file, nullptr);
        if (inStep != nullptr) {
            cReadBlock marker(file, 7);
            unsigned int word = 0;
            *inStep = marker.GetVersion() == 7 && file.Read(word) && word == 0x600DF00Du;
        }
        return ok;
    }

    bool ReadRecords(const LightGridRecords& records, eLightGrid* grid, uint32_t version = 2, bool* inStep = nullptr)
    {
        ChunkFileWriter w;
        w.Header();
        snowtools::WriteLightGrid(w, records, version);
        return ReadGrid(w, grid, inStep);
    }
};

} // namespace

TEST_F(LightGridRead, LocateFindsWhatABruteForceSearchFinds)
{
    std::mt19937 random(28);
    std::uniform_real_distribution<float> inside(-20.0f, 20.0f);
    std::uniform_real_distribution<float> around(-70.0f, 70.0f);
    std::vector<LightGridSampleRecord> samples;
    for (int i = 0; i < 1500; ++i) {
        samples.push_back(Sample(inside(random), inside(random), inside(random) * 0.25f));
    }
    // A few repeats of one spot: their ties go to the sample met first, the lowest index in its leaf.
    for (int i = 0; i < 5; ++i) {
        samples.push_back(Sample(3, 3, 1));
    }
    eLightGrid grid(nullptr);
    ASSERT_TRUE(ReadRecords(snowtools::BuildLightGrid(samples, 6), &grid));
    ASSERT_GT(grid.m_nodes.GetSize(), 200);

    int found = 0;
    int missed = 0;
    for (int i = 0; i < 3000; ++i) {
        // Some queries far outside, where nothing lies within 32 units.
        const mVec3 p = i % 3 == 0 ? P(around(random), around(random), around(random))
                                   : P(inside(random), inside(random), inside(random) * 0.25f);
        float best = eLightGrid::kSearchBound;
        int index = -1;
        grid.Locate(0, p, &best, &index);
        float bruteBest = eLightGrid::kSearchBound;
        int bruteIndex = -1;
        BruteForce(grid, p, &bruteBest, &bruteIndex);
        ASSERT_EQ(best, bruteBest) << p.x << ", " << p.y << ", " << p.z;
        ASSERT_EQ(index, bruteIndex) << p.x << ", " << p.y << ", " << p.z;
        (index < 0 ? missed : found) += 1;
    }
    EXPECT_GT(found, 1000);
    EXPECT_GT(missed, 10);

    // On the repeated spot itself: distance 0, and the first of the five.
    float best = eLightGrid::kSearchBound;
    int index = -1;
    grid.Locate(0, P(3, 3, 1), &best, &index);
    EXPECT_EQ(best, 0.0f);
    float bruteBest = eLightGrid::kSearchBound;
    int bruteIndex = -1;
    BruteForce(grid, P(3, 3, 1), &bruteBest, &bruteIndex);
    EXPECT_EQ(index, bruteIndex);
}

TEST(eLightGrid, OrderOfTheSearch)
{
    eLightGrid grid(nullptr);
    auto set = [&grid](const LightGridRecords& r) {
        grid.m_nodes.SetSize(static_cast<int>(r.nodes.size()), eLightGridNode());
        for (size_t i = 0; i < r.nodes.size(); ++i) {
            const LightGridNodeRecord& n = r.nodes[i];
            grid.m_nodes[static_cast<int>(i)].m_nWord =
                n.type == 3 ? eLightGridNode::MakeLeaf(n.a, n.b) : eLightGridNode::MakeInternal(n.type, n.a, n.b);
        }
        grid.m_samples.SetSize(static_cast<int>(r.samples.size()), eLightGridSample());
        for (size_t i = 0; i < r.samples.size(); ++i) {
            const LightGridSampleRecord& s = r.samples[i];
            eLightGridSample& out = grid.m_samples[static_cast<int>(i)];
            out.m_pos[0] = s.x;
            out.m_pos[1] = s.y;
            out.m_pos[2] = s.z;
            out.m_nColor = s.red;
        }
    };
    const struct
    {
        const char* what;
        float ax, bx, px;
        int index;
    } cases[] = {
        // On the split (delta 0) the second child is searched first: B wins the tie although A comes first.
        {"on the split", -1, 1, 0, 1},
        // Just below it the first child goes first and keeps the tie.
        {"below the split", -1, 1, -0.0f - 1e-7f, 0},
        {"nearer the first", -1, 1, -0.5f, 0},
        {"nearer the second", -1, 1, 0.25f, 1},
    };
    for (const auto& c : cases) {
        set(TwoLeaves(c.ax, c.bx));
        float best = eLightGrid::kSearchBound;
        int index = -1;
        grid.Locate(0, P(c.px, 0, 0), &best, &index);
        EXPECT_EQ(index, c.index) << c.what;
    }

    // Two samples of one leaf at the same distance: the earlier keeps the index; an empty leaf changes nothing.
    LightGridRecords tie;
    tie.nodes = {{0, 1, 0}, {3, 0, 0}, {3, 2, 0}};
    tie.samples = {Sample(2, 0, 0), Sample(-2, 0, 0)};
    set(tie);
    float best = eLightGrid::kSearchBound;
    int index = -1;
    grid.Locate(0, P(0, 0, 0), &best, &index);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(best, 4.0f);
    best = 5.0f;
    index = 9;
    grid.Locate(1, P(0, 0, 0), &best, &index);
    EXPECT_EQ(best, 5.0f);
    EXPECT_EQ(index, 9);

    // The far side is skipped while the best sample is nearer than the plane: a bound of 0.25 (0.5 units) at
    // x = -1 never looks across the split at 0.
    set(TwoLeaves(-3, 0.1f));
    best = 0.25f;
    index = -1;
    grid.Locate(0, P(-1, 0, 0), &best, &index);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(best, 0.25f);
}

TEST(eLightGrid, CallersBoundAndColour)
{
    const struct
    {
        uint16_t word;
        uint32_t argb;
    } colours[] = {
        {0xFFFF, 0xFFF8FCF8u}, {0xF800, 0xFFF80000u}, {0x07E0, 0xFF00FC00u},
        {0x001F, 0xFF0000F8u}, {0, 0xFF000000u},      {0x8410, 0xFF808080u},
    };
    for (const auto& c : colours) {
        EXPECT_EQ(eLightGrid::ExpandColor(c.word).GetColor(), c.argb) << std::hex << c.word;
    }

    eLightGrid grid(nullptr);
    eColor colour(0x12345678u);
    // Empty grids give nothing.
    EXPECT_FALSE(grid.GetColor(P(0, 0, 0), &colour));
    grid.m_nodes.SetSize(1, eLightGridNode());
    grid.m_nodes[0].m_nWord = eLightGridNode::MakeLeaf(2, 0);
    EXPECT_FALSE(grid.GetColor(P(0, 0, 0), &colour));
    grid.m_samples.SetSize(2, eLightGridSample());
    grid.m_samples[0].m_pos[0] = 7 * 33; // 33 units along x
    grid.m_samples[0].m_nColor = 0xF800;
    grid.m_samples[1].m_pos[0] = 7 * -40;
    grid.m_samples[1].m_nColor = 0x001F;
    // Every sample farther than 32 units: the index stays -1 and the colour is left alone.
    EXPECT_FALSE(grid.GetColor(P(0, 0, 0), &colour));
    EXPECT_EQ(colour.GetColor(), 0x12345678u);
    float best = eLightGrid::kSearchBound;
    int index = -1;
    grid.Locate(0, P(0, 0, 0), &best, &index);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(best, 1024.0f);
    // Within 32 units of one of them.
    ASSERT_TRUE(grid.GetColor(P(2, 0, 0), &colour));
    EXPECT_EQ(colour.GetColor(), 0xFFF80000u);
    ASSERT_TRUE(grid.GetColor(P(-9, 0, 0), &colour));
    EXPECT_EQ(colour.GetColor(), 0xFF0000F8u);
}

TEST_F(LightGridRead, BlockPacksNodesAndSamples)
{
    LightGridRecords r;
    // The node fields keep their low bits only; the split is signed.
    r.nodes = {{4 + 1, 0x10000 + 1, 0xFFF9}, {3, 64 + 2, 0x1000000}, {3, 1, 2}};
    r.samples = {{-7, 14, 3, 0x3F, 0x7F, 0x21}, {0, 0, 0, 1, 2, 3}, {1, 2, 3, 0, 0, 0}};
    eLightGrid grid(nullptr);
    bool inStep = false;
    ASSERT_TRUE(ReadRecords(r, &grid, 2, &inStep));
    EXPECT_TRUE(inStep);
    ASSERT_EQ(grid.m_nodes.GetSize(), 3);
    const eLightGridNode root = grid.m_nodes[0];
    EXPECT_EQ(root.GetType(), 1u);
    EXPECT_EQ(root.GetChild(), 1u);
    EXPECT_FLOAT_EQ(root.GetSplit(), -1.0f);
    EXPECT_EQ(grid.m_nodes[1].m_nWord, 0xC2000000u);
    EXPECT_EQ(grid.m_nodes[2].GetSampleCount(), 1u);
    EXPECT_EQ(grid.m_nodes[2].GetFirstSample(), 2u);
    ASSERT_EQ(grid.m_samples.GetSize(), 3);
    EXPECT_EQ(grid.m_samples[0].m_pos[0], -7);
    EXPECT_EQ(grid.m_samples[0].m_pos[1], 14);
    EXPECT_EQ(grid.m_samples[0].m_pos[2], 3);
    EXPECT_EQ(grid.m_samples[0].m_nColor, (0x1F << 11) | (0x3F << 5) | 0x01);
    EXPECT_EQ(grid.m_samples[1].m_nColor, (1 << 11) | (2 << 5) | 3);

    // A copy holds both arrays in storage of its own.
    eLightGrid copy(nullptr);
    copy.AssignCopy(&grid);
    ASSERT_EQ(copy.m_samples.GetSize(), 3);
    EXPECT_NE(copy.m_samples.GetData(), grid.m_samples.GetData());
    EXPECT_EQ(copy.m_nodes[0].m_nWord, grid.m_nodes[0].m_nWord);
    EXPECT_EQ(copy.m_samples[0].m_nColor, grid.m_samples[0].m_nColor);

    // An empty grid reads.
    eLightGrid empty(nullptr);
    EXPECT_TRUE(ReadRecords(LightGridRecords{}, &empty));
    EXPECT_EQ(empty.m_nodes.GetSize(), 0);
}

TEST_F(LightGridRead, RefusedBlocksKeepTheGrid)
{
    const LightGridRecords good = TwoLeaves(-1, 1);
    auto with = [&good](auto change) {
        LightGridRecords r = good;
        change(r);
        return r;
    };
    const struct
    {
        const char* what;
        LightGridRecords records;
        uint32_t version;
    } cases[] = {
        {"version 1", good, 1},
        {"version 3", good, 3},
        {"children past the array", with([](LightGridRecords& r) { r.nodes[0].a = 2; }), 2},
        {"a child that is the root", with([](LightGridRecords& r) { r.nodes[0].a = 0; }), 2},
        {"a node met twice", with([](LightGridRecords& r) {
             r.nodes = {{0, 1, 0}, {1, 2, 0}, {3, 1, 0}, {3, 1, 1}};
         }),
         2},
        {"a node below itself", with([](LightGridRecords& r) {
             r.nodes = {{0, 1, 0}, {1, 1, 0}, {3, 1, 0}};
         }),
         2},
        {"a leaf past the samples", with([](LightGridRecords& r) {
             r.nodes[2] = {3, 2, 1};
         }),
         2},
        {"a leaf starting past the samples", with([](LightGridRecords& r) {
             r.nodes[2] = {3, 1, 5};
         }),
         2},
    };
    for (const auto& c : cases) {
        eLightGrid grid(nullptr);
        ASSERT_TRUE(ReadRecords(TwoLeaves(-5, 5), &grid));
        bool inStep = false;
        EXPECT_FALSE(ReadRecords(c.records, &grid, c.version, &inStep)) << c.what;
        EXPECT_TRUE(inStep) << c.what;
        // What was read before stays.
        ASSERT_EQ(grid.m_nodes.GetSize(), 3) << c.what;
        ASSERT_EQ(grid.m_samples.GetSize(), 2) << c.what;
        EXPECT_EQ(grid.m_samples[0].m_pos[0], -35) << c.what;
    }
    // An empty leaf may name any first sample: nothing is read through it.
    eLightGrid grid(nullptr);
    EXPECT_TRUE(ReadRecords(with([](LightGridRecords& r) { r.nodes[2] = {3, 0, 99}; }), &grid));
}

TEST_F(LightGridRead, CountsBeyondTheBlockFailTheRead)
{
    // Counts the rest of the block cannot hold: each node and each sample takes 12 bytes.
    const struct
    {
        const char* what;
        uint32_t nodeCount;
        int nodeRecords;
        uint32_t sampleCount;
        int sampleRecords;
    } cases[] = {
        {"nodes", 0x40000000u, 1, 1, 1}, {"nodes, all bits", 0xFFFFFFFFu, 1, 1, 1},
        {"nodes by one", 2, 1, 0, 0},    {"samples", 1, 1, 0x7FFFFFFFu, 1},
        {"samples by one", 1, 1, 2, 1},
    };
    for (const auto& c : cases) {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(2);
        w.U32(c.nodeCount);
        for (int i = 0; i < c.nodeRecords; ++i) {
            w.U32(3);
            w.U32(1);
            w.U32(0);
        }
        if (c.sampleRecords > 0 || c.sampleCount > 0) {
            w.U32(c.sampleCount);
            w.Zeros(12 * static_cast<size_t>(c.sampleRecords));
        }
        w.EndBlock();
        eLightGrid grid(nullptr);
        bool inStep = false;
        EXPECT_FALSE(ReadGrid(w, &grid, &inStep)) << c.what;
        EXPECT_TRUE(inStep) << c.what;
        EXPECT_EQ(grid.m_nodes.GetSize(), 0) << c.what;
        EXPECT_EQ(grid.m_samples.GetSize(), 0) << c.what;
    }
}
