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

namespace {

// The heap's Push and Pop written out step by step, one comparison at a time, as the reference for the
// queue's own (reordered) loops, which must pick the same child and keep the same order of ties.
template <typename T, int N> class StepwiseQueue
{
public:
    void Push(const T& x)
    {
        int i = m_count++;
        while (i > 0) {
            const int p = (i - 1) / 2;
            if (cPriorityQueueCompare::Compare(x, m_slots[p]) > 0) {
                m_slots[i] = m_slots[p];
                i = p;
            } else {
                break;
            }
        }
        m_slots[i] = x;
    }
    T Pop()
    {
        const T result = m_slots[0];
        --m_count;
        const T last = m_slots[m_count];
        int hole = 0;
        int child = 1;
        while (child < m_count) {
            if (child + 1 < m_count && cPriorityQueueCompare::Compare(m_slots[child], m_slots[child + 1]) < 0) {
                child = child + 1;
            }
            if (cPriorityQueueCompare::Compare(m_slots[child], last) > 0) {
                m_slots[hole] = m_slots[child];
                hole = child;
                child = 2 * child + 1;
            } else {
                break;
            }
        }
        m_slots[hole] = last;
        return result;
    }
    int GetSize() const { return m_count; }

private:
    T m_slots[N];
    int m_count = 0;
};

} // namespace

// Entries with equal keys (and NaN keys, which compare equal to everything) leave in the order the
// stepwise heap gives them: the same entry, not only the same key, at every pop, and the same order of
// what is left (drained from copies) every few steps, across sizes that end on a lone last child.
TEST(cPriorityQueue, PopsTheSameEntriesAsTheStepwiseHeapWithTiesAndNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    int ids[4096];
    for (unsigned seed : {7u, 8u, 9u, 10u, 11u, 12u}) {
        std::mt19937 rng(seed);
        cPriorityQueue<FaceInfo, 64> queue;
        StepwiseQueue<FaceInfo, 64> reference;
        int next = 0;
        for (int step = 0; step < 4000; ++step) {
            const bool push = reference.GetSize() == 0 || (reference.GetSize() < 64 && rng() % 100 < 55);
            if (push) {
                // Few distinct keys, so most comparisons are ties; NaN only with the seeds above 9.
                const float key = seed > 9 && rng() % 16 == 0 ? nan : static_cast<float>(rng() % 6);
                const FaceInfo info{&ids[next++ % 4096], key};
                ASSERT_TRUE(queue.Push(info));
                reference.Push(info);
            } else {
                const FaceInfo a = queue.Pop();
                const FaceInfo b = reference.Pop();
                ASSERT_EQ(a.face, b.face) << "seed " << seed << " step " << step;
            }
            ASSERT_EQ(queue.GetSize(), reference.GetSize());
            if (step % 97 == 0) {
                auto queueCopy = queue;
                auto referenceCopy = reference;
                while (referenceCopy.GetSize() > 0) {
                    ASSERT_EQ(queueCopy.Pop().face, referenceCopy.Pop().face) << "seed " << seed << " step " << step;
                }
                EXPECT_EQ(queueCopy.GetSize(), 0);
            }
        }
    }
}
