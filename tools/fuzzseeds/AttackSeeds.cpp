// Seeds of AttackFuzz. File seeds: a mode byte (bit 7 clear) choosing the readers, then the file without
// the header the harness writes, holding up to three blocks in a row: hit spheres, attacks of every
// version, attack sets, custom animations and attacks with and without their object, the partial
// template's base block and partial-body templates, refused versions among them. Stream seeds: a mode
// byte with bit 7 set (bit 0: full update), then attack references, an attack state and the
// partial-body controller's two replication blocks.

#include "core/files/cOutStream.h"
#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/AttackWriter.h"

namespace {

using namespace snowtools;

// The harness's readers, by kind.
enum Kind : uint8_t
{
    kHelper = 0,
    kAttack = 1,
    kSet = 2,
    kCustomAnimation = 3,
    kCustomAttack = 4,
    kPartialBase = 5,
    kPartialBody = 6,
};

// A mode byte whose three reads all take kind: a step of 7 (high nibble 6) from kind.
uint8_t Repeat(Kind kind)
{
    uint8_t mode = 0x60;
    while (mode % 7 != kind) {
        ++mode;
    }
    return mode;
}

std::vector<uint8_t> Seed(uint8_t mode, const ChunkFileWriter& w)
{
    return snowseeds::Prefixed({mode}, w.Data().begin() + 8, w.Data().end());
}

AttackData Attack(uint32_t version, int spheres)
{
    AttackData d;
    d.version = version;
    d.windowStart = 15;
    d.windowEnd = 45;
    for (int i = 0; i < spheres; ++i) {
        d.spheres.push_back({2, i == 0 ? "" : "Hand", 0.1f * static_cast<float>(i + 1), (i & 1) != 0});
    }
    d.surfaceEvents = true;
    return d;
}

// An attack reference in the stream: none, by set and index, or by a key of no object.
void Ref(cOutStream& out, int set, int index)
{
    out.Write(set >= -1 ? 1u : 0u, 1, false);
    if (set < -1) {
        return;
    }
    out.Write(set == -1 ? 1u : 0u, 1, false);
    if (set == -1) {
        out.Write(-1, 16, false); // an empty key
        return;
    }
    out.Write(1u, 1, false);
    out.Write(static_cast<unsigned int>(set), 5, true);
    out.Write(static_cast<unsigned int>(index), 6, true);
}

// A stream seed of attack references alone: the harness reads them, then an attack state.
std::vector<uint8_t> RefSeed()
{
    unsigned char buffer[64] = {};
    cOutStream out(buffer, sizeof(buffer));
    Ref(out, 0, 1);
    Ref(out, -2, 0);
    Ref(out, -1, 0);
    Ref(out, 31, 63);
    Ref(out, 0, 0);
    Ref(out, 0, 1);
    Ref(out, 0, 0);
    Ref(out, -2, 0);
    out.Write(2u, 2, false);
    return snowseeds::Prefixed({0x81}, buffer, buffer + out.GetByteSize());
}

// A stream seed of the partial-body controller's two blocks (the harness also reads the bytes as
// references first): the base block, then the own block with an attack state and a choice from the
// set (or, for a negative set, the running attack's animation).
std::vector<uint8_t> RecordSeed(bool full, bool active, int choiceSet, float weight)
{
    unsigned char record[256] = {};
    cOutStream rec(record, sizeof(record));
    rec.Write(1u, 1, false); // base block present
    rec.Write(active ? 1u : 0u, 1, false);
    rec.Write(0u, 1, false); // start not due; the rig's template has no machine
    rec.Write(1u, 1, false); // own block present
    rec.Write(1u, 1, false); // present
    rec.Write(1u, 1, false); // attack state
    Ref(rec, 0, 1);
    Ref(rec, 0, 0);
    if (full) {
        Ref(rec, -2, 0);
        Ref(rec, 0, 1);
        rec.Write(1u, 2, false);
    }
    rec.Write(1u, 1, false); // current choice
    rec.Write(5u, 3, true);
    rec.Write(40u, 16, true);
    rec.Write(0u, 1, false); // not custom
    rec.Write(choiceSet >= 0 ? 1u : 0u, 1, false);
    if (choiceSet >= 0) {
        rec.Write(static_cast<unsigned int>(choiceSet), 5, true);
        rec.Write(1u, 6, true);
    } else {
        rec.Write(1u, 1, false);
    }
    rec.Write(weight, 1, 10, true);
    if (full) {
        rec.Write(1u, 1, false); // next choice: entry 0 of set 0
        rec.Write(0u, 1, false);
        rec.Write(1u, 1, false);
        rec.Write(0u, 5, true);
        rec.Write(0u, 6, true);
    }
    return snowseeds::Prefixed({static_cast<uint8_t>(0x80 | (full ? 1 : 0))}, record, record + rec.GetByteSize());
}

bool WriteAttackSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "AttackFuzz";
    bool ok = true;
    {
        ChunkFileWriter w;
        w.Header();
        WriteAttackHelper(w, {2, "Bip01 R Hand", 0.3f, true});
        WriteAttackHelper(w, {1, "Old", 0.1f, false});
        WriteAttackHelper(w, {2, "", 0.0f, false});
        ok = snowseeds::WriteSeed(folder, "helpers.bin", Seed(Repeat(kHelper), w)) && ok;
    }
    {
        // Versions 5 and 6, nine spheres (past the eight the state keeps), then a refused version.
        ChunkFileWriter w;
        w.Header();
        WriteAttack(w, Attack(6, 2));
        WriteAttack(w, Attack(5, 9));
        WriteAttack(w, Attack(7, 1));
        ok = snowseeds::WriteSeed(folder, "attacks.bin", Seed(Repeat(kAttack), w)) && ok;
    }
    {
        ChunkFileWriter w;
        w.Header();
        WriteAttackSet(w, {Attack(6, 1), Attack(5, 3)});
        WriteAttackSet(w, {}, 2);
        WriteAttackSet(w, {Attack(6, 0)}, 1, 3);
        ok = snowseeds::WriteSeed(folder, "sets.bin", Seed(Repeat(kSet), w)) && ok;
    }
    {
        ChunkFileWriter w;
        w.Header();
        WriteCustomObject(w, "Wave", kAnimationConfigTypeId, [](ChunkFileWriter& x) { WriteAnimationConfig(x, {}); });
        WriteCustomObject(w, "", -1, {});
        WriteCustomObject(w, "Other", kAttackTypeId, [](ChunkFileWriter& x) { WriteAttack(x, Attack(6, 1)); });
        ok = snowseeds::WriteSeed(folder, "custom_animations.bin", Seed(Repeat(kCustomAnimation), w)) && ok;
    }
    {
        ChunkFileWriter w;
        w.Header();
        WriteCustomObject(w, "Jab", kAttackTypeId, [](ChunkFileWriter& x) { WriteAttack(x, Attack(6, 2)); });
        WriteCustomObject(w, "Empty", -1, {});
        WriteCustomObject(
            w, "Old", kAttackTypeId, [](ChunkFileWriter& x) { WriteAttack(x, Attack(5, 1)); }, 2);
        ok = snowseeds::WriteSeed(folder, "custom_attacks.bin", Seed(Repeat(kCustomAttack), w)) && ok;
    }
    {
        ChunkFileWriter w;
        w.Header();
        WritePartialTemplateBase(w, 0x10003);
        WritePartialTemplateBase(w, 0, 1);
        WritePartialTemplateBase(w, 0xFFFFFFFFu);
        ok = snowseeds::WriteSeed(folder, "partial_base.bin", Seed(Repeat(kPartialBase), w)) && ok;
    }
    {
        ChunkFileWriter w;
        w.Header();
        PartialBodyTemplateData body;
        body.animationSets = {AnimationConfigData{}, AnimationConfigData{}};
        body.slot = 1;
        body.attacks = {Attack(6, 1)};
        WritePartialBodyTemplate(w, body);
        PartialBodyTemplateData negative;
        negative.slot = -1;
        WritePartialBodyTemplate(w, negative);
        PartialBodyTemplateData old;
        old.version = 2;
        WritePartialBodyTemplate(w, old);
        ok = snowseeds::WriteSeed(folder, "partial_body.bin", Seed(Repeat(kPartialBody), w)) && ok;
    }
    ok = snowseeds::WriteSeed(folder, "stream_refs.bin", RefSeed()) && ok;
    ok = snowseeds::WriteSeed(folder, "stream_update.bin", RecordSeed(false, true, 0, 0.5f)) && ok;
    ok = snowseeds::WriteSeed(folder, "stream_full.bin", RecordSeed(true, true, 0, 1.0f)) && ok;
    ok = snowseeds::WriteSeed(folder, "stream_attack_choice.bin", RecordSeed(true, true, -1, 0.25f)) && ok;
    ok = snowseeds::WriteSeed(folder, "stream_inactive.bin", RecordSeed(true, false, 7, 0.0f)) && ok;
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Attack, WriteAttackSeeds);
