#pragma once
// The title's list widgets: a framed group holding a list of ten values in a 1 x 4 row (a generic list with room
// for ten, each cell a small control), an edit box and a marquee that shows the string table's title, wider than
// itself.

#include "tools/testsupport/DialogWriter.h"

namespace snowsample {

// The group as an item of the title's stack; its widgets take slots 6 to 13.
snowtools::FieldWriter TitleListItem();
// The control-table size the title needs with the group.
constexpr int32_t kTitleListLastSlot = 13;
// A focusable text control of the title in the given control slot, in the body font.
snowtools::TextControlData TitleSlotText(uint32_t slot, const char* name);
// Sub-handles (slot n, odd serial 2n + 1) of the group, its list and its edit box, for the title's scripts.
constexpr uint32_t kTitleListsGroup = (13u << 16) | 6;
constexpr uint32_t kTitleList = (15u << 16) | 7;
constexpr uint32_t kTitleEditBox = (25u << 16) | 12;

} // namespace snowsample
