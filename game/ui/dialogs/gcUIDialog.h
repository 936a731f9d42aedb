#pragma once
// A dialog of the user interface. For now what the waiting loops, the loader and the script
// selectors need: which interface it is open in, whether it takes the focus or pauses the game, its
// per-frame update and full-screen draw (counted until the widget tree draws), its controls with the
// focused one and the one under the pointer, and whether it is a spawnable template or a spawned copy.

#include "core/containers/cArray.h"
#include "core/objects/cObject.h"
#include "core/system/cTimeValue.h"

class gcUI;
class gcUIWidget;

class gcUIDialog : public cObject
{
    SNOW_TYPE(gcUIDialog)
public:
    // The game layer's type id of dialogs.
    static constexpr unsigned int kTypeId = 129;
    // A template of which copies are shown: selectors move on to its active spawned copy.
    static constexpr unsigned int kFlagSpawnable = 0x200;
    // Control slots: a control's slot is the low 16 bits of its id.
    static constexpr int kMaxControls = 0x10000;

    explicit gcUIDialog(cBase* owner = nullptr) : cObject(owner) {}
    // Leaves the interface it is open in; its controls are then in no dialog.
    ~gcUIDialog() override;
    gcUIDialog(const gcUIDialog&) = delete;
    gcUIDialog& operator=(const gcUIDialog&) = delete;

    void AssignCopy(const cBase*) override {}

    // The dialog that handle names; null when it names none or something else.
    static gcUIDialog* FromHandle(const cHandle& handle);

    void Update(cTimeValue time);
    void Draw(unsigned int flags);
    bool IsOpen() const { return m_pUI != nullptr; }
    bool IsSpawnable() const { return (m_nFlags & kFlagSpawnable) != 0; }

    // The control in slot (id & 0xFFFF) + offset: null for id 0, for a slot outside the controls or
    // empty, and, with offset 0, for a control whose id is not id.
    gcUIWidget* GetControl(cSubHandleT<gcUIWidget> id, int offset) const;
    int GetNumControls() const { return m_controls.GetSize(); }

    // The interface it currently belongs to; null while closed.
    gcUI* m_pUI = nullptr;
    // It can hold the focus.
    bool m_bFocusable = true;
    // It pauses the game while open.
    bool m_bPausing = false;
    unsigned int m_nFlags = 0;
    // The id of the control that has the focus; 0 when none has.
    cSubHandleT<gcUIWidget> m_focusedControlId;
    // The control under the pointer, as the last update found it; null when none.
    gcUIWidget* m_pMouseOverControl = nullptr;
    // For a spawned copy, the spawnable dialog it was made from.
    cHandleT<gcUIDialog> m_hSpawnTemplate;

    int m_nUpdates = 0;
    cTimeValue m_lastUpdateTime;
    int m_nDraws = 0;

private:
    friend class gcUIWidget;

    // Appends control; its slot, or -1 when every slot is taken or no storage can be had.
    int AddControl(gcUIWidget* control);
    // Empties control's slot and forgets it as the control under the pointer.
    void RemoveControl(const gcUIWidget* control);

    // Not owned: each control leaves its slot as it goes.
    cArray<gcUIWidget*> m_controls;
};
