#include "tools/sampledisc/SampleCameraEffects.h"

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleTextures.h"
#include "tools/testsupport/RenderKindWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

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

void NoRef(ChunkFileWriter& w)
{
    w.S16(-1);
    w.S16(1);
}

void Target(ChunkFileWriter& w)
{
    w.BeginBlock(3);
    TextureBlock(w, "Haze", kHazeTargetSide);
    w.Bool(false);
    w.Bool(false);
    w.Bool(false);
    w.BeginBlock(1);
    w.EndBlock();
    w.EndBlock();
}

// The blur renders into the haze target; its one filter reads the snow texture map.
void Blur(ChunkFileWriter& w)
{
    w.BeginBlock(1);
    w.BeginBlock(1);
    TextureBlock(w, "HazeBlur", 0);
    snowtools::WriteRef(w, Embed(kRenderTargetId, kHazeTarget, "Haze", Target));
    w.EndBlock();
    w.U32(1);
    w.BeginObject(317, 3);
    w.BeginBlock(1);
    snowtools::WriteRef(w, SnowTexture());
    NoRef(w);
    w.EndBlock();
    w.F32(1.0f);  // spread in texels
    w.F32(3.0f);  // strength
    w.U32(0xFFFFFFFFu);
    w.EndBlock();
    w.EndBlock();
}

// A light haze: the blur over the whole screen.
void Sprite(ChunkFileWriter& w)
{
    snowtools::MaterialKindData d;
    d.name = "HazeSprite";
    d.blendMode = 1;
    d.spriteColour = 0x30E0F0FFu;
    d.textures = {Embed(kFilteredTextureId, kHazeBlur, "HazeBlur", Blur)};
    snowtools::WriteMaterialKind(w, kStandardSpriteMtlId, d);
}

void Effect(ChunkFileWriter& w)
{
    w.BeginBlock(4);
    ObjectPart(w, "Haze");
    w.U32(1);
    w.BeginObject(43, 4);
    w.S32(kHazeLayer);
    snowtools::WriteRef(w, Embed(kStandardSpriteMtlId, kHazeSprite, "HazeSprite", Sprite));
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
}

} // namespace

void AddSampleCameraEffects(SampleDisc& disc)
{
    disc.gameCameraEffects.push_back(Embed(kCameraEffectId, kHazeEffect, "Haze", Effect));
}

} // namespace snowsample
