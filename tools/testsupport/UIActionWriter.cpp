/*
 * Builds the records of the interface statements as writers that run later, when the enclosing
 * script is written. Apart from set-text and the fade, the statements open with the widget
 * selector and go on with their own fields. UIActionObject gives a statement with default fields
 * at a chosen version, while the other functions take real values and, the fade aside, fix the
 * version themselves. A field order that occurs both in UIActionObject's path and in a function of
 * its own has to be changed in both places.
 */
#include "tools/testsupport/UIActionWriter.h"

#include "tools/testsupport/CameraActionWriter.h"
#include "tools/testsupport/EntityActionWriter.h"

namespace snowtools {

namespace {

void NoRef(ChunkFileWriter& w)
{
    WriteEntityRef(w, {});
}

void Sprite(ChunkFileWriter& w)
{
    WriteObjectSelector(w, {7, {}, 1});
}

// The own fields of typeId after the selector, at their defaults.
void DefaultFields(ChunkFileWriter& w, int32_t typeId, uint32_t version)
{
    // Set-text and the fade never reach this switch, as UIActionObject handles them first. A type
    // id without a case writes nothing after its selector.
    switch (typeId) {
    case kUISetFontTypeId:
        NoRef(w);
        break;
    case kUISetTextColorTypeId:
        w.S32(0);
        w.U32(0xFFFFFFFFu);
        break;
    case kUISetOriginTypeId:
        w.S32(5);
        w.Bool(false);
        break;
    case kUISetSpriteTypeId:
    case kUISetResizableSpriteTypeId:
        w.S32(0);
        Sprite(w);
        break;
    case kUISetFocusTypeId:
        // Below version 3 the focus record ends with the selector.
        if (version >= 3) {
            w.Bool(false);
        }
        break;
    case kUIEffectTypeId:
        w.S32(0);
        // Fields add up by version: 2 has the first number alone, 3 a second number, and 4 also a
        // value slot.
        if (version >= 3) {
            w.S32(0);
        }
        if (version >= 4) {
            WriteDesiredValue(w, {});
        }
        break;
    case kUISetStateTypeId:
        w.U32(0);
        // The slots are told apart by position, so all seven are written even though the mask is
        // 0.
        for (int i = 0; i < 7; ++i) {
            WriteDesiredValue(w, {});
        }
        w.S32(0);
        Sprite(w);
        break;
    case kUISendMessageTypeId:
        WriteEntrySelector(w, {});
        WriteObjectArray(w, {});
        w.NoObject();
        w.Bool(false);
        break;
    case kUIListOpTypeId:
        WriteDesiredValue(w, {});
        w.S32(0);
        break;
    case kUIEditBoxOpTypeId:
        w.S32(3);
        w.NoObject();
        WriteDesiredValue(w, {});
        break;
    case kUIWidgetForEachTypeId:
        WriteStatementList(w, {});
        break;
    default:
        break;
    }
}

} // namespace

void WriteUIWidgetSelector(ChunkFileWriter& w, uint32_t primary)
{
    // Passing the struct selects the other overload; passing the bare number would make this
    // function call itself.
    WriteUIWidgetSelector(w, UIWidgetSelectorData{primary});
}

ScriptObject UIActionObject(int32_t typeId, uint32_t version, const UIActionSelector& primary)
{
    // The fade has no selector, so primary is ignored. Its defaults are those of UIFadeData, which
    // are not all zero: flags is 3 and values holds one empty writer.
    if (typeId == kUIFadeTypeId) {
        UIFadeData d;
        d.version = version;
        return UIFadeObject(d);
    }
    return ScriptRecord(typeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        // Set-text holds two numbers before its selector, so it cannot take the common path below.
        if (typeId == kUISetTextTypeId) {
            w.S32(0);
            w.S32(0);
            WriteUIWidgetSelector(w, primary.selector);
            NoRef(w);
            w.U32(0);
            w.NoObject();
            WriteDesiredValue(w, {});
            w.NoObject();
            w.S32(0);
            return;
        }
        WriteUIWidgetSelector(w, primary.selector);
        DefaultFields(w, typeId, version);
    });
}

ScriptObject UISetStateObject(uint32_t mask, const std::vector<ScriptObject>& values, int32_t spriteSlot,
                              const UIActionSelector& primary)
{
    // Capturing by value copies the objects behind the reference parameters, so the writer
    // outlives the caller's temporaries, among them a defaulted primary.
    return ScriptRecord(kUISetStateTypeId, 1, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        WriteUIWidgetSelector(w, primary.selector);
        w.U32(mask);
        for (std::size_t i = 0; i < 7; ++i) {
            // A short list is filled up with empty writers and a long one is cut: two values leave
            // five empty slots, and an eighth value is ignored.
            WriteDesiredValue(w, i < values.size() ? values[i] : ScriptObject());
        }
        w.S32(spriteSlot);
        Sprite(w);
    });
}

ScriptObject UISendMessageObject(const EntrySelectorData& message, const ScriptCallData& call, bool toDialog,
                                 const UIActionSelector& primary)
{
    return ScriptRecord(kUISendMessageTypeId, 1, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        WriteUIWidgetSelector(w, primary.selector);
        WriteEntrySelector(w, message);
        WriteObjectArray(w, call.arguments, call.argumentCount);
        WriteScriptObject(w, call.params);
        w.Bool(toDialog);
    });
}

ScriptObject UIFadeObject(const UIFadeData& d)
{
    return ScriptRecord(kUIFadeTypeId, d.version, ScriptBase::kAction, [d](ChunkFileWriter& w) {
        w.S32(d.fader);
        w.U32(d.flags);
        WriteCameraSelector(w, {});
        WriteRef(w, d.material);
        WriteDesiredValue(w, d.duration);
        // The size sits between the duration and the event block, so a version 3 record goes
        // straight from one to the other and d.size is dropped.
        if (d.version >= 4) {
            WriteDesiredValue(w, d.size);
        }
        WriteEventBlock(w, d.completed);
        WriteScriptObject(w, d.initiator);
        WriteObjectArray(w, d.values, d.valueCount);
    });
}

ScriptObject UIListOpObject(int32_t operation, ScriptObject value, const UIActionSelector& primary)
{
    return ScriptRecord(kUIListOpTypeId, 2, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        WriteUIWidgetSelector(w, primary.selector);
        // The value comes before the operation here, the reverse of the edit-box statement below.
        WriteDesiredValue(w, value);
        w.S32(operation);
    });
}

ScriptObject UIEditBoxOpObject(int32_t operation, ScriptObject text, ScriptObject value,
                               const UIActionSelector& primary)
{
    return ScriptRecord(kUIEditBoxOpTypeId, 2, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        WriteUIWidgetSelector(w, primary.selector);
        w.S32(operation);
        WriteScriptObject(w, text);
        WriteDesiredValue(w, value);
    });
}

ScriptObject UISetTextEntryObject(const RefData& table, uint32_t entry, const UIActionSelector& primary)
{
    // The order must match the set-text branch of UIActionObject. This one names a real table
    // entry and puts a number object of 0 where that branch leaves the value slot empty.
    return ScriptRecord(kUISetTextTypeId, 6, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        w.S32(0);
        w.S32(0);
        WriteUIWidgetSelector(w, primary.selector);
        WriteRef(w, table);
        w.U32(entry);
        w.NoObject();
        WriteDesiredValue(w, NumberObject(0.0f));
        w.NoObject();
        w.S32(0);
    });
}

ScriptObject UIWidgetForEachObject(const std::vector<ScriptObject>& body, const UIActionSelector& primary)
{
    return ScriptRecord(kUIWidgetForEachTypeId, 1, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        WriteUIWidgetSelector(w, primary.selector);
        // The body is written in place after the selector, so its statements' writers run as part
        // of this record.
        WriteStatementList(w, body);
    });
}

} // namespace snowtools
