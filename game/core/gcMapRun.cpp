// The map as the game loop uses it: loaded behind a loading screen, then run. Narrow until the
// map's own loading and frame are built.

#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcMap.h"

#include "platform/os/StandInRecord.h"

int gcMap::s_nInitialRegionSetGroup = -1;
int gcMap::s_nInitialRegionSetIndex = -1;

gcMap* gcMap::LoadBackground(const cGUIDT<gcMap>& map, const cGUIDT<gcLoadingScreen>& loadingScreen,
                             unsigned int loadTag)
{
    if (map.IsNull()) {
        return nullptr;
    }
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    loader.Load(map, loadingScreen);
    gcMap* loaded = loader.GetLoadedMap();
    loader.ClearLoadedMap();
    loader.m_nFrameCounter = 0;
    if (loaded != nullptr) {
        loaded->m_nLoadTag = loadTag;
        loaded->SetStateFlags(loaded->GetStateFlags() & ~kInitialState);
    }
    return loaded;
}

void gcMap::Run()
{
    platform::RecordCall("gcMap::Run");
}
