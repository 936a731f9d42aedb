/*
 * Turns per-node key frames into pools and index arrays and writes a clip from them.
 * SetAnimationNodes is the optional first step: it joins the nodes' keys into one stream per
 * channel, and Pool stores each stream either as it is or as distinct keys with indices.
 * WriteAnimation then writes the fields of AnimationData as they stand, without checking that they
 * agree, so a caller may also fill or alter them by hand. While writing, it can record where the
 * count words landed, so the caller can find them in the output afterwards.
 */
#include "tools/testsupport/AnimationWriter.h"

#include "tools/testsupport/RenderKindWriter.h"

#include <algorithm>

namespace snowtools {

namespace {

// Offset of the next word written, for the offsets record.
void Mark(const ChunkFileWriter& w, AnimationOffsets* offsets, std::size_t AnimationOffsets::*field)
{
    // The position is taken before the word is written, so a Mark call must stand directly before
    // the write it describes.
    if (offsets != nullptr) {
        offsets->*field = w.Position();
    }
}

// With indexed set, the stream A, B, A becomes the pool A, B and the indices 0, 1, 0. Otherwise
// the pool is the stream itself, and clearing the indices removes those left by an earlier call.
template <class T>
void Pool(std::vector<T>& pool, std::vector<uint16_t>& indices, const std::vector<T>& stream, bool indexed)
{
    if (!indexed || stream.empty()) {
        pool = stream;
        indices.clear();
        return;
    }
    pool.clear();
    indices.clear();
    for (const T& key : stream) {
        auto it = std::find(pool.begin(), pool.end(), key);
        if (it == pool.end()) {
            pool.push_back(key);
            // push_back may reallocate and invalidate the iterator, so the new key's position is
            // taken again from the end.
            it = pool.end() - 1;
        }
        // Indices are 16 bits wide, so a pool can address at most 65536 distinct keys.
        indices.push_back(static_cast<uint16_t>(it - pool.begin()));
    }
}

} // namespace

void WriteAnimation(ChunkFileWriter& w, const AnimationData& d, AnimationOffsets* offsets)
{
    const std::size_t block = w.BeginBlock(d.version);
    if (offsets != nullptr) {
        offsets->block = block;
    }
    WriteObjectPart(w, d.name);
    w.S32(d.ticksPerFrame);
    w.S32(d.length);
    w.S16(d.frameCount);
    Mark(w, offsets, &AnimationOffsets::nodeCount);
    // An explicit nodeCount replaces the real number of flags, so the count can differ from the
    // flags written below.
    w.S16(d.nodeCount.value_or(static_cast<int16_t>(d.nodeFlags.size())));
    w.Bool(d.looping);
    w.Bool(d.partialOnly);
    w.Bool(d.hasScale);
    w.Bool(d.hasMorphs);
    Mark(w, offsets, &AnimationOffsets::rotationCount);
    w.U32(static_cast<uint32_t>(d.rotations.size()));
    Mark(w, offsets, &AnimationOffsets::translationCount);
    w.U32(static_cast<uint32_t>(d.translations.size()));
    Mark(w, offsets, &AnimationOffsets::scaleCount);
    w.U32(static_cast<uint32_t>(d.scales.size()));
    w.F32(d.translationUnit);
    w.F32(d.scaleUnit);
    for (uint8_t flags : d.nodeFlags) {
        w.U8(flags);
    }
    for (const AnimationQuatData& q : d.rotations) {
        for (int16_t c : q) {
            w.S16(c);
        }
    }
    for (const auto* pool : {&d.translations, &d.scales}) {
        for (const AnimationVec3Data& v : *pool) {
            for (int16_t c : v) {
                w.S16(c);
            }
        }
    }
    const std::pair<const std::vector<uint16_t>*, std::size_t AnimationOffsets::*> indexArrays[] = {
        {&d.rotationIndices, &AnimationOffsets::rotationIndexCount},
        {&d.translationIndices, &AnimationOffsets::translationIndexCount},
        {&d.scaleIndices, &AnimationOffsets::scaleIndexCount},
    };
    // The index count is written even when its array is empty, so an unindexed channel contributes
    // a single zero word.
    for (const auto& [indices, field] : indexArrays) {
        Mark(w, offsets, field);
        w.U32(static_cast<uint32_t>(indices->size()));
        for (uint16_t index : *indices) {
            w.U16(index);
        }
    }
    if (d.hasMorphs) {
        for (const auto& frame : d.morphFrames) {
            w.U16(frame[0]);
            w.U16(frame[1]);
        }
    }
    Mark(w, offsets, &AnimationOffsets::morphTargetCount);
    w.U32(static_cast<uint32_t>(d.morphTargets.size()));
    for (uint8_t target : d.morphTargets) {
        w.U8(target);
    }
    Mark(w, offsets, &AnimationOffsets::morphWeightCount);
    w.U32(static_cast<uint32_t>(d.morphWeights.size()));
    for (int16_t weight : d.morphWeights) {
        w.S16(weight);
    }
    w.EndBlock();
}

void SetAnimationNodes(AnimationData& d, const std::vector<AnimationNodeKeys>& nodes, bool indexed)
{
    d.nodeFlags.clear();
    std::vector<AnimationQuatData> rotations;
    std::vector<AnimationVec3Data> translations;
    std::vector<AnimationVec3Data> scales;
    // The joined streams keep node order but not node boundaries: nodes with 1 and 3 rotations
    // give one stream of four keys with no mark between them.
    for (const AnimationNodeKeys& node : nodes) {
        d.nodeFlags.push_back(node.flags);
        rotations.insert(rotations.end(), node.rotations.begin(), node.rotations.end());
        translations.insert(translations.end(), node.translations.begin(), node.translations.end());
        scales.insert(scales.end(), node.scales.begin(), node.scales.end());
    }
    Pool(d.rotations, d.rotationIndices, rotations, indexed);
    Pool(d.translations, d.translationIndices, translations, indexed);
    Pool(d.scales, d.scaleIndices, scales, indexed);
}

} // namespace snowtools
