#pragma once
// Writers of the loading statements' and value's records (map, region set, object loading and the
// loading state), byte for byte as their readers expect, for test fixtures, fuzz seeds and the sample
// disc.

#include "tools/testsupport/EntityActionWriter.h"
#include "tools/testsupport/ScriptWriter.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace snowtools {

constexpr int32_t kLoadMapTypeId = 178;
constexpr int32_t kLoadRegionSetTypeId = 180;
constexpr int32_t kObjectLoadTypeId = 586;
constexpr int32_t kMapLoadingTypeId = 400;

// The map statement. Empty values are written as none; version 6 omits both region-set values, 7 the group.
struct LoadMapData
{
    uint32_t version = 8;
    bool mapByIndex = false;
    ScriptObject mapIndex;
    std::pair<uint32_t, uint32_t> map{0, 0};
    bool loadingScreenByIndex = false;
    ScriptObject loadingScreenIndex;
    std::pair<uint32_t, uint32_t> loadingScreen{0, 0};
    int32_t operation = 0;
    ScriptObject group;
    ScriptObject index;
};
ScriptObject LoadMapObject(const LoadMapData& d);

// The region-set statement; version 3 omits both values, versions below 5 the select-by-index byte.
struct LoadRegionSetData
{
    uint32_t version = 5;
    uint32_t id = 0;
    ScriptObject group;
    ScriptObject index;
    std::vector<ScriptObject> preLoad;
    std::vector<ScriptObject> postLoad;
    bool blocking = false;
    bool byIndex = false;
};
ScriptObject LoadRegionSetObject(const LoadRegionSetData& d);

// The object-load statement; version 1 omits the group, versions below 3 the entity selector.
struct ObjectLoadData
{
    uint32_t version = 3;
    int32_t operation = 0;
    RefData table;
    ScriptObject row;
    ScriptObject column;
    ScriptObject group;
    EntitySelectorData entity;
};
ScriptObject ObjectLoadObject(const ObjectLoadData& d);

// The loading-state value: the mode, then the flag byte.
ScriptObject MapLoadingObject(int32_t mode, bool flag = false, uint32_t version = 2);

} // namespace snowtools
