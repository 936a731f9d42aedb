#pragma once
// Writers of the game-flow statements' records (timers), byte for byte as their readers expect, for
// test fixtures, fuzz seeds and the sample disc.

#include "tools/testsupport/EntityActionWriter.h"
#include "tools/testsupport/ScriptWriter.h"

#include <cstdint>

namespace snowtools {

constexpr int32_t kTimerActivateTypeId = 223;

// A timer selector's record (version 2): the primary and, for primary 7, the timer chosen in data.
inline ObjectSelectorData TimerSelector(uint32_t primary, const EntityRef& timer = {})
{
    ObjectSelectorData d;
    d.primary = primary;
    d.object = timer;
    d.version = 2;
    return d;
}

// The timer statement: the selector, then the start and reset bytes as given.
ScriptObject TimerActivateObject(const ObjectSelectorData& timer, uint8_t start = 1, uint8_t reset = 0,
                                 uint32_t version = 1);

} // namespace snowtools
