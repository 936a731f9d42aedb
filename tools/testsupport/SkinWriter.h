#pragma once
// The skin block, byte for byte as its reader expects: the material sets a model draws with and the surface
// sets that give its colliders their surfaces.

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace snowtools {

// Type id of the skin class in data files.
constexpr int32_t kSkinTypeId = 69;

struct SkinData
{
    uint32_t version = 1;
    std::string name = "Skin";
    std::vector<RefData> materialSets;
    std::vector<RefData> surfaceSets;
};
// The skin's block: the object part, then each list as a count and its references.
void WriteSkin(ChunkFileWriter& w, const SkinData& d);

} // namespace snowtools
