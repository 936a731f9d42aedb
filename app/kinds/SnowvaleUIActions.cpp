// UI actions: the interface statements the dialogs' scripts ran over the run, by class: how often each ran, how
// many runs gave a result other than 0.0, and the last result.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "game/script/ui/gcDoUIEditBoxOp.h"
#include "game/script/ui/gcDoUIFade.h"
#include "game/script/ui/gcDoUIListOp.h"
#include "game/script/ui/gcDoUISendMessage.h"
#include "game/script/ui/gcDoUISetState.h"
#include "game/script/ui/gcDoUISetText.h"
#include "game/script/ui/gcDoUIWidgetForEach.h"

#include <cstdio>
#include <string>

namespace {

struct Counted
{
    const char* what;
    const gcUIActionTally* tally;
};

const Counted kCounted[] = {
    {"fade", &gcDoUIFade::s_tally},
    {"set text", &gcDoUISetText::s_tally},
    {"set state", &gcDoUISetState::s_tally},
    {"send message", &gcDoUISendMessage::s_tally},
    {"list operation", &gcDoUIListOp::s_tally},
    {"edit-box operation", &gcDoUIEditBoxOp::s_tally},
    {"widget loop", &gcDoUIWidgetForEach::s_tally},
};

class UIActions : public SnowvaleKind
{
public:
    // The statements run as the map starts (a dialog's first update) count too.
    bool Start(const SnowvaleContent&) override { return true; }

    void Report(int) override
    {
        std::string text;
        int kinds = 0;
        for (const Counted& counted : kCounted) {
            const gcUIActionTally& t = *counted.tally;
            if (t.runs == 0) {
                continue;
            }
            ++kinds;
            text += (text.empty() ? "" : "; ") + std::string(counted.what) + " " + SnowvaleCount(t.runs, "run") +
                    SnowvaleFormat(" (%d not 0.0, last %.2f)", t.nonZero, t.last);
        }
        if (kinds > 0) {
            std::printf("  ui actions: %s: %s\n", SnowvaleCount(kinds, "kind").c_str(), text.c_str());
        }
    }
};

} // namespace

SnowvaleKind& SnowvaleUIActions()
{
    static UIActions s_kind;
    return s_kind;
}
