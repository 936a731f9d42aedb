// Controls: the controls of every loaded dialog by kind (text controls, buttons, check boxes, plain controls),
// each text control's text (when it has one) and measured size, how many frames a button was held pressed, each check
// box's state and how many check changes (each one a message 30 to its handlers) the run saw.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "game/ui/controls/gcUIButton.h"
#include "game/ui/controls/gcUICheckBox.h"
#include "game/ui/controls/gcUIEditBox.h"
#include "game/ui/controls/gcUIMarqueeControl.h"
#include "game/ui/dialogs/gcUIDialog.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The kind's name of a control.
const char* KindOf(const gcUIControl* control)
{
    if (dcast<const gcUIEditBox*>(control) != nullptr) {
        return "edit box";
    }
    if (dcast<const gcUIMarqueeControl*>(control) != nullptr) {
        return "marquee";
    }
    if (dcast<const gcUIButton*>(control) != nullptr) {
        return "button";
    }
    if (dcast<const gcUICheckBox*>(control) != nullptr) {
        return "check box";
    }
    if (dcast<const gcUITextControl*>(control) != nullptr) {
        return "text control";
    }
    return "control";
}

class Controls : public SnowvaleKind
{
    struct ControlRef;

public:
    bool Start(const SnowvaleContent& content) override
    {
        m_controls.clear();
        m_parts.clear();
        m_checked.clear();
        m_pressedFrames = 0;
        m_checkChanges = 0;
        content.ForEach<gcUIDialog>([this](gcUIDialog& dialog) {
            for (int i = 0; i < dialog.GetNumControls(); ++i) {
                if (auto* control = dcast<gcUIControl*>(dialog.GetControlInSlot(i))) {
                    m_controls.push_back({cHandleT<gcUIDialog>(&dialog), control->GetHandle()});
                    m_checked.push_back(IsChecked(control));
                    m_parts.push_back(Describe(control));
                }
            }
        });
        return !m_controls.empty();
    }

    void Frame(const SnowvaleContent&, const SnowvaleView&) override
    {
        for (std::size_t i = 0; i < m_controls.size(); ++i) {
            const gcUIControl* control = m_controls[i].Get();
            if (control == nullptr) {
                continue;
            }
            if (const auto* button = dcast<const gcUIButton*>(control); button != nullptr && button->IsPressed()) {
                ++m_pressedFrames;
            }
            const bool checked = IsChecked(control);
            if (checked != m_checked[i]) {
                ++m_checkChanges;
                m_checked[i] = checked;
            }
        }
    }

    void Report(int) override
    {
        std::string states;
        for (std::size_t i = 0; i < m_controls.size(); ++i) {
            if (dcast<const gcUICheckBox*>(m_controls[i].Get()) != nullptr) {
                states += std::string(states.empty() ? "" : ", ") + (m_checked[i] ? "checked" : "unchecked");
            }
        }
        std::printf("  controls: %s: %s; %s pressed, check boxes %s, %s\n",
                    SnowvaleCount(static_cast<int>(m_parts.size()), "control").c_str(), SnowvaleJoin(m_parts).c_str(),
                    SnowvaleCount(m_pressedFrames, "frame").c_str(), states.empty() ? "(none)" : states.c_str(),
                    SnowvaleCount(m_checkChanges, "check change").c_str());
    }

private:
    static bool IsChecked(const gcUIControl* control)
    {
        const auto* box = dcast<const gcUICheckBox*>(control);
        return box != nullptr && box->IsChecked();
    }

    // Its kind and name; for a text control its text and the size it measures to, whether shown or not.
    static std::string Describe(gcUIControl* control)
    {
        std::string text = std::string(KindOf(control)) + " \"" + control->GetName().Get() + "\"";
        if (const auto* textControl = dcast<const gcUITextControl*>(control)) {
            mVec2 size;
            mVec2 content;
            control->GetSize(&size, &content, gcUIWidget::kLayoutMeasureText | gcUIWidget::kLayoutIgnoreRunTime);
            if (const char16_t* shown = textControl->GetText()) {
                text += " showing " + SnowvaleQuoted(shown);
            }
            text += SnowvaleFormat(" at %.0f x %.0f", size.x, size.y);
        }
        return text;
    }

    // A control as its dialog and sub-handle: widgets are reached through their dialog's table.
    struct ControlRef
    {
        cHandleT<gcUIDialog> dialog;
        cSubHandleT<gcUIWidget> handle;
        gcUIControl* Get() const
        {
            const gcUIDialog* d = dialog.Get();
            return d != nullptr ? dcast<gcUIControl*>(d->GetControl(handle, 0)) : nullptr;
        }
    };
    std::vector<ControlRef> m_controls;
    std::vector<bool> m_checked;
    std::vector<std::string> m_parts;
    int m_pressedFrames = 0;
    int m_checkChanges = 0;
};

} // namespace

SnowvaleKind& SnowvaleControls()
{
    static Controls s_kind;
    return s_kind;
}
