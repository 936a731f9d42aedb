// Seeds of EntityFuzz: a mode byte choosing the readers, then the file without the header the harness writes,
// holding up to three blocks in a row: entities of every version, entity templates with controllers of the
// harness's class, lone controller templates and damaged blocks.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/EntityWriter.h"

namespace {

using namespace snowtools;

// The readers of the harness, by kind, and the type id of its controller template class.
enum Kind : uint8_t
{
    kEntity = 0,
    kTemplate = 1,
    kControllerTemplate = 2,
    kGroup = 3,
};
constexpr int32_t kControllerTemplateTypeId = 672;
// A class the engine knows that is no controller template: the keyframed physics controller.
constexpr int32_t kForeignTypeId = 570;

// The mode byte, then the file after its header: written after a header, so that the blocks' end offsets are those
// of the file.
std::vector<uint8_t> Seed(uint8_t mode, const ChunkFileWriter& w)
{
    return snowseeds::Prefixed({mode}, w.Data().begin() + 8, w.Data().end());
}

// A lone controller template block, as its own reader takes it (no type id in front).
void ControllerTemplateBlock(ChunkFileWriter& w, uint32_t version, uint32_t attackSets)
{
    w.BeginBlock(version);
    w.U32(0);
    WriteEntityRef(w, EntityRef{});
    WriteEntityRef(w, EntityRef{});
    w.U32(attackSets);
    for (uint32_t i = 0; i < attackSets; ++i) {
        w.NoObject();
    }
    for (int i = 0; i < 6; ++i) {
        w.F32(0.85f);
    }
    w.EndBlock();
}

EntityTemplateData Template(int controllers, int32_t mode)
{
    EntityTemplateData d;
    d.name = "FuzzTemplate";
    d.flags = 0x1;
    for (int i = 0; i < controllers; ++i) {
        ControllerTemplateData c;
        c.typeId = kControllerTemplateTypeId;
        c.attackSetCount = static_cast<uint32_t>(i);
        d.controllers.push_back(c);
    }
    d.defaultPrimaryController = 0;
    d.replicationMode = mode;
    return d;
}

bool WriteEntitySeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "EntityFuzz";
    bool ok = true;
    for (uint32_t version = 12; version <= 17; ++version) {
        ChunkFileWriter w;
        w.Header();
        EntityData d;
        d.version = version;
        d.dataWord = 0x1234;
        d.frame = {1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0, 1};
        WriteEntity(w, d);
        ok = snowseeds::WriteSeed(folder, "entity_v" + std::to_string(version) + ".bin", Seed(kEntity, w)) && ok;
    }
    {
        // Counts that run past the block.
        ChunkFileWriter w;
        w.Header();
        EntityData d;
        d.handlerCount = 0x00FFFFFFu;
        WriteEntity(w, d);
        d.handlerCount = 0;
        d.relationshipCount = 0x00FFFFFFu;
        WriteEntity(w, d);
        ok = snowseeds::WriteSeed(folder, "entity_counts.bin", Seed(kEntity, w)) && ok;
    }
    for (int32_t mode : {0, 3, 5}) {
        ChunkFileWriter w;
        w.Header();
        WriteEntityTemplate(w, Template(2, mode));
        ok = snowseeds::WriteSeed(folder, "template_mode" + std::to_string(mode) + ".bin", Seed(kTemplate, w)) && ok;
    }
    {
        // A template whose timer count runs past its block, then one without controllers.
        ChunkFileWriter w;
        w.Header();
        EntityTemplateData d = Template(1, 0);
        d.timerCountOverride = 0x00FFFFFF;
        WriteEntityTemplate(w, d);
        WriteEntityTemplate(w, Template(0, 1));
        ok = snowseeds::WriteSeed(folder, "template_damaged.bin", Seed(kTemplate, w)) && ok;
    }
    {
        // Templates that keep their relationship tables (keys, categories and tables that do not
        // resolve), with a block for their dynamic instances: one of the shared sequence, one local.
        ChunkFileWriter w;
        w.Header();
        for (int32_t mode : {0, 2}) {
            EntityTemplateData d = Template(1, mode);
            d.flags = 0x4 | 0x10;
            EntityRef key;
            key.type = 172;
            key.high = 0x7E;
            key.low = 1;
            d.timerEnumerations = {key};
            d.relationshipKeys = {key, key};
            d.categories = {{key, 0x10002}};
            d.relationshipTables = {{key, EntityRef{}}, {}, {key}};
            d.blockSize = mode == 0 ? 0x8000 : 64;
            d.attachNode = "Hand";
            d.spawnNode = "Muzzle";
            WriteEntityTemplate(w, d);
        }
        ok = snowseeds::WriteSeed(folder, "template_tables.bin", Seed(kTemplate, w)) && ok;
    }
    {
        // Each list's count run past the block, one template apiece.
        ChunkFileWriter w;
        w.Header();
        for (int64_t EntityTemplateData::*count :
             {&EntityTemplateData::keyCountOverride, &EntityTemplateData::categoryCountOverride,
              &EntityTemplateData::tableCountOverride}) {
            EntityTemplateData d = Template(0, 0);
            d.flags = 0x4;
            d.*count = 0x00FFFFFF;
            WriteEntityTemplate(w, d);
        }
        ok = snowseeds::WriteSeed(folder, "template_counts.bin", Seed(kTemplate, w)) && ok;
    }
    {
        // A controller slot naming a class that is no controller template: the slot is left empty.
        ChunkFileWriter w;
        w.Header();
        EntityTemplateData d = Template(2, 0);
        d.controllers[1].typeId = kForeignTypeId;
        WriteEntityTemplate(w, d);
        ok = snowseeds::WriteSeed(folder, "template_foreign_controller.bin", Seed(kTemplate, w)) && ok;
    }
    {
        // Controller templates of the right version, with attack sets, and of a refused version.
        ChunkFileWriter w;
        w.Header();
        ControllerTemplateBlock(w, 6, 0);
        ControllerTemplateBlock(w, 6, 2);
        ControllerTemplateBlock(w, 5, 0);
        ok = snowseeds::WriteSeed(folder, "controller_templates.bin", Seed(kControllerTemplate, w)) && ok;
    }
    {
        // Mode 3 reads a group, an entity, then a template.
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(1);
        w.U32(0);
        w.EndBlock();
        WriteEntity(w, EntityData{});
        WriteEntityTemplate(w, Template(1, 0));
        ok = snowseeds::WriteSeed(folder, "mixed.bin", Seed(kGroup, w)) && ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Entity, WriteEntitySeeds);
