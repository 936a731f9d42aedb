// Seeds of SubGeomControllerFuzz. Data files (first byte's top bit clear): every configuration kind and
// the look-at template at their own and at refused versions, a curve configuration with an ignore list,
// and damaged blocks. Bit streams (top bit set): the harness entity's records, fade, scale, target and
// look-at, in its order, for a network update (forced or not) and a save capture, with every target mode
// and peer node indices the models do not have.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/SubGeomWriter.h"

#include "core/files/cOutStream.h"
#include "core/objects/cObjectKey.h"

#include <cstdint>
#include <filesystem>
#include <vector>

namespace {

using namespace snowtools;

// The harness's readers, by the kind the mode byte chooses (mode 0 reads kinds 0, 1, 2 in a row).
enum Kind : uint8_t
{
    kBase = 0,
    kDynamicModel = 1,
    kParticleSystem = 2,
    kTrail = 3,
    kShadow = 4,
    kCurve = 5,
    kLookAt = 6,
};

std::vector<uint8_t> FileSeed(uint8_t mode, const ChunkFileWriter& w)
{
    return snowseeds::Prefixed({mode}, w.Data().begin() + 8, w.Data().end());
}

// A file of one block of kind (the harness reads it first with mode = kind).
template <class Write> std::vector<uint8_t> One(uint8_t kind, Write write)
{
    ChunkFileWriter w;
    w.Header();
    write(w);
    return FileSeed(kind, w);
}

GeomConfigData Base(uint32_t version = 2)
{
    GeomConfigData d;
    d.version = version;
    d.node = "Hand";
    d.startTime = 30;
    d.offset[2] = 1.5f;
    d.hpr[0] = 45.0f;
    d.hasController = true;
    return d;
}

// The records of the harness entity: fade blocks, the model's scale, the targets and the look-at.
struct Records
{
    float step = 0.0f;
    float value = 1.0f;
    bool scaled = true;
    float scale = 2.0f;
    unsigned int mode = 0; // the targets' mode
    int node = 1;
    unsigned int lookMode = 0;
    float heading = 90.0f;
    float pitch = -15.0f;
};

std::vector<uint8_t> StreamSeed(uint8_t how, const Records& r)
{
    unsigned char buffer[256] = {};
    cOutStream out(buffer, sizeof(buffer));
    auto fade = [&] {
        out.Write(1u, 1, false);
        out.Write(r.step, 2, 10, true);
        out.Write(r.value, 2, 10, true);
    };
    auto target = [&] {
        out.Write(1u, 1, false);
        out.Write(r.mode, 2, true);
        if (r.mode == 0) {
            out.Write(r.node, 8, true);
            cObjectKey().Write(out);
        } else if (r.mode == 1) {
            cObjectKey().Write(out);
        }
    };
    // The second model: fade, then scale.
    fade();
    out.Write(1u, 1, false);
    out.Write(r.scaled ? 1u : 0u, 1, false);
    if (r.scaled) {
        out.Write(0xE0u, 8, true);
        out.Write(r.scale, 11, 10, true);
    }
    // The particle system, the trail, the shadow and the curve.
    fade();
    target();
    fade();
    fade();
    fade();
    target();
    // The look-at: its activation bits, then its own block.
    out.Write(1u, 1, false);
    out.Write(1u, 1, false);
    out.Write(0u, 1, false);
    out.Write(1u, 1, false);
    out.Write(1u, 1, false);
    out.Write(r.lookMode, 2, true);
    if (r.lookMode == 1) {
        out.Write(r.node, 8, true);
        cObjectKey().Write(out);
    } else if (r.lookMode == 2) {
        cObjectKey().Write(out);
    } else if (r.lookMode == 3) {
        out.Write(r.node, 8, true);
    } else {
        out.Write(r.heading, 9, 2, true);
        out.Write(r.pitch, 8, 2, true);
    }
    return snowseeds::Prefixed({static_cast<uint8_t>(0x80 | how)}, buffer, buffer + out.GetByteSize());
}

bool WriteSubGeomControllerSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "SubGeomControllerFuzz";
    bool ok = true;

    // Every configuration kind at its own version and at refused ones.
    for (uint32_t version : {1u, 2u, 3u}) {
        ok = snowseeds::WriteSeed(folder, "base_v" + std::to_string(version) + ".bin",
                                  One(kBase, [&](ChunkFileWriter& w) { WriteGeomConfigBlock(w, Base(version)); })) &&
             ok;
    }
    const char* names[] = {"", "model", "particles", "trail", "shadow"};
    for (uint8_t kind = kDynamicModel; kind <= kShadow; ++kind) {
        for (uint32_t version : {1u, 2u}) {
            ok = snowseeds::WriteSeed(
                     folder, std::string(names[kind]) + "_v" + std::to_string(version) + ".bin",
                     One(kind, [&](ChunkFileWriter& w) { WriteSubGeomConfigBlock(w, Base(), version); })) &&
                 ok;
        }
    }
    // Three kinds in a row: mode 0 reads base, model and particle blocks.
    {
        ChunkFileWriter w;
        w.Header();
        WriteGeomConfigBlock(w, Base());
        WriteSubGeomConfigBlock(w, Base());
        WriteSubGeomConfigBlock(w, Base(1));
        ok = snowseeds::WriteSeed(folder, "three_in_a_row.bin", FileSeed(0, w)) && ok;
    }
    for (uint32_t version : {3u, 4u, 5u}) {
        GeomCurveConfigData d;
        d.version = version;
        d.base = Base();
        d.collide = true;
        d.stepsPerSegment = 4;
        d.runSurfaceEvent = true;
        d.entry = 2;
        d.ignore.resize(3);
        d.ignore[1].primary = 21;
        d.ignore[2].primary = 1;
        d.ignore[2].relationship1 = 1;
        ok = snowseeds::WriteSeed(folder, "curve_v" + std::to_string(version) + ".bin",
                                  One(kCurve, [&](ChunkFileWriter& w) { WriteGeomCurveConfigBlock(w, d); })) &&
             ok;
        if (version == 4) {
            d.ignoreCountOverride = 0x7FFFFFFF;
            ok = snowseeds::WriteSeed(folder, "curve_ignore_count.bin",
                                      One(kCurve, [&](ChunkFileWriter& w) { WriteGeomCurveConfigBlock(w, d); })) &&
                 ok;
        }
    }
    for (uint32_t version : {1u, 2u}) {
        for (int8_t index : {int8_t(0), int8_t(-1), int8_t(100)}) {
            LookAtTemplateData d;
            d.version = version;
            d.index = index;
            d.categoryEntry = 1;
            ok = snowseeds::WriteSeed(folder,
                                      "lookat_v" + std::to_string(version) + "_i" + std::to_string(index) + ".bin",
                                      One(kLookAt, [&](ChunkFileWriter& w) { WriteLookAtTemplateBlock(w, d); })) &&
                 ok;
        }
    }
    // A curve block cut before its ignore list.
    {
        ChunkFileWriter w;
        w.Header();
        w.BeginBlock(4);
        WriteGeomConfigBlock(w, Base());
        w.Bool(true);
        w.S32(2);
        w.EndBlock();
        ok = snowseeds::WriteSeed(folder, "curve_cut.bin", FileSeed(kCurve, w)) && ok;
    }

    // Streams: save (bit 0), network forced (bit 1) and network.
    const char* ways[] = {"update", "save", "update_forced"};
    for (uint8_t how = 0; how < 3; ++how) {
        const std::string way = ways[how];
        Records plain;
        ok = snowseeds::WriteSeed(folder, way + "_angles.bin", StreamSeed(how, plain)) && ok;
        Records fading;
        fading.step = -0.25f;
        fading.value = 0.0f;
        fading.scaled = false;
        fading.mode = 1;
        fading.lookMode = 2;
        ok = snowseeds::WriteSeed(folder, way + "_fading.bin", StreamSeed(how, fading)) && ok;
        Records far;
        far.step = 0.0007f;
        far.scale = 0.0f;
        far.node = 100;
        far.lookMode = 3;
        ok = snowseeds::WriteSeed(folder, way + "_far_nodes.bin", StreamSeed(how, far)) && ok;
        Records entity;
        entity.node = -3;
        entity.lookMode = 1;
        ok = snowseeds::WriteSeed(folder, way + "_entity.bin", StreamSeed(how, entity)) && ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(SubGeomController, WriteSubGeomControllerSeeds);
