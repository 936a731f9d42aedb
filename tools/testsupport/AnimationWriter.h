#pragma once
// Writer of the animation clip block, byte for byte as its reader expects, and a builder of a clip's key pools and
// streams from per-node key frames, for test fixtures, fuzz seeds and benchmarks.

#include "tools/testsupport/ChunkFileWriter.h"

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace snowtools {

using AnimationQuatData = std::array<int16_t, 4>;
using AnimationVec3Data = std::array<int16_t, 3>;

struct AnimationData
{
    uint32_t version = 3;
    std::string name = "Clip";
    int32_t ticksPerFrame = 20;
    int32_t length = 0;
    int16_t frameCount = 1;
    // The node count written; none: the number of node flags.
    std::optional<int16_t> nodeCount;
    bool looping = true;
    bool partialOnly = false;
    bool hasScale = false;
    bool hasMorphs = false;
    float translationUnit = 1.0f;
    float scaleUnit = 1.0f;
    std::vector<uint8_t> nodeFlags;
    std::vector<AnimationQuatData> rotations;
    std::vector<AnimationVec3Data> translations;
    std::vector<AnimationVec3Data> scales;
    std::vector<uint16_t> rotationIndices;
    std::vector<uint16_t> translationIndices;
    std::vector<uint16_t> scaleIndices;
    // first, count; written (without a count) only when hasMorphs.
    std::vector<std::array<uint16_t, 2>> morphFrames;
    std::vector<uint8_t> morphTargets;
    std::vector<int16_t> morphWeights;
};

// File offsets of the count words WriteAnimation wrote.
struct AnimationOffsets
{
    std::size_t block = 0;
    std::size_t nodeCount = 0;
    std::size_t rotationCount = 0;
    std::size_t translationCount = 0;
    std::size_t scaleCount = 0;
    std::size_t rotationIndexCount = 0;
    std::size_t translationIndexCount = 0;
    std::size_t scaleIndexCount = 0;
    std::size_t morphTargetCount = 0;
    std::size_t morphWeightCount = 0;
};

// The clip's block (no type id in front), as eAnimation::Read reads it.
void WriteAnimation(ChunkFileWriter& w, const AnimationData& d, AnimationOffsets* offsets = nullptr);

// One node's key frames as the streams hold them: one entry for a constant channel, one per key frame otherwise;
// none for a channel the flags leave out.
struct AnimationNodeKeys
{
    uint8_t flags = 0;
    std::vector<AnimationQuatData> rotations;
    std::vector<AnimationVec3Data> translations;
    std::vector<AnimationVec3Data> scales;
};

// Sets the node flags and fills the key pools from the nodes, in node order. indexed: every channel with keys stores
// each distinct key once and runs its stream through an index array; otherwise the pools are the streams.
void SetAnimationNodes(AnimationData& d, const std::vector<AnimationNodeKeys>& nodes, bool indexed);

} // namespace snowtools
