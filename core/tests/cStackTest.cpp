#include "core/containers/cStack.h"

#include <gtest/gtest.h>

namespace {

// The shape of a heightmap walk's entry: eight floats and four words.
struct CullEntry
{
    float box[8];
    int x, y, size, containment;
};
static_assert(sizeof(CullEntry) == 48);

} // namespace

TEST(cStack, PopsInReverseOrderOfPushes)
{
    cStack<int, 32> stack;
    EXPECT_TRUE(stack.IsEmpty());
    for (int v : {1, 2, 3}) {
        EXPECT_TRUE(stack.Push(v));
    }
    int out = 0;
    for (int expected : {3, 2, 1}) {
        EXPECT_FALSE(stack.IsEmpty());
        ASSERT_TRUE(stack.Pop(&out));
        EXPECT_EQ(out, expected);
    }
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(cStack, FullStackRefusesAndEmptyStackLeavesOutputAlone)
{
    cStack<int, 3> stack;
    for (int v : {10, 20, 30}) {
        EXPECT_TRUE(stack.Push(v));
    }
    EXPECT_FALSE(stack.Push(40));
    EXPECT_EQ(stack.GetDepth(), 3);

    int out = 0;
    ASSERT_TRUE(stack.Pop(&out));
    EXPECT_EQ(out, 30); // the refused entry did not overwrite the top
    ASSERT_TRUE(stack.Pop(&out));
    ASSERT_TRUE(stack.Pop(&out));
    EXPECT_EQ(out, 10);

    out = 77;
    EXPECT_FALSE(stack.Pop(&out));
    EXPECT_EQ(out, 77);
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_TRUE(stack.Push(5)); // still usable after the refused pop
    ASSERT_TRUE(stack.Pop(&out));
    EXPECT_EQ(out, 5);
}

TEST(cStack, CopiesLargeEntriesByValue)
{
    cStack<CullEntry, 64> stack;
    CullEntry entry{};
    for (int i = 0; i < 64; ++i) {
        entry.box[7] = static_cast<float>(i);
        entry.x = i;
        entry.containment = -i;
        ASSERT_TRUE(stack.Push(entry));
    }
    entry.x = 1000; // changing the source after a push does not reach the slot
    CullEntry out{};
    for (int i = 63; i >= 0; --i) {
        ASSERT_TRUE(stack.Pop(&out));
        EXPECT_EQ(out.x, i);
        EXPECT_EQ(out.containment, -i);
        EXPECT_EQ(out.box[7], static_cast<float>(i));
    }
    EXPECT_TRUE(stack.IsEmpty());
}
