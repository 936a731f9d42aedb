#pragma once
// Writers of the records of the script classes that bind players, input devices and console users, byte for
// byte as their readers expect, for test fixtures, fuzz seeds and the sample disc. Each returns a polymorphic
// object writer; an empty argument writer stands for "none".

#include "tools/testsupport/EntityActionWriter.h"
#include "tools/testsupport/ScriptWriter.h"

#include <cstdint>

namespace snowtools {

constexpr int32_t kDoPlayerSetEntityTypeId = 167;
constexpr int32_t kDoPlayerSetViewportTypeId = 168;
constexpr int32_t kDoPlayerAssignControllerTypeId = 331;
constexpr int32_t kDoPlayerWarpTypeId = 476;
constexpr int32_t kValKeyboardStateTypeId = 525;
constexpr int32_t kValMouseStateTypeId = 526;
constexpr int32_t kDoUserOpTypeId = 648;
constexpr int32_t kValUserStatusTypeId = 649;

// The operation, then A and B in nested blocks.
ScriptObject DoPlayerAssignControllerObject(int32_t op, ScriptObject a = {}, ScriptObject b = {}, uint32_t version = 5);
// The player value in a nested block, then the entity selector's record.
ScriptObject DoPlayerSetEntityObject(ScriptObject player, const EntitySelectorData& entity, uint32_t version = 2);
// The player and the viewport values in nested blocks.
ScriptObject DoPlayerSetViewportObject(ScriptObject player, ScriptObject viewport, uint32_t version = 4);
ScriptObject DoPlayerWarpObject(uint32_t version = 1);
// The operation, then the user value in a nested block.
ScriptObject DoUserOpObject(int32_t op, ScriptObject user = {}, uint32_t version = 1);
// The status, then the user value in a nested block.
ScriptObject ValUserStatusObject(int32_t status, ScriptObject user = {}, uint32_t version = 1);

// The state, then the key.
ScriptObject ValKeyboardStateObject(int32_t state, int32_t key = 72, uint32_t version = 1);
// The state, then the button.
ScriptObject ValMouseStateObject(int32_t state, int32_t button = 1, uint32_t version = 1);

} // namespace snowtools
