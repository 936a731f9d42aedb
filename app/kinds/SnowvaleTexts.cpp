// Texts: the string tables the game loaded from its language's folder with their entries, the save title
// the game settings name, and the strings the settings' profile string sets seed the first profile with.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "core/text/cLanguage.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcProfile.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Takes a snapshot of the loaded text data as ready-made strings and prints it as one line. Start
// does all the reading: it walks the string tables, then the game settings and their first
// profile, and copies what it finds into the members. Report only joins those copies, so the line
// shows the texts as they stood when Start ran, whatever the run changed afterwards.
class Texts : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        // The one static instance serves each Start, so entries of an earlier call have to go
        // first.
        m_tables.clear();
        m_profileStrings.clear();
        content.ForEach<gcStringTable>([this](gcStringTable& table) {
            // A placeholder made for a table no file gave is not a loaded table.
            if (table.HasFlags(cObject::kFlagNotLoaded)) {
                return;
            }
            char guid[cGUID::kTextSize];
            table.GetGUID().GetText(guid);
            std::vector<std::string> texts;
            for (int i = 0; i < table.GetNumStrings(); ++i) {
                // Slots without a string are skipped, and the count printed below is of the texts
                // gathered: a table of five slots with one null reports four entries.
                if (const gcString* entry = table.GetString(i)) {
                    texts.push_back(SnowvaleQuoted(entry->Get()));
                }
            }
            m_tables.push_back(SnowvaleQuoted(&table) + " " + guid + ": " +
                               SnowvaleCount(static_cast<int>(texts.size()), "entry", "entries") + " " +
                               SnowvaleJoin(texts));
        });
        const gcGameSettings* settings = gcGameSettings::Get();
        const bool hasSets = settings != nullptr && settings->m_profileStringSets.GetSize() > 0;
        // Either source alone is enough to report: with no table but one string set, Start goes on
        // and the line says "no string table". On a false return the title and language are not
        // updated.
        if (m_tables.empty() && !hasSets) {
            return false;
        }
        m_title = settings != nullptr ? SnowvaleQuoted(settings->GetSaveTitle()) : "(none)";
        // Only profile 0 is looked at; it stays null without settings or with an empty profile
        // list, and the report then says "none".
        const gcProfile* profile =
            settings != nullptr && settings->m_profiles.GetSize() > 0 ? settings->m_profiles[0] : nullptr;
        if (profile != nullptr) {
            for (int set = 0; set < profile->m_strings.GetSize(); ++set) {
                // The sets are flattened in order, so their borders are lost: sets of two and
                // three strings give five entries in a row.
                for (int i = 0; i < profile->m_strings[set].GetSize(); ++i) {
                    m_profileStrings.push_back(SnowvaleQuoted(profile->m_strings[set][i].c_str()));
                }
            }
        }
        m_language = cLanguage::GetLanguageName(cLanguage::GetTextLanguage());
        return true;
    }

    void Report(int) override
    {
        const std::string tables = m_tables.empty() ? "no string table"
                                                    : SnowvaleCount(static_cast<int>(m_tables.size()), "string table") +
                                                          " (" + SnowvaleJoin(m_tables) + ")";
        // The strings joined inside the call live until the printf statement ends, so their c_str
        // pointers are still valid while it prints.
        std::printf("  texts: %s in %s; save title %s; first profile's strings %s\n", tables.c_str(),
                    m_language.c_str(), m_title.c_str(),
                    m_profileStrings.empty() ? "none" : SnowvaleJoin(m_profileStrings).c_str());
    }

private:
    std::vector<std::string> m_tables;
    std::string m_title;
    std::vector<std::string> m_profileStrings;
    std::string m_language;
};

} // namespace

SnowvaleKind& SnowvaleTexts()
{
    static Texts s_kind;
    return s_kind;
}
