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

} // namespace snowsample
