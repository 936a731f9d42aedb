#include "game/script/loading/gcValMapLoading.h"

#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"

GC_DEFINE_GAME_TYPE(gcValMapLoading, 400)

namespace {

bool IsLoaded(const cObject* object)
{
    return object != nullptr && (object->GetFlags() & cObject::kFlagLoaded) != 0;
}

} // namespace

bool gcValMapLoading::ReadFields(cReadBlock& block, cMemPool*)
{
    block.Read(m_nMode);
    block.Read(m_bFlag);
    return true;
}

float gcValMapLoading::Evaluate() const
{
    // The game's map list and start map are whole only once its read has ended: until then they answer as
    // for no game.
    const gcGame* game = gcGame::Get();
    const gcBackgroundLoader* loader = gcBackgroundLoader::GetIfCreated();
    const bool loaderRunning = loader != nullptr && loader->IsRunning();
    const bool mapJob = loaderRunning && !loader->GetMapJob().IsNull();
    // None while a map job runs: the map that job builds is not looked at until it has ended.
    const gcMap* map = gcMap::Get();
    auto isStartMap = [game](const cGUID& guid) { return game != nullptr && game->GetStartMap() == guid; };
    bool result = false;
    switch (m_nMode) {
    case kMapLoading:
        result = mapJob && (!m_bFlag || isStartMap(loader->GetMapJob()));
        break;
    case kMapLoaded:
        result = !mapJob && IsLoaded(map) && (!m_bFlag || isStartMap(map->GetGUID()));
        break;
    case kMapIndex: {
        if (game == nullptr) {
            return -1.0f;
        }
        // GetMapIndex gives -1 for a zero GUID too.
        return static_cast<float>(game->GetMapIndex(m_bFlag ? game->GetStartMap() : game->m_nextMap));
    }
    case kRegionsLoading:
        result = map != nullptr && map->GetRegionRequestCount() != 0;
        break;
    case kObjectsLoading:
        result = gcMap::s_nObjectsToLoad > 0 || loaderRunning;
        break;
    case kGameLoading:
        result = loader != nullptr && loader->IsGameLoad();
        break;
    case kGameLoaded:
        result = IsLoaded(gcGame::s_pGame);
        break;
    default:
        break;
    }
    return result ? 1.0f : 0.0f;
}
