#include "platform/gx/GXBandWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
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

// Runs one after another, and runs made by two threads at once: every band of each runs once, and no band of a
// run begins before every band of the run before it has finished.
TEST(GXBandWorkers, RunsFinishInOrderWithEveryBandOnce)
{
    gx::GXBandWorkers workers;
    for (const int bands : {1, 3, 37}) {
        SCOPED_TRACE(bands);
        Counted first(bands);
        workers.Run(bands, CountBand, &first);
        Counted second(bands + 5, &first);
        workers.Run(bands + 5, CountBand, &second);
        ExpectEachBandOnce(first);
        ExpectEachBandOnce(second);

        std::vector<std::unique_ptr<Counted>> other;
        std::thread thread([&] {
            for (int i = 0; i < 20; ++i) {
                other.push_back(std::make_unique<Counted>(bands + i));
                workers.Run(bands + i, CountBand, other.back().get());
            }
        });
        for (int i = 0; i < 20; ++i) {
            Counted mine(bands + 2);
            workers.Run(bands + 2, CountBand, &mine);
            ExpectEachBandOnce(mine);
        }
        thread.join();
        for (const auto& c : other) {
            ExpectEachBandOnce(*c);
        }
    }
}
