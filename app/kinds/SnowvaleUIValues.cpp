// Interface values: the dialogs' handlers' assignments that store an interface value (a widget's flag,
// position, size, text parameter, a dialog variable, list information, ...) in a variable, and those that
// assign to one; the line gives each stored reading's last value and the classes assigned to.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "app/kinds/SnowvaleReadings.h"
#include "app/kinds/SnowvaleDialogStatements.h"
#include "game/core/gcGameTypes.h"
#include "game/script/definitions/gcVariable.h"
#include "game/script/statements/gcDoSetValue.h"
#include "game/script/ui/gcValUI.h"
#include "game/script/ui/gcValUIGeometry.h"
#include "game/script/ui/gcValUIListInfo.h"
#include "game/script/ui/gcValUITexCoord.h"
#include "game/script/ui/gcValUIVar.h"
#include "game/script/values/gcValVariable.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The interface value's class name; null when value is none.
const char* UIValueClass(const cBase* value)
{
    if (value == nullptr) {
        return nullptr;
    }
    // This list decides what counts as an interface value: a class that matches none of these
    // types gives null, and its assignments go unreported by the callers below. A new interface
    // value class needs an entry here.
    for (const cType* type :
         {gcValUIVisible::Type(), gcValUIEnabled::Type(), gcValUIMouseOver::Type(), gcValUIChecked::Type(),
          gcValUIOpacity::Type(), gcValUIGroupWrap::Type(), gcValUIScrollable::Type(), gcValUITextParam::Type(),
          gcValUIVar::Type(), gcValUIPosition::Type(), gcValUISize::Type(), gcValUITexCoord::Type(),
          gcValUIListInfo::Type()}) {
        if (value->IsA(type)) {
            // The name is looked up by the value's own type, not by the list entry it matched, so
            // a class derived from a listed one shows under its own name; "?" stands for a type
            // without a row.
            const gcGameTypeRow* row = gcGameTypes::GetRow(value->GetType()->GetTypeId());
            return row != nullptr ? row->className : "?";
        }
    }
    return nullptr;
}

// Sorts the assignment statements in the dialogs into two groups when Start runs: those that write
// to an interface value and those that copy one into a variable. It counts statements found, not
// how often they ran. For the second group it keeps a handle to the variable, which lets Report
// show the value held at the end of the run.
class UIValues : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_readings.clear();
        m_assigned.clear();
        SnowvaleForEachDialogStatement(content, [this](gcUIDialog&, const gcExpression& statement) {
            const auto* set = dcast<const gcDoSetValue*>(&statement);
            if (set == nullptr) {
                return;
            }
            // The target is tested first, so a statement that copies one interface value to
            // another counts once, as an assignment, and never as a reading.
            if (const char* assigned = UIValueClass(set->GetTarget())) {
                // One entry is added for each statement, without merging: two statements that set
                // the same class make two assignments and name it twice.
                m_assigned.emplace_back(assigned);
                return;
            }
            const char* read = UIValueClass(set->GetValue());
            const auto* target = dcast<const gcValVariable*>(set->GetTarget());
            gcVariable* variable = target != nullptr ? target->m_hVariable.Get() : nullptr;
            // A reading needs both an interface value as source and a variable that its handle can
            // still find; other assignments are left out.
            if (read != nullptr && variable != nullptr) {
                m_readings.push_back({read, cHandleT<gcVariable>(variable)});
            }
        });
        return !m_readings.empty() || !m_assigned.empty();
    }

    void Report(int) override
    {
        // The texts are made now rather than in Start, since the variables get their values during
        // the run. The count printed is of these texts, not of m_readings.
        const std::vector<std::string> values = SnowvaleReadingTexts(m_readings);
        std::printf("  ui values: %s by dialog handlers: %s; %s%s%s\n",
                    SnowvaleCount(static_cast<int>(values.size()), "reading").c_str(),
                    values.empty() ? "(none)" : SnowvaleJoin(values).c_str(),
                    SnowvaleCount(static_cast<int>(m_assigned.size()), "assignment").c_str(),
                    m_assigned.empty() ? "" : " to ", SnowvaleJoin(m_assigned).c_str());
    }

private:
    std::vector<SnowvaleReading> m_readings;
    std::vector<std::string> m_assigned;
};

} // namespace

SnowvaleKind& SnowvaleUIValues()
{
    static UIValues s_kind;
    return s_kind;
}
