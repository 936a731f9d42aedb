#pragma once
// The title's readings: a row of its own under the lists (a list of the profile saves on the memory card whose
// cells the scripts name, a text control that reads a cell back, and a text control that glides in and shows the
// profile list's count and selection in its number parameters), and the handlers that run the interface values: on
// every update the time open, the glide, the list's count and selection and the profile texts; on the first
// update the check box's toggle. Each reading goes into a game variable of its own.

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleWidgetLists.h"
#include "tools/testsupport/DialogWriter.h"
#include "tools/testsupport/ScriptWriter.h"

#include <vector>

namespace snowsample {

// The row as an item of the title's stack; its widgets take the slots after the lists'.
snowtools::FieldWriter TitleValuesItem();
// The control-table size the title needs with the row.
constexpr int32_t kTitleValuesLastSlot = kTitleListLastSlot + 6;
// Its update handler joins handlers; what it does at the title's first update joins firstUpdate (the title has
// one handler a message).
void AddTitleValueHandlers(std::vector<snowtools::MessageHandlerData>& handlers,
                           std::vector<snowtools::ScriptObject>& firstUpdate);
// Places the readings' game variables.
void AddSampleTitleValues(SampleDisc& disc);

} // namespace snowsample
