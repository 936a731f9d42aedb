// Seeds of the streamed-cinematic fuzz target: capture streams (load part, then state part) for
// the GUIDs the target's map knows, controller-state value records of both versions, package
// records, and package, entry and list blocks of every version.

#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "core/files/cOutStream.h"
#include "core/objects/cGUID.h"
#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/CinematicWriter.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// The body is kept whole, because the records and blocks here are written without a file header.
// Nothing has to be cut off, and offsets count from the start of the body.
bool Save(const std::filesystem::path& folder, const char* name, uint8_t mode, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> bytes = snowseeds::Prefixed({mode}, body.begin(), body.end());
    return snowseeds::WriteSeed(folder, name, bytes);
}

// Holds what Capture writes. A slot's playing flag counts only if the slot is present, and pending
// only if hasPending is set; otherwise their values never reach the stream.
struct CaptureState
{
    cGUID slots[2];
    bool present[2];
    bool playing[2];
    int index;
    // In progress, load started, full-screen showing, full-screen, next full-screen, needs load,
    // start pending.
    bool bits[7];
    bool hasPending;
    cGUID pending;
    cGUID next;
};

// A package run's fields: initiator, parameter, play time, line end, next event, the chained
// cinematic, its initiator and parameter.
void RunFields(cOutStream& out, int nextEvent)
{
    // Capture and the package records share this sequence, so a change of order or width here
    // alters both kinds of seed. Only the next event varies.
    cHandle().Write(out);
    out.Write(1.0f, true);
    cTimeValue(150).Write(out);
    cTimeValue(300).Write(out);
    out.Write(nextEvent, 32, true);
    cHandle().Write(out);
    cHandle().Write(out);
    out.Write(0.0f, true);
}

// Fields are packed by bits, so each flag takes one bit and shifts all that follows. A flag and
// the fields that depend on it must therefore agree, or the rest of the stream is read at the
// wrong place.
std::vector<uint8_t> Capture(const CaptureState& c)
{
    unsigned char buffer[256] = {};
    cOutStream out(buffer, sizeof(buffer));
    c.slots[0].Write(out);
    c.slots[1].Write(out);
    for (int slot = 0; slot < 2; ++slot) {
        // An absent slot costs one bit, a present but idle one two bits, and a playing one two
        // bits plus the run's fields.
        out.Write(c.present[slot] ? 1u : 0u, 1, false);
        if (c.present[slot]) {
            // The streamed cinematic's own record: playing, then the run's fields.
            out.Write(c.playing[slot] ? 1u : 0u, 1, false);
            if (c.playing[slot]) {
                RunFields(out, 1);
            }
        }
    }
    // The index is written in full and unchecked, which lets a seed carry a value that names
    // neither slot.
    out.Write(c.index, 32, true);
    for (bool bit : c.bits) {
        out.Write(bit ? 1u : 0u, 1, false);
    }
    out.Write(c.hasPending ? 1u : 0u, 1, false);
    if (c.hasPending) {
        c.pending.Write(out);
    }
    c.next.Write(out);
    // Only the bytes in use are returned, not the unused rest of the buffer.
    return std::vector<uint8_t>(buffer, buffer + out.GetByteSize());
}

// Only the primary byte varies; the other selector bytes are zero and the references name nothing.
// The three inner blocks must keep their order within the outer one.
void EntitySelector(ChunkFileWriter& w, uint8_t primary)
{
    w.BeginBlock(3);
    w.BeginBlock(1);
    w.NoObject();
    w.EndBlock();
    w.BeginBlock(2);
    w.U8(primary);
    w.U8(0);
    w.U8(0);
    w.S16(-1);
    w.S16(0);
    w.EndBlock();
    // The relationship entry: kind 1, modifier 0, no enumeration, no offset.
    w.BeginBlock(5);
    w.BeginBlock(1);
    w.U8(1);
    w.U8(0);
    w.S16(-1);
    w.S16(0);
    w.U32(0);
    w.EndBlock();
    w.BeginBlock(1);
    w.NoObject();
    w.EndBlock();
    w.EndBlock();
    w.EndBlock();
}

// Version 3 adds the source in front and the index object at the end. For any other version both
// arguments are ignored, so the version 2 seed passes zeros for them.
std::vector<uint8_t> ControllerRecord(uint32_t version, int32_t source, int32_t state, int32_t button, uint8_t primary,
                                      float index)
{
    ChunkFileWriter w;
    w.BeginBlock(version);
    w.BeginBlock(1);
    w.BeginBlock(1);
    w.EndBlock();
    w.EndBlock();
    if (version == 3) {
        w.S32(source);
    }
    w.S32(state);
    w.S32(button);
    EntitySelector(w, primary);
    if (version == 3) {
        // The index is not a bare float: it lies in an object of type 114 inside a block of its
        // own, behind an empty nested pair. The two EndBlock calls after the float close the
        // object and then this block.
        w.BeginBlock(1);
        w.BeginObject(114, 1);
        w.BeginBlock(1);
        w.BeginBlock(1);
        w.EndBlock();
        w.EndBlock();
        w.F32(index);
        w.EndBlock();
        w.EndBlock();
    }
    w.EndBlock();
    return w.Data();
}

bool WriteStreamedCinematicSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "StreamedCinematicFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return false;
    }
    const cGUID a(1, 1);
    const cGUID b(2, 2);
    const cGUID c(3, 3);
    bool ok = true;
    ok = Save(folder, "idle.bin", 0x00, Capture({{}, {false, false}, {false, false}, 0, {}, false, {}, {}})) && ok;
    // Only slot 1 is filled, and the index of 1 points at it. The first four flags are set, so
    // this seed shows a run with no load or start outstanding.
    ok = Save(folder, "playing.bin", 0x00,
              Capture({{{}, a},
                       {false, true},
                       {false, true},
                       1,
                       {true, true, true, true, false, false, false},
                       false,
                       {},
                       {}})) &&
         ok;
    // Both slots are present but only slot 0 plays, while b waits in slot 1 and is also the
    // pending GUID. This is the seed with both a pending and a next GUID.
    ok =
        Save(folder, "chained.bin", 0x00,
             Capture(
                 {{a, b}, {true, true}, {true, false}, 0, {true, true, true, true, true, false, false}, true, b, c})) &&
        ok;
    // Neither slot is present, so each gives a single zero bit. The flags set are the first and
    // the last two: in progress, needs load and start pending.
    ok = Save(folder, "pending.bin", 0x00,
              Capture({{},
                       {false, false},
                       {false, false},
                       0,
                       {true, false, false, false, false, true, true},
                       true,
                       c,
                       {}})) &&
         ok;
    // The slots are numbered 0 and 1, so an index of 2 is just past the end.
    ok = Save(folder, "bad_index.bin", 0x00, Capture({{}, {false, false}, {false, false}, 2, {}, false, {}, {}})) && ok;
    ok = Save(folder, "controller_v3.bin", 0x01, ControllerRecord(3, 2, 0, 14, 1, 1.0f)) && ok;
    ok = Save(folder, "controller_v3_all.bin", 0x01, ControllerRecord(3, 3, 10, 14, 0, 0.0f)) && ok;
    ok = Save(folder, "controller_v3_rumble.bin", 0x01, ControllerRecord(3, 0, 11, 14, 0, 0.0f)) && ok;
    ok = Save(folder, "controller_v2.bin", 0x01, ControllerRecord(2, 0, 7, 41, 1, 0.0f)) && ok;
    // A package's own record (mode byte 2: after it, bit 0 starts a run first, bits 1-2 choose
    // the replication mode), and data blocks (mode byte 3: then the kind).
    for (auto [name, first, playing, next] :
         {std::tuple{"record_restart.bin", 0x01, true, 2}, std::tuple{"record_new.bin", 0x00, true, 1},
          std::tuple{"record_far.bin", 0x00, true, 99}, std::tuple{"record_end.bin", 0x01, false, 0},
          std::tuple{"record_net.bin", 0x02, true, 3}}) {
        unsigned char buffer[128] = {};
        cOutStream out(buffer, sizeof(buffer));
        // For "record_end.bin" this single zero bit is the whole record, and its next event is not
        // written.
        out.Write(playing ? 1u : 0u, 1, false);
        if (playing) {
            RunFields(out, next);
        }
        // Save puts the mode in front of this byte, so "record_net.bin" starts with 0x02, 0x02 and
        // then the record. In that second byte bit 0 is clear and bits 1-2 hold 1.
        std::vector<uint8_t> body =
            snowseeds::Prefixed({static_cast<uint8_t>(first)}, buffer, buffer + out.GetByteSize());
        ok = Save(folder, name, 0x02, body) && ok;
    }
    snowtools::CinematicData cinematic;
    cinematic.events = {{5, "", 30}, {5, "line", 60, 2}};
    snowtools::StreamedCinematicEntryData entry;
    entry.guid[0] = 1;
    entry.guid[1] = 1;
    entry.fullScreen = true;
    entry.chain = true;
    entry.secondGuid[1] = 7;
    // Adds the kind: 0 for a package, 1 for an entry, 2 for a list. Together with the mode from
    // Save, a list seed starts with 0x03, 0x02.
    const auto block = [](uint8_t kind, const ChunkFileWriter& w) {
        return snowseeds::Prefixed({kind}, w.Data().begin(), w.Data().end());
    };
    for (uint32_t version : {1u, 2u, 3u}) {
        ChunkFileWriter w;
        snowtools::WriteStreamedCinematicBlock(w, "Package", cinematic, version);
        // The pointer from c_str() belongs to a temporary string, which lives until the end of
        // this statement and so outlasts the call to Save.
        ok = Save(folder, ("package_v" + std::to_string(version) + ".bin").c_str(), 0x03, block(0, w)) && ok;
    }
    for (uint32_t version : {2u, 3u}) {
        entry.version = version;
        ChunkFileWriter w;
        snowtools::WriteStreamedCinematicEntryBlock(w, entry);
        ok = Save(folder, ("entry_v" + std::to_string(version) + ".bin").c_str(), 0x03, block(1, w)) && ok;
    }
    // The list version below is separate from the entry version: both lists hold entries of
    // version 3.
    entry.version = 3;
    for (uint32_t version : {1u, 2u}) {
        ChunkFileWriter w;
        // The same entry goes in twice, so each list contains a duplicate GUID.
        snowtools::WriteStreamedCinematicListBlock(w, "Main", {entry, entry}, version);
        ok = Save(folder, ("list_v" + std::to_string(version) + ".bin").c_str(), 0x03, block(2, w)) && ok;
    }
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(StreamedCinematic, WriteStreamedCinematicSeeds);
