#pragma once
// The frame the interface statements share: the widget selector that every one but the fade holds, read
// right after the statement block and resolved afresh on every run, and the look-ups they have in common.

#include "core/objects/cHandle.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/selectors/gcDesiredUIWidget.h"

class eSprite;
class gcDesiredSprite;

namespace gcUIAction {

// The widget the selector names in the running frame when it is a T: kind 0 names none; kind 7 the
// widget of the data's dialog (its open spawned copy for a spawnable one) whose slot and tag match;
// other kinds the running event's object. Null otherwise.
template <class T> T* GetTarget(const gcDesiredUIWidgetHelper& selector)
{
    return static_cast<T*>(selector.GetWidget(T::Type(), true));
}

// The sprite the selector names, as a handle; the empty handle when it names none.
cHandleT<eSprite> GetSprite(const gcDesiredSprite& selector);

// Whether slot names one of a control's three sprites.
bool IsSpriteSlot(int slot);

} // namespace gcUIAction

// A statement that names its widget by the selector: its record holds the selector block right after the
// statement block, then what Self::ReadOwnFields reads. Self may give VisitOwnFields for its own handles
// and sub-objects.
template <class Self> class gcUIActionFrame : public gcRecordFrame<Self, gcAction>
{
public:
    explicit gcUIActionFrame(cBase* owner) : gcRecordFrame<Self, gcAction>(owner) {}

    bool ReadFields(cReadBlock& block, cMemPool* pool)
    {
        return widget.Read(block) && static_cast<Self*>(this)->ReadOwnFields(block, pool);
    }
    void VisitFields(unsigned int flags, cBase::VisitFunc visit, void* context, unsigned int mode)
    {
        widget.VisitReferences(flags, this, visit, context, mode);
        static_cast<Self*>(this)->VisitOwnFields(flags, visit, context, mode);
    }
    void VisitOwnFields(unsigned int, cBase::VisitFunc, void*, unsigned int) {}

    gcDesiredUIWidgetHelper widget;
};
