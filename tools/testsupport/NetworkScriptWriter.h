#pragma once
// Writers of the network statements' and values' records (type id first), byte for byte as their readers
// expect, for test fixtures, fuzz seeds and the sample disc. Values and texts given as empty writers are
// none (-1).

#include "tools/testsupport/ScriptWriter.h"

#include <cstdint>
#include <vector>

namespace snowtools {

constexpr int32_t kDoStatsTrackingOpTypeId = 231;
constexpr int32_t kValStatsTrackingTypeId = 232;
constexpr int32_t kValHeadsetTypeId = 510;
constexpr int32_t kDoNetworkOpTypeId = 424;
constexpr int32_t kValNetworkStateTypeId = 330;
constexpr int32_t kValLobbyScoreboardInfoTypeId = 292;
constexpr int32_t kValLobbyScoreboardRowInfoTypeId = 295;

// The command, A and B (nested), then the texts C and D directly.
ScriptObject StatsTrackingOpObject(int32_t command, ScriptObject a = {}, ScriptObject b = {}, ScriptObject c = {},
                                   ScriptObject d = {}, uint32_t version = 1);
// The code, the index (nested), then the path directly.
ScriptObject StatsTrackingValueObject(int32_t code, ScriptObject index = {}, ScriptObject path = {},
                                      uint32_t version = 1);
ScriptObject HeadsetValueObject(int32_t query, uint32_t version = 1);
// The operation, the value (nested), from version 3 the text directly.
ScriptObject NetworkOpObject(int32_t operation, ScriptObject value = {}, ScriptObject text = {}, uint32_t version = 3);
// The code, then the value (nested).
ScriptObject NetworkStateObject(int32_t code, ScriptObject value = {}, uint32_t version = 2);

// A lobby value of typeId (version 2 for the game information, else 1, unless given): its integers in
// record order, then, for the classes that hold one, the value in a nested block. The options value is
// assignable.
ScriptObject LobbyValueObject(int32_t typeId, const std::vector<int32_t>& ints, ScriptObject value = {},
                              uint32_t version = 0);

constexpr int32_t kDoLobbyConfigureGameTypeId = 394;
constexpr int32_t kDoLobbyFriendOpTypeId = 454;
constexpr int32_t kDoLobbyMailOpTypeId = 499;
constexpr int32_t kDoLobbyUserOpTypeId = 459;

// The setting code, then the value (nested).
ScriptObject LobbyConfigureGameObject(int32_t code, ScriptObject value = {}, uint32_t version = 2);
// The operation, the index (nested), then the flag.
ScriptObject LobbyFriendOpObject(int32_t operation, ScriptObject index = {}, bool flag = false, uint32_t version = 2);
// The operation, the parameter, then the index (nested).
ScriptObject LobbyMailOpObject(int32_t operation, int32_t parameter, ScriptObject index = {}, uint32_t version = 1);
// The operation, the parameter, the index (nested), then the flag.
ScriptObject LobbyUserOpObject(int32_t operation, int32_t parameter, ScriptObject index = {}, bool flag = false,
                               uint32_t version = 2);

constexpr int32_t kDoLobbyOpTypeId = 385;
constexpr int32_t kDoLobbyScoreboardOpTypeId = 291;

// The operation, A and B (nested), then the text C.
ScriptObject LobbyOpObject(int32_t operation, ScriptObject a = {}, ScriptObject b = {}, ScriptObject c = {},
                           uint32_t version = 5);
// The scoreboard statement's sub-objects; E and F are written from version 2.
struct ScoreboardOpArgs
{
    ScriptObject a;
    ScriptObject b;
    ScriptObject c;
    ScriptObject d;
    ScriptObject e;
    ScriptObject f;
};
ScriptObject LobbyScoreboardOpObject(int32_t operation, int32_t keyMode, const ScoreboardOpArgs& args,
                                     uint32_t version = 2);

// The scoreboard value's sub-objects by role; written in the record's order.
struct ScoreboardKeys
{
    ScriptObject boardKey;
    ScriptObject rowIndex;
    ScriptObject argument;
    ScriptObject columnKey;
    ScriptObject boardKeyText;
    ScriptObject columnKeyText;
};
// The query, the key mode, the board key, row index, argument and column key (nested), then the two texts.
ScriptObject LobbyScoreboardInfoObject(int32_t query, int32_t keyMode, const ScoreboardKeys& keys = {},
                                       uint32_t version = 1);
// The query, the key mode, the row index and column key (nested), then the column key text.
ScriptObject LobbyScoreboardRowInfoObject(int32_t query, int32_t keyMode, ScriptObject rowIndex = {},
                                          ScriptObject columnKey = {}, ScriptObject columnKeyText = {},
                                          uint32_t version = 1);

} // namespace snowtools
