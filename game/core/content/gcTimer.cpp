/*
 * Runs script timers that raise events when they start, advance, stop and complete. Running timers
 * are reached through one static list shared by the whole class: Activate adds to it, UpdateAll
 * steps it, and Compact drops the timers that stopped. Being listed and running are separate
 * states, so a stopped timer keeps its slot until the next Compact. Events can call back into this
 * code in the middle of a pass, which is why removal waits until the loops are done.
 */
#include "game/core/content/gcTimer.h"

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcTimer, 221)

gcTimer* gcTimer::s_pActiveTimers[kMaxActiveTimers] = {};
// Entries below this count are in use, and RemoveAt clears the slot it frees.
int gcTimer::s_nActiveTimers = 0;

gcTimer::gcTimer(cBase* owner)
    : cObject(owner), OnStarted(this, "OnStarted"), OnUpdated(this, "OnUpdated"), OnStopped(this, "OnStopped"),
      OnCompleted(this, "OnCompleted")
{
}

gcTimer::~gcTimer()
{
    // A timer must leave the list before its storage goes, or UpdateAll would follow a dead
    // pointer. The listed bit keeps it from being entered twice, so the search ends at the first
    // match.
    for (int i = 0; i < s_nActiveTimers; ++i) {
        if (s_pActiveTimers[i] == this) {
            RemoveAt(i);
            break;
        }
    }
    OnCompleted.GetStatements().DeleteExpressions();
    OnStopped.GetStatements().DeleteExpressions();
    OnUpdated.GetStatements().DeleteExpressions();
    OnStarted.GetStatements().DeleteExpressions();
}

bool gcTimer::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<cObject>(this, pool, 1)) {
        return false;
    }
    unsigned int flags = 0;
    int ticks = 0;
    file.Read(flags);
    file.Read(ticks);
    // The running and listed bits say where this timer stands in the active list; data cannot
    // change that.
    nFlags = (flags & ~(kRunning | kListed)) | (nFlags & (kRunning | kListed));
    duration = ticks;
    cMemPool* eventPool = cMemPool::GetPoolFromPtr(this);
    OnStarted.Read(file, eventPool);
    OnUpdated.Read(file, eventPool);
    OnStopped.Read(file, eventPool);
    OnCompleted.Read(file, eventPool);
    return true;
}

void gcTimer::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    OnStarted.VisitReferences(flags, this, visit, context, mode);
    OnUpdated.VisitReferences(flags, this, visit, context, mode);
    OnStopped.VisitReferences(flags, this, visit, context, mode);
    OnCompleted.VisitReferences(flags, this, visit, context, mode);
}

void gcTimer::AssignCopy(const cBase* source)
{
    if (source == nullptr || !source->IsA(gcTimer::Type())) {
        return;
    }
    const gcTimer& other = *static_cast<const gcTimer*>(source);
    cObject::operator=(other);
    OnStarted = other.OnStarted;
    OnUpdated = other.OnUpdated;
    OnStopped = other.OnStopped;
    OnCompleted = other.OnCompleted;
    // This timer's own list state stays what it is: the source's place in the list is not ours.
    nFlags = (other.nFlags & ~(kRunning | kListed)) | (nFlags & (kRunning | kListed));
    elapsed = other.elapsed;
    duration = other.duration;
}

void gcTimer::Raise(const gcEvent& event, float arg0, float arg1)
{
    gcEventParams params;
    params.pObject[0] = this;
    gcEventStackData data;
    data.fArg[0] = arg0;
    data.fArg[1] = arg1;
    event.Run(params, data);
}

void gcTimer::Activate(bool on, bool reset)
{
    if (!on) {
        if (!IsRunning()) {
            return;
        }
        // OnStopped is raised while the running bit is still set, so its statements see a running
        // timer.
        Raise(OnStopped, 0.0f, 0.0f);
        nFlags &= ~kRunning;
        return;
    }
    if (reset) {
        elapsed = 0;
    }
    if (!IsListed()) {
        // With the list full the timer does not start and no event is raised, but a requested
        // reset of elapsed has already happened.
        if (s_nActiveTimers >= kMaxActiveTimers) {
            return;
        }
        s_pActiveTimers[s_nActiveTimers++] = this;
        nFlags |= kListed;
    }
    // Activating a running timer with reset restarts its count without raising OnStarted again.
    if (IsRunning()) {
        return;
    }
    nFlags |= kRunning;
    Raise(OnStarted, elapsed.GetSeconds(), duration.GetSeconds());
}

void gcTimer::Update(cTimeValue step)
{
    if (step == 0) {
        return;
    }
    elapsed += step;
    // Reaching the duration exactly is still an update. With duration 100 and steps of 50, the
    // first two steps raise OnUpdated at 50 and 100, and the third, at 150, completes.
    if (static_cast<int>(elapsed) <= static_cast<int>(duration)) {
        Raise(OnUpdated, elapsed.GetSeconds(), duration.GetSeconds());
        return;
    }
    if ((nFlags & kRepeat) != 0) {
        // The overshoot is dropped: in that example the next round starts at 0, not 50.
        elapsed = 0;
    } else {
        // This raises OnStopped, so a timer that does not repeat reports its stop before its
        // completion.
        Activate(false, false);
    }
    Raise(OnCompleted, 0.0f, duration.GetSeconds());
}

void gcTimer::UpdateAll(cTimeValue step)
{
    // Events may start timers: the count is read again every step.
    for (int i = 0; i < s_nActiveTimers; ++i) {
        gcTimer* timer = s_pActiveTimers[i];
        if (timer->IsRunning()) {
            timer->Update(step);
        }
    }
    // Stopped timers are removed only now, because removal moves the last entry into the gap and
    // the loop could miss it.
    Compact();
}

// Fills the gap with the last entry, so order is not kept: removing index 1 from A, B, C, D leaves
// A, D, C. The index must be below the count.
void gcTimer::RemoveAt(int index)
{
    gcTimer* removed = s_pActiveTimers[index];
    --s_nActiveTimers;
    if (index != s_nActiveTimers) {
        s_pActiveTimers[index] = s_pActiveTimers[s_nActiveTimers];
    }
    s_pActiveTimers[s_nActiveTimers] = nullptr;
    removed->nFlags &= ~kListed;
}

void gcTimer::Compact()
{
    int i = 0;
    while (i < s_nActiveTimers) {
        if (!s_pActiveTimers[i]->IsRunning()) {
            // The index stays put, because the entry just moved into this slot has not been tested
            // yet.
            RemoveAt(i);
        } else {
            ++i;
        }
    }
}

// Stops the timers whose storage lies in the pool, raising OnStopped for those running. A null
// pool stops none and only compacts the list.
void gcTimer::DeactivateAll(const cMemPool* pool)
{
    for (int i = 0; i < s_nActiveTimers; ++i) {
        gcTimer* timer = s_pActiveTimers[i];
        if (pool != nullptr && pool->Contains(timer)) {
            timer->Activate(false, false);
        }
    }
    // An event above may have started a timer of this pool again; its storage is about to go, so
    // it must not stay listed.
    for (int i = 0; i < s_nActiveTimers; ++i) {
        gcTimer* timer = s_pActiveTimers[i];
        if (timer->IsRunning() && pool != nullptr && pool->Contains(timer)) {
            // The bit is cleared directly, since going through Activate would raise OnStopped and
            // could start the timer once more.
            timer->nFlags &= ~kRunning;
        }
    }
    Compact();
}
