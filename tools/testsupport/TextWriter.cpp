/*
 * Puts text fixtures into a ChunkFileWriter as nested blocks, where fields go out in the order of
 * the calls and each BeginObject or BeginBlock needs its own EndBlock. Versions and, where given,
 * counts come straight from the data structs, so a fixture may state a count that disagrees with
 * what follows it. SetStringValueObject alone writes nothing itself: it returns a writer that runs
 * when its record is written.
 */
#include "tools/testsupport/TextWriter.h"

#include "tools/testsupport/MapFileWriter.h"
#include "tools/testsupport/RenderKindWriter.h"

namespace snowtools {

namespace {

// Calling an empty std::function throws, so the optional slots here go through this test first.
void WriteObjectOrNone(ChunkFileWriter& w, const std::function<void(ChunkFileWriter& w)>& object)
{
    if (object) {
        object(w);
    } else {
        w.NoObject();
    }
}

} // namespace

void WriteStringEntry(ChunkFileWriter& w, const StringEntryData& e)
{
    if (!e.present) {
        w.NoObject();
        return;
    }
    std::u16string chars = e.text;
    // The terminator joins the characters before they are counted, so "abc" has count 4, or 3 when
    // terminate is false.
    if (e.terminate) {
        chars.push_back(0);
    }
    w.BeginObject(kStringTypeId, e.version);
    // A given count changes this word only: count 100 with the text "ab" writes 100 and then three
    // characters.
    w.S32(static_cast<int32_t>(e.count >= 0 ? e.count : static_cast<int64_t>(chars.size())));
    for (char16_t c : chars) {
        // Any version but 3 takes the 16-bit form. In version 3 the high byte is lost, so U+0141
        // goes out as 0x41.
        if (e.version == 3) {
            w.U8(static_cast<uint8_t>(c & 0xFF));
        } else {
            w.U16(c);
        }
    }
    w.U32(e.sub);
    w.EndBlock();
}

void WriteStringTableBlock(ChunkFileWriter& w, const StringTableData& t)
{
    w.BeginBlock(t.version);
    WriteObjectPart(w, t.name);
    // The 64-bit field leaves room for every 32-bit count besides the negative default, so
    // 4294967295 goes out as 0xFFFFFFFF.
    w.U32(static_cast<uint32_t>(t.countWord >= 0 ? t.countWord : static_cast<int64_t>(t.entries.size())));
    for (const StringEntryData& e : t.entries) {
        WriteStringEntry(w, e);
    }
    // A version 1 block ends after the entries, and t.flag is then ignored.
    if (t.version >= 2) {
        w.U8(t.flag);
    }
    w.EndBlock();
}

ChunkFileWriter StringTableFile(const StringTableData& t)
{
    ChunkFileWriter w;
    w.BeginFile();
    MapHeader(w, t.name, 0);
    WriteStringTableBlock(w, t);
    w.EndFile();
    return w;
}

void WriteUIControlString(ChunkFileWriter& w, const UIControlStringData& v)
{
    w.BeginObject(kUIControlStringTypeId, v.version);
    w.BeginBlock(1);
    w.BeginBlock(1);
    w.EndBlock();
    w.EndBlock();
    w.BeginBlock(1);
    w.U32(v.kind);
    WriteRef(w, v.dialog);
    w.U32(v.widget);
    // The extra word must come before EndBlock so that it belongs to the selector's block and
    // textPart still starts right after it.
    if (v.widgetMore) {
        w.U32(0xA5A5A5A5u);
    }
    w.EndBlock();
    w.S32(v.textPart);
    w.S32(v.paramIndex);
    w.EndBlock();
}

void WriteProfileString(ChunkFileWriter& w, const ProfileStringData& v)
{
    w.BeginObject(kProfileStringTypeId, v.version);
    w.BeginBlock(1);
    w.BeginBlock(1);
    w.EndBlock();
    w.EndBlock();
    WriteDesiredValue(w, v.index);
    w.S32(v.property);
    WriteEntrySelector(w, v.entry);
    w.EndBlock();
}

void WriteStringTableValue(ChunkFileWriter& w, const StringTableValueData& v)
{
    w.BeginObject(kStringTableValueTypeId, v.version);
    w.BeginBlock(v.baseVersion);
    w.EndBlock();
    // Below version 3 there is no place for selectorVersion, relationship or kind, so values set
    // there are dropped.
    if (v.version >= 3) {
        w.BeginBlock(v.selectorVersion);
        w.BeginBlock(1);
        WriteObjectOrNone(w, v.relationship);
        w.EndBlock();
        w.BeginBlock(1);
        w.U32(v.kind);
        WriteRef(w, v.table);
        w.U32(v.entry);
        w.EndBlock();
        w.BeginBlock(1);
        WriteObjectOrNone(w, v.index);
        w.EndBlock();
        w.EndBlock();
    } else {
        WriteRef(w, v.table);
        w.U32(v.entry);
        w.BeginBlock(1);
        WriteObjectOrNone(w, v.index);
        w.EndBlock();
    }
    w.EndBlock();
}

void WriteFormatString(ChunkFileWriter& w, const FormatStringData& f)
{
    w.BeginObject(kFormatStringTypeId, f.version);
    w.BeginBlock(f.baseVersion);
    w.EndBlock();
    WriteRef(w, f.table);
    w.U32(f.entry);
    // Both lists share one layout, numbers before texts, each led by its own count; with no
    // arguments two zero counts remain.
    for (const auto* arguments : {&f.numbers, &f.texts}) {
        w.U32(static_cast<uint32_t>(arguments->size()));
        for (const auto& argument : *arguments) {
            WriteObjectOrNone(w, argument);
        }
    }
    w.EndBlock();
}

void WriteStringSetBlock(ChunkFileWriter& w, const StringSetData& s)
{
    w.BeginBlock(s.version);
    w.BeginBlock(s.setVersion);
    WriteRef(w, s.enumeration);
    w.EndBlock();
    w.U32(static_cast<uint32_t>(s.texts.size()));
    for (const SubRefData& text : s.texts) {
        WriteSubRef(w, text);
    }
    w.EndBlock();
}

ScriptObject SetStringValueObject(ScriptObject target, ScriptObject source, uint32_t version)
{
    // The captures are copies because the writer runs after this function has returned.
    return ScriptRecord(kDoSetStringValueTypeId, version, ScriptBase::kAction, [=](ChunkFileWriter& w) {
        WriteScriptObject(w, target);
        WriteScriptObject(w, source);
    });
}

} // namespace snowtools
