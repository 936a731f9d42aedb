#pragma once
// A running script event for as long as it lives, for benchmarks of values and texts that resolve in one.

#include "game/script/core/gcEvent.h"

struct BenchRunningEvent
{
    BenchRunningEvent()
    {
        item.pParams = &params;
        item.pStackData = &data;
        item.pPrev = gcEvent::gcStack::s_pCurStackItem;
        gcEvent::gcStack::s_pCurStackItem = &item;
    }
    ~BenchRunningEvent() { gcEvent::gcStack::s_pCurStackItem = item.pPrev; }
    BenchRunningEvent(const BenchRunningEvent&) = delete;
    BenchRunningEvent& operator=(const BenchRunningEvent&) = delete;

    gcEventParams params;
    gcEventStackData data;
    gcEvent::gcStackItem item{};
};
