// Seeds of the scene module's fuzz targets, written with the engine's own stream writer and the
// chunked-format writer.

#include "tools/fuzzseeds/WorldFuzzSeeds.h"
#include "tools/fuzzseeds/FuzzSeedSupport.h"

#include "core/files/cOutStream.h"
#include "tools/testsupport/ChunkFileWriter.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool SaveBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// One slot of the camera's effect record: enabled bit, weight, direction, fade time, effect key.
struct SlotSeed
{
    bool enabled;
    float weight;
    float direction;
    int fadeTicks;
    unsigned int effectKey;
};

// CameraEffectSlotsFuzz: two bytes of elapsed ticks, then the eight-slot record.
bool CameraEffectSlotSeeds(const std::filesystem::path& folder)
{
    const SlotSeed defaults{false, 1.0f, 0.0f, 0, 0};
    const SlotSeed fadingIn{true, 0.25f, 1.0f, 300, 3}; // key 3 names the harness's loaded effect
    const SlotSeed fadingOut{true, 0.5f, -1.0f, 600, 0};
    const SlotSeed outOfRange{true, 1.5f, -1.0f, -20, 0x1234};
    const struct
    {
        const char* name;
        uint16_t elapsed;
        SlotSeed slots[8];
    } seeds[] = {
        {"defaults.bin", 10, {defaults, defaults, defaults, defaults, defaults, defaults, defaults, defaults}},
        {"fading.bin", 150, {fadingIn, defaults, fadingOut, defaults, fadingIn, fadingOut, defaults, fadingIn}},
        {"outofrange.bin",
         600,
         {outOfRange, fadingIn, outOfRange, fadingOut, defaults, outOfRange, fadingIn, defaults}},
    };
    bool ok = true;
    for (const auto& seed : seeds) {
        std::vector<uint8_t> record(128, 0);
        cOutStream out(record.data(), static_cast<int>(record.size()));
        for (const SlotSeed& s : seed.slots) {
            out.Write(s.enabled ? 1u : 0u, 1, false);
            out.Write(s.weight, 2, 10, true);
            out.Write(s.direction, 2, 10, true);
            out.Write(s.fadeTicks, 32, true);
            out.Write(s.effectKey, 32, true);
        }
        record.resize(static_cast<std::size_t>(out.GetByteSize()));
        std::vector<uint8_t> bytes =
            snowseeds::Prefixed({static_cast<uint8_t>(seed.elapsed >> 8), static_cast<uint8_t>(seed.elapsed)},
                                record.begin(), record.end());
        ok = SaveBytes(folder / seed.name, bytes) && ok;
    }
    return ok;
}

using snowtools::ChunkFileWriter;

// The cObject part of a resource block: version 2 around the name block, then the flags word.
void ObjectPart(ChunkFileWriter& w, const char* name)
{
    w.BeginBlock(2);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U16(0);
    w.EndBlock();
}

void GeomTemplate(ChunkFileWriter& w)
{
    w.BeginBlock(1);
    ObjectPart(w, "Boulder");
    w.EndBlock();
}

void DynamicTemplate(ChunkFileWriter& w)
{
    w.BeginBlock(2);
    GeomTemplate(w);
    w.F32(40.0f);
    w.EndBlock();
}

// A box of half-size 4 around (1, 2, 3): a chain of six nodes, each behind its plane the back leaf.
void HullLists(ChunkFileWriter& w)
{
    const float planes[6][4] = {{1, 0, 0, -3},  {-1, 0, 0, -5}, {0, 1, 0, -2},
                                {0, -1, 0, -6}, {0, 0, 1, -1},  {0, 0, -1, -7}};
    w.U32(6);
    for (uint8_t i = 0; i < 6; ++i) {
        w.U8(i);
        w.U8(255);
        w.U8(i == 5 ? 254 : static_cast<uint8_t>(i + 1));
    }
    w.U32(6);
    for (const auto& p : planes) {
        w.Vec3(p[0], p[1], p[2]);
        w.F32(p[3]);
    }
}

void Hull(ChunkFileWriter& w, uint32_t platformVersion)
{
    w.BeginBlock(1);
    HullLists(w);
    w.EndBlock();
    w.BeginBlock(platformVersion);
    if (platformVersion > 0) {
        w.U32(0x12345678u);
    }
    w.EndBlock();
}

void OldHull(ChunkFileWriter& w)
{
    w.BeginBlock(1);
    HullLists(w);
    w.EndBlock();
}

void Environment(ChunkFileWriter& w)
{
    w.BeginBlock(2);
    ObjectPart(w, "Swamp");
    w.Bool(true);
    w.F32(20.0f);
    w.F32(300.0f);
    w.U32(0xFF406080u);
    w.S16(-1); // no sky
    w.S16(0);
    w.Bool(false);
    w.S32(300);
    w.EndBlock();
}

// WorldBlockFuzz: a mode byte (block i is read by reader (mode + i) % 5 for modes below 16: template,
// dynamic template, hull, old hull, environment), then the file without its header.
bool WorldBlockSeeds(const std::filesystem::path& folder)
{
    bool ok = true;
    {
        ChunkFileWriter w;
        GeomTemplate(w);
        DynamicTemplate(w);
        Hull(w, 0);
        std::vector<uint8_t> bytes = snowseeds::Prefixed({0x00}, w.Data().begin(), w.Data().end());
        ok = SaveBytes(folder / "templates.bin", bytes) && ok;
    }
    {
        ChunkFileWriter w;
        Hull(w, 1);
        OldHull(w);
        Environment(w);
        std::vector<uint8_t> bytes = snowseeds::Prefixed({0x02}, w.Data().begin(), w.Data().end());
        ok = SaveBytes(folder / "hulls.bin", bytes) && ok;
    }
    {
        ChunkFileWriter w;
        Environment(w);
        GeomTemplate(w);
        DynamicTemplate(w);
        std::vector<uint8_t> bytes = snowseeds::Prefixed({0x04}, w.Data().begin(), w.Data().end());
        ok = SaveBytes(folder / "environment.bin", bytes) && ok;
    }
    return ok;
}

// A reference record to one of the objects RoomBlockFuzz keeps (GUID 0x5CE0:guid), or to nothing.
void Ref(ChunkFileWriter& w, int16_t typeId, uint32_t guid)
{
    w.S16(typeId);
    w.S16(1);
    w.Guid(0x5CE0u, guid);
    w.U32(0);
    w.Name("ref");
    w.Bool(false);
}

void NoRef(ChunkFileWriter& w)
{
    w.S16(-1);
    w.S16(0);
}

// A box tree over the harness's two rooms: an interior root over two leaves of one room each.
void RoomTree(ChunkFileWriter& w)
{
    const uint16_t ab[3][2] = {{0, 0x8001}, {0, 1}, {1, 1}};
    w.U32(3);
    for (const auto& n : ab) {
        w.U16(n[0]);
        w.U16(n[1]);
        w.Vec3(0, 0, 0);
        w.Vec3(20, 10, 10);
    }
    w.U32(2);
    Ref(w, 540, 1);
    Ref(w, 540, 2);
}

// A room of the given version: a box hull around (0, 0, 0)-(10, 10, 10), the harness's two portals (the
// second reversed), two child rooms, a frame, and a fluid in the form of that version; no static model.
void Room(ChunkFileWriter& w, uint32_t version)
{
    w.BeginBlock(version);
    ObjectPart(w, "Hall");
    w.U32(0x1);
    w.Vec3(0, 0, 0);
    w.Vec3(10, 10, 10);
    if (version <= 3) {
        HullLists(w);
    } else {
        w.BeginObject(602, 1);
        HullLists(w);
        w.EndBlock();
        w.BeginBlock(1);
        w.U32(0);
        w.EndBlock();
    }
    w.U32(2);
    Ref(w, 542, 3);
    Ref(w, 542, 4);
    NoRef(w);
    RoomTree(w);
    w.U32(0);
    w.U32(2);
    w.U16(0x7FFF);
    w.U16(0x8001);
    w.Vec3(0, 0, 0);
    w.Vec3(1, 0, 0);
    w.Vec3(0, 1, 0);
    w.Vec3(0, 0, 1);
    w.U32(0);
    NoRef(w);
    w.U32(1);
    if (version == 2 || version == 3) {
        w.BeginBlock(1);
        HullLists(w);
        w.F32(1.0f);
        w.F32(0.5f);
        w.U32(0);
        w.EndBlock();
    } else {
        w.BeginObject(603, 1);
        w.BeginObject(602, 1);
        HullLists(w);
        w.EndBlock();
        w.BeginBlock(1);
        w.U32(0);
        w.EndBlock();
        w.F32(1.0f);
        w.F32(0.5f);
        w.EndBlock();
    }
    if (version >= 3) {
        w.S32(-1); // no light grid
    }
    w.Bool(false);
    w.EndBlock();
}

void RoomSet(ChunkFileWriter& w, uint32_t version)
{
    w.BeginBlock(version);
    ObjectPart(w, "Wing");
    RoomTree(w);
    if (version == 2) {
        w.U32(2);
        Ref(w, 542, 3);
        Ref(w, 542, 4);
    }
    w.EndBlock();
}

// The wall x = 10 from y 0 to 4 and z 0 to 3, the room at x < 10 in front.
void Portal(ChunkFileWriter& w)
{
    w.BeginBlock(1);
    ObjectPart(w, "Door");
    const float values[] = {10,  0,  0, 10, 0, 3, 10, 4,  3, 10, 4, 0, -1, 0, 0,
                            -10, 10, 0, 0,  0, 0, 1,  -1, 0, 0,  0, 1, 0,  3, 4};
    for (float v : values) {
        w.F32(v);
    }
    w.EndBlock();
}

// RoomBlockFuzz: a mode byte (block i is read by reader (mode + i * (1 + mode / 16)) % 3: room, room set,
// portal), then the file without its header.
bool RoomBlockSeeds(const std::filesystem::path& folder)
{
    bool ok = true;
    {
        ChunkFileWriter w;
        Room(w, 4);
        RoomSet(w, 2);
        Portal(w);
        std::vector<uint8_t> bytes = snowseeds::Prefixed({0}, w.Data().begin(), w.Data().end());
        ok = SaveBytes(folder / "room4.bin", bytes) && ok;
    }
    {
        ChunkFileWriter w;
        Room(w, 2);
        Portal(w);
        RoomSet(w, 1);
        std::vector<uint8_t> bytes = snowseeds::Prefixed({18}, w.Data().begin(), w.Data().end());
        ok = SaveBytes(folder / "room2.bin", bytes) && ok;
    }
    {
        ChunkFileWriter w;
        RoomSet(w, 1);
        Room(w, 3);
        Portal(w);
        std::vector<uint8_t> bytes = snowseeds::Prefixed({16}, w.Data().begin(), w.Data().end());
        ok = SaveBytes(folder / "set1.bin", bytes) && ok;
    }
    return ok;
}

bool Folder(const std::filesystem::path& root, const char* target, std::filesystem::path* out)
{
    *out = root / target;
    std::error_code error;
    std::filesystem::create_directories(*out, error);
    return !error;
}

} // namespace

bool WriteWorldFuzzSeeds(const std::filesystem::path& root)
{
    std::filesystem::path folder;
    bool ok = Folder(root, "CameraEffectSlotsFuzz", &folder) && CameraEffectSlotSeeds(folder);
    ok = Folder(root, "WorldBlockFuzz", &folder) && WorldBlockSeeds(folder) && ok;
    ok = Folder(root, "RoomBlockFuzz", &folder) && RoomBlockSeeds(folder) && ok;
    return ok;
}

SNOW_FUZZ_SEEDS(World, WriteWorldFuzzSeeds);
