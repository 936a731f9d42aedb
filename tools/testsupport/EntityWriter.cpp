/*
 * Writes entities, entity templates and controller templates as nested, versioned blocks through
 * one ChunkFileWriter. Fields go out strictly in statement order, so moving a line changes the
 * layout, and each BeginBlock or BeginObject needs its own EndBlock. WriteEntityRef is the leaf
 * the larger writers share for references. Optional callbacks in the data structs write to the
 * same open block, so they must leave the block nesting as they found it.
 */
#include "tools/testsupport/EntityWriter.h"

namespace snowtools {

void WriteEntityRef(ChunkFileWriter& w, const EntityRef& ref)
{
    // A reference with data goes out entirely through WriteRef; ref.load is not passed on this
    // way.
    if (ref.data) {
        RefData r;
        r.typeId = ref.type;
        r.high = ref.high;
        r.low = ref.low;
        r.name = ref.name;
        r.memorySize = ref.memorySize;
        r.data = ref.data;
        WriteRef(w, r);
        return;
    }
    w.S16(ref.type);
    w.S16(1);
    // An empty reference ends here, at four bytes: the negative type and the record version 1.
    if (ref.type < 0) {
        return;
    }
    w.Guid(ref.high, ref.low);
    w.U32(ref.memorySize);
    // A packed file's references carry no names.
    if (!w.IsPacked()) {
        w.Name(ref.name);
    }
    w.Bool(ref.load);
}

void WriteEntityObjectPart(ChunkFileWriter& w, const std::string& name, uint16_t flags)
{
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(flags);
    w.EndBlock();
}

void WriteEntity(ChunkFileWriter& w, const EntityData& d)
{
    w.BeginBlock(d.version);
    WriteEntityObjectPart(w, d.name);
    WriteEntityRef(w, d.templateRef);
    // The cast keeps the bit pattern, so the default -1 is written as 0xFF.
    w.U8(static_cast<uint8_t>(d.initialPrimaryController));
    WriteEntityRef(w, d.skin);
    for (int8_t index : d.skinIndices) {
        w.U8(static_cast<uint8_t>(index));
    }
    w.U32(d.dataWord);
    // Version 13 gets both filler words, version 14 only the second, and 15 or later neither.
    if (d.version == 13) {
        w.U32(0xDEAD0013u);
    }
    if (d.version <= 14) {
        w.U32(0xDEAD0014u);
    }
    for (float v : d.frame) {
        w.F32(v);
    }
    // The callback must write its own count; without it, a non-zero handlerCount is a count with
    // no records behind it.
    if (d.handlers) {
        d.handlers(w);
    } else {
        w.U32(d.handlerCount);
    }
    // Reference and state alternate per machine: reference 0, state 0, reference 1, state 1.
    for (int i = 0; i < 2; ++i) {
        WriteEntityRef(w, d.stateMachines[i]);
        w.U32(d.states[i]);
    }
    if (d.relationships.empty()) {
        w.U32(d.relationshipCount);
    } else {
        w.U32(static_cast<uint32_t>(d.relationships.size()));
        for (const std::vector<EntityRef>& row : d.relationships) {
            w.U32(static_cast<uint32_t>(row.size()));
            for (const EntityRef& cell : row) {
                WriteEntityRef(w, cell);
            }
        }
    }
    if (d.version >= 16) {
        WriteEntityRef(w, d.geomOverride);
    }
    WriteDynamicModel(w, d.model);
    w.EndBlock();
}

void WriteControllerTemplate(ChunkFileWriter& w, const ControllerTemplateData& d)
{
    // Without kinds the object's own block is the base block. With kinds, the object's block takes
    // the outermost kind's version and the base block is nested deepest: the three kinds of
    // PCBipedKinds open versions 1, 2, 2, then 6.
    if (d.kinds.empty()) {
        w.BeginObject(d.typeId, d.version);
    } else {
        w.BeginObject(d.typeId, d.kinds[0].version);
        for (std::size_t i = 1; i < d.kinds.size(); ++i) {
            w.BeginBlock(d.kinds[i].version);
        }
        w.BeginBlock(d.version);
    }
    if (d.animationSets) {
        d.animationSets(w);
    } else {
        w.U32(0);
    }
    // An unset machine still writes an empty reference, so both slots are present in the output.
    for (const std::function<void(ChunkFileWriter&)>& machine : d.stateMachines) {
        if (machine) {
            machine(w);
        } else {
            WriteEntityRef(w, EntityRef{});
        }
    }
    if (d.attackSets) {
        d.attackSets(w);
    } else {
        w.U32(d.attackSetCount);
        for (uint32_t i = 0; i < d.attackSetCount; ++i) {
            w.NoObject();
        }
    }
    for (float v : d.smoothing) {
        w.F32(v);
    }
    w.EndBlock();
    // Closes the kinds innermost first, each tail landing after its child block and before its own
    // end. The test decrements the unsigned index, so three kinds give 2, 1, 0 and no kinds give
    // no pass.
    for (std::size_t i = d.kinds.size(); i-- > 0;) {
        for (uint8_t b : d.kinds[i].tail) {
            w.U8(b);
        }
        w.EndBlock();
    }
}

std::vector<ControllerKindBlock> PCBipedKinds(bool ownOrientation)
{
    return {{1, {}}, {2, {static_cast<uint8_t>(ownOrientation ? 1 : 0)}}, {2, {}}};
}

namespace {

uint32_t CountOf(std::size_t size, int64_t override)
{
    // Any negative override means the real size, while 0 is a genuine override. Two timers with an
    // override of 5 write the count 5, then only two references.
    return override >= 0 ? static_cast<uint32_t>(override) : static_cast<uint32_t>(size);
}

constexpr int32_t kFloatSetTypeId = 174;

// An owned list of float sets: the count, then each set's type id and block (the named set's block with the
// enumeration, the count, the floats).
void WriteFloatSets(ChunkFileWriter& w, const std::vector<FloatSetData>& sets)
{
    w.U32(static_cast<uint32_t>(sets.size()));
    for (const FloatSetData& set : sets) {
        w.BeginObject(kFloatSetTypeId, 1);
        // This inner block holds the enumeration alone; the count and floats belong to the outer
        // one.
        w.BeginBlock(1);
        WriteEntityRef(w, set.enumeration);
        w.EndBlock();
        w.U32(static_cast<uint32_t>(set.values.size()));
        for (float value : set.values) {
            w.F32(value);
        }
        w.EndBlock();
    }
}

} // namespace

void WriteEntityTemplate(ChunkFileWriter& w, const EntityTemplateData& d)
{
    w.BeginBlock(d.version);
    WriteEntityObjectPart(w, d.name);
    w.U8(d.flags);
    WriteEntityRef(w, d.geomTemplate);
    w.U32(static_cast<uint32_t>(d.geomConfigs.size()));
    // The count is the list's size, so each callback must write exactly one configuration.
    for (const auto& config : d.geomConfigs) {
        config(w);
    }
    w.U32(CountOf(d.controllers.size(), d.controllerCountOverride));
    for (const ControllerTemplateData& c : d.controllers) {
        WriteControllerTemplate(w, c);
    }
    w.U32(0); // partial controller templates
    WriteFloatSets(w, d.constants);
    WriteFloatSets(w, d.variables);
    w.U32(CountOf(d.timerEnumerations.size(), d.timerCountOverride));
    for (const EntityRef& ref : d.timerEnumerations) {
        WriteEntityRef(w, ref);
    }
    w.U32(static_cast<uint32_t>(d.soundConfigs.size()));
    for (const auto& config : d.soundConfigs) {
        config(w);
    }
    w.U32(0); // rumble configurations
    w.U32(CountOf(d.relationshipKeys.size(), d.keyCountOverride));
    for (const EntityRef& ref : d.relationshipKeys) {
        WriteEntityRef(w, ref);
    }
    w.U32(CountOf(d.categories.size(), d.categoryCountOverride));
    for (const EntityCategoryData& category : d.categories) {
        WriteEntityRef(w, category.enumeration);
        w.U32(category.entry);
    }
    w.U32(d.blockSize);
    w.Name(d.attachNode);
    w.Name(d.spawnNode);
    w.U8(static_cast<uint8_t>(d.defaultPrimaryController));
    w.S32(d.replicationMode);
    w.U32(d.reserved);
    // Only the outer count can be overridden; each table's own count is its true size.
    w.U32(CountOf(d.relationshipTables.size(), d.tableCountOverride));
    for (const std::vector<EntityRef>& table : d.relationshipTables) {
        w.U32(static_cast<uint32_t>(table.size()));
        for (const EntityRef& ref : table) {
            WriteEntityRef(w, ref);
        }
    }
    w.EndBlock();
}

} // namespace snowtools
