// Reads arbitrary bytes as save data of a test game on a test map. The first byte chooses: bit 0
// clear for a capture, restored from the capture buffer (the same-map path when the capture names
// the map, else the map switch); set, by bits 1 and 2: 0 a profile file, read into the current
// profile; 1 a capture file in the flash, 2 a capture file on the disc, each asked for and restored
// into capture buffer 0; 3 the globals file, loaded into the game's external variables.
//
// A file capture must restore exactly when it is available (on the disc: when it exists) and then
// fill the buffer with the bytes its length word names; a refused one leaves the buffer alone. A
// globals file loads only at 1024 bytes, and changes the variables only when its first bit is set.
//
// A restore must end with events enabled again, the restore-running bit clear, and the map asked
// to end exactly when the restore switched maps. A profile read must leave the profile's values in
// the shape of the settings' sets, its titles terminated and its saved CRC that of its contents.

#include "core/memory/cMemPool.h"
#include "core/objects/cGroup.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcConfig.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcMap.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcNamedSet.h"
#include "game/script/definitions/gcExternalVariable.h"
#include "game/script/definitions/gcStringSet.h"
#include "platform/flash/NANDControl.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The map the capture seeds name.
constexpr cGUID kMap(0x4D415000, 0xA);

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// The capture files the inputs become: a flash slot and a disc slot.
constexpr unsigned int kFlashSlot = 3;
constexpr unsigned int kDiscSlot = 60;
constexpr int kNumGlobals = 3;

// A flash home of the target's own, removed at the end.
struct FlashHome
{
    std::string root = FuzzTempFolder("savedata_flash");
    FlashHome() { platform::flash::SetHomeFolder(root); }
    ~FlashHome()
    {
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }
};

void WriteHostFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    Check(out != nullptr);
    Check(std::fwrite(data, 1, size, out) == size);
    std::fclose(out);
}

struct Fixture
{
    FuzzDisc disc{"savedata"};
    FlashHome flash;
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
        cGroup* group = game->FindGroup(gcExternalVariable::Type());
        Check(group != nullptr);
        for (int i = 0; i < kNumGlobals; ++i) {
            auto* global = new (&gamePool) gcExternalVariable(group);
            Check(global != nullptr && group->AddObject(global, cGUID(0x454B5600, i + 1), false, false));
            globals[i] = global;
        }
    }

    gcExternalVariable* globals[kNumGlobals] = {};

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
        set->SetSize(count);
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
        if (values[i].GetSize() != sets[i]->GetSize()) {
            return false;
        }
    }
    return true;
}

// A capture file: restored exactly when it is available, with the bytes its length word names.
void ReadCaptureFile(Fixture& f, unsigned int slot, const uint8_t* file, size_t size)
{
    gcGameSettings& s = f.game->m_settings;
    cArray<unsigned char>& capture = s.m_captures[0];
    capture.SetSize(gcGameSettings::kMinDiskCaptureSize, 0);
    std::memset(capture.GetData(), 0xA5, static_cast<std::size_t>(capture.GetSize()));
    s.m_captureValid[0] = false;
    if (slot < gcGameSettings::kNumDiskSlots) {
        WriteHostFile(f.flash.root + "/save" + std::to_string(slot) + ".bin", file, size);
    } else {
        std::FILE* out = f.disc.Create("/save" + std::to_string(slot) + ".bin");
        Check(out != nullptr);
        Check(std::fwrite(file, 1, size, out) == size);
        std::fclose(out);
    }
    const bool available = s.GetGameSaveAvailOnDisk(slot);
    const bool restored = s.RestoreCaptureFromDisk(slot, 0);
    Check(restored == s.m_captureValid[0]);
    uint32_t length = 0;
    if (size >= 4) {
        length = slot < gcGameSettings::kNumDiskSlots
                     ? (uint32_t{file[0]} << 24) | (uint32_t{file[1]} << 16) | (uint32_t{file[2]} << 8) | file[3]
                     : (uint32_t{file[3]} << 24) | (uint32_t{file[2]} << 16) | (uint32_t{file[1]} << 8) | file[0];
    }
    if (slot < gcGameSettings::kNumDiskSlots) {
        // An empty capture restores (copying nothing) but is not available.
        Check(available == (restored && length != 0));
    } else {
        Check(available);
    }
    const unsigned char* bytes = capture.GetData();
    if (restored) {
        Check(length <= size - 4 && length <= static_cast<uint32_t>(capture.GetSize()));
        Check(std::memcmp(bytes, file + 4, length) == 0);
    } else {
        length = 0;
    }
    for (int i = static_cast<int>(length); i < capture.GetSize(); ++i) {
        Check(bytes[i] == 0xA5);
    }
}

// The globals file: loaded only at its exact size, changing the variables only when it holds values.
void ReadGlobalsFile(Fixture& f, const uint8_t* file, size_t size)
{
    for (gcExternalVariable* global : f.globals) {
        global->fValue = 0.5f;
    }
    WriteHostFile(f.flash.root + "/globals2.bin", file, size);
    const bool loaded = f.game->m_settings.LoadGlobalsFromFile(0);
    Check(loaded == (size == static_cast<size_t>(gcGameSettings::kGlobalsFileSize)));
    if (!loaded || (file[0] & 1) == 0) {
        for (const gcExternalVariable* global : f.globals) {
            Check(global->fValue == 0.5f);
        }
    }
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
    } else if (((data[0] >> 1) & 3) == 1) {
        ReadCaptureFile(f, kFlashSlot, data + 1, size - 1);
    } else if (((data[0] >> 1) & 3) == 2) {
        ReadCaptureFile(f, kDiscSlot, data + 1, size - 1);
    } else if (((data[0] >> 1) & 3) == 3) {
        ReadGlobalsFile(f, data + 1, size - 1);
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
