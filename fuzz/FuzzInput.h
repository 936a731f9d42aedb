#pragma once
// What every fuzz target holds for the length of one input, so that each input starts from the same state
// as the one before it: the state the engine and its stand-ins keep between calls (the disc drive's request
// log, the graphics back-end's call log, the stand-ins' call record and cache log, the instance manager's slot
// search, the game's random generator) is
// put back before and after the input, and an object the input made and left in the instance manager stops
// the run. The fuzzer counts allocations around each input and runs a full leak check whenever one input
// allocated more than it freed, so a log that grows within an input slows every such input down too.
//
// Declare it after the target's one-time set-up (its function-local statics) and before anything the input
// reads: `const FuzzInput scope;`.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "core/system/cRand.h"
#include "fuzz/FuzzObjects.h"
#include "platform/disc/DVDControl.h"
#include "platform/gx/GXControl.h"
#include "platform/net/NetControl.h"
#include "platform/os/MEMPoison.h"
#include "platform/os/OSCacheControl.h"
#include "platform/os/OSControl.h"
#include "platform/os/StandInRecord.h"
#include "platform/remote/WPADControl.h"

#include <cstdlib>

class FuzzInput
{
public:
    FuzzInput()
    {
        Begin();
        // The objects alive when the first input starts are the target's set-up: every input ends with them.
        if (s_liveObjects < 0) {
            s_liveObjects = FuzzLiveObjects();
        }
    }
    ~FuzzInput()
    {
        if (FuzzLiveObjects() != s_liveObjects) {
            std::abort();
        }
        Clear();
    }
    FuzzInput(const FuzzInput&) = delete;
    FuzzInput& operator=(const FuzzInput&) = delete;

private:
    static void Begin()
    {
        // No target reads the graphics call log (kept, it would hold strings for up to 65,536 calls) or the
        // pixels: the graphics stand-in still decodes, clips and counts what the engine draws, but shades no
        // pixel of the frame-filling quads that clears and render targets draw for every input. Set for every
        // input, since a target may start the stand-in over.
        platform::gx::SetLogging(false);
        platform::gx::SetShading(false);
        // Nor the remotes' call log, which every polled frame lengthens: grown in one input and trimmed in
        // another, it leaves inputs with more allocations than frees, and each of those costs the fuzzer a
        // second run and a full leak check.
        platform::remote::SetLogging(false);
        // The heaps' held blocks, whose bookkeeping is in host memory, would leave inputs with more
        // allocations than frees as well: each input starts with none held.
        platform::os::FlushHeapQuarantine(cPlatformHeap(true));
        platform::os::FlushHeapQuarantine(cPlatformHeap(false));
        Clear();
        // Objects the input makes get the same slots whatever the inputs before it made.
        cManager::s_nNextAvailable = 0;
        cSetRandomSeed(0, 0);
    }

    // A target that needs a stand-in's failure switch sets it after the scope, for each input.
    static void Clear()
    {
        platform::disc::ClearRequestLog();
        platform::gx::ClearLog();
        platform::os::ClearStoredRanges();
        platform::remote::ClearCalls();
        platform::net::ClearLog();
        platform::ResetStandIns();
    }

    static inline int s_liveObjects = -1;
};

// Whether a pool's use is back where it was before the input. Exact, except where freed blocks wait in
// quarantine: an object freed and made again then takes another free block, which is handed out whole when
// too little of it would be left, up to 8 bytes more than asked; the use may then differ by a few of those.
inline bool FuzzPoolUseIsBack(unsigned int used, unsigned int before)
{
    if (!MEMPoison::kEnabled) {
        return used == before;
    }
    constexpr unsigned int kQuarantineSlack = 64;
    return used <= before + kQuarantineSlack && before <= used + kQuarantineSlack;
}
