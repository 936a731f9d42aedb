#pragma once
// Writers of the cinematic, movie and 2-D sound statements and of the console-service statements and
// values, byte for byte as their readers expect, for test fixtures, fuzz seeds and the sample disc.

#include "tools/testsupport/ScriptWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace snowtools {

constexpr int32_t kPlay2dSoundTypeId = 249;
constexpr int32_t kPlayMovieTypeId = 338;
constexpr int32_t kPlayCinematicTypeId = 362;
constexpr int32_t kConsoleOpTypeId = 479;
constexpr int32_t kConsoleInfoTypeId = 480;
constexpr int32_t kDriveStatusTypeId = 523;
constexpr int32_t kWiiSnapshotTypeId = 678;

// Fields a version does not hold are left out.
struct PlayCinematicData
{
    int32_t operation = 0;
    RefData cinematic;
    RefData externalCinematic; // version 3 on
    uint32_t streamedHigh = 0;
    uint32_t streamedLow = 0;
    ScriptObject initiator;               // a selector, written in place (none: -1)
    std::vector<ScriptObject> params{{}}; // written in place, a count first
    ScriptObject configGroup;             // version 5 on
    ScriptObject configEntry;             // version 4 on
};
ScriptObject PlayCinematicObject(const PlayCinematicData& d, uint32_t version = 5);

struct PlayMovieData
{
    std::string name;
    bool skippable = true;
    // Version 2 on.
    int32_t mode = 0;
    RefData cinematic;
    RefData externalCinematic;
    uint32_t streamedHigh = 0;
    uint32_t streamedLow = 0;
    ScriptObject initiator;
    ScriptObject param;
    ScriptObject configGroup; // version 4 on
    ScriptObject configEntry; // version 3 on
    ScriptObject text;        // version 3 on, written in place, last
};
ScriptObject PlayMovieObject(const PlayMovieData& d, uint32_t version = 4);

struct Play2dSoundData
{
    int32_t operation = 0;
    // The sound selector: its primary kind and the sound it names.
    int32_t primary = 7;
    RefData sound;
    ScriptObject fade;
    int32_t group = 2;
    ScriptObject pitch; // version 9
};
ScriptObject Play2dSoundObject(const Play2dSoundData& d, uint32_t version = 9);

// A, B, C, D: A from version 2; the second integer, B, C and D (C and D in place) in version 5.
// Version 3 writes trailing as the block's rest, which its reader passes over.
struct ConsoleOpData
{
    int32_t operation = 0;
    ScriptObject a;
    int32_t second = 0;
    ScriptObject b;
    ScriptObject c;
    ScriptObject d;
    std::vector<uint8_t> trailing;
};
ScriptObject ConsoleOpObject(const ConsoleOpData& d, uint32_t version = 5);

// The query; from version 2 the second integer, A, and B in place.
ScriptObject ConsoleInfoObject(int32_t query, ScriptObject a = {}, uint32_t version = 2, int32_t second = 0,
                               ScriptObject b = {});
ScriptObject DriveStatusObject(int32_t status);
// Operation, index, A, then T in place.
ScriptObject WiiSnapshotObject(int32_t operation, ScriptObject a = {}, ScriptObject text = {}, uint32_t version = 3,
                               int32_t index = 0);

} // namespace snowtools
