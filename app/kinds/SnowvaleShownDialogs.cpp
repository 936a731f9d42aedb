// Shown dialogs: every dialog a show-dialog statement opened on the full-screen interface or a viewport's, with
// the manager, its transition (kind, eased or not, length), the frame on which it stood fully shown, the path its
// focus took (each control it moved to), the confirms it was given (a remote's confirm button pressed while it had
// the focus), and its close: the frame it began, the transition it closed with, the frame it was gone.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/platform/input/eInputJoystick.h"
#include "game/script/world/gcDoUIShowDialog.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/managers/gcViewport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* TransitionName(int kind)
{
    switch (kind) {
    case gcUIDialog::kTransitionNone:
        return "no transition";
    case gcUIDialog::kTransitionFade:
        return "fade";
    case gcUIDialog::kTransitionOpacity:
        return "opacity";
    case gcUIDialog::kTransitionScale:
        return "scale";
    case gcUIDialog::kTransitionSlide:
        return "slide";
    default:
        return "timed";
    }
}

// A dialog shown by a statement and what became of it. Every member after the first three has an initialiser, so a
// brace list may stop there.
struct Shown
{
    const gcUIDialog* dialog;
    std::string manager;
    std::string transition;
    int shownAt = -1;
    std::string focus = "no control";
    std::vector<std::string> path{};
    int confirms = 0;
    int closingAt = -1;
    std::string closedWith{};
    int goneAt = -1;
};

// Whether a present remote pressed its confirm button this frame.
bool ConfirmPressed()
{
    for (const eInputJoystick::eInputState& remote : eInputJoystick::s_state) {
        if (remote.m_present && remote.m_buttons[eInputJoystick::kCopyA].m_pressed) {
            return true;
        }
    }
    return false;
}

class ShownDialogs : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent&) override
    {
        m_shown.clear();
        m_frames = 0;
        Collect(gcUI::s_fullscreenUI, "the full screen");
        for (int i = 0; i < gcViewport::kNumViewports; ++i) {
            Collect(gcViewport::s_viewports[i].GetUI(), SnowvaleFormat("viewport %d", i));
        }
        return !m_shown.empty();
    }

    void Frame(const SnowvaleContent&, const SnowvaleView&) override
    {
        ++m_frames;
        for (Shown& shown : m_shown) {
            gcUIDialog* dialog = Find(shown.dialog);
            if (dialog == nullptr) {
                if (shown.goneAt < 0) {
                    shown.goneAt = m_frames;
                }
                continue;
            }
            if (shown.shownAt < 0 && dialog->m_progress >= 1.0f) {
                shown.shownAt = m_frames;
            }
            if (gcUIWidget* focused = dialog->GetFocusedControl()) {
                shown.focus = std::string("\"") + focused->GetName().Get() + "\"";
                if (shown.path.empty() || shown.path.back() != shown.focus) {
                    shown.path.push_back(shown.focus);
                }
            }
            const bool closing = (dialog->m_nRunTimeFlags & gcUIDialog::kRunClosing) != 0;
            // A confirm that closes the dialog counts on the frame its close begins.
            if ((!closing || shown.closingAt < 0) && dialog->m_pUI != nullptr &&
                dialog->m_pUI->GetFocusedDialog() == dialog && ConfirmPressed()) {
                ++shown.confirms;
            }
            if (closing && shown.closingAt < 0) {
                shown.closingAt = m_frames;
                shown.closedWith = TransitionName(dialog->m_nTransitionKindInUse);
                if (dialog->m_nTransitionKindInUse != gcUIDialog::kTransitionNone) {
                    shown.closedWith += SnowvaleFormat(" over %.2f s", dialog->m_duration.GetSeconds());
                }
            }
        }
    }

    void Report(int) override
    {
        std::string text;
        for (const Shown& shown : m_shown) {
            text += (text.empty() ? "" : "; ") + SnowvaleQuoted(shown.dialog) + " on " + shown.manager + ", " +
                    shown.transition + ", " +
                    (shown.shownAt > 0 ? "fully shown after " + SnowvaleCount(shown.shownAt, "frame")
                                       : std::string("not fully shown")) +
                    ", focus on " + shown.focus + "; focus path " +
                    (shown.path.empty() ? "(none)" : Joined(shown.path)) + "; " +
                    SnowvaleCount(shown.confirms, "confirm") + "; " + Closed(shown);
        }
        std::printf("  shown dialogs: %s opened by show-dialog statements: %s\n",
                    SnowvaleCount(static_cast<int>(m_shown.size()), "dialog").c_str(), text.c_str());
    }

private:
    static std::string Joined(const std::vector<std::string>& names)
    {
        std::string text;
        for (const std::string& name : names) {
            text += (text.empty() ? "" : " > ") + name;
        }
        return text;
    }
    static std::string Closed(const Shown& shown)
    {
        if (shown.closingAt < 0) {
            return shown.goneAt < 0 ? "still open" : SnowvaleFormat("gone at frame %d", shown.goneAt);
        }
        return SnowvaleFormat("closing from frame %d with %s, ", shown.closingAt, shown.closedWith.c_str()) +
               (shown.goneAt < 0 ? std::string("still closing") : SnowvaleFormat("gone at frame %d", shown.goneAt));
    }

    void Collect(const gcUI& ui, const std::string& manager)
    {
        for (int i = 0; i < ui.GetNumOpenDialogs(); ++i) {
            const gcUIDialog* dialog = ui.GetDialog(i);
            if (dialog == nullptr || dialog->m_pOpeningAction == nullptr) {
                continue;
            }
            Shown shown{dialog, manager, ""};
            // The statement's transition when it brings its own, else the dialog's.
            const gcDoUIShowDialog* action = dialog->m_pOpeningAction;
            const bool own = (action->nFlags & gcDoUIShowDialog::kFlagOwnTransition) != 0 &&
                             (dialog->m_nFlags & gcUIDialog::kFlagOwnTransition) == 0;
            const int kind = own ? action->nTransitionKind : dialog->m_nTransitionKind;
            const bool eased = own ? (action->nFlags & gcDoUIShowDialog::kFlagEased) != 0
                                   : (dialog->m_nFlags & gcUIDialog::kFlagEasedTransition) != 0;
            shown.transition = TransitionName(kind);
            if (kind != gcUIDialog::kTransitionNone) {
                shown.transition +=
                    SnowvaleFormat("%s over %.2f s", eased ? " eased" : "", dialog->m_duration.GetSeconds());
            }
            m_shown.push_back(shown);
        }
    }
    // The dialog while it stands on a manager's stack; null once it is gone.
    static gcUIDialog* Find(const gcUIDialog* dialog)
    {
        auto on = [dialog](const gcUI& ui) -> gcUIDialog* {
            for (int i = 0; i < ui.GetNumOpenDialogs(); ++i) {
                if (ui.GetDialog(i) == dialog) {
                    return ui.GetDialog(i);
                }
            }
            return nullptr;
        };
        if (gcUIDialog* found = on(gcUI::s_fullscreenUI)) {
            return found;
        }
        for (int i = 0; i < gcViewport::kNumViewports; ++i) {
            if (gcUIDialog* found = on(gcViewport::s_viewports[i].GetUI())) {
                return found;
            }
        }
        return nullptr;
    }

    std::vector<Shown> m_shown;
    int m_frames = 0;
};

} // namespace

SnowvaleKind& SnowvaleShownDialogs()
{
    static ShownDialogs s_kind;
    return s_kind;
}
