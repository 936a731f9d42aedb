// Seeds of the scenario fuzz target (fuzz/ScenarioFuzz.cpp), in its input layout (fuzz/ScenarioFuzz.h): the sample
// disc's scene played as it is, and scenes where a handler runs an action inside whatever runs it: a timer whose end
// restores a capture, a dialog closed by its own shown list, a spawn destroyed at once, movies with cinematics while
// one plays, region loads inside region loads, network stops and mode changes from the map's start and from a
// cinematic's end, a map switch that captures on the next map's start, a map whose start loads it again.

#include "fuzz/ScenarioFuzz.h"
#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace scenariofuzz;
using Bytes = std::vector<uint8_t>;

// A statement: its family, then the bytes it reads.
Bytes Statement(Family family, std::initializer_list<uint8_t> bytes)
{
    Bytes statement{family};
    statement.insert(statement.end(), bytes);
    return statement;
}

// A handler's record: the handler, its event byte where it has one, the count and the statements.
Bytes Handler(scenariofuzz::Handler handler, const std::vector<Bytes>& statements, int event = -1)
{
    Bytes record{handler};
    if (handler == kGameEvent || handler == kTimerEvent) {
        record.push_back(static_cast<uint8_t>(event));
    }
    record.push_back(static_cast<uint8_t>(statements.size()));
    for (const Bytes& statement : statements) {
        record.insert(record.end(), statement.begin(), statement.end());
    }
    return record;
}

// A whole input: frames (1 + frames % 120 are played), the remote's seed, then the handlers.
Bytes Scenario(uint8_t frames, uint8_t remote, const std::vector<Bytes>& handlers)
{
    Bytes input{frames, remote};
    for (const Bytes& handler : handlers) {
        input.insert(input.end(), handler.begin(), handler.end());
    }
    return input;
}

// A nested list: its count, then its statements. (An if's first list counts from one: its byte is one less.)
Bytes List(const std::vector<Bytes>& statements)
{
    Bytes list{static_cast<uint8_t>(statements.size())};
    for (const Bytes& statement : statements) {
        list.insert(list.end(), statement.begin(), statement.end());
    }
    return list;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes joined;
    for (const Bytes& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

// The save statement's operations, in the order the target lists them.
constexpr uint8_t kCapture = 0;
constexpr uint8_t kRestore = 1;
constexpr uint8_t kDeleteCapture = 2;
// The game's events by their place in the game's file, less one (the target adds it back).
constexpr int kOnMapStarted = 0;
constexpr int kOnGameRestored = 10;
constexpr int kOnCinematicEnded = 22;

Bytes Save(uint8_t op, uint8_t slot = 0)
{
    return Statement(kSave, {op, slot, 0});
}

// A dialog statement: kind, flags, transition, dialog, duration, then the shown and hidden lists.
Bytes Dialog(uint8_t kind, uint8_t dialog, const std::vector<Bytes>& shown, const std::vector<Bytes>& hidden = {})
{
    return Join({Statement(kDialog, {kind, 0x51, 0, dialog, 2}), List(shown), List(hidden)});
}

Bytes LoadRegions(uint8_t set, bool blocking, const std::vector<Bytes>& pre, const std::vector<Bytes>& post)
{
    return Join({Statement(kLoadRegions, {set, static_cast<uint8_t>(blocking ? 1 : 0)}), List(pre), List(post)});
}

bool WriteScenarioSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ScenarioFuzz";
    bool ok = true;
    auto seed = [&](const std::string& name, const Bytes& bytes) {
        ok = snowseeds::WriteSeed(folder, name, bytes) && ok;
    };

    seed("sample.bin", Scenario(119, 0, {}));
    seed("timer_end_restores.bin", Scenario(119, 1,
                                            {Handler(kMapStarted, {Save(kCapture), Statement(kTimer, {0, 1, 0})}),
                                             Handler(kTimerEvent, {Save(kRestore)}, 3)}));
    seed("dialog_closed_by_its_shown_list.bin",
         Scenario(60, 2, {Handler(kMapStarted, {Dialog(0, 1, {Dialog(1, 1, {})}, {Save(kCapture)})})}));
    seed("spawn_destroyed_at_once.bin",
         Scenario(90, 3,
                  {Handler(kMapStarted, {Statement(kSpawn, {0, 1, 1, 0}), Statement(kActivate, {2, 2, 0, 1, 1}),
                                         Statement(kActivate, {2, 2, 0, 0, 0})})}));
    seed("movies_beside_a_cinematic.bin",
         Scenario(119, 4,
                  {Handler(kMapStarted,
                           {Statement(kCinematic, {0}), Statement(kMovie, {1, 1, 3}), Statement(kMovie, {1, 0, 4})}),
                   Handler(kGameEvent, {Statement(kMovie, {1, 1, 3})}, kOnCinematicEnded)}));
    seed("region_loads_inside_region_loads.bin",
         Scenario(119, 5,
                  {Handler(kRegionLoaded, {LoadRegions(1, true, {}, {LoadRegions(0, false, {}, {})})}),
                   Handler(kMeadowLoaded, {Save(kCapture), LoadRegions(0, true, {Save(kRestore)}, {})})}));
    seed("network_stop_and_modes.bin",
         Scenario(80, 6,
                  {Handler(kMapStarted, {Statement(kNetwork, {2, 1}), Statement(kNetwork, {0, 0})}),
                   Handler(kGameEvent, {Statement(kNetwork, {4, 0})}, kOnCinematicEnded)}));
    seed("map_switch_captures_on_the_next_start.bin",
         Scenario(119, 7,
                  {Handler(kMapStarted, {Save(kCapture), Statement(kTimer, {0, 1, 0})}),
                   Handler(kTimerEvent, {Statement(kLoadMap, {1, 0})}, 3),
                   Handler(kGameEvent, {Save(kCapture), Save(kDeleteCapture)}, kOnMapStarted),
                   Handler(kGameEvent, {Save(kRestore)}, kOnGameRestored)}));
    // Each start of the map loads it again, so no map frame comes: the run still ends by its frames of any loop.
    seed("map_start_loads_itself.bin", Scenario(119, 1, {Handler(kMapStarted, {Statement(kLoadMap, {0, 2})})}));
    seed("calls_and_branches.bin",
         Scenario(30, 8,
                  {Handler(kGameStarted, {Statement(kCall, {})}),
                   Handler(kPlayerJoined, {Join({Statement(kIf, {0}), Statement(kCall, {}), {0, 1}})})}));

    // Whole statements the mutator may splice in: a capture, a restore, a dialog closing all, a blocking region load.
    ok = snowseeds::WriteDictionary(root / "ScenarioFuzz.dict",
                                    {Save(kCapture), Save(kRestore), Statement(kDialog, {2, 0, 0, 0, 0, 0, 0}),
                                     Statement(kLoadRegions, {1, 1, 0, 0}), Statement(kNetwork, {0, 0})}) &&
         ok;
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Scenario, WriteScenarioSeeds);
