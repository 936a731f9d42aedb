#pragma once
// Writers of string tables, string-table text values, formatted texts and string sets, byte for
// byte as their readers expect, for test fixtures, fuzz seeds and the sample disc.

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/ScriptWriter.h"
#include "tools/testsupport/StateMachineWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace snowtools {

constexpr int32_t kStringTypeId = 135;
constexpr int16_t kStringTableTypeId = 284;
constexpr int32_t kStringTableValueTypeId = 379;
constexpr int32_t kFormatStringTypeId = 234;
constexpr int32_t kStringSetTypeId = 493;
constexpr int32_t kDoSetStringValueTypeId = 384;

// A slot of a table's entry list.
struct StringEntryData
{
    // Written as it is; a 0 follows unless terminate is false.
    std::u16string text;
    uint32_t sub = 0;
    // 3 writes a byte per character (its low 8 bits), 4 16 bits.
    uint32_t version = 4;
    // An absent entry is an empty slot (type id -1).
    bool present = true;
    bool terminate = true;
    // The character count as written; the characters written when negative.
    int64_t count = -1;
};

struct StringTableData
{
    std::string name = "Texts";
    std::vector<StringEntryData> entries;
    uint32_t version = 2;
    uint8_t flag = 1;
    // The entry count as written; the number of entries when negative.
    int64_t countWord = -1;
};

// A string-table text value (type id first). Version 3 holds the whole selector (its own block with
// the relationship, then the kind, table and entry, then the index); version 2 the table, the entry
// and the index alone.
struct StringTableValueData
{
    uint32_t version = 3;
    uint32_t baseVersion = 1;
    uint32_t selectorVersion = 1;
    // Polymorphic objects (type id first); none writes -1.
    std::function<void(ChunkFileWriter& w)> relationship;
    uint32_t kind = 7;
    RefData table;
    uint32_t entry = 0;
    std::function<void(ChunkFileWriter& w)> index;
};

// A formatted text (type id first); each argument is a polymorphic object writer, none writes -1.
struct FormatStringData
{
    uint32_t version = 1;
    uint32_t baseVersion = 1;
    RefData table;
    uint32_t entry = 0;
    std::vector<std::function<void(ChunkFileWriter& w)>> numbers;
    std::vector<std::function<void(ChunkFileWriter& w)>> texts;
};

struct StringSetData
{
    RefData enumeration;
    // Each a table reference and an entry's sub-handle.
    std::vector<SubRefData> texts;
    uint32_t version = 1;
    uint32_t setVersion = 1;
};

// A slot: the entry's type id and block, or -1.
void WriteStringEntry(ChunkFileWriter& w, const StringEntryData& e);
// The table's own block.
void WriteStringTableBlock(ChunkFileWriter& w, const StringTableData& t);
// A string table's own file: the object header, then the table's block.
ChunkFileWriter StringTableFile(const StringTableData& t);
void WriteStringTableValue(ChunkFileWriter& w, const StringTableValueData& v);

constexpr int32_t kUIControlStringTypeId = 378;
constexpr int32_t kProfileStringTypeId = 494;
// The interface control's text value: the lvalue and value blocks, the widget selector's block (kind, dialog
// reference, widget sub-handle), the text part and the parameter index.
struct UIControlStringData
{
    uint32_t version = 2;
    uint32_t kind = 7;
    RefData dialog;
    uint32_t widget = 0;
    int32_t textPart = 0;
    int32_t paramIndex = 0;
    // A word of a later layout after the widget selector block's fields.
    bool widgetMore = false;
};
void WriteUIControlString(ChunkFileWriter& w, const UIControlStringData& v);
// The profile text value: the lvalue and value blocks, the profile index (empty writer: none), the property
// and the entry selector.
struct ProfileStringData
{
    uint32_t version = 1;
    ScriptObject index;
    int32_t property = 0;
    EntrySelectorData entry;
};
void WriteProfileString(ChunkFileWriter& w, const ProfileStringData& v);
void WriteFormatString(ChunkFileWriter& w, const FormatStringData& f);
// The set's own block (a list of sets writes kStringSetTypeId before each).
void WriteStringSetBlock(ChunkFileWriter& w, const StringSetData& s);
// The set-text statement: the target and source objects directly in its own block (version 1 unless
// given); an empty writer writes -1.
ScriptObject SetStringValueObject(ScriptObject target, ScriptObject source, uint32_t version = 1);

} // namespace snowtools
