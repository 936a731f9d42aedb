#pragma once
// The statement that edits an edit box's text from a script: appends or inserts a text, deletes at or
// before the cursor, or moves the cursor.

#include "game/script/ui/gcUIActionTally.h"
#include "core/objects/cBasePtr.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/ui/gcUIAction.h"

class gcStringValue;

class gcDoUIEditBoxOp : public gcUIActionFrame<gcDoUIEditBoxOp>
{
    SNOW_TYPE(gcDoUIEditBoxOp)
public:
    static constexpr unsigned int kVersion = 2;
    // Characters a text is fetched into, terminator included.
    static constexpr int kTextSize = 4096;

    enum eOperation : int
    {
        kAppend = 0,
        kInsert = 1,
        kDeleteForward = 2,
        kDeleteBackward = 3,
        kSetCursor = 4,
        kMoveCursor = 5,
    };

    explicit gcDoUIEditBoxOp(cBase* owner) : gcUIActionFrame(owner), m_pText(this), value(this) {}
    gcDoUIEditBoxOp(const gcDoUIEditBoxOp&) = delete;
    gcDoUIEditBoxOp& operator=(const gcDoUIEditBoxOp&) = default;
    ~gcDoUIEditBoxOp() override;

    bool ReadOwnFields(cReadBlock& block, cMemPool* pool);
    void VisitOwnFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 1.0, also when the box changed nothing; 0.0 without an edit box, or without a text for
    // appending and inserting.
    float Evaluate() const override { return s_tally.Note(Run()); }

    // Runs since start-up, for the program's report.
    static inline gcUIActionTally s_tally;

    int nOperation = kDeleteBackward;
    cBasePtrT<gcStringValue> m_pText;
    // The cursor position or step, truncated toward zero.
    gcDesiredValue value;

private:
    // The statement's work; Evaluate counts its result.
    float Run() const;
};
