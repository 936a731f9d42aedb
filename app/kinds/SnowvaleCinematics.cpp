// Cinematics: the map's scripts play them (its "OnMapStarted" among them); the map's frames run them. A listener
// statement on the game's ending and ended events notes the play time at which each run heard them; one line per
// cinematic tells how many events ran and when its ending and its end came, or that no script played it.

#include "app/SnowvaleContent.h"
#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicInstance.h"
#include "game/core/gcGame.h"
#include "game/core/gcMap.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Run
{
    std::string name;
    std::string times;
    int events = 0;
    gcCinematicInstance* instance = nullptr;
    int eventsRun = 0;
    int endingAt = -1;
    int endedAt = -1;
    int playTime = 0;
    bool played = false;
};

std::vector<Run> s_runs;

// Every event a run fires hands on its parameter: the first live run with that parameter heard it.
Run* RunOfEvent()
{
    const gcEventStackData* data = gcEvent::GetCurStackData();
    for (Run& run : s_runs) {
        if (data != nullptr && run.instance != nullptr && run.instance->GetParam() == data->fArg[0]) {
            return &run;
        }
    }
    return nullptr;
}

// The active run of cinematic, or null.
gcCinematicInstance* RunOf(const gcCinematic* cinematic)
{
    gcCinematicInstance* first = gcCinematicInstance::s_pFirstActive;
    for (gcCinematicInstance* i = first; i != nullptr;) {
        if (i->GetCinematic() == cinematic) {
            return i;
        }
        i = i->GetNextActive();
        if (i == first) {
            break;
        }
    }
    return nullptr;
}

void Observe(Run& run)
{
    if (run.instance != nullptr) {
        run.eventsRun = run.instance->GetNextEventIndex();
        run.playTime = run.instance->m_playTime;
    }
}

// Notes the moment a run heard the event it listens to.
class Listener : public gcAction
{
public:
    Listener(cBase* owner, bool ended) : gcAction(owner), m_bEnded(ended) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        Run* run = RunOfEvent();
        if (run == nullptr) {
            return 0.0f;
        }
        Observe(*run);
        (m_bEnded ? run->endedAt : run->endingAt) = run->playTime;
        if (m_bEnded) {
            // The run deletes itself once its end is told.
            run->instance = nullptr;
        }
        return 1.0f;
    }

private:
    bool m_bEnded;
};

std::string Seconds(int ticks)
{
    return SnowvaleFormat("%.2f s", static_cast<double>(ticks) / cTimeValue::TICKS_PER_SECOND);
}

class Cinematics : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent& content) override
    {
        s_runs.clear();
        std::vector<gcCinematic*> cinematics;
        content.ForEach<gcCinematic>([&](gcCinematic& cinematic) { cinematics.push_back(&cinematic); });
        gcGame* game = content.GetGame();
        if (cinematics.empty() || game == nullptr) {
            return false;
        }
        if (m_pListening != game) {
            m_pListening = game;
            gcEvent& ending = game->GetEvent(gcGame::kEventCinematicEnding);
            gcEvent& ended = game->GetEvent(gcGame::kEventCinematicEnded);
            ending.GetStatements().Append(new Listener(&ending, false));
            ended.GetStatements().Append(new Listener(&ended, true));
        }
        s_runs.reserve(cinematics.size());
        for (gcCinematic* cinematic : cinematics) {
            Run run;
            run.name = SnowvaleQuoted(cinematic);
            run.events = cinematic->GetNumEvents();
            std::vector<std::string> times;
            for (int i = 0; i < run.events; ++i) {
                times.push_back(SnowvaleFormat("%.2f", static_cast<double>(cinematic->GetEventTime(i)) /
                                                           cTimeValue::TICKS_PER_SECOND));
            }
            run.times = times.empty() ? "" : " at " + SnowvaleJoin(times) + " s";
            s_runs.push_back(run);
        }
        for (std::size_t i = 0; i < cinematics.size(); ++i) {
            s_runs[i].instance = RunOf(cinematics[i]);
            s_runs[i].played = s_runs[i].instance != nullptr;
        }
        return true;
    }

    void Frame(const SnowvaleContent&, const SnowvaleView&) override
    {
        for (Run& run : s_runs) {
            Observe(run);
        }
    }

    void Report(int) override
    {
        for (Run& run : s_runs) {
            Observe(run);
            if (!run.played) {
                std::printf("  cinematic: %s (%s%s) not played\n", run.name.c_str(),
                            SnowvaleCount(run.events, "event").c_str(), run.times.c_str());
                continue;
            }
            std::printf("  cinematic: %s (%s%s) played from the map's start: %d of %d events run, %s, %s\n",
                        run.name.c_str(), SnowvaleCount(run.events, "event").c_str(), run.times.c_str(), run.eventsRun,
                        run.events,
                        run.endingAt >= 0 ? ("its ending came at " + Seconds(run.endingAt)).c_str() : "no ending yet",
                        run.endedAt >= 0 ? ("it ended at " + Seconds(run.endedAt)).c_str()
                                         : ("still playing at " + Seconds(run.playTime)).c_str());
        }
        s_runs.clear();
    }

private:
    const gcGame* m_pListening = nullptr;
};

} // namespace

SnowvaleKind& SnowvaleCinematics()
{
    static Cinematics s_kind;
    return s_kind;
}
