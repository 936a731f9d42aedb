/*
 * Loads one level of detail's box tree, proves that it can be walked, and releases a mesh's
 * drawing buffers. Read only checks counts against the block's size; how nodes, boxes and display
 * lists refer to each other is left to IsSound, which has to accept a level before culling walks
 * it. IsSound repeats the stack walk of eStaticModel::CullLOD, so a change to one walk needs the
 * same change in the other.
 */
#include "engine/world/static/eStaticMeshVis.h"

#include "core/files/cReadBlock.h"
#include "engine/render/video/eGraphicsData.h"

#include <climits>
#include <vector>

namespace {

// Whether count entries of size bytes still fit in the block.
bool Fits(cReadBlock& block, unsigned int count, unsigned int size)
{
    const unsigned int position = block.GetFile().GetCurrentPos();
    // Past the end, the unsigned subtraction below would wrap to a huge remainder and let every
    // count through.
    if (position > block.GetEnd()) {
        return false;
    }
    // The product needs 64 bits: 0x40000000 entries of 4 bytes would wrap to 0 in 32 bits and seem
    // to fit.
    return static_cast<unsigned long long>(count) * size <= block.GetEnd() - position;
}

bool ReadBox(cReadBlock& block, mBox& box)
{
    box = mBox(mVec3(), mVec3());
    return block.Read(box.min.x) && block.Read(box.min.y) && block.Read(box.min.z) && block.Read(box.max.x) &&
           block.Read(box.max.y) && block.Read(box.max.z);
}

} // namespace

bool eStaticMeshVisLOD::Read(cReadBlock& block, unsigned int meshVersion)
{
    unsigned int first = 0;
    unsigned int count = 0;
    unsigned int firstList = 0;
    // Three words and the node count, at least.
    if (!Fits(block, 1, 16) || !block.Read(first) || !block.Read(count) || !block.Read(firstList)) {
        return false;
    }
    m_nFirstValue = first;
    m_nListCount = static_cast<int>(count);
    m_nFirstList = static_cast<int>(firstList);
    unsigned int nodes = 0;
    if (!block.Read(nodes)) {
        return false;
    }
    const bool separate = meshVersion >= 6;
    // A node is two 16-bit words, 4 bytes; the interleaved layout adds six floats of box, making
    // 28. Checking before SetSize keeps a bad count from causing a huge allocation, and a count
    // that fits is small enough for the cast to int.
    if (!Fits(block, nodes, separate ? 4u : 28u) || !m_nodes.SetSize(static_cast<int>(nodes), eStaticMeshVisNode())) {
        return false;
    }
    if (!separate && !m_boxes.SetSize(static_cast<int>(nodes), mBox(mVec3(), mVec3()))) {
        return false;
    }
    for (int i = 0; i < m_nodes.GetSize(); ++i) {
        if (!block.Read(m_nodes[i].m_nFirstList) || !block.Read(m_nodes[i].m_nChildWord)) {
            return false;
        }
        if (!separate && !ReadBox(block, m_boxes[i])) {
            return false;
        }
    }
    if (!separate) {
        return true;
    }
    // The separate box array has its own count, which may differ from the node count; IsSound
    // later refuses fewer boxes than nodes.
    unsigned int boxes = 0;
    if (!block.Read(boxes) || !Fits(block, boxes, 24u) ||
        !m_boxes.SetSize(static_cast<int>(boxes), mBox(mVec3(), mVec3()))) {
        return false;
    }
    for (int i = 0; i < m_boxes.GetSize(); ++i) {
        if (!ReadBox(block, m_boxes[i])) {
            return false;
        }
    }
    return true;
}

bool eStaticMeshVisLOD::IsSound(int listCount) const
{
    // Without drawing data only the range's own words bound it: its end must still be an int.
    const long long end = static_cast<long long>(m_nFirstList) + m_nListCount;
    if (m_nListCount < 0 || m_nFirstList < 0 || end > INT_MAX || (listCount >= 0 && end > listCount)) {
        return false;
    }
    const int n = m_nodes.GetSize();
    if (m_boxes.GetSize() < n) {
        return false;
    }
    if (n == 0) {
        return true;
    }
    // The culling walk, with every box passing: the most entries it can ever hold at once.
    std::vector<unsigned char> seen(static_cast<std::size_t>(n), 0);
    int stack[kMaxPending];
    int pending = 0;
    stack[pending++] = 0;
    while (pending > 0) {
        const int index = stack[--pending];
        // A second arrival means a cycle or a shared child. Refusing it also bounds the loop to n
        // visits.
        if (seen[static_cast<std::size_t>(index)] != 0) {
            return false;
        }
        seen[static_cast<std::size_t>(index)] = 1;
        const eStaticMeshVisNode& node = m_nodes[index];
        // Only the start of the run is checked. With first list 10 and 5 lists, 14 passes and 15
        // fails.
        if (node.m_nFirstList != eStaticMeshVisNode::kNoList &&
            (node.m_nFirstList < m_nFirstList || node.m_nFirstList >= m_nFirstList + m_nListCount)) {
            return false;
        }
        const int children = node.GetChildCount();
        if (children == 0) {
            continue;
        }
        // Children are consecutive, so first child 5 with three children needs n of at least 8. A
        // chain of three-child nodes leaves 3, 5, 7 and so on pending; the sixteenth such node
        // would need 30 + 3 entries and is refused.
        if (node.GetFirstChild() + children > n || pending + children > kMaxPending) {
            return false;
        }
        for (int c = 0; c < children; ++c) {
            stack[pending++] = node.GetFirstChild() + c;
        }
    }
    return true;
}

eStaticMeshVisData::~eStaticMeshVisData()
{
    if (m_pLists != nullptr) {
        // The list bytes go first, because their pointers are stored in the array freed after the
        // loop.
        for (int i = 0; i < m_nListCount; ++i) {
            eGraphicsData::Free(m_pLists[i].m_pData);
        }
        eGraphicsData::Free(m_pLists);
    }
    eGraphicsData::Free(m_pPositions);
    eGraphicsData::Free(m_pTexCoords);
}
