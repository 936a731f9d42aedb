// Seeds of the script definition fuzz target (fuzz/ScriptDefinitionFuzz.cpp): enumerations of every
// version and form (naming the target's prepared enumerations 0x171:1 to 5, the last two a loop),
// entries, constants, variables, external variables, functions and named sets.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// The mode byte's classes.
enum Mode : uint8_t
{
    kEnumeration = 0,
    kConstant = 1,
    kVariable = 2,
    kExternalVariable = 3,
    kFunction = 4,
    kBoolSet = 5,
    kFloatSet = 6,
    kEntry = 7,
    // A bit above the class numbers 0 to 7, so it can be combined with a class: kEnumeration |
    // kTwice is 8, kVariable | kTwice is 10.
    kTwice = 8,
};

constexpr int32_t kEntryId = 170;
// Sixteen bits because a reference stores its type as an S16, while kEntryId goes out as an S32
// before an object.
constexpr int16_t kEnumerationId = 171;
constexpr int32_t kNumberId = 114;

// The named base part that enumerations, float definitions and functions write first inside their
// own block. The name has a block to itself, and the 16-bit zero follows it in the outer one.
void ObjectPart(ChunkFileWriter& w, const std::string& name)
{
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
}

// A reference to the prepared enumeration low (0: none), loaded when load is set into a chunk of
// memorySize bytes.
void EnumerationRef(ChunkFileWriter& w, uint32_t low, bool load = false, uint32_t memorySize = 0)
{
    // An empty reference is these two words alone; guid, size, name and load flag are left out.
    if (low == 0) {
        w.S16(-1);
        w.S16(1);
        return;
    }
    w.S16(kEnumerationId);
    w.S16(1);
    // The high half 0x171 is shared by the prepared enumerations and low picks one. A low outside
    // 1 to 5, such as the 8 and 9 used below, names none of them.
    w.Guid(0x171, low);
    w.U32(memorySize);
    w.Name("Target");
    w.Bool(load);
}

void EntryBlock(ChunkFileWriter& w, const std::string& name, uint32_t id, uint8_t flags, uint32_t version = 2)
{
    w.BeginBlock(version);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U32(id);
    w.U8(flags);
    w.EndBlock();
}

struct Slot
{
    // When false, the slot is written as an empty object and the other fields are ignored.
    bool present;
    uint32_t id;
    uint8_t flags;
    uint32_t version;
};

// The version decides how much is written: 1 ends after the slots, 2 adds flags and count, 3 adds
// the reference. Arguments for a later version are silently dropped.
void Enumeration(ChunkFileWriter& w, uint32_t version, const std::vector<Slot>& slots, uint8_t flags, int32_t count,
                 uint32_t reference, bool load = false)
{
    w.BeginBlock(version);
    ObjectPart(w, "Enum");
    // Counts the empty slots too, since each still writes an object marker below.
    w.U32(static_cast<uint32_t>(slots.size()));
    for (const Slot& slot : slots) {
        if (!slot.present) {
            w.NoObject();
            continue;
        }
        w.S32(kEntryId);
        EntryBlock(w, "Entry", slot.id, slot.flags, slot.version);
    }
    if (version >= 2) {
        w.U8(flags);
        w.S32(count);
    }
    if (version >= 3) {
        EnumerationRef(w, reference, load);
    }
    w.EndBlock();
}

// One layout for constants, variables and external variables; the mode byte in front of the seed
// tells them apart.
void FloatDefinition(ChunkFileWriter& w, float value, uint32_t version = 1)
{
    w.BeginBlock(version);
    ObjectPart(w, "Value");
    w.F32(value);
    w.EndBlock();
}

// A function whose body holds number values as statements' stand-ins (any class reads).
void Function(ChunkFileWriter& w, int numbers)
{
    w.BeginBlock(1);
    ObjectPart(w, "Fn");
    // The body is a version 2 block: a counted list in an inner block, then two zero words.
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.S32(numbers);
    for (int i = 0; i < numbers; ++i) {
        // BeginObject opens a block that the last EndBlock of the pass closes, after the value.
        // With numbers at 3 the values are 0, 1 and 2.
        w.BeginObject(kNumberId, 1);
        w.BeginBlock(1);
        w.BeginBlock(1);
        w.EndBlock();
        w.EndBlock();
        w.F32(static_cast<float>(i));
        w.EndBlock();
    }
    w.EndBlock();
    w.U32(0);
    w.U32(0);
    w.EndBlock();
    w.EndBlock();
}

// The count is written as given and not compared with what values writes, so the caller keeps the
// two in step. The callback lets byte and float sets share this frame.
void Set(ChunkFileWriter& w, uint32_t reference, bool load, uint32_t count, const std::function<void()>& values,
         uint32_t memorySize = 0)
{
    w.BeginBlock(1);
    w.BeginBlock(1);
    EnumerationRef(w, reference, load, memorySize);
    w.EndBlock();
    w.U32(count);
    values();
    w.EndBlock();
}

bool Save(const std::filesystem::path& folder, const std::string& name, uint8_t mode, const ChunkFileWriter& w)
{
    std::vector<uint8_t> bytes = snowseeds::Prefixed({mode}, w.Data().begin(), w.Data().end());
    return snowseeds::WriteSeed(folder, name, bytes);
}

bool WriteScriptDefinitionSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ScriptDefinitionFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return false;
    }
    bool ok = true;
    auto seed = [&](const std::string& name, uint8_t mode, const std::function<void(ChunkFileWriter&)>& body) {
        ChunkFileWriter w;
        body(w);
        // Save stands first so that a failed seed does not stop later ones from being written; ok
        // stays false once any has failed.
        ok = Save(folder, name, mode, w) && ok;
    };
    // The low 16 bits of each present id match its position, 0 and 2, with an empty slot between
    // them.
    const std::vector<Slot> list = {{true, 0x10000, 0, 2}, {false, 0, 0, 2}, {true, 0x30002, 1, 2}};
    seed("enum_v1.bin", kEnumeration, [&](ChunkFileWriter& w) { Enumeration(w, 1, list, 0, 0, 0); });
    seed("enum_v2_indexed.bin", kEnumeration, [&](ChunkFileWriter& w) { Enumeration(w, 2, {}, 0x03, 5, 0); });
    seed("enum_v3_list.bin", kEnumeration | kTwice, [&](ChunkFileWriter& w) { Enumeration(w, 3, list, 1, 0, 0); });
    seed("enum_refers.bin", kEnumeration, [&](ChunkFileWriter& w) { Enumeration(w, 3, list, 0, 0, 3); });
    // Enumeration 4 belongs to the prepared loop, so following the reference leads round in a
    // circle.
    seed("enum_loop.bin", kEnumeration, [&](ChunkFileWriter& w) { Enumeration(w, 3, {}, 0, 0, 4); });
    // No enumeration 9 is prepared, and the load flag is set on the reference.
    seed("enum_missing.bin", kEnumeration, [&](ChunkFileWriter& w) { Enumeration(w, 3, list, 0, 0, 9, true); });
    seed("enum_bad_entry.bin", kEnumeration, [&](ChunkFileWriter& w) {
        // The first entry's block has version 1 where the other seeds write 2; the second entry is
        // an ordinary one after it.
        Enumeration(w, 3, {{true, 0x10000, 1, 1}, {true, 0x10001, 0, 2}}, 0, 0, 0);
    });
    seed("entry.bin", kEntry, [](ChunkFileWriter& w) { EntryBlock(w, "Alone", 0x20000, 1); });
    seed("constant.bin", kConstant, [](ChunkFileWriter& w) { FloatDefinition(w, 2.5f); });
    seed("constant_v2.bin", kConstant, [](ChunkFileWriter& w) { FloatDefinition(w, 2.5f, 2); });
    seed("variable.bin", kVariable | kTwice, [](ChunkFileWriter& w) { FloatDefinition(w, -1.0f); });
    seed("external.bin", kExternalVariable, [](ChunkFileWriter& w) { FloatDefinition(w, 7.0f); });
    seed("function.bin", kFunction, [](ChunkFileWriter& w) { Function(w, 3); });
    seed("bool_set.bin", kBoolSet, [](ChunkFileWriter& w) {
        Set(w, 1, false, 3, [&] {
            w.U8(0);
            // A byte that is neither 0 nor 1 in a set of booleans.
            w.U8(2);
            w.U8(1);
        });
    });
    seed("float_set.bin", kFloatSet, [](ChunkFileWriter& w) {
        Set(w, 2, false, 3, [&] {
            w.F32(1.0f);
            w.F32(2.0f);
            w.F32(3.0f);
        });
    });
    seed("float_set_loop.bin", kFloatSet, [](ChunkFileWriter& w) { Set(w, 5, false, 1, [&] { w.F32(4.0f); }); });
    seed("float_set_missing.bin", kFloatSet, [](ChunkFileWriter& w) {
        Set(w, 8, true, 2, [&] {
            // The bit patterns of 1.0f and 0.0f, written as words.
            w.U32(0x3F800000u);
            w.U32(0);
        });
    });
    // A missing enumeration loaded into a chunk smaller than itself.
    seed("float_set_small_chunk.bin", kFloatSet, [](ChunkFileWriter& w) {
        // The trailing 8 becomes the size field of the reference, which the other seeds leave at
        // 0.
        Set(
            w, 8, true, 1, [&] { w.F32(1.0f); }, 8);
    });
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(ScriptDefinition, WriteScriptDefinitionSeeds);
