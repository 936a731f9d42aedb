#pragma once
// The input layout of the scenario fuzz target (fuzz/ScenarioFuzz.cpp), shared with its seed writer: byte 0 the map
// frames to play (1 + byte % 120), byte 1 the remote's seed, then handlers until the input ends. A handler is a byte
// (a Handler), for kGameEvent and kTimerEvent a byte choosing the event, and a byte (0 to 3 statements); a statement
// is a byte (a Family) and the bytes its family reads, in the order below. Missing bytes read as zero; every choice
// is a byte modulo the number of choices.

#include <cstdint>

namespace scenariofuzz {

enum Handler : std::uint8_t
{
    kGameEvent,     // the event byte: the game's events 1 ("OnMapStarted") to 34 ("OnPlayerLeft"), 1 + byte % 34
    kMapStarted,    // the map's "OnMapStarted", after the sample's own statements
    kRegionLoaded,  // the village's "OnRegionLoaded"
    kMeadowLoaded,  // the meadow's "OnRegionLoaded"
    kPlayerJoining, // the map's "OnPlayerJoining"
    kPlayerJoined,  // the map's "OnPlayerJoined"
    kTimerEvent,    // the event byte: the harness timer's "OnStarted", "OnUpdated", "OnStopped", "OnCompleted"
    kGameStarted,   // the game's "OnGameStarted", after the sample's own statements
    kNumHandlers,
};

enum Family : std::uint8_t
{
    kSpawn,       // template (walker, sentry, sparks, crate), activate, store, temp slot (4)
    kActivate,    // operation (6), target (categories, initiator, temp slots 10 to 13); the mask or slot, timed, time
    kTimer,       // which (the harness's, the sample's countdown), start, reset
    kSave,        // operation (capture, restore, delete capture, clear regions, save and load globals, autosave,
                  // slot), A, B
    kLoadRegions, // set (the village, the village and the meadow, none), blocking, then pre- and post-load lists:
                  // a count (0 or 1) and its statements each
    kLoadMap,     // map (start, second), operation (3)
    kCinematic,   // operation (4)
    kMovie,       // name (missing or the movie), skippable, mode (5)
    kDialog,      // kind (6), flags byte, transition bit, dialog (title, notice, loading), duration (4), then shown and
                  // hidden lists: a count (0 to 2) and its statements each
    kNetwork,     // operation (stop, four modes, share seed), value (3)
    kCall,        // nothing: the sample's function
    kIf,          // then list: a count (1 or 2) and its statements; else list: a count (0 or 1) and its statements;
                  // the condition (0 or 1)
    kNumFamilies,
};

// Statement lists nest at most this deep; deeper lists are empty and read no bytes.
constexpr int kMaxDepth = 2;

} // namespace scenariofuzz
