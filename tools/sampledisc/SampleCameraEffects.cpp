#include "tools/sampledisc/SampleCameraEffects.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/testsupport/RenderKindWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

// The object file header (version 2, with the memory to reserve when a factory loads it).
void Header(ChunkFileWriter& w, const std::string& name)
{
    w.BeginBlock(2);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.Name(name);
    w.U32(0);
    w.U32(0);
    w.U32(0x400);
    w.EndBlock();
}

void ObjectPart(ChunkFileWriter& w, const std::string& name)
{
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
}

// The texture block: the object part, option, addressing, filter, width and height.
void TextureBlock(ChunkFileWriter& w, const std::string& name, int16_t side)
{
    w.BeginBlock(2);
    ObjectPart(w, name);
    w.U8(1);
    w.U8(1);
    w.U8(1);
    w.S16(side);
    w.S16(side);
    w.EndBlock();
}

// An empty reference: the program joins the objects up.
void NoRef(ChunkFileWriter& w)
{
    w.S16(-1);
    w.S16(1);
}

ChunkFileWriter TargetFile()
{
    ChunkFileWriter w;
    w.BeginFile();
    Header(w, "Haze");
    w.BeginBlock(3);
    TextureBlock(w, "Haze", kHazeTargetSide);
    w.Bool(false);
    w.Bool(false);
    w.Bool(false);
    w.BeginBlock(1);
    w.EndBlock();
    w.EndBlock();
    w.EndFile();
    return w;
}

ChunkFileWriter BlurFile()
{
    ChunkFileWriter w;
    w.BeginFile();
    Header(w, "HazeBlur");
    w.BeginBlock(1);
    w.BeginBlock(1);
    TextureBlock(w, "HazeBlur", 0);
    NoRef(w);
    w.EndBlock();
    w.U32(1);
    w.BeginObject(317, 3);
    w.BeginBlock(1);
    NoRef(w);
    NoRef(w);
    w.EndBlock();
    w.F32(1.0f);  // spread in texels
    w.F32(3.0f);  // strength
    w.U32(0xFFFFFFFFu);
    w.EndBlock();
    w.EndBlock();
    w.EndFile();
    return w;
}

ChunkFileWriter SpriteFile()
{
    snowtools::MaterialKindData d;
    d.name = "HazeSprite";
    d.blendMode = 1;
    d.spriteColour = 0xC0E0F0FFu;
    ChunkFileWriter w;
    w.BeginFile();
    Header(w, d.name);
    snowtools::WriteMaterialKind(w, kStandardSpriteMtlId, d);
    w.EndFile();
    return w;
}

ChunkFileWriter EffectFile()
{
    ChunkFileWriter w;
    w.BeginFile();
    Header(w, "Haze");
    w.BeginBlock(4);
    ObjectPart(w, "Haze");
    w.U32(1);
    w.BeginObject(43, 4);
    w.S32(kHazeLayer);
    NoRef(w);
    w.Bool(true); // the texture spans the screen
    w.EndBlock();
    w.Bool(false); // material only
    w.Bool(false); // needs layer content
    w.Bool(false); // motion weighted
    w.F32(0.0f);
    w.F32(1.0f);
    w.F32(10.0f);
    w.F32(30.0f);
    w.EndBlock();
    w.EndFile();
    return w;
}

} // namespace

void AddSampleCameraEffects(std::vector<DiscFile>& files)
{
    files.push_back({"Textures/" + GuidText(kHazeTarget) + ".txr", TargetFile()});
    files.push_back({"Textures/" + GuidText(kHazeBlur) + ".txr", BlurFile()});
    files.push_back({"Materials/" + GuidText(kHazeSprite) + ".mtl", SpriteFile()});
    files.push_back({"CameraEffects/" + GuidText(kHazeEffect) + ".cfx", EffectFile()});
}

} // namespace snowsample
