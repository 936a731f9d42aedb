#pragma once
// What every fuzz target holds for the length of one input, so that each input starts from the same state
// as the one before it: the state the engine and its stand-ins keep between calls (the disc drive's request
// log, the graphics back-end's call log, the instance manager's slot search, the game's random generator) is
// put back before and after the input, and an object the input made and left in the instance manager stops
// the run. The fuzzer counts allocations around each input and runs a full leak check whenever one input
// allocated more than it freed, so a log that grows within an input slows every such input down too.
//
// Declare it after the target's one-time set-up (its function-local statics) and before anything the input
// reads: `const FuzzInput scope;`.

#include "core/objects/cManager.h"
#include "core/system/cRand.h"
#include "fuzz/FuzzObjects.h"
#include "platform/disc/DVDControl.h"
#include "platform/gx/GXControl.h"

#include <cstdlib>

class FuzzInput
{
public:
    FuzzInput() : m_liveObjects(Begin()) {}
    ~FuzzInput()
    {
        if (FuzzLiveObjects() != m_liveObjects) {
            std::abort();
        }
        Clear();
    }
    FuzzInput(const FuzzInput&) = delete;
    FuzzInput& operator=(const FuzzInput&) = delete;

private:
    static int Begin()
    {
        // No target reads the graphics call log; kept, it would hold strings for up to 65,536 calls.
        static const bool s_quiet = [] {
            platform::gx::SetLogging(false);
            platform::gx::ClearLog();
            return true;
        }();
        (void)s_quiet;
        Clear();
        // Objects the input makes get the same slots whatever the inputs before it made.
        cManager::s_nNextAvailable = 0;
        cSetRandomSeed(0, 0);
        return FuzzLiveObjects();
    }

    static void Clear() { platform::disc::ClearRequestLog(); }

    const int m_liveObjects;
};
