#pragma once
// Writers of the particle system template's block and the particle system's own block, byte for byte as their
// readers expect, for test fixtures, fuzz seeds and the sample disc.

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <array>
#include <cstdint>
#include <string>

namespace snowtools {

// A template's settings; the defaults are the engine's own.
struct ParticleSystemTemplateData
{
    uint32_t version = 7;
    // The dynamic template block's version and its geometry template block's.
    uint32_t baseVersion = 2;
    uint32_t geomVersion = 1;
    std::string name = "Particles";
    float fade = 300.0f;
    // Bytes, so that a test can write any non-zero value.
    uint8_t localSpace = 0;
    uint8_t sharedSimulation = 0;
    int32_t maxParticles = 10;
    int32_t emissionDuration = 0;
    std::array<float, 3> emissionBox{};
    RefData material;
    uint8_t textureAnimation = 0;
    uint8_t randomStartFrame = 0;
    int32_t atlasColumns = 1;
    int32_t atlasRows = 1;
    int32_t frameRate = 1;
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    int32_t orientation = 0;
    uint8_t alignToVelocity = 0;
    float reserved = 90.0f;
    float stretchScale = 1.0f;
    float minStretch = 0.1f;
    float maxStretch = 10.0f;
    int32_t lifetime = 1200;
    float lifetimeTolerance = 0.0f;
    int32_t emissionRate = 30;
    float emissionRateTolerance = 0.0f;
    float headingSpread = 180.0f;
    float pitchSpread = 90.0f;
    float gravityScale = 0.0f;
    float windScale = 0.0f;
    float startSpeed = 1.0f;
    float speedTolerance = 0.0f;
    float endSpeed = 1.0f;
    float maxSpeed = 1.0f;
    uint8_t randomStartAngle = 0;
    float spinRate = 0.0f;
    float spinTolerance = 0.0f;
    int32_t spinDirection = 2;
    int32_t blinkPeriod = 0;
    int32_t blinkRamp = 0;
    uint32_t startColour = 0xFFFFFFFFu;
    uint32_t endColour = 0xFFFFFFFFu;
    float startSize = 1.0f;
    float sizeTolerance = 0.0f;
    float endSize = 1.0f;
    // Versions 6 and 7.
    float aspect = 1.0f;
    int32_t fadeInTime = 0;
    int32_t fadeOutTime = 0;
    uint8_t turbulenceEnabled = 0;
    std::array<float, 3> turbulence{};
    int32_t turbulencePeriod = 0;
    uint8_t attractorEnabled = 0;
    float attractorRate = 0.0f;
    std::array<float, 3> attractorPosition{};
    // Version 7.
    float nearDistance = 0.0f;
};
// The template's block. Returns the offset of its lead word.
std::size_t WriteParticleSystemTemplate(ChunkFileWriter& w, const ParticleSystemTemplateData& d);
// The particle system's block: version around the dynamic geometry block around the geometry block.
void WriteParticleSystem(ChunkFileWriter& w, uint32_t version = 1);

} // namespace snowtools
