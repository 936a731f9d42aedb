/*
 * Keeps one process-wide record of named calls and texts, plus the names a test has marked to
 * fail. RecordCall and RecordText add to it, CallFails looks a name up, and the getters hand out
 * copies. One mutex guards all three containers, while the observer is a separate atomic.
 */
#include "platform/os/StandInRecord.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <set>

namespace platform {

namespace {

// Long runs (a fuzzer, a program drawing frames) must not grow the record without end.
constexpr std::size_t kRecordLimit = 1024;

struct Record
{
    std::mutex mutex;
    std::deque<std::string> calls;
    std::deque<std::string> texts;
    std::set<std::string> failing;
};

// The local static is built on first use, so a call made while other globals are still being
// constructed finds it ready.
Record& GetRecord()
{
    static Record s_record;
    return s_record;
}

std::atomic<CallObserver> s_observer{nullptr};

} // namespace

void RecordCall(const char* name)
{
    if (name == nullptr) {
        return;
    }
    {
        Record& record = GetRecord();
        std::lock_guard<std::mutex> lock(record.mutex);
        // Dropping the oldest entry first keeps the size at 1024 or less: the 1025th call pushes
        // out the first.
        if (record.calls.size() == kRecordLimit) {
            record.calls.pop_front();
        }
        record.calls.emplace_back(name);
    }
    // The lock is released by now, so the observer can call GetCallRecord without deadlocking.
    if (const CallObserver observer = s_observer.load()) {
        observer(name);
    }
}

std::vector<std::string> GetCallRecord()
{
    Record& record = GetRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    return std::vector<std::string>(record.calls.begin(), record.calls.end());
}

void RecordText(const char* text)
{
    Record& record = GetRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    if (record.texts.size() == kRecordLimit) {
        record.texts.pop_front();
    }
    // A null text still takes an entry, as an empty string, whereas RecordCall ignores a null
    // name.
    record.texts.emplace_back(text != nullptr ? text : "");
}

std::vector<std::string> GetRecordedTexts()
{
    Record& record = GetRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    return std::vector<std::string>(record.texts.begin(), record.texts.end());
}

// Texts, failure switches and the observer are kept; ResetStandIns clears those too.
void ClearCallRecord()
{
    Record& record = GetRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    record.calls.clear();
}

void SetCallFails(const char* name, bool fail)
{
    if (name == nullptr) {
        return;
    }
    Record& record = GetRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    if (fail) {
        record.failing.insert(name);
    } else {
        record.failing.erase(name);
    }
}

bool CallFails(const char* name)
{
    if (name == nullptr) {
        return false;
    }
    Record& record = GetRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    return record.failing.count(name) != 0;
}

void SetCallObserver(CallObserver observer)
{
    s_observer.store(observer);
}

void ResetStandIns()
{
    s_observer.store(nullptr);
    Record& record = GetRecord();
    std::lock_guard<std::mutex> lock(record.mutex);
    record.calls.clear();
    record.texts.clear();
    record.failing.clear();
}

} // namespace platform
