#include "engine/world/scene/eRoomAABBTree.h"

#include "core/files/cReadBlock.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eVolume.h"
#include "engine/world/scene/eWorld.h"
#include "math/mFrustum.h"

namespace {

// Rooms name child trees whose rooms may name further trees; data that nests deeper than this (or names
// a room inside its own tree) answers no room instead of recursing without end.
constexpr int kMaxNesting = 16;

bool InBox(const mBox& box, const mVec3& p)
{
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y && p.z >= box.min.z &&
           p.z <= box.max.z;
}

// A fixed stack of node indices; a checked tree never fills it.
class NodeStack
{
public:
    explicit NodeStack(int root) { m_nodes[m_nCount++] = root; }
    bool IsEmpty() const { return m_nCount == 0; }
    int Pop() { return m_nodes[--m_nCount]; }
    // Pushes both children of an interior node: the second is then examined first.
    void PushChildren(const eRoomTreeNode& node)
    {
        if (m_nCount + 2 <= eRoomAABBTree::kStackSize) {
            m_nodes[m_nCount++] = node.GetFirstChild();
            m_nodes[m_nCount++] = node.GetFirstChild() + 1;
        }
    }

private:
    int m_nodes[eRoomAABBTree::kStackSize];
    int m_nCount = 0;
};

// Walks the tree from the root: enter(node) gives a mask, 0 passing the node by; every room of an entered
// leaf that resolves goes to visit(room, index, mask), which ends the walk by returning true.
template <class Enter, class Visit>
void WalkRooms(const cArray<eRoomTreeNode>& nodes, const cArray<cHandleT<eRoom>>& rooms, Enter enter, Visit visit)
{
    NodeStack stack(0);
    while (!stack.IsEmpty()) {
        const eRoomTreeNode& node = nodes[stack.Pop()];
        const unsigned int mask = enter(node);
        if (mask == 0) {
            continue;
        }
        if (node.IsInterior()) {
            stack.PushChildren(node);
            continue;
        }
        for (int i = node.a; i < node.a + node.b; ++i) {
            const eRoom* room = rooms[i].Get();
            if (room != nullptr && visit(*room, i, mask)) {
                return;
            }
        }
    }
}

} // namespace

bool eRoomTreeNode::Read(cReadBlock& block)
{
    float v[6];
    if (!block.Read(a) || !block.Read(b)) {
        return false;
    }
    for (float& f : v) {
        if (!block.Read(f)) {
            return false;
        }
    }
    box.min.Set(v[0], v[1], v[2]);
    box.max.Set(v[3], v[4], v[5]);
    return true;
}

eRoomAABBTree& eRoomAABBTree::operator=(const eRoomAABBTree& other)
{
    m_nodes = other.m_nodes;
    m_rooms = other.m_rooms;
    return *this;
}

bool eRoomAABBTree::Read(cReadBlock& block)
{
    // A count larger than the block can hold is damage; cArray refuses it before allocating.
    if (!m_nodes.Read(block) || !m_rooms.Read(block) || !IsWellFormed()) {
        RemoveAll();
        return false;
    }
    return true;
}

void eRoomAABBTree::RemoveAll()
{
    m_nodes.RemoveAll();
    m_rooms.RemoveAll();
}

bool eRoomAABBTree::IsWellFormed() const
{
    const int count = m_nodes.GetSize();
    if (count == 0) {
        return true;
    }
    // Each node reached once from the root (no loops, no shared subtrees whose walks would multiply), at a
    // depth the fixed stack holds, with children and room ranges inside the arrays.
    cArray<unsigned char> reached;
    if (!reached.SetSize(count, 0)) {
        return false;
    }
    int stack[kStackSize];
    int depth[kStackSize];
    int top = 0;
    stack[top] = 0;
    depth[top++] = 0;
    reached[0] = 1;
    while (top > 0) {
        --top;
        const eRoomTreeNode& node = m_nodes[stack[top]];
        const int level = depth[top];
        if (!node.IsInterior()) {
            if (static_cast<int>(node.a) + static_cast<int>(node.b) > m_rooms.GetSize()) {
                return false;
            }
            continue;
        }
        const int first = node.GetFirstChild();
        // The walk holds one pending sibling per level above plus the two children.
        if (first + 1 >= count || level + 1 >= kStackSize || top + 2 > kStackSize) {
            return false;
        }
        for (int child = first; child <= first + 1; ++child) {
            if (reached[child] != 0) {
                return false;
            }
            reached[child] = 1;
            stack[top] = child;
            depth[top++] = level + 1;
        }
    }
    return true;
}

cHandleT<eRoom> eRoomAABBTree::Contains(const mVec3& p) const
{
    return Contains(p, 0);
}

cHandleT<eRoom> eRoomAABBTree::Contains(const mVec3& p, int nesting, const eWorld* world) const
{
    if (m_nodes.GetSize() == 0 || nesting > kMaxNesting) {
        return cHandleT<eRoom>();
    }
    cHandleT<eRoom> found;
    WalkRooms(
        m_nodes, m_rooms, [&p](const eRoomTreeNode& node) { return InBox(node.box, p) ? 1u : 0u; },
        [&](const eRoom& room, int i, unsigned int) {
            if (world != nullptr && !room.IsPartOf(world)) {
                return false;
            }
            if (room.HasChildren()) {
                const cHandleT<eRoom> child = room.m_childTree.Contains(p, nesting + 1, world);
                if (child.Get() != nullptr) {
                    found = child;
                    return true;
                }
            }
            if (room.ContainsPoint(p)) {
                found = m_rooms[i];
                return true;
            }
            return false;
        });
    return found;
}

void eRoomAABBTree::Cull(unsigned int id, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins,
                         int overrideCount, const cHandleT<eMaterial>* overrides, float opacity) const
{
    if (m_nodes.GetSize() == 0) {
        return;
    }
    WalkRooms(
        m_nodes, m_rooms, [&frustum](const eRoomTreeNode& node) { return frustum.Clip(node.box, mFrustum::kMaskRoot); },
        [&](const eRoom& room, int, unsigned int mask) {
            if (mask == mFrustum::kMaskAllInside || frustum.Clip(room.m_bounds, mask) != 0) {
                room.Cull(id, camera, frustum, bins, overrideCount, overrides, opacity);
            }
            return false;
        });
}

void eRoomAABBTree::QueryVolumes(unsigned int id, eVolumeQuery* query, const cBase* querier) const
{
    if (m_nodes.GetSize() == 0) {
        return;
    }
    const mVec3& c = query->m_bounds.center;
    const float r = query->m_bounds.GetRadius();
    const auto reaches = [&c, r](const eRoomTreeNode& node) {
        const mBox& box = node.box;
        if (box.IsEmpty()) {
            return 0u;
        }
        float d2 = 0.0f;
        for (int axis = 0; axis < 3; ++axis) {
            const float v = c[axis];
            if (v < box.min[axis]) {
                d2 += (box.min[axis] - v) * (box.min[axis] - v);
            } else if (v > box.max[axis]) {
                d2 += (v - box.max[axis]) * (v - box.max[axis]);
            }
        }
        return d2 > r * r ? 0u : 1u;
    };
    WalkRooms(m_nodes, m_rooms, reaches, [&](const eRoom& room, int, unsigned int) {
        eRoomVolumeLink::RoomRing::Walk walk(room.m_pVolumeLinks);
        while (eRoomVolumeLink* link = walk.Next()) {
            eWorld::QueryVolume(link->m_pObject, query, querier, id);
        }
        return false;
    });
}

void eRoomAABBTree::AddToWorld(eWorld* world, const eRoomSet* set) const
{
    for (int i = 0; i < m_rooms.GetSize(); ++i) {
        if (eRoom* room = m_rooms[i].Get()) {
            room->AddToWorld(world, set);
        }
    }
}

void eRoomAABBTree::RemoveFromWorld(eWorld* world) const
{
    for (int i = 0; i < m_rooms.GetSize(); ++i) {
        if (eRoom* room = m_rooms[i].Get()) {
            room->RemoveFromWorld(world);
        }
    }
}
