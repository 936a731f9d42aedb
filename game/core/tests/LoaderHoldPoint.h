#pragma once
// A point where the background loader's thread stops inside a job until the test's main thread has done
// its part, so that the two overlap for certain rather than by the luck of the scheduler.

#include "core/system/cThread.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/entity/templates/gcEntityTemplate.h"

#include <atomic>
#include <latch>

namespace gctest {

struct tHoldPoint;

// The hold point that the next HoldOnce, on whichever thread, stops at.
inline std::atomic<tHoldPoint*> s_pHold{nullptr};

struct tHoldPoint
{
    tHoldPoint() = default;
    tHoldPoint(const tHoldPoint&) = delete;
    tHoldPoint& operator=(const tHoldPoint&) = delete;
    // A point nobody reached must not stay armed for a later read.
    ~tHoldPoint()
    {
        tHoldPoint* self = this;
        s_pHold.compare_exchange_strong(self, nullptr);
    }

    // Makes this the point the next HoldOnce stops at.
    void Arm() { s_pHold.store(this); }
    // On the thread: tells that it has arrived, then waits for the release.
    void Hold()
    {
        m_bReached.store(true);
        m_release.wait();
    }
    // On the main thread: waits for the thread to arrive, or for its job to end without arriving; whether it
    // arrived.
    bool WaitForArrival(const gcBackgroundLoader& loader) const
    {
        while (!m_bReached.load() && loader.IsRunning()) {
            cThread::Yield();
        }
        return m_bReached.load();
    }
    bool IsReached() const { return m_bReached.load(); }
    // Lets the thread go on; later calls do nothing.
    void Release()
    {
        if (!m_bReleased.exchange(true)) {
            m_release.count_down();
        }
    }
    // Runs step on the calling thread until the loader's job has ended, releasing the thread once a step has
    // run while it was held: what the job reads after the hold point is read beside the steps. Whether the
    // thread arrived.
    template <typename Step> bool RunBeside(gcBackgroundLoader& loader, Step step)
    {
        bool met = false;
        do {
            step();
            if (!met && IsReached()) {
                met = true;
                Release();
            }
        } while (loader.IsRunning());
        Release();
        loader.WaitForFinish();
        return met;
    }

private:
    std::atomic<bool> m_bReached{false};
    std::atomic<bool> m_bReleased{false};
    std::latch m_release{1};
};

// Stops at the armed hold point, once; does nothing when none is armed.
inline void HoldOnce()
{
    if (tHoldPoint* hold = s_pHold.exchange(nullptr)) {
        hold->Hold();
    }
}

} // namespace gctest

// An entity template in a file of its own (only the object's record, whose flags word may carry the property
// flag), whose read stops at the armed hold point.
class tHoldTemplate : public gcEntityTemplate
{
    SNOW_TYPE(tHoldTemplate)
public:
    explicit tHoldTemplate(cBase* owner) : gcEntityTemplate(owner) {}
    void AssignCopy(const cBase*) override {}
    bool Read(cFile& file, cMemPool* pool) override
    {
        gctest::HoldOnce();
        return cObject::Read(file, pool);
    }
};
