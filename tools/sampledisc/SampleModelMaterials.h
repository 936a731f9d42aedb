#pragma once
// The sample disc's model materials: one of each drawing kind over the snow texture map, in the start map's
// material group.

#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

struct SampleDisc;

struct SampleModelMaterial
{
    int16_t typeId;
    Guid guid;
    const char* name;
};

// The kinds in the order the map lists them.
inline constexpr SampleModelMaterial kSampleModelMaterials[] = {
    {27, {0x4D4F444C, 1}, "SnowOnePass"},    {73, {0x4D4F444C, 2}, "SnowTwoPass"},
    {287, {0x4D4F444C, 3}, "IceReflection"}, {314, {0x4D4F444C, 4}, "IceRefraction"},
    {298, {0x4D4F444C, 5}, "ShadowFill"},    {531, {0x4D4F444C, 6}, "ShadowVolume"},
    {92, {0x4D4F444C, 7}, "ExtrudedShadow"}, {128, {0x4D4F444C, 8}, "Outline"},
    {94, {0x4D4F444C, 9}, "SnowProjected"},  {96, {0x4D4F444C, 10}, "LanternLight"},
    {83, {0x4D4F444C, 11}, "GlowingSnow"},
};

// Places the materials in the map's material group.
void AddSampleModelMaterials(SampleDisc& disc);

} // namespace snowsample
