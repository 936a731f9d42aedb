// Seeds of the selector fuzz target (fuzz/SelectorFuzz.cpp): selector base records with and without a
// relationship object, entry selectors of every accepted version with offsets, enumeration selectors
// and entity selectors of every primary family, naming the target's prepared enumerations (0x171:1
// to 5); entity-template selectors with and without an entity selector, camera selectors of each
// kind, attached-entity walks in each mode, direction and filter, and camera-mode statements; then the
// typed, string and UI selectors, each class with its records and resolutions.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// The mode byte: the class in the low two bits, then the harness's flags.
enum Mode : uint8_t
{
    // Classes 0 to 3 fill the low two bits, so the flags from 4 upward can be added without
    // changing the class.
    kBase = 0,
    kEntry = 1,
    kEnumeration = 2,
    kEntity = 3,
    kTwice = 4,
    kHeldRelationship = 8,
    // Holds for the first set of classes alone: joined with bit 6 the same bit selects the typed
    // family, as 64 | 16 is 80, which is kTyped.
    kWithMap = 16,
    kRelateToList = 32,
    // The second set of classes, chosen by the low two bits.
    kTemplate = 64,
    // 64 | 1: bit 6 picks the second set and the low two bits the class within it, so kTwice and
    // kHeldRelationship still combine with it.
    kCamera = 65,
    kFindAttached = 66,
    kCameraMode = 67,
    kNetwork = 128,
    // The typed, string and UI selectors: the second set with bit 4, the class from the file's first byte;
    // bit 7 then aims the fixed handles at the scene's objects.
    kTyped = 80,
    // Shares its value with kNetwork, and the class decides which meaning applies. The seeds below
    // join kNetwork with kCamera and kAimHandles with kTyped.
    kAimHandles = 128,
};

constexpr int16_t kEnumerationId = 171;
// The reference type EntitySelector passes to Ref in place of the enumeration's.
constexpr int16_t kEntityId = 140;
constexpr int32_t kRelationshipId = 740;
constexpr int32_t kNumberId = 114;

// A reference to the prepared enumeration low (0: none); type gives another class's id.
void Ref(ChunkFileWriter& w, uint32_t low, int16_t type = kEnumerationId)
{
    // The empty form stops after two words, so type has no effect when low is 0.
    if (low == 0) {
        w.S16(-1);
        w.S16(1);
        return;
    }
    w.S16(type);
    w.S16(1);
    w.Guid(0x171, low);
    w.U32(0);
    w.Name("Target");
    w.Bool(false);
}

// A negative id writes an empty object. Any other id, including one that is not a relationship's,
// gets the same payload of one 32-bit word.
void Relationship(ChunkFileWriter& w, int32_t id)
{
    if (id < 0) {
        w.NoObject();
        return;
    }
    w.BeginObject(id, 1);
    w.U32(0x5E1EC7u);
    w.EndBlock();
}

// The first part of every selector that can carry a relationship. The version is a parameter so
// that base_v2.bin can write 2 instead of 1.
void Base(ChunkFileWriter& w, int32_t relationship, uint32_t version = 1)
{
    w.BeginBlock(version);
    Relationship(w, relationship);
    w.EndBlock();
}

// A number object: the two inner blocks are closed before the value is written, and the last
// EndBlock closes the one BeginObject opened. Used for offsets and blend times, and as the wrong
// kind of object in base_foreign.bin.
void Number(ChunkFileWriter& w, float value)
{
    w.BeginObject(kNumberId, 1);
    w.BeginBlock(1);
    w.BeginBlock(1);
    w.EndBlock();
    w.EndBlock();
    w.F32(value);
    w.EndBlock();
}

// What EntrySelector writes. The seed tables fill it by position, as in Entry{5, 1, 1, 3, 0x40003,
// false, 0.0f}, so reordering or inserting a field changes those seeds without a compile error in
// many cases.
struct Entry
{
    uint32_t version = 5;
    // Kept as 32 bits because versions below 5 store a whole word. From version 5 on it is cut to
    // a byte, so 257 would be written as 1.
    uint32_t kind = 1;
    uint8_t modifier = 0;
    // Low half of the prepared enumeration's guid; 0 writes an empty reference.
    uint32_t enumeration = 1;
    uint32_t sub = 0x10000;
    bool offset = false;
    // Ignored while offset is false.
    float offsetValue = 1.0f;
};

void EntrySelector(ChunkFileWriter& w, const Entry& e)
{
    w.BeginBlock(e.version);
    // Older versions store kind, reference and sub directly in the selector's block and have no
    // modifier, so e.modifier is dropped. Version 6 takes the newer layout, which makes
    // entry_v6.bin differ from a version 5 record in its version number and not in its shape.
    if (e.version < 5) {
        w.U32(e.kind);
        Ref(w, e.enumeration);
        w.U32(e.sub);
    } else {
        w.BeginBlock(1);
        w.U8(static_cast<uint8_t>(e.kind));
        w.U8(e.modifier);
        Ref(w, e.enumeration);
        w.U32(e.sub);
        w.EndBlock();
    }
    // This block is written in both cases; without an offset it holds an empty object.
    w.BeginBlock(1);
    if (e.offset) {
        Number(w, e.offsetValue);
    } else {
        w.NoObject();
    }
    w.EndBlock();
    w.EndBlock();
}

// The relationship base comes first, then a version 3 block with the primary and the reference.
// The reference is written whatever the primary is: enumeration_initiator.bin has primary 2 and
// still names enumeration 3.
void EnumerationSelector(ChunkFileWriter& w, uint32_t primary, uint32_t low, int32_t relationship = -1)
{
    w.BeginBlock(1);
    Base(w, relationship);
    w.BeginBlock(3);
    w.U32(primary);
    Ref(w, low);
    w.EndBlock();
    w.EndBlock();
}

// Writes base, then primary with its two steps and reference, then the entry selector. The record
// has no type id, so it can be the whole seed or sit inside a camera or find record; EntityObject
// adds the id where an object is expected.
void EntitySelector(ChunkFileWriter& w, uint8_t primary, uint8_t step1, uint8_t step2, const Entry& entry,
                    int32_t relationship = -1, uint32_t version = 3)
{
    w.BeginBlock(version);
    Base(w, relationship);
    w.BeginBlock(2);
    w.U8(primary);
    w.U8(step1);
    w.U8(step2);
    // Primary 9 names 0x171:1 under the entity type; any other primary gets an empty reference.
    Ref(w, primary == 9 ? 1 : 0, kEntityId);
    w.EndBlock();
    EntrySelector(w, entry);
    w.EndBlock();
}

// Puts the type id 301 before the selector's own block, the form a template selector holds its
// entity in.
void EntityObject(ChunkFileWriter& w, uint8_t primary, const Entry& entry)
{
    w.S32(301);
    EntitySelector(w, primary, 0, 0, entry);
}

// The template selector's record; entityPrimary 0 holds no entity selector.
void TemplateSelector(ChunkFileWriter& w, uint32_t primary, uint32_t low, uint8_t entityPrimary,
                      int32_t relationship = -1, uint32_t version = 2)
{
    w.BeginBlock(version);
    Base(w, relationship);
    w.BeginBlock(3);
    w.U32(primary);
    Ref(w, low);
    w.EndBlock();
    if (entityPrimary == 0) {
        w.NoObject();
    } else {
        Entry none;
        // Clears the kind and nothing else: the enumeration and sub fields keep their defaults, so
        // the record still carries a reference to 0x171:1 and the sub 0x10000.
        none.kind = 0;
        EntityObject(w, entityPrimary, none);
    }
    w.EndBlock();
}

// The kind is signed because one seed writes -1. The entity selector follows inline, without the
// type id a template selector puts before it.
void CameraSelector(ChunkFileWriter& w, int32_t kind, uint8_t entityPrimary, const Entry& entry, uint32_t version = 1)
{
    w.BeginBlock(version);
    w.S32(kind);
    EntitySelector(w, entityPrimary, 0, 0, entry);
    w.EndBlock();
}

// The statement record every statement starts with.
void ActionRecord(ChunkFileWriter& w)
{
    // A version 3 block with an empty block and a false byte. FindAttached and CameraMode write it
    // before their own fields.
    w.BeginBlock(3);
    w.BeginBlock(1);
    w.EndBlock();
    w.Bool(false);
    w.EndBlock();
}

// Defaults for an attached-entity walk. Each find seed starts from them and changes the few fields
// it is about, so a new default here alters nearly all of those seeds.
struct Find
{
    uint32_t version = 2;
    uint8_t primary = 1;
    // Kind 0 with no enumeration and no offset. Written out in full because Entry's own defaults
    // would name enumeration 1.
    Entry entry = Entry{5, 0, 0, 0, 0, false, 0.0f};
    int32_t mode = 0;
    int32_t filter = 3;
    int32_t active = 2;
    int32_t direction = 0;
    // 0 leaves the template selector without an entity selector.
    uint8_t templatePrimary = 0;
    // Sub-handles of entries of the list enumeration (0x171:1).
    std::vector<uint32_t> categories;
    // A negative value means the real number of categories is written. Any other value is written
    // in its place, which lets a seed claim more categories than it holds; 64 bits leave room for
    // -1 beside the whole 32-bit range.
    int64_t count = -1;
};

void FindAttached(ChunkFileWriter& w, const Find& f)
{
    w.BeginBlock(f.version);
    ActionRecord(w);
    EntitySelector(w, f.primary, 0, 0, f.entry);
    w.S32(f.mode);
    w.S32(f.filter);
    w.S32(f.active);
    w.S32(f.direction);
    // Primary 7 with an empty reference in every find seed; the entity selector inside is what
    // varies.
    TemplateSelector(w, 7, 0, f.templatePrimary);
    // With count at 1000 and one category, the file says 1000 but the loop below still writes one
    // reference and sub pair.
    w.U32(f.count < 0 ? static_cast<uint32_t>(f.categories.size()) : static_cast<uint32_t>(f.count));
    for (uint32_t sub : f.categories) {
        Ref(w, 1);
        w.U32(sub);
    }
    w.EndBlock();
}

// The camera selector uses entity primary 1 throughout, and the kind is what varies. The blend
// time sits in a block of its own, which holds an empty object when blend is false; seconds is
// then unused.
void CameraMode(ChunkFileWriter& w, int32_t kind, bool blend, float seconds, uint8_t flag, uint32_t version = 1)
{
    w.BeginBlock(version);
    ActionRecord(w);
    Entry none;
    none.kind = 0;
    CameraSelector(w, kind, 1, none);
    w.BeginBlock(1);
    if (blend) {
        Number(w, seconds);
    } else {
        w.NoObject();
    }
    w.EndBlock();
    w.U8(flag);
    w.EndBlock();
}

// The typed family's class picks (the first byte of the file).
enum TypedPick : uint8_t
{
    // Picks 0 to 11 are written in a loop through TypedSelector. The dialog uses the same record,
    // while strings and widgets have their own writers.
    kPickPath = 0,
    kPickTimer = 6,
    kPickTrigger = 7,
    // One past the last index of kTypedVersions, so the dialog seeds pass their version by hand
    // instead of looking it up.
    kPickDialog = 12,
    kPickString = 13,
    kPickWidget = 14,
};

// The version each typed member reads, by pick.
constexpr uint32_t kTypedVersions[12] = {1, 1, 1, 1, 1, 1, 2, 2, 2, 1, 2, 2};

// The pick byte goes before the block, so it directly follows the mode and variables bytes in the
// finished seed.
void TypedSelector(ChunkFileWriter& w, uint8_t pick, uint32_t version, uint32_t primary, int32_t relationship = -1)
{
    w.U8(pick);
    w.BeginBlock(version);
    Base(w, relationship);
    w.BeginBlock(3);
    w.U32(primary);
    // Primary 7 names 0x171:1; the others get an empty reference.
    Ref(w, primary == 7 ? 1 : 0);
    w.EndBlock();
    w.EndBlock();
}

// The table reference is left empty for every primary, so a string seed names no table in its
// record. The offset has its own block, as in an entry selector.
void StringSelector(ChunkFileWriter& w, uint32_t primary, uint32_t stringId, bool offset, float offsetValue,
                    int32_t relationship = -1)
{
    w.U8(kPickString);
    w.BeginBlock(1);
    Base(w, relationship);
    w.BeginBlock(1);
    w.U32(primary);
    Ref(w, 0);
    w.U32(stringId);
    w.EndBlock();
    w.BeginBlock(1);
    if (offset) {
        Number(w, offsetValue);
    } else {
        w.NoObject();
    }
    w.EndBlock();
    w.EndBlock();
}

// An older holder's block with the table, the string id and the offset inline.
void InlineString(ChunkFileWriter& w, uint32_t stringId, float offsetValue)
{
    w.U8(kPickString);
    // Version 2, where StringSelector writes 1. There is no relationship base and no primary, and
    // the offset is always present.
    w.BeginBlock(2);
    Ref(w, 0);
    w.U32(stringId);
    w.BeginBlock(1);
    Number(w, offsetValue);
    w.EndBlock();
    w.EndBlock();
}

// Primary 7 names 0x171:2 and the others nothing, but the widget id is written for each primary;
// the seeds pass 0 where it is not the point.
void WidgetSelector(ChunkFileWriter& w, uint32_t primary, uint32_t widgetId, int32_t relationship = -1)
{
    w.U8(kPickWidget);
    w.BeginBlock(1);
    Base(w, relationship);
    w.BeginBlock(1);
    w.U32(primary);
    Ref(w, primary == 7 ? 2 : 0);
    w.U32(widgetId);
    w.EndBlock();
    w.EndBlock();
}

// Writes one seed: the mode and variables bytes, then what body writes.
using SelectorSeed = std::function<void(const std::string& name, uint8_t mode, uint8_t variables,
                                        const std::function<void(ChunkFileWriter&)>& body)>;

// The relationship base, entries, enumerations, entities and templates.
void BaseEntryAndEntitySeeds(const SelectorSeed& seed)
{
    seed("base_relationship.bin", kBase | kTwice, 0, [](ChunkFileWriter& w) { Base(w, kRelationshipId); });
    seed("base_none.bin", kBase | kHeldRelationship, 0, [](ChunkFileWriter& w) { Base(w, -1); });
    seed("base_uncreatable.bin", kBase | kHeldRelationship, 0, [](ChunkFileWriter& w) { Base(w, 305); });
    seed("base_foreign.bin", kBase, 0, [](ChunkFileWriter& w) {
        // Built by hand because Relationship would write its own payload: a complete number object
        // stands where a relationship is expected.
        w.BeginBlock(1);
        Number(w, 2.0f);
        w.EndBlock();
    });
    seed("base_v2.bin", kBase | kHeldRelationship, 0, [](ChunkFileWriter& w) { Base(w, kRelationshipId, 2); });

    struct EntryCase
    {
        const char* name;
        uint8_t mode;
        Entry entry;
    };
    const EntryCase entries[] = {
        {"entry_fixed.bin", kEntry, Entry{}},
        {"entry_v3_word.bin", kEntry, Entry{3, 257, 0, 1, 0x20001, false, 0.0f}},
        {"entry_v4_indexed.bin", kEntry | kTwice, Entry{4, 1, 0, 2, 0x10003, true, 2.0f}},
        {"entry_first.bin", kEntry, Entry{5, 1, 1, 3, 0x40003, false, 0.0f}},
        {"entry_last_loop.bin", kEntry, Entry{5, 1, 0xFF, 4, 0, false, 0.0f}},
        {"entry_param.bin", kEntry, Entry{5, 2, 2, 0, 0, true, -1.0f}},
        {"entry_object.bin", kEntry, Entry{5, 8, 0, 0, 0, false, 0.0f}},
        {"entry_v6.bin", kEntry, Entry{6, 1, 0, 1, 0x10000, false, 0.0f}},
    };
    // One variables byte, 0x21, serves the whole table. Capturing c by reference holds because the
    // seed callback runs the body before it returns.
    for (const EntryCase& c : entries) {
        seed(c.name, c.mode, 0x21, [&](ChunkFileWriter& w) { EntrySelector(w, c.entry); });
    }

    seed("enumeration_handle.bin", kEnumeration, 0, [](ChunkFileWriter& w) { EnumerationSelector(w, 7, 2); });
    seed("enumeration_initiator.bin", kEnumeration | kTwice, 0,
         [](ChunkFileWriter& w) { EnumerationSelector(w, 2, 3); });
    seed("enumeration_relationship.bin", kEnumeration | kRelateToList, 0,
         [](ChunkFileWriter& w) { EnumerationSelector(w, 7, 1, kRelationshipId); });

    struct EntityCase
    {
        const char* name;
        uint8_t mode;
        uint8_t variables;
        uint8_t primary;
        uint8_t step1;
        uint8_t step2;
        Entry entry;
    };
    // Kind 0 for the seeds that are about the entity alone. The next two keep kind 1: related
    // changes the sub to 0x20001, while moved stays at 0x10000 and adds an offset of 3.
    Entry none;
    none.kind = 0;
    Entry related;
    related.sub = 0x20001;
    Entry moved;
    moved.offset = true;
    moved.offsetValue = 3.0f;
    // Columns after the name are mode, variables, primary, the two steps and the entry. Several
    // rows differ in one column, such as entity_map.bin and entity_no_map.bin, which write the
    // same record with and without kWithMap.
    const EntityCase entities[] = {
        {"entity_initiator.bin", kEntity, 0, 1, 0, 0, Entry{5, 1, 0, 0, 0, false, 0.0f}},
        {"entity_parent_originator.bin", kEntity, 0, 1, 1, 2, none},
        {"entity_related.bin", kEntity | kTwice, 0, 1, 0, 0, related},
        {"entity_related_offset.bin", kEntity, 0, 1, 0, 0, moved},
        {"entity_player_variable.bin", kEntity, 0x00, 13, 0, 0, none},
        {"entity_player_nan.bin", kEntity, 0x24, 20, 0, 0, none},
        {"entity_map.bin", kEntity | kWithMap, 0, 21, 0, 0, none},
        {"entity_map_steps.bin", kEntity | kWithMap, 0, 21, 2, 1, none},
        {"entity_no_map.bin", kEntity, 0, 21, 0, 0, none},
        {"entity_handle.bin", kEntity, 0, 9, 0, 0, none},
        {"entity_player.bin", kEntity, 0, 6, 3, 0, related},
        {"entity_temp.bin", kEntity, 0, 26, 0, 0, none},
    };
    for (const EntityCase& c : entities) {
        seed(c.name, c.mode, c.variables,
             [&](ChunkFileWriter& w) { EntitySelector(w, c.primary, c.step1, c.step2, c.entry); });
    }
    seed("entity_relationship.bin", kEntity | kHeldRelationship, 0,
         [&](ChunkFileWriter& w) { EntitySelector(w, 1, 0, 0, related, kRelationshipId); });
    // The record of entity_related.bin with version 4 in place of 3.
    seed("entity_v4.bin", kEntity, 0, [&](ChunkFileWriter& w) { EntitySelector(w, 1, 0, 0, related, -1, 4); });

    // An entity selector and no reference; the next seed is the reverse, a reference to 0x171:1
    // and no entity, with a relationship added.
    seed("template_entity.bin", kTemplate | kTwice, 0, [](ChunkFileWriter& w) { TemplateSelector(w, 7, 0, 1); });
    seed("template_relationship.bin", kTemplate | kHeldRelationship, 0,
         [](ChunkFileWriter& w) { TemplateSelector(w, 7, 1, 0, kRelationshipId); });
    seed("template_initiator.bin", kTemplate, 0, [](ChunkFileWriter& w) { TemplateSelector(w, 1, 0, 0); });
    seed("template_v3.bin", kTemplate, 0, [](ChunkFileWriter& w) { TemplateSelector(w, 7, 0, 1, -1, 3); });
}

// Cameras, finds of attached entities and camera modes.
void CameraAndFindSeeds(const SelectorSeed& seed)
{
    Entry none;
    none.kind = 0;
    Entry related;
    related.sub = 0x20001;
    // Kinds 0 to 8 and then -1, giving names from camera_kind0.bin to camera_kind8.bin and
    // camera_kind-1.bin.
    for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, -1}) {
        seed("camera_kind" + std::to_string(kind) + ".bin", kCamera, 0,
             [&](ChunkFileWriter& w) { CameraSelector(w, kind, 1, none); });
    }
    seed("camera_attached.bin", kCamera | kTwice, 0, [&](ChunkFileWriter& w) { CameraSelector(w, 0, 1, related); });
    seed("camera_player.bin", kCamera, 0, [&](ChunkFileWriter& w) { CameraSelector(w, 0, 3, none); });
    // The same record as camera_kind0.bin; the network bit in the mode byte is the difference.
    seed("camera_remote.bin", kCamera | kNetwork, 0, [&](ChunkFileWriter& w) { CameraSelector(w, 0, 1, none); });
    // camera_kind1.bin with its outer block at version 2.
    seed("camera_v2.bin", kCamera, 0, [&](ChunkFileWriter& w) { CameraSelector(w, 1, 1, none, 2); });

    struct FindCase
    {
        const char* name;
        uint8_t mode;
        uint8_t variables;
        Find find;
    };
    // Left at the defaults as the plain case the other finds are measured against.
    Find children;
    Find reversed;
    reversed.direction = 1;
    Find siblings;
    siblings.mode = 1;
    siblings.entry = related;
    Find active;
    active.active = 0;
    Find inactive;
    inactive.active = 1;
    Find any;
    // Filter 0 with two different categories. The filter 1 seed below lists the same category
    // twice, so a duplicate is covered as well.
    any.filter = 0;
    any.categories = {0x20001, 0x10000};
    Find all;
    all.filter = 1;
    all.categories = {0x20001, 0x20001};
    Find byTemplate;
    byTemplate.filter = 2;
    byTemplate.templatePrimary = 1;
    // Claims 1000 categories and holds one, so a reader trusting the count would run past the end
    // of the block.
    Find damaged;
    damaged.filter = 0;
    damaged.categories = {0x20001};
    damaged.count = 1000;
    // Changes the block's version number only; FindAttached writes the same fields for either
    // version.
    Find v1;
    v1.version = 1;
    const FindCase finds[] = {
        {"find_children.bin", kFindAttached, 7, children},
        {"find_reversed.bin", kFindAttached | kTwice, 7, reversed},
        {"find_siblings.bin", kFindAttached, 2, siblings},
        {"find_active.bin", kFindAttached, 7, active},
        {"find_inactive.bin", kFindAttached, 0, inactive},
        {"find_any.bin", kFindAttached, 7, any},
        {"find_all.bin", kFindAttached, 7, all},
        {"find_template.bin", kFindAttached, 7, byTemplate},
        {"find_damaged_count.bin", kFindAttached, 7, damaged},
        {"find_v1.bin", kFindAttached, 7, v1},
    };
    for (const FindCase& c : finds) {
        seed(c.name, c.mode, c.variables, [&](ChunkFileWriter& w) { FindAttached(w, c.find); });
    }

    seed("mode_follow.bin", kCameraMode, 0, [](ChunkFileWriter& w) { CameraMode(w, 0, true, 0.5f, 0); });
    // A blend time of 1e10 seconds and a flag byte that is neither 0 nor 1.
    seed("mode_flag5.bin", kCameraMode | kTwice, 0, [](ChunkFileWriter& w) { CameraMode(w, 3, true, 1e10f, 5); });
    // Without a blend the 0.0f is never written; the blend block holds an empty object.
    seed("mode_current.bin", kCameraMode, 0, [](ChunkFileWriter& w) { CameraMode(w, 6, false, 0.0f, 0); });
    seed("mode_v2.bin", kCameraMode, 0, [](ChunkFileWriter& w) { CameraMode(w, 1, true, 1.0f, 0, 2); });
}

// The typed members, strings and widgets.
void TypedSeeds(const SelectorSeed& seed)
{
    // The typed members by their own versions (and one refused), event kinds and the fixed object.
    for (uint8_t pick = 0; pick < 12; ++pick) {
        // Two files for each pick, such as typed_0.bin and typed_0_initiator.bin. The uint8_t is
        // promoted to int here, so the name gets digits and not a character.
        const std::string name = "typed_" + std::to_string(pick);
        // Primary 7 goes with kAimHandles, since it is the one that writes a reference; the
        // primary 1 seed below has an empty one and leaves the bit clear.
        seed(name + ".bin", kTyped | kAimHandles, 0,
             [&](ChunkFileWriter& w) { TypedSelector(w, pick, kTypedVersions[pick], 7); });
        seed(name + "_initiator.bin", kTyped, 0,
             [&](ChunkFileWriter& w) { TypedSelector(w, pick, kTypedVersions[pick], 1); });
    }
    // The table gives 2 for the timer, so version 1 is the mismatch; the trigger seed after it
    // uses its proper version 2.
    seed("typed_timer_v1.bin", kTyped, 0, [](ChunkFileWriter& w) { TypedSelector(w, kPickTimer, 1, 1); });
    seed("typed_trigger_temp.bin", kTyped, 0, [](ChunkFileWriter& w) { TypedSelector(w, kPickTrigger, 2, 14); });
    seed("typed_path_relationship.bin", kTyped | kHeldRelationship, 0,
         [](ChunkFileWriter& w) { TypedSelector(w, kPickPath, 1, 7, kRelationshipId); });
    seed("dialog_initiator.bin", kTyped, 0, [](ChunkFileWriter& w) { TypedSelector(w, kPickDialog, 1, 1); });
    seed("dialog_handle.bin", kTyped | kAimHandles, 0, [](ChunkFileWriter& w) { TypedSelector(w, kPickDialog, 1, 7); });

    // Strings: fixed with offsets (in range, past the table, not a number), event tables and strings,
    // a relationship to the table, an older holder's inline record.
    seed("string_fixed.bin", kTyped | kAimHandles, 0,
         [](ChunkFileWriter& w) { StringSelector(w, 7, 0x10000, true, 1.0f); });
    // As a float, 1e20 is also far outside the range of a 32-bit integer, so it tests the
    // conversion as well as the table's bounds.
    seed("string_fixed_past.bin", kTyped | kAimHandles, 0,
         [](ChunkFileWriter& w) { StringSelector(w, 7, 0x20001, true, 1e20f); });
    seed("string_fixed_nan.bin", kTyped | kAimHandles, 0,
         [](ChunkFileWriter& w) { StringSelector(w, 7, 0x40003, true, std::numeric_limits<float>::quiet_NaN()); });
    // Primaries 2 and 4 are written with string id 0, leaving the offset, 3 or -2, as the varied
    // part.
    seed("string_table_object.bin", kTyped, 0, [](ChunkFileWriter& w) { StringSelector(w, 2, 0, true, 3.0f); });
    seed("string_object.bin", kTyped, 0, [](ChunkFileWriter& w) { StringSelector(w, 4, 0, true, -2.0f); });
    // The record of string_fixed.bin with a relationship in its base, and mode flags for the
    // relationship instead of the aimed handles.
    seed("string_relationship.bin", kTyped | kHeldRelationship | kRelateToList, 0,
         [](ChunkFileWriter& w) { StringSelector(w, 7, 0x10000, true, 1.0f, kRelationshipId); });
    seed("string_inline.bin", kTyped | kTwice | kAimHandles, 0,
         [](ChunkFileWriter& w) { InlineString(w, 0x20001, -1.0f); });

    // Widgets: the fixed widget of the spawnable dialog, the focused control, the control under the
    // pointer, event widgets and dialogs, a widget gone.
    seed("widget_fixed.bin", kTyped | kAimHandles, 0, [](ChunkFileWriter& w) { WidgetSelector(w, 7, 0x10000); });
    // The record of widget_fixed.bin with another widget id.
    seed("widget_gone.bin", kTyped | kAimHandles, 0, [](ChunkFileWriter& w) { WidgetSelector(w, 7, 0x7FFF0002); });
    seed("widget_focused.bin", kTyped, 0, [](ChunkFileWriter& w) { WidgetSelector(w, 9, 0); });
    seed("widget_mouse_over.bin", kTyped, 0, [](ChunkFileWriter& w) { WidgetSelector(w, 13, 0); });
    seed("widget_participant.bin", kTyped, 0, [](ChunkFileWriter& w) { WidgetSelector(w, 3, 0); });
    seed("widget_iterator_dialog.bin", kTyped, 0, [](ChunkFileWriter& w) { WidgetSelector(w, 5, 0); });
    seed("widget_temp.bin", kTyped | kHeldRelationship, 0,
         [](ChunkFileWriter& w) { WidgetSelector(w, 10, 0, kRelationshipId); });
}

// Creates the folder, writes one seed from raw bytes, then hands the seed callback to the three
// groups. The callback captures folder and ok by reference, which holds because the groups use it
// before this function returns.
bool WriteSelectorSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "SelectorFuzz";
    std::error_code error;
    // The error_code form reports a failure through error instead of throwing, so it can be
    // answered with false.
    std::filesystem::create_directories(folder, error);
    if (error) {
        return false;
    }
    bool ok = true;
    auto seed = [&](const std::string& name, uint8_t mode, uint8_t variables,
                    const std::function<void(ChunkFileWriter&)>& body) {
        // Written after a file header, which the harness writes itself, so that the blocks' end
        // offsets are those of the file the harness reads.
        ChunkFileWriter w;
        w.Header();
        // Where the header ends; the bytes before it are cut off below while the offsets already
        // written keep counting it.
        const std::size_t header = w.Position();
        body(w);
        // The finished seed is the mode byte, the variables byte, then the record. For the typed
        // family the record begins with its pick byte.
        std::vector<uint8_t> bytes = snowseeds::Prefixed(
            {mode, variables}, w.Data().begin() + static_cast<std::ptrdiff_t>(header), w.Data().end());
        // The write comes before && ok so that it still happens after an earlier seed has failed,
        // and the failure is kept.
        ok = snowseeds::WriteSeed(folder, name, bytes) && ok;
    };

    // An entry selector whose read fills the harness pool, so that its copy cannot be made: the copy's
    // failure must be answered as such, not taken for a fault.
    ok = snowseeds::WriteSeed(folder, "entry_pool_full.bin",
                              std::vector<uint8_t>{
                                  0x01, 0x21, 0xb1, 0x0c, 0xb1, 0x0c, 0x00, 0x00, 0x00, 0x6c, 0x00, 0x00, 0x00, 0x05,
                                  0xb1, 0x0c, 0xb1, 0x0c, 0x00, 0x00, 0x00, 0x53, 0x00, 0x00, 0x00, 0x01, 0x01, 0xff,
                                  0x00, 0xab, 0x00, 0x01, 0x00, 0x00, 0x01, 0x71, 0x00, 0x00, 0x61, 0x72, 0x00, 0x21,
                                  0x8e, 0x7c, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x0e, 0x00, 0x00, 0x00, 0x00, 0x00,
                                  0x00, 0x06, 0x0b, 0xe1, 0x5b, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xe0, 0xb1, 0xe0,
                                  0xb1, 0xb1, 0x0c, 0xb1, 0x00, 0x00, 0x00, 0x00, 0xe0, 0xb1, 0xe0, 0xb1, 0xb1, 0x0c,
                                  0xb1, 0x0c, 0x00, 0x00, 0x00, 0x68, 0x00, 0x08, 0x00, 0x01, 0xff, 0xff, 0xff, 0xff,
                                  0xe0, 0xb1, 0xe0, 0xb1, 0xe0, 0xb1, 0xe0, 0xb1,
                              }) &&
         ok;
    BaseEntryAndEntitySeeds(seed);
    CameraAndFindSeeds(seed);
    TypedSeeds(seed);
    // False if any seed could not be written, though the remaining ones were still tried.
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Selector, WriteSelectorSeeds);
