// Dialogs: every loaded dialog with its widget tree (groups, other widgets, controls holding a slot of its
// table, neighbour links that resolve), background, backdrop and whether it is a spawnable template; each
// template spawns one instance, which is counted and freed at once.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/render/material/eMaterial.h"
#include "game/ui/dialogs/gcUIDialog.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds a line of text for each loaded dialog and tries out the spawnable ones. Start does all
// the work: it walks each widget tree with Count, counts the filled slots with Controls, then
// makes and frees an instance of each template, leaving its texts in two member lists. Report only
// joins and prints those lists, so Start has to come first. The one object is static and lives on
// between runs, which is why Start clears both lists.
struct TreeCount
{
    int groups = 0;
    int widgets = 0;
    int links = 0;
};

// Recurses depth first into one shared tally, which the caller must start at zero. Only children
// raise widgets, so the root is left out of it: a root group with one child group that holds two
// plain widgets gives 2 groups and 3 widgets.
void Count(const gcUIWidget* widget, TreeCount* count)
{
    for (int d = 0; d < gcUIWidget::kNumNeighbors; ++d) {
        // A link counts at the widget that holds it, so two widgets naming each other add 2.
        count->links += widget->GetNeighborWidget(static_cast<gcUIWidget::gcUINeighbor>(d)) != nullptr ? 1 : 0;
    }
    if (const auto* group = dcast<const gcUIWidgetGroup*>(widget)) {
        ++count->groups;
        group->ForEachChild([count](const gcUIWidget* child) {
            ++count->widgets;
            Count(child, count);
        });
    }
}

int Controls(const gcUIDialog& dialog)
{
    int controls = 0;
    for (int i = 0; i < dialog.GetNumControls(); ++i) {
        // A slot can be empty, so the result can be lower than GetNumControls().
        controls += dialog.GetControlInSlot(i) != nullptr ? 1 : 0;
    }
    return controls;
}

class Dialogs : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_dialogs.clear();
        m_instances.clear();
        content.ForEach<gcUIDialog>([this](gcUIDialog& dialog) {
            TreeCount count;
            Count(&dialog.GetRoot(), &count);
            std::string text = SnowvaleQuoted(&dialog);
            if (dialog.IsSpawnable()) {
                text += SnowvaleFormat(" spawnable (%d at once)", dialog.m_nSpawnLimit);
            }
            text += ' ';
            text += SnowvaleJoin({SnowvaleCount(count.groups, "group"), SnowvaleCount(count.widgets, "widget"),
                                  SnowvaleCount(Controls(dialog), "control"),
                                  SnowvaleCount(count.links, "neighbour link")});
            if (dialog.m_backgroundSprites.GetSize() > 0) {
                text += SnowvaleFormat(", background %d x %d", dialog.m_nBackgroundRows, dialog.m_nBackgroundCols);
            }
            if (const eMaterial* backdrop = dialog.m_backdrop.Get()) {
                text += ", backdrop " + SnowvaleQuoted(backdrop);
            }
            m_dialogs.push_back(text);
            // This return leaves only the lambda: a dialog that is no template is listed but gets
            // no instance.
            if (!dialog.IsSpawnable()) {
                return;
            }
            gcUIDialog* instance = dialog.CreateDynamicInstance(cGUID());
            if (instance == nullptr) {
                m_instances.push_back("no instance of " + SnowvaleQuoted(&dialog));
                return;
            }
            // The text has to be built before the free below, since Controls reads the instance.
            m_instances.push_back("an instance of " + SnowvaleQuoted(&dialog) + " with " +
                                  SnowvaleCount(Controls(*instance), "control") + " spawned and freed");
            gcUIDialog::FreeDynamicInstance(instance);
        });
        return !m_dialogs.empty();
    }

    void Report(int) override
    {
        // Each dialog's part has commas of its own: the parts are set apart by semicolons.
        std::string parts;
        for (const std::vector<std::string>* list : {&m_dialogs, &m_instances}) {
            for (const std::string& part : *list) {
                parts += (parts.empty() ? "" : "; ") + part;
            }
        }
        std::printf("  dialogs: %s: %s\n", SnowvaleCount(static_cast<int>(m_dialogs.size()), "dialog").c_str(),
                    parts.c_str());
    }

private:
    std::vector<std::string> m_dialogs;
    std::vector<std::string> m_instances;
};

} // namespace

SnowvaleKind& SnowvaleDialogs()
{
    static Dialogs s_kind;
    return s_kind;
}
