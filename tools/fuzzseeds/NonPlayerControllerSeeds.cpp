// Seeds of NonPlayerControllerFuzz: flying movement records written with the engine's stream writer
// (a mode byte with bit 7 set, bit 0 the force flag, then the record's bytes), and the four concrete
// kinds' template and controller blocks of every accepted and a refused version (a mode byte choosing
// the readers, then the file without the header the harness writes).

#include "core/files/cOutStream.h"
#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/EntityWriter.h"
#include "tools/testsupport/PhysicsWriter.h"

#include <string>

namespace {

using namespace snowtools;

// The harness's readers: templates 0-3, controllers 4-7, in the order simple, stationary, non-player
// biped, non-player flyer. Mode m reads kinds m, m + s, m + 2s (mod 8) with s = 1 + (m >> 4).
constexpr uint8_t kSimpleTemplate = 0;
constexpr uint8_t kStationaryTemplate = 1;
constexpr uint8_t kBipedTemplate = 2;
constexpr uint8_t kFlyerTemplate = 3;
constexpr uint8_t kSimpleController = 4;
constexpr uint8_t kFlyerController = 7;

struct tRecord
{
    float position[3];
    float hpr[3];
    float scale;
    float travel[2];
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
    return snowseeds::Prefixed({mode}, buffer, buffer + (out.GetPosition() + 7) / 8);
}

std::vector<uint8_t> Blocks(uint8_t mode, const ChunkFileWriter& w)
{
    return snowseeds::Prefixed({mode}, w.Data().begin() + 8, w.Data().end());
}

std::vector<uint8_t> Word(uint32_t v)
{
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

// One template element of typeId with the given kinds' blocks.
void Template(ChunkFileWriter& w, int32_t typeId, std::vector<ControllerKindBlock> kinds)
{
    ControllerTemplateData d;
    d.typeId = typeId;
    d.kinds = std::move(kinds);
    WriteControllerTemplate(w, d);
}

// A controller block: each level's version, outermost first, around the name block.
void Controller(ChunkFileWriter& w, const std::vector<uint32_t>& versions)
{
    for (uint32_t v : versions) {
        w.BeginBlock(v);
    }
    WritePhysicsNameBlock(w, "Mover");
    for (std::size_t i = 0; i < versions.size(); ++i) {
        w.EndBlock();
    }
}

bool WriteNonPlayerControllerSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "NonPlayerControllerFuzz";
    bool ok = true;

    // Records: a small gap and a large one, a forced turn, a scale target of 0 without travel angles,
    // one that wraps to 0 as written, both ends of the position range, and a record cut short.
    const struct
    {
        const char* name;
        uint8_t mode;
        tRecord record;
    } records[] = {
        {"near.bin", 0x80, {{0.0005f, 0.0f, 0.0f}, {10, 0, 0}, 1.0f, {90, 0}}},
        {"far.bin", 0x80, {{5.0f, -4000.0f, 12.5f}, {-180, 89.75f, 45}, 0.5f, {-180, 90}}},
        {"forced.bin", 0x81, {{1.0f, 2.0f, 3.0f}, {45, -30, 10}, 2.0f, {30, -10}}},
        {"no_scale.bin", 0x80, {{0.0f, 0.0f, 0.0f}, {0, 0, 0}, 0.0f, {0, 0}}},
        {"scale_wraps.bin", 0x81, {{-8192.0f, 8191.0f, 0.0f}, {255.75f, -256, 0}, 8.0f, {0, 0}}},
        {"top_of_range.bin", 0x80, {{-32.0f, 8191.99951171875f, 0.015625f}, {0, 0, 0}, 3.99f, {0, 0}}},
        // One step above the bottom, which single precision writes back as the bottom.
        {"bottom_of_range.bin", 0x81, {{-8191.99951171875f, -0.00048828125f, 0.0f}, {0, 0, 0}, 1.0f, {0, 0}}},
    };
    for (const auto& r : records) {
        ok = snowseeds::WriteSeed(folder, r.name, Record(r.mode, r.record)) && ok;
    }
    std::vector<uint8_t> cut = Record(0x80, {{1.0f, 1.0f, 1.0f}, {1, 2, 3}, 0.5f, {30, 0}});
    cut.resize(cut.size() / 2);
    ok = snowseeds::WriteSeed(folder, "cut.bin", cut) && ok;

    // Templates of each kind, accepted then refused.
    const std::vector<uint8_t> word = Word(0x12345678u);
    {
        ChunkFileWriter w;
        w.Header();
        Template(w, 243, {{1, {}}});
        Template(w, 258, {{1, {}}});
        Template(w, 256, {{2, word}, {2, {1}}, {2, {}}});
        ok = snowseeds::WriteSeed(folder, "templates.bin", Blocks(kSimpleTemplate, w)) && ok;
    }
    {
        ChunkFileWriter w;
        w.Header();
        Template(w, 258, {{2, {}}});
        Template(w, 256, {{1, word}, {2, {1}}, {2, {}}});
        Template(w, 430, {{2, word}, {1, {}}, {2, {}}});
        ok = snowseeds::WriteSeed(folder, "templates_refused_first.bin", Blocks(kStationaryTemplate, w)) && ok;
    }
    {
        // The biped block of version 1 inside the non-player biped's, a refused flying level, a simple
        // controller.
        ChunkFileWriter w;
        w.Header();
        Template(w, 256, {{2, word}, {1, {}}, {2, {}}});
        Template(w, 430, {{2, word}, {2, {}}, {2, {}}});
        Controller(w, {1, 1});
        ok = snowseeds::WriteSeed(folder, "biped_and_flyers.bin", Blocks(kBipedTemplate, w)) && ok;
    }
    {
        ChunkFileWriter w;
        w.Header();
        Template(w, 430, {{2, word}, {1, {}}, {2, {}}});
        Template(w, 430, {{2, word}, {1, {}}, {1, {}}});
        ok = snowseeds::WriteSeed(folder, "flyer_template.bin",
                                  Blocks(static_cast<uint8_t>(kFlyerTemplate | 0x70), w)) &&
             ok;
    }
    {
        // Controller blocks: simple, stationary and biped, each accepted.
        ChunkFileWriter w;
        w.Header();
        Controller(w, {1, 1});
        Controller(w, {1, 1});
        Controller(w, {1, 1, 1, 1});
        ok = snowseeds::WriteSeed(folder, "controllers.bin", Blocks(kSimpleController, w)) && ok;
    }
    {
        // Flyer controller blocks: accepted, then refused at the flying level and at the base.
        ChunkFileWriter w;
        w.Header();
        Controller(w, {1, 1, 1, 1});
        Controller(w, {1, 2, 1, 1});
        Controller(w, {1, 1, 1, 2});
        ok = snowseeds::WriteSeed(folder, "flyer_controllers.bin",
                                  Blocks(static_cast<uint8_t>(kFlyerController | 0x70), w)) &&
             ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(NonPlayerController, WriteNonPlayerControllerSeeds);
