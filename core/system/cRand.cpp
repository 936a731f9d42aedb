#include "core/system/cRand.h"

#include "core/system/cDateTime.h"
#include "core/system/cRandControl.h"

#include <atomic>

unsigned int s_nRandSeed = 0;
unsigned int s_nRandCounter = 0;

namespace {

// A scripted source installed by a test; null for the clock-seeded generator.
std::atomic<cRandControl::Source> s_iRandSource{nullptr};

// The clock-seeded generator's state. The loader thread draws from it too: the counter is taken atomically so
// that no two calls share a value. The seed is the clock's time at the first call unless a fixed one was set.
std::atomic<unsigned int> s_iRandCounter{0};
std::atomic<unsigned int> s_iRandFixedSeed{0};
std::atomic<bool> s_bIRandFixed{false};

unsigned int IRandSeed()
{
    if (s_bIRandFixed.load(std::memory_order_acquire)) {
        return s_iRandFixedSeed.load(std::memory_order_relaxed);
    }
    static const unsigned int clockSeed = static_cast<unsigned int>(cDateTime::Now());
    return clockSeed;
}

} // namespace

cRandControl::Source cRandControl::SetIRandSource(Source source)
{
    return s_iRandSource.exchange(source);
}

void cRandControl::SetIRandSeed(unsigned int seed)
{
    s_iRandFixedSeed.store(seed, std::memory_order_relaxed);
    s_iRandCounter.store(0, std::memory_order_relaxed);
    s_bIRandFixed.store(true, std::memory_order_release);
}

unsigned int cRandStep(unsigned int seed, unsigned int counter)
{
    unsigned int x = seed + 59u * (counter + seed);
    x ^= x << 13;
    return 1376317711u / (((counter + 1u) & 0xFFFFFu) | 1u) + x * (x * x * 15731u + 790753u);
}

unsigned int cIRand()
{
    if (const cRandControl::Source source = s_iRandSource.load(std::memory_order_relaxed)) {
        return source();
    }
    return cRandStep(IRandSeed(), s_iRandCounter.fetch_add(1, std::memory_order_relaxed));
}

unsigned int cRand()
{
    const unsigned int counter = s_nRandCounter++;
    return cRandStep(s_nRandSeed, counter);
}

void cGetRandomSeed(unsigned int* seed, unsigned int* counter)
{
    if (seed != nullptr) {
        *seed = s_nRandSeed;
    }
    if (counter != nullptr) {
        *counter = s_nRandCounter;
    }
}

void cSetRandomSeed(unsigned int seed, unsigned int counter)
{
    s_nRandSeed = seed;
    s_nRandCounter = counter;
}
