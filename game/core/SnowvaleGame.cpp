/*
 * Gathers facts from a loaded game object and prints them in two lines, with a separate message
 * for a game that did not load. The frame number noted at the start of the run is subtracted from
 * the current one in the report, so the start must be noted first.
 */
#include "game/core/SnowvaleGame.h"

#include "core/text/cStr.h"
#include "engine/render/video/eVideo.h"
#include "game/core/gcGame.h"

#include <cstdio>
#include <string>

namespace {
int s_nRunStartFrame = 0;
} // namespace

void SnowvaleGameRunStarted()
{
    s_nRunStartFrame = eVideo::s_nCurFrame;
}

void SnowvaleGameReport(const gcGame& constGame)
{
    // The report calls its getters through a non-const reference but assigns nothing to the game.
    gcGame& game = const_cast<gcGame&>(constGame);
    cStr path;
    game.GetRelativeFilename(&path);
    int groups = 0;
    cGroup** slots = game.GetGroups(&groups);
    int made = 0;
    for (int i = 0; i < groups; ++i) {
        // Group slots may be null. Four slots with one null count as three groups.
        made += slots[i] != nullptr ? 1 : 0;
    }
    char guid[cGUID::kTextSize];
    game.GetGUID().GetText(guid);
    char start[cGUID::kTextSize];
    game.GetStartMap().GetText(start);
    cMemPool* const kPools[] = {&game.GetGameVideoPool(),   &game.GetGameAudioPool(),
                                &game.GetLoadingPool(),     &game.GetLoadingVideoPool(),
                                &game.GetLoadingAudioPool(), &game.GetDynamicInstancesPool()};
    std::string pools;
    for (cMemPool* p : kPools) {
        // The separator is empty for the first pool, so two pools read as "A" 1024, "B" 2048.
        pools += std::string(pools.empty() ? "" : ", ") + "\"" + p->GetName() + "\" " +
                 std::to_string(p->GetAllocator()->GetActualSize());
    }
    std::printf("  game: \"%s\" %s loaded from %s: %d groups, %d events, %d maps (start %s), %d profiles; pools %s "
                "and six cinematic slot pools on the loading pools\n",
                game.GetName().Get(), guid, path.c_str(), made, gcGame::kNumEvents, game.GetMaps().GetSize(), start,
                game.m_settings.m_profiles.GetSize(), pools.c_str());
    // A run noted at frame 5 and reported at frame 47 prints 42 frames.
    std::printf("  game load: read on the background loader thread while the main thread ran the loading loop (%d "
                "frames)\n",
                eVideo::s_nCurFrame - s_nRunStartFrame);
}

void SnowvaleGameFailed()
{
    // Buffered report lines are pushed out first, so that they come before the error when both
    // streams share a terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "snowvale: cannot load /Games/0000000100000001.gam: the file is missing or damaged\n");
}
