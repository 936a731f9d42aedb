#include "core/containers/cPriorityQueue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <queue>
#include <random>
#include <vector>

namespace {

// A face and its distance, ordered by the distance alone (as the polytope's faces are).
struct FaceInfo
{
    const void* face;
    float distance;
};

} // namespace

template <> int cPriorityQueueCompare::Compare<FaceInfo>(const FaceInfo& a, const FaceInfo& b)
{
    return Compare(a.distance, b.distance);
}

TEST(cPriorityQueue, PopsSmallestKeyFirst)
{
    cPriorityQueue<float, 8> queue;
    EXPECT_EQ(queue.GetSize(), 0);
    for (float key : {5.0f, 1.0f, 3.0f, 1.0f}) {
        ASSERT_TRUE(queue.Push(key));
    }
    EXPECT_EQ(queue.GetSize(), 4);
    for (float expected : {1.0f, 1.0f, 3.0f, 5.0f}) {
        EXPECT_EQ(queue.Pop(), expected);
    }
    EXPECT_EQ(queue.GetSize(), 0);

    ASSERT_TRUE(queue.Push(2.5f));
    EXPECT_EQ(queue.Pop(), 2.5f);
    EXPECT_EQ(queue.GetSize(), 0);
}

TEST(cPriorityQueue, CompareIsPositiveWhenFirstKeyIsSmallerAndZeroForNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float a, b;
        int expected;
    };
    const Case cases[] = {
        {1.0f, 2.0f, 1}, {2.0f, 1.0f, -1}, {1.0f, 1.0f, 0}, {nan, 1.0f, 0}, {1.0f, nan, 0}, {-0.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cPriorityQueueCompare::Compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    }
}

TEST(cPriorityQueue, FullQueueRefusesAndEmptyQueuePopsDefault)
{
    cPriorityQueue<int, 3> queue;
    for (int v : {7, 3, 9}) {
        ASSERT_TRUE(queue.Push(v));
    }
    EXPECT_FALSE(queue.Push(1));
    EXPECT_EQ(queue.GetSize(), 3);
    EXPECT_EQ(queue.Pop(), 3);
    EXPECT_EQ(queue.Pop(), 7);
    EXPECT_EQ(queue.Pop(), 9);
    EXPECT_EQ(queue.Pop(), 0);
    EXPECT_EQ(queue.GetSize(), 0);
    ASSERT_TRUE(queue.Push(4));
    EXPECT_EQ(queue.Pop(), 4);
}

// Random pushes and pops of keys with many duplicates, checked against std::priority_queue.
TEST(cPriorityQueue, MatchesStdPriorityQueueOnRandomSequences)
{
    static cPriorityQueue<FaceInfo, 1000> queue; // the solver's working set is static too
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 rng(seed);
        std::priority_queue<float, std::vector<float>, std::greater<float>> reference;
        while (queue.GetSize() > 0) {
            queue.Pop();
        }
        for (int step = 0; step < 20000; ++step) {
            const bool push = reference.empty() || (rng() % 100) < (reference.size() < 900 ? 55u : 10u);
            if (push) {
                const FaceInfo info{&queue, static_cast<float>(rng() % 200) * 0.5f};
                ASSERT_TRUE(queue.Push(info));
                reference.push(info.distance);
            } else {
                ASSERT_EQ(queue.Pop().distance, reference.top()) << "seed " << seed << " step " << step;
                reference.pop();
            }
            ASSERT_EQ(queue.GetSize(), static_cast<int>(reference.size()));
        }
        while (!reference.empty()) {
            ASSERT_EQ(queue.Pop().distance, reference.top());
            reference.pop();
        }
        EXPECT_EQ(queue.GetSize(), 0);
    }
}
