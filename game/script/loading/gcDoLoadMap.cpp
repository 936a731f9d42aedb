#include "game/script/loading/gcDoLoadMap.h"

#include "core/system/cRand.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameTypes.h"
#include "game/core/gcMap.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/core/gcValNumber.h"
#include "net/gcNetGame.h"

GC_DEFINE_GAME_TYPE(gcDoLoadMap, 178)

namespace {

// An empty value gives -1: no region set.
int OptionalInt(const gcDesiredValue& value)
{
    return value.Get() != nullptr ? value.EvaluateToInt() : -1;
}

void EndCurrentMap(gcMap* map)
{
    if (map != nullptr) {
        map->SetStateFlags(map->GetStateFlags() | gcMap::kEndRequested);
    }
}

// The game's next-map request; the odd serial tells peers this load from an earlier one.
void Request(gcGame* game, const cGUIDT<gcMap>& map, const cGUIDT<gcLoadingScreen>& loadingScreen, bool setRegionSet,
             int group, int index)
{
    if (game != nullptr) {
        game->m_nextMap = map;
        game->m_nextLoadingScreen = loadingScreen;
    }
    for (cGUIDT<gcRegion>& region : gcMap::s_initialRegionsToLoad) {
        region = cGUIDT<gcRegion>();
    }
    if (setRegionSet) {
        gcMap::s_nInitialRegionSetGroup = group;
        gcMap::s_nInitialRegionSetIndex = index;
    }
    if (game != nullptr) {
        game->m_nMapLoadTag = cIRand() | 1u;
    }
}

} // namespace

gcDoLoadMap::gcDoLoadMap(cBase* owner)
    : gcRecordFrame(owner), m_mapIndex(this), m_loadingScreenIndex(this), m_regionSetGroup(this), m_regionSetIndex(this)
{
}

bool gcDoLoadMap::ReadFields(cReadBlock& block, cMemPool* pool)
{
    const unsigned int version = block.GetVersion();
    block.Read(m_bMapByIndex);
    m_mapIndex.Read(block);
    m_map.Read(block);
    block.Read(m_bLoadingScreenByIndex);
    m_loadingScreenIndex.Read(block);
    m_loadingScreen.Read(block);
    block.Read(m_nOperation);
    if (version >= 8) {
        m_regionSetGroup.Read(block);
    } else {
        // Older records started every map in group 0.
        m_regionSetGroup.Set(new (pool) gcValNumber(m_regionSetGroup.GetOwner()));
    }
    if (version >= 7) {
        m_regionSetIndex.Read(block);
    } else {
        m_regionSetIndex.Set(nullptr);
    }
    return true;
}

void gcDoLoadMap::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    for (const gcDesiredValue* value : {&m_mapIndex, &m_loadingScreenIndex, &m_regionSetGroup, &m_regionSetIndex}) {
        value->VisitReferences(flags, this, visit, context, mode);
    }
}

float gcDoLoadMap::Evaluate() const
{
    if (!gcExpressionFrame::PassesNetworkRoleTest(true)) {
        return 0.0f;
    }
    // While the game is being read on the loader's thread nothing of it is read or written here, whatever the
    // operation: its lists and start map are not whole, and the game loop, which sets the first request itself,
    // has not begun. A request is refused then as for an index outside the list.
    gcGame* game = gcGame::Get();
    gcMap* current = gcMap::Get();
    const int op = m_nOperation;
    if ((op == kChangeMap || op == kChooseNextMap || op == kRestartMap || op == kStartMap) && gcGame::IsBeingRead()) {
        return 0.0f;
    }

    cGUIDT<gcMap> map = m_map;
    if (op == kChangeMap || op == kChooseNextMap) {
        if (m_bMapByIndex && game != nullptr) {
            const int i = m_mapIndex.EvaluateToInt();
            if (!gcExpressionFrame::InRange(i, game->GetMaps().GetSize())) {
                return 0.0f;
            }
            map = game->GetMaps()[i];
        }
    }
    cGUIDT<gcLoadingScreen> loadingScreen = m_loadingScreen;
    if (op != kEndMap && m_bLoadingScreenByIndex && game != nullptr) {
        const int j = m_loadingScreenIndex.EvaluateToInt();
        if (!gcExpressionFrame::InRange(j, game->GetMapLoadingScreens().GetSize())) {
            return 0.0f;
        }
        loadingScreen = game->GetMapLoadingScreens()[j];
    }
    const int group = OptionalInt(m_regionSetGroup);
    const int index = OptionalInt(m_regionSetIndex);

    switch (op) {
    case kChangeMap:
    case kChooseNextMap:
        // A zero map would end the running map and leave the game loop waiting for nothing.
        if (map.IsNull()) {
            return 0.0f;
        }
        if (game != nullptr && game->m_nextMap == map) {
            return 1.0f;
        }
        Request(game, map, loadingScreen, true, group, index);
        if (op == kChangeMap) {
            EndCurrentMap(current);
        }
        return 1.0f;
    case kRestartMap:
        if (current == nullptr) {
            return 0.0f;
        }
        if (m_bLoadingScreenByIndex && m_loadingScreenIndex.Get() == nullptr && game != nullptr) {
            loadingScreen = game->m_nextLoadingScreen;
        }
        Request(game, cGUIDT<gcMap>(current->GetGUID()), loadingScreen, true, group, index);
        EndCurrentMap(current);
        return 1.0f;
    case kEndMap:
        // The map loaded next is a new playing, even of the same map: a new instance id makes the peers that
        // follow this machine end theirs too. A client keeps the id of the host it follows.
        if (game != nullptr && current != nullptr && gcNetGame::IsAuthority()) {
            game->m_nMapLoadTag = cIRand() | 1u;
        }
        EndCurrentMap(current);
        return 1.0f;
    case kStartMap:
        Request(game, game != nullptr ? game->GetStartMap() : cGUIDT<gcMap>(), loadingScreen, false, group, index);
        EndCurrentMap(current);
        return 1.0f;
    default:
        return 1.0f;
    }
}
