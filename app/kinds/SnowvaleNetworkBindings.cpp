// Network bindings: the map's "OnMapStarted" statements (in conditions too) that store a network state, lobby or
// headset value in a variable, found by class, with each variable's last value; and the lobby statements among
// them, with whether a lobby was there to take them.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcVariable.h"
#include "game/script/network/gcLobbyActions.h"
#include "game/script/network/gcLobbyValues.h"
#include "game/script/network/gcValHeadset.h"
#include "game/script/network/gcValNetworkState.h"
#include "game/script/statements/gcDoEvaluation.h"
#include "game/script/statements/gcDoSetValue.h"
#include "game/script/values/gcValVariable.h"
#include "net/network/nwNetwork.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// One matched assignment. Start fixes the description, while the variable is kept by handle so
// that Report can read its value at that moment and leave the entry out if the variable is gone.
struct Stored
{
    std::string what;
    cHandleT<gcVariable> variable;
};

struct Found
{
    std::vector<Stored> stored;
    // Plain texts are enough here: nothing is read back from a lobby statement later, unlike the
    // stored variables.
    std::vector<std::string> lobbyStatements;
};

// Tests the value against a fixed list of classes; a new lobby value class must be added here to
// be picked up. The value is dereferenced at once, so it must not be null.
bool IsLobbyValue(const cBase* value)
{
    for (const cType* type :
         {gcValLobbyConnectionStatus::Type(), gcValLobbySessionStatus::Type(), gcValLobbyStatus::Type(),
          gcValLobbyInfo::Type(), gcValLobbyOptions::Type(), gcValLobbyGameInfo::Type(), gcValLobbyMailInfo::Type(),
          gcValLobbyUserInfo::Type(), gcValLobbyFriendInfo::Type(), gcValLobbyScoreboardInfo::Type(),
          gcValLobbyScoreboardRowInfo::Type()}) {
        if (value->IsA(type)) {
            return true;
        }
    }
    return false;
}

// Works like IsLobbyValue, for statements: a lobby statement class absent from this list falls
// through to the assignment test in Collect and is dropped there.
bool IsLobbyStatement(const cBase* statement)
{
    for (const cType* type : {gcDoLobbyOp::Type(), gcDoLobbyConfigureGame::Type(), gcDoLobbyFriendOp::Type(),
                              gcDoLobbyMailOp::Type(), gcDoLobbyUserOp::Type(), gcDoLobbyScoreboardOp::Type()}) {
        if (statement->IsA(type)) {
            return true;
        }
    }
    return false;
}

// Looks the name up by type id in the game's type table, and gives "?" for a class that has no
// row. The object must not be null.
const char* ClassName(const cBase* object)
{
    const gcGameTypeRow* row = gcGameTypes::GetRow(object->GetType()->GetTypeId());
    return row != nullptr ? row->className : "?";
}

// Declared ahead because Collect and CollectList call each other to walk nested conditions.
void CollectList(const gcExpressionList& list, Found* found);

void Collect(const gcExpression* statement, Found* found)
{
    // Both branches are walked whatever the condition would evaluate to, so a statement found here
    // need not have run. Conditions inside a branch are reached by the same recursion.
    if (const auto* condition = dcast<const gcDoEvaluation*>(statement)) {
        // The cast only gives access to the branch getters; the lists are then read through const
        // references and nothing is changed.
        auto* mutableCondition = const_cast<gcDoEvaluation*>(condition);
        CollectList(mutableCondition->GetThenStatements(), found);
        CollectList(mutableCondition->GetElseStatements(), found);
        return;
    }
    if (IsLobbyStatement(statement)) {
        // Only gcDoLobbyOp has its operation number read. With m_nOperation 3 the text is the
        // class name followed by "operation 3"; the other lobby statements give the class name
        // alone.
        const auto* op = dcast<const gcDoLobbyOp*>(statement);
        found->lobbyStatements.push_back(op != nullptr
                                             ? SnowvaleFormat("%s operation %d", ClassName(statement), op->m_nOperation)
                                             : std::string(ClassName(statement)));
        return;
    }
    // Each step passes null on to the next, so a statement that is no assignment, an assignment
    // with no value, a target that is no variable and a handle that finds nothing all end at the
    // one test below.
    const auto* set = dcast<const gcDoSetValue*>(statement);
    const gcValue* value = set != nullptr ? set->GetValue() : nullptr;
    const auto* target = set != nullptr ? dcast<const gcValVariable*>(set->GetTarget()) : nullptr;
    gcVariable* variable = target != nullptr ? target->m_hVariable.Get() : nullptr;
    if (value == nullptr || variable == nullptr) {
        return;
    }
    std::string what;
    // Network state and headset values carry a number that tells one reading from another, so it
    // goes into the text; lobby values are told apart by class. An assignment of another kind of
    // value is left out.
    if (const auto* state = dcast<const gcValNetworkState*>(value)) {
        what = SnowvaleFormat("network state code %d", state->m_nCode);
    } else if (const auto* headset = dcast<const gcValHeadset*>(value)) {
        what = SnowvaleFormat("headset query %d", headset->m_nQuery);
    } else if (IsLobbyValue(value)) {
        what = ClassName(value);
    } else {
        return;
    }
    // Entries are not merged: a variable assigned by two matching statements is listed twice, both
    // times with the one value it holds at the report.
    found->stored.push_back({what, cHandleT<gcVariable>(variable)});
}

void CollectList(const gcExpressionList& list, Found* found)
{
    for (const gcExpression* statement = list.GetHead(); statement != nullptr; statement = statement->GetNext()) {
        Collect(statement, found);
    }
}

// Start walks the statements once and keeps the matches; Report turns them into the printed line
// without walking again.
class NetworkBindings : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        // The object lives on between calls, so what an earlier Start found must be dropped first.
        m_found = Found();
        CollectList(content.GetMap().GetStartedEvent().GetStatements(), &m_found);
        return !m_found.stored.empty() || !m_found.lobbyStatements.empty();
    }

    void Report(int) override
    {
        std::vector<std::string> values;
        for (const Stored& s : m_found.stored) {
            // Variables that no longer resolve are skipped, and the printed count is taken from
            // this filtered list, so count and list agree.
            if (const gcVariable* variable = s.variable.Get()) {
                values.push_back(s.what + " into " + SnowvaleQuoted(variable) +
                                 SnowvaleFormat(" %.2f", static_cast<double>(variable->fValue)));
            }
        }
        // The c_str() pointers refer to temporary strings that live until the end of this full
        // expression. Moving one into a const char* variable before the call would leave it
        // dangling.
        std::printf("  network bindings: %s by the map's start: %s; %s (%s)\n",
                    SnowvaleCount(static_cast<int>(values.size()), "value stored", "values stored").c_str(),
                    values.empty() ? "none" : SnowvaleJoin(values).c_str(),
                    SnowvaleCount(static_cast<int>(m_found.lobbyStatements.size()), "lobby statement").c_str(),
                    m_found.lobbyStatements.empty() ? "none"
                    : nwNetwork::GetLobby() == nullptr
                        ? (SnowvaleJoin(m_found.lobbyStatements) + ", with no lobby to take them").c_str()
                        : (SnowvaleJoin(m_found.lobbyStatements) + ", taken by the lobby").c_str());
    }

private:
    Found m_found;
};

} // namespace

SnowvaleKind& SnowvaleNetworkBindings()
{
    // Created on the first call and shared by later ones, so the matches from Start are still
    // there for Report.
    static NetworkBindings s_kind;
    return s_kind;
}
