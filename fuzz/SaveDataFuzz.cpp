// Reads arbitrary bytes as save data of a test game on a test map. The first byte chooses: bit 0
// clear for a capture, restored from the capture buffer (the same-map path when the capture names
// the map, else the map switch); set for a profile file, read into the current profile.
//
// A restore must end with events enabled again, the restore-running bit clear, and the map asked
// to end exactly when the restore switched maps. A profile read must leave the profile's values in
// the shape of the settings' sets, its titles terminated and its saved CRC that of its contents.

#include "core/memory/cMemPool.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcConfig.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcMap.h"
#include "game/entity/gcPlayer.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcNamedSet.h"
#include "game/script/definitions/gcStringSet.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The map the capture seeds name.
constexpr cGUID kMap(0x4D415000, 0xA);

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

struct Fixture
{
    FuzzDisc disc{"savedata"};
    cDynamicMemPool gamePool{"SaveDataGame", 0x600000, 0};
    cDynamicMemPool mapPool{"SaveDataMap", 0x100000, 0};
    gcPlayer players[8];
    gcGame* game = nullptr;
    gcMap* map = nullptr;

    Fixture()
    {
        gcBackgroundLoader::SetSynchronous(true);
        gcPlayer::s_players = players;
        game = new (&gamePool) gcGame(nullptr);
        Check(game != nullptr);
        gcGameSettings& s = game->m_settings;
        s.m_profiles.SetSize(2);
        s.m_saveGameHeaders.SetSize(2, gcSaveGameHeader());
        s.m_captures.SetSize(1, cArray<unsigned char>());
        AddFloatSet(s.m_profileVariableSets, 3);
        AddStringSet(s.m_profileStringSets, 2);
        AddFloatSet(s.m_saveGameVariableSets, 2);
        AddStringSet(s.m_saveGameStringSets, 1);
        s.Reset(&gamePool, false);
        s.m_nCurrentProfile = 1;
        map = new (&mapPool) gcMap(game, gcConfig::kPresetMap);
        Check(map != nullptr);
        map->SetGUID(kMap);
        map->SetStateFlags(0);
    }

    void AddFloatSet(cBaseArrayT<gcFloatSet*>& sets, int count)
    {
        auto* set = static_cast<gcFloatSet*>(cNewObject<gcFloatSet>(&gamePool, &game->m_settings));
        Check(set != nullptr);
        set->values.SetSize(count, 1.5f);
        sets.SetSize(sets.GetSize() + 1);
        sets[sets.GetSize() - 1] = set;
    }

    void AddStringSet(cBaseArrayT<gcStringSet*>& sets, int count)
    {
        auto* set = static_cast<gcStringSet*>(cNewObject<gcStringSet>(&gamePool, &game->m_settings));
        Check(set != nullptr);
        set->values.SetSize(count, cStrW(u"default"));
        sets.SetSize(sets.GetSize() + 1);
        sets[sets.GetSize() - 1] = set;
    }
};

Fixture& Get()
{
    static Fixture fixture;
    return fixture;
}

// The profile's values have one array per set of the set's length.
template <class TValues, class TSets> bool SameShape(const TValues& values, const TSets& sets)
{
    if (values.GetSize() != sets.GetSize()) {
        return false;
    }
    for (int i = 0; i < sets.GetSize(); ++i) {
        if (values[i].GetSize() != sets[i]->values.GetSize()) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fixture& f = Get();
    const FuzzInput scope;
    if (size < 1 || size > 0x10000) {
        return 0;
    }
    gcGameSettings& s = f.game->m_settings;
    gcProfile& profile = *s.m_profiles[1];
    profile.Reset(false);
    s.m_nStateFlags = 0;
    s.m_nCaptureSlot = 0;
    gcEvent::s_nEnableEvents = 1;

    if ((data[0] & 1) == 0) {
        // The buffer holds the input alone: the zeros of a configured buffer past it would only make
        // reads of huge counts run long.
        cArray<unsigned char>& capture = s.m_captures[0];
        const int n = static_cast<int>(size - 1);
        capture.SetSize(std::max(n, 1), 0);
        std::memset(capture.GetData(), 0, static_cast<std::size_t>(capture.GetSize()));
        std::memcpy(capture.GetData(), data + 1, static_cast<std::size_t>(n));
        s.m_captureValid[0] = true;
        s.SaveGameRestore();
        Check(gcEvent::s_nEnableEvents == 1);
        Check((s.m_nStateFlags & gcGameSettings::kRestoring) == 0);
        const bool switched = (f.map->GetStateFlags() & gcMap::kEndRequested) != 0;
        Check(switched == ((s.m_nStateFlags & gcGameSettings::kRestorePending) != 0));
        Check(SameShape(profile.m_saveGameVariables, s.m_saveGameVariableSets));
        Check(SameShape(profile.m_saveGameStrings, s.m_saveGameStringSets));
    } else {
        profile.ReadFile(data + 1, static_cast<int>(size - 1));
        Check(profile.m_firstTitle[gcProfile::kTextLength - 1] == 0);
        Check(profile.m_secondTitle[gcProfile::kTextLength - 1] == 0);
        Check(SameShape(profile.m_variables, s.m_profileVariableSets));
        Check(SameShape(profile.m_strings, s.m_profileStringSets));
        Check(profile.m_nSavedCRC == profile.CalcCRC());
    }

    // The next input starts on the same map with nothing queued.
    f.map->SetStateFlags(0);
    for (gcMap::cObjectLoad& record : gcMap::s_objectsToLoad) {
        record = gcMap::cObjectLoad();
    }
    gcMap::s_nObjectsToLoad = 0;
    for (cGUIDT<gcRegion>& region : gcMap::s_initialRegionsToLoad) {
        region = cGUIDT<gcRegion>();
    }
    s.m_nStateFlags = 0;
    return 0;
}
