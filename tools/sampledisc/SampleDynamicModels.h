#pragma once
// The sample disc's animated model: a banner on a post five units north of the origin, where viewport 0's camera
// stands. Its mesh has a skinned cloth on the post's spine, a rigid cap on a child node, a morph target that
// lifts a corner of the cloth, an extruded shadow and a collision shape; its template names one skin of two
// materials of its own. A static instance of the region places it in the world's always-drawn bin; the looping
// clip that sways it lies in the map's animation group.

#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

constexpr int32_t kDynamicMeshId = 28;
constexpr int32_t kDynamicModelTemplateId = 44;
constexpr int32_t kDynamicModelId = 45;
constexpr int32_t kAnimationId = 46;
constexpr int32_t kSkinId = 69;
constexpr Guid kBannerMesh{0x414E494D, 1};
constexpr Guid kBannerMaterials{0x414E494D, 2};
constexpr Guid kBannerSkin{0x414E494D, 3};
constexpr Guid kBannerTemplate{0x414E494D, 4};
constexpr Guid kBannerInstance{0x414E494D, 5};
constexpr Guid kBannerSway{0x414E494D, 6};
constexpr Guid kBannerCloth{0x414E494D, 7};
constexpr Guid kBannerShadow{0x414E494D, 8};

// The map's animation group.
constexpr GroupSlot kMapAnimationGroup{20, 47};

// Places the banner's static instance in the region and its clip in the map.
void AddSampleDynamicModels(SampleDisc& disc);

} // namespace snowsample
