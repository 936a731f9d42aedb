// Seeds of RigidBodyControllerFuzz: rigid-body movement records written with the engine's stream writer (a mode
// byte with bit 7 set, bit 0 the exact form, then the record's bytes), and projectile and rigid-body template and
// controller blocks of every accepted and a refused version (a mode byte, then the file without the header the
// harness writes).

#include "core/files/cOutStream.h"
#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/EntityWriter.h"
#include "tools/testsupport/PhysicsWriter.h"

#include <cstring>
#include <limits>

namespace {

using namespace snowtools;

constexpr int32_t kProjectileTemplateTypeId = 241;
constexpr int32_t kRigidBodyTemplateTypeId = 322;

struct tBody
{
    bool present;
    float position[3];
    float basis[9];
    float linear[3];
    float angular[3];
    bool asleep;
};

void Exact(cOutStream& out, const float* v)
{
    unsigned char bytes[12];
    for (int i = 0; i < 3; ++i) {
        uint32_t word = 0;
        std::memcpy(&word, &v[i], sizeof(word));
        for (int b = 0; b < 4; ++b) {
            bytes[i * 4 + b] = static_cast<unsigned char>(word >> (24 - 8 * b));
        }
    }
    out.WriteRaw(sizeof(bytes), bytes);
}

void Vector(cOutStream& out, const float* v, bool exact, int intBits, int fracBits)
{
    if (exact) {
        Exact(out, v);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        out.Write(v[i], intBits, fracBits, false);
    }
}

void Frame(cOutStream& out, const float* position, const float* basis, bool exact)
{
    Vector(out, position, exact, 14, 11);
    for (int row = 0; row < 3; ++row) {
        Vector(out, basis + row * 3, exact, 9, 2);
    }
}

constexpr float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// A record of the entity at position with bodies; count, when not -1, overrides the number announced.
std::vector<uint8_t> Record(bool exact, const float* position, const std::vector<tBody>& bodies, int count = -1)
{
    std::vector<unsigned char> buffer(8192);
    cOutStream out(buffer.data(), static_cast<int>(buffer.size()));
    out.Write(1u, 1, false);
    Frame(out, position, kIdentity, exact);
    out.Write(static_cast<unsigned int>(count >= 0 ? count : static_cast<int>(bodies.size())), 8, true);
    for (const tBody& b : bodies) {
        out.Write(b.present ? 1u : 0u, 1, false);
        if (!b.present) {
            continue;
        }
        Frame(out, b.position, b.basis, exact);
        Vector(out, b.linear, exact, 12, 10);
        Vector(out, b.angular, exact, 12, 10);
        out.Write(b.asleep ? 1u : 0u, 1, false);
    }
    return snowseeds::Prefixed({static_cast<uint8_t>(exact ? 0x81 : 0x80)}, buffer.begin(),
                               buffer.begin() + (out.GetPosition() + 7) / 8);
}

tBody Body(float x, bool asleep)
{
    tBody b{true, {x, 1.0f, 2.0f}, {}, {0.5f, 0.0f, -3.0f}, {0.0f, 0.25f, 0.0f}, asleep};
    std::memcpy(b.basis, kIdentity, sizeof(b.basis));
    b.basis[1] = 0.3f;
    return b;
}

std::vector<uint8_t> Blocks(uint8_t mode, const ChunkFileWriter& w)
{
    return snowseeds::Prefixed({mode}, w.Data().begin() + 8, w.Data().end());
}

// The projectile's own fields after the base block.
std::vector<uint8_t> ProjectileFields(uint32_t version, float gravityScale)
{
    std::vector<uint8_t> bytes;
    auto word = [&bytes](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<uint8_t>(v >> shift));
        }
    };
    auto real = [&word](float f) {
        uint32_t v = 0;
        std::memcpy(&v, &f, sizeof(v));
        word(v);
    };
    word(0xFFFFFFFFu);
    word(0x1005u);
    real(gravityScale);
    real(0.5f);
    real(1.0f);
    real(2.0f);
    real(0.25f);
    if (version >= 11) {
        bytes.push_back(1);
    }
    return bytes;
}

bool WriteRigidBodyControllerSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "RigidBodyControllerFuzz";
    bool ok = true;
    const float at[3] = {3.0f, -4.0f, 5.5f};
    for (const bool exact : {false, true}) {
        const std::string form = exact ? "exact" : "compact";
        ok = snowseeds::WriteSeed(folder, form + "_none.bin", Record(exact, at, {})) && ok;
        ok = snowseeds::WriteSeed(folder, form + "_one.bin", Record(exact, at, {Body(1.0f, false)})) && ok;
        ok = snowseeds::WriteSeed(folder, form + "_asleep.bin", Record(exact, at, {Body(1.0f, true)})) && ok;
        // More bodies than the harness has, one of them absent.
        tBody absent = Body(0.0f, false);
        absent.present = false;
        ok = snowseeds::WriteSeed(folder, form + "_surplus.bin",
                                  Record(exact, at, {Body(1.0f, false), absent, Body(2.0f, true)})) &&
             ok;
        // A count the record does not hold.
        ok = snowseeds::WriteSeed(folder, form + "_short.bin", Record(exact, at, {Body(1.0f, false)}, 255)) && ok;
    }
    {
        // Exact floats that are not numbers: the entity's frame, a body's velocity.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        const float bad[3] = {nan, 0.0f, inf};
        tBody b = Body(1.0f, false);
        b.linear[0] = inf;
        b.basis[4] = nan;
        ok = snowseeds::WriteSeed(folder, "exact_not_finite.bin", Record(true, bad, {b, Body(2.0f, false)})) && ok;
    }
    {
        std::vector<uint8_t> cut = Record(false, at, {Body(1.0f, false)});
        cut.resize(cut.size() / 2);
        ok = snowseeds::WriteSeed(folder, "cut.bin", cut) && ok;
        ok = snowseeds::WriteSeed(folder, "no_physics.bin", {0x80, 0x00}) && ok;
    }

    {
        // Projectile templates of every version, with a refused one between.
        ChunkFileWriter w;
        w.Header();
        for (const uint32_t version : {10u, 11u, 12u, 9u}) {
            ControllerTemplateData d;
            d.typeId = kProjectileTemplateTypeId;
            d.kinds = {{version, ProjectileFields(version, 1.0f)}};
            WriteControllerTemplate(w, d);
        }
        // Mode 0x30 reads every block as a projectile template (a stride of four over four kinds).
        ok = snowseeds::WriteSeed(folder, "projectile_templates.bin", Blocks(0x30, w)) && ok;
    }
    {
        ChunkFileWriter w;
        w.Header();
        ControllerTemplateData d;
        d.typeId = kProjectileTemplateTypeId;
        d.kinds = {{12, ProjectileFields(12, std::numeric_limits<float>::infinity())}};
        WriteControllerTemplate(w, d);
        ControllerTemplateData cut;
        cut.typeId = kProjectileTemplateTypeId;
        cut.kinds = {{11, {0x00, 0x00}}};
        WriteControllerTemplate(w, cut);
        ok = snowseeds::WriteSeed(folder, "projectile_extremes.bin", Blocks(0x30, w)) && ok;
    }
    {
        // Rigid-body templates: version 1, then a refused version 2.
        ChunkFileWriter w;
        w.Header();
        for (const uint32_t version : {1u, 2u, 1u}) {
            ControllerTemplateData d;
            d.typeId = kRigidBodyTemplateTypeId;
            d.kinds = {{version, {}}};
            WriteControllerTemplate(w, d);
        }
        ok = snowseeds::WriteSeed(folder, "rigid_templates.bin", Blocks(0x31, w)) && ok;
    }
    {
        // Controller blocks of each kind: accepted, then refused at the base.
        for (const uint8_t mode : {0x32, 0x33}) {
            ChunkFileWriter w;
            w.Header();
            for (const uint32_t base : {1u, 2u}) {
                w.BeginBlock(1);
                w.BeginBlock(base);
                WritePhysicsNameBlock(w, "Body");
                w.EndBlock();
                w.EndBlock();
            }
            ok = snowseeds::WriteSeed(folder, mode == 0x32 ? "projectile_controllers.bin" : "rigid_controllers.bin",
                                      Blocks(mode, w)) &&
                 ok;
        }
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(RigidBodyController, WriteRigidBodyControllerSeeds);
