// Writes the seed inputs of the fuzz targets. Each seed is what the target's harness expects; the
// layouts of the data-file seeds follow the classes that fuzz/DataFileFuzz.cpp registers.

#include "tools/fuzzseeds/FuzzSeedSupport.h"
#include "tools/sampledisc/SampleDisc.h"
#include "tools/sampledisc/SampleGame.h"
#include "tools/sampledisc/SampleStateMachines.h"
#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/RenderKindWriter.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using snowtools::ChunkFileWriter;

namespace {

// fLeaf (744): block version 1 with a word, a bool byte, a float and a half word.
void Leaf(ChunkFileWriter& w, uint32_t word)
{
    w.BeginObject(744, 1);
    w.U32(word);
    w.Bool(true);
    w.F32(0.5f);
    w.U16(7);
    w.EndBlock();
}

// fDerived (745): block version 1 or 2: fLeaf's block, a word, and from version 2 a child object.
void Derived(ChunkFileWriter& w, int depth)
{
    w.BeginObject(745, 2);
    w.BeginBlock(1);
    w.U32(1);
    w.Bool(false);
    w.F32(2.0f);
    w.U16(3);
    w.EndBlock();
    w.U32(9);
    if (depth > 0) {
        Derived(w, depth - 1);
    } else {
        Leaf(w, 5);
    }
    w.EndBlock();
}

// fList (747): block version 1 with a count and that many objects.
void List(ChunkFileWriter& w)
{
    w.BeginObject(747, 1);
    w.U32(6);
    Leaf(w, 1);
    w.NoObject();
    w.BeginObject(746, 1); // abstract: skipped
    w.U32(0);
    w.EndBlock();
    w.BeginObject(748, 1); // creation fails: skipped
    w.EndBlock();
    w.BeginObject(900, 1); // outside the type table: skipped
    w.EndBlock();
    Derived(w, 1);
    w.EndBlock();
}

bool Save(const std::filesystem::path& folder, const std::string& name, uint8_t mode, const ChunkFileWriter& w)
{
    std::vector<uint8_t> bytes = snowseeds::Prefixed({mode}, w.Data().begin(), w.Data().end());
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool DataFileSeeds(const std::filesystem::path& folder)
{
    bool ok = true;
    {
        ChunkFileWriter w;
        w.BeginFile();
        Leaf(w, 42);
        Leaf(w, 43);
        w.EndFile();
        ok = Save(folder, "leaves.bin", 0x00, w) && ok;
    }
    {
        ChunkFileWriter w;
        w.BeginFile(true);
        Derived(w, 3);
        w.NoObject();
        Derived(w, 0);
        w.EndFile();
        ok = Save(folder, "derived.bin", 0x00, w) && ok;
    }
    {
        ChunkFileWriter w;
        w.BeginFile();
        List(w);
        List(w);
        Leaf(w, 1);
        w.EndFile();
        ok = Save(folder, "list.bin", 0x24, w) && ok; // mode bits choose a skip on the third read
    }
    {
        // The header is added by the harness (mode bit 0).
        ChunkFileWriter w;
        w.BeginBlock(1);
        Derived(w, 1);
        w.EndBlock();
        ok = Save(folder, "noheader.bin", 0x01, w) && ok;
    }
    return ok;
}

// fObject (740): block version 1 holding the cNamed block (version 1, a name record) and a word.
void ConfigObject(ChunkFileWriter& w, const char* name, uint32_t word)
{
    w.BeginBlock(1);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.U32(word);
    w.EndBlock();
}

// A reference record: type id, record version 1, GUID, memory size, the name in ordinary files, the
// load flag and, when given, the object's data.
void Reference(ChunkFileWriter& w, int16_t typeId, uint32_t low, bool packed, bool load, bool data)
{
    w.S16(typeId);
    w.S16(1);
    w.Guid(0x5EED0000u, low);
    w.U32(packed ? 0x400u : 0u);
    if (!packed) {
        w.Name("SeedObject");
    }
    w.Bool(load);
    if (data) {
        ConfigObject(w, "SeedObject", low);
    }
}

void PlatformConfig(ChunkFileWriter& w)
{
    w.BeginBlock(1); // cConfigWii
    w.BeginBlock(1); // cConfigGC
    w.BeginBlock(1); // cConfigBase
    uint8_t text[256] = {'S', 'e', 'e', 'd'};
    w.Bytes(text, sizeof(text));
    w.Bytes(text, sizeof(text));
    w.U32(3);
    w.U8(1);
    w.U8(0);
    w.U8(1);
    w.S32(0);
    w.S32(1);
    w.S32(2);
    w.EndBlock();
    w.U32(2);
    w.Bytes("7Q", 2);
    w.S32(2);
    w.S32(4);
    w.Bytes("ZPWAZPWB", 8);
    w.EndBlock();
    w.EndBlock();
}

void EngineConfig(ChunkFileWriter& w)
{
    w.BeginBlock(9);
    w.S32(1);
    w.U32(0x80000);
    w.U32(20000);
    w.Bool(false);
    w.S32(0);
    w.S32(48);
    w.S32(40);
    w.S32(0);
    w.Bool(false);
    w.Bool(true);
    w.Bool(true);
    w.S32(7);
    for (float f : {7.0f, 75.0f, 0.05f, 600.0f, 1024.0f}) {
        w.F32(f);
    }
    w.U8(25);
    w.U8(10);
    w.F32(0.12f);
    for (int32_t v : {2, 6, 22, 500, 1000, 1000}) {
        w.S32(v);
    }
    w.EndBlock();
}

// The ConfigFuzz harness writes the file header (mode bit 0: packed) and the outer block itself;
// mode bits 2 to 7 choose where its cycle of readers starts: references, references, a name record
// and a GUID, the platform configuration, the engine configuration, a named object, references,
// references, the game configuration, the map lighting.
bool ConfigSeeds(const std::filesystem::path& folder)
{
    bool ok = true;
    {
        ChunkFileWriter w;
        Reference(w, 740, 1, false, true, true);
        Reference(w, 741, 2, false, true, false);
        w.Name("SeedName");
        w.Guid(1, 2);
        PlatformConfig(w);
        EngineConfig(w);
        ConfigObject(w, "Named", 3);
        Reference(w, 740, 1, false, true, true); // present now: its data is skipped
        Reference(w, -1, 0, false, false, false);
        ok = Save(folder, "ordinary.bin", 0x00, w) && ok;
    }
    {
        ChunkFileWriter w;
        Reference(w, 740, 4, true, true, true);
        Reference(w, 740, 5, true, false, false);
        ok = Save(folder, "packed.bin", 0x01, w) && ok;
    }
    {
        ChunkFileWriter w;
        EngineConfig(w);
        ConfigObject(w, "Named", 3);
        ok = Save(folder, "engine.bin", 0x10, w) && ok; // starts at the engine configuration
    }
    {
        // Starts at the game configuration: the fourteen sizes, then a lighting record of version 4.
        ChunkFileWriter w;
        w.BeginBlock(1);
        for (int32_t v : {0x300000, 0x200000, 100, 0x60000, 0x60000, 30, 0x400000, 0xC00000, 100, 0x60000, 0x60000,
                          0x4000, 0x18000, 4096}) {
            w.S32(v);
        }
        w.EndBlock();
        w.BeginBlock(4);
        w.U32(8);
        w.F32(1.5f);
        w.U32(1);
        w.F32(3.0f);
        w.F32(0.5f);
        w.U32(0);
        w.EndBlock();
        ok = Save(folder, "game_lighting.bin", 0x20, w) && ok;
    }
    {
        // A map (a factory, id 101) named for loading, then a reference resolved after it: the map
        // must not take over the pool the harness resolves through.
        ChunkFileWriter w;
        Reference(w, 101, 6, false, true, false);
        Reference(w, 740, 1, false, true, true);
        ok = Save(folder, "map_then_reference.bin", 0x00, w) && ok;
    }
    {
        // A reference to be created as a map (class id 101), then one to load: the program makes its maps
        // itself, and a map takes the pool it lives in as its own factory, so the harness makes none and the
        // second reference still resolves through the harness's factory.
        ChunkFileWriter w;
        Reference(w, 101, 6, true, false, false);
        Reference(w, 740, 6, true, true, true);
        ok = Save(folder, "map_reference.bin", 0x01, w) && ok;
    }
    return ok;
}

// A game file whose one enumeration records less memory than the enumeration object takes: the
// object comes from the free lists while its entries would still fit the chunk its loading block
// opened. Deleting the game then frees each entry on its own.
std::vector<uint8_t> ShortMemoryGameFile()
{
    snowsample::SampleDisc disc;
    disc.PlaceInGame(snowsample::kGameEnumerationGroup, [](ChunkFileWriter& w) {
        snowtools::RefData ref = snowsample::Ref(snowsample::kEnumerationTypeId, {0x454E0000, 1}, "Short");
        ref.load = true;
        ref.memorySize = 127;
        ref.data = [](ChunkFileWriter& data) {
            data.BeginBlock(3);
            snowtools::WriteObjectPart(data, "Short");
            data.U32(5);
            for (uint32_t i = 0; i < 5; ++i) {
                data.BeginObject(170, 2);
                data.BeginBlock(1);
                data.Name("Entry" + std::to_string(i));
                data.EndBlock();
                data.U32(0x10000u | i);
                data.U8(0);
                data.EndBlock();
            }
            data.U8(0);
            data.S32(0);
            data.S16(-1);
            data.S16(1);
            data.EndBlock();
        };
        snowtools::WriteRef(w, ref);
    });
    snowsample::AddSampleGame(disc);
    return disc.files.front().data.Data();
}

// The ObjectFileFuzz harness takes a mode byte, a 16-bit split, the factory's file and a second
// file (localisation or text), each without the magic and format version it writes itself. The
// seeds are the sample disc's game file (packed) and the sample factories' files.
bool ObjectFileSeeds(const std::filesystem::path& folder)
{
    std::vector<snowsample::DiscFile> files = snowsample::SampleDiscFiles();
    for (snowsample::DiscFile& file : snowsample::SampleFactoryFiles()) {
        files.push_back(std::move(file));
    }
    auto find = [&files](const std::string& prefix, const std::string& suffix) -> const std::vector<uint8_t>* {
        for (const snowsample::DiscFile& file : files) {
            if (file.path.rfind(prefix, 0) == 0 && file.path.size() >= suffix.size() &&
                file.path.compare(file.path.size() - suffix.size(), suffix.size(), suffix) == 0) {
                return &file.data.Data();
            }
        }
        return nullptr;
    };
    const std::string sample = snowsample::GuidText(snowsample::kSampleFactory);
    const std::string greetings = snowsample::GuidText(snowsample::kGreetingsFactory);
    const std::string farewell = snowsample::GuidText(snowsample::kFarewell);
    struct Seed
    {
        const char* name;
        uint8_t mode;
        const std::vector<uint8_t>* factory;
        const std::vector<uint8_t>* second;
    };
    // A loading screen of version 1 naming a dialog, and one of version 2 without groups or dialog.
    std::vector<uint8_t> screens[2];
    for (int version = 1; version <= 2; ++version) {
        ChunkFileWriter w;
        w.BeginFile();
        w.BeginBlock(2);
        w.Zeros(12);
        w.Name("Screen");
        w.Zeros(12);
        w.EndBlock();
        w.BeginBlock(static_cast<uint32_t>(version));
        w.BeginBlock(1);
        w.BeginBlock(1);
        w.BeginBlock(1);
        w.Name("Screen");
        w.EndBlock();
        w.EndBlock();
        w.EndBlock();
        if (version == 2) {
            w.U32(0);
            w.S16(-1);
            w.S16(0);
        } else {
            w.S16(129);
            w.S16(1);
            w.Guid(0x444C4700, 1);
            w.U32(0);
            w.Name("Dialog");
            w.Bool(true);
        }
        w.EndBlock();
        w.EndFile();
        screens[version - 1] = w.Data();
    }
    const std::vector<uint8_t> shortMemoryGame = ShortMemoryGameFile();
    const Seed seeds[] = {
        {"game.bin", 0x41, find("Games/", ".gam"), find("SampleTexts/" + farewell, ".stx")},
        {"game_short_memory.bin", 0x41, &shortMemoryGame, find("SampleTexts/" + farewell, ".stx")},
        {"screen1.bin", 0x80, &screens[0], find("SampleTexts/" + farewell, ".stx")},
        {"screen2.bin", 0x80, &screens[1], find("SampleTexts/" + farewell, ".stx")},
        {"ordinary.bin", 0x18, find("Samples/" + sample, ".smp"), find("SampleTexts/" + farewell, ".stx")},
        {"checkonly.bin", 0x38, find("Samples/" + sample, ".smp"), find("SampleTexts/" + farewell, ".stx")},
        {"localised.bin", 0x03, find("Samples/" + greetings, ".smp"), find("Samples/fre/", ".loc")},
    };
    bool ok = true;
    for (const Seed& seed : seeds) {
        if (seed.factory == nullptr || seed.second == nullptr) {
            return false;
        }
        const std::size_t split = seed.factory->size() - 8;
        std::vector<uint8_t> bytes =
            snowseeds::Prefixed({seed.mode, static_cast<uint8_t>(split >> 8), static_cast<uint8_t>(split)},
                                seed.factory->begin() + 8, seed.factory->end());
        bytes.insert(bytes.end(), seed.second->begin() + 8, seed.second->end());
        std::ofstream out(folder / seed.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ok = static_cast<bool>(out) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <fuzz corpus folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    const std::filesystem::path dataFile = root / "DataFileFuzz";
    std::error_code error;
    std::filesystem::create_directories(dataFile, error);
    const std::filesystem::path config = root / "ConfigFuzz";
    std::error_code configError;
    std::filesystem::create_directories(config, configError);
    const std::filesystem::path objectFile = root / "ObjectFileFuzz";
    std::error_code objectError;
    std::filesystem::create_directories(objectFile, objectError);
    if (error || configError || objectError || !DataFileSeeds(dataFile) || !ConfigSeeds(config) ||
        !ObjectFileSeeds(objectFile)) {
        std::fprintf(stderr, "could not write the seeds under %s\n", root.c_str());
        return 1;
    }
    if (!snowseeds::ArrayReadSeeds(root) || !snowseeds::ConfigRootSeeds(root) || !snowseeds::TextStreamSeeds(root) ||
        !snowseeds::XMLSeeds(root) || !snowseeds::SettingsSeeds(root) || !snowseeds::FlashListSeeds(root) ||
        !snowseeds::LanguageSeeds(root) || !snowseeds::WriteRegisteredSeeds(root)) {
        std::fprintf(stderr, "could not write the seeds under %s\n", root.c_str());
        return 1;
    }
    return 0;
}
