#pragma once
// Writers of script records, byte for byte as their readers expect, for test fixtures, fuzz seeds and the
// sample disc: the record frame every value and statement opens with, the statement lists and events that
// hold statements, a few values and control-flow statements to build scripts from, and the statements that
// call functions, change states and set the running frame's parameters. Each Object function returns a
// writer of a polymorphic object (type id, then the record); an empty writer stands for "none" (-1).

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/StateMachineWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace snowtools {

using ScriptObject = std::function<void(ChunkFileWriter& w)>;

constexpr int32_t kEventTypeId = 105;
constexpr int32_t kBinaryOpTypeId = 111;
constexpr int32_t kLogTypeId = 113;
constexpr int32_t kNumberTypeId = 114;
constexpr int32_t kFunctionCallTypeId = 115;
constexpr int32_t kFunctionTypeId = 116;
constexpr int32_t kIfTypeId = 118;
constexpr int32_t kSetValueTypeId = 120;
constexpr int32_t kReturnTypeId = 119;
constexpr int32_t kChangeStateTypeId = 194;
constexpr int32_t kStateFunctionCallTypeId = 201;
constexpr int32_t kBreakTypeId = 245;
constexpr int32_t kSetEventObjectTypeId = 246;
constexpr int32_t kEntitySelectorTypeId = 301;
constexpr int32_t kEventParamsTypeId = 339;
constexpr int32_t kSetEventEnumParamTypeId = 340;
constexpr int32_t kEntrySelectorTypeId = 421;
constexpr int32_t kWhileTypeId = 465;
constexpr int32_t kSetEventObjectArrayTypeId = 509;
constexpr int32_t kParentHandlerTypeId = 694;

// The block versions of the record frame; a test writes others to see them refused.
struct ScriptFrameVersions
{
    uint32_t base = 0; // the gcAction, gcValue or gcLValue block; 0 writes the one its reader takes
    uint32_t expression = 1;
    uint32_t value = 1; // an assignable value's inner gcValue block
};

// The base records: a statement's (block 3 { expression block, disabled byte }), a value's (block 1
// { expression block }) and an assignable value's (block 1 { value record }).
void WriteActionRecord(ChunkFileWriter& w, bool disabled = false, const ScriptFrameVersions& v = {});
void WriteValueRecord(ChunkFileWriter& w, const ScriptFrameVersions& v = {});
void WriteLValueRecord(ChunkFileWriter& w, const ScriptFrameVersions& v = {});

// Which base record a class of the expression families opens with.
enum class ScriptBase
{
    kAction,
    kValue,
    kLValue,
};
// An object of typeId: its own block of version, the base record, then what fields writes.
ScriptObject ScriptRecord(int32_t typeId, uint32_t version, ScriptBase base, ScriptObject fields, bool disabled = false,
                          const ScriptFrameVersions& v = {});

// An object, or -1 for an empty writer.
void WriteScriptObject(ChunkFileWriter& w, const ScriptObject& object);
// An owned value slot: a nested block (any version) holding one object.
void WriteDesiredValue(ChunkFileWriter& w, const ScriptObject& value, uint32_t version = 1);
// An owned array: a count (the number of objects unless count is given), then the objects.
void WriteObjectArray(ChunkFileWriter& w, const std::vector<ScriptObject>& objects, int64_t count = -1);
// A statement list: a nested block with the count and the statements.
void WriteStatementList(ChunkFileWriter& w, const std::vector<ScriptObject>& statements);
// An event's block (version 2): the statement list, then its two stored words.
void WriteEventBlock(ChunkFileWriter& w, const std::vector<ScriptObject>& statements, uint32_t word0 = 0,
                     uint32_t word1 = 0);
// The two as steps of a record written field by field (WriteEntityActionRecord).
inline auto StatementList(const std::vector<ScriptObject>& statements)
{
    return [&statements](ChunkFileWriter& w) { WriteStatementList(w, statements); };
}
inline auto EventBlock(const std::vector<ScriptObject>& statements)
{
    return [&statements](ChunkFileWriter& w) { WriteEventBlock(w, statements); };
}
// A function resource's block (version 1): the object part named name, then the body's event block.
void WriteFunctionBlock(ChunkFileWriter& w, const std::string& name, const std::vector<ScriptObject>& body);

ScriptObject NumberObject(float value);
// A binary operator by its code (2 less, 8 add, 10 multiply, ...).
ScriptObject BinaryObject(int32_t op, ScriptObject a, ScriptObject b);
ScriptObject IfObject(ScriptObject condition, const std::vector<ScriptObject>& then,
                      const std::vector<ScriptObject>& otherwise = {});
ScriptObject WhileObject(ScriptObject condition, const std::vector<ScriptObject>& body);
// The assignment: its operation code (0 set, 1 add, 2 subtract, 3 multiply, 4 divide), target and value.
ScriptObject SetValueObject(int32_t op, ScriptObject target, ScriptObject value);

// The arguments and event-parameter selector a calling statement passes. Every member has an initialiser, so a
// brace list may name the arguments alone.
struct ScriptCallData
{
    std::vector<ScriptObject> arguments{};
    // Written as a count before the arguments when not negative.
    int64_t argumentCount = -1;
    ScriptObject params{};
};

ScriptObject BreakObject(bool disabled = false);
ScriptObject ReturnObject(ScriptObject value);
ScriptObject FunctionCallObject(const RefData& function, const ScriptCallData& call = {});
ScriptObject LogObject(const std::string& text, uint32_t word = 0, const std::vector<ScriptObject>& values = {});
ScriptObject ChangeStateObject(const SubRefData& target, ScriptObject delay, const ScriptCallData& call = {},
                               bool force = false);
ScriptObject StateFunctionCallObject(const SubRefData& function, const ScriptCallData& call = {});
ScriptObject ParentHandlerObject(const ScriptCallData& call = {});

// An entry selector's record block (version 5): kind, modifier, the fixed entry and the offset slot. Every member has
// an initialiser, so a brace list may name the kind alone.
struct EntrySelectorData
{
    uint8_t kind = 1;
    uint8_t modifier = 0;
    RefData enumeration{};
    uint32_t sub = 0;
    ScriptObject offset{};
};
void WriteEntrySelector(ChunkFileWriter& w, const EntrySelectorData& e);
// An entity selector (version 3) choosing by primary kind, without relationship or steps.
ScriptObject EntitySelectorObject(int8_t primary);
// The event-parameter selector (version 3): four object selectors, two entry selectors, a text value.
ScriptObject EventParamsObject(const std::vector<ScriptObject>& objects,
                               const std::vector<EntrySelectorData>& entries = {}, ScriptObject text = {});

// The statements that set the running frame's parameters. The entry-parameter statement's version 1 has
// no index.
ScriptObject SetEventEnumParamObject(const EntrySelectorData& entry, int32_t index, uint32_t version = 2);
ScriptObject SetEventObjectObject(int32_t slot, ScriptObject selector);
ScriptObject SetEventObjectArrayObject(int32_t slot, const std::vector<ScriptObject>& selectors, ScriptObject index);

} // namespace snowtools
