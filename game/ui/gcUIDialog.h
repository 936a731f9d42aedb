#pragma once
// A dialog of the user interface. For now what the waiting loops and the loader need: which
// interface it is open in, whether it takes the focus or pauses the game, and its per-frame update
// and full-screen draw (counted until the widget tree draws).

#include "core/objects/cObject.h"
#include "core/system/cTimeValue.h"

class gcUI;

class gcUIDialog : public cObject
{
public:
    // The game layer's type id of dialogs.
    static constexpr unsigned int kTypeId = 129;

    explicit gcUIDialog(cBase* owner = nullptr) : cObject(owner) {}
    // Leaves the interface it is open in.
    ~gcUIDialog() override;
    gcUIDialog(const gcUIDialog&) = delete;
    gcUIDialog& operator=(const gcUIDialog&) = delete;

    // cBase: the dialogs' type record once the game layer has registered it.
    const cType* GetType() const override;
    void AssignCopy(const cBase*) override {}

    // The dialog that handle names; null when it names none or something else.
    static gcUIDialog* FromHandle(const cHandle& handle);

    void Update(cTimeValue time);
    void Draw(unsigned int flags);
    bool IsOpen() const { return m_pUI != nullptr; }

    // The interface it currently belongs to; null while closed.
    gcUI* m_pUI = nullptr;
    // It can hold the focus.
    bool m_bFocusable = true;
    // It pauses the game while open.
    bool m_bPausing = false;

    int m_nUpdates = 0;
    cTimeValue m_lastUpdateTime;
    int m_nDraws = 0;
};
