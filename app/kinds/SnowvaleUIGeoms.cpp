// Interface panels in the world: every entity geometry that carries an interface manager of its own, with its
// size in virtual pixels and world units, the frames in which the world drew it, and the dialogs its event opened
// on it (a spawned instance by its template's name), topmost last, with the one holding the focus.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "game/entity/core/gcEntity.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUIGeom.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Panel
{
    const gcUIGeom* geom;
    std::string text;
    std::string dialogs;
    std::string focus = "no dialog";
    int drawnFrames = 0;
    int lastDraws = 0;
};

std::string DialogName(const gcUIDialog* dialog)
{
    const gcUIDialog* source = dialog->IsSpawnedInstance() ? dialog->GetTemplate() : dialog;
    return SnowvaleQuoted(source != nullptr ? source : dialog);
}

class UIGeoms : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_panels.clear();
        content.ForEach<gcEntity>([this](gcEntity& entity) {
            for (int i = 0; i < entity.GetSubGeomCount(); ++i) {
                const auto* geom = dcast<const gcUIGeom*>(entity.GetSubGeom(i));
                const gcUIGeomTemplate* tmpl = geom != nullptr ? geom->GetUITemplate() : nullptr;
                if (tmpl == nullptr) {
                    continue;
                }
                Panel panel{
                    geom,
                    SnowvaleQuoted(tmpl) + " on " + SnowvaleQuoted(&entity) +
                        SnowvaleFormat(" (%d x %d over %.2f units)", tmpl->m_nWidth, tmpl->m_nHeight, tmpl->m_fSize),
                    ""};
                Note(panel);
                m_panels.push_back(panel);
            }
        });
        return !m_panels.empty();
    }

    void Frame(const SnowvaleContent&, const SnowvaleView&) override
    {
        for (Panel& panel : m_panels) {
            const int draws = panel.geom->GetDrawCount();
            panel.drawnFrames += draws != panel.lastDraws ? 1 : 0;
            panel.lastDraws = draws;
            Note(panel);
        }
    }

    void Report(int frames) override
    {
        std::string text;
        for (const Panel& panel : m_panels) {
            text += (text.empty() ? "" : "; ") + panel.text +
                    SnowvaleFormat(" drawn in %d of %d frames", panel.drawnFrames, frames) + ", its event opened " +
                    (panel.dialogs.empty() ? std::string("no dialog") : panel.dialogs) + ", focus on " + panel.focus;
        }
        std::printf("  interface panels: %s in the world: %s\n",
                    SnowvaleCount(static_cast<int>(m_panels.size()), "panel").c_str(), text.c_str());
    }

private:
    // The panel's dialogs as they stand now, bottom first; kept once it has any.
    static void Note(Panel& panel)
    {
        const gcUI& ui = panel.geom->GetUI();
        if (ui.GetNumOpenDialogs() == 0) {
            return;
        }
        panel.dialogs.clear();
        for (int i = 0; i < ui.GetNumOpenDialogs(); ++i) {
            panel.dialogs += (i == 0 ? "" : ", ") + DialogName(ui.GetDialog(i));
        }
        const gcUIDialog* focused = ui.GetFocusedDialog();
        panel.focus = focused != nullptr ? DialogName(focused) : "no dialog";
    }

    std::vector<Panel> m_panels;
};

} // namespace

SnowvaleKind& SnowvaleUIGeoms()
{
    static UIGeoms s_kind;
    return s_kind;
}
