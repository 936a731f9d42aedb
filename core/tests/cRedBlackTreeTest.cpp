/*
 * Checks the red-black tree and the set built on it with three sources of nodes: storage inside
 * the tree, an array supplied by the caller, and memory pools. CheckTree walks a tree and tests
 * its links, order, count and colours, and long random runs compare the contents with std::set.
 * Other tests follow single nodes through the allocators, to show when values are destroyed, which
 * node is reused next and what happens when no storage is left. The counters in Counted and Shape
 * are static and shared, so a test resets them right before the step it measures.
 */
#include "core/memory/cFixedSizeAllocator.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cPtr.h"
#include "core/containers/cRedBlackTree.h"
#include "core/containers/cSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <random>
#include <set>
#include <vector>

namespace {

// A key with a payload that the ordering ignores.
struct Entry
{
    // Only the key takes part in the ordering, so two entries with equal keys and different
    // payloads count as the same element. This makes a replaced value distinguishable from a kept
    // one.
    int key;
    int payload;
    friend bool operator<(const Entry& a, const Entry& b) { return a.key < b.key; }
};

// Three floats and a spare word, ordered component by component.
struct Vec
{
    float x, y, z, w;
};

// Nodes live inside the tree object, so N is a hard limit and an insertion beyond it is refused.
template <typename T, int N>
using FixedTree = cRedBlackTree<T, cFixedSizeAllocator<cRedBlackTreeNode<T>, N>, T, cRedBlackTreeCompare>;
// Nodes live in an array owned by the caller, which therefore has to outlive the tree. A
// default-constructed allocator has no storage at all.
template <typename T>
using ArrayTree = cRedBlackTree<T, cFixedSizeAllocatorBase<cRedBlackTreeNode<T>>, T, cRedBlackTreeCompare>;
// The set is not told which pool to use: it takes nodes from the pool whose memory the set itself
// lies in, or from the main heap if there is none.
template <typename T> using PoolSet = cSet<T, cRedBlackTreeAllocator<cRedBlackTreeNode<T>>, T, cRedBlackTreeCompare>;

// Checks links, order and count; with colours, also the red-black rules. Returns the values in order.
template <typename Tree> std::vector<int> CheckTree(const Tree& tree, bool checkColours)
{
    using Node = typename Tree::Node;
    std::vector<int> values;
    const Node* root = tree.GetRoot();
    if (root == nullptr) {
        EXPECT_EQ(tree.GetCount(), 0);
        return values;
    }
    EXPECT_TRUE(root->IsRoot());
    if (checkColours) {
        EXPECT_FALSE(root->IsRed());
    }
    // Set by the first node found with a missing child; -1 means none has been met yet. Later
    // nodes of that kind must have the same number of black nodes on their path from the root.
    int blackHeight = -1;
    // Iterative in-order walk: a tree whose removals left it unbalanced may be deep.
    std::vector<std::pair<const Node*, int>> pending; // node, black nodes above it
    const Node* node = root;
    int blacks = 0;
    while (node != nullptr || !pending.empty()) {
        while (node != nullptr) {
            for (const Node* child : {node->GetLeftChild(), node->GetRightChild()}) {
                if (child != nullptr) {
                    EXPECT_EQ(child->GetParent(), node);
                    if (checkColours) {
                        EXPECT_FALSE(node->IsRed() && child->IsRed()) << "red node with a red child";
                    }
                }
            }
            // Black nodes from the root down to this node, itself included. With a black 2 above a
            // red 1 and a red 3, the count is 1 at each of the three nodes, so the heights agree.
            const int below = blacks + (node->IsRed() ? 0 : 1);
            if (checkColours && (node->GetLeftChild() == nullptr || node->GetRightChild() == nullptr)) {
                if (blackHeight < 0) {
                    blackHeight = below;
                }
                EXPECT_EQ(below, blackHeight) << "unequal black height";
            }
            // The count is stored with the node because the walk returns here only after the whole
            // left subtree, when the running count belongs to some deeper node.
            pending.emplace_back(node, below);
            node = node->GetLeftChild();
            blacks = below;
        }
        node = pending.back().first;
        // Restores the count at this node, so that its right subtree starts from the same number
        // as its left one did.
        blacks = pending.back().second;
        pending.pop_back();
        if (!values.empty()) {
            // The comparison is strict, so a key stored twice fails here as well as a key out of
            // order.
            EXPECT_LT(values.back(), node->m_value) << "order broken";
        }
        values.push_back(node->m_value);
        node = node->GetRightChild();
    }
    EXPECT_EQ(tree.GetCount(), static_cast<int>(values.size()));
    return values;
}

// Lists nodes children first, the order in which RemoveAll is expected to release them. The
// recursion goes as deep as the tree is high.
template <typename Node> void PostOrder(Node* node, std::vector<Node*>& out)
{
    if (node != nullptr) {
        PostOrder(node->GetLeftChild(), out);
        PostOrder(node->GetRightChild(), out);
        out.push_back(node);
    }
}

// Counts destructions, to show which values a set releases.
struct Counted
{
    // Counts temporaries and copies too, not just values in a set, so it has to be set to zero
    // after the insertions and before the step under test.
    static int s_destroyed;
    int key = 0;
    Counted() = default;
    explicit Counted(int k) : key(k) {}
    Counted(const Counted&) = default;
    Counted& operator=(const Counted&) = default;
    ~Counted() { ++s_destroyed; }
    friend bool operator<(const Counted& a, const Counted& b) { return a.key < b.key; }
};
int Counted::s_destroyed = 0;

// A polymorphic object owned through cPtr.
struct Shape
{
    static int s_deleted;
    virtual ~Shape() = default;
};
struct Box : Shape
{
    // Runs only if the object is deleted as a Box, which the virtual destructor in Shape makes
    // sure of when the pointer held is a Shape.
    ~Box() override { ++s_deleted; }
};
int Shape::s_deleted = 0;

} // namespace

// The specialisation has to stand before the first use of Compare with Vec; if the general
// template had already been instantiated for that type, the program would be ill-formed.
template <> int cRedBlackTreeCompare::Compare<Vec>(const Vec& a, const Vec& b)
{
    // Passing 3 leaves the fourth member out, so vectors that differ only in w compare as equal.
    return CompareComponents(&a.x, &b.x, 3);
}

// The smallest case that needs a rotation: 3 goes in as a red child of the red 2, which hangs to
// the right of 1. Rotating left lifts 2 to the top, where it turns black, with 1 and 3 red below
// it.
TEST(cRedBlackTree, InsertingOneTwoThreeMakesTwoTheBlackRoot)
{
    FixedTree<int, 8> tree;
    for (int v : {1, 2, 3}) {
        ASSERT_NE(tree.Insert(v, false, false), nullptr);
    }
    const auto* root = tree.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_value, 2);
    EXPECT_FALSE(root->IsRed());
    EXPECT_TRUE(root->IsRoot());
    ASSERT_NE(root->GetLeftChild(), nullptr);
    ASSERT_NE(root->GetRightChild(), nullptr);
    EXPECT_EQ(root->GetLeftChild()->m_value, 1);
    EXPECT_EQ(root->GetRightChild()->m_value, 3);
    EXPECT_TRUE(root->GetLeftChild()->IsRed());
    EXPECT_TRUE(root->GetRightChild()->IsRed());
    EXPECT_TRUE(root->GetLeftChild()->IsLeftChild());
    EXPECT_TRUE(root->GetRightChild()->IsRightChild());
    EXPECT_EQ(tree.GetCount(), 3);
}

TEST(cRedBlackTree, PresentKeyIsReplacedReturnedOrRefused)
{
    FixedTree<Entry, 8> tree;
    auto* node = tree.Insert(Entry{5, 1}, false, false);
    ASSERT_NE(node, nullptr);
    tree.Insert(Entry{3, 0}, false, false);

    // replace, returnExisting, expected result, payload afterwards
    struct Case
    {
        bool replace, returnExisting;
        bool returnsNode;
        int payload;
    };
    const Case cases[] = {
        {false, false, false, 1},
        {false, true, true, 1},
        {true, false, true, 2},
        {true, true, true, 2},
    };
    for (const Case& c : cases) {
        // Reset for each case, since a replacing case leaves 2 behind and the next case could not
        // tell an old replacement from its own.
        node->m_value.payload = 1;
        // Replacing takes precedence: with replace set, the node is returned whatever
        // returnExisting says. With both flags off, a present key gives null, the same answer as a
        // full allocator.
        auto* result = tree.Insert(Entry{5, 2}, c.replace, c.returnExisting);
        EXPECT_EQ(result, c.returnsNode ? node : nullptr) << c.replace << c.returnExisting;
        EXPECT_EQ(node->m_value.payload, c.payload) << c.replace << c.returnExisting;
        EXPECT_EQ(tree.GetCount(), 2);
    }
    // Refused and replacing insertions must not hold on to a node they took, so only the nodes of
    // the two keys are live.
    EXPECT_EQ(tree.GetAllocator().GetLive(), 2);
}

TEST(cRedBlackTree, VectorsOrderComponentByComponent)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Vec a, b;
        int expected;
    };
    const Case cases[] = {
        {{0, 0, 1, 0}, {0, 1, 0, 0}, -1},                                       // y decides before z
        {{0, 1, 0, 0}, {0, 0, 1, 0}, 1},       {{1, 2, 3, 0}, {1, 2, 3, 9}, 0}, // the spare word is not compared
        {{nan, 1, 0, 0}, {5, 2, 0, 0}, -1}, // an unordered component passes to the next
        {{nan, nan, nan, 0}, {1, 2, 3, 0}, 0}, {{-0.0f, 0, 0, 0}, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cRedBlackTreeCompare::Compare(c.a, c.b), c.expected);
    }

    FixedTree<Vec, 200> tree;
    auto it = tree.Add(Vec{0, 0, 1, 0});
    ASSERT_TRUE(it.IsValid());
    // Kept to show that Find later returns this very element and not an equal copy.
    const Vec* stored = &*it;
    EXPECT_EQ(static_cast<const void*>(stored), static_cast<const void*>(it.GetNode())); // the value leads the node
    ASSERT_TRUE(tree.Add(Vec{0, 1, 0, 0}).IsValid());
    // Differs from the first vector only in w, so it counts as present and Add returns an invalid
    // iterator.
    EXPECT_FALSE(tree.Add(Vec{0, 0, 1, 7}).IsValid());
    EXPECT_EQ(tree.GetCount(), 2);
    auto found = tree.Find(Vec{0, 0, 1, 0});
    ASSERT_TRUE(found.IsValid());
    EXPECT_EQ(&*found, stored);
    EXPECT_FALSE(tree.Find(Vec{1, 0, 0, 0}).IsValid());
    EXPECT_EQ(tree.GetRoot()->GetRightChild()->m_value.y, 1.0f); // the second vector is the greater
}

TEST(cRedBlackTree, RemovingTheRootKeepsAnOrderedTreeWithABlackRoot)
{
    FixedTree<int, 8> tree;
    for (int v : {1, 2, 3}) {
        tree.Insert(v, false, false);
    }
    // The root has two children here, the case in which another node has to be linked into its
    // place.
    tree.Remove(2);
    EXPECT_EQ(CheckTree(tree, true), (std::vector<int>{1, 3}));
    EXPECT_FALSE(tree.GetRoot()->IsRed());
    EXPECT_FALSE(tree.Find(2).IsValid());
    EXPECT_TRUE(tree.Find(1).IsValid());
    EXPECT_TRUE(tree.Find(3).IsValid());
    EXPECT_EQ(tree.GetAllocator().GetLive(), 2);

    tree.Remove(42); // absent: nothing happens
    EXPECT_EQ(tree.GetCount(), 2);
    tree.Remove(1);
    tree.Remove(3);
    EXPECT_EQ(tree.GetRoot(), nullptr);
    EXPECT_EQ(tree.GetCount(), 0);
}

TEST(cRedBlackTree, RemoveAllReleasesChildrenFirstAndNodesAreReusedLastFirst)
{
    // Lives until the end of the test, because the checks below depend on exactly which freed node
    // is handed out next.
    const MEMQuarantineOff exactLayout;
    constexpr int kNodes = 12;
    FixedTree<int, kNodes> tree;
    std::mt19937 rng(7);
    std::vector<int> keys(kNodes);
    for (int i = 0; i < kNodes; ++i) {
        keys[i] = i * 10;
    }
    std::shuffle(keys.begin(), keys.end(), rng);
    for (int k : keys) {
        ASSERT_NE(tree.Insert(k, false, false), nullptr);
    }
    EXPECT_EQ(tree.GetAllocator().GetUsed(), kNodes);

    std::vector<cRedBlackTreeNode<int>*> released;
    // Collected before RemoveAll, while the links are still valid. Afterwards the pointers are
    // compared only as addresses.
    PostOrder(tree.GetRoot(), released);
    tree.RemoveAll();
    EXPECT_EQ(tree.GetRoot(), nullptr);
    EXPECT_EQ(tree.GetCount(), 0);
    EXPECT_EQ(tree.GetAllocator().GetLive(), 0);
    // GetUsed counts the slots ever taken from the storage, while GetLive counts those now in a
    // tree. The first therefore stays at 12 when the second drops to 0.
    EXPECT_EQ(tree.GetAllocator().GetUsed(), kNodes); // only grows
    tree.RemoveAll();                                 // an empty tree stays empty

    // Storage is used up: new nodes come off the free list, last released first.
    for (int i = 0; i < kNodes; ++i) {
        auto* node = tree.Insert(1000 + i, false, false);
        // The free list works last in, first out: insertion 0 gets released[11], the old root, and
        // insertion 11 gets released[0], the node released first.
        ASSERT_EQ(node, released[kNodes - 1 - i]) << i;
        // This holds because the keys ascend: a new node is then the rightmost one, and repairs
        // turn its parent or grandparent but leave the node itself red. In other orders a rotation
        // can lift a new node and make it black.
        EXPECT_TRUE(node->IsRed() || node->IsRoot());
    }
    EXPECT_EQ(tree.GetAllocator().GetLive(), kNodes);
    CheckTree(tree, true);
}

TEST(cRedBlackTree, ExhaustedAllocatorRefusesInsertionsCleanly)
{
    FixedTree<int, 2> tree;
    ASSERT_NE(tree.Insert(1, false, false), nullptr);
    ASSERT_NE(tree.Insert(2, false, false), nullptr);
    EXPECT_EQ(tree.GetAllocator().GetLive(), 2);

    EXPECT_EQ(tree.Insert(3, false, false), nullptr);
    EXPECT_FALSE(tree.Add(0).IsValid());
    bool inserted = true;
    EXPECT_EQ(tree.InsertNode(4, false, false, &inserted), nullptr);
    // Preset to true above, so the check shows that a failed insertion writes the flag.
    EXPECT_FALSE(inserted);
    EXPECT_EQ(tree.GetCount(), 2);
    EXPECT_EQ(CheckTree(tree, true), (std::vector<int>{1, 2}));
    // No new node is needed for a key that is already there, so a full allocator does not matter.
    EXPECT_EQ(tree.Insert(2, false, true)->m_value, 2); // a present key still answers

    tree.Remove(1);
    EXPECT_NE(tree.Insert(3, false, false), nullptr); // the freed node serves again
    EXPECT_EQ(CheckTree(tree, true), (std::vector<int>{2, 3}));

    // An allocator with no storage at all refuses the first node.
    ArrayTree<int> empty{cFixedSizeAllocatorBase<cRedBlackTreeNode<int>>()};
    EXPECT_EQ(empty.Insert(1, false, false), nullptr);
    EXPECT_EQ(empty.GetRoot(), nullptr);
    EXPECT_EQ(empty.GetCount(), 0);
}

// Long random insert/find/remove sequences against std::set, on inline, owner-array and pool nodes.
TEST(cRedBlackTree, MatchesStdSetOnRandomSequences)
{
    // Half of the 600 possible keys. With five insertions to three removals in ten steps, an
    // unbounded set would settle near 375 keys (0.5 × 225/600 equals 0.3 × 375/600), so the
    // bounded trees do reach their limit.
    static constexpr int kCapacity = 300;
    // Declared outside the loop, so the tree of each later seed starts on nodes that an earlier,
    // destroyed tree has used.
    std::vector<cRedBlackTreeNode<int>> ownerArray(kCapacity);

    for (unsigned seed : {11u, 12u, 13u}) {
        std::mt19937 rng(seed);
        FixedTree<int, kCapacity> fixed;
        ArrayTree<int> array{cFixedSizeAllocatorBase<cRedBlackTreeNode<int>>(ownerArray.data(), kCapacity)};
        PoolSet<int> pooled;
        std::set<int> reference;

        for (int step = 0; step < 30000; ++step) {
            const int key = static_cast<int>(rng() % 600);
            const unsigned op = rng() % 10;
            if (op < 5) {
                const bool present = reference.count(key) != 0;
                // The reference has the same size as the trees at this point, so it can tell
                // beforehand whether the bounded ones still have a free node.
                const bool room = static_cast<int>(reference.size()) < kCapacity;
                auto* a = fixed.Insert(key, false, false);
                auto it = array.Add(key);
                // Asks for the existing node, so null would only mean a lack of memory, which is
                // not expected for this set.
                auto* c = pooled.Insert(key, false, true);
                ASSERT_EQ(a != nullptr, !present && room);
                ASSERT_EQ(it.IsValid(), !present && room);
                ASSERT_NE(c, nullptr);
                ASSERT_EQ(c->m_value, key);
                if (room) {
                    reference.insert(key);
                } else if (!present) {
                    pooled.Remove(key); // keep all three in step with the bounded ones
                }
            } else if (op < 8) {
                fixed.Remove(key);
                array.Remove(key);
                pooled.Remove(key);
                reference.erase(key);
            } else {
                const bool present = reference.count(key) != 0;
                ASSERT_EQ(fixed.Find(key).IsValid(), present);
                ASSERT_EQ(array.Find(key).IsValid(), present);
                ASSERT_EQ(pooled.Find(key).IsValid(), present);
                if (present) {
                    ASSERT_EQ(*fixed.Find(key), key);
                }
            }
            // Walking three whole trees at each step would be slow, so the full comparison runs
            // once per thousand steps; the results of single calls are checked as they happen.
            if (step % 1000 == 0) {
                const std::vector<int> expected(reference.begin(), reference.end());
                ASSERT_EQ(CheckTree(fixed, true), expected) << "seed " << seed << " step " << step;
                ASSERT_EQ(CheckTree(array, true), expected);
                ASSERT_EQ(CheckTree(pooled, true), expected);
            }
        }
        // A node leaked or released twice would make the live count drift away from the number of
        // keys.
        EXPECT_EQ(fixed.GetAllocator().GetLive(), static_cast<int>(reference.size()));
        EXPECT_EQ(array.GetAllocator().GetLive(), static_cast<int>(reference.size()));
        fixed.RemoveAll();
        EXPECT_EQ(fixed.GetAllocator().GetLive(), 0);
    }
}

// Insertions alone keep every red-black rule, whatever the order.
TEST(cRedBlackTree, InsertionsKeepTheRedBlackRules)
{
    std::vector<int> ascending(500), descending(500), shuffled(500);
    for (int i = 0; i < 500; ++i) {
        ascending[i] = i;
        descending[i] = 499 - i;
        shuffled[i] = i;
    }
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    // Ascending and descending keys keep loading one side of the tree, the case in which an
    // unbalanced tree would degrade into a list. The shuffled keys bring in the double rotations.
    for (const auto* keys : {&ascending, &descending, &shuffled}) {
        PoolSet<int> set;
        for (int k : *keys) {
            set.Insert(k, false, false);
        }
        const std::vector<int> values = CheckTree(set, true);
        ASSERT_EQ(values.size(), 500u);
        EXPECT_EQ(values.front(), 0);
        EXPECT_EQ(values.back(), 499);
    }
}

// Removals repair the colours too: after long churn every red-black rule holds and the depth stays
// logarithmic, whatever mix of insertions and removals came before.
TEST(cRedBlackTree, RemovalsKeepTheRedBlackRulesAndTheDepthBounded)
{
    PoolSet<int> set;
    std::set<int> reference;
    std::mt19937 rng(21);
    // Counts levels in nodes: a lone root gives 1, an empty tree 0. It keeps its own stack, so
    // even a badly unbalanced tree cannot exhaust the call stack.
    auto depth = [](const cRedBlackTreeNode<int>* root) {
        int deepest = 0;
        std::vector<std::pair<const cRedBlackTreeNode<int>*, int>> pending;
        if (root != nullptr) {
            pending.emplace_back(root, 1);
        }
        while (!pending.empty()) {
            const auto [node, level] = pending.back();
            pending.pop_back();
            deepest = std::max(deepest, level);
            for (const auto* child : {node->GetLeftChild(), node->GetRightChild()}) {
                if (child != nullptr) {
                    pending.emplace_back(child, level + 1);
                }
            }
        }
        return deepest;
    };
    // Phases: grow ascending, remove every other key, remove from the low end (which left the old
    // removal a long right spine), then random churn.
    for (int k = 0; k < 4000; ++k) {
        set.Insert(k, false, false);
        reference.insert(k);
    }
    // Nodes are relinked, never copied: a kept key stays in its node throughout.
    const auto* kept = set.Insert(99999, false, false);
    // The key lies above the 0 to 4999 used by the phases below, so none of their steps can remove
    // it and its node must survive them all.
    reference.insert(99999);
    for (int k = 0; k < 4000; k += 2) {
        set.Remove(k);
        reference.erase(k);
    }
    ASSERT_EQ(CheckTree(set, true), std::vector<int>(reference.begin(), reference.end()));
    // Together with the previous phase this leaves the odd keys from 3001 to 3999 and the kept
    // key, 501 in all.
    for (int k = 1; k < 3000; k += 2) {
        set.Remove(k);
        reference.erase(k);
    }
    ASSERT_EQ(CheckTree(set, true), std::vector<int>(reference.begin(), reference.end()));
    for (int step = 0; step < 60000; ++step) {
        // The range goes beyond the first 4000 keys, so the churn brings in new keys as well as
        // removed ones.
        const int key = static_cast<int>(rng() % 5000);
        if (rng() % 2 == 0) {
            set.Insert(key, false, false);
            reference.insert(key);
        } else {
            set.Remove(key);
            reference.erase(key);
        }
        if (step % 2000 == 0) {
            ASSERT_EQ(CheckTree(set, true), std::vector<int>(reference.begin(), reference.end())) << step;
            // A red-black tree of n nodes is at most 2 log2(n + 1) deep.
            const double bound = 2.0 * std::log2(static_cast<double>(reference.size()) + 1.0);
            // Equal chances of inserting and removing hold about half of the 5000 keys. For 2500
            // keys the bound is 2 × 11.29, so at most 22 levels, while a degenerate tree could
            // have thousands.
            ASSERT_LE(depth(set.GetRoot()), bound) << step;
        }
    }
    // Same address as at insertion: removals must move links between nodes and never a value from
    // one node to another, or pointers held by callers would end up at other elements.
    EXPECT_EQ(set.Find(99999).GetNode(), kept);
    EXPECT_EQ(kept->m_value, 99999);
    set.Remove(99999);
    reference.erase(99999);
    // Emptied by removals alone.
    for (int k : std::vector<int>(reference.begin(), reference.end())) {
        set.Remove(k);
        // A full check after each removal would take quadratic time, so only keys divisible by 97
        // trigger one.
        if (k % 97 == 0) {
            CheckTree(set, true);
        }
    }
    EXPECT_EQ(set.GetRoot(), nullptr);
    EXPECT_EQ(set.GetCount(), 0);
}

TEST(cSet, NodesComeFromThePoolHoldingTheSetAndGoWithIt)
{
    using Set = PoolSet<Counted>;
    cDynamicMemPool pool("SetPool", 0x4000, 0);
    cMemAllocator* allocator = pool.GetAllocator();
    const unsigned int before = allocator->GetUsedSize();

    // The set is placed in the pool by hand, since its own address is what decides where its nodes
    // come from.
    void* memory = allocator->Malloc(sizeof(Set), alignof(Set), nullptr, 0);
    ASSERT_NE(memory, nullptr);
    Set* set = ::new (memory) Set;
    // Measured after the set is constructed, so it includes the set's own memory but no nodes.
    const unsigned int empty = allocator->GetUsedSize();
    for (int k : {4, 2, 6, 1}) {
        auto* node = set->Insert(Counted(k), false, false);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(node), &pool);
    }
    EXPECT_GT(allocator->GetUsedSize(), empty);

    // The temporaries passed to Insert have been counted by now; from here on only the set's own
    // values are.
    Counted::s_destroyed = 0;
    // Ends the set without freeing its memory, as placement new requires. The pool can then be
    // measured with the nodes gone and the set's block still allocated.
    set->~Set();
    EXPECT_EQ(Counted::s_destroyed, 4); // every stored value, and only those
    EXPECT_EQ(allocator->GetUsedSize(), empty);
    allocator->Free(memory);
    EXPECT_EQ(allocator->GetUsedSize(), before);

    // A set that no pool holds takes its nodes from the main heap.
    PoolSet<int> local;
    auto* node = local.Insert(1, false, false);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(cMemPool::GetPoolFromPtr(node), nullptr);
}

TEST(cSet, RemovedNodesServeLaterInsertionsAndGoBackWithTheSet)
{
    using Set = PoolSet<Counted>;
    using Allocator = cRedBlackTreeAllocator<cRedBlackTreeNode<Counted>>;
    // Eight more than the allocator will keep as spares, so removing all of them shows both
    // outcomes: nodes kept for reuse and nodes given back to the pool.
    constexpr int kMany = Allocator::kMaxSpare + 8;
    cDynamicMemPool pool("SparePool", 0x8000, 0);
    cMemAllocator* allocator = pool.GetAllocator();
    void* memory = allocator->Malloc(sizeof(Set), alignof(Set), nullptr, 0);
    ASSERT_NE(memory, nullptr);
    Set* set = ::new (memory) Set;
    const unsigned int empty = allocator->GetUsedSize();
    for (int k = 0; k < kMany; ++k) {
        ASSERT_NE(set->Insert(Counted(k), false, false), nullptr);
    }
    const unsigned int full = allocator->GetUsedSize();

    // Removal destroys each value at once; the spares stay in the pool, the rest go back.
    std::vector<Counted> keys;
    for (int k = 0; k < kMany; ++k) {
        keys.emplace_back(k);
    }
    Counted::s_destroyed = 0;
    // Uses keys built before the counter was reset. A temporary Counted for each call would add
    // its own destruction to the count.
    for (const Counted& key : keys) {
        set->Remove(key);
    }
    EXPECT_EQ(Counted::s_destroyed, kMany);
    const unsigned int spare = allocator->GetUsedSize();
    // Between the two limits: above empty because spares are held back, below full because the
    // nodes beyond the spare limit were freed.
    EXPECT_GT(spare, empty);
    EXPECT_LT(spare, full);

    // Re-inserting takes the spares first: the pool grows only by the nodes it gave back.
    for (int k = 0; k < kMany; ++k) {
        auto* node = set->Insert(Counted(k), false, false);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(cMemPool::GetPoolFromPtr(node), &pool);
        EXPECT_EQ(node->m_value.key, k);
    }
    EXPECT_EQ(allocator->GetUsedSize(), full);
    EXPECT_EQ(set->GetCount(), kMany);

    set->~Set();
    // The set's destructor has to free its spares as well as the nodes in the tree; otherwise the
    // pool would not return to this level.
    EXPECT_EQ(allocator->GetUsedSize(), empty);
    allocator->Free(memory);
}

TEST(cSet, ExhaustedPoolRefusesInsertionsCleanly)
{
    using Set = PoolSet<int>;
    // 1024 bytes cannot hold 1000 nodes that each store an int and their links, so the loop below
    // is bound to meet a refusal.
    cDynamicMemPool pool("TinySetPool", 0x400, 0);
    void* memory = pool.GetAllocator()->Malloc(sizeof(Set), alignof(Set), nullptr, 0);
    ASSERT_NE(memory, nullptr);
    Set* set = ::new (memory) Set;
    int inserted = 0;
    for (int k = 0; k < 1000; ++k) {
        if (set->Insert(k, false, false) == nullptr) {
            break;
        }
        ++inserted;
    }
    ASSERT_LT(inserted, 1000);
    EXPECT_EQ(set->GetCount(), inserted);
    // Keys are inserted from 0 upwards, so the number of successes is also the key that was
    // refused. After 20 successes, for instance, 0 to 19 are present and 20 must not be found.
    EXPECT_FALSE(set->Find(inserted).IsValid());
    EXPECT_EQ(CheckTree(*set, true).size(), static_cast<std::size_t>(inserted));
    set->~Set();
    pool.GetAllocator()->Free(memory);
}

TEST(cSet, OwningValuesDeleteWhatTheyOwnWhenTheirNodeIsReleased)
{
    using Node = cRedBlackTreeNode<cPtr<Shape>>;
    Shape::s_deleted = 0;
    {
        // The debug-shape set: built and destroyed empty.
        cSet<cPtr<Shape>, cRedBlackTreeAllocator<Node>, cPtr<Shape>, cRedBlackTreeCompare> helpers;
        EXPECT_EQ(helpers.GetCount(), 0);
    }
    cRedBlackTreeAllocator<Node> allocator;
    // The allocator below lies in no pool, so the memory it is asked to release has to come from
    // the main heap.
    void* memory = cPoolNewMainHeap(sizeof(Node), alignof(Node));
    ASSERT_NE(memory, nullptr);
    Node* node = ::new (memory) Node();
    node->m_value = cPtr<Shape>(new Box);
    // Destroys the value along with the node, which deletes the Box; the test must not touch the
    // node after this.
    allocator.Delete(node);
    EXPECT_EQ(Shape::s_deleted, 1);

    cPtr<Shape> a(new Box);
    cPtr<Shape> b(std::move(a));
    EXPECT_EQ(a.Get(), nullptr);
    // Still 1: moving hands the Box over without deleting it, and the emptied source has nothing
    // left to delete.
    EXPECT_EQ(Shape::s_deleted, 1);
    // Assigning an empty pointer has to delete the Box held so far at once, not when b goes out of
    // scope.
    b = cPtr<Shape>();
    EXPECT_EQ(Shape::s_deleted, 2);
}
