#pragma once
// The statement that runs its body once for every widget a group holds directly, cell by cell and in each
// cell in drawing order, with the widget as the frame's "<Iterator>".

#include "game/script/ui/gcUIActionTally.h"
#include "game/script/core/gcExpressionList.h"
#include "game/script/ui/gcUIAction.h"

class gcDoUIWidgetForEach : public gcUIActionFrame<gcDoUIWidgetForEach>
{
    SNOW_TYPE(gcDoUIWidgetForEach)
public:
    static constexpr unsigned int kVersion = 1;

    explicit gcDoUIWidgetForEach(cBase* owner) : gcUIActionFrame(owner), body(this) {}
    gcDoUIWidgetForEach(const gcDoUIWidgetForEach&) = delete;
    gcDoUIWidgetForEach& operator=(const gcDoUIWidgetForEach&) = default;
    ~gcDoUIWidgetForEach() override;

    bool ReadOwnFields(cReadBlock& block, cMemPool* pool);
    void VisitOwnFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: the frame's result after the last pass (0.0 without a group or a widget). A break ends
    // the loop alone; a return ends the enclosing statements too. Each cell's widgets are taken when the
    // cell is entered and found again by sub-handle before their pass, so a body that removes widgets
    // never leads the walk onto freed ones: those it removed are passed over.
    float Evaluate() const override { return s_tally.Note(Run()); }

    // Runs since start-up, for the program's report.
    static inline gcUIActionTally s_tally;

    gcExpressionList body;

private:
    // The statement's work; Evaluate counts its result.
    float Run() const;
};
