#pragma once
// Render-state steps that several material kinds share (model, terrain, effect and sprite kinds): depth and
// culling from the option flags, the texture-coordinate set-ups of one stage, the two combine tables, the
// dynamic light's channels, and the per-draw pieces (the frame as a matrix, the geometry's scale vector, the
// colour faded by the opacity, the projector's and the environment map's texture matrices).

#include "engine/render/material/eMaterial.h"
#include "engine/render/video/eColor.h"
#include "platform/gx/GX.h"

class eDrawInfo;
class eGeomMtl;
class eTexCoordGen;
class mMatrix4;
class mOCS;
class mVec3;

// Depth write unless flag 0x08, depth test unless flag 0x10, with the given compare.
void eApplyDepthFlags(unsigned int flags, _GXCompare compare);
// The geometry material's flags, less-or-equal.
void eApplyModelDepth(const eGeomMtl& material);
// Both faces drawn for cull mode 1, else the ordinary culling; never forced.
void eApplyModelCull(const eGeomMtl& material);

// Stage coordinates: stored ones unchanged.
void eApplyPlainTexCoords(int stage);
// Stage coordinates through the generator's matrix at the engine time, loaded into texture matrix <stage>.
// A missing generator gives stored coordinates.
void eApplyAnimatedTexCoords(int stage, const eTexCoordGen* generator);
// Stage coordinates from the normals through texture matrix 0, which ApplyDynamic loads per draw.
void eApplyEnvironmentTexCoords(int stage);

// Blend and second-texture combine: the two-pass numbering (3 as 0, 4 additive) or the projected-texture
// numbering (3 additive). Other modes send nothing.
void eApplyTwoPassCombine(unsigned int combineMode);
void eApplyProjectedCombine(unsigned int combineMode);

// The frame as a row-vector 4x4 matrix: basis rows with 0, then the origin with 1.
void eFrameToMatrix(const mOCS& frame, mMatrix4* m);
// Per axis: the geometry's scale where its scale flag for the axis is set, else 1, times positionScale.
void eGeomScaleVector(const eDrawInfo& info, float positionScale, mVec3* scale);
// Texture 0 through the generator for mode 1 with a generator, else stored coordinates.
void eApplyGeneratedTexCoords(unsigned int mode, const eTexCoordGen* generator);
// The colour with its alpha scaled by the opacity: 255 x ((alpha / 255) x opacity), truncated, low 8 bits.
eColor eFadedColour(eColor colour, float opacity);
// The frame as a matrix with its basis rows scaled by positionScale: vertex units to world.
void eScaledFrameMatrix(const mOCS& frame, float positionScale, mMatrix4* m);
// Texture matrices 0 and 1 (3x4) of a projector's pass: vertex units to world (the frame, scaled) times the
// texture projection and the texture clip matrix.
void eLoadProjectorMatrices(const mOCS& frame, float positionScale);
// Lighting on, then colour channel 0 lit by light 0 with its distance falloff, alpha channel 0 unlit: the
// additive pass of a dynamic point light. EnableLighting(false) undoes it.
void eApplyPointLightChannels();
// The per-draw set-up of the effect and sprite kinds: the frame with a uniform scale, always, then the colour
// faded by the opacity.
void eApplyFramedColour(const mOCS& frame, float scale, eColor colour, float opacity);
// Loads texture matrix 0 with the sphere map of the mesh's normals as the draw's camera sees them:
// u = 0.5 x + 0.5, v = -0.5 z + 0.5 of the camera-space normal.
void eLoadEnvironmentMatrix(const eDrawInfo& info, const mOCS& localToWorld);
