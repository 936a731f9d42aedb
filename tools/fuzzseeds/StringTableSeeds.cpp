// Seeds of the string-table fuzz target (fuzz/StringTableFuzz.cpp): string tables of both record
// versions and both character forms, damaged entries, string-table values of both record forms and
// several kinds, formatted texts with number and text arguments (a nested one among them) and string
// sets over the target's prepared enumeration (0x171:1) and table (0x284:1); the simple, network and
// lobby text values, each with and without the test's online services.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/TextSourceWriter.h"
#include "tools/testsupport/TableWriter.h"
#include "tools/testsupport/TextWriter.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// The mode byte's classes and flags.
enum Mode : uint8_t
{
    kTable = 0,
    kTableValue = 1,
    kFormat = 2,
    kSet = 3,
    kTwice = 4,
    kPacked = 8,
    kSource = 16,
    kServices = 32,
    kControlText = 0x40,
    kTableText = 0x80,
    // With bit 4 clear, bits 5 to 7 as 0x20 and 0x60.
    kList = 0x20,
    kProfileText = 0x60,
};

// The index of each text value in the target's table of them.
enum Source : uint8_t
{
    kUser,
    kGame,
    kEvent,
    kLanguage,
    kPlayer,
    kNetworkConfig,
    kStatsTracking,
    kLobbyUser,
    kLobbyAccount,
    kLobbyFriend,
    kLobbyMail,
    kLobbyGame,
    kLobbyConfig,
    kLobbyScoreboard,
    kLobbyScoreboardRow,
};

// The prepared table's entries: slot i carries 0x10000 * (i + 1) + i; slot 2 is empty.
constexpr uint32_t kFormatEntry = 0x00010000u;
constexpr uint32_t kNameEntry = 0x00020001u;
constexpr uint32_t kLongEntry = 0x00040003u;

snowtools::RefData Prepared(int16_t typeId, uint32_t high, uint32_t low)
{
    snowtools::RefData ref;
    ref.typeId = typeId;
    ref.high = high;
    ref.low = low;
    ref.name = "Target";
    return ref;
}

snowtools::RefData Table(uint32_t low = 1)
{
    return Prepared(snowtools::kStringTableTypeId, 0x284, low);
}

std::function<void(ChunkFileWriter&)> Number(float value)
{
    return [=](ChunkFileWriter& w) { snowtools::WriteNumberValue(w, value); };
}

std::function<void(ChunkFileWriter&)> TableValue(const snowtools::StringTableValueData& v)
{
    return [=](ChunkFileWriter& w) { snowtools::WriteStringTableValue(w, v); };
}

bool Save(const std::filesystem::path& folder, const std::string& name, uint8_t mode, const ChunkFileWriter& w)
{
    std::vector<uint8_t> bytes = snowseeds::Prefixed({mode}, w.Data().begin(), w.Data().end());
    return snowseeds::WriteSeed(folder, name, bytes);
}

bool WriteStringTableSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "StringTableFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return false;
    }
    bool ok = true;
    // Written behind the header the harness writes, so that block ends fall where the target reads
    // them (and a packed file's references carry no names); the header itself is left out.
    auto seed = [&](const std::string& name, uint8_t mode, const std::function<void(ChunkFileWriter&)>& body) {
        ChunkFileWriter w;
        w.Header((mode & kPacked) != 0);
        const std::size_t header = w.Position();
        body(w);
        ChunkFileWriter bare;
        bare.Bytes(w.Data().data() + header, w.Data().size() - header);
        ok = Save(folder, name, mode, bare) && ok;
    };

    // A text value: its record (type id first) behind the header, with the mode and the source byte.
    auto source = [&](const std::string& name, uint8_t mode, Source which, const snowtools::ScriptObject& record) {
        for (const bool services : {false, true}) {
            ChunkFileWriter w;
            w.Header((mode & kPacked) != 0);
            const std::size_t header = w.Position();
            record(w);
            std::vector<uint8_t> bytes =
                snowseeds::Prefixed({static_cast<uint8_t>(mode | kSource | (services ? kServices : 0)), which},
                                    w.Data().begin() + static_cast<std::ptrdiff_t>(header), w.Data().end());
            ok = snowseeds::WriteSeed(folder, name + (services ? "_services.bin" : ".bin"), bytes) && ok;
        }
    };
    namespace sw = snowtools;
    const auto num = [](float value) { return sw::NumberObject(value); };
    // The stats path: a string-table text naming the prepared table's second entry.
    snowtools::StringTableValueData pathText;
    pathText.table = Table();
    pathText.entry = kNameEntry;
    source("source_user", 0, kUser, sw::UserStringsObject(num(1.0f), 0));
    source("source_game_twice", kTwice, kGame, sw::GameStringsObject(1));
    source("source_event", 0, kEvent, sw::EventStringObject());
    source("source_language", 0, kLanguage, sw::LanguageStringsObject(num(1.0f)));
    source("source_player", 0, kPlayer, sw::PlayerStringsObject(num(2.0f), 0));
    source("source_network", 0, kNetworkConfig, sw::NetworkConfigStringsObject(0, num(2.9f)));
    source("source_stats", 0, kStatsTracking, sw::StatsTrackingStringsObject(0, num(0.0f), TableValue(pathText)));
    source("source_lobby_user", 0, kLobbyUser, sw::LobbyIndexStringsObject(sw::kLobbyUserStringsTypeId, num(1.0f), 0));
    source("source_lobby_account", 0, kLobbyAccount,
           sw::LobbyModeStringsObject(sw::kLobbyAccountStringsTypeId, 1, num(3.0f), 0));
    source("source_lobby_friend", 0, kLobbyFriend,
           sw::LobbyIndexStringsObject(sw::kLobbyFriendStringsTypeId, num(1.0f), 1));
    source("source_lobby_mail", 0, kLobbyMail, sw::LobbyIndexStringsObject(sw::kLobbyMailStringsTypeId, num(2.0f), 0));
    source("source_lobby_game", 0, kLobbyGame, sw::LobbyModeStringsObject(sw::kLobbyGameStringsTypeId, 2, {}, 1));
    source("source_lobby_config", 0, kLobbyConfig, sw::LobbyConfigStringsObject(0));
    source("source_lobby_scoreboard", 0, kLobbyScoreboard,
           sw::LobbyScoreboardStringsObject(num(1.0f), num(20.0f), 0, TableValue(pathText), 1));
    source("source_lobby_row", kPacked, kLobbyScoreboardRow, sw::LobbyScoreboardRowStringsObject(0, num(-0.5f)));

    snowtools::StringTableData table;
    table.entries = {{u"{0:i} of {1:i}", 0x00010000u},
                     {u"caf\u00E9", 0x00020001u, 3},
                     {u"", 0, 4, false},
                     {u"open", 0x00040003u, 4, true, false}};
    seed("table_v2.bin", kTable, [&](ChunkFileWriter& w) { snowtools::WriteStringTableBlock(w, table); });
    seed("table_v2_packed_twice.bin", kTable | kTwice | kPacked,
         [&](ChunkFileWriter& w) { snowtools::WriteStringTableBlock(w, table); });
    snowtools::StringTableData old = table;
    old.version = 1;
    seed("table_v1.bin", kTable, [&](ChunkFileWriter& w) { snowtools::WriteStringTableBlock(w, old); });
    snowtools::StringTableData damaged;
    damaged.entries = {{u"bad", 0x00010000u, 5}, {u"long", 0x00030001u, 4, true, true, 5000}, {u"ok", 0x00050002u}};
    seed("table_damaged.bin", kTable, [&](ChunkFileWriter& w) { snowtools::WriteStringTableBlock(w, damaged); });

    snowtools::StringTableValueData stored;
    stored.table = Table();
    stored.entry = kFormatEntry;
    stored.index = Number(1.9f);
    seed("value_v3.bin", kTableValue, TableValue(stored));
    snowtools::StringTableValueData inline2 = stored;
    inline2.version = 2;
    inline2.index = Number(-0.5f);
    seed("value_v2_twice.bin", kTableValue | kTwice, TableValue(inline2));
    snowtools::StringTableValueData parameter;
    parameter.kind = 1;
    parameter.index = Number(3.0f);
    seed("value_kind1.bin", kTableValue, TableValue(parameter));
    snowtools::StringTableValueData temp = parameter;
    temp.kind = 9;
    temp.index = Number(std::numeric_limits<float>::quiet_NaN());
    seed("value_temp_nan.bin", kTableValue | kPacked, TableValue(temp));

    snowtools::StringTableValueData name;
    name.table = Table();
    name.entry = kNameEntry;
    snowtools::FormatStringData inner;
    inner.table = Table();
    inner.entry = kNameEntry;
    inner.texts = {TableValue(name)};
    snowtools::FormatStringData format;
    format.table = Table();
    format.entry = kFormatEntry;
    format.numbers = {Number(3.7f), Number(std::numeric_limits<float>::quiet_NaN()), nullptr};
    format.texts = {TableValue(name), [=](ChunkFileWriter& w) { snowtools::WriteFormatString(w, inner); }};
    seed("format.bin", kFormat, [&](ChunkFileWriter& w) { snowtools::WriteFormatString(w, format); });
    snowtools::FormatStringData longFormat = format;
    longFormat.entry = kLongEntry;
    seed("format_long_twice.bin", kFormat | kTwice,
         [&](ChunkFileWriter& w) { snowtools::WriteFormatString(w, longFormat); });

    snowtools::StringSetData set;
    set.enumeration = Prepared(171, 0x171, 1);
    set.texts = {{Table(), kFormatEntry}, {Table(), kNameEntry}};
    seed("set.bin", kSet, [&](ChunkFileWriter& w) { snowtools::WriteStringSetBlock(w, set); });
    snowtools::StringSetData unresolved = set;
    unresolved.enumeration = Prepared(171, 0x171, 9);
    unresolved.texts.push_back({Table(), 0x00990002u});
    unresolved.texts.push_back({snowtools::RefData{}, 0});
    seed("set_unresolved.bin", kSet, [&](ChunkFileWriter& w) { snowtools::WriteStringSetBlock(w, unresolved); });
    // An enumeration the set loads with a recorded memory size of the whole pool: the set and its
    // strings still read, and nothing is left for a copy.
    snowtools::StringSetData greedy = set;
    greedy.enumeration = Prepared(171, 0x171, 9);
    greedy.enumeration.load = true;
    greedy.enumeration.memorySize = 0x2191FCu;
    seed("set_enumeration_takes_pool.bin", kSet,
         [&](ChunkFileWriter& w) { snowtools::WriteStringSetBlock(w, greedy); });

    // The interface control's text value: by a dialog of the data (none here), by the focused control, by
    // no kind at all, a parameter index; and a refused version.
    for (const auto& [name, kind, part, index, version] :
         {std::tuple{"control_text_dialog.bin", 7u, 0, 0, 2u}, std::tuple{"control_text_focused.bin", 9u, 1, 2, 2u},
          std::tuple{"control_text_none.bin", 0u, 1, -1, 2u}, std::tuple{"control_text_v1.bin", 7u, 0, 0, 1u}}) {
        snowtools::UIControlStringData v;
        v.kind = kind;
        v.textPart = part;
        v.paramIndex = index;
        v.version = version;
        v.widget = 0x10000;
        seed(name, kControlText | (version == 2 ? kTwice : 0),
             [v](ChunkFileWriter& w) { snowtools::WriteUIControlString(w, v); });
    }
    // The table text value: a selector of its own (version 2) and a bare handle (version 1), row and column given.
    for (uint32_t version : {1u, 2u}) {
        snowtools::TableValueData v;
        v.version = version;
        v.row = snowtools::NumberObject(1.0f);
        v.column = snowtools::NumberObject(0.0f);
        seed(version == 2 ? "table_text.bin" : "table_text_v1.bin", kTableText,
             [v](ChunkFileWriter& w) { snowtools::TableStringObject(v)(w); });
    }
    // List subscribers: generic ones with three slots, none and a refused version, then the profile and
    // save-game lists; their bytes also drive the list operations.
    for (const auto& [name, mode, typeId, version, capacity] :
         {std::tuple{"list_generic.bin", uint8_t(kList), 515, 2u, 3},
          std::tuple{"list_generic_twice.bin", uint8_t(kList | kTwice), 515, 2u, 3},
          std::tuple{"list_generic_plain.bin", uint8_t(kList), 515, 2u, 0},
          std::tuple{"list_generic_v1.bin", uint8_t(kList), 515, 1u, 3},
          std::tuple{"list_profiles.bin", uint8_t(kList | 1), 495, 1u, -1},
          std::tuple{"list_save_games.bin", uint8_t(kList | 2), 437, 1u, -1}}) {
        seed(name, mode, [id = typeId, v = version, slots = capacity](ChunkFileWriter& w) {
            w.BeginObject(id, v);
            w.BeginBlock(1);
            w.EndBlock();
            if (slots >= 0) {
                w.S32(slots);
            }
            // Operations for the bytes to drive: adds of several numbers, a removal, a selection.
            for (uint8_t op : {0x08, 0x10, 0x18, 0x20, 0x0A, 0x33, 0x01, 0x06}) {
                w.U8(op);
            }
            w.EndBlock();
        });
    }
    // The profile text value: a listed entry by index, a profile string by a fixed entry, a refused version.
    for (const auto& [name, property, version] :
         {std::tuple{"profile_text_listed.bin", 2, 1u}, std::tuple{"profile_text_string.bin", 1, 1u},
          std::tuple{"profile_text_v2.bin", 0, 2u}}) {
        snowtools::ProfileStringData v;
        v.version = version;
        v.property = property;
        v.index = snowtools::NumberObject(2.0f);
        v.entry.enumeration = Prepared(171, 0x171, 1);
        v.entry.sub = 0x10001u;
        seed(name, kProfileText | (property == 2 ? kTwice : 0),
             [v](ChunkFileWriter& w) { snowtools::WriteProfileString(w, v); });
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(StringTable, WriteStringTableSeeds);
