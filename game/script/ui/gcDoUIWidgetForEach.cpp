/*
 * Walks a widget group and runs the body once for each widget through a gcEvent loop. Since a body
 * may change the group, each cell is first copied into an array of sub-handles, and each handle is
 * turned back into a widget just before its pass. That look-up goes through the group's dialog, so
 * a group without one gets no passes.
 */
#include "game/script/ui/gcDoUIWidgetForEach.h"

#include "core/containers/cArray.h"
#include "core/files/cReadBlock.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcEvent.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/widgets/gcUIWidgetGroup.h"

GC_DEFINE_GAME_TYPE(gcDoUIWidgetForEach, 466)

namespace {

// The sub-handles of a cell's widgets in drawing order; false when there is no room for them.
bool TakeCell(const gcUIWidget* first, cArray<cSubHandleT<gcUIWidget>>& out)
{
    int count = 0;
    const gcUIWidget* widget = first;
    // first must not be null, as it is counted before any test. The walk ends on coming back to
    // first or at a null link, so a ring of three counts 3.
    do {
        ++count;
        widget = widget->GetNextZWidget();
    } while (widget != nullptr && widget != first);
    if (!out.SetSize(count, cSubHandleT<gcUIWidget>())) {
        return false;
    }
    widget = first;
    for (int i = 0; i < count; ++i, widget = widget->GetNextZWidget()) {
        out[i] = widget->GetHandle();
    }
    return true;
}

} // namespace

gcDoUIWidgetForEach::~gcDoUIWidgetForEach() = default;

bool gcDoUIWidgetForEach::ReadOwnFields(cReadBlock& block, cMemPool*)
{
    return body.Read(block);
}

void gcDoUIWidgetForEach::VisitOwnFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    body.VisitReferences(flags, this, visit, context, mode);
}

float gcDoUIWidgetForEach::Run() const
{
    gcUIWidgetGroup* group = gcUIAction::GetTarget<gcUIWidgetGroup>(widget);
    if (group == nullptr) {
        return 0.0f;
    }
    gcUIDialog* dialog = group->GetDialog();
    // Taken before any body runs, so that the group can later be found again without reading
    // through a pointer that may be stale.
    const cSubHandleT<gcUIWidget> groupHandle = group->GetHandle();
    gcEvent::gcLoop loop;
    cArray<cSubHandleT<gcUIWidget>> cell;
    const int cells = group->GetNumCells();
    bool running = true;
    for (int i = 0; running && i < cells; ++i) {
        gcUIWidget* first = group->GetCellWidget(i);
        // An empty cell and one whose array could not be sized are both passed over, and the walk
        // goes on.
        if (first == nullptr || !TakeCell(first, cell)) {
            continue;
        }
        for (int k = 0; running && k < cell.GetSize(); ++k) {
            gcUIWidget* current = dialog != nullptr ? dialog->GetControl(cell[k], 0) : nullptr;
            // Also drops a widget that a body has moved to another group. The group pointer is
            // only compared here, not read through.
            if (current == nullptr || current->GetParentGroup() != group) {
                continue;
            }
            running = loop.Update(current, body);
        }
        // A body may remove the group itself: it must still be the one in its slot.
        if (running && groupHandle.GetWord() != 0 &&
            (dialog == nullptr || dialog->GetControl(groupHandle, 0) != group)) {
            // Stops the walk before the next cell would be read through group.
            running = false;
        }
    }
    return loop.End();
}
