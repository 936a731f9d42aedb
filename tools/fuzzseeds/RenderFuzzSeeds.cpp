// Seeds of the renderer's fuzz targets, written with the chunked-format writer. The layouts follow the readers
// of the materials, material sets, skins, textures and generators, and the classes fuzz/MaterialFileFuzz.cpp
// registers.

#include "tools/fuzzseeds/RenderFuzzSeeds.h"
#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/fuzzseeds/ObjectFileSeeds.h"

#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// The GUID of the object the harness loads, and of one the disc does not hold.
constexpr uint32_t kObjectHigh = 0xF0220000u;
// Both GUIDs share kObjectHigh and differ only in this low half, which is the part callers pass to
// Ref.
constexpr uint32_t kObjectLow = 1;
constexpr uint32_t kMissingLow = 2;

// The name goes into the inner block and the 16-bit zero into the outer one, so the order of the
// EndBlock calls matters.
void ObjectPart(ChunkFileWriter& w, const char* name)
{
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
}

// A reference record; load asks for the object to be loaded.
void Ref(ChunkFileWriter& w, int16_t typeId, uint32_t low, bool load = true)
{
    w.S16(typeId);
    w.S16(1);
    // A negative type id means no object: the record ends after four bytes, and low and load are
    // ignored.
    if (typeId < 0) {
        return;
    }
    w.Guid(kObjectHigh, low);
    w.U32(0);
    w.Name("Seed");
    // Passing load as false changes only this last value; the GUID and name are still written.
    w.Bool(load);
}

// Opens and closes its own block, so a caller adds the fields of its own class after this returns.
void Texture(ChunkFileWriter& w, const char* name, int16_t width, int16_t height)
{
    w.BeginBlock(2);
    ObjectPart(w, name);
    w.U8(1);
    w.U8(1);
    w.U8(1);
    w.S16(width);
    w.S16(height);
    w.EndBlock();
}

// Wraps a texture of size 0 by 0 and a reference to its target in one block. Callers open their
// class's block first and write their remaining fields after this call.
void VirtualTexture(ChunkFileWriter& w, const char* name, int16_t targetType, uint32_t target)
{
    w.BeginBlock(1);
    Texture(w, name, 0, 0);
    Ref(w, targetType, target);
    w.EndBlock();
}

void Wave(ChunkFileWriter& w, uint32_t type, float base, float amplitude, float phase, float frequency)
{
    w.U32(type);
    w.F32(base);
    w.F32(amplitude);
    w.F32(phase);
    w.F32(frequency);
}

// Only the first of the six leading bytes varies. No count is written for the waves, so a reader
// has to expect exactly five.
void Generator(ChunkFileWriter& w, uint8_t mode)
{
    w.BeginBlock(2);
    // The casts give the list a single element type; with plain integer literals beside mode the
    // braced list would not compile.
    for (const uint8_t b : {mode, uint8_t(4), uint8_t(2), uint8_t(1), uint8_t(6), uint8_t(8)}) {
        w.U8(b);
    }
    Wave(w, 5, 1.0f, 0.5f, 0.0f, 0.25f);
    Wave(w, 1, 0.0f, 1.0f, 0.0f, 1.0f);
    Wave(w, 2, 0.0f, 0.1f, 0.5f, 2.0f);
    Wave(w, 3, 0.0f, 0.2f, 0.0f, 1.0f);
    Wave(w, 7, 0.0f, 1.0f, 0.0f, 0.125f);
    w.EndBlock();
}

// A seed: the mode byte, then the file without its magic and format version.
bool Save(const std::filesystem::path& folder, const std::string& name, uint8_t mode, ChunkFileWriter& w)
{
    return snowseeds::WriteSeed(folder, name, snowseeds::ObjectFileSeed(mode, w));
}

bool MaterialFileSeeds(const std::filesystem::path& folder)
{
    bool ok = true;
    {
        // The harness's material kind: the geometry block (one override naming the material itself, one extra
        // pass naming a missing one), then a generator.
        ChunkFileWriter w = snowseeds::BeginObjectFile("Rock");
        w.BeginBlock(1);
        w.BeginBlock(7);
        w.BeginBlock(1);
        ObjectPart(w, "Rock");
        w.S32(2);
        // Ends the innermost block, so the bytes and the two reference lists below belong to the
        // version 7 block, and the generator to the outermost one.
        w.EndBlock();
        w.U8(2);
        w.U8(0x21);
        w.U8(0x09);
        w.U8(1);
        // Each list of references starts with its own count, which must match the number of Ref
        // calls after it.
        w.U32(1);
        Ref(w, 739, kObjectLow);
        w.U32(1);
        Ref(w, 739, kMissingLow);
        w.EndBlock();
        w.S32(71);
        Generator(w, 0);
        w.EndBlock();
        ok = Save(folder, "material.bin", 0, w) && ok;
    }
    {
        ChunkFileWriter w = snowseeds::BeginObjectFile("Models");
        w.BeginBlock(1);
        w.BeginBlock(1);
        w.BeginBlock(1);
        ObjectPart(w, "Models");
        // The three entries cover a missing object, the GUID of the loaded object itself and a
        // null reference, which still counts as an entry though it takes only four bytes.
        w.U32(3);
        Ref(w, 739, kMissingLow);
        Ref(w, 37, kObjectLow);
        Ref(w, -1, 0);
        w.EndBlock();
        w.EndBlock();
        w.EndBlock();
        ok = Save(folder, "modelset.bin", 1, w) && ok;
    }
    {
        ChunkFileWriter w = snowseeds::BeginObjectFile("Sprites");
        w.BeginBlock(1);
        w.BeginBlock(1);
        ObjectPart(w, "Sprites");
        w.U32(1);
        // The only reference here written with load false, so a missing object is named without
        // asking for it to be loaded.
        Ref(w, 739, kMissingLow, false);
        w.EndBlock();
        w.EndBlock();
        ok = Save(folder, "spriteset.bin", 2, w) && ok;
    }
    {
        ChunkFileWriter w = snowseeds::BeginObjectFile("Skin");
        w.BeginBlock(1);
        ObjectPart(w, "Skin");
        // Two lists follow one another, the first with two entries and the second with one, each
        // behind its own count.
        w.U32(2);
        Ref(w, 37, kMissingLow);
        Ref(w, 69, kObjectLow);
        w.U32(1);
        Ref(w, 59, kMissingLow);
        w.EndBlock();
        ok = Save(folder, "skin.bin", 3, w) && ok;
    }
    {
        ChunkFileWriter w = snowseeds::BeginObjectFile("Target");
        w.BeginBlock(3);
        Texture(w, "Target", 512, 64);
        w.Bool(true);
        w.Bool(false);
        w.Bool(true);
        // An empty block still has to be written, since the reader's position depends on its
        // presence.
        w.BeginBlock(1);
        w.EndBlock();
        w.EndBlock();
        ok = Save(folder, "target.bin", 4, w) && ok;
    }
    {
        ChunkFileWriter w = snowseeds::BeginObjectFile("Copy");
        w.BeginBlock(2);
        VirtualTexture(w, "Copy", 13, kMissingLow);
        w.Bool(false);
        w.EndBlock();
        ok = Save(folder, "framebuffer.bin", 5, w) && ok;
    }
    {
        ChunkFileWriter w = snowseeds::BeginObjectFile("Mirror");
        w.BeginBlock(2);
        VirtualTexture(w, "Mirror", 13, kMissingLow);
        w.Vec3(0.0f, 0.0f, 1.0f);
        w.F32(2.0f);
        w.U32(0xFF000000u);
        w.EndBlock();
        ok = Save(folder, "reflection.bin", 6, w) && ok;
    }
    {
        // A chain whose blur reads the filtered texture itself.
        ChunkFileWriter w = snowseeds::BeginObjectFile("Glow");
        w.BeginBlock(1);
        VirtualTexture(w, "Glow", 13, kMissingLow);
        w.U32(2);
        // The null object fills the first of the two places announced above, so the object of type
        // 317 is the second.
        w.NoObject();
        // BeginObject opens a block of its own, closed by the EndBlock after the 0xFFFFFFFF word;
        // the inner block holds just the two references.
        w.BeginObject(317, 3);
        w.BeginBlock(1);
        Ref(w, 316, kObjectLow);
        Ref(w, 13, kMissingLow);
        w.EndBlock();
        w.F32(0.5f);
        w.F32(1.0f);
        w.U32(0xFFFFFFFFu);
        w.EndBlock();
        w.EndBlock();
        ok = Save(folder, "filtered.bin", 7, w) && ok;
    }
    {
        ChunkFileWriter w = snowseeds::BeginObjectFile("Shadow");
        w.BeginBlock(1);
        // With type id -1 the target argument goes unused and the reference shrinks to its null
        // form.
        VirtualTexture(w, "Shadow", -1, 0);
        w.EndBlock();
        ok = Save(folder, "shadow.bin", 8, w) && ok;
    }
    {
        ChunkFileWriter w = snowseeds::BeginObjectFile("Bump");
        w.BeginBlock(2);
        Texture(w, "Bump", 64, 64);
        w.Bool(true);
        w.F32(0.1f);
        w.BeginBlock(1);
        w.EndBlock();
        w.EndBlock();
        ok = Save(folder, "bump.bin", 9, w) && ok;
    }
    {
        ChunkFileWriter w;
        // The header has to be written even though it is dropped below, because the copy starts 8
        // bytes in and would otherwise cut into the first generator.
        w.Header();
        // Two generators stand back to back with modes 1 and 0, and no object file wraps them,
        // which is why this seed does not go through Save.
        Generator(w, 1);
        Generator(w, 0);
        std::vector<uint8_t> bytes = snowseeds::Prefixed({10}, w.Data().begin() + 8, w.Data().end());
        std::ofstream out(folder / "generator.bin", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The stream tests false if opening the file or writing to it failed.
        ok = static_cast<bool>(out) && ok;
    }
    return ok;
}

} // namespace

bool WriteRenderFuzzSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "MaterialFileFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // No seed is attempted when the folder could not be created.
    return !error && MaterialFileSeeds(folder);
}

SNOW_FUZZ_SEEDS(Render, WriteRenderFuzzSeeds);
