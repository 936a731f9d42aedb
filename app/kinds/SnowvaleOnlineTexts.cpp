// Online texts: the language names and build stamps the game's dialogs show through their text values, and
// whether the lobby and stats texts those dialogs hold found a service that answered.

#include "app/kinds/SnowvaleDialogStatements.h"
#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/script/text/gcLobbyStrings.h"
#include "game/script/text/gcNetworkStrings.h"
#include "game/script/text/gcSimpleStrings.h"
#include "game/ui/dialogs/gcUIDialog.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A text value's text, or none when it left the buffer as it was.
bool Answered(const gcStringValue& value, std::u16string* text = nullptr)
{
    char16_t buffer[256] = u"\uFFFF";
    value.Get(buffer, 256);
    if (buffer[0] == u'\uFFFF') {
        return false;
    }
    if (text != nullptr) {
        *text = buffer;
    }
    return true;
}

struct Found
{
    std::vector<const gcStringValue*> shown;
    std::vector<const gcStringValue*> online;
};

class OnlineTexts : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_shown.clear();
        m_nOnline = 0;
        m_nAnswered = 0;
        content.ForEach<gcUIDialog>([this](gcUIDialog& dialog) {
            Found found;
            // The dialog's own handlers' statements: the widget tree leads back to the dialog.
            SnowvaleForEachDialogEvent(dialog, [&found, &dialog](gcEvent& event) {
                SnowvaleVisitOnce(
                    event, &dialog,
                    [](cBase*, cBase* object, void* context) {
                        auto* f = static_cast<Found*>(context);
                        if (dcast<gcLanguageStrings*>(object) != nullptr || dcast<gcGameStrings*>(object) != nullptr) {
                            f->shown.push_back(static_cast<gcStringValue*>(object));
                        } else if (dcast<gcStatsTrackingStrings*>(object) != nullptr ||
                                   dcast<gcLobbyConfigStrings*>(object) != nullptr) {
                            f->online.push_back(static_cast<gcStringValue*>(object));
                        }
                    },
                    &found);
            });
            std::vector<std::string> texts;
            for (const gcStringValue* value : found.shown) {
                std::u16string text;
                Answered(*value, &text);
                const char* what = dcast<const gcLanguageStrings*>(value) != nullptr ? "language " : "build ";
                const std::string shown = what + SnowvaleQuoted(text.c_str());
                // A value used twice (a text and a path, say) is listed once.
                if (std::find(texts.begin(), texts.end(), shown) == texts.end()) {
                    texts.push_back(shown);
                }
            }
            if (!texts.empty()) {
                m_shown.push_back(SnowvaleQuoted(&dialog) + " shows " + SnowvaleJoin(texts));
            }
            for (const gcStringValue* value : found.online) {
                ++m_nOnline;
                m_nAnswered += Answered(*value) ? 1 : 0;
            }
        });
        return !m_shown.empty() || m_nOnline > 0;
    }

    void Report(int) override
    {
        std::printf("  online texts: %s; %s, %s\n",
                    m_shown.empty() ? "no dialog shows one" : SnowvaleJoin(m_shown).c_str(),
                    SnowvaleCount(m_nOnline, "lobby or stats text", "lobby and stats texts").c_str(),
                    m_nAnswered == 0 ? "no lobby or stats service answered"
                                     : SnowvaleFormat("%d answered", m_nAnswered).c_str());
    }

private:
    std::vector<std::string> m_shown;
    int m_nOnline = 0;
    int m_nAnswered = 0;
};

} // namespace

SnowvaleKind& SnowvaleOnlineTexts()
{
    static OnlineTexts s_kind;
    return s_kind;
}
