/*
 * Builds script records as trees of closures. Each Object function copies its arguments into a
 * ScriptObject, and bytes appear only when that is called with a writer, children being written
 * depth first in place. ScriptRecord supplies the common frame of type id, own block and base
 * record, then runs the closure that writes the class's fields. Children pass through
 * WriteScriptObject, directly or by way of the slot, array and list helpers, so an empty child
 * still fills its place.
 */
#include "tools/testsupport/ScriptWriter.h"

namespace snowtools {

namespace {

void WriteExpressionBlock(ChunkFileWriter& w, const ScriptFrameVersions& v)
{
    w.BeginBlock(v.expression);
    w.EndBlock();
}

// The record of a calling statement's arguments and selector.
void WriteCall(ChunkFileWriter& w, const ScriptCallData& call)
{
    // A negative argumentCount makes the array helper write the real number of arguments.
    WriteObjectArray(w, call.arguments, call.argumentCount);
    WriteScriptObject(w, call.params);
}

} // namespace

void WriteActionRecord(ChunkFileWriter& w, bool disabled, const ScriptFrameVersions& v)
{
    // Base 0 selects the default, so a literal version 0 cannot be written for this block.
    w.BeginBlock(v.base != 0 ? v.base : 3);
    WriteExpressionBlock(w, v);
    w.Bool(disabled);
    w.EndBlock();
}

void WriteValueRecord(ChunkFileWriter& w, const ScriptFrameVersions& v)
{
    w.BeginBlock(v.base != 0 ? v.base : 1);
    WriteExpressionBlock(w, v);
    w.EndBlock();
}

void WriteLValueRecord(ChunkFileWriter& w, const ScriptFrameVersions& v)
{
    w.BeginBlock(v.base != 0 ? v.base : 1);
    // WriteValueRecord takes its block version from base, so the copy moves value there; otherwise
    // the inner block would repeat the outer version. With base 4, value 2 and expression 1, the
    // nested versions are 4, 2, 1.
    ScriptFrameVersions inner = v;
    inner.base = v.value;
    WriteValueRecord(w, inner);
    w.EndBlock();
}

// Everything is captured by value, so the result may outlive the arguments and be written more
// than once. The disabled flag reaches the record only for kAction; value bases ignore it.
ScriptObject ScriptRecord(int32_t typeId, uint32_t version, ScriptBase base, ScriptObject fields, bool disabled,
                          const ScriptFrameVersions& v)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(typeId, version);
        switch (base) {
        case ScriptBase::kAction:
            WriteActionRecord(w, disabled, v);
            break;
        case ScriptBase::kValue:
            WriteValueRecord(w, v);
            break;
        case ScriptBase::kLValue:
            WriteLValueRecord(w, v);
            break;
        }
        // A record without fields, such as the break statement, passes an empty function, and
        // calling that would throw std::bad_function_call.
        if (fields) {
            fields(w);
        }
        w.EndBlock();
    };
}

// An absent object is still written as a marker, which keeps the following fields in place.
void WriteScriptObject(ChunkFileWriter& w, const ScriptObject& object)
{
    if (object) {
        object(w);
    } else {
        w.NoObject();
    }
}

// The block is written even for an empty value, which then holds only the "none" marker.
void WriteDesiredValue(ChunkFileWriter& w, const ScriptObject& value, uint32_t version)
{
    w.BeginBlock(version);
    WriteScriptObject(w, value);
    w.EndBlock();
}

void WriteObjectArray(ChunkFileWriter& w, const std::vector<ScriptObject>& objects, int64_t count)
{
    // An explicit count, zero included, replaces only the number; all objects are still written.
    // Two objects with a count of 5 give the number 5 followed by two objects.
    w.U32(static_cast<uint32_t>(count >= 0 ? count : static_cast<int64_t>(objects.size())));
    for (const ScriptObject& object : objects) {
        WriteScriptObject(w, object);
    }
}

void WriteStatementList(ChunkFileWriter& w, const std::vector<ScriptObject>& statements)
{
    w.BeginBlock(1);
    WriteObjectArray(w, statements);
    w.EndBlock();
}

void WriteEventBlock(ChunkFileWriter& w, const std::vector<ScriptObject>& statements, uint32_t word0, uint32_t word1)
{
    w.BeginBlock(2);
    WriteStatementList(w, statements);
    w.U32(word0);
    w.U32(word1);
    w.EndBlock();
}

void WriteFunctionBlock(ChunkFileWriter& w, const std::string& name, const std::vector<ScriptObject>& body)
{
    w.BeginBlock(1);
    // This block makes the same calls as WriteObjectPart in RenderKindWriter.cpp, so a change to
    // the object part's layout has to be made in both.
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
    WriteEventBlock(w, body);
    w.EndBlock();
}

ScriptObject NumberObject(float value)
{
    return ScriptRecord(kNumberTypeId, 1, ScriptBase::kValue, [=](ChunkFileWriter& w) { w.F32(value); });
}

// The operands go directly into the record, a before b, with no slot block around them.
ScriptObject BinaryObject(int32_t op, ScriptObject a, ScriptObject b)
{
    return ScriptRecord(kBinaryOpTypeId, 1, ScriptBase::kValue, [=](ChunkFileWriter& w) {
        w.S32(op);
        WriteScriptObject(w, a);
        WriteScriptObject(w, b);
    });
}

// Both lists are always written; without an else branch the second is a block with a count of 0.
ScriptObject IfObject(ScriptObject condition, const std::vector<ScriptObject>& then,
                      const std::vector<ScriptObject>& otherwise)
{
    return ScriptRecord(kIfTypeId, 1, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        WriteScriptObject(w, condition);
        WriteStatementList(w, then);
        WriteStatementList(w, otherwise);
    });
}

ScriptObject WhileObject(ScriptObject condition, const std::vector<ScriptObject>& body)
{
    return ScriptRecord(kWhileTypeId, 1, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        WriteScriptObject(w, condition);
        WriteStatementList(w, body);
    });
}

// The only statement builder here that lets the caller set the disabled flag.
ScriptObject BreakObject(bool disabled)
{
    return ScriptRecord(kBreakTypeId, 1, ScriptBase::kAction, {}, disabled);
}

ScriptObject ReturnObject(ScriptObject value)
{
    return ScriptRecord(kReturnTypeId, 1, ScriptBase::kAction,
                        [=](ChunkFileWriter& w) { WriteScriptObject(w, value); });
}

ScriptObject FunctionCallObject(const RefData& function, const ScriptCallData& call)
{
    return ScriptRecord(kFunctionCallTypeId, 2, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        WriteRef(w, function);
        WriteCall(w, call);
    });
}

ScriptObject LogObject(const std::string& text, uint32_t word, const std::vector<ScriptObject>& values)
{
    return ScriptRecord(kLogTypeId, 1, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        // The length goes first and no terminator is written.
        w.S32(static_cast<int32_t>(text.size()));
        w.Bytes(text.data(), text.size());
        w.U32(word);
        // The record has exactly three value slots. One value gives that value and two "none"
        // markers, while a fourth and later values are dropped.
        for (std::size_t i = 0; i < 3; ++i) {
            WriteScriptObject(w, i < values.size() ? values[i] : ScriptObject());
        }
    });
}

ScriptObject ChangeStateObject(const SubRefData& target, ScriptObject delay, const ScriptCallData& call, bool force)
{
    return ScriptRecord(kChangeStateTypeId, 4, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        WriteSubRef(w, target);
        // The delay sits in a slot block, so an empty one still writes a block. The force byte
        // comes after the call data.
        WriteDesiredValue(w, delay);
        WriteCall(w, call);
        w.Bool(force);
    });
}

ScriptObject StateFunctionCallObject(const SubRefData& function, const ScriptCallData& call)
{
    return ScriptRecord(kStateFunctionCallTypeId, 2, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        WriteSubRef(w, function);
        WriteCall(w, call);
    });
}

ScriptObject ParentHandlerObject(const ScriptCallData& call)
{
    return ScriptRecord(kParentHandlerTypeId, 1, ScriptBase::kAction, [=](ChunkFileWriter& w) { WriteCall(w, call); });
}

// The offset slot lies outside the inner version 1 block but inside the version 5 one.
void WriteEntrySelector(ChunkFileWriter& w, const EntrySelectorData& e)
{
    w.BeginBlock(5);
    w.BeginBlock(1);
    w.U8(e.kind);
    w.U8(e.modifier);
    WriteRef(w, e.enumeration);
    w.U32(e.sub);
    w.EndBlock();
    WriteDesiredValue(w, e.offset);
    w.EndBlock();
}

// Opens the object by hand because this record has no action or value base, which ScriptRecord
// would add.
ScriptObject EntitySelectorObject(int8_t primary)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(kEntitySelectorTypeId, 3);
        w.BeginBlock(1);
        w.NoObject();
        w.EndBlock();
        w.BeginBlock(2);
        // The signed kind is stored as its bit pattern, so -1 becomes 255.
        w.U8(static_cast<uint8_t>(primary));
        w.U8(0);
        w.U8(0);
        WriteRef(w, RefData{});
        w.EndBlock();
        WriteEntrySelector(w, EntrySelectorData{});
        w.EndBlock();
    };
}

// Neither array is padded or cut, so the caller must pass as many selectors as the reader takes.
ScriptObject EventParamsObject(const std::vector<ScriptObject>& objects, const std::vector<EntrySelectorData>& entries,
                               ScriptObject text)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(kEventParamsTypeId, 3);
        WriteObjectArray(w, objects);
        w.U32(static_cast<uint32_t>(entries.size()));
        for (const EntrySelectorData& e : entries) {
            // Only the type id is written here, since WriteEntrySelector opens the selector's own
            // block.
            w.S32(kEntrySelectorTypeId);
            WriteEntrySelector(w, e);
        }
        WriteScriptObject(w, text);
        w.EndBlock();
    };
}

ScriptObject SetEventEnumParamObject(const EntrySelectorData& entry, int32_t index, uint32_t version)
{
    return ScriptRecord(kSetEventEnumParamTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        WriteEntrySelector(w, entry);
        // Version 1 ignores the index passed in.
        if (version >= 2) {
            w.S32(index);
        }
    });
}

ScriptObject SetEventObjectObject(int32_t slot, ScriptObject selector)
{
    return ScriptRecord(kSetEventObjectTypeId, 4, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        w.S32(slot);
        WriteScriptObject(w, selector);
    });
}

// The selectors form a counted array of bare objects, while the index after them gets a slot
// block.
ScriptObject SetEventObjectArrayObject(int32_t slot, const std::vector<ScriptObject>& selectors, ScriptObject index)
{
    return ScriptRecord(kSetEventObjectArrayTypeId, 1, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        w.S32(slot);
        WriteObjectArray(w, selectors);
        WriteDesiredValue(w, index);
    });
}

} // namespace snowtools
