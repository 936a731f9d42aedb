#include "core/system/cDateTime.h"
#include "core/system/cRand.h"
#include "core/system/cRandControl.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

TEST(cRand, SeedZeroCounterZeroGivesTheBareQuotient)
{
    cSetRandomSeed(0, 0);
    EXPECT_EQ(cRand(), 1376317711u);
    unsigned int seed = 99;
    unsigned int counter = 99;
    cGetRandomSeed(&seed, &counter);
    EXPECT_EQ(seed, 0u);
    EXPECT_EQ(counter, 1u);
}

TEST(cRand, StepMatchesTheFormulaWithWrapAround)
{
    // Values worked out independently in 32-bit unsigned arithmetic; the last two have
    // (counter + 1) & 0xFFFFF == 0, which the OR with 1 keeps from dividing by zero.
    const struct
    {
        unsigned int seed;
        unsigned int counter;
        unsigned int value;
    } cases[] = {
        {0, 0, 1376317711u},
        {5, 3, 2704742962u},
        {1, 0, 2293509387u},
        {1, 1, 354140406u},
        {1, 2, 976936740u},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 1886322803u},
        {123456789u, 0xFFFFFu, 2904627267u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cRandStep(c.seed, c.counter), c.value) << c.seed << " " << c.counter;
    }
}

TEST(cRand, RestoringTheStateReplaysTheSequence)
{
    cSetRandomSeed(1, 0);
    const unsigned int a = cRand();
    const unsigned int b = cRand();
    const unsigned int c = cRand();
    EXPECT_EQ(a, 2293509387u);
    EXPECT_EQ(b, 354140406u);
    EXPECT_EQ(c, 976936740u);
    cSetRandomSeed(1, 1);
    EXPECT_EQ(cRand(), b);
    EXPECT_EQ(cRand(), c);
}

TEST(cIRand, SharedBetweenThreadsWithoutRepeatingACounter)
{
    // Every call takes its own counter, so threads drawing together get as many distinct
    // counters as calls; with one seed, equal results would mean a repeated counter.
    constexpr int kThreads = 4;
    constexpr int kCalls = 2000;
    std::vector<std::vector<unsigned int>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&results, t] {
            for (int i = 0; i < kCalls; ++i) {
                results[static_cast<std::size_t>(t)].push_back(cIRand());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::multiset<unsigned int> all;
    for (const auto& r : results) {
        all.insert(r.begin(), r.end());
    }
    // The formula may map two counters to one value, but hardly ever twice in a few thousand draws.
    std::set<unsigned int> distinct(all.begin(), all.end());
    EXPECT_GE(distinct.size(), all.size() - 1);
    EXPECT_GT(cDateTime::Now(), 0);
}

TEST(cIRand, AScriptedSourceReplacesTheGeneratorUntilRemoved)
{
    static unsigned int s_next = 0;
    const cRandControl::Source previous = cRandControl::SetIRandSource([] { return s_next++; });
    EXPECT_EQ(previous, nullptr);
    s_next = 40;
    EXPECT_EQ(cIRand(), 40u);
    EXPECT_EQ(cIRand(), 41u);
    EXPECT_NE(cRandControl::SetIRandSource(nullptr), nullptr);
    s_next = 0;
    const unsigned int a = cIRand();
    const unsigned int b = cIRand();
    EXPECT_EQ(s_next, 0u) << "the clock-seeded generator is back";
    EXPECT_NE(a, b);
}
