#pragma once
// The interface statements' records: the widget selector block they open with, each statement at a
// version with its fields at their defaults, and the records of the statements that take more.

#include "tools/testsupport/ScriptWriter.h"
#include "tools/testsupport/UIValueWriter.h"

#include <cstdint>
#include <vector>

namespace snowtools {

constexpr int32_t kUISetOriginTypeId = 230;
constexpr int32_t kUISetFontTypeId = 236;
constexpr int32_t kUISetTextTypeId = 253;
constexpr int32_t kUISetFocusTypeId = 337;
constexpr int32_t kUIFadeTypeId = 353;
constexpr int32_t kUISetSpriteTypeId = 367;
constexpr int32_t kUIEditBoxOpTypeId = 372;
constexpr int32_t kUISetStateTypeId = 445;
constexpr int32_t kUIWidgetForEachTypeId = 466;
constexpr int32_t kUIListOpTypeId = 478;
constexpr int32_t kUISetTextColorTypeId = 506;
constexpr int32_t kUISendMessageTypeId = 514;
constexpr int32_t kUIEffectTypeId = 516;
constexpr int32_t kUISetResizableSpriteTypeId = 627;

// The widget selector's block (version 1): the primary kind, no dialog, widget id 0.
void WriteUIWidgetSelector(ChunkFileWriter& w, uint32_t primary = 1);

// A statement's widget selector: a primary kind alone (no dialog, widget id 0), or a whole selector.
struct UIActionSelector
{
    UIActionSelector(uint32_t primary = 1) : selector{primary} {}
    UIActionSelector(const UIWidgetSelectorData& whole) : selector(whole) {}
    UIWidgetSelectorData selector;
};

// Statement typeId at version: the selector of primary (none for the fade), then its own fields as that
// version holds them, each at its default; owned objects and values empty.
ScriptObject UIActionObject(int32_t typeId, uint32_t version, const UIActionSelector& primary = {});

// The widget-state statement: the mask, the seven value slots in order (empty writers for none), the
// sprite slot and a sprite selector of kind 7 naming nothing.
ScriptObject UISetStateObject(uint32_t mask, const std::vector<ScriptObject>& values, int32_t spriteSlot = 0,
                              const UIActionSelector& primary = {});

// The message statement: the entry selector, the arguments and parameter selector, the dialog flag.
ScriptObject UISendMessageObject(const EntrySelectorData& message, const ScriptCallData& call, bool toDialog = false,
                                 const UIActionSelector& primary = {});

struct UIFadeData
{
    uint32_t version = 4;
    int32_t fader = 0;
    uint32_t flags = 3;
    RefData material;
    ScriptObject duration;
    ScriptObject size;
    std::vector<ScriptObject> completed;
    ScriptObject initiator;
    std::vector<ScriptObject> values = {ScriptObject()};
    // Written as the event values' count when not negative.
    int64_t valueCount = -1;
};
ScriptObject UIFadeObject(const UIFadeData& d);

// The list statement: the value slot, then the operation.
ScriptObject UIListOpObject(int32_t operation, ScriptObject value, const UIActionSelector& primary = {});

// The edit-box statement: the operation, the text value slot, the number value.
ScriptObject UIEditBoxOpObject(int32_t operation, ScriptObject text, ScriptObject value,
                               const UIActionSelector& primary = {});

// The set-text statement in mode 0: the table's entry, from index 0, no parameter.
ScriptObject UISetTextEntryObject(const RefData& table, uint32_t entry, const UIActionSelector& primary = {});

// The widget loop over the selector's group with body.
ScriptObject UIWidgetForEachObject(const std::vector<ScriptObject>& body, const UIActionSelector& primary = {});

} // namespace snowtools
