#pragma once
// What the sample disc holds and where: the type ids its data names and the GUIDs of its objects,
// shared by the disc's writer and the test programs that check what it holds.

#include <cstdint>

namespace snowsample {

struct Guid
{
    uint32_t high;
    uint32_t low;
};

// Type ids the disc's data names.
constexpr int32_t kConfigurationRootId = 440;
constexpr int32_t kConfigWiiId = 658;
constexpr int32_t kEngineConfigId = 651;
constexpr int32_t kGameConfigId = 653;
constexpr int16_t kSampleFactoryId = 744;
constexpr int16_t kTextId = 745;
constexpr int32_t kTextGroupId = 746;
constexpr int16_t kValueId = 747;
constexpr int32_t kValueGroupId = 748;

// The configuration root is the platform's: GUID 1:1, named after the platform.
constexpr Guid kConfigurationRoot{1, 1};
// An ordinary factory whose texts live in their own files, and a packed one whose greeting has a
// localised variant per language.
constexpr Guid kSampleFactory{0x53414D50, 1};
constexpr Guid kGreetingsFactory{0x53414D50, 2};
constexpr Guid kGreeting{0x54455854, 1};
constexpr Guid kFarewell{0x54455854, 2};
constexpr Guid kHint{0x54455854, 3};
constexpr Guid kCounter{0x56414C55, 1};
// The game is the platform's one game: GUID 1:1. It names two maps (the first is the start map)
// and a default loading screen; the start map with its one region and the loading screen are on the
// disc, the second map not yet.
constexpr Guid kGame{1, 1};
constexpr Guid kMaps[] = {{0x4D415000, 1}, {0x4D415000, 2}};
constexpr Guid kLoadingScreen{0x4C530000, 1};
constexpr Guid kRegion{0x52474E00, 1};

} // namespace snowsample
