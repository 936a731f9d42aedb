// Seeds of the region content fuzz target (fuzz/RegionContentFuzz.cpp): timers, triggers of both
// versions, room instances and surfaces of every version, with null references and empty events, and
// an event whose statement list names a map.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// Builds region content seeds by writing one record per seed through ChunkFileWriter and putting a
// mode byte in front. The low two bits of that byte give one of four record kinds, and kTwice and
// kReset are separate bits combined with them, so kSurface | kTwice is 7. Timer, Trigger,
// RoomInstance and Surface each assemble a record from the shared pieces ObjectPart, EmptyEvent
// and NullRef. Fields carry no tags, so the order of the writer calls is the layout, and each
// BeginBlock needs its EndBlock.
enum Mode : uint8_t
{
    kTimer = 0,
    kTrigger = 1,
    kRoomInstance = 2,
    kSurface = 3,
    kTwice = 4,
    kReset = 8,
};

// The name sits in its own inner block, and the 16-bit zero belongs to the outer one, so it has to
// follow the first EndBlock.
void ObjectPart(ChunkFileWriter& w, const std::string& name)
{
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
}

// Same shape as EventNamingAMap with a statement count of zero, so no type id or statement block
// follows the count.
void EmptyEvent(ChunkFileWriter& w)
{
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.S32(0);
    w.EndBlock();
    w.U32(0);
    w.U32(0);
    w.EndBlock();
}

// An event whose statement list names a map record: only statements may be made from it.
void EventNamingAMap(ChunkFileWriter& w)
{
    constexpr int32_t kMapTypeId = 101;
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.S32(1);
    // The type id stands in front of the entry's own block, which is left empty.
    w.S32(kMapTypeId);
    w.BeginBlock(1);
    w.EndBlock();
    w.EndBlock();
    w.U32(0);
    w.U32(0);
    w.EndBlock();
}

// A type id of -1 names no object, so the reference ends after these two 16-bit values.
void NullRef(ChunkFileWriter& w)
{
    w.S16(-1);
    w.S16(1);
}

void Timer(ChunkFileWriter& w, uint32_t flags, int32_t duration)
{
    w.BeginBlock(1);
    ObjectPart(w, "Countdown");
    w.U32(flags);
    w.S32(duration);
    // The number of events is not written, so a reader has to expect exactly four.
    for (int i = 0; i < 4; ++i) {
        EmptyEvent(w);
    }
    w.EndBlock();
}

// Only the first of the three events can name a map. The categories argument is both the written
// count and the number of entries that follow, so the two agree for zero and above.
void Trigger(ChunkFileWriter& w, uint32_t version, uint32_t kind, int32_t categories, bool mapInEvent = false)
{
    w.BeginBlock(version);
    ObjectPart(w, "Gate");
    w.Bool(true);
    for (int i = 0; i < 3; ++i) {
        if (mapInEvent && i == 0) {
            EventNamingAMap(w);
        } else {
            EmptyEvent(w);
        }
    }
    w.BeginBlock(1);
    w.U32(1);
    w.F32(2.0f);
    w.Vec3(1.0f, 1.0f, 1.0f);
    w.Vec3(0.0f, 0.0f, 0.0f);
    w.Vec3(1.0f, 0.0f, 0.0f);
    w.Vec3(0.0f, 1.0f, 0.0f);
    w.Vec3(0.0f, 0.0f, 1.0f);
    w.EndBlock();
    w.U32(kind);
    NullRef(w);
    w.S32(categories);
    for (int32_t i = 0; i < categories; ++i) {
        NullRef(w);
        // Each entry gets a different value: two categories give 0x10000 and 0x20000.
        w.U32(0x10000u * static_cast<uint32_t>(i + 1));
    }
    // The trailing number exists from version 4 on; a version 3 record ends after its categories.
    if (version >= 4) {
        w.S32(3);
    }
    w.EndBlock();
}

void RoomInstance(ChunkFileWriter& w)
{
    w.BeginBlock(1);
    ObjectPart(w, "Hall");
    NullRef(w);
    NullRef(w);
    EmptyEvent(w);
    EmptyEvent(w);
    w.EndBlock();
}

// The two versions act independently: engineVersion selects the fields of the inner block, and
// version only sets how many events follow it.
void Surface(ChunkFileWriter& w, uint32_t version, uint32_t engineVersion)
{
    w.BeginBlock(version);
    w.BeginBlock(engineVersion);
    ObjectPart(w, "Ice");
    w.U32(1);
    w.U32(0x2);
    if (engineVersion == 6) {
        for (int i = 0; i < 4; ++i) {
            w.U32(0);
        }
    }
    w.U32(0xFFA0A0A0u);
    // Engine version 11 takes these three words and also the four floats below, while 10 takes the
    // words alone and 12 replaces them with a reference and one word.
    if (engineVersion == 10 || engineVersion == 11) {
        for (int i = 0; i < 3; ++i) {
            w.U32(0);
        }
    }
    if (engineVersion >= 12) {
        NullRef(w);
        w.U32(0);
    }
    if (engineVersion >= 11) {
        w.F32(1.0f);
        w.F32(5.0f);
        w.F32(90.0f);
        w.F32(2.0f);
    }
    if (engineVersion == 13) {
        w.Bool(true);
    }
    w.EndBlock();
    // Versions 2, 3 and 4 give 1, 2 and 4 events; any other version gives 5.
    const int events = version == 2 ? 1 : version == 3 ? 2 : version == 4 ? 4 : 5;
    for (int i = 0; i < events; ++i) {
        EmptyEvent(w);
    }
    w.EndBlock();
}

bool WriteRegionContentSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "RegionContentFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return false;
    }
    bool ok = true;
    // Each call starts a fresh writer, so no bytes carry over between seeds. WriteSeed stands left
    // of the &&, so it still runs after an earlier failure.
    auto seed = [&](const std::string& name, uint8_t mode, const std::function<void(ChunkFileWriter&)>& body) {
        ChunkFileWriter w;
        body(w);
        std::vector<uint8_t> bytes = snowseeds::Prefixed({mode}, w.Data().begin(), w.Data().end());
        ok = snowseeds::WriteSeed(folder, name, bytes) && ok;
    };
    seed("timer_repeat.bin", kTimer | kReset, [](ChunkFileWriter& w) { Timer(w, 0x6, 600); });
    seed("timer_oneshot.bin", kTimer | kTwice, [](ChunkFileWriter& w) { Timer(w, 0x0, 0); });
    seed("trigger_v4.bin", kTrigger, [](ChunkFileWriter& w) { Trigger(w, 4, 2, 2); });
    seed("trigger_v3.bin", kTrigger | kTwice, [](ChunkFileWriter& w) { Trigger(w, 3, 4, 0); });
    seed("trigger_event_naming_a_map.bin", kTrigger, [](ChunkFileWriter& w) { Trigger(w, 4, 2, 0, true); });
    seed("room_instance.bin", kRoomInstance, [](ChunkFileWriter& w) { RoomInstance(w); });
    // Engine version 7 meets none of the version conditions, which makes this the shortest inner
    // block of the surface seeds.
    seed("surface_v2.bin", kSurface, [](ChunkFileWriter& w) { Surface(w, 2, 7); });
    seed("surface_v3.bin", kSurface, [](ChunkFileWriter& w) { Surface(w, 3, 11); });
    seed("surface_v4.bin", kSurface | kTwice, [](ChunkFileWriter& w) { Surface(w, 4, 13); });
    seed("surface_v5.bin", kSurface, [](ChunkFileWriter& w) { Surface(w, 5, 14); });
    seed("surface_engine_v6.bin", kSurface, [](ChunkFileWriter& w) { Surface(w, 5, 6); });
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(RegionContent, WriteRegionContentSeeds);
