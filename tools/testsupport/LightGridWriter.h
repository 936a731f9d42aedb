#pragma once
// Light grids as their files hold them: a k-d tree built over sample points, and the writer of its block.

#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <vector>

namespace snowtools {

// One sample as the file gives it: position in units of 1/7, colour channels (5, 6 and 5 bits are kept).
struct LightGridSampleRecord
{
    int16_t x = 0;
    int16_t y = 0;
    int16_t z = 0;
    uint16_t red = 0;
    uint16_t green = 0;
    uint16_t blue = 0;
};

// One node as the file gives it: type 0-2 (split axis) with its first child and split, or type 3 with its
// sample count and first sample.
struct LightGridNodeRecord
{
    uint32_t type = 3;
    uint32_t a = 0;
    uint32_t b = 0;
};

struct LightGridRecords
{
    std::vector<LightGridNodeRecord> nodes;
    std::vector<LightGridSampleRecord> samples;
};

// A tree over the samples, node 0 the root, each child pair in consecutive nodes; the samples are reordered
// so that every leaf holds a run of at most leafSize (1 to 63). Splits alternate x, y, z by depth (the next
// axis when a split would leave one side empty); the first child holds the samples below the split.
LightGridRecords BuildLightGrid(std::vector<LightGridSampleRecord> samples, int leafSize);

// The light grid's block (version 2 unless given): node count and nodes, sample count and samples.
void WriteLightGrid(ChunkFileWriter& w, const LightGridRecords& grid, uint32_t version = 2);

} // namespace snowtools
