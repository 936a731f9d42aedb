// Entity readings: the state handlers' assignments (in loops and conditions too) that store an entity direction,
// distance, screen, point or navigation-mesh value in a variable, found by class in the loaded state machines; the
// line gives each variable's last value.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "app/kinds/SnowvaleReadings.h"
#include "game/core/gcGameTypes.h"
#include "game/script/definitions/gcVariable.h"
#include "game/script/actions/gcDoEntityForEach.h"
#include "game/script/states/gcState.h"
#include "game/script/states/gcStateHandler.h"
#include "game/script/states/gcStateMachine.h"
#include "game/script/statements/gcDoEvaluation.h"
#include "game/script/statements/gcDoSetValue.h"
#include "game/script/values/gcValEntityDirection.h"
#include "game/script/values/gcValEntityDistance.h"
#include "game/script/values/gcValEntityScreenValue.h"
#include "game/script/values/gcValNavMeshDirection.h"
#include "game/script/values/gcValPointValue.h"
#include "game/script/values/gcValVariable.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Reading = SnowvaleReading;

// A null value matches none of the types and gives false, so callers may pass a statement's value
// unchecked.
bool IsReading(const cBase* value)
{
    for (const cType* type : {gcValEntityDirection::Type(), gcValEntityDistance::Type(), gcValEntityScreenValue::Type(),
                              gcValNavMeshDirection::Type(), gcValPointValue::Type()}) {
        if (value != nullptr && value->IsA(type)) {
            return true;
        }
    }
    return false;
}

// Declared ahead because Collect and CollectList call each other: a loop or condition sends its
// inner lists back through CollectList, so nesting of any depth is followed.
void Collect(const gcExpression* statement, std::vector<Reading>* readings);

// Every statement of list, with those of the loops and conditions among them.
void CollectList(const gcExpressionList& list, std::vector<Reading>* readings)
{
    for (const gcExpression* statement = list.GetHead(); statement != nullptr; statement = statement->GetNext()) {
        Collect(statement, readings);
    }
}

// Walks depth first in statement order and appends at most one reading per variable. Statements
// that are neither a loop, a condition nor a matching assignment are passed over.
void Collect(const gcExpression* statement, std::vector<Reading>* readings)
{
    if (const auto* loop = dcast<const gcDoEntityForEach*>(statement)) {
        CollectList(loop->body, readings);
        return;
    }
    if (const auto* condition = dcast<const gcDoEvaluation*>(statement)) {
        // The statement getters are called on a non-const object; the lists themselves are only
        // read, since CollectList takes them by const reference.
        auto* mutableCondition = const_cast<gcDoEvaluation*>(condition);
        // The then list goes first, so if both branches store to one variable, the then branch's
        // value gives the class name.
        CollectList(mutableCondition->GetThenStatements(), readings);
        CollectList(mutableCondition->GetElseStatements(), readings);
        return;
    }
    const auto* set = dcast<const gcDoSetValue*>(statement);
    // Getting past IsReading also means the value is not null, which the GetValue()->GetType()
    // call below relies on.
    if (set == nullptr || !IsReading(set->GetValue())) {
        return;
    }
    const auto* target = dcast<const gcValVariable*>(set->GetTarget());
    gcVariable* variable = target != nullptr ? target->m_hVariable.Get() : nullptr;
    if (variable == nullptr) {
        return;
    }
    // The match is on the resolved variable, not on the value's class. If one state stores a
    // distance in a variable and a later one stores a direction in it, a single entry remains,
    // named after the distance.
    for (const Reading& r : *readings) {
        if (r.variable.Get() == variable) {
            return; // another state's handler stores the same reading
        }
    }
    // A type without a row in the game type table is still recorded, with "?" for its class name.
    const gcGameTypeRow* row = gcGameTypes::GetRow(set->GetValue()->GetType()->GetTypeId());
    readings->push_back({row != nullptr ? row->className : "?", cHandleT<gcVariable>(variable)});
}

class EntityReadings : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        // The kind is a single static object, so readings of an earlier start would otherwise stay
        // in the list.
        m_readings.clear();
        // The statements of every state's handlers.
        content.ForEach<gcStateMachine>([this](gcStateMachine& machine) {
            for (int i = 0; i < machine.pStates.GetSize(); ++i) {
                const gcState* state = machine.pStates[i];
                // The null test on state sits in the loop condition and comes before pHandlers is
                // touched, so an empty state slot simply runs no passes.
                for (int j = 0; state != nullptr && j < state->pHandlers.GetSize(); ++j) {
                    const gcStateHandler* handler = state->pHandlers[j];
                    const gcEvent* event =
                        handler != nullptr ? static_cast<const gcEvent*>(handler->pActions) : nullptr;
                    // Handlers without actions are passed over here, and so are null handlers,
                    // which gave a null event above.
                    if (event != nullptr) {
                        CollectList(event->GetStatements(), &m_readings);
                    }
                }
            }
        });
        return !m_readings.empty();
    }

    void Report(int) override
    {
        // The readings hold a class name and a variable handle but no value, so the texts are made
        // only now, when the last values are wanted.
        const std::vector<std::string> values = SnowvaleReadingTexts(m_readings);
        std::printf("  entity readings: %s by state handlers: %s\n",
                    SnowvaleCount(static_cast<int>(values.size()), "reading").c_str(), SnowvaleJoin(values).c_str());
    }

private:
    // One entry per distinct variable, in the order first met; filled by Start and kept until the
    // next Start.
    std::vector<Reading> m_readings;
};

} // namespace

SnowvaleKind& SnowvaleEntityReadings()
{
    // Created on the first call and returned by every later one, so its state outlives a run and
    // Start has to reset it.
    static EntityReadings s_kind;
    return s_kind;
}
