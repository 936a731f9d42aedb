#include "engine/world/scene/eLightGrid.h"

#include "core/files/cReadBlock.h"
#include "math/mVec3.h"

SNOW_DEFINE_TYPE(eLightGrid, cBase, 442)

namespace {

// Bytes one record takes in the file: three words per node; three positions and three colour words per sample.
constexpr unsigned int kNodeBytes = 12;
constexpr unsigned int kSampleBytes = 12;

// How many records of recordBytes the rest of the block can hold.
unsigned int RecordsLeft(const cReadBlock& block, unsigned int recordBytes)
{
    const unsigned int position = block.GetFile().GetCurrentPos();
    return position < block.GetEnd() ? (block.GetEnd() - position) / recordBytes : 0;
}

bool ReadNodes(cReadBlock& block, cArray<eLightGridNode>& nodes)
{
    cFile& file = block.GetFile();
    unsigned int count = 0;
    if (!file.Read(count) || count > RecordsLeft(block, kNodeBytes) ||
        !nodes.SetSize(static_cast<int>(count), eLightGridNode())) {
        return false;
    }
    for (int i = 0; i < nodes.GetSize(); ++i) {
        unsigned int type = 0;
        unsigned int a = 0;
        unsigned int b = 0;
        if (!file.Read(type) || !file.Read(a) || !file.Read(b)) {
            return false;
        }
        type &= 3;
        nodes[i].m_nWord =
            type == eLightGridNode::kLeaf ? eLightGridNode::MakeLeaf(a, b) : eLightGridNode::MakeInternal(type, a, b);
    }
    return true;
}

bool ReadSamples(cReadBlock& block, cArray<eLightGridSample>& samples)
{
    cFile& file = block.GetFile();
    unsigned int count = 0;
    if (!file.Read(count) || count > RecordsLeft(block, kSampleBytes) ||
        !samples.SetSize(static_cast<int>(count), eLightGridSample())) {
        return false;
    }
    for (int i = 0; i < samples.GetSize(); ++i) {
        eLightGridSample& s = samples[i];
        unsigned short r = 0;
        unsigned short g = 0;
        unsigned short b = 0;
        if (!file.Read(s.m_pos[0]) || !file.Read(s.m_pos[1]) || !file.Read(s.m_pos[2]) || !file.Read(r) ||
            !file.Read(g) || !file.Read(b)) {
            return false;
        }
        s.m_nColor = static_cast<std::uint16_t>(((r & 0x1Fu) << 11) | ((g & 0x3Fu) << 5) | (b & 0x1Fu));
    }
    return true;
}

// Whether every search from the root stays inside both arrays and meets each node once: a child pair past
// the array, a leaf past the samples, or a node reached twice (a cycle would recurse without end, a shared
// subtree multiplies the work) makes the tree unusable.
bool IsSoundTree(const cArray<eLightGridNode>& nodes, const cArray<eLightGridSample>& samples)
{
    const int count = nodes.GetSize();
    if (count == 0) {
        return true;
    }
    // Each node is marked and pushed once, so the pending list never holds more than count entries.
    cArray<unsigned char> met;
    cArray<unsigned int> pending;
    if (!met.SetSize(count, 0) || !pending.SetSize(count, 0)) {
        return false;
    }
    const unsigned int sampleCount = static_cast<unsigned int>(samples.GetSize());
    int top = 0;
    pending[top++] = 0;
    met[0] = 1;
    while (top > 0) {
        const eLightGridNode node = nodes[static_cast<int>(pending[--top])];
        if (node.IsLeaf()) {
            const unsigned int n = node.GetSampleCount();
            if (n > 0 && (node.GetFirstSample() > sampleCount || n > sampleCount - node.GetFirstSample())) {
                return false;
            }
            continue;
        }
        const unsigned int child = node.GetChild();
        if (child + 1 >= static_cast<unsigned int>(count)) {
            return false;
        }
        for (unsigned int c = child; c <= child + 1; ++c) {
            if (met[static_cast<int>(c)] != 0) {
                return false;
            }
            met[static_cast<int>(c)] = 1;
            pending[top++] = c;
        }
    }
    return true;
}

} // namespace

bool eLightGrid::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 2);
    // Read aside and checked whole: a refused grid keeps what it had.
    cArray<eLightGridNode> nodes;
    cArray<eLightGridSample> samples;
    if (block.GetVersion() != 2 || !ReadNodes(block, nodes) || !ReadSamples(block, samples) ||
        !IsSoundTree(nodes, samples)) {
        block.Skip();
        return false;
    }
    m_nodes = nodes;
    m_samples = samples;
    const bool read = m_nodes.GetSize() == nodes.GetSize() && m_samples.GetSize() == samples.GetSize();
    const bool inside = block.Finish();
    return read && inside;
}

void eLightGrid::AssignCopy(const cBase* source)
{
    const eLightGrid* other = dcast<const eLightGrid*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    m_nodes = other->m_nodes;
    m_samples = other->m_samples;
}

void eLightGrid::Locate(unsigned int node, const mVec3& point, float* best, int* index) const
{
    if (node >= static_cast<unsigned int>(m_nodes.GetSize())) {
        return;
    }
    const eLightGridNode n = m_nodes[static_cast<int>(node)];
    if (n.IsLeaf()) {
        const int first = static_cast<int>(n.GetFirstSample());
        const int count = static_cast<int>(n.GetSampleCount());
        for (int k = 0; k < count; ++k) {
            const eLightGridSample& s = m_samples[first + k];
            const float dx = point.x - static_cast<float>(s.m_pos[0]) / 7.0f;
            const float dy = point.y - static_cast<float>(s.m_pos[1]) / 7.0f;
            const float dz = point.z - static_cast<float>(s.m_pos[2]) / 7.0f;
            const float d2 = dx * dx + dy * dy + dz * dz;
            // Strictly nearer only: of two samples at the same distance the first met keeps the index.
            if (d2 < *best) {
                *index = first + k;
                *best = d2;
            }
        }
        return;
    }
    const float delta = point[static_cast<int>(n.GetType())] - n.GetSplit();
    // The second child holds the half at or above the split, so a point on the plane searches it first.
    const unsigned int nearChild = delta < 0.0f ? n.GetChild() : n.GetChild() + 1;
    const unsigned int farChild = delta < 0.0f ? n.GetChild() + 1 : n.GetChild();
    Locate(nearChild, point, best, index);
    if (delta * delta < *best) {
        Locate(farChild, point, best, index);
    }
}

bool eLightGrid::GetColor(const mVec3& point, eColor* colour) const
{
    if (m_nodes.GetSize() == 0 || m_samples.GetSize() == 0) {
        return false;
    }
    float best = kSearchBound;
    int index = -1;
    Locate(0, point, &best, &index);
    if (index < 0) {
        return false;
    }
    *colour = ExpandColor(m_samples[index].m_nColor);
    return true;
}

eColor eLightGrid::ExpandColor(std::uint16_t rgb565)
{
    const std::uint32_t word = rgb565;
    const std::uint32_t red = (word >> 8) & 0xF8;
    const std::uint32_t green = (word >> 3) & 0xFC;
    const std::uint32_t blue = (word << 3) & 0xF8;
    return eColor(0xFF000000u | (red << 16) | (green << 8) | blue);
}
