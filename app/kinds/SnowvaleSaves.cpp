// Saves: what the scripts asked of the save storage and the player's settings: the save-game operations run,
// the profiles the last listing found, the lock marker's test, the free blocks and the size of a full save they
// read, and the music volume they set.

#include "app/SnowvaleKind.h"
#include "app/SnowvaleText.h"
#include "engine/platform/audio/eAudio.h"
#include "game/core/gcGameSettings.h"
#include "game/script/saves/gcDoSaveGameOp.h"
#include "game/script/saves/gcValGameSetting.h"
#include "game/script/saves/gcValMemCardStatus.h"
#include "game/script/saves/gcValSaveGame.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

class Saves : public SnowvaleKind
{
public:
    bool Start(const SnowvaleContent&) override
    {
        return gcDoSaveGameOp::s_nRuns > 0 || gcValSaveGame::s_nEvaluations > 0 ||
               gcValMemCardStatus::s_nEvaluations > 0 || gcValGameSetting::s_nSets > 0;
    }

    void Report(int) override
    {
        const gcGameSettings* settings = gcGameSettings::Get();
        const int found = settings != nullptr ? settings->m_nFoundProfiles : 0;
        std::vector<std::string> read;
        const float* status = gcValMemCardStatus::s_fLastAnswers;
        const int* asked = gcValMemCardStatus::s_nAnswers;
        if (asked[gcValMemCardStatus::kStatusIs] > 0) {
            read.push_back(
                SnowvaleFormat("status test %.2f", static_cast<double>(status[gcValMemCardStatus::kStatusIs])));
        }
        if (asked[gcValMemCardStatus::kFreeBlocks] > 0) {
            read.push_back(
                SnowvaleFormat("%.0f free blocks", static_cast<double>(status[gcValMemCardStatus::kFreeBlocks])));
        }
        if (gcValSaveGame::s_nAnswers[gcValSaveGame::kSaveSize] > 0) {
            read.push_back(
                SnowvaleFormat("a full save of %.0f blocks",
                               static_cast<double>(gcValSaveGame::s_fLastAnswers[gcValSaveGame::kSaveSize])));
        }
        std::printf("  saves: %s run (%s listed); %s read; %s, music volume %.2f\n",
                    SnowvaleCount(gcDoSaveGameOp::s_nRuns, "save-game operation").c_str(),
                    SnowvaleCount(found, "profile").c_str(), SnowvaleJoin(read).c_str(),
                    SnowvaleCount(gcValGameSetting::s_nSets, "setting set", "settings set").c_str(),
                    static_cast<double>(eAudio::GetGroupVolume(eAudio::kGroupMusic, eAudioGroup::kFader1)));
    }
};

} // namespace

SnowvaleKind& SnowvaleSaves()
{
    static Saves s_kind;
    return s_kind;
}
