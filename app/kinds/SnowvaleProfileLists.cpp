// Profile lists: the loaded dialogs' widget lists whose items are the profile saves found on the memory card (the
// subscribers, their items and selection, and the texts their cells show), the saves the last listing found (each
// name with its list label, or damaged), and the dialogs' handlers' text assignments that read a control's text
// back into another control (the text it holds at the end).

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "app/kinds/SnowvaleDialogStatements.h"
#include "game/core/gcGameSettings.h"
#include "game/script/text/gcDoSetStringValue.h"
#include "game/script/text/gcSettingsSubscribers.h"
#include "game/script/text/gcUIControlString.h"
#include "game/ui/controls/gcUITextControl.h"
#include "game/ui/widgets/gcUIWidgetList.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A missing control and a control without text share one fallback, so callers may pass the result
// of a lookup unchecked.
std::string TextOf(const gcUITextControl* control)
{
    const char16_t* text = control != nullptr ? control->GetText() : nullptr;
    return SnowvaleQuoted(text != nullptr ? text : u"");
}

// Start records where to look, and Report reads items, selection and texts from there, so the line
// shows the state at the report and not at the start.
class ProfileLists : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        // Both collections are refilled from nothing because the one static object may be started
        // again.
        m_lists.clear();
        m_reads.clear();
        content.ForEach<gcUIDialog>([this](gcUIDialog& dialog) {
            for (int i = 0; i < dialog.GetNumControls(); ++i) {
                const auto* list = dcast<const gcUIWidgetList*>(dialog.GetControlInSlot(i));
                // The subscriber's class decides, not the list's: widget lists fed by another kind
                // of subscriber are passed over.
                if (list != nullptr && dcast<const gcProfileSubscriber*>(list->GetSubscriber()) != nullptr) {
                    m_lists.push_back({cHandleT<gcUIDialog>(&dialog), list->GetHandle()});
                }
            }
        });
        SnowvaleForEachDialogStatement(content, [this](gcUIDialog&, const gcExpression& statement) {
            const auto* set = dcast<const gcDoSetStringValue*>(&statement);
            // Source and target must both be control strings. Text set into a control from another
            // kind of source does not count, nor does a control's text stored elsewhere.
            if (set != nullptr &&
                dcast<const gcUIControlString*>(static_cast<const gcStringValue*>(set->m_pSource)) != nullptr) {
                if (const auto* target =
                        dcast<const gcUIControlString*>(static_cast<const gcStringLValue*>(set->m_pTarget))) {
                    // A plain pointer into the dialog's statement, which Report dereferences
                    // without a check: the statement must stay loaded until then.
                    m_reads.push_back(target);
                }
            }
        });
        // Either find is enough, so the line may be printed with no profile list at all.
        return !m_lists.empty() || !m_reads.empty();
    }

    void Report(int) override
    {
        std::vector<std::string> lists;
        for (const Listed& l : m_lists) {
            const gcUIDialog* dialog = l.dialog.Get();
            // The widget is looked up again through its dialog. If the dialog, the widget or its
            // subscriber is gone, sub ends up null and the entry is skipped; past that test dialog
            // is known to be non-null, which the loop below relies on.
            const auto* list =
                dcast<const gcUIWidgetList*>(dialog != nullptr ? dialog->GetControl(l.handle, 0) : nullptr);
            const cListSubscriber* sub = list != nullptr ? list->GetSubscriber() : nullptr;
            if (sub == nullptr) {
                continue;
            }
            // The cells are the dialog's text controls the list holds.
            std::vector<std::string> cells;
            for (int i = 0; i < dialog->GetNumControls(); ++i) {
                const auto* cell = dcast<const gcUITextControl*>(dialog->GetControlInSlot(i));
                // Ownership is compared by identity, so only cells held directly by this list are
                // taken, in the order of the dialog's slots.
                if (cell != nullptr && cell->GetOwner() == list) {
                    cells.push_back(TextOf(cell));
                }
            }
            lists.push_back(SnowvaleFormat("%s, selected %d, cells ", SnowvaleCount(sub->GetNumItems(), "item").c_str(),
                                           sub->GetSelection()) +
                            (cells.empty() ? "(none)" : SnowvaleJoin(cells)));
        }
        std::vector<std::string> saves;
        if (const gcGameSettings* settings = gcGameSettings::Get()) {
            // Both limits matter: the found count may differ from the number of headers held. With
            // 12 found and 10 headers the loop stops after 10 and stays inside the array.
            for (int i = 0; i < settings->m_nFoundProfiles && i < settings->m_profileHeaders.GetSize(); ++i) {
                const gcProfileHeader& header = settings->m_profileHeaders[i];
                std::string save = SnowvaleQuoted(header.name);
                // A damaged save is given by name only; its label is not read.
                if (header.bDamaged != 0) {
                    save += " damaged";
                } else {
                    save += " labelled ";
                    save += SnowvaleQuoted(header.label);
                }
                saves.push_back(save);
            }
        }
        std::vector<std::string> reads;
        for (const gcUIControlString* target : m_reads) {
            // Read at the report, so a target that several statements assign appears once for each
            // of them, with the same final text.
            reads.push_back(TextOf(target->GetControl()));
        }
        // The first count covers the lists that still resolved, not those Start recorded. The
        // separator before the texts read back is dropped when there are none.
        std::printf(
            "  profile lists: %s: %s; saves listed: %s; %s%s%s\n",
            SnowvaleCount(static_cast<int>(lists.size()), "profile subscriber").c_str(),
            lists.empty() ? "(none)" : SnowvaleJoin(lists).c_str(),
            saves.empty() ? "none" : SnowvaleJoin(saves).c_str(),
            SnowvaleCount(static_cast<int>(reads.size()), "control text read back", "control texts read back").c_str(),
            reads.empty() ? "" : ": ", SnowvaleJoin(reads).c_str());
    }

private:
    // The widget handle is resolved through its dialog, so the two are kept together.
    struct Listed
    {
        cHandleT<gcUIDialog> dialog;
        cSubHandleT<gcUIWidget> handle;
    };
    std::vector<Listed> m_lists;
    std::vector<const gcUIControlString*> m_reads;
};

} // namespace

SnowvaleKind& SnowvaleProfileLists()
{
    // One object serves every call, which carries the finds from Start over to Report.
    static ProfileLists s_kind;
    return s_kind;
}
