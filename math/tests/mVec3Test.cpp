/*
 * Exercises the vector class: its arithmetic, its headings, its transforms by a frame, its use as
 * a tree key and the fourth float w that travels with x, y and z. Tagged puts a marker in w, so a
 * test can tell whether an operation wrote that word, while ExpectNear looks at x, y and z only.
 * Several tests run a table of lambdas or cases through one loop and print the entry that failed.
 * Each test builds its own values, so none depends on another having run.
 */
#include "math/mOCS.h"
#include "math/mVec2.h"
#include "math/mVec3.h"
#include "math/mVec4.h"
#include "core/memory/cFixedSizeAllocator.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// Exactly representable in binary (123 + 1/4), so w can be compared with EXPECT_EQ.
constexpr float kTag = 123.25f;

mVec3 Tagged(float x, float y, float z, float w = kTag)
{
    mVec3 v(x, y, z);
    v.w = w;
    return v;
}

// A tolerance of 0 demands equal values, though -0 still passes as 0.
void ExpectNear(const mVec3& v, float x, float y, float z, float tolerance = 1e-6f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

} // namespace

TEST(mVec3, NormalizeReturnsLengthAndKeepsZeroVector)
{
    mVec3 zero = Tagged(0.0f, 0.0f, 0.0f);
    // Dividing by a zero length would give NaN, which equals nothing, so the exact checks on the
    // components below would catch it.
    EXPECT_EQ(zero.Normalize(), 0.0f);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);

    mVec3 v = Tagged(3.0f, 0.0f, 4.0f);
    // sqrt(9 + 0 + 16) = 5, then 3/5 and 4/5.
    EXPECT_EQ(v.Normalize(), 5.0f);
    EXPECT_EQ(v.x, 0.6f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.8f);
    EXPECT_EQ(v.w, kTag);

    // A tiny but non-zero vector still normalises.
    mVec3 tiny = Tagged(1e-15f, 0.0f, 0.0f);
    // The squared length is about 1e-30, still well above the smallest normal float (about
    // 1.2e-38). An epsilon test on the squared length would wrongly treat this vector as zero.
    EXPECT_GT(tiny.Normalize(), 0.0f);
    EXPECT_NEAR(tiny.x, 1.0f, 1e-6f);
}

TEST(mVec3, CopiesCarryTheFourthWord)
{
    const mVec3 src = Tagged(1.0f, 2.0f, 3.0f, -7.5f);
    const mVec3 copied(src);
    // Starts with kTag in w, as does set below, so the -7.5 found later can only have come from
    // src.
    mVec3 assigned = Tagged(0.0f, 0.0f, 0.0f);
    assigned = src;
    mVec3 set = Tagged(0.0f, 0.0f, 0.0f);
    set.Set(src);
    // An initializer list needs one pointer type, hence the casts to const for the two mutable
    // vectors.
    for (const mVec3* v : {&copied, static_cast<const mVec3*>(&assigned), static_cast<const mVec3*>(&set)}) {
        EXPECT_EQ(v->x, 1.0f);
        EXPECT_EQ(v->y, 2.0f);
        EXPECT_EQ(v->z, 3.0f);
        EXPECT_EQ(v->w, -7.5f);
    }
}

TEST(mVec3, ArithmeticLeavesTheFourthWordAlone)
{
    // The operands carry 1, 2 and 3 in w and the frame's origin 4. None equals kTag, so an
    // operation that copies or combines a fourth word shows up.
    const mVec3 a = Tagged(1.0f, 2.0f, 3.0f, 1.0f);
    const mVec3 b = Tagged(4.0f, -5.0f, 6.0f, 2.0f);
    const mVec3 c = Tagged(0.0f, 3.0f, 1.0f, 3.0f);
    mOCS frame;
    frame.SetHPR(30.0f, 10.0f, 0.0f);
    frame.origin = Tagged(1.0f, 1.0f, 1.0f, 4.0f);

    const std::vector<std::pair<std::string, std::function<void(mVec3&)>>> ops = {
        {"Set", [](mVec3& v) { v.Set(9.0f, 8.0f, 7.0f); }},
        {"Sub", [&](mVec3& v) { v.Sub(a, b); }},
        {"Scale", [](mVec3& v) { v.Scale(2.0f); }},
        {"AddScaled1", [&](mVec3& v) { v.AddScaled(a, 2.0f); }},
        {"AddScaled2", [&](mVec3& v) { v.AddScaled(a, b, 2.0f); }},
        {"AddScaled3", [&](mVec3& v) { v.AddScaled(a, 2.0f, b, 3.0f); }},
        {"Cross", [&](mVec3& v) { v.Cross(a, b); }},
        {"Normalize", [](mVec3& v) { v.Normalize(); }},
        {"MakeNormal", [&](mVec3& v) { v.MakeNormal(a, b, c); }},
        {"SetH", [](mVec3& v) { v.SetH(30.0f); }},
        {"SetHP", [](mVec3& v) { v.SetHP(30.0f, 20.0f); }},
        {"Xform", [&](mVec3& v) { v.Xform(a, frame); }},
        {"XformVec", [&](mVec3& v) { v.XformVec(a, frame); }},
        {"XformInv", [&](mVec3& v) { v.XformInv(a, frame); }},
    };
    for (const auto& [name, op] : ops) {
        // A fresh vector for each operation, so that one result does not feed the next; it is not
        // zero, so Normalize has a length to work with.
        mVec3 v = Tagged(1.0f, -1.0f, 2.0f);
        op(v);
        EXPECT_EQ(v.w, kTag) << name;
    }
}

TEST(mVec3, AliasedDestinationsGiveTheSameResults)
{
    const mVec3 a = Tagged(1.5f, -2.0f, 3.25f);
    const mVec3 b = Tagged(-4.0f, 0.5f, 2.0f);
    mOCS frame;
    frame.SetHPR(40.0f, -20.0f, 75.0f);
    frame.origin = Tagged(3.0f, -1.0f, 2.0f);

    // Each operation with a separate destination, then with the destination as its first operand.
    const std::vector<std::pair<std::string, std::function<void(mVec3&, const mVec3&)>>> ops = {
        {"Sub", [&](mVec3& d, const mVec3& s) { d.Sub(s, b); }},
        {"AddScaled2", [&](mVec3& d, const mVec3& s) { d.AddScaled(s, b, 2.5f); }},
        {"AddScaled3", [&](mVec3& d, const mVec3& s) { d.AddScaled(s, 0.5f, b, 3.0f); }},
        {"Cross", [&](mVec3& d, const mVec3& s) { d.Cross(s, b); }},
        {"MakeNormal", [&](mVec3& d, const mVec3& s) { d.MakeNormal(s, b, mVec3(0.0f, 0.0f, 9.0f)); }},
        {"Xform", [&](mVec3& d, const mVec3& s) { d.Xform(s, frame); }},
        {"XformVec", [&](mVec3& d, const mVec3& s) { d.XformVec(s, frame); }},
        {"XformInv", [&](mVec3& d, const mVec3& s) { d.XformInv(s, frame); }},
    };
    for (const auto& [name, op] : ops) {
        mVec3 separate = Tagged(0.0f, 0.0f, 0.0f);
        op(separate, a);
        mVec3 aliased = a;
        // Destination and source are one object here. An operation that stored the new x before
        // reading the old one for y or z would differ from the separate run.
        op(aliased, aliased);
        EXPECT_EQ(aliased.x, separate.x) << name;
        EXPECT_EQ(aliased.y, separate.y) << name;
        EXPECT_EQ(aliased.z, separate.z) << name;
    }
    // Second operand aliased too.
    mVec3 v = a;
    // b - a = (-4 - 1.5, 0.5 + 2, 2 - 3.25). These values are exact in binary, so the tolerance
    // can be 0.
    v.Sub(b, v);
    ExpectNear(v, -5.5f, 2.5f, -1.25f, 0.0f);
    v = a;
    // b + 2a = (-4 + 3, 0.5 - 4, 2 + 6.5).
    v.AddScaled(b, v, 2.0f);
    ExpectNear(v, -1.0f, -3.5f, 8.5f, 0.0f);
}

TEST(mVec3, DotDistanceAndScaledSums)
{
    const mVec3 a(1.0f, 2.0f, 3.0f);
    const mVec3 b(4.0f, -5.0f, 6.0f);
    // 4 - 10 + 18 = 12.
    EXPECT_EQ(a.Dot(b), 12.0f);
    EXPECT_EQ(mVec3(1.0f, 2.0f, 3.0f).Distance(mVec3(4.0f, 6.0f, 3.0f)), 5.0f);

    mVec3 v = a;
    // The two-argument form adds to what v holds: (1 + 2, 2 - 2.5, 3 + 3).
    v.AddScaled(b, 0.5f);
    ExpectNear(v, 3.0f, -0.5f, 6.0f, 0.0f);
    // The four-argument form replaces v: 2a - b = (2 - 4, 4 + 5, 6 - 6), with nothing left of the
    // earlier value.
    v.AddScaled(a, 2.0f, b, -1.0f);
    ExpectNear(v, -2.0f, 9.0f, 0.0f, 0.0f);
    v.Scale(-0.5f);
    ExpectNear(v, 1.0f, -4.5f, 0.0f, 0.0f);
    EXPECT_EQ(a[0], 1.0f);
    EXPECT_EQ(a[1], 2.0f);
    EXPECT_EQ(a[2], 3.0f);
    v[2] = 8.0f;
    EXPECT_EQ(v.z, 8.0f);
}

TEST(mVec3, MakeNormalFacesTheCounterClockwiseSide)
{
    mVec3 n;
    // The edges (2, 0, 0) and (0, 3, 0) have the cross product (0, 0, 6), which scales to (0, 0,
    // 1). Swapping the last two corners, as below, flips the sign.
    n.MakeNormal(mVec3(0.0f, 0.0f, 0.0f), mVec3(2.0f, 0.0f, 0.0f), mVec3(0.0f, 3.0f, 0.0f));
    ExpectNear(n, 0.0f, 0.0f, 1.0f, 0.0f);
    n.MakeNormal(mVec3(0.0f, 0.0f, 0.0f), mVec3(0.0f, 3.0f, 0.0f), mVec3(2.0f, 0.0f, 0.0f));
    ExpectNear(n, 0.0f, 0.0f, -1.0f, 0.0f);
    // A degenerate triangle (collinear corners) gives the zero vector.
    n.MakeNormal(mVec3(0.0f, 0.0f, 0.0f), mVec3(1.0f, 1.0f, 1.0f), mVec3(2.0f, 2.0f, 2.0f));
    // The edges are parallel, so their cross product is zero and has no direction to normalise.
    ExpectNear(n, 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(mVec3, HeadingsRunFromPlusYTowardsMinusX)
{
    struct Case
    {
        float x, y, heading;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f}, {-1.0f, 0.0f, 90.0f}, {1.0f, 0.0f, -90.0f},   {0.0f, -1.0f, 180.0f},
        {0.0f, 0.0f, 0.0f}, {-1.0f, 1.0f, 45.0f}, {1.0f, -1.0f, -135.0f},
    };
    for (const Case& c : cases) {
        // Headings are in degrees and match atan2(-x, y): (1, -1) gives -135. The z of 5 must play
        // no part.
        EXPECT_FLOAT_EQ(mVec3(c.x, c.y, 5.0f).GetH(), c.heading) << c.x << ", " << c.y;
    }
    // Never -180.
    EXPECT_EQ(mVec3(0.0f, -1.0f, 0.0f).GetH(), 180.0f);
    // Straight back is where atan2 jumps between 180 and -180 on the sign of a zero alone, so both
    // 0 and -0 in x have to be tried.
    EXPECT_EQ(mVec3(-0.0f, -3.0f, 0.0f).GetH(), 180.0f);

    mVec3 v;
    v.SetH(90.0f);
    ExpectNear(v, -1.0f, 0.0f, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    // Pitch 90 points straight up, whatever the heading.
    v.SetHP(0.0f, 90.0f);
    ExpectNear(v, 0.0f, 0.0f, 1.0f);
    // Pitch 30 gives z = sin 30 = 0.5 and a horizontal part of length cos 30, so the squared
    // length is 0.25 + 0.75 = 1 and the heading can still be read back.
    v.SetHP(-135.0f, 30.0f);
    EXPECT_NEAR(v.GetH(), -135.0f, 1e-4f);
    EXPECT_NEAR(v.z, 0.5f, 1e-6f);
    EXPECT_NEAR(v.Dot(v), 1.0f, 1e-6f);
}

TEST(mVec3, TransformsByAFrame)
{
    mOCS frame;
    frame.SetHPR(90.0f, 0.0f, 0.0f);
    frame.origin.Set(10.0f, 20.0f, 30.0f);
    const mVec3 p(1.0f, 2.0f, 3.0f);

    mVec3 v;
    v.Xform(p, frame); // heading 90: local +x goes to +y, local +y to -x
    // The rotation takes (1, 2, 3) to (-2, 1, 3), and the origin (10, 20, 30) is then added.
    ExpectNear(v, 8.0f, 21.0f, 33.0f, 1e-5f);
    mVec3 back;
    // The inverse has to take the origin off before it rotates back.
    back.XformInv(v, frame);
    ExpectNear(back, 1.0f, 2.0f, 3.0f, 1e-5f);
    v.XformVec(p, frame);
    // Directions are only rotated; the origin is left out.
    ExpectNear(v, -2.0f, 1.0f, 3.0f, 1e-6f);
    // The result is the destination itself, so calls can be chained.
    EXPECT_EQ(&v.Xform(p, frame), &v);
}

TEST(mVec2AndVec4, ComponentsByIndex)
{
    mVec2 a(1.0f, 2.0f);
    mVec2 b;
    b = a;
    b[1] = 5.0f;
    EXPECT_EQ(b[0], 1.0f);
    EXPECT_EQ(b.y, 5.0f);
    EXPECT_EQ(a[1], 2.0f);

    mVec4 v;
    for (int i = 0; i < 4; ++i) {
        v[i] = static_cast<float>(i) * 2.0f;
    }
    // The const reference selects the const index operator.
    const mVec4& cv = v;
    EXPECT_EQ(cv[3], 6.0f);
    EXPECT_EQ(sizeof(mVec3), 4 * sizeof(float));
    EXPECT_EQ(sizeof(mVec4), 4 * sizeof(float));
}

// The penetration solver's vertex set: a tree of vectors on 200 inline nodes.
TEST(mVec3, TreesOrderVectorsByXThenYThenZ)
{
    using Tree = cRedBlackTree<mVec3, cFixedSizeAllocator<cRedBlackTreeNode<mVec3>, 200>, mVec3, cRedBlackTreeCompare>;
    // NaN is neither less nor greater than any number, so ordering tests on it fall through to the
    // next component; with three NaNs the result is 0, as for equal vectors.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        mVec3 a, b;
        int expected;
    };
    const Case cases[] = {
        {Tagged(0, 0, 1), Tagged(0, 1, 0), -1},      // y decides before z
        {Tagged(1, 0, 0), Tagged(0, 9, 9), 1},       // x decides first
        {Tagged(1, 2, 3, 0), Tagged(1, 2, 3, 5), 0}, // the fourth word is not compared
        {Tagged(nan, 1, 0), Tagged(5, 2, 0), -1},    // an unordered component passes to the next
        {Tagged(nan, nan, nan), Tagged(1, 2, 3), 0}, {Tagged(-0.0f, 0, 0), Tagged(0, 0, 0), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cRedBlackTreeCompare::Compare(c.a, c.b), c.expected) << c.a.x << " " << c.a.y << " " << c.a.z;
    }

    Tree tree;
    // Added in descending order, so the walk below comes out ascending only if the tree sorts.
    ASSERT_TRUE(tree.Add(Tagged(0, 1, 0)).IsValid());
    ASSERT_TRUE(tree.Add(Tagged(0, 0, 1)).IsValid());
    ASSERT_TRUE(tree.Add(Tagged(-1, 5, 5)).IsValid());
    EXPECT_FALSE(tree.Add(Tagged(0, 0, 1, 7.0f)).IsValid()); // present: nothing added
    EXPECT_EQ(tree.GetCount(), 3);
    auto found = tree.Find(Tagged(0, 0, 1, 0.0f));
    ASSERT_TRUE(found.IsValid());
    EXPECT_EQ(found->w, kTag); // the stored vector, fourth word and all

    // In-order: (-1, 5, 5), (0, 0, 1), (0, 1, 0).
    std::vector<float> order;
    // A std::function rather than auto, because the lambda calls itself through the captured name.
    std::function<void(const cRedBlackTreeNode<mVec3>*)> walk = [&](const cRedBlackTreeNode<mVec3>* node) {
        if (node != nullptr) {
            walk(node->GetLeftChild());
            // Packs a vector into one number: (-1, 5, 5) becomes -100 + 50 + 5 = -45.
            order.push_back(node->m_value.x * 100 + node->m_value.y * 10 + node->m_value.z);
            walk(node->GetRightChild());
        }
    };
    walk(tree.GetRoot());
    EXPECT_EQ(order, (std::vector<float>{-45.0f, 1.0f, 10.0f}));
}

TEST(mVec3, EqualityIsExactOnXYZAndIgnoresTheFourthWord)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    mVec3 a(1.0f, -0.0f, 3.0f);
    mVec3 b(1.0f, 0.0f, 3.0f);
    a.w = 1.0f;
    b.w = 2.0f;
    EXPECT_TRUE(a == b) << "-0 equals 0 and w is not compared";
    // Floats near 3 are about 2.4e-7 apart, so 3.00001 is a different value, though a loose
    // tolerance would accept it.
    EXPECT_TRUE(a != mVec3(1.0f, 0.0f, 3.00001f));
    EXPECT_FALSE(mVec3(nan, 0, 0) == mVec3(nan, 0, 0)) << "a NaN component never compares equal";

    mOCS f = mOCS::Identity();
    mOCS g = f;
    EXPECT_TRUE(f == g);
    g.origin.x = 1.0f;
    EXPECT_FALSE(f == g) << "the origin counts";
    // Undoes the change to the origin, so that only the up row differs in the next check.
    g = f;
    g.up.z = 0.5f;
    EXPECT_FALSE(f == g) << "each basis row counts";
    // Compares the basis part alone; f is still the identity, since only g was changed.
    EXPECT_TRUE(static_cast<const mBasis&>(f) == mBasis::Identity());
}
