#pragma once
// The sample disc's dynamic light and pond: a white point light under an additive light material and a box of
// fluid, each placed by a static instance of the region at the origin, where viewport 0's camera stands, inside
// the hall. Their templates and the material travel in the region's file with them.

#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

struct SampleDisc;

constexpr int32_t kDynamicLightModelMtlId = 96;
constexpr int32_t kDynamicLightId = 90;
constexpr int32_t kDynamicLightTemplateId = 91;
constexpr int32_t kDynamicFluidTemplateId = 600;
constexpr int32_t kDynamicFluidId = 601;
constexpr Guid kLampMaterial{0x44594E4C, 1};
constexpr Guid kLampTemplate{0x44594E4C, 2};
constexpr Guid kLampInstance{0x44594E4C, 3};
constexpr Guid kPondTemplate{0x44594E4C, 4};
constexpr Guid kPondInstance{0x44594E4C, 5};

// Places the light's and the pond's static instances in the region.
void AddSampleLightEffects(SampleDisc& disc);

} // namespace snowsample
