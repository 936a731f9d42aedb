// Interfaces: the full-screen interface manager and each viewport's, with the dialogs each opened, closed and
// freed (each open one with its time open and its first update) and how often it was updated (the full-screen one since
// the program started: it shows the loading screens; viewports neither active nor used are named together as idle);
// then the split-screen configuration and the rectangles of the active viewports.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/managers/gcViewport.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Each open dialog's time open and when its first update came.
std::string OpenDialogs(const gcUI& ui)
{
    std::string open;
    for (int i = 0; i < ui.GetNumOpenDialogs(); ++i) {
        const gcUIDialog* dialog = ui.GetDialog(i);
        if (dialog == nullptr) {
            continue;
        }
        std::string text = SnowvaleQuoted(dialog) + SnowvaleFormat(" open %.2f s, ", dialog->m_timeOpen.GetSeconds());
        text += dialog->m_nFirstUpdates > 0
                    ? SnowvaleFormat("first update at %.2f s", dialog->m_firstUpdateAt.GetSeconds())
                    : std::string("no first update yet");
        open += " (" + text + ")";
    }
    return open;
}

std::string Manager(const std::string& name, const gcUI& ui)
{
    return SnowvaleFormat("%s: %s opened, %d closed, %d freed, %d open%s, %s", name.c_str(),
                          SnowvaleCount(ui.GetOpenedCount(), "dialog").c_str(), ui.GetClosedCount(), ui.GetFreedCount(),
                          ui.GetNumOpenDialogs(), OpenDialogs(ui).c_str(),
                          SnowvaleCount(ui.GetUpdateCount(), "update").c_str());
}

class Interfaces : public SnowvaleKind
{
public:
    // Only a game that shows dialogs has its interfaces reported.
    bool Start(const SnowvaleContent& content) override
    {
        bool opened = gcUI::s_fullscreenUI.GetOpenedCount() > 0;
        content.ForEach<gcUIDialog>([&opened](gcUIDialog&) { opened = true; });
        return opened;
    }

    void Report(int) override
    {
        std::vector<std::string> parts{Manager("full screen", gcUI::s_fullscreenUI)};
        std::vector<std::string> idle;
        std::vector<std::string> rects;
        for (int i = 0; i < gcViewport::kNumViewports; ++i) {
            gcViewport& viewport = gcViewport::s_viewports[i];
            const gcUI& ui = viewport.GetUI();
            if (!viewport.m_bActive && ui.GetOpenedCount() == 0 && ui.GetUpdateCount() == 0) {
                idle.push_back(SnowvaleFormat("%d", i));
                continue;
            }
            parts.push_back(Manager(SnowvaleFormat("viewport %d", i), ui));
            if (viewport.m_bActive) {
                const eViewport& r = viewport.GetCamera().m_viewport;
                rects.push_back(SnowvaleFormat("viewport %d at (%d, %d, %d, %d)", i, r.x, r.y, r.width, r.height));
            }
        }
        if (!idle.empty()) {
            parts.push_back((idle.size() == 1 ? "viewport " : "viewports ") + SnowvaleJoin(idle) + " idle");
        }
        std::string text;
        for (const std::string& part : parts) {
            text += (text.empty() ? "" : "; ") + part;
        }
        std::printf("  interfaces: %s; configuration %d, %s\n", text.c_str(), gcViewport::s_curConfig,
                    rects.empty() ? "no view active" : SnowvaleJoin(rects).c_str());
    }
};

} // namespace

SnowvaleKind& SnowvaleInterfaces()
{
    static Interfaces s_kind;
    return s_kind;
}
