// Seeds of AnimationConfigFuzz: a mode byte choosing the readers, then the file without the header the
// harness writes, holding up to three blocks in a row: configurations with sounds, events and timed events,
// sets, the event records, sound and rumble configurations, refused versions and counts past their block.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/AnimationConfigWriter.h"

namespace {

using namespace snowtools;

// The readers of the harness, by kind.
enum Kind : uint8_t
{
    kConfig = 0,
    kSet = 1,
    kEvents = 2,
    kTimedEvent = 3,
    kSound = 4,
    kRumble = 5,
};

// A mode byte whose three reads all take kind: a step of 6 (high nibble 5) from kind.
uint8_t Repeat(Kind kind)
{
    uint8_t mode = 0x50;
    while (mode % 6 != kind) {
        ++mode;
    }
    return mode;
}

// The mode byte, then the file after its header.
std::vector<uint8_t> Seed(uint8_t mode, const ChunkFileWriter& w)
{
    return snowseeds::Prefixed({mode}, w.Data().begin() + 8, w.Data().end());
}

AnimationConfigData Config(std::vector<int32_t> times, uint32_t flags = 0)
{
    AnimationConfigData d;
    d.times = std::move(times);
    d.flags = flags;
    return d;
}

bool WriteAnimationConfigSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "AnimationConfigFuzz";
    bool ok = true;
    {
        // Three configurations: timed events around a clip's ends, then without events, then none timed.
        ChunkFileWriter w;
        w.Header();
        WriteAnimationConfig(w, Config({0, 13, 59, 96, -5, 2000000000}, 0x4));
        AnimationConfigData bare = Config({});
        bare.events = false;
        WriteAnimationConfig(w, bare);
        WriteAnimationConfig(w, Config({}, 0x7F));
        ok = snowseeds::WriteSeed(folder, "configs.bin", Seed(Repeat(kConfig), w)) && ok;
    }
    {
        // Refused versions, a sound count past the block and an expression block of another version.
        ChunkFileWriter w;
        w.Header();
        AnimationConfigData refused = Config({1});
        refused.version = 4;
        WriteAnimationConfig(w, refused);
        AnimationConfigData counts = Config({1});
        counts.soundCount = 0x00FFFFFF;
        WriteAnimationConfig(w, counts);
        AnimationConfigData expression = Config({1});
        expression.expressionVersion = 9;
        WriteAnimationConfig(w, expression);
        ok = snowseeds::WriteSeed(folder, "configs_damaged.bin", Seed(Repeat(kConfig), w)) && ok;
    }
    {
        // A set of two configurations and an empty slot, then sets of refused versions.
        ChunkFileWriter w;
        w.Header();
        AnimationConfigData empty;
        empty.version = 0;
        WriteAnimationConfigSet(w, {Config({0, 50}), empty, Config({30})});
        WriteAnimationConfigSet(w, {Config({})}, 2, 1);
        WriteAnimationConfigSet(w, {Config({})}, 1, 0);
        ok = snowseeds::WriteSeed(folder, "sets.bin", Seed(Repeat(kSet), w)) && ok;
    }
    {
        // Mode 2 reads the event records in turn: events, a timed event, a sound configuration.
        ChunkFileWriter w;
        w.Header();
        WriteAnimationEvents(w);
        WriteTimedEvent(w, -30);
        WriteSoundConfig(w, "Bip01 Head", 120, 1);
        ok = snowseeds::WriteSeed(folder, "events.bin", Seed(kEvents, w)) && ok;
    }
    {
        // Mode 4 reads a sound configuration, a rumble, then a configuration (here a rumble, refused).
        ChunkFileWriter w;
        w.Header();
        WriteSoundConfig(w, "node", 0, 0);
        WriteRumbleConfig(w, 0, 0, 0.0f, 1.0f, 0.5f);
        WriteRumbleConfig(w, 60, 600, 10.0f, 1.0f, 0.0f, 2);
        ok = snowseeds::WriteSeed(folder, "sound_rumble.bin", Seed(kSound, w)) && ok;
    }
    {
        ChunkFileWriter w;
        w.Header();
        WriteRumbleConfig(w, 0, 600, 10.0f, 1.0f, 0.25f);
        WriteRumbleConfig(w, 0, 0, 5.0f, 0.5f, 0.0f);
        WriteRumbleConfig(w, 0, 0, 0.0f, 1.0f, 1.0f);
        ok = snowseeds::WriteSeed(folder, "rumbles.bin", Seed(Repeat(kRumble), w)) && ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(AnimationConfig, WriteAnimationConfigSeeds);
