// Seeds of AnimationFuzz: a clip's file without its header (the harness writes it). Clips keyed straight from their
// pools and through index arrays, partial-only clips with undriven nodes and masked channels, morph weights, clips
// that do not loop, and one of the most nodes a model holds.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/AnimationWriter.h"

namespace {

using namespace snowtools;

std::vector<uint8_t> Seed(const AnimationData& d)
{
    ChunkFileWriter w;
    w.Header();
    WriteAnimation(w, d);
    return std::vector<uint8_t>(w.Data().begin() + 8, w.Data().end());
}

AnimationQuatData Quat(int i)
{
    const int16_t c = static_cast<int16_t>((i * 2731) % 16384 - 8192);
    return {c, static_cast<int16_t>(c / 2), static_cast<int16_t>(-c / 3), 12000};
}

AnimationVec3Data Vec(int i)
{
    return {static_cast<int16_t>(i * 7), static_cast<int16_t>(-i * 3), static_cast<int16_t>(i % 5)};
}

// nodeCount nodes over frames key frames with the given flags (cycled), keys made up from their position.
AnimationData Clip(int nodeCount, int frames, const std::vector<uint8_t>& flags, bool partialOnly, bool indexed)
{
    AnimationData d;
    d.frameCount = static_cast<int16_t>(frames);
    d.ticksPerFrame = 20;
    d.length = 20 * (frames - 1);
    d.partialOnly = partialOnly;
    d.hasScale = true;
    d.translationUnit = 0.01f;
    d.scaleUnit = 1.0f / 64.0f;
    std::vector<AnimationNodeKeys> nodes(static_cast<std::size_t>(nodeCount));
    int key = 0;
    for (int n = 0; n < nodeCount; ++n) {
        AnimationNodeKeys& node = nodes[static_cast<std::size_t>(n)];
        node.flags = flags[static_cast<std::size_t>(n) % flags.size()];
        if (partialOnly && (node.flags & 0x10) != 0) {
            continue;
        }
        const int r = (node.flags & 0x01) != 0 ? 1 : frames;
        const int t = (node.flags & 0x02) != 0 ? 1 : frames;
        const int s = (node.flags & 0x08) != 0 ? 0 : ((node.flags & 0x04) != 0 ? 1 : frames);
        for (int k = 0; k < r; ++k) {
            node.rotations.push_back(Quat(++key % 9));
        }
        for (int k = 0; k < t; ++k) {
            node.translations.push_back(Vec(++key % 11));
        }
        for (int k = 0; k < s; ++k) {
            node.scales.push_back(Vec(64 + ++key % 3));
        }
    }
    SetAnimationNodes(d, nodes, indexed);
    return d;
}

bool WriteAnimationSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "AnimationFuzz";
    bool ok = true;
    const std::vector<uint8_t> mixed = {0x00, 0x07, 0x08, 0x05, 0x0A, 0x03};
    ok = snowseeds::WriteSeed(folder, "direct.bin", Seed(Clip(6, 5, mixed, false, false))) && ok;
    ok = snowseeds::WriteSeed(folder, "indexed.bin", Seed(Clip(6, 5, mixed, false, true))) && ok;
    {
        // Only the rotations run through an index array.
        AnimationData d = Clip(6, 5, mixed, false, false);
        const AnimationData indexed = Clip(6, 5, mixed, false, true);
        d.rotations = indexed.rotations;
        d.rotationIndices = indexed.rotationIndices;
        d.looping = false;
        d.length -= 7;
        ok = snowseeds::WriteSeed(folder, "one_indexed.bin", Seed(d)) && ok;
    }
    {
        AnimationData d = Clip(5, 4, {0x10, 0x20, 0xC0, 0x00, 0x17}, true, true);
        ok = snowseeds::WriteSeed(folder, "partial.bin", Seed(d)) && ok;
    }
    {
        AnimationData d = Clip(3, 4, {0x00}, false, false);
        d.hasMorphs = true;
        d.morphFrames = {{0, 2}, {2, 2}, {1, 3}, {4, 0}};
        d.morphTargets = {0, 5, 5, 31, 7};
        d.morphWeights = {4096, -2048, 1024, 4095, 17};
        ok = snowseeds::WriteSeed(folder, "morphs.bin", Seed(d)) && ok;
    }
    {
        AnimationData d = Clip(2, 1, {0x00, 0x07}, false, false);
        d.length = 0;
        ok = snowseeds::WriteSeed(folder, "one_frame.bin", Seed(d)) && ok;
    }
    ok = snowseeds::WriteSeed(folder, "most_nodes.bin", Seed(Clip(255, 3, mixed, false, true))) && ok;
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Animation, WriteAnimationSeeds);
