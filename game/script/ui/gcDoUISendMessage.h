#pragma once
// The statement that sends a message to a widget or a dialog, with eight numeric arguments and event
// parameters, and gives back what the receiver's handlers answered. The handlers run at once, inside the
// sender's frame, and their handled flag comes back to the sender.

#include "game/script/ui/gcUIActionTally.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/statements/gcScriptCall.h"
#include "game/script/ui/gcUIAction.h"

class gcDoUISendMessage : public gcUIActionFrame<gcDoUISendMessage>
{
    SNOW_TYPE(gcDoUISendMessage)
public:
    static constexpr unsigned int kVersion = 1;

    explicit gcDoUISendMessage(cBase* owner);
    gcDoUISendMessage(const gcDoUISendMessage&) = delete;
    gcDoUISendMessage& operator=(const gcDoUISendMessage&) = default;
    ~gcDoUISendMessage() override;

    // The message selector, the arguments (exactly eight kept), the parameter selector, the dialog flag.
    bool ReadOwnFields(cReadBlock& block, cMemPool* pool);
    void VisitOwnFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: what the receiver's handlers answered (0.0 when none ran); 0.0 without sending when
    // there is no receiver or its dialog is not open on an interface.
    float Evaluate() const override { return s_tally.Note(Run()); }

    // Runs since start-up, for the program's report.
    static inline gcUIActionTally s_tally;

    gcDesiredEnumerationEntry message;
    // The arguments and the optional parameter selector.
    gcScriptCall call;
    bool bDialog = false;

private:
    // The statement's work; Evaluate counts its result.
    float Run() const;
};
