#pragma once
// The statement that opens a dialog on an interface manager, closes it, or closes every dialog of one or
// all managers. The dialog keeps a pointer to the statement that opened or closed it and reads its
// transition settings, objects, values and events from there.

#include "core/objects/cBasePtr.h"
#include "core/objects/cHandle.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/selectors/gcDesiredCamera.h"
#include "game/script/selectors/gcDesiredObject.h"
#include "game/script/selectors/gcDesiredUIWidget.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "math/mVec2.h"

class gcUI;

class gcDoUIShowDialog : public gcRecordFrame<gcDoUIShowDialog, gcAction>
{
    SNOW_TYPE(gcDoUIShowDialog)
public:
    static constexpr unsigned int kVersion = 12;
    static constexpr unsigned int kLowestVersion = 9;
    static constexpr int kNumResultSlots = 10;

    enum eFlags : unsigned int
    {
        kFlagOpen = 0x1,
        kFlagEased = 0x4,
        kFlagNoFocus = 0x8,
        kFlagFocusFirst = 0x10,
        kFlagAllViewports = 0x20,
        kFlagCurrentUI = 0x40,
        kFlagCloseAll = 0x80,
        kFlagOwnTransition = 0x100,
        kFlagKeepValues = 0x200,
    };
    static constexpr unsigned int kDefaultFlags = kFlagOpen | kFlagFocusFirst | kFlagCurrentUI;

    // Opens the initiator's dialog on the current manager, focusing its first control; no transition.
    explicit gcDoUIShowDialog(cBase* owner);
    gcDoUIShowDialog(const gcDoUIShowDialog&) = delete;
    // Every field; values, object selectors and events deep.
    gcDoUIShowDialog& operator=(const gcDoUIShowDialog&) = default;
    ~gcDoUIShowDialog() override;

    // The record frame (versions 9 to 12): the two selectors, flags, transition, values, events, object
    // selectors and, from version 10, the result slot. Versions 9 and 10 knew no transition flag: a
    // transition kind there means the statement's own transition.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the selectors, the transition time, the fade material, the values, the object
    // selectors and the events, in that order.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 1.0 once done (also with nothing to close, or an open that failed); 0.0 when the
    // dialog or a fade's material is missing.
    float Evaluate() const override;

    // The manager that close-all and open work on.
    gcUI* ChooseUI() const;
    // The events when they have statements; else null.
    const gcEvent* GetShownEvent() const { return WithStatements(m_pShownEvent); }
    const gcEvent* GetHiddenEvent() const { return WithStatements(m_pHiddenEvent); }

    gcDesiredCamera camera;
    gcDesiredUIDialog dialog;
    unsigned int nFlags = kDefaultFlags;
    unsigned int nTransitionKind = 0;
    gcDesiredValue transitionTime;
    cHandle fadeMaterial;
    mVec2 slideStart{0.0f, 0.0f};
    mVec2 slideEnd{0.0f, 0.0f};
    gcDesiredValue firstValue;
    gcDesiredValue secondValue;
    gcDesiredValue thirdValue;
    cBasePtrT<gcDesiredObject> m_pFirstObject;
    cBasePtrT<gcDesiredObject> m_pSecondObject;
    bool bStoreResult = false;
    unsigned int nResultSlot = 0;
    cBasePtrT<gcEvent> m_pShownEvent;
    cBasePtrT<gcEvent> m_pHiddenEvent;

private:
    static const gcEvent* WithStatements(const gcEvent* event)
    {
        return event != nullptr && !event->GetStatements().IsEmpty() ? event : nullptr;
    }
    // With store result and a running script, the result slot's temporary object becomes object.
    void StoreResult(cBase* object) const;
};
