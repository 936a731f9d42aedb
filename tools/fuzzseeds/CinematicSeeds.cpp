// Seeds of CinematicFuzz: a mode byte, then either blocks of cinematic data in a data file without the header the
// harness writes (cinematics, events, external cinematics, voice-overs, sound and damaged), or, with mode bit 7,
// the playing runs' save record naming the harness's two cinematics (keys of GUIDs C1:1 and C1:2).

#include "core/files/cOutStream.h"
#include "core/objects/cGUID.h"
#include "core/objects/cObjectKey.h"
#include "core/system/cTimeValue.h"
#include "engine/platform/tests/support/SoundFileWriter.h"
#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/CinematicWriter.h"

#include <climits>
#include <string>

namespace {

using namespace snowtools;

// Mode bytes that read all three blocks with one reader: a step of 4 keeps the kind.
enum Mode : uint8_t
{
    kCinematics = 0x30,
    kEvents = 0x31,
    kExternals = 0x32,
    kVoiceOvers = 0x33,
    kSaveRecord = 0x80,
};

std::vector<uint8_t> Seed(uint8_t mode, const ChunkFileWriter& w)
{
    return snowseeds::Prefixed({mode}, w.Data().begin() + 8, w.Data().end());
}

CinematicData Sample(int events)
{
    CinematicData d;
    d.name = "FuzzCinematic";
    for (int i = 0; i < events; ++i) {
        CinematicEventData e;
        e.label = "line " + std::to_string(i);
        e.time = 300 * i;
        e.listed = static_cast<uint32_t>(i % 3);
        d.events.push_back(e);
    }
    d.options[1] = true;
    return d;
}

// One save record: marker, the cinematic's key, then the run's fields.
void Record(cOutStream& out, const cGUID& cinematic, int playTime, int lineEnd, int nextEvent)
{
    out.Write(1u, 1, false);
    cObjectKey(cinematic).Write(out);
    cObjectKey().Write(out);
    out.Write(0.5f, true);
    cTimeValue(playTime).Write(out);
    cTimeValue(lineEnd).Write(out);
    out.Write(nextEvent, 32, true);
    cObjectKey(cGUID(0xC1, 2)).Write(out);
    cObjectKey().Write(out);
    out.Write(1.0f, true);
}

bool WriteCinematicSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "CinematicFuzz";
    bool ok = true;
    {
        ChunkFileWriter w;
        w.Header();
        WriteCinematicBlock(w, Sample(3));
        CinematicData old = Sample(1);
        old.version = 4;
        WriteCinematicBlock(w, old);
        CinematicData damaged = Sample(2);
        damaged.eventCountOverride = 0x7FFFFFFF;
        WriteCinematicBlock(w, damaged);
        ok = snowseeds::WriteSeed(folder, "cinematics.bin", Seed(kCinematics, w)) && ok;
    }
    {
        ChunkFileWriter w;
        w.Header();
        WriteCinematicEventBlock(w, {5, "", 0});
        WriteCinematicEventBlock(w, {5, "hello", 600, 2, true});
        WriteCinematicEventBlock(w, {5, "x", 10, 1, false, 0x10000, 0x10000});
        ok = snowseeds::WriteSeed(folder, "events.bin", Seed(kEvents, w)) && ok;
    }
    {
        ChunkFileWriter w;
        w.Header();
        WriteExternalCinematicBlock(w, "FuzzExternal", Sample(4));
        WriteExternalCinematicBlock(w, "Refused", Sample(1), 2);
        ok = snowseeds::WriteSeed(folder, "externals.bin", Seed(kExternals, w)) && ok;
    }
    {
        ChunkFileWriter w;
        w.Header();
        for (uint32_t version : {3u, 2u}) {
            w.BeginBlock(version);
            sndfile::Options options;
            options.maxDistance = 40.0f;
            options.minDistance = 10.0f;
            sndfile::SoundDataBlock(w, "FuzzVoiceOver", options, sndfile::Samples{});
            for (int text = 0; text < 2; ++text) {
                w.S16(-1); // no string table
                w.S16(1);
                w.U32(static_cast<uint32_t>(text));
            }
            w.EndBlock();
        }
        ok = snowseeds::WriteSeed(folder, "voiceovers.bin", Seed(kVoiceOvers, w)) && ok;
    }
    {
        // Two runs of the harness's cinematics, one whose cinematic is unknown, and next-event indices
        // outside the events.
        unsigned char buffer[256] = {};
        cOutStream out(buffer, sizeof(buffer));
        Record(out, cGUID(0xC1, 1), 400, 900, 2);
        Record(out, cGUID(0xDEAD, 1), 100, 0, 1);
        Record(out, cGUID(0xC1, 2), 1300, 1200, 7);
        Record(out, cGUID(0xC1, 2), 0, 0, -3);
        Record(out, cGUID(0xC1, 1), 0, 0, INT_MIN);
        out.Write(0u, 1, false);
        std::vector<uint8_t> bytes = snowseeds::Prefixed({kSaveRecord}, buffer, buffer + out.GetByteSize());
        ok = snowseeds::WriteSeed(folder, "save_record.bin", bytes) && ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Cinematic, WriteCinematicSeeds);
