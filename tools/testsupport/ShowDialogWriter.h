#pragma once
// The show-dialog statement's record: the camera and dialog selectors, flags, transition, the three values,
// the two events, the object selectors and the result slot, as each version holds them.

#include "tools/testsupport/EntityActionWriter.h"
#include "tools/testsupport/ScriptWriter.h"

#include <cstdint>
#include <vector>

namespace snowtools {

constexpr int32_t kShowDialogTypeId = 138;

// Every member has an initialiser, so a designated list may name a few alone.
struct ShowDialogData
{
    uint32_t version = 12;
    uint32_t flags = 0x51;
    uint32_t kind = 0;
    // Both events hold one log statement; false writes none.
    bool events = true;
    bool store = true;
    uint32_t slot = 3;
    // The dialog selector's primary (1 the running event's first object, 7 the dialog named by dialog).
    uint32_t dialogPrimary = 1;
    EntityRef dialog{};
    float duration = 0.5f;
    // The fade transition's material (none by default).
    EntityRef fadeMaterial{};
    // Slide start x, y, then end x, y.
    float slide[4] = {-10.0f, 0.0f, 10.0f, 20.0f};
    // With events, the statements each event holds instead of one log statement.
    std::vector<ScriptObject> shown{};
    std::vector<ScriptObject> hidden{};
    // When set, the objects in the shown event's slot and the first object's slot (an event and none when not).
    ScriptObject shownSlot{};
    ScriptObject firstObject{};
};
ScriptObject ShowDialogObject(const ShowDialogData& d);

} // namespace snowtools
