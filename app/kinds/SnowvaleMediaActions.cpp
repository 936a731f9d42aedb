// Media and console statements: those of the map's "OnMapStarted" event, found by class, which ran as the map
// started. The line names the cinematics the cinematic statements play, the movies the movie statements played
// and how each ended, the sounds the 2-D sound statements started at their frequency ratio and the time a pass
// takes, and the answers of the console queries the event's conditions read.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "core/objects/cObject.h"
#include "game/core/gcMap.h"
#include "game/script/console/gcValConsoleInfo.h"
#include "game/script/console/gcValDriveStatus.h"
#include "game/script/core/gcEvent.h"
#include "game/script/media/gcDoPlay2dSound.h"
#include "game/script/media/gcDoPlayCinematic.h"
#include "game/script/media/gcDoPlayMovie.h"
#include "game/script/statements/gcDoEvaluation.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* MovieEnd(int result)
{
    switch (result) {
    case 1:
        return "played to its end";
    case 2:
        return "skipped";
    default:
        return "not opened";
    }
}

std::string HandleName(const cHandle& handle)
{
    const cObject* object = handle.Get();
    return object != nullptr ? SnowvaleQuoted(object) : "nothing";
}

class MediaActions : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        m_cinematics.clear();
        m_movies.clear();
        m_sounds.clear();
        m_queries.clear();
        const gcEvent& started = content.GetMap().GetStartedEvent();
        for (const gcExpression* e = started.GetStatements().GetHead(); e != nullptr; e = e->GetNext()) {
            const auto* statement = static_cast<const gcAction*>(e);
            if (statement->IsDisabled()) {
                continue;
            }
            if (const auto* cinematic = dcast<const gcDoPlayCinematic*>(statement)) {
                m_cinematics.push_back(SnowvaleFormat("%s by operation %d", HandleName(cinematic->m_cinematic).c_str(),
                                                      cinematic->m_nOperation));
            } else if (const auto* movie = dcast<const gcDoPlayMovie*>(statement)) {
                m_movies.push_back(SnowvaleFormat("\"%s\"", movie->m_name.Get()));
            } else if (const auto* sound = dcast<const gcDoPlay2dSound*>(statement)) {
                m_sounds.push_back(HandleName(sound->m_sound.m_record.hObject));
            } else if (const auto* condition = dcast<const gcDoEvaluation*>(statement)) {
                // Queries ask the console, not the script: asking again gives what the script read.
                if (const auto* info = dcast<const gcValConsoleInfo*>(condition->GetCondition())) {
                    m_queries.push_back(SnowvaleFormat("query %d %.2f", info->m_nQuery, info->Evaluate()));
                } else if (const auto* drive = dcast<const gcValDriveStatus*>(condition->GetCondition())) {
                    m_queries.push_back(SnowvaleFormat("drive status %d %.2f", drive->m_nStatus, drive->Evaluate()));
                }
            }
        }
        return !m_cinematics.empty() || !m_movies.empty() || !m_sounds.empty() || !m_queries.empty();
    }

    void Report(int) override
    {
        std::string sounds = SnowvaleJoin(m_sounds);
        if (gcDoPlay2dSound::s_nPlayed > 0) {
            sounds += SnowvaleFormat(", the last at ratio %.2f, %.2f s a pass", gcDoPlay2dSound::s_fLastRatio,
                                     gcDoPlay2dSound::s_fLastSeconds);
        }
        std::printf("  media and console: %s (%s); %s (%s), the last %s; %s (%s); %s\n",
                    SnowvaleCount(static_cast<int>(m_cinematics.size()), "cinematic statement").c_str(),
                    SnowvaleJoin(m_cinematics).c_str(),
                    SnowvaleCount(static_cast<int>(m_movies.size()), "movie statement").c_str(),
                    SnowvaleJoin(m_movies).c_str(), MovieEnd(gcDoPlayMovie::s_nLastResult),
                    SnowvaleCount(static_cast<int>(m_sounds.size()), "2-D sound statement").c_str(), sounds.c_str(),
                    SnowvaleJoin(m_queries).c_str());
    }

private:
    std::vector<std::string> m_cinematics;
    std::vector<std::string> m_movies;
    std::vector<std::string> m_sounds;
    std::vector<std::string> m_queries;
};

} // namespace

SnowvaleKind& SnowvaleMediaActions()
{
    static MediaActions s_kind;
    return s_kind;
}
