// Seeds of fuzz/TextureFileFuzz.cpp: texture maps with and without images (colour, alpha, both, padded, with
// sizes that lie), render targets of every block version and size, frame-buffer textures naming the loaded
// target or a missing one, and bump-offset maps. Each seed is the mode byte, then the object file without its
// magic and format version.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/fuzzseeds/ObjectFileSeeds.h"

#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// The GUID of the object the harness loads, and of one the disc does not hold.
constexpr uint32_t kObjectHigh = 0xF0260000u;
constexpr uint32_t kObjectLow = 1;
// Differs from the loaded object's GUID only in the low half; FrameBufferSeed writes the same high
// half for both.
constexpr uint32_t kMissingLow = 2;

// The harness's modes.
constexpr uint8_t kTextureMap = 0;
constexpr uint8_t kRenderTarget = 1;
constexpr uint8_t kFrameBuffer = 2;
constexpr uint8_t kBumpOffset = 3;

// The innermost part of each texture object: a block holding the name, nested in a block that ends
// with a zero 16-bit value. Each BeginBlock must be matched before the caller adds its own fields.
void ObjectPart(ChunkFileWriter& w, const char* name)
{
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
}

// Writes the common texture part as a complete block. Callers open their own block first and
// append their fields after this returns, so the part comes first in each kind of object.
void Texture(ChunkFileWriter& w, const char* name, int16_t width, int16_t height, uint8_t addressMode = 1,
             uint8_t filter = 1)
{
    w.BeginBlock(2);
    ObjectPart(w, name);
    w.U8(1);
    w.U8(addressMode);
    w.U8(filter);
    w.S16(width);
    w.S16(height);
    w.EndBlock();
}

// A seed: the mode byte, then the file without its magic and format version.
bool Save(const std::filesystem::path& folder, const std::string& name, uint8_t mode, ChunkFileWriter& w)
{
    return snowseeds::WriteSeed(folder, name, snowseeds::ObjectFileSeed(mode, w));
}

// A texture map: the sizes written may differ from the bytes that follow.
struct MapSeed
{
    const char* file;
    // Zero ends the image block right after this byte; the level count, sizes, pixel bytes and
    // padding are then all left out.
    uint8_t hasImage;
    int32_t levels;
    // Written as given, whatever colourBytes says; it is signed so that a seed can claim a
    // negative size.
    int32_t colourSize;
    int32_t alphaSize;
    // The number of bytes really written, which also decides the padding.
    uint32_t colourBytes;
    uint32_t alphaBytes;
    uint8_t addressMode;
    bool mipmapped;
};

bool TextureMapSeed(const std::filesystem::path& folder, const MapSeed& s)
{
    ChunkFileWriter w = snowseeds::BeginObjectFile("stone");
    w.BeginBlock(3);
    Texture(w, "stone", 16, 16, s.addressMode, 1);
    w.Bool(s.mipmapped);
    w.U8(255);
    w.BeginBlock(1);
    w.U8(s.hasImage);
    if (s.hasImage != 0) {
        w.S32(s.levels);
        w.S32(s.colourSize);
        w.S32(s.alphaSize);
        for (uint32_t i = 0; i < s.colourBytes; ++i) {
            // A rising pattern, 0 to 217 over the 32 bytes of the largest seed; the alpha bytes
            // count down from 240 instead, which helps tell the two apart in a dump.
            w.U8(static_cast<uint8_t>(i * 7));
        }
        for (uint32_t i = 0; i < s.alphaBytes; ++i) {
            w.U8(static_cast<uint8_t>(0xF0 - i));
        }
        // Pads the three sizes (12 bytes) and the pixel bytes to a multiple of four, leaving the
        // hasImage byte out of the sum. With 5 colour bytes, 17 % 4 is 1, so 3 zeros follow; with
        // 32 and 32, 76 % 4 is 0 and the outer % 4 turns the 4 into no padding.
        w.Zeros((4 - (12 + s.colourBytes + s.alphaBytes) % 4) % 4);
    }
    w.EndBlock();
    w.EndBlock();
    return Save(folder, s.file, kTextureMap, w);
}

// The block grows with its version: version 1 has one flag after the texture part, version 2 adds
// the stencil flag and version 3 one more. The stencil argument therefore has no effect for
// version 1.
bool RenderTargetSeed(const std::filesystem::path& folder, const char* file, uint32_t version, int16_t width,
                      int16_t height, bool stencil, uint32_t platformVersion)
{
    ChunkFileWriter w = snowseeds::BeginObjectFile("Target");
    w.BeginBlock(version);
    Texture(w, "Target", width, height, 2, 0);
    w.Bool(true);
    if (version >= 2) {
        w.Bool(stencil);
    }
    if (version >= 3) {
        w.Bool(true);
    }
    // The platform block has no contents, only its version, so that number is all that varies here
    // between seeds.
    w.BeginBlock(platformVersion);
    w.EndBlock();
    w.EndBlock();
    return Save(folder, file, kRenderTarget, w);
}

bool FrameBufferSeed(const std::filesystem::path& folder, const char* file, int16_t targetType, uint32_t target)
{
    ChunkFileWriter w = snowseeds::BeginObjectFile("Copy");
    w.BeginBlock(2);
    w.BeginBlock(1);
    Texture(w, "Copy", 0, 0);
    w.S16(targetType);
    w.S16(1);
    // A negative type stands for no reference: the GUID, name and flag after it are left out, and
    // the target argument is ignored.
    if (targetType >= 0) {
        w.Guid(kObjectHigh, target);
        w.U32(0);
        w.Name("Target");
        w.Bool(true);
    }
    w.EndBlock();
    // Belongs to the outer block, so the inner one must be closed first.
    w.Bool(false);
    w.EndBlock();
    return Save(folder, file, kFrameBuffer, w);
}

bool WriteTextureFuzzSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "TextureFileFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool ok = true;
    // The 16 by 16 texture has five levels down to 1 by 1, as map_both states. In map_negative the
    // sizes -8 and 8 add up to zero though 8 alpha bytes follow, and map_long claims 4096 colour
    // bytes but holds 16.
    const MapSeed maps[] = {
        {"map_both.bin", 1, 5, 32, 32, 32, 32, 0, true},  {"map_colour_padded.bin", 1, 1, 5, 0, 5, 0, 2, false},
        {"map_alpha.bin", 1, 2, 0, 24, 0, 24, 3, true},   {"map_none.bin", 0, 0, 0, 0, 0, 0, 0, true},
        {"map_negative.bin", 1, 1, -8, 8, 0, 8, 1, true}, {"map_long.bin", 1, 1, 4096, 0, 16, 0, 4, false},
    };
    for (const MapSeed& s : maps) {
        // The call stands before "&& ok" so that the remaining seeds are still written after a
        // failure.
        ok = TextureMapSeed(folder, s) && ok;
    }
    ok = RenderTargetSeed(folder, "target_v3.bin", 3, 64, 32, false, 1) && ok;
    ok = RenderTargetSeed(folder, "target_wide.bin", 3, 512, 128, false, 1) && ok;
    ok = RenderTargetSeed(folder, "target_v1.bin", 1, 256, 256, false, 1) && ok;
    ok = RenderTargetSeed(folder, "target_stencil.bin", 2, 640, 456, true, 1) && ok;
    ok = RenderTargetSeed(folder, "target_empty.bin", 3, 0, 16, false, 1) && ok;
    // The same block version as target_v3, but with version 0 for the empty platform block.
    ok = RenderTargetSeed(folder, "target_no_data.bin", 3, 32, 32, false, 0) && ok;
    ok = FrameBufferSeed(folder, "framebuffer_missing.bin", 13, kMissingLow) && ok;
    ok = FrameBufferSeed(folder, "framebuffer_self.bin", 313, kObjectLow) && ok;
    ok = FrameBufferSeed(folder, "framebuffer_none.bin", -1, 0) && ok;
    {
        ChunkFileWriter w = snowseeds::BeginObjectFile("Bump");
        w.BeginBlock(2);
        Texture(w, "Bump", 64, 64);
        w.Bool(true);
        w.F32(0.1f);
        // A nested block holding a single 32-bit word; it closes before the bump map's own block
        // does.
        w.BeginBlock(1);
        w.U32(0xDEADBEEFu);
        w.EndBlock();
        w.EndBlock();
        ok = Save(folder, "bump.bin", kBumpOffset, w) && ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Texture, WriteTextureFuzzSeeds);
