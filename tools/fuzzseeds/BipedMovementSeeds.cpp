// Seeds of BipedMovementFuzz: movement records written with the engine's stream writer (a mode byte
// with bit 7 set, bit 0 the force flag, then the record's bytes), and player biped template and
// controller blocks of every accepted and a refused version (a mode byte, then the file without the
// header the harness writes).

#include "core/files/cOutStream.h"
#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/EntityWriter.h"
#include "tools/testsupport/PhysicsWriter.h"

namespace {

using namespace snowtools;

struct tRecord
{
    float position[3];
    float hpr[3];
    float scale;
    float travel[2];
    bool biped;
    bool wallWalk;
    int shape;
    unsigned int mask;
    float up[2];
};

std::vector<uint8_t> Record(uint8_t mode, const tRecord& r)
{
    unsigned char buffer[64] = {};
    cOutStream out(buffer, sizeof(buffer));
    for (float v : r.position) {
        out.Write(v, 14, 11, false);
    }
    for (float v : r.hpr) {
        out.Write(v, 9, 2, true);
    }
    out.Write(r.scale, 3, 8, true);
    if (r.scale != 0.0f) {
        out.Write(r.travel[0], 9, 2, true);
        out.Write(r.travel[1], 9, 2, true);
    }
    out.Write(r.biped ? 1u : 0u, 1, false);
    if (r.biped) {
        out.Write(r.wallWalk ? 1u : 0u, 1, false);
        out.Write(r.shape, 4, true);
        out.Write(r.mask, 32, true);
        out.Write(r.up[0], 9, 2, true);
        out.Write(r.up[1], 9, 2, true);
    }
    return snowseeds::Prefixed({mode}, buffer, buffer + (out.GetPosition() + 7) / 8);
}

std::vector<uint8_t> Blocks(uint8_t mode, const ChunkFileWriter& w)
{
    return snowseeds::Prefixed({mode}, w.Data().begin() + 8, w.Data().end());
}

bool WriteBipedMovementSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "BipedMovementFuzz";
    bool ok = true;
    // A small error closed over three moves, a large one snapped, a forced read, the biped's fields at
    // their limits, a scale target of 0 without travel angles, and a record cut short.
    ok = snowseeds::WriteSeed(
             folder, "small_error.bin",
             Record(0x80, {{0.5f, 0.0f, 0.0f}, {10, 0, 0}, 1.0f, {90, 0}, false, false, 0, 0, {0, 0}})) &&
         ok;
    ok = snowseeds::WriteSeed(folder, "far_biped.bin",
                              Record(0x80, {{8191.0f, -8192.0f, 3.0f},
                                            {255.75f, -256, 45},
                                            3.99f,
                                            {-180, 90},
                                            true,
                                            true,
                                            7,
                                            0xFFFFFFFFu,
                                            {0, -90}})) &&
         ok;
    ok = snowseeds::WriteSeed(
             folder, "forced.bin",
             Record(0x81, {{0.0f, 0.0f, 0.0f}, {45, 0, 0}, 0.0f, {0, 0}, true, false, -8, 1, {180, 0}})) &&
         ok;
    // The last step below the top of the position field, which the stream's single-precision rounding writes back
    // as the field's bottom.
    ok = snowseeds::WriteSeed(
             folder, "top_of_range.bin",
             Record(0x80,
                    {{-32.0f, 8191.99951171875f, 0.015625f}, {0, 0, 0}, 1.0f, {0, 0}, false, false, 0, 0, {0, 0}})) &&
         ok;
    std::vector<uint8_t> cut = Record(0x80, {{1.0f, 1.0f, 1.0f}, {1, 2, 3}, 0.5f, {30, 0}, true, true, 1, 6, {0, 90}});
    cut.resize(cut.size() / 2);
    ok = snowseeds::WriteSeed(folder, "cut.bin", cut) && ok;

    {
        // Templates: own orientation on, version 1 without the byte, a refused biped version.
        ChunkFileWriter w;
        w.Header();
        ControllerTemplateData d;
        d.typeId = kPCBipedControllerTemplateTypeId;
        d.kinds = PCBipedKinds(true);
        WriteControllerTemplate(w, d);
        d.kinds = {{1, {}}, {1, {}}, {2, {}}};
        WriteControllerTemplate(w, d);
        d.kinds = {{1, {}}, {3, {1}}, {2, {}}};
        WriteControllerTemplate(w, d);
        ok = snowseeds::WriteSeed(folder, "templates.bin", Blocks(0x10, w)) && ok;
    }
    {
        // Animation-set slots naming a game and then a map: classes that take over shared state when
        // made, so a set slot must never make them.
        ChunkFileWriter w;
        w.Header();
        ControllerTemplateData d;
        d.typeId = kPCBipedControllerTemplateTypeId;
        d.kinds = PCBipedKinds(false);
        d.animationSets = [](ChunkFileWriter& sets) {
            sets.U32(2);
            for (const int32_t id : {100, 101}) {
                sets.S32(id);
                sets.BeginBlock(1);
                sets.EndBlock();
            }
        };
        WriteControllerTemplate(w, d);
        ok = snowseeds::WriteSeed(folder, "foreign_sets.bin", Blocks(0x10, w)) && ok;
    }
    {
        // A controller block of each level, then one refused at the base.
        ChunkFileWriter w;
        w.Header();
        for (const uint32_t base : {1u, 2u}) {
            for (int i = 0; i < 3; ++i) {
                w.BeginBlock(1);
            }
            w.BeginBlock(base);
            WritePhysicsNameBlock(w, "Walker");
            for (int i = 0; i < 4; ++i) {
                w.EndBlock();
            }
        }
        ok = snowseeds::WriteSeed(folder, "controllers.bin", Blocks(0x11, w)) && ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(BipedMovement, WriteBipedMovementSeeds);
