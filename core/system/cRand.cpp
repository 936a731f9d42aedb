#include "core/system/cRand.h"

#include "core/system/cDateTime.h"
#include "core/system/cRandControl.h"

#include <atomic>

unsigned int s_nRandSeed = 0;
unsigned int s_nRandCounter = 0;

namespace {

// A scripted source installed by a test; null for the clock-seeded generator.
std::atomic<cRandControl::Source> s_iRandSource{nullptr};

} // namespace

cRandControl::Source cRandControl::SetIRandSource(Source source)
{
    return s_iRandSource.exchange(source);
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
    // The loader thread draws from it too: the counter is taken atomically so that no two
    // calls share a value, and the seed is set once under the language's static-init guard.
    static const unsigned int seed = static_cast<unsigned int>(cDateTime::Now());
    static std::atomic<unsigned int> nIRandCounter{0};
    return cRandStep(seed, nIRandCounter.fetch_add(1, std::memory_order_relaxed));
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
