// The dynamic AABB tree: the allocator's order, where bodies go (the volume rule, splitting, the split axis),
// collapsing and removing nodes, sorting a ring, the exhausted node pool, and an oracle that checks box queries
// through the tree against a scan of every box while bodies are inserted, moved, removed and collapsed.

#include "engine/physics/bodies/eBroadphase.h"
#include "engine/physics/bodies/eDynamicAABBTree.h"
#include "engine/physics/bodies/eRigidBodyState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

using Node = eDynamicAABBTreeNode<eRigidBodyState>;
using Allocator = eDynamicAABBTreeAllocator<eRigidBodyState>;
using Tree = eDynamicAABBTree<eRigidBodyState>;

mBox Box(float x0, float y0, float z0, float x1, float y1, float z1)
{
    return mBox(mVec3(x0, y0, z0), mVec3(x1, y1, z1));
}

// A box of half size h about (x, y, z).
mBox Cube(float x, float y, float z, float h = 0.5f)
{
    return Box(x - h, y - h, z - h, x + h, y + h, z + h);
}

bool Disjoint(const mBox& a, const mBox& b)
{
    return a.min.x > b.max.x || b.min.x > a.max.x || a.min.y > b.max.y || b.min.y > a.max.y || a.min.z > b.max.z ||
           b.min.z > a.max.z;
}

bool Contains(const mBox& outer, const mBox& inner)
{
    return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.min.z <= inner.min.z &&
           outer.max.x >= inner.max.x && outer.max.y >= inner.max.y && outer.max.z >= inner.max.z;
}

// The bodies of a node's ring in ring order.
std::vector<eRigidBodyState*> Ring(const Node* node)
{
    std::vector<eRigidBodyState*> bodies;
    if (eRigidBodyState* first = node->GetFirstObject()) {
        eRigidBodyState* body = first;
        do {
            bodies.push_back(body);
            body = body->m_pNextInNode;
        } while (body != first && bodies.size() < 100000);
    }
    return bodies;
}

// A tree over an allocator in a pool, and bodies with boxes.
class TreeTest : public ::testing::Test
{
protected:
    void Make(int nodes, int bodies)
    {
        m_allocator = new (&m_pool) Allocator(nodes);
        ASSERT_NE(m_allocator, nullptr);
        m_tree.m_pAllocator = m_allocator;
        m_bodies.reset(new eRigidBodyState[bodies]);
        m_nBodies = bodies;
    }

    void TearDown() override { delete m_allocator; }

    // Body i with box, put into the tree.
    eRigidBodyState* Add(int i, const mBox& box)
    {
        eRigidBodyState* body = &m_bodies[i];
        body->m_bounds = box;
        m_tree.AddObject(body, true);
        return body;
    }

    // The bodies whose boxes meet q, found as the broadphase walks the tree: balancing each node it passes,
    // skipping nodes whose extents q does not meet, children pushed 0, 1, 2.
    std::set<eRigidBodyState*> Query(const mBox& q, bool balance = true)
    {
        std::set<eRigidBodyState*> found;
        if (m_tree.GetRoot() == nullptr) {
            return found;
        }
        std::vector<std::pair<Node*, bool>> stack{{m_tree.GetRoot(), false}};
        while (!stack.empty()) {
            auto [node, inside] = stack.back();
            stack.pop_back();
            if (!inside) {
                if (balance) {
                    node->Balance(m_allocator);
                }
                mBox extents;
                node->GetExtents(&extents);
                if (Disjoint(q, extents)) {
                    continue;
                }
                inside = Contains(q, extents);
            }
            for (eRigidBodyState* body : Ring(node)) {
                if (!Disjoint(q, body->m_bounds)) {
                    found.insert(body);
                }
            }
            for (int i = 0; i < node->GetChildCount(); ++i) {
                if (Node* child = node->GetChild(i)) {
                    stack.push_back({child, inside});
                }
            }
        }
        return found;
    }

    // The tree's own walk with a stack of capacity nodes (every node when negative): the bodies in the order it
    // hands them out.
    std::vector<eRigidBodyState*> TreeQuery(const mBox& q, int capacity = -1)
    {
        std::vector<Node*> stack(capacity < 0 ? m_allocator->GetNodeCount() + 1 : capacity);
        std::vector<eRigidBodyState*> found;
        m_tree.Query(q, stack.data(), static_cast<int>(stack.size()),
                     [&found](eRigidBodyState* body) { found.push_back(body); });
        return found;
    }

    std::set<eRigidBodyState*> Scan(const mBox& q) const
    {
        std::set<eRigidBodyState*> found;
        for (int i = 0; i < m_nBodies; ++i) {
            eRigidBodyState* body = &m_bodies[i];
            if (body->m_pTreeNode != nullptr && !Disjoint(q, body->m_bounds)) {
                found.insert(body);
            }
        }
        return found;
    }

    // Checks the tree's structure: rings and counts, each body in the tree in exactly one ring, parents, no empty
    // node but the root, valid extents holding every body below them, every node either in the tree or free.
    // Returns the bodies of the subtree.
    void Check(bool allowEmpty = false)
    {
        int inTree = 0;
        for (int i = 0; i < m_nBodies; ++i) {
            if (m_bodies[i].m_pTreeNode != nullptr) {
                ++inTree;
            } else {
                EXPECT_EQ(m_bodies[i].m_pNextInNode, nullptr);
                EXPECT_EQ(m_bodies[i].m_pPrevInNode, nullptr);
            }
        }
        std::set<eRigidBodyState*> seen;
        int nodes = 0;
        if (Node* root = m_tree.GetRoot()) {
            EXPECT_EQ(root->GetParent(), nullptr);
            CheckNode(root, &seen, &nodes, allowEmpty);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), inTree);
        EXPECT_EQ(nodes + m_allocator->GetFreeCount(), m_allocator->GetNodeCount());
    }

    std::vector<eRigidBodyState*> CheckNode(Node* node, std::set<eRigidBodyState*>* seen, int* nodes, bool allowEmpty)
    {
        ++*nodes;
        EXPECT_TRUE(m_allocator->Owns(node));
        std::vector<eRigidBodyState*> bodies = Ring(node);
        EXPECT_EQ(node->GetObjectCount(), static_cast<int>(bodies.size()));
        for (eRigidBodyState* body : bodies) {
            EXPECT_EQ(body->m_pTreeNode, node);
            EXPECT_EQ(body->m_pNextInNode->m_pPrevInNode, body);
            EXPECT_TRUE(seen->insert(body).second) << "a body in two rings";
        }
        if (!allowEmpty && node->GetParent() != nullptr) {
            EXPECT_TRUE(node->HasObjects() || node->CountChildren() > 0) << "an empty node below the root";
        }
        std::vector<eRigidBodyState*> below = bodies;
        for (int i = 0; i < node->GetChildCount(); ++i) {
            if (Node* child = node->GetChild(i)) {
                EXPECT_EQ(child->GetParent(), node);
                EXPECT_TRUE(node->IsSplit()) << "children under an unsplit node";
                std::vector<eRigidBodyState*> sub = CheckNode(child, seen, nodes, allowEmpty);
                below.insert(below.end(), sub.begin(), sub.end());
            }
        }
        if (node->HasValidExtents()) {
            for (const eRigidBodyState* body : below) {
                EXPECT_TRUE(Contains(node->m_extents, body->m_bounds)) << "valid extents miss a body below";
            }
        }
        return below;
    }

    cDynamicMemPool m_pool{"TreeTest", 0x200000, 0};
    Allocator* m_allocator = nullptr;
    Tree m_tree;
    std::unique_ptr<eRigidBodyState[]> m_bodies;
    int m_nBodies = 0;
};

TEST_F(TreeTest, AllocatorHandsOutTheLastNodeFirstAndRunsDry)
{
    Make(3, 0);
    ASSERT_EQ(m_allocator->GetNodeCount(), 3);
    EXPECT_EQ(m_allocator->GetFreeCount(), 3);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(m_allocator->m_pNodes), &m_pool);
    Node* nodes = &(*m_allocator->m_pNodes)[0];
    Node* a = m_allocator->AllocNode(nullptr);
    EXPECT_EQ(a, &nodes[2]);
    Node* b = m_allocator->AllocNode(a);
    EXPECT_EQ(b, &nodes[1]);
    EXPECT_EQ(b->GetParent(), a);
    EXPECT_FALSE(b->IsSplit());
    EXPECT_FALSE(b->HasValidExtents());
    EXPECT_EQ(m_allocator->AllocNode(nullptr), &nodes[0]);
    EXPECT_EQ(m_allocator->AllocNode(nullptr), nullptr);
    EXPECT_EQ(m_allocator->GetFreeCount(), 0);
    // A freed node is the next one out, reset.
    b->m_bSplit = 1;
    m_allocator->FreeNode(b);
    EXPECT_EQ(m_allocator->GetFreeCount(), 1);
    EXPECT_EQ(b->GetParent(), nullptr);
    EXPECT_TRUE(b->m_extents.IsEmpty());
    EXPECT_EQ(m_allocator->AllocNode(nullptr), b);
    EXPECT_FALSE(b->IsSplit());
}

TEST_F(TreeTest, NodesSplitAtFourBodiesWhenBalanced)
{
    for (const int count : {3, 4, 5}) {
        SCOPED_TRACE(count);
        Make(16, count);
        for (int i = 0; i < count; ++i) {
            Add(i, Cube(10.0f * static_cast<float>(i), 0.0f, 0.0f));
        }
        Node* root = m_tree.GetRoot();
        // Bodies only ever go into a node; splitting waits for a balance.
        EXPECT_FALSE(root->IsSplit());
        EXPECT_EQ(root->GetObjectCount(), count);
        EXPECT_EQ(root->NeedsSplit(), count >= 4);
        root->Balance(m_allocator);
        EXPECT_EQ(root->IsSplit(), count >= 4);
        if (count >= 4) {
            // Split at the mean centre across x: the bodies go below, above and (the middle one of five) across
            // the plane; none stays.
            EXPECT_EQ(root->m_nSplitAxis, 0);
            EXPECT_FLOAT_EQ(root->m_splitPoint.x, 5.0f * static_cast<float>(count - 1));
            EXPECT_EQ(root->GetObjectCount(), 0);
            ASSERT_NE(root->GetChild(Node::kBelow), nullptr);
            ASSERT_NE(root->GetChild(Node::kAbove), nullptr);
            EXPECT_EQ(root->GetChild(Node::kStraddling) != nullptr, count == 5);
            EXPECT_TRUE(root->GetChild(Node::kBelow)->HasValidExtents());
            EXPECT_EQ(m_bodies[0].m_pTreeNode, root->GetChild(Node::kBelow));
            EXPECT_EQ(m_bodies[count - 1].m_pTreeNode, root->GetChild(Node::kAbove));
        }
        Check();
        for (int i = 0; i < count; ++i) {
            m_tree.RemoveObject(&m_bodies[i], true);
        }
        Check();
        delete m_allocator;
        m_allocator = nullptr;
        m_tree = Tree();
    }
}

TEST_F(TreeTest, ABoxOverAnEighthOfTheExtentsStaysInTheSplitNode)
{
    Make(16, 6);
    // Extents: 21 x 1 x 1, so an eighth is 2.625.
    Add(0, Cube(-10.0f, 0.0f, 0.0f));
    Add(1, Cube(-9.0f, 0.0f, 0.0f));
    Add(2, Cube(9.0f, 0.0f, 0.0f));
    Add(3, Cube(10.0f, 0.0f, 0.0f));
    Node* root = m_tree.GetRoot();
    root->Balance(m_allocator);
    ASSERT_TRUE(root->IsSplit());
    ASSERT_EQ(root->m_nSplitAxis, 0);
    // Just over an eighth stays; exactly an eighth goes into the straddling child.
    eRigidBodyState* big = Add(4, Box(-1.32f, -0.5f, -0.5f, 1.32f, 0.5f, 0.5f));
    eRigidBodyState* eighth = Add(5, Box(-1.3125f, -0.5f, -0.5f, 1.3125f, 0.5f, 0.5f));
    EXPECT_EQ(big->m_pTreeNode, root);
    EXPECT_EQ(eighth->m_pTreeNode, root->GetChild(Node::kStraddling));
    EXPECT_EQ(root->WhichChild(big->m_bounds), -1);
    EXPECT_EQ(root->WhichChild(eighth->m_bounds), Node::kStraddling);
    EXPECT_EQ(root->WhichChild(Cube(-10.0f, 0.0f, 0.0f)), Node::kBelow);
    EXPECT_EQ(root->WhichChild(Cube(10.0f, 0.0f, 0.0f)), Node::kAbove);
    // Touching the plane counts as straddling.
    EXPECT_EQ(root->WhichChild(Box(-1.0f, 0.0f, 0.0f, 0.0f, 0.1f, 0.1f)), Node::kStraddling);
    Check();
}

TEST_F(TreeTest, ASplitWithEverythingOnOneSideMakesNoChild)
{
    Make(16, 4);
    for (int i = 0; i < 4; ++i) {
        Add(i, Cube(0.0f, 0.0f, static_cast<float>(i) * 0.1f));
    }
    Node* root = m_tree.GetRoot();
    root->Balance(m_allocator);
    // Every box straddles the plane through the mean centre.
    EXPECT_TRUE(root->IsSplit());
    EXPECT_EQ(root->CountChildren(), 0);
    EXPECT_EQ(root->GetObjectCount(), 4);
    EXPECT_EQ(m_allocator->GetFreeCount(), 15);
    // The ring keeps its order.
    const std::vector<eRigidBodyState*> ring = Ring(root);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(ring[i], &m_bodies[i]);
    }
    Check();
}

TEST_F(TreeTest, TheSplitAxisIsTheLongestAndTiesGoToTheLaterAxis)
{
    const struct
    {
        float sx, sy, sz;
        int axis;
    } cases[] = {
        {4.0f, 2.0f, 2.0f, 0}, {2.0f, 4.0f, 2.0f, 1}, {2.0f, 2.0f, 4.0f, 2}, {4.0f, 4.0f, 2.0f, 1},
        {4.0f, 2.0f, 4.0f, 2}, {2.0f, 4.0f, 4.0f, 2}, {4.0f, 4.0f, 4.0f, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sx << " " << c.sy << " " << c.sz);
        Make(16, 4);
        // Four points spanning the extents.
        Add(0, Box(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
        Add(1, Box(c.sx, c.sy, c.sz, c.sx, c.sy, c.sz));
        Add(2, Box(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
        Add(3, Box(c.sx, c.sy, c.sz, c.sx, c.sy, c.sz));
        m_tree.GetRoot()->Balance(m_allocator);
        EXPECT_EQ(m_tree.GetRoot()->m_nSplitAxis, c.axis);
        for (int i = 0; i < 4; ++i) {
            m_tree.RemoveObject(&m_bodies[i], true);
        }
        delete m_allocator;
        m_allocator = nullptr;
        m_tree = Tree();
    }
}

TEST_F(TreeTest, CheckEmptyRemovesEmptyNodesAndCollapsesSingleChildren)
{
    Make(8, 3);
    Node* root = m_allocator->AllocNode(nullptr);
    m_tree.m_pRoot = root;
    Node* middle = root->GetOrAllocChild(Node::kAbove, m_allocator);
    Node* leaf = middle->GetOrAllocChild(Node::kBelow, m_allocator);
    root->m_bSplit = 1;
    middle->m_bSplit = 1;
    m_bodies[0].m_bounds = Cube(5.0f, 0.0f, 0.0f, 2.0f);
    m_bodies[1].m_bounds = Cube(4.0f, 0.0f, 0.0f);
    m_bodies[2].m_bounds = Cube(6.0f, 0.0f, 0.0f);
    middle->InsertObject(&m_bodies[0]);
    middle->InsertObject(&m_bodies[1]);
    leaf->InsertObject(&m_bodies[2]);
    root->UpdateExtents();
    ASSERT_EQ(m_allocator->GetFreeCount(), 5);

    // A root with one child and no parent stays as it is.
    root->CheckEmpty(m_allocator);
    EXPECT_EQ(root->GetChild(Node::kAbove), middle);

    // The middle node, with one child, collapses: its bodies join the root, the leaf takes its slot.
    middle->CheckEmpty(m_allocator);
    EXPECT_EQ(root->GetChild(Node::kAbove), leaf);
    EXPECT_EQ(leaf->GetParent(), root);
    EXPECT_EQ(m_bodies[0].m_pTreeNode, root);
    EXPECT_EQ(m_bodies[1].m_pTreeNode, root);
    EXPECT_EQ(root->GetObjectCount(), 2);
    EXPECT_FALSE(root->HasValidExtents());
    EXPECT_EQ(m_allocator->GetFreeCount(), 6);
    Check();

    // The leaf, left empty, leaves its parent; the root, left without children, unsplits.
    m_tree.RemoveObject(&m_bodies[2], true);
    EXPECT_EQ(root->CountChildren(), 0);
    EXPECT_FALSE(root->IsSplit());
    EXPECT_EQ(m_allocator->GetFreeCount(), 7);
    // An empty root only unsplits.
    root->m_bSplit = 1;
    m_tree.RemoveObject(&m_bodies[0], true);
    m_tree.RemoveObject(&m_bodies[1], true);
    EXPECT_EQ(m_tree.GetRoot(), root);
    EXPECT_FALSE(root->IsSplit());
    EXPECT_EQ(m_allocator->GetFreeCount(), 7);
    Check();
}

TEST_F(TreeTest, AnExhaustedNodePoolEndsTheDescentWhereItIs)
{
    // One node: the root. Bodies that belong in a child stay in the root.
    Make(1, 8);
    for (int i = 0; i < 4; ++i) {
        Add(i, Cube(10.0f * static_cast<float>(i), 0.0f, 0.0f));
    }
    Node* root = m_tree.GetRoot();
    root->Balance(m_allocator);
    EXPECT_TRUE(root->IsSplit());
    EXPECT_EQ(root->CountChildren(), 0);
    EXPECT_EQ(root->GetObjectCount(), 4);
    EXPECT_EQ(root->GetOrAllocChild(Node::kBelow, m_allocator), root);
    for (int i = 4; i < 8; ++i) {
        EXPECT_EQ(Add(i, Cube(-20.0f - static_cast<float>(i), 0.0f, 0.0f))->m_pTreeNode, root);
    }
    m_bodies[0].m_bounds = Cube(35.0f, 0.0f, 0.0f);
    root->UpdateObject(&m_bodies[0], m_allocator);
    EXPECT_EQ(m_bodies[0].m_pTreeNode, root);
    EXPECT_EQ(Query(Cube(35.0f, 0.0f, 0.0f)), std::set<eRigidBodyState*>{&m_bodies[0]});
    Check();

    // Without any node no body enters the tree.
    delete m_allocator;
    m_tree = Tree();
    Make(0, 1);
    Add(0, Cube(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_tree.GetRoot(), nullptr);
    EXPECT_EQ(m_bodies[0].m_pTreeNode, nullptr);
}

TEST_F(TreeTest, UpdatingABodyKeepsItWhereItFitsAndMovesItWhereItDoesNot)
{
    Make(16, 5);
    for (int i = 0; i < 4; ++i) {
        Add(i, Cube(10.0f * static_cast<float>(i), 0.0f, 0.0f));
    }
    Node* root = m_tree.GetRoot();
    root->Balance(m_allocator);
    Node* below = root->GetChild(Node::kBelow);
    Node* above = root->GetChild(Node::kAbove);
    ASSERT_EQ(m_bodies[0].m_pTreeNode, below);
    // A small move inside the node's side of the plane stays in the node, and its extents grow with it.
    m_bodies[0].m_bounds = Cube(-1.0f, 0.0f, 0.0f);
    below->UpdateObject(&m_bodies[0], m_allocator);
    EXPECT_EQ(m_bodies[0].m_pTreeNode, below);
    mBox extents;
    below->GetExtents(&extents);
    EXPECT_TRUE(Contains(extents, m_bodies[0].m_bounds));
    // A move across the plane goes to the other side.
    m_bodies[0].m_bounds = Cube(40.0f, 0.0f, 0.0f);
    below->UpdateObject(&m_bodies[0], m_allocator);
    EXPECT_EQ(m_bodies[0].m_pTreeNode, above);
    Check();
    // A node whose extents equal the body's new box exactly is left alone.
    Node* node = m_bodies[1].m_pTreeNode;
    mBox before;
    node->GetExtents(&before);
    m_bodies[1].m_bounds = before;
    node->UpdateObject(&m_bodies[1], m_allocator);
    EXPECT_EQ(m_bodies[1].m_pTreeNode, node);
    EXPECT_TRUE(node->HasValidExtents());
    Check();
}

TEST_F(TreeTest, SortingARingOrdersByPositionAndPutsTheLaterRunFirstOnTies)
{
    Make(4, 6);
    // Equal positions: each merge takes the second run's body first.
    Node* root = m_allocator->AllocNode(nullptr);
    for (int i = 0; i < 3; ++i) {
        m_bodies[i].m_localToWorld.origin.Set(1.0f, 2.0f, 3.0f);
        root->InsertObject(&m_bodies[i]);
    }
    root->SortObjects(eBroadphaseCompareBodies());
    std::vector<eRigidBodyState*> ring = Ring(root);
    EXPECT_EQ(ring, (std::vector<eRigidBodyState*>{&m_bodies[2], &m_bodies[1], &m_bodies[0]}));
    EXPECT_EQ(root->GetFirstObject()->m_pPrevInNode, &m_bodies[0]);
    EXPECT_EQ(m_bodies[1].m_pPrevInNode, &m_bodies[2]);
    for (int i = 0; i < 3; ++i) {
        root->RemoveObject(&m_bodies[i], m_allocator, false);
    }

    // x first, then y, then z.
    const float positions[6][3] = {{1, 5, 5}, {0, 9, 9}, {1, 4, 9}, {1, 4, 2}, {-3, 0, 0}, {1, 4, 2}};
    for (int i = 0; i < 6; ++i) {
        m_bodies[i].m_localToWorld.origin.Set(positions[i][0], positions[i][1], positions[i][2]);
        root->InsertObject(&m_bodies[i]);
    }
    root->SortObjects(eBroadphaseCompareBodies());
    ring = Ring(root);
    EXPECT_EQ(ring, (std::vector<eRigidBodyState*>{&m_bodies[4], &m_bodies[1], &m_bodies[5], &m_bodies[3], &m_bodies[2],
                                                   &m_bodies[0]}));
    EXPECT_EQ(root->GetObjectCount(), 6);
    for (eRigidBodyState* body : ring) {
        EXPECT_EQ(body->m_pNextInNode->m_pPrevInNode, body);
    }
    for (int i = 0; i < 6; ++i) {
        root->RemoveObject(&m_bodies[i], m_allocator, false);
    }
    m_allocator->FreeNode(root);
}

TEST_F(TreeTest, CollapsingMovesEveryBodyIntoTheRootAndFreesEveryOtherNode)
{
    Make(64, 40);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> where(-50.0f, 50.0f);
    for (int i = 0; i < 40; ++i) {
        Add(i, Cube(where(random), where(random), where(random)));
    }
    Query(Box(-100, -100, -100, 100, 100, 100));
    Node* root = m_tree.GetRoot();
    ASSERT_GT(root->CountChildren(), 0);
    m_tree.MoveToRoot(root);
    EXPECT_EQ(root->GetObjectCount(), 40);
    Check(true);
    m_tree.RemoveAllChildren(root);
    EXPECT_EQ(root->CountChildren(), 0);
    EXPECT_FALSE(root->IsSplit());
    EXPECT_EQ(m_allocator->GetFreeCount(), 63);
    Check();
    EXPECT_EQ(Query(Box(-100, -100, -100, 100, 100, 100)).size(), 40u);
}

TEST_F(TreeTest, TheTreeWalkTouchesBoxesAndLeavesOutWhatItsStackCannotHold)
{
    Make(16, 6);
    // The walk balances the root: two small bodies go below its split, two above, the large one stays.
    eRigidBodyState* big = Add(0, Box(0, 0, 0, 10, 10, 10));
    eRigidBodyState* low1 = Add(1, Cube(1, 1, 1));
    eRigidBodyState* low2 = Add(2, Cube(2, 1, 1));
    Add(3, Cube(8, 1, 9));
    Add(4, Cube(9, 1, 9));
    const mBox all = Box(-1, -1, -1, 11, 11, 11);
    EXPECT_EQ(TreeQuery(all).size(), 5u);
    ASSERT_EQ(m_tree.GetRoot()->CountChildren(), 2);
    ASSERT_EQ(Ring(m_tree.GetRoot()), std::vector<eRigidBodyState*>{big});
    // Touching faces count; a box just apart finds nothing.
    EXPECT_EQ(TreeQuery(Box(9.5f, 0.5f, 8.5f, 12, 1, 9)).size(), 2u);
    EXPECT_TRUE(TreeQuery(Box(10.5f, 0, 0, 12, 12, 12)).empty());
    // A stack of one holds one pending node: the root, then its first child only.
    EXPECT_EQ(TreeQuery(all, 1), (std::vector<eRigidBodyState*>{big, low1, low2}));
    EXPECT_TRUE(TreeQuery(all, 0).empty());
}

// Random boxes inserted, moved by small and large steps, removed and collapsed; after every step a random box
// query through the tree finds exactly what a scan of every box finds, and the structure holds. The small node
// pool runs dry and exercises the exhausted descent.
TEST_F(TreeTest, OracleQueriesAgreeWithAScanOfEveryBox)
{
    for (const int nodes : {4000, 120}) {
        SCOPED_TRACE(nodes);
        constexpr int kBodies = 1000;
        Make(nodes, kBodies);
        std::mt19937 random(static_cast<unsigned int>(nodes));
        std::uniform_real_distribution<float> where(-100.0f, 100.0f);
        std::uniform_real_distribution<float> size(0.05f, 4.0f);
        std::uniform_real_distribution<float> nudge(-0.5f, 0.5f);
        std::uniform_int_distribution<int> pick(0, kBodies - 1);
        std::uniform_int_distribution<int> op(0, 99);
        auto randomBox = [&](float scale) {
            const float x = where(random);
            const float y = where(random);
            const float z = where(random) * 0.2f;
            return Box(x, y, z, x + size(random) * scale, y + size(random) * scale, z + size(random) * scale);
        };
        for (int i = 0; i < kBodies; ++i) {
            Add(i, randomBox(i % 50 == 0 ? 20.0f : 1.0f));
        }
        int failures = 0;
        int mostUsed = 0;
        for (int step = 0; step < 3000 && failures == 0; ++step) {
            const int o = op(random);
            eRigidBodyState* body = &m_bodies[pick(random)];
            if (o < 50) {
                if (Node* node = body->m_pTreeNode) {
                    mBox b = body->m_bounds;
                    const float dx = nudge(random);
                    const float dy = nudge(random);
                    b.min.x += dx;
                    b.max.x += dx;
                    b.min.y += dy;
                    b.max.y += dy;
                    body->m_bounds = b;
                    node->UpdateObject(body, m_allocator);
                }
            } else if (o < 70) {
                if (Node* node = body->m_pTreeNode) {
                    body->m_bounds = randomBox(1.0f);
                    node->UpdateObject(body, m_allocator);
                }
            } else if (o < 85) {
                m_tree.RemoveObject(body, true);
            } else if (o < 99) {
                if (body->m_pTreeNode == nullptr) {
                    body->m_bounds = randomBox(o < 90 ? 10.0f : 1.0f);
                    m_tree.AddObject(body, true);
                }
            } else if (Node* root = m_tree.GetRoot()) {
                m_tree.MoveToRoot(root);
                m_tree.RemoveAllChildren(root);
                root->SortObjects(eBroadphaseCompareBodies());
            }
            mostUsed = std::max(mostUsed, m_allocator->GetNodeCount() - m_allocator->GetFreeCount());
            const mBox q = randomBox(8.0f);
            const std::set<eRigidBodyState*> scanned = Scan(q);
            if (Query(q) != scanned) {
                ADD_FAILURE() << "query and scan differ at step " << step;
                ++failures;
            }
            // The tree's walk hands out each body it finds once.
            const std::vector<eRigidBodyState*> walked = TreeQuery(q);
            if (walked.size() != scanned.size() ||
                std::set<eRigidBodyState*>(walked.begin(), walked.end()) != scanned) {
                ADD_FAILURE() << "the tree's walk and the scan differ at step " << step;
                ++failures;
            }
            if (step % 50 == 0) {
                const bool failedBefore = ::testing::Test::HasFailure();
                Check();
                failures += !failedBefore && ::testing::Test::HasFailure() ? 1 : 0;
            }
        }
        Check();
        // The queries split the tree deep; only the small pool ran dry.
        EXPECT_GT(mostUsed, 100);
        EXPECT_EQ(mostUsed == nodes, nodes < 1000);
        // A query over everything finds every body in the tree.
        EXPECT_EQ(Query(Box(-1000, -1000, -1000, 1000, 1000, 1000)), Scan(Box(-1000, -1000, -1000, 1000, 1000, 1000)));
        for (int i = 0; i < kBodies; ++i) {
            m_tree.RemoveObject(&m_bodies[i], true);
        }
        EXPECT_EQ(m_allocator->GetFreeCount(), nodes - 1);
        delete m_allocator;
        m_allocator = nullptr;
        m_tree = Tree();
    }
}

} // namespace
