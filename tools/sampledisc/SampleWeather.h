#pragma once
// The sample disc's weather: a snow effect, the start map's one weather effect template, drawn with an untextured
// weather material. Its data travels with the map's weather block's reference to it.

#include "tools/sampledisc/SampleDiscLayout.h"

namespace snowsample {

struct SampleDisc;

constexpr int32_t kWeatherEffectTemplateId = 401;
constexpr int32_t kStandardWeatherEffectMtlId = 404;
constexpr Guid kSnowMaterial{0x57544852, 1};
constexpr Guid kSnowEffect{0x57544852, 2};
// Flakes in the field around the camera, and how far ahead they are drawn.
constexpr int32_t kSnowFlakes = 800;
constexpr float kSnowRange = 30.0f;

// Names the snow effect in the start map's weather.
void AddSampleWeather(SampleDisc& disc);

} // namespace snowsample
