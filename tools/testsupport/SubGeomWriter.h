#pragma once
// Writers of the sub-geometry configuration blocks (the base, the four plain kinds and the curve's)
// and of the look-at controller template block, byte for byte as their readers expect, for test
// fixtures, fuzz seeds and the sample disc.

#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/EntityWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace snowtools {

constexpr int32_t kGeomConfigTypeId = 160;
constexpr int32_t kDynamicModelConfigTypeId = 225;
constexpr int32_t kGeomCurveConfigTypeId = 470;
constexpr int32_t kShadowConfigTypeId = 490;
constexpr int32_t kParticleSystemConfigTypeId = 505;
constexpr int32_t kGeomTrailConfigTypeId = 597;
constexpr int32_t kLookAtControllerTemplateTypeId = 269;

struct GeomConfigData
{
    uint32_t version = 2;
    EntityRef geomTemplate;
    // Written in place of geomTemplate when set (a reference that carries its object's data).
    std::function<void(ChunkFileWriter&)> geomTemplateRef;
    std::string node;
    int32_t startTime = 0;
    float offset[3] = {0.0f, 0.0f, 0.0f};
    float hpr[3] = {0.0f, 0.0f, 0.0f};
    bool hasController = false;
};
// The base configuration's block.
void WriteGeomConfigBlock(ChunkFileWriter& w, const GeomConfigData& d);
// A plain kind's block (dynamic model, particle system, trail, shadow): version around the base's.
void WriteSubGeomConfigBlock(ChunkFileWriter& w, const GeomConfigData& d, uint32_t version = 1);

// One element of an entity selector list: the three selector bytes and the chosen entity.
struct DesiredEntityData
{
    int8_t primary = 9;
    int8_t relationship1 = 0;
    int8_t relationship2 = 0;
    EntityRef entity;
};

struct GeomCurveConfigData
{
    uint32_t version = 4;
    GeomConfigData base;
    bool collide = false;
    int32_t stepsPerSegment = 1;
    int32_t collisionMask = -1;
    bool runSurfaceEvent = false;
    EntityRef entryEnumeration;
    uint32_t entry = 0;
    std::vector<DesiredEntityData> ignore;
    // Written as the ignore list's count when set.
    int64_t ignoreCountOverride = -1;
};
void WriteGeomCurveConfigBlock(ChunkFileWriter& w, const GeomCurveConfigData& d);

struct LookAtTemplateData
{
    uint32_t version = 1;
    uint32_t baseVersion = 2;
    EntityRef categoryEnumeration;
    uint32_t categoryEntry = 0;
    EntityRef stateMachine;
    int8_t index = -1;
};
void WriteLookAtTemplateBlock(ChunkFileWriter& w, const LookAtTemplateData& d);

} // namespace snowtools
