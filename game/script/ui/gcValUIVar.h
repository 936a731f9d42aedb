#pragma once
// The catch-all interface value: a code picks one of the dialog's variables and states (the values it was
// opened and closed with, three free numbers, time open, settled, backdrop, open, focused) or a widget or
// text-control property that has no value of its own. The dialog variables live in the dialog, so values
// with the same code and dialog share them.

#include "game/script/ui/gcValUI.h"

class gcValUIVar : public gcValUIFrame<gcValUIVar>
{
    SNOW_TYPE(gcValUIVar)
public:
    // The codes as data stores them; others read 0.0 and ignore assignment.
    enum eCode : int
    {
        kOpenValue1 = 0,
        kCloseValue = 1,
        kTimeOpen = 2,
        kTextLength = 3,
        kSettled = 4,
        kFreeValue1 = 5,
        kBackdrop = 6,
        kOpen = 7,
        kFocused = 8,
        kOpenValue2 = 9,
        kFreeValue2 = 10,
        kOpenValue3 = 11,
        kFreeValue3 = 12,
        kFocusable = 13,
        kPointedAt = 14,
        kWrapWidth = 15,
        kPassword = 16,
        kNumCodes = 17,
    };

    explicit gcValUIVar(cBase* owner) : gcValUIFrame(owner) {}
    gcValUIVar(const gcValUIVar&) = delete;
    gcValUIVar& operator=(const gcValUIVar&) = default;

    // The code.
    bool ReadOwnFields(cReadBlock& block, cMemPool* pool);
    float Compute() const;
    // Read-only codes (2, 3, 4, 7, 8, 13, 14) ignore it.
    void Set(float value) override;

    int m_nCode = kOpenValue1;

private:
    // The dialog variable a code names (0-6); -1 for codes that name none.
    static int VariableOf(int code);
};
