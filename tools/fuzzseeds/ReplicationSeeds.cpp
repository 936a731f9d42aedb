// Seeds of the replication fuzz target: region state streams for its fixture region (update,
// acknowledgement and restore), region, region-set and static-instance records, and the fixture
// game's streams (restore, update, acknowledgement).

#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "core/files/cOutStream.h"
#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <filesystem>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// Produces replication seeds, each a kind byte followed by a body. State, acknowledgement and game
// bodies are bit streams packed by cOutStream into a zeroed local buffer and copied out up to the
// bytes used, while region, region-set and static-instance bodies are block records from
// ChunkFileWriter. The kind byte alone decides how a body is read: update.bin and restore.bin hold
// the same bytes under kinds 0x00 and 0x02, and one acknowledgement stream serves three seeds.
// WriteReplicationSeeds writes every seed even after a failure and returns the combined result.
bool Save(const std::filesystem::path& folder, const char* name, uint8_t kind, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> bytes = snowseeds::Prefixed({kind}, body.begin(), body.end());
    return snowseeds::WriteSeed(folder, name, bytes);
}

// The fixture region's blocks: two trigger bits, the portal count and bits, two timers.
std::vector<uint8_t> StateStream(bool present, int portals)
{
    unsigned char buffer[128] = {};
    cOutStream out(buffer, sizeof(buffer));
    // The first bit tells whether the trigger block is there; when it is 0, the two trigger bits
    // are left out entirely.
    out.Write(present ? 1u : 0u, 1, false);
    if (present) {
        out.Write(1u, 1, false);
        out.Write(0u, 1, false);
    }
    out.Write(1u, 1, false);
    out.Write(portals, 8, true);
    // The count is written as given, but at most 64 bits follow. With 127 portals the stream
    // announces more than it holds, and with -4 it holds no portal bits at all.
    for (int i = 0; i < portals && i < 64; ++i) {
        out.Write(static_cast<unsigned int>(i & 1), 1, false);
    }
    out.Write(1u, 1, false);
    for (int i = 0; i < 2; ++i) {
        out.Write(1u, 1, false);
        out.Write(600, 32, true);
        // The timers differ only here: 0 for the first and 120 for the second.
        out.Write(120 * i, 32, true);
    }
    return std::vector<uint8_t>(buffer, buffer + out.GetByteSize());
}

// A set bit is followed by an 8-bit value and a clear bit by nothing, so the middle of the three
// parts is a single bit.
std::vector<uint8_t> AckStream()
{
    unsigned char buffer[16] = {};
    cOutStream out(buffer, sizeof(buffer));
    out.Write(1u, 1, false);
    out.Write(0xABu, 8, true);
    out.Write(0u, 1, false);
    out.Write(1u, 1, false);
    out.Write(1u, 8, true);
    return std::vector<uint8_t>(buffer, buffer + out.GetByteSize());
}

// The fixture game's blocks: the time scale (save restores only), three variables, two external
// variables, all present.
std::vector<uint8_t> GameStream(bool save)
{
    unsigned char buffer[64] = {};
    cOutStream out(buffer, sizeof(buffer));
    // Without save nothing marks the time scale as absent, so the reader must know from the kind
    // byte whether to expect it.
    if (save) {
        out.Write(1u, 1, false);
        out.Write(0.5f, true);
    }
    out.Write(1u, 1, false);
    for (float value : {0.0f, 1.0f, -2.75f}) {
        // Each value is sent with 17 integer and 11 fraction bits. A step is 1/2048, so -2.75 is
        // exact at -5632 steps.
        out.Write(value, 17, 11, true);
    }
    out.Write(1u, 1, false);
    // 65535.5 lies just below 65536, which tests the upper end of the integer bits.
    for (float value : {65535.5f, 3.0f}) {
        out.Write(value, 17, 11, true);
    }
    return std::vector<uint8_t>(buffer, buffer + out.GetByteSize());
}

// A type id of -1 names no object, so no GUID or name follows.
void NoReference(ChunkFileWriter& w)
{
    w.S16(-1);
    w.S16(0);
}

void ObjectPart(ChunkFileWriter& w, const char* name)
{
    w.BeginBlock(1);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.EndBlock();
}

void Event(ChunkFileWriter& w)
{
    w.BeginBlock(2);
    w.BeginBlock(0);
    w.S32(0);
    w.EndBlock();
    w.U32(0);
    w.U32(0);
    w.EndBlock();
}

// Versions 3 to 6 differ in their optional parts: version 3 alone has the object list, 4 adds one
// reference, 5 a second, and 6 a second event.
std::vector<uint8_t> RegionRecord(unsigned int version)
{
    ChunkFileWriter w;
    // The outer version has to rise together with the second event below, since both depend on
    // version 6.
    w.BeginBlock(version >= 6 ? 4 : 3);
    w.BeginBlock(version);
    w.BeginBlock(1);
    ObjectPart(w, "Region");
    w.EndBlock();
    w.U32(0);
    if (version == 3) {
        w.S32(1);
        w.BeginObject(103, 10);
        w.U32(0xDEAD);
        w.EndBlock();
    }
    if (version >= 4) {
        NoReference(w);
    }
    if (version >= 5) {
        NoReference(w);
    }
    // A list of one entry whose object is null.
    w.S32(1);
    w.NoObject();
    w.EndBlock();
    Event(w);
    if (version >= 6) {
        Event(w);
    }
    w.EndBlock();
    return w.Data();
}

std::vector<uint8_t> RegionSetRecord(int count)
{
    ChunkFileWriter w;
    w.BeginBlock(2);
    w.U32(0x1234);
    w.S32(count);
    // The count is stored unchanged, but no more than eight GUIDs are written, with low halves
    // counting from 1.
    for (int i = 0; i < count && i < 8; ++i) {
        w.Guid(0x100, static_cast<uint32_t>(i + 1));
    }
    w.EndBlock();
    return w.Data();
}

// Version 9 carries two extra words before the final flag; version 10 goes straight from the float
// to the flag.
std::vector<uint8_t> StaticInstanceRecord(unsigned int version)
{
    ChunkFileWriter w;
    w.BeginBlock(version);
    ObjectPart(w, "Instance");
    NoReference(w);
    w.BeginObject(749, 1); // a geometry class the target does not know
    w.U32(7);
    // Closes the block that BeginObject opened, so the fields after it belong to the instance
    // again.
    w.EndBlock();
    w.F32(0.0f);
    if (version == 9) {
        w.U32(1);
        w.U32(2);
    }
    w.Bool(true);
    w.EndBlock();
    return w.Data();
}

bool WriteReplicationSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ReplicationFuzz";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    bool ok = true;
    ok = Save(folder, "update.bin", 0x00, StateStream(true, 3)) && ok;
    ok = Save(folder, "update_many_portals.bin", 0x00, StateStream(true, 127)) && ok;
    ok = Save(folder, "update_negative_portals.bin", 0x00, StateStream(false, -4)) && ok;
    ok = Save(folder, "ack_high.bin", 0x01, AckStream()) && ok;
    ok = Save(folder, "ack_low.bin", 0x09, AckStream()) && ok;
    ok = Save(folder, "restore.bin", 0x02, StateStream(true, 3)) && ok;
    for (unsigned int version = 3; version <= 6; ++version) {
        // The name is kept in a variable so that the pointer from c_str() stays valid during the
        // Save call.
        const std::string name = "region_v" + std::to_string(version) + ".bin";
        ok = Save(folder, name.c_str(), 0x03, RegionRecord(version)) && ok;
    }
    ok = Save(folder, "region_set.bin", 0x04, RegionSetRecord(2)) && ok;
    ok = Save(folder, "region_set_three.bin", 0x04, RegionSetRecord(3)) && ok;
    // Kind 0x0D is 0x05 with bit 3 set; the same bit separates the two region acknowledgements and
    // the game restore from the game update.
    ok = Save(folder, "static_v10.bin", 0x0D, StaticInstanceRecord(10)) && ok;
    ok = Save(folder, "static_v9_unresolved.bin", 0x05, StaticInstanceRecord(9)) && ok;
    ok = Save(folder, "game_restore.bin", 0x06, GameStream(true)) && ok;
    ok = Save(folder, "game_update.bin", 0x0E, GameStream(false)) && ok;
    ok = Save(folder, "game_ack.bin", 0x07, AckStream()) && ok;
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(Replication, WriteReplicationSeeds);
