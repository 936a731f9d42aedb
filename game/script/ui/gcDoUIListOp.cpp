/*
 * Selects an item in a widget list or changes the items of the subscriber behind it. Run needs
 * both the list and its subscriber; selection then goes to the list, while the other operations go
 * to the subscriber, after a check that it can be modified and a call to Attach. The value is
 * evaluated inside the chosen case, as an index, a count or a float item.
 */
#include "game/script/ui/gcDoUIListOp.h"

#include "core/files/cReadBlock.h"
#include "core/text/cListSubscriber.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/text/gcGenericSubscriber.h"
#include "game/ui/widgets/gcUIWidgetList.h"

GC_DEFINE_GAME_TYPE(gcDoUIListOp, 478)

gcDoUIListOp::~gcDoUIListOp() = default;

bool gcDoUIListOp::ReadOwnFields(cReadBlock& block, cMemPool*)
{
    value.Read(block);
    return block.Read(nOperation);
}

void gcDoUIListOp::VisitOwnFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    value.VisitReferences(flags, this, visit, context, mode);
}

float gcDoUIListOp::Run() const
{
    gcUIWidgetList* list = gcUIAction::GetTarget<gcUIWidgetList>(widget);
    cListSubscriber* subscriber = list != nullptr ? list->GetSubscriber() : nullptr;
    if (subscriber == nullptr) {
        return 0.0f;
    }
    // Selecting leaves the items alone, so it works on a subscriber that cannot be modified too.
    if (nOperation != kSelect) {
        if (!subscriber->IsModifiable()) {
            return 0.0f;
        }
        subscriber->Attach();
    }
    switch (nOperation) {
    case kSelect:
        list->SelectItem(value.EvaluateToInt(), true);
        break;
    case kAdd:
        // The item is the bit pattern of the float, not its integer value: 1.0 is stored as
        // 0x3F800000.
        subscriber->OnAdded(gcGenericSubscriber::MakeItem(gcExpressionFrame::Evaluate(value.Get())));
        break;
    case kRemoveAt:
        // OnRemoved takes an item, so the index is first turned into the item at that position.
        subscriber->OnRemoved(subscriber->GetItem(value.EvaluateToInt()));
        break;
    case kClear:
        subscriber->OnCleared();
        break;
    case kResetToCount: {
        const int count = value.EvaluateToInt();
        // A matching count leaves the list untouched, even if its items are not the numbers 0 to
        // count - 1.
        if (count != subscriber->GetNumItems()) {
            subscriber->OnCleared();
            // A list without storage only counts: item by item, a large count would hold the frame for
            // as many calls.
            auto* generic = dcast<gcGenericSubscriber*>(subscriber);
            if (generic != nullptr && generic->GetCapacity() == 0) {
                generic->AddPositions(count);
                break;
            }
            // A full subscriber takes no more: the rest of a huge count is not asked for.
            for (int i = 0; i < count; ++i) {
                // An unchanged number of items shows that the last one was refused. With room for
                // 3 and a count of 5, the items 0, 1 and 2 go in, the fourth call changes nothing
                // and the loop ends.
                const int before = subscriber->GetNumItems();
                subscriber->OnAdded(gcGenericSubscriber::MakeItem(static_cast<float>(i)));
                if (subscriber->GetNumItems() == before) {
                    break;
                }
            }
        }
        break;
    }
    case kRemoveValue:
        // The value must give the same float as when the item was added, since the item is made
        // from its bits in the same way.
        subscriber->OnRemoved(gcGenericSubscriber::MakeItem(gcExpressionFrame::Evaluate(value.Get())));
        break;
    default:
        break;
    }
    // The result is 0.0 after success as well, so a script cannot use it to tell whether the list
    // changed.
    return 0.0f;
}
