/*
 * Answers numbered questions about a widget list by asking its subscriber. Each Compute finds the
 * list and subscriber anew, and only the two item queries evaluate the argument. Those two are
 * inverses that carry an item through a float as raw bits.
 */
#include "game/script/ui/gcValUIListInfo.h"

#include "core/text/cListSubscriber.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/core/gcTruncateToInt.h"
#include "game/ui/widgets/gcUIWidgetList.h"

#include <bit>
#include <cstdint>

GC_DEFINE_GAME_TYPE(gcValUIListInfo, 497)

bool gcValUIListInfo::ReadOwnFields(cReadBlock& block, cMemPool*)
{
    if (!block.Read(m_nQuery)) {
        return false;
    }
    m_argument.Read(block);
    return true;
}

void gcValUIListInfo::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    // The base call covers only the selector; without the second call, references held by the
    // argument would go unvisited.
    gcValUIFrame::VisitFields(flags, visit, context, mode);
    m_argument.VisitReferences(flags, this, visit, context, mode);
}

float gcValUIListInfo::Compute() const
{
    const gcUIWidgetList* list = Target<gcUIWidgetList>();
    const cListSubscriber* subscriber = list != nullptr ? list->GetSubscriber() : nullptr;
    if (subscriber == nullptr) {
        return 0.0f;
    }
    switch (m_nQuery) {
    case kCount:
        return static_cast<float>(subscriber->GetNumItems());
    case kSelection:
        return static_cast<float>(subscriber->GetSelection());
    case kFirstVisible:
        return static_cast<float>(subscriber->GetFirstVisible());
    case kNumVisible:
        return static_cast<float>(subscriber->GetNumVisible());
    case kItemAt: {
        // A position past the integer range saturates rather than wrapping.
        const int position = gcTruncateToInt(gcExpressionFrame::Evaluate(m_argument.Get()));
        // The bits are kept, not the number: the word 0x3F800000 comes out as 1.0.
        const auto word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(subscriber->GetItem(position)));
        return std::bit_cast<float>(word);
    }
    case kIndexOf: {
        // Converting by value would break the round trip with kItemAt; here 1.0 must become
        // 0x3F800000, not 1.
        const auto word = std::bit_cast<uint32_t>(gcExpressionFrame::Evaluate(m_argument.Get()));
        return static_cast<float>(subscriber->GetIndex(reinterpret_cast<void*>(static_cast<uintptr_t>(word))));
    }
    default:
        return 0.0f;
    }
}
