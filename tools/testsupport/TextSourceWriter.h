#pragma once
// Writers of the simple, network and lobby text values' records (type id first), byte for byte as their
// readers expect, for test fixtures, fuzz seeds and the sample disc. Each takes its fields in record
// order; a value slot (a nested block) or a direct text object given as an empty writer is none (-1).

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/ScriptWriter.h"

#include <cstdint>

namespace snowtools {

constexpr int32_t kUserStringsTypeId = 163;
constexpr int32_t kGameStringsTypeId = 460;
constexpr int32_t kEventStringTypeId = 587;
constexpr int32_t kLanguageStringsTypeId = 425;
constexpr int32_t kPlayerStringsTypeId = 481;
constexpr int32_t kNetworkConfigStringsTypeId = 248;
constexpr int32_t kStatsTrackingStringsTypeId = 233;
constexpr int32_t kLobbyUserStringsTypeId = 396;
constexpr int32_t kLobbyAccountStringsTypeId = 255;
constexpr int32_t kLobbyFriendStringsTypeId = 452;
constexpr int32_t kLobbyMailStringsTypeId = 503;
constexpr int32_t kLobbyGameStringsTypeId = 388;
constexpr int32_t kLobbyConfigStringsTypeId = 370;
constexpr int32_t kLobbyScoreboardStringsTypeId = 293;
constexpr int32_t kLobbyScoreboardRowStringsTypeId = 296;

// A text value's record: its own block of version around the text-value block (for an assignable one
// the assignable block holding it), then what fields writes.
ScriptObject TextValueRecord(int32_t typeId, uint32_t version, bool assignable, ScriptObject fields,
                             uint32_t baseVersion = 1);

ScriptObject UserStringsObject(ScriptObject user, int32_t kind, uint32_t version = 2);
ScriptObject GameStringsObject(int32_t kind, uint32_t version = 1);
ScriptObject EventStringObject(uint32_t version = 1);
ScriptObject LanguageStringsObject(ScriptObject language, uint32_t version = 1);
ScriptObject PlayerStringsObject(ScriptObject player, int32_t kind, uint32_t version = 2);
ScriptObject NetworkConfigStringsObject(int32_t code, ScriptObject index, uint32_t version = 10);
ScriptObject StatsTrackingStringsObject(int32_t mode, ScriptObject index, ScriptObject path, uint32_t version = 1);

// The user, friend and mail values: the index, then the code.
ScriptObject LobbyIndexStringsObject(int32_t typeId, ScriptObject index, int32_t code, uint32_t version = 1);
// The account (version 2) and game (version 3) values: the mode, the index, the code.
ScriptObject LobbyModeStringsObject(int32_t typeId, int32_t mode, ScriptObject index, int32_t code,
                                    uint32_t version = 0);
ScriptObject LobbyConfigStringsObject(int32_t code, uint32_t version = 1);
ScriptObject LobbyScoreboardStringsObject(ScriptObject scoreboard, ScriptObject row, int32_t code, ScriptObject idText,
                                          int32_t idFromText, uint32_t version = 1);
ScriptObject LobbyScoreboardRowStringsObject(int32_t code, ScriptObject row, uint32_t version = 1);

} // namespace snowtools
