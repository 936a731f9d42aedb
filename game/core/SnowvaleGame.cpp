#include "game/core/SnowvaleGame.h"

#include "core/text/cStr.h"
#include "game/core/gcConfig.h"
#include "game/core/gcGame.h"

#include <cstdio>
#include <string>

bool SnowvaleGameReport()
{
    const gcConfig* config = gcConfig::s_pInstance;
    if (config == nullptr) {
        return true;
    }
    cStaticMemPool& pool = gcGame::s_gamePool;
    pool.Allocator().AllocPoolMemory(static_cast<unsigned int>(config->m_gamePoolSize), nullptr);
    gcGame* game = static_cast<gcGame*>(gcGame::New(&pool, nullptr));
    cStr path;
    bool ok = game != nullptr;
    if (ok) {
        game->GetRelativeFilename(&path);
        ok = game->Load();
    }
    if (!ok) {
        std::fflush(stdout);
        std::fprintf(stderr, "snowvale: cannot load %s: the file is missing or damaged\n",
                     game != nullptr ? path.c_str() : "the game");
    } else {
        int groups = 0;
        cGroup** slots = game->GetGroups(&groups);
        int made = 0;
        for (int i = 0; i < groups; ++i) {
            made += slots[i] != nullptr ? 1 : 0;
        }
        char guid[cGUID::kTextSize];
        game->GetGUID().GetText(guid);
        char start[cGUID::kTextSize];
        game->GetStartMap().GetText(start);
        cMemPool* const kPools[] = {&game->GetGameVideoPool(),   &game->GetGameAudioPool(),
                                    &game->GetLoadingPool(),     &game->GetLoadingVideoPool(),
                                    &game->GetLoadingAudioPool(), &game->GetDynamicInstancesPool()};
        std::string pools;
        for (cMemPool* p : kPools) {
            pools += std::string(pools.empty() ? "" : ", ") + "\"" + p->GetName() + "\" " +
                     std::to_string(p->GetAllocator()->GetActualSize());
        }
        std::printf("  game: \"%s\" %s loaded from %s: %d groups, %d events, %d maps (start %s), %d profiles; pools %s "
                    "and six cinematic slot pools on the loading pools\n",
                    game->GetName().Get(), guid, path.c_str(), made, gcGame::kNumEvents, game->GetMaps().GetSize(),
                    start, game->m_settings.m_profiles.GetSize(), pools.c_str());
    }
    delete game;
    pool.Allocator().FreePoolMemory();
    return ok;
}
