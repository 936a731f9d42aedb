/*
 * Builds interface value records out of small writers: a field function returns a writer of the
 * value's own fields, UIValueFields puts the selector block before it, and UIValueObject wraps
 * both in a record with the base from UIValueBase. These writers hold copies of their inputs,
 * since they run only when the record is written.
 */
#include "tools/testsupport/UIValueWriter.h"

#include <utility>

namespace snowtools {

void WriteUIWidgetSelector(ChunkFileWriter& w, const UIWidgetSelectorData& s)
{
    w.BeginBlock(s.version);
    w.U32(s.kind);
    WriteRef(w, s.dialog);
    w.U32(s.widget);
    w.EndBlock();
}

ScriptObject UIFields()
{
    // This is a callable that writes nothing, not an empty ScriptObject, because UIValueFields
    // calls own without testing it.
    return [](ChunkFileWriter&) {};
}

ScriptObject UIFields(int32_t number)
{
    return [number](ChunkFileWriter& w) { w.S32(number); };
}

ScriptObject UIEasedFields(int32_t component, bool smoothing, float factor)
{
    return [=](ChunkFileWriter& w) {
        w.S32(component);
        w.Bool(smoothing);
        w.F32(factor);
    };
}

ScriptObject UITexCoordFields(int32_t state, int32_t coordinate, bool smoothing, float factor)
{
    return [=](ChunkFileWriter& w) {
        w.S32(state);
        w.S32(coordinate);
        w.Bool(smoothing);
        w.F32(factor);
    };
}

ScriptObject UIListInfoFields(int32_t query, ScriptObject argument)
{
    return [query, argument = std::move(argument)](ChunkFileWriter& w) {
        w.S32(query);
        WriteDesiredValue(w, argument);
    };
}

ScriptObject UIValueFields(const UIWidgetSelectorData& selector, ScriptObject own)
{
    return [selector, own = std::move(own)](ChunkFileWriter& w) {
        WriteUIWidgetSelector(w, selector);
        // An empty own would throw here; pass UIFields() for a value without fields.
        own(w);
    };
}

ScriptBase UIValueBase(int32_t typeId)
{
    // Any id other than the list value's, even an unknown one, gets the assignable base.
    return typeId == kValUIListInfoTypeId ? ScriptBase::kValue : ScriptBase::kLValue;
}

ScriptObject UIValueObject(int32_t typeId, const UIWidgetSelectorData& selector, ScriptObject own, uint32_t version)
{
    return ScriptRecord(typeId, version, UIValueBase(typeId), UIValueFields(selector, std::move(own)));
}

} // namespace snowtools
