// Seeds of fuzz/CameraEffectFuzz.cpp: camera effects with layers of both versions and of draw layers inside and
// outside the table, and filtered textures whose filter arrays hold blur, sprite and water filters of every
// block version. Each seed is the mode byte (bit i: block i is a filtered texture), then the blocks without the
// file's magic and format version.

#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// The inner block holds just the name; the 16-bit zero belongs to the outer block and so must come
// after the first EndBlock.
void ObjectPart(ChunkFileWriter& w, const char* name)
{
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
}

// A reference that names nothing: index -1, then 1.
void NullRef(ChunkFileWriter& w)
{
    w.S16(-1);
    w.S16(1);
}

// The flag exists from version 4 on. For a version 3 layer screenSpace is ignored and the block
// ends after the reference.
void Layer(ChunkFileWriter& w, uint32_t version, int32_t layer, bool screenSpace)
{
    w.BeginObject(43, version);
    w.S32(layer);
    NullRef(w);
    if (version >= 4) {
        w.Bool(screenSpace);
    }
    w.EndBlock();
}

// Neither version nor layer is range-checked, so that seeds can carry values a reader has to
// refuse or handle.
struct LayerSeed
{
    uint32_t version;
    int32_t layer;
    bool screenSpace;
};

// Declared ahead because Effect writes a sprite filter before the definition below.
void Sprite(ChunkFileWriter& w, uint32_t version);

// An effect; with a foreign layer, a sprite filter stands in the second layer slot.
void Effect(ChunkFileWriter& w, const std::vector<LayerSeed>& layers, bool needsContent, bool motion,
            bool foreignLayer = false)
{
    w.BeginBlock(4);
    ObjectPart(w, "Effect");
    // The count has to include the foreign object: two layers and a sprite filter give 3. With
    // foreignLayer set, layers must not be empty, as the filter is written only after the first
    // layer and the count would otherwise promise an object that never comes.
    w.U32(static_cast<uint32_t>(layers.size() + (foreignLayer ? 1 : 0)));
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const LayerSeed& l = layers[i];
        Layer(w, l.version, l.layer, l.screenSpace);
        if (foreignLayer && i == 0) {
            Sprite(w, 4);
        }
    }
    w.Bool(false);
    w.Bool(needsContent);
    w.Bool(motion);
    w.F32(0.2f);
    w.F32(1.0f);
    w.F32(10.0f);
    w.F32(30.0f);
    w.EndBlock();
}

void FilterBase(ChunkFileWriter& w)
{
    w.BeginBlock(1);
    NullRef(w);
    NullRef(w);
    w.EndBlock();
}

void Blur(ChunkFileWriter& w)
{
    w.BeginObject(317, 3);
    FilterBase(w);
    w.F32(0.5f);
    w.F32(4.0f);
    w.U32(0xFFFFFFFFu);
    w.EndBlock();
}

// Each version keeps the fields of the one before and adds one at the end: version 1 stops after
// the reference, 2 and 3 add a flag each, and 4 adds a 32-bit value.
void Sprite(ChunkFileWriter& w, uint32_t version)
{
    w.BeginObject(99, version);
    FilterBase(w);
    NullRef(w);
    if (version >= 2) {
        w.Bool(true);
    }
    if (version >= 3) {
        w.Bool(true);
    }
    if (version >= 4) {
        w.U32(0x80402010u);
    }
    w.EndBlock();
}

void Water(ChunkFileWriter& w, uint32_t version)
{
    w.BeginObject(585, version);
    FilterBase(w);
    NullRef(w);
    NullRef(w);
    const float values[3] = {2.0f, 0.1f, 0.05f};
    // Version 1 writes no float, version 2 writes 2.0, and version 4 writes all three. A version
    // above 4 would index past values. Comparing i + 1 avoids version - 1, which would wrap for an
    // unsigned 0.
    for (uint32_t i = 0; i + 1 < version; ++i) {
        w.F32(values[i]);
    }
    w.EndBlock();
}

// Three nested blocks are opened before the shared object part, and each is closed only after its
// own fields, so the order of the EndBlock calls decides which level a field belongs to.
void Filtered(ChunkFileWriter& w, uint32_t spriteVersion, uint32_t waterVersion)
{
    w.BeginBlock(1);
    w.BeginBlock(1);
    w.BeginBlock(2);
    ObjectPart(w, "Filtered");
    w.U8(1);
    w.U8(1);
    w.U8(1);
    w.S16(64);
    w.S16(64);
    w.EndBlock();
    NullRef(w);
    w.EndBlock();
    // Counts slots, not filters: the empty one written by NoObject takes a place between sprite
    // and water, so three filters need a count of 4.
    w.U32(4);
    Blur(w);
    Sprite(w, spriteVersion);
    w.NoObject();
    Water(w, waterVersion);
    w.EndBlock();
}

// w must have had Header called first, as the 8 bytes dropped here are the ones it wrote.
bool Save(const std::filesystem::path& folder, const std::string& name, uint8_t mode, const ChunkFileWriter& w)
{
    std::vector<uint8_t> bytes = snowseeds::Prefixed({mode}, w.Data().begin() + 8, w.Data().end());
    return snowseeds::WriteSeed(folder, name, bytes);
}

bool WriteCameraEffectSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "CameraEffectFuzz";
    bool ok = true;
    {
        ChunkFileWriter w;
        w.Header();
        Effect(w, {{3, 3, false}, {4, 5, true}}, false, true);
        // With ok on the left, the first failed write skips Save for all seeds after it.
        ok = ok && Save(folder, "effect", 0, w);
    }
    {
        ChunkFileWriter w;
        w.Header();
        // Draw layers 9 and -1 lie on either side of the table.
        Effect(w, {{4, 9, false}, {4, -1, true}, {3, 6, false}}, true, false);
        ok = ok && Save(folder, "effect_layers_outside", 0, w);
    }
    {
        // A layer slot holding an object of another class.
        ChunkFileWriter w;
        w.Header();
        // The resulting slots are layer 3, the sprite filter, layer 4, so a valid layer follows
        // the foreign object.
        Effect(w, {{4, 3, false}, {4, 4, true}}, true, true, true);
        ok = ok && Save(folder, "effect_foreign_layer", 0, w);
    }
    // One number drives both filters, so four seeds cover versions 1 to 4 of sprite and water.
    // Mode 1 sets bit 0, marking the single block as a filtered texture.
    for (uint32_t version = 1; version <= 4; ++version) {
        ChunkFileWriter w;
        w.Header();
        Filtered(w, version, version);
        ok = ok && Save(folder, "filtered_v" + std::to_string(version), 1, w);
    }
    {
        ChunkFileWriter w;
        w.Header();
        Effect(w, {{4, 2, true}}, false, false);
        Filtered(w, 4, 2);
        // Layer version 5 is neither of the two used elsewhere. Its bytes are laid out like
        // version 4, so only the version number is unusual.
        Effect(w, {{5, 2, true}}, false, false);
        // Mode 2 has just bit 1 set: blocks 0 and 2 are effects and block 1 is the filtered
        // texture, matching the order of the calls above.
        ok = ok && Save(folder, "mixed", 2, w);
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(CameraEffect, WriteCameraEffectSeeds);
