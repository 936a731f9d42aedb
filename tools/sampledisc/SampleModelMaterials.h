#pragma once
// The sample disc's model materials: one of each drawing kind, each in its own file under "Materials", drawn
// with the sample texture map by `snowvale`.

#include "tools/sampledisc/SampleDiscLayout.h"

#include <vector>

namespace snowsample {

struct DiscFile;

struct SampleModelMaterial
{
    int16_t typeId;
    Guid guid;
    const char* name;
};

// The kinds in the order the program applies them.
inline constexpr SampleModelMaterial kSampleModelMaterials[] = {
    {27, {0x4D4F444C, 1}, "SnowOnePass"},    {73, {0x4D4F444C, 2}, "SnowTwoPass"},
    {287, {0x4D4F444C, 3}, "IceReflection"}, {314, {0x4D4F444C, 4}, "IceRefraction"},
    {298, {0x4D4F444C, 5}, "ShadowFill"},    {531, {0x4D4F444C, 6}, "ShadowVolume"},
    {92, {0x4D4F444C, 7}, "ExtrudedShadow"}, {128, {0x4D4F444C, 8}, "Outline"},
    {94, {0x4D4F444C, 9}, "SnowProjected"},  {96, {0x4D4F444C, 10}, "LanternLight"},
    {83, {0x4D4F444C, 11}, "GlowingSnow"},
};

// Adds the material files to the disc's files.
void AddSampleModelMaterials(std::vector<DiscFile>& files);

} // namespace snowsample
