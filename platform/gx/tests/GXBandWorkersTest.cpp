#include "platform/gx/GXBandWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace gx = platform::gx;

namespace {

// A job's record: how often each band ran, and how many bands of the job before it had finished when each of
// its own bands began.
struct Counted
{
    explicit Counted(int bands, const Counted* before = nullptr) : runs(static_cast<std::size_t>(bands)), before(before)
    {
        for (auto& r : runs) {
            r = 0;
        }
    }
    std::vector<std::atomic<int>> runs;
    const Counted* before;
    std::atomic<int> finished{0};
    std::atomic<int> sawBeforeUnfinished{0};
};

void CountBand(void* context, int band, int bands)
{
    auto& c = *static_cast<Counted*>(context);
    if (c.before != nullptr && c.before->finished.load() != static_cast<int>(c.before->runs.size())) {
        ++c.sawBeforeUnfinished;
    }
    if (bands == static_cast<int>(c.runs.size())) {
        ++c.runs[static_cast<std::size_t>(band)];
    }
    ++c.finished;
}

void ExpectEachBandOnce(const Counted& c)
{
    for (std::size_t b = 0; b < c.runs.size(); ++b) {
        EXPECT_EQ(c.runs[b].load(), 1) << "band " << b;
    }
    EXPECT_EQ(c.sawBeforeUnfinished.load(), 0);
}

} // namespace

// Started runs go on while the caller works; a later run, started or run at once, begins only once every band
// of the one before has finished, and every band of each runs once.
TEST(GXBandWorkers, StartedRunsFinishInOrderWithEveryBandOnce)
{
    gx::GXBandWorkers workers;
    for (const int bands : {1, 3, 37}) {
        SCOPED_TRACE(bands);
        Counted first(bands);
        workers.Start(bands, CountBand, &first);
        Counted second(bands + 5, &first);
        workers.Start(bands + 5, CountBand, &second);
        Counted third(bands + 2, &second);
        workers.Run(bands + 2, CountBand, &third);
        EXPECT_FALSE(workers.Busy());
        ExpectEachBandOnce(first);
        ExpectEachBandOnce(second);
        ExpectEachBandOnce(third);

        Counted waited(bands);
        workers.Start(bands, CountBand, &waited);
        workers.Wait();
        EXPECT_FALSE(workers.Busy());
        ExpectEachBandOnce(waited);
    }
    // Waiting with nothing started returns at once.
    workers.Wait();
    EXPECT_FALSE(workers.Busy());
}
