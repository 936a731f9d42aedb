// Values: how often each class of the scripts' data values was evaluated, the range the random numbers drew,
// the state timers that scripts armed and the final values of the loaded variables.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "game/core/gcGameTypes.h"
#include "game/script/definitions/gcVariable.h"
#include "game/script/states/gcStateMachine.h"
#include "game/script/values/gcValEnumerationEntry.h"
#include "game/script/values/gcValEventVar.h"
#include "game/script/values/gcValObjectTests.h"
#include "game/script/values/gcValRandomNumber.h"
#include "game/script/values/gcValStateTimer.h"
#include "game/script/values/gcValStringCompare.h"
#include "game/script/values/gcValStringIndex.h"
#include "game/script/values/gcValVariable.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A data-value class and its evaluation count.
struct ValueClass
{
    // The address of the class's static Type function, called when the name is needed.
    const cType* (*type)();
    // Points at the class's live counter, so a read through it gives the count at that moment.
    const int* evaluations;
};

// Builds a table row for T, which must have a static Type() and a static int s_nEvaluations.
template <class T> ValueClass Counted()
{
    return ValueClass{&T::Type, &T::s_nEvaluations};
}

// Reports script values from two sources. The evaluation, draw and timer counts are static members
// of the value classes, which Report reads directly; Start does not reset them, so they also
// include what ran before it. The variables are gathered by Start as handles and read in Report,
// which gives their values at the end rather than at the start.
class Values : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_variables.clear();
        bool scripted = false;
        content.ForEach<gcVariable>(
            [this](gcVariable& variable) { m_variables.push_back(cHandleT<gcVariable>(&variable)); });
        // One state machine is enough to make the report worthwhile, even when no variable was
        // loaded.
        content.ForEach<gcStateMachine>([&scripted](gcStateMachine&) { scripted = true; });
        return scripted || !m_variables.empty();
    }

    void Report(int) override
    {
        // Built once, at the first Report. Later calls still see current counts because the rows
        // hold pointers, not numbers.
        static const ValueClass kClasses[] = {
            Counted<gcValConstant>(),          Counted<gcValVariable>(),         Counted<gcValExternalVariable>(),
            Counted<gcValEventVar>(),          Counted<gcValEnumerationEntry>(), Counted<gcValRandomNumber>(),
            Counted<gcValStateTimer>(),        Counted<gcValObjectIsValid>(),    Counted<gcValObjectHasRelation>(),
            Counted<gcValObjectHasCategory>(), Counted<gcValObjectCompare>(),    Counted<gcValStringCompare>(),
            Counted<gcValStringIndex>(),
        };
        std::vector<std::string> evaluated;
        for (const ValueClass& c : kClasses) {
            // Classes that were never evaluated are left out, and the total printed is of classes,
            // not evaluations: counts of 12, 0 and 3 give "2 value classes".
            if (*c.evaluations > 0) {
                const gcGameTypeRow* row = gcGameTypes::GetRow(c.type()->GetTypeId());
                evaluated.push_back(SnowvaleFormat("%s %i", row != nullptr ? row->className : "?", *c.evaluations));
            }
        }
        std::string draws = SnowvaleCount(gcValRandomNumber::s_nDraws, "random draw");
        // The lowest and highest numbers mean something only after a draw, so the range is left
        // off while the count is zero.
        if (gcValRandomNumber::s_nDraws > 0) {
            draws += SnowvaleFormat(" from %.2f to %.2f", static_cast<double>(gcValRandomNumber::s_fLowestDrawn),
                                    static_cast<double>(gcValRandomNumber::s_fHighestDrawn));
        }
        std::vector<std::string> variables;
        for (const cHandleT<gcVariable>& handle : m_variables) {
            // A variable that is gone by now gives null and is skipped, so the number reported can
            // be lower than the number of handles Start stored.
            if (const gcVariable* variable = handle.Get()) {
                variables.push_back(SnowvaleQuoted(variable) +
                                    SnowvaleFormat(" %.2f", static_cast<double>(variable->fValue)));
            }
        }
        std::printf("  values: %s evaluated (%s); %s; %s armed; %s (%s)\n",
                    SnowvaleCount(static_cast<int>(evaluated.size()), "value class", "value classes").c_str(),
                    SnowvaleJoin(evaluated).c_str(), draws.c_str(),
                    SnowvaleCount(gcValStateTimer::s_nArmed, "state timer").c_str(),
                    SnowvaleCount(static_cast<int>(variables.size()), "variable").c_str(),
                    SnowvaleJoin(variables).c_str());
    }

private:
    std::vector<cHandleT<gcVariable>> m_variables;
};

} // namespace

SnowvaleKind& SnowvaleValues()
{
    static Values s_kind;
    return s_kind;
}
