// Seeds of the configuration root's target that exercise the root's own reader: every child
// present, records of other classes in the slots, a root nested in the root, a child that fails, and
// a root block of another version. Inputs as ConfigRootFuzz takes them: a mode byte, then the file
// after its magic and format version.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/NetworkConfigWriter.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

using snowseeds::WriteSeed;
using snowtools::ChunkFileWriter;
using snowtools::NetworkConfigData;
using snowtools::WriteNetworkConfig;
using Record = std::function<void(ChunkFileWriter&)>;

void Text256(ChunkFileWriter& w, const std::string& text)
{
    unsigned char bytes[256] = {};
    std::memcpy(bytes, text.data(), text.size() < 255 ? text.size() : 255);
    w.Bytes(bytes, sizeof(bytes));
}

void ObjectPart(ChunkFileWriter& w, const std::string& name)
{
    w.BeginBlock(1);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.EndBlock();
}

void CoreRecord(ChunkFileWriter& w)
{
    w.BeginObject(658, 1);
    w.BeginBlock(1);
    w.BeginBlock(1);
    Text256(w, "Quarrystone");
    Text256(w, "Snowvale");
    w.U32(12);
    for (int i = 0; i < 12; ++i) {
        w.Bool(i == 0 || i == 2 || i == 3);
    }
    for (int i = 0; i < 12; ++i) {
        w.S32(i);
    }
    w.EndBlock();
    w.U32(2);
    w.Bytes("7Q", 2);
    w.S32(1);
    w.S32(4);
    w.Bytes("ZPWA", 4);
    w.EndBlock();
    w.EndBlock();
}

// An engine record of the oldest version: frame rate, lists, margins, camera and dead zones.
void EngineRecord(ChunkFileWriter& w)
{
    w.BeginObject(651, 1);
    w.S32(1);
    w.U32(0x80000);
    w.U32(20000);
    w.Bool(false);
    w.S32(0);
    w.S32(48);
    w.S32(40);
    w.F32(7.0f);
    w.F32(75.0f);
    w.F32(0.05f);
    w.F32(600.0f);
    w.F32(1024.0f);
    w.U8(25);
    w.U8(10);
    w.EndBlock();
}

// The network record with its defaults.
void NetworkRecord(ChunkFileWriter& w)
{
    WriteNetworkConfig(w, NetworkConfigData());
}

// The game record: the fourteen sizes.
void GameRecord(ChunkFileWriter& w)
{
    w.BeginObject(653, 1);
    const int kSizes[] = {0x300000, 0x200000, 100,     0x60000, 0x60000, 30,      0x400000,
                          0xC00000, 100,      0x60000, 0x60000, 0x4000,  0x18000, 4096};
    for (int size : kSizes) {
        w.S32(size);
    }
    w.EndBlock();
}

void NoRecord(ChunkFileWriter& w)
{
    w.NoObject();
}

ChunkFileWriter Root(const Record& core, const Record& engine, const Record& network, const Record& game,
                     unsigned int version = 1)
{
    ChunkFileWriter w;
    w.BeginFile();
    w.BeginBlock(2);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.Name("gc");
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.EndBlock();
    w.BeginBlock(version);
    ObjectPart(w, "gc");
    core(w);
    engine(w);
    network(w);
    game(w);
    w.EndBlock();
    w.EndFile();
    return w;
}

std::vector<uint8_t> Seed(const ChunkFileWriter& file)
{
    return snowseeds::Prefixed({0x00}, file.Data().begin() + 8, file.Data().end());
}

bool WriteConfigRootGameSeeds(const std::filesystem::path& root)
{
    const std::filesystem::path folder = root / "ConfigRootFuzz";
    const Record nested = [](ChunkFileWriter& w) {
        w.BeginObject(440, 1);
        ObjectPart(w, "nested");
        CoreRecord(w);
        NoRecord(w);
        NoRecord(w);
        NoRecord(w);
        w.EndBlock();
    };
    const Record failing = [](ChunkFileWriter& w) {
        w.BeginObject(658, 9);
        w.EndBlock();
    };
    bool ok = WriteSeed(folder, "all_children.bin", Seed(Root(CoreRecord, EngineRecord, NetworkRecord, GameRecord)));
    ok = WriteSeed(folder, "swapped_children.bin", Seed(Root(EngineRecord, CoreRecord, GameRecord, NetworkRecord))) &&
         ok;
    ok = WriteSeed(folder, "nested_root.bin", Seed(Root(nested, EngineRecord, NoRecord, NoRecord))) && ok;
    ok = WriteSeed(folder, "failing_child.bin", Seed(Root(failing, EngineRecord, NetworkRecord, GameRecord))) && ok;
    ok = WriteSeed(folder, "version2.bin", Seed(Root(CoreRecord, EngineRecord, NoRecord, NoRecord, 2))) && ok;
    return ok;
}

} // namespace

SNOW_FUZZ_SEEDS(ConfigRootGame, WriteConfigRootGameSeeds);
