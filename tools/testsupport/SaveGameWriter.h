#pragma once
// Writers of the save-game statement's and values' records and of the game-setting value, byte for byte
// as their readers expect, for test fixtures, fuzz seeds and the sample disc. Each returns a polymorphic
// object writer; an empty argument writer stands for "none".

#include "tools/testsupport/ScriptWriter.h"

#include <cstdint>

namespace snowtools {

constexpr int32_t kDoSaveGameOpTypeId = 423;
constexpr int32_t kValGameSettingTypeId = 436;
constexpr int32_t kValSaveGameTypeId = 438;
constexpr int32_t kValMemCardStatusTypeId = 449;

// The operation and the arguments A, B, C in nested blocks; D only in version 6.
ScriptObject DoSaveGameOpObject(int32_t op, ScriptObject a = {}, ScriptObject b = {}, ScriptObject c = {},
                                ScriptObject d = {}, uint32_t version = 6);
// The query, A and B in nested blocks, then the text value's object directly in the block.
ScriptObject ValSaveGameObject(int32_t query, ScriptObject a = {}, ScriptObject b = {}, ScriptObject text = {},
                               uint32_t version = 3);
ScriptObject ValMemCardStatusObject(int32_t query, int32_t code = 0, uint32_t version = 2);
// The profile value in a nested block, the setting, the entry selector, the fader.
ScriptObject ValGameSettingObject(int32_t setting, ScriptObject profile = {}, const EntrySelectorData& entry = {},
                                  int32_t fader = 0, uint32_t version = 3);

} // namespace snowtools
