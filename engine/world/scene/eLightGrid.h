#pragma once
// The baked lighting of a room for moving models: coloured sample points in the room's own space, kept as a
// k-d tree so that a model finds the sample nearest to it.

#include "core/containers/cArray.h"
#include "core/objects/cBase.h"
#include "engine/render/video/eColor.h"

#include <cstdint>

class mVec3;

// One tree node packed into a word: bits 30-31 the type (split axis 0-2, or 3 for a leaf); an internal node
// keeps its first child in bits 16-29 (the second child is the next node) and its split, signed in units of
// 1/7, in bits 0-15; a leaf keeps its sample count in bits 24-29 and its first sample in bits 0-23.
struct eLightGridNode
{
    static constexpr unsigned int kLeaf = 3;

    std::uint32_t m_nWord = 0;

    unsigned int GetType() const { return m_nWord >> 30; }
    bool IsLeaf() const { return GetType() == kLeaf; }
    unsigned int GetChild() const { return (m_nWord >> 16) & 0x3FFF; }
    // The split coordinate in room units.
    float GetSplit() const { return static_cast<float>(static_cast<std::int16_t>(m_nWord & 0xFFFF)) / 7.0f; }
    unsigned int GetSampleCount() const { return (m_nWord >> 24) & 0x3F; }
    unsigned int GetFirstSample() const { return m_nWord & 0xFFFFFF; }

    // The word of an internal node (axis 0-2) and of a leaf, from the values a file gives.
    static std::uint32_t MakeInternal(unsigned int axis, unsigned int child, unsigned int split)
    {
        return ((axis & 3u) << 30) | ((child & 0x3FFFu) << 16) | (split & 0xFFFFu);
    }
    static std::uint32_t MakeLeaf(unsigned int count, unsigned int first)
    {
        return (kLeaf << 30) | ((count & 0x3Fu) << 24) | (first & 0xFFFFFFu);
    }
};

// One sample: its position in units of 1/7 and its colour as RGB565.
struct eLightGridSample
{
    std::int16_t m_pos[3] = {0, 0, 0};
    std::uint16_t m_nColor = 0;
};

class eLightGrid : public cBase
{
    SNOW_TYPE(eLightGrid)
public:
    // Squared distance the dynamic models start their search with: samples farther than 32 units are ignored.
    static constexpr float kSearchBound = 1024.0f;

    // An empty grid.
    explicit eLightGrid(cBase* owner) : cBase(owner) {}

    // cBase: block version 2: the nodes, then the samples. Another version, a count the block cannot hold, or a
    // tree that would lead a search outside the arrays or through a node twice fails the read and leaves the
    // grid as it was.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: both arrays.
    void AssignCopy(const cBase* source) override;

    // Nearest-sample search below node: *best is the squared distance to beat (strictly) and *index the sample
    // found so far; both are updated when a nearer sample turns up. The far side of a split is searched only
    // while the plane lies nearer than the best sample.
    void Locate(unsigned int node, const mVec3& point, float* best, int* index) const;

    // The lookup a moving model makes: the sample nearest to a room-space point within 32 units, its colour
    // expanded to 8 bits per channel with opaque alpha. False, leaving *colour alone, when the grid is empty or
    // no sample is near enough.
    bool GetColor(const mVec3& point, eColor* colour) const;
    // An RGB565 word as 8-bit channels (the low bits stay clear), alpha 0xFF.
    static eColor ExpandColor(std::uint16_t rgb565);

    cArray<eLightGridNode> m_nodes;
    cArray<eLightGridSample> m_samples;
};
