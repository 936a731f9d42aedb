// Widget lists, edit boxes and marquees of every loaded dialog: each list's items, selection, first visible item
// and grid, how many times another item became selected over the run (each a message 29 to its handlers) and how
// many times its window scrolled (the first visible item moved while it had items), with the furthest; each
// marquee's offset at the end and how many times it came home to rest; each edit box's text and cursor.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "core/text/cListSubscriber.h"
#include "game/ui/controls/gcUIEditBox.h"
#include "game/ui/controls/gcUIMarqueeControl.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/widgets/gcUIWidgetList.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

class WidgetLists : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_widgets.clear();
        content.ForEach<gcUIDialog>([this](gcUIDialog& dialog) {
            for (int i = 0; i < dialog.GetNumControls(); ++i) {
                gcUIWidget* widget = dialog.GetControlInSlot(i);
                if (dcast<gcUIWidgetList*>(widget) != nullptr || dcast<gcUIEditBox*>(widget) != nullptr ||
                    dcast<gcUIMarqueeControl*>(widget) != nullptr) {
                    m_widgets.push_back({cHandleT<gcUIDialog>(&dialog), widget->GetHandle()});
                }
            }
        });
        for (Watched& w : m_widgets) {
            Observe(w);
        }
        return !m_widgets.empty();
    }

    void Frame(const SnowvaleContent&, const SnowvaleView&) override
    {
        for (Watched& w : m_widgets) {
            Observe(w);
        }
    }

    void Report(int) override
    {
        std::vector<std::string> lists;
        std::vector<std::string> others;
        for (const Watched& w : m_widgets) {
            const gcUIWidget* widget = w.Get();
            if (const auto* list = dcast<const gcUIWidgetList*>(widget)) {
                const cListSubscriber* sub = list->GetSubscriber();
                lists.push_back(SnowvaleFormat(
                    "%s in %d x %d, selected %d, first visible %d, %s",
                    SnowvaleCount(sub != nullptr ? sub->GetNumItems() : 0, "item").c_str(), list->GetNumRows(),
                    list->GetNumCols(), sub != nullptr ? sub->GetSelection() : -1,
                    sub != nullptr ? sub->GetFirstVisible() : -1, SnowvaleCount(w.selections, "item message").c_str()));
                lists.back() += SnowvaleFormat(", %s (first visible up to %d)",
                                               SnowvaleCount(w.scrolls, "scroll").c_str(), w.furthest);
            } else if (const auto* marquee = dcast<const gcUIMarqueeControl*>(widget)) {
                others.push_back(SnowvaleFormat("marquee at offset %.2f after %s", marquee->m_offset,
                                                SnowvaleCount(w.rests, "rest").c_str()));
            } else if (const auto* edit = dcast<const gcUIEditBox*>(widget)) {
                const char16_t* text = edit->GetText();
                others.push_back("edit box " + SnowvaleQuoted(text != nullptr ? text : u"") +
                                 SnowvaleFormat(" with the cursor at %d", edit->GetCursorPos()));
            }
        }
        std::printf("  widget lists: %s: %s; %s\n", SnowvaleCount(static_cast<int>(lists.size()), "list").c_str(),
                    lists.empty() ? "(none)" : SnowvaleJoin(lists).c_str(),
                    others.empty() ? "(none)" : SnowvaleJoin(others).c_str());
    }

private:
    // A widget as its dialog and sub-handle, with what the frames saw of it.
    struct Watched
    {
        cHandleT<gcUIDialog> dialog;
        cSubHandleT<gcUIWidget> handle;
        bool seen = false;
        void* item = nullptr;
        float offset = 0.0f;
        int selections = 0;
        int rests = 0;
        int firstVisible = -1;
        int scrolls = 0;
        int furthest = -1;
        gcUIWidget* Get() const
        {
            const gcUIDialog* d = dialog.Get();
            return d != nullptr ? d->GetControl(handle, 0) : nullptr;
        }
    };

    // Counts a new selected item (the list sends message 29 for each) and a marquee coming home.
    static void Observe(Watched& w)
    {
        const gcUIWidget* widget = w.Get();
        if (const auto* list = dcast<const gcUIWidgetList*>(widget)) {
            if (w.seen && list->GetSelectedItem() != w.item) {
                ++w.selections;
            }
            w.item = list->GetSelectedItem();
            const cListSubscriber* sub = list->GetSubscriber();
            if (sub != nullptr && sub->GetNumItems() > 0) {
                const int first = sub->GetFirstVisible();
                w.scrolls += w.seen && w.firstVisible >= 0 && first != w.firstVisible ? 1 : 0;
                w.firstVisible = first;
                w.furthest = first > w.furthest ? first : w.furthest;
            }
        } else if (const auto* marquee = dcast<const gcUIMarqueeControl*>(widget)) {
            if (w.seen && w.offset != 0.0f && marquee->m_offset == 0.0f) {
                ++w.rests;
            }
            w.offset = marquee->m_offset;
        }
        w.seen = true;
    }

    std::vector<Watched> m_widgets;
};

} // namespace

SnowvaleKind& SnowvaleWidgetLists()
{
    static WidgetLists s_kind;
    return s_kind;
}
