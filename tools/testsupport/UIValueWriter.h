#pragma once
// Writers of the interface values' records, byte for byte as their readers expect, for test fixtures, fuzz
// seeds and the sample disc: the own block (version 2), the base records, the widget selector's block, then
// each value's own fields.

#include "tools/testsupport/ScriptWriter.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <cstdint>

namespace snowtools {

constexpr int32_t kValUICheckedTypeId = 144;
constexpr int32_t kValUIPositionTypeId = 145;
constexpr int32_t kValUISizeTypeId = 146;
constexpr int32_t kValUIEnabledTypeId = 147;
constexpr int32_t kValUIVisibleTypeId = 148;
constexpr int32_t kValUIOpacityTypeId = 149;
constexpr int32_t kValUITexCoordTypeId = 150;
constexpr int32_t kValUITextParamTypeId = 151;
constexpr int32_t kValUIVarTypeId = 152;
constexpr int32_t kValUIMouseOverTypeId = 198;
constexpr int32_t kValUIGroupWrapTypeId = 199;
constexpr int32_t kValUIScrollableTypeId = 219;
constexpr int32_t kValUIListInfoTypeId = 497;

// The widget selector's block (version 1 unless given): kind, the dialog's reference, the widget id. Every member
// has an initialiser, so a brace list may name the kind alone.
struct UIWidgetSelectorData
{
    uint32_t kind = 1;
    RefData dialog{};
    uint32_t widget = 0;
    uint32_t version = 1;
};
void WriteUIWidgetSelector(ChunkFileWriter& w, const UIWidgetSelectorData& s);

// The fields after the selector's block: none, one 32-bit number, or the eased members' component (or
// sprite state and coordinate), smoothing byte and factor.
ScriptObject UIFields();
ScriptObject UIFields(int32_t number);
ScriptObject UIEasedFields(int32_t component, bool smoothing = false, float factor = 0.85f);
ScriptObject UITexCoordFields(int32_t state, int32_t coordinate, bool smoothing = false, float factor = 0.85f);
// The list value's query and its argument slot (an empty writer: none).
ScriptObject UIListInfoFields(int32_t query, ScriptObject argument = {});

// The fields a member's record carries after its base records: the selector's block, then own.
ScriptObject UIValueFields(const UIWidgetSelectorData& selector, ScriptObject own);
// A whole record of the member typeId: own block (version 2 unless given), the base records (the plain
// value's for the list value, the assignable value's for the others), the selector's block, own.
ScriptObject UIValueObject(int32_t typeId, const UIWidgetSelectorData& selector, ScriptObject own,
                           uint32_t version = 2);
// The base record a member opens with.
ScriptBase UIValueBase(int32_t typeId);

} // namespace snowtools
