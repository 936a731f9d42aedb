#pragma once
// The statement that sets a text control's text, or one of its text parameters, from a string-table entry,
// a text value, or the entry at a position of a table chosen when it runs.

#include "game/script/ui/gcUIActionTally.h"
#include "core/objects/cBasePtr.h"
#include "game/script/selectors/gcDesiredObjectT.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/ui/gcUIAction.h"
#include "game/ui/controls/gcUITextControl.h"

class gcStringValue;

class gcDoUISetText : public gcUIActionFrame<gcDoUISetText>
{
    SNOW_TYPE(gcDoUISetText)
public:
    static constexpr unsigned int kVersion = 6;

    enum eMode : int
    {
        kModeEntry = 0,
        kModeValue = 1,
        kModeTablePosition = 2,
    };
    // Only this parameter flag sends the text to a parameter; any other sets the text itself.
    static constexpr int kToParameter = 1;

    explicit gcDoUISetText(cBase* owner);
    gcDoUISetText(const gcDoUISetText&) = delete;
    // Flag bits, plain fields and the selector; the text value, table selector and index deep.
    gcDoUISetText& operator=(const gcDoUISetText&) = default;
    ~gcDoUISetText() override;

    // The mode and parameter flag come before the selector in this record.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 1.0 once handed to the control (also for an unknown mode); 0.0 without a text control,
    // or in mode 2 without a table or with a position outside it.
    float Evaluate() const override { return s_tally.Note(Run()); }

    // Runs since start-up, for the program's report.
    static inline gcUIActionTally s_tally;

    int nMode = kModeEntry;
    int nParameterFlag = 0;
    gcUITextControl::TextRef entry;
    cBasePtrT<gcStringValue> m_pText;
    cBasePtrT<gcDesiredStringTable> m_pTable;
    gcDesiredValue index;
    int nParameterSlot = 0;

private:
    // The statement's work; Evaluate counts its result.
    float Run() const;
};
