/*
 * Builds a k-d tree over light samples by sorting them in place and halving index ranges, then
 * writes nodes and samples as one block. Nodes refer to children and samples by index into the two
 * arrays, so both must be written in the order the build left them.
 */
#include "tools/testsupport/LightGridWriter.h"

#include <algorithm>

namespace snowtools {

namespace {

int16_t Coord(const LightGridSampleRecord& s, int axis)
{
    return axis == 0 ? s.x : (axis == 1 ? s.y : s.z);
}

// Works directly on the grid's own vectors through references, so the grid must outlive the
// builder.
struct Builder
{
    std::vector<LightGridSampleRecord>& samples;
    std::vector<LightGridNodeRecord>& nodes;
    int leafSize;

    void Leaf(size_t node, size_t lo, size_t hi)
    {
        // A run that cannot be split keeps at most 63 samples; the rest are dropped from the tree.
        const size_t count = std::min<size_t>(hi - lo, 63);
        nodes[node] = {3, static_cast<uint32_t>(count), static_cast<uint32_t>(lo)};
    }

    void Build(size_t node, size_t lo, size_t hi, int depth)
    {
        if (hi - lo <= static_cast<size_t>(leafSize)) {
            Leaf(node, lo, hi);
            return;
        }
        for (int tried = 0; tried < 3; ++tried) {
            const int axis = (depth + tried) % 3;
            auto first = samples.begin() + static_cast<std::ptrdiff_t>(lo);
            auto last = samples.begin() + static_cast<std::ptrdiff_t>(hi);
            // Only this node's range is sorted, so ranges given to other leaves keep their
            // samples.
            std::stable_sort(first, last, [axis](const LightGridSampleRecord& a, const LightGridSampleRecord& b) {
                return Coord(a, axis) < Coord(b, axis);
            });
            // The split is a sample's coordinate: everything before it lies strictly below.
            size_t mid = lo + (hi - lo) / 2;
            const int16_t split = Coord(samples[mid], axis);
            // Equal coordinates must all go to the second child. For 1, 2, 2, 2, 5 the middle is
            // index 2; stepping back to 1 leaves only the 1 below the split of 2.
            while (mid > lo && Coord(samples[mid - 1], axis) == split) {
                --mid;
            }
            // The middle value is also the lowest, so the first child would be empty; another axis
            // is tried.
            if (mid == lo) {
                continue;
            }
            const size_t child = nodes.size();
            // Growing the vector may move its storage, so nodes are reached by index and never by
            // a kept reference.
            nodes.resize(child + 2);
            nodes[node] = {static_cast<uint32_t>(axis), static_cast<uint32_t>(child),
                           static_cast<uint32_t>(static_cast<uint16_t>(split))};
            Build(child, lo, mid, depth + 1);
            Build(child + 1, mid, hi, depth + 1);
            return;
        }
        Leaf(node, lo, hi);
    }
};

} // namespace

LightGridRecords BuildLightGrid(std::vector<LightGridSampleRecord> samples, int leafSize)
{
    LightGridRecords grid;
    grid.samples = std::move(samples);
    // The root must exist before the build fills it; with no samples it becomes a leaf of count 0.
    grid.nodes.resize(1);
    Builder builder{grid.samples, grid.nodes, std::clamp(leafSize, 1, 63)};
    builder.Build(0, 0, grid.samples.size(), 0);
    return grid;
}

void WriteLightGrid(ChunkFileWriter& w, const LightGridRecords& grid, uint32_t version)
{
    w.BeginBlock(version);
    w.U32(static_cast<uint32_t>(grid.nodes.size()));
    for (const LightGridNodeRecord& n : grid.nodes) {
        w.U32(n.type);
        w.U32(n.a);
        w.U32(n.b);
    }
    w.U32(static_cast<uint32_t>(grid.samples.size()));
    for (const LightGridSampleRecord& s : grid.samples) {
        w.S16(s.x);
        w.S16(s.y);
        w.S16(s.z);
        w.U16(s.red);
        w.U16(s.green);
        w.U16(s.blue);
    }
    w.EndBlock();
}

} // namespace snowtools
