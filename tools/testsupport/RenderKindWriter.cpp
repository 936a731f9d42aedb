/*
 * Serialises material, font and sprite blocks straight into a ChunkFileWriter, so the order of
 * calls is the byte layout and every BeginBlock needs its EndBlock. WriteMaterialKind picks a
 * layout by type id and builds it from the local helpers, which nest: Material sits inside Geom,
 * and Geom inside Model or Family. Texture references, an optional generator and the platform
 * block follow these bases. Nothing is checked or buffered here, so a field added or moved in a
 * helper changes each kind that uses it.
 */
#include "tools/testsupport/RenderKindWriter.h"

namespace snowtools {

namespace {

// An empty block that carries only its version. It comes last in whichever block holds it.
void Platform(ChunkFileWriter& w, const MaterialKindData& d)
{
    w.BeginBlock(d.platformVersion);
    w.EndBlock();
}

// The innermost base. Most kinds reach it through Geom, while kind 66 nests it directly.
void Material(ChunkFileWriter& w, const MaterialKindData& d)
{
    w.BeginBlock(1);
    WriteObjectPart(w, d.name);
    w.S32(d.blendMode);
    w.EndBlock();
}

void Geom(ChunkFileWriter& w, const MaterialKindData& d)
{
    w.BeginBlock(7);
    Material(w, d);
    w.U8(d.layer);
    w.U8(d.flags);
    w.U8(d.passMask);
    w.U8(d.cullMode);
    // These two words are fixed at zero and cannot be set through the data.
    w.U32(0);
    w.U32(0);
    w.EndBlock();
}

// Differs from Family only in the ambient word after the colour. Both open with version 1, so
// swapping them shifts all later fields by four bytes without changing a version number.
void Model(ChunkFileWriter& w, const MaterialKindData& d)
{
    w.BeginBlock(1);
    Geom(w, d);
    w.U32(d.colour);
    w.U32(d.ambient);
    w.EndBlock();
}

// A family base: the geometry block and the colour.
void Family(ChunkFileWriter& w, const MaterialKindData& d)
{
    w.BeginBlock(1);
    Geom(w, d);
    w.U32(d.colour);
    w.EndBlock();
}

// Id -1 means no generator, and then no block follows it. Kinds 73, 287 and 314 embed their
// generators without this id and ignore generatorId.
void OwnedGenerator(ChunkFileWriter& w, const MaterialKindData& d)
{
    w.S32(d.generatorId);
    if (d.generatorId != -1) {
        WriteTexCoordGen(w, d.generatorVersion, d.generatorMode);
    }
}

// Texture reference i of the kind: the one given, else an empty one.
void TextureRef(ChunkFileWriter& w, const MaterialKindData& d, std::size_t i)
{
    // The slot is written even when no texture was given, because the fields after it depend on
    // their position. With one texture, kind 73 writes that reference and then an empty one.
    if (i < d.textures.size()) {
        WriteRef(w, d.textures[i]);
    } else {
        WriteNoRef(w);
    }
}

// Zero means "not overridden", so a block of version 0 cannot be requested this way. Except in
// kind 588, the override changes only the number and not which fields follow.
uint32_t VersionOr(const MaterialKindData& d, uint32_t current)
{
    return d.version != 0 ? d.version : current;
}

void OnePass(ChunkFileWriter& w, const MaterialKindData& d, uint32_t version)
{
    w.BeginBlock(version);
    Model(w, d);
    TextureRef(w, d, 0);
    w.U32(d.texCoordMode);
    OwnedGenerator(w, d);
    Platform(w, d);
    w.EndBlock();
}

// The version is a parameter for the same reason as in OnePass: kind 92 wraps this block and keeps
// it at 2.
void ShadowVolume(ChunkFileWriter& w, const MaterialKindData& d, uint32_t version)
{
    w.BeginBlock(version);
    Model(w, d);
    w.Bool(d.cullFront);
    w.Bool(d.firstLayer);
    Platform(w, d);
    w.EndBlock();
}

} // namespace

void WriteModelMaterialSet(ChunkFileWriter& w, const std::string& name, const std::vector<RefData>& materials)
{
    // Three nested blocks of version 1; the name, count and references all lie in the innermost.
    w.BeginBlock(1);
    w.BeginBlock(1);
    w.BeginBlock(1);
    WriteObjectPart(w, name);
    w.U32(static_cast<uint32_t>(materials.size()));
    for (const RefData& material : materials) {
        WriteRef(w, material);
    }
    w.EndBlock();
    w.EndBlock();
    w.EndBlock();
}

void WriteObjectPart(ChunkFileWriter& w, const std::string& name)
{
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
}

void WriteNoRef(ChunkFileWriter& w)
{
    w.S16(-1);
    w.S16(1);
}

void WriteTexCoordGen(ChunkFileWriter& w, uint32_t version, uint8_t mode)
{
    w.BeginBlock(version);
    // Only the first byte follows the caller; the other five are fixed.
    for (const uint8_t b : {mode, uint8_t(4), uint8_t(2), uint8_t(1), uint8_t(6), uint8_t(8)}) {
        w.U8(b);
    }
    // Each row is one wave: a whole number kept as a float and cast back exactly, then four
    // floats. The block's content is 6 + 5 * 20 = 106 bytes.
    const float waves[5][5] = {{5, 1.0f, 0.5f, 0.0f, 0.25f},
                               {1, 0.0f, 1.0f, 0.0f, 1.0f},
                               {2, 0.0f, 0.1f, 0.5f, 2.0f},
                               {3, 0.0f, 0.2f, 0.0f, 1.0f},
                               {7, 0.0f, 1.0f, 0.0f, 0.125f}};
    for (const auto& wave : waves) {
        w.U32(static_cast<uint32_t>(wave[0]));
        for (int i = 1; i < 5; ++i) {
            w.F32(wave[i]);
        }
    }
    w.EndBlock();
}

// Must list the same ids as the switch in WriteMaterialKind, or a loop over it meets a false
// return or misses a kind. The list is built on the first call and the reference stays valid
// afterwards.
const std::vector<int>& MaterialKindIds()
{
    static const std::vector<int> ids = {27, 83, 73, 287, 314, 94, 531, 92,  298, 128,
                                         96, 82, 95, 9,   51,  55, 404, 588, 66};
    return ids;
}

// An unknown id returns false before anything is written, so the writer is left as it was.
bool WriteMaterialKind(ChunkFileWriter& w, int typeId, const MaterialKindData& d)
{
    switch (typeId) {
    case 27:
        OnePass(w, d, VersionOr(d, 5));
        return true;
    case 83:
        w.BeginBlock(VersionOr(d, 3));
        OnePass(w, d, 5);
        w.F32(d.emission);
        w.U32(d.emissionColour);
        w.EndBlock();
        return true;
    case 73:
        w.BeginBlock(VersionOr(d, 2));
        Model(w, d);
        TextureRef(w, d, 0);
        TextureRef(w, d, 1);
        WriteTexCoordGen(w, d.generatorVersion, d.generatorMode);
        WriteTexCoordGen(w, d.generatorVersion, d.generatorMode);
        w.U32(d.texCoordMode);
        w.U32(d.combineMode);
        w.U32(d.colour2);
        Platform(w, d);
        w.EndBlock();
        return true;
    case 287:
    case 314:
        w.BeginBlock(VersionOr(d, typeId == 287 ? 2 : 3));
        Model(w, d);
        TextureRef(w, d, 0);
        TextureRef(w, d, 1);
        WriteTexCoordGen(w, d.generatorVersion, d.generatorMode);
        w.U32(d.projectedStage);
        w.U32(d.combineMode);
        // Kind 314 is kind 287 with this one float inserted before the second colour, and a
        // default version of 3 instead of 2.
        if (typeId == 314) {
            w.F32(d.refraction);
        }
        w.U32(d.colour2);
        Platform(w, d);
        w.EndBlock();
        return true;
    case 94:
        w.BeginBlock(VersionOr(d, 1));
        Model(w, d);
        TextureRef(w, d, 0);
        TextureRef(w, d, 1);
        Platform(w, d);
        w.EndBlock();
        return true;
    case 531:
        ShadowVolume(w, d, VersionOr(d, 2));
        return true;
    case 92:
        w.BeginBlock(VersionOr(d, 1));
        ShadowVolume(w, d, 2);
        w.EndBlock();
        return true;
    case 298:
    case 96:
        w.BeginBlock(VersionOr(d, 1));
        Model(w, d);
        Platform(w, d);
        w.EndBlock();
        return true;
    case 128:
        w.BeginBlock(VersionOr(d, 2));
        Model(w, d);
        TextureRef(w, d, 0);
        w.F32(d.nearWidth);
        w.F32(d.nearDistance);
        w.F32(d.farWidth);
        w.F32(d.farDistance);
        Platform(w, d);
        w.EndBlock();
        return true;
    case 82:
    case 95:
    case 9:
        w.BeginBlock(VersionOr(d, typeId == 82 ? 2 : 1));
        Family(w, d);
        // Kind 82 has one texture, 95 has two and 9 has none, so the loop runs 1, 2 or 0 times.
        for (int i = 0; i < (typeId == 82 ? 1 : typeId == 95 ? 2 : 0); ++i) {
            TextureRef(w, d, static_cast<std::size_t>(i));
        }
        Platform(w, d);
        w.EndBlock();
        return true;
    case 51:
    case 404:
        w.BeginBlock(VersionOr(d, 1));
        Family(w, d);
        TextureRef(w, d, 0);
        Platform(w, d);
        w.EndBlock();
        return true;
    case 55:
        w.BeginBlock(VersionOr(d, 2));
        Family(w, d);
        TextureRef(w, d, 0);
        w.U32(d.texCoordMode);
        OwnedGenerator(w, d);
        Platform(w, d);
        w.EndBlock();
        return true;
    case 588: {
        const uint32_t version = VersionOr(d, 2);
        w.BeginBlock(version);
        Geom(w, d);
        TextureRef(w, d, 0);
        // The colour follows the texture here, so Geom is used instead of Family. The test is for
        // equality: any version other than 2 leaves the colour out.
        if (version == 2) {
            w.U32(d.colour);
        }
        Platform(w, d);
        w.EndBlock();
        return true;
    }
    case 66:
        w.BeginBlock(VersionOr(d, 2));
        // This kind has no geometry block, so layer, flags, pass mask, cull mode and colour are
        // ignored.
        w.BeginBlock(2);
        Material(w, d);
        w.U32(d.spriteFlags);
        w.U32(d.spriteColour);
        w.EndBlock();
        TextureRef(w, d, 0);
        w.U32(d.texCoordMode);
        OwnedGenerator(w, d);
        Platform(w, d);
        w.EndBlock();
        return true;
    default:
        return false;
    }
}

// Only version 8 uses pageCount and chars; any other version writes a single empty page reference
// and no character records.
void WriteFont(ChunkFileWriter& w, uint32_t version, const std::string& name, uint32_t pageCount, float scale,
               float lineHeight, float baseline, const std::vector<FontCharData>& chars)
{
    w.BeginBlock(version);
    WriteObjectPart(w, name);
    if (version == 8) {
        w.U32(pageCount);
        for (uint32_t i = 0; i < pageCount; ++i) {
            WriteNoRef(w);
        }
    } else {
        WriteNoRef(w);
    }
    w.F32(scale);
    w.F32(16.0f);
    w.F32(lineHeight);
    w.U32(0xA5);
    w.F32(baseline);
    if (version == 8) {
        w.U32(static_cast<uint32_t>(chars.size()));
        // Each record takes 13 bytes: three 16-bit values and seven single bytes. Signed offsets
        // keep their bit pattern, so -1 is written as 0xFF. The page number is not compared with
        // pageCount.
        for (const FontCharData& c : chars) {
            w.U16(c.character);
            w.U16(c.pageX);
            w.U16(c.pageY);
            w.U8(c.width);
            w.U8(c.height);
            w.U8(static_cast<uint8_t>(c.yOffset));
            w.U8(static_cast<uint8_t>(c.leftBearing));
            w.U8(c.advance);
            w.U8(static_cast<uint8_t>(c.rightBearing));
            w.U8(c.page);
        }
    }
    w.EndBlock();
}

void WriteSprite(ChunkFileWriter& w, uint32_t version, const std::string& name, uint32_t orientation, float width,
                 float height, float s0, float t0, float s1, float t1)
{
    WriteSprite(w, version, name, orientation, width, height, RefData{}, s0, t0, s1, t1);
}

void WriteSprite(ChunkFileWriter& w, uint32_t version, const std::string& name, uint32_t orientation, float width,
                 float height, const RefData& material, float s0, float t0, float s1, float t1)
{
    w.BeginBlock(version);
    WriteObjectPart(w, name);
    w.U32(orientation);
    w.F32(width);
    w.F32(height);
    WriteRef(w, material);
    w.F32(s0);
    w.F32(t0);
    w.F32(s1);
    w.F32(t1);
    // The last two floats are the same for every sprite.
    w.F32(3.0f);
    w.F32(-4.0f);
    w.EndBlock();
}

} // namespace snowtools
