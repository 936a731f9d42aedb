/*
 * Reads a binary space partition tree and uses it to tell whether points and shapes lie in front
 * of its surfaces or behind them. Each node splits space by a plane, and each side leads to
 * another node or to a leaf. Loading checks the links first, because the walks follow them without
 * guarding against loops. The shape test sends the whole shape down the tree and, when asked for a
 * surface, then casts segments through it to find the topmost boundary. An empty tree counts as
 * all front.
 */
#include "engine/world/geometry/eBspTree.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemAllocator.h"
#include "engine/collision/shapes/eShape.h"
#include "math/mBox.h"
#include "math/mOCS.h"

SNOW_DEFINE_TYPE(eBspTree, cBase, 602)

namespace {

constexpr int kAddressableNodes = 254;
constexpr float kSampleReach = 2048.0f;
constexpr float kFarthest = 3.4028235e38f;

// Whether the file still holds count records of size bytes before the block ends.
bool Fits(const cReadBlock& block, unsigned int count, unsigned int size)
{
    const unsigned int position = block.GetFile().GetCurrentPos();
    // Past the end the subtraction below would wrap to a huge unsigned number, so only an empty
    // list fits.
    if (position > block.GetEnd()) {
        return count == 0;
    }
    // Dividing avoids the overflow of count * size: 0x10000000 records of 16 bytes would wrap to 0
    // in 32 bits and seem to fit.
    return count <= (block.GetEnd() - position) / size;
}

// Walks from the root with its own stack and accepts the tree only if each reached node has a
// valid plane and is linked once. Nodes that are never reached are not checked.
bool WellFormed(const cArray<eBspNode>& nodes, int planeCount)
{
    const int count = nodes.GetSize();
    if (count == 0) {
        return true;
    }
    // Children must lie below this limit: with 300 nodes, a link to node 254 or above is refused.
    // It also bounds the walk, since a node is marked as it is pushed and so takes a stack place
    // only once.
    const int limit = count < kAddressableNodes ? count : kAddressableNodes;
    bool reached[kAddressableNodes] = {};
    int stack[kAddressableNodes];
    int depth = 0;
    stack[depth++] = 0;
    // Marking the root from the start makes any link back to it fail.
    reached[0] = true;
    while (depth > 0) {
        const eBspNode& node = nodes[stack[--depth]];
        if (node.plane >= planeCount) {
            return false;
        }
        const int children[2] = {node.front, node.back};
        const int leaves[2] = {eBspTree::kFrontLeaf, eBspTree::kBackLeaf};
        for (int side = 0; side < 2; ++side) {
            const int child = children[side];
            if (child == leaves[side]) {
                continue;
            }
            // Out of range, the other side's leaf, or a node reached before (a loop or a shared subtree,
            // which the recursive walks would visit over and over).
            if (child >= limit || reached[child]) {
                return false;
            }
            reached[child] = true;
            stack[depth++] = child;
        }
    }
    return true;
}

bool ReadPlane(cFile& file, mPlane* plane)
{
    float v[4];
    for (float& f : v) {
        if (!file.Read(f)) {
            return false;
        }
    }
    plane->Set(v[0], v[1], v[2], v[3]);
    return true;
}

} // namespace

// The back child comes before the front one in the file.
bool eBspNode::Read(cReadBlock& block)
{
    return block.Read(plane) && block.Read(back) && block.Read(front);
}

eBspTree::eBspTree(cBase* owner) : cBase(owner), m_pPlatformData(nullptr) {}

eBspTree::~eBspTree()
{
    PlatformFree();
}

// Both lists are read into locals, so data that fails to read or is malformed leaves the current
// tree as it was. The caller has to skip the rest of the block on failure.
bool eBspTree::ReadLists(cReadBlock& block)
{
    cFile& file = block.GetFile();
    cArray<eBspNode> nodes;
    cArray<mPlane> planes;
    unsigned int count = 0;
    // The count is compared with the bytes left before anything is allocated, so a wild count
    // cannot ask for a huge list. A node takes three bytes, one for each field.
    if (!file.Read(count) || !Fits(block, count, 3) || !nodes.SetSize(static_cast<int>(count), eBspNode())) {
        return false;
    }
    for (int i = 0; i < nodes.GetSize(); ++i) {
        if (!nodes[i].Read(block)) {
            return false;
        }
    }
    // A plane takes 16 bytes: four floats.
    if (!file.Read(count) || !Fits(block, count, 16) ||
        !planes.SetSize(static_cast<int>(count), mPlane(0.0f, 0.0f, 1.0f, 0.0f))) {
        return false;
    }
    for (int i = 0; i < planes.GetSize(); ++i) {
        if (!ReadPlane(file, &planes[i])) {
            return false;
        }
    }
    // The walks trust the tree: one from data that they could not finish is refused whole.
    if (!WellFormed(nodes, planes.GetSize())) {
        return false;
    }
    m_nodes = nodes;
    m_planes = planes;
    if (m_nodes.GetSize() != nodes.GetSize() || m_planes.GetSize() != planes.GetSize()) {
        // Out of memory: an empty tree is still one the walks can take.
        m_nodes.RemoveAll();
        m_planes.RemoveAll();
        return false;
    }
    return true;
}

bool eBspTree::Read(cFile& file, cMemPool* pool)
{
    {
        // The inner scope closes this block before PlatformRead opens the next one on the same
        // file.
        cReadBlock block(file, 1);
        if (block.GetVersion() != 1 || !ReadLists(block)) {
            block.Skip();
            return false;
        }
    }
    return PlatformRead(file, pool);
}

bool eBspTree::ReadOld(cReadBlock& block)
{
    return ReadLists(block);
}

// Steps over the platform block without using its contents, and succeeds whether or not there is
// one.
bool eBspTree::PlatformRead(cFile& file, cMemPool* pool)
{
    const cMemBlockSuspend suspend(pool);
    const unsigned int start = file.GetCurrentPos();
    bool none = false;
    {
        cReadBlock block(file, 1);
        none = block.GetVersion() == 0;
        if (!none) {
            block.Skip();
        }
    }
    // Version 0 stands for no block at all: the next reader starts where it would have begun.
    if (none) {
        file.SetCurrentPos(start);
    }
    return true;
}

void eBspTree::PlatformFree()
{
    m_pPlatformData = nullptr;
}

void eBspTree::AssignCopy(const cBase* source)
{
    if (const eBspTree* other = dcast<const eBspTree*>(source)) {
        m_planes = other->m_planes;
        m_nodes = other->m_nodes;
    }
}

unsigned char eBspTree::GetLeaf(const mVec3& p) const
{
    if (m_nodes.GetSize() == 0) {
        return kFrontLeaf;
    }
    int node = 0;
    for (;;) {
        const eBspNode& n = m_nodes[node];
        // A point exactly on a plane counts as in front, so a point on a boundary surface is not
        // behind it.
        if (m_planes[n.plane].Distance(p) >= 0.0f) {
            if (n.front == kFrontLeaf) {
                return kFrontLeaf;
            }
            node = n.front;
        } else {
            if (n.back == kBackLeaf) {
                return kBackLeaf;
            }
            node = n.back;
        }
    }
}

// Finds which kinds of leaf the shape reaches. The flags are only ever set, so the caller must
// clear them before the first call.
void eBspTree::Contains(int node, const eShape* shape, const mOCS& frame, bool* back, bool* front) const
{
    if (m_nodes.GetSize() == 0) {
        *front = true;
        return;
    }
    if (node < 0 || node >= m_nodes.GetSize()) {
        return;
    }
    const eBspNode& n = m_nodes[node];
    const mPlane& plane = m_planes[n.plane];
    float min = 0.0f;
    float max = 0.0f;
    // The shape's extent along the plane normal is compared with the plane's distance. An extent
    // of 2 to 5 against distance 3 goes down both sides; against distance 2 it only touches the
    // plane and goes to the front alone.
    shape->GetProjectedMinMax(plane.normal, frame, &min, &max);
    const float d = plane.GetD();
    const bool wholeFront = min >= d && max >= d;
    const bool wholeBack = !wholeFront && min <= d && max <= d;
    if (!wholeBack) {
        if (n.front == kFrontLeaf) {
            *front = true;
        } else {
            Contains(n.front, shape, frame, back, front);
        }
    }
    if (!wholeFront) {
        if (n.back == kBackLeaf) {
            *back = true;
        } else {
            Contains(n.back, shape, frame, back, front);
        }
    }
}

// Returns 0 when the shape reaches only front leaves, 1 when it reaches both kinds and 2 when it
// reaches only back leaves. When a surface is wanted, a result of 1 or 2 stands only if a boundary
// is found as well; otherwise it becomes 0.
int eBspTree::Contains(const mOCS& hullFrame, const eShape* shape, const mOCS& shapeFrame, mPlane* surface) const
{
    mOCS local;
    // Brings the shape's frame into the hull's, where the planes are defined.
    static_cast<mBasis&>(local).XformInv(shapeFrame, hullFrame);
    local.origin.XformInv(shapeFrame.origin, hullFrame);
    bool back = false;
    bool front = false;
    Contains(0, shape, local, &back, &front);
    const int result = front ? (back ? 1 : 0) : 2;
    if (surface == nullptr || result == 0) {
        return result;
    }

    // Look down through the shape from high above for the highest boundary into the back leaf.
    mBox box;
    shape->GetAABB(&box, mOCS::Identity());
    const mVec3 e(box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z);
    const float samples[5][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}, {0.0f, -1.0f}};
    // The world's up in the hull's frame.
    const mVec3 up(hullFrame.right.z, hullFrame.forward.z, hullFrame.up.z);
    // The shape's own origin is tried first, then points to either side along its x and y. The
    // first sample that hits decides the surface.
    for (const auto& s : samples) {
        mVec3 world;
        mVec3 offset(e.x * s[0], e.y * s[1], 0.0f);
        offset.w = 0.0f;
        world.Xform(offset, shapeFrame);
        mVec3 p;
        p.XformInv(world, hullFrame);
        mVec3 top = p;
        top.AddScaled(up, kSampleReach);
        mVec3 bottom = p;
        bottom.AddScaled(up, -kSampleReach);
        bool hit = false;
        float best = kFarthest;
        mPlane plane(0.0f, 0.0f, 1.0f, 0.0f);
        // The top end is also the reference point, so the nearest crossing is the highest. The
        // ends lie on no plane, hence -1, and can never be taken as boundaries themselves.
        Intersect(0, top, top, bottom, -1, -1, &hit, &best, &plane);
        if (hit) {
            mVec3 normal;
            // Takes the plane from the hull's frame to the world: the normal is rotated and the
            // distance grows by the origin's share along it. A level plane at 10 in a hull raised
            // by 5 ends up at 15.
            normal.XformVec(plane.normal, hullFrame);
            surface->Set(normal.x, normal.y, normal.z, plane.GetD() + normal.Dot(hullFrame.origin));
            return result;
        }
    }
    return 0;
}

// Cuts the segment at each plane it crosses and follows the pieces down. planeA and planeB name
// the plane on which each end was cut, or -1 for an original end, so that a piece ending in a back
// leaf knows its boundaries. The caller must start hit as false and bestDist2 at a very large
// value.
void eBspTree::Intersect(int node, const mVec3& ref, const mVec3& a, const mVec3& b, int planeA, int planeB, bool* hit,
                         float* bestDist2, mPlane* plane) const
{
    if (node < 0 || node >= m_nodes.GetSize()) {
        return;
    }
    const int planeCount = m_planes.GetSize();
    auto candidate = [&](const mVec3& p, int index) {
        if (index < 0 || index >= planeCount) {
            return;
        }
        mVec3 d;
        d.Sub(p, ref);
        const float dist2 = d.Dot(d);
        // Squared distances order the same way as distances and save the root. On a tie the
        // earlier candidate stays.
        if (dist2 < *bestDist2) {
            *bestDist2 = dist2;
            *plane = m_planes[index];
            *hit = true;
        }
    };
    const eBspNode& n = m_nodes[node];
    const mPlane& P = m_planes[n.plane];
    const float da = P.Distance(a);
    const float db = P.Distance(b);
    // A piece lying in the plane itself passes this test first and so counts as in front. A front
    // leaf holds no boundary, so the walk just ends there.
    if (da >= 0.0f && db >= 0.0f) {
        if (n.front != kFrontLeaf) {
            Intersect(n.front, ref, a, b, planeA, planeB, hit, bestDist2, plane);
        }
        return;
    }
    if (da <= 0.0f && db <= 0.0f) {
        if (n.back == kBackLeaf) {
            candidate(a, planeA);
            candidate(b, planeB);
        } else {
            Intersect(n.back, ref, a, b, planeA, planeB, hit, bestDist2, plane);
        }
        return;
    }
    // The segment crosses the plane at c, which lies on it.
    mVec3 ab;
    ab.Sub(b, a);
    mVec3 c = a;
    // The ends are strictly on opposite sides here, so the divisor is never zero: da = 3 and db =
    // -1 put c three quarters of the way from a to b.
    c.AddScaled(ab, da / (da - db));
    const int planeC = n.plane;
    if (n.front != kFrontLeaf) {
        // A positive da means a is the end in front, so the front child gets a to c and the back
        // child c to b; otherwise they swap.
        if (da > 0.0f) {
            Intersect(n.front, ref, a, c, planeA, planeC, hit, bestDist2, plane);
        } else {
            Intersect(n.front, ref, c, b, planeC, planeB, hit, bestDist2, plane);
        }
    }
    if (n.back != kBackLeaf) {
        if (da > 0.0f) {
            Intersect(n.back, ref, c, b, planeC, planeB, hit, bestDist2, plane);
        } else {
            Intersect(n.back, ref, a, c, planeA, planeC, hit, bestDist2, plane);
        }
    } else {
        candidate(c, planeC);
    }
}

// Writes nothing, so the caller's variables keep the values they had before the call.
void eBspTree::GetHullData(int*, mVec3**, unsigned short**, unsigned int*) const {}

void eBspTree::SetHullData(int, const mVec3*, int, const unsigned short*, unsigned int) {}

// Applies the same test as loading to the lists as they stand now, for a tree whose public lists
// were filled in some other way.
bool eBspTree::IsWellFormed() const
{
    return WellFormed(m_nodes, m_planes.GetSize());
}
