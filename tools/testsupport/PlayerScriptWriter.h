#pragma once
// Writers of the records of the script classes that bind players, input devices and console users, byte for
// byte as their readers expect, for test fixtures, fuzz seeds and the sample disc. Each returns a polymorphic
// object writer; an empty argument writer stands for "none".

#include "tools/testsupport/EntityActionWriter.h"
#include "tools/testsupport/ScriptWriter.h"

#include <cstdint>
#include <vector>

namespace snowtools {

constexpr int32_t kDoPlayerSetEntityTypeId = 167;
constexpr int32_t kDoPlayerSetViewportTypeId = 168;
constexpr int32_t kDoPlayerAssignControllerTypeId = 331;
constexpr int32_t kDoPlayerWarpTypeId = 476;
constexpr int32_t kDoMouseOpTypeId = 524;
constexpr int32_t kValKeyboardStateTypeId = 525;
constexpr int32_t kValMouseStateTypeId = 526;
constexpr int32_t kDoInputOpTypeId = 529;
constexpr int32_t kDoSetControllerCustomBasisTypeId = 628;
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

// An input statement's fields; those a version lacks are not written.
struct InputOpData
{
    uint32_t version = 6;
    EntitySelectorData entity = EntitySelector(1);
    int32_t channelSource = 1; // versions 5 and 6
    int32_t op = 0;
    int32_t analog = 0;
    int32_t axis = 0;
    int32_t axisElement = 0;
    int32_t button = 14;
    ScriptObject channel;       // versions 5 and 6
    ScriptObject b;             // from version 3
    ScriptObject c;             // from version 3
    ObjectSelectorData sprite;  // from version 4
    int32_t motionPlusMode = 0; // version 6
};
ScriptObject DoInputOpObject(const InputOpData& d);
// The entity selector, the channel source, kind and preset, the nine axis values (first axis x, y, z, ...),
// the channel value.
ScriptObject DoSetControllerCustomBasisObject(int32_t channelSource, int32_t kind, int32_t preset,
                                              const std::vector<ScriptObject>& axes, ScriptObject channel = {},
                                              uint32_t version = 6);
// The operation, the box colour word, a null material and, in version 2, the sprite selector.
ScriptObject DoMouseOpObject(int32_t op, uint32_t colour = 0xFFFFFFFFu, const ObjectSelectorData& sprite = {},
                             uint32_t version = 2);
// The state, then the key.
ScriptObject ValKeyboardStateObject(int32_t state, int32_t key = 72, uint32_t version = 1);
// The state, then the button.
ScriptObject ValMouseStateObject(int32_t state, int32_t button = 1, uint32_t version = 1);

} // namespace snowtools
