#pragma once
// The statements the loaded dialogs' own message handlers run, with those inside conditions, in dialog and
// handler order.

#include "app/SnowvaleContent.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/script/statements/gcDoEvaluation.h"
#include "game/ui/dialogs/gcUIDialog.h"

template <class Fn> void SnowvaleForEachStatementIn(const gcExpressionList& list, Fn& fn)
{
    for (const gcExpression* statement = list.GetHead(); statement != nullptr; statement = statement->GetNext()) {
        if (const auto* condition = dcast<const gcDoEvaluation*>(statement)) {
            auto* mutableCondition = const_cast<gcDoEvaluation*>(condition);
            SnowvaleForEachStatementIn(mutableCondition->GetThenStatements(), fn);
            SnowvaleForEachStatementIn(mutableCondition->GetElseStatements(), fn);
        } else {
            fn(*statement);
        }
    }
}

// Calls fn(event) for the event of each of dialog's own message handlers, in handler order.
template <class Fn> void SnowvaleForEachDialogEvent(gcUIDialog& dialog, Fn fn)
{
    gcUIDialog::HandlerArray& handlers = dialog.GetOwnHandlers();
    for (int i = 0; i < handlers.GetSize(); ++i) {
        const gcMessageHandler* handler = handlers[i];
        auto* event = handler != nullptr ? static_cast<gcEvent*>(handler->pEvent) : nullptr;
        if (event != nullptr) {
            fn(*event);
        }
    }
}

// Calls fn(dialog, statement) for every such statement.
template <class Fn> void SnowvaleForEachDialogStatement(const SnowvaleContent& content, Fn fn)
{
    content.ForEach<gcUIDialog>([&fn](gcUIDialog& dialog) {
        SnowvaleForEachDialogEvent(dialog, [&fn, &dialog](const gcEvent& event) {
            auto each = [&fn, &dialog](const gcExpression& statement) { fn(dialog, statement); };
            SnowvaleForEachStatementIn(event.GetStatements(), each);
        });
    });
}
