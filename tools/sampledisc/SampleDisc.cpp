#include "tools/sampledisc/SampleDisc.h"

#include "tools/sampledisc/SampleGame.h"
#include "tools/sampledisc/SampleHeightmap.h"
#include "tools/sampledisc/SampleLights.h"
#include "tools/sampledisc/SampleMap.h"
#include "tools/sampledisc/SampleNavigation.h"
#include "tools/sampledisc/SampleLightEffects.h"
#include "tools/sampledisc/SampleParticleSystems.h"
#include "tools/sampledisc/SampleMedia.h"
#include "tools/sampledisc/SampleCameraEffects.h"
#include "tools/sampledisc/SampleCameraScripts.h"
#include "tools/sampledisc/SampleCinematics.h"
#include "tools/sampledisc/SampleMediaActions.h"
#include "tools/sampledisc/SampleDialogs.h"
#include "tools/sampledisc/SampleDynamicModels.h"
#include "tools/sampledisc/SampleEntities.h"
#include "tools/sampledisc/SampleFallingBody.h"
#include "tools/sampledisc/SampleWeather.h"
#include "tools/sampledisc/SampleModelMaterials.h"
#include "tools/sampledisc/SampleFunctions.h"
#include "tools/sampledisc/SampleSentry.h"
#include "tools/sampledisc/SampleAppearance.h"
#include "tools/sampledisc/SampleWalkerPath.h"
#include "tools/sampledisc/SampleEntityLoops.h"
#include "tools/sampledisc/SampleScripts.h"
#include "tools/sampledisc/SampleStateMachines.h"
#include "tools/sampledisc/SampleStaticModels.h"
#include "tools/sampledisc/SampleSaves.h"
#include "tools/sampledisc/SamplePlayers.h"
#include "tools/sampledisc/SampleNetworkBindings.h"
#include "tools/sampledisc/SampleTables.h"
#include "tools/sampledisc/SampleTimers.h"
#include "tools/sampledisc/SampleTexts.h"
#include "tools/sampledisc/SampleTextures.h"
#include "tools/sampledisc/SampleWalker.h"
#include "tools/sampledisc/SampleEntityValues.h"
#include "tools/sampledisc/SamplePanels.h"
#include "tools/sampledisc/SampleTitleValues.h"
#include "tools/testsupport/NetworkConfigWriter.h"
#include "tools/testsupport/NetworkScriptWriter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

using snowtools::ChunkFileWriter;

namespace snowsample {

std::string GuidText(const Guid& guid)
{
    char text[17];
    std::snprintf(text, sizeof(text), "%08X%08X", guid.high, guid.low);
    return text;
}

snowtools::RefData Ref(int32_t typeId, const Guid& guid, const char* name)
{
    snowtools::RefData r;
    r.typeId = static_cast<int16_t>(typeId);
    r.high = guid.high;
    r.low = guid.low;
    r.name = name;
    return r;
}

namespace {

// What a factory reserves for one object that it loads from a packed file.
constexpr uint32_t kObjectMemory = 0x400;
// The network statement's operation that stops the session.
constexpr int32_t kNetworkStop = 0;

} // namespace

snowtools::RefData Embed(int32_t typeId, const Guid& guid, const char* name,
                         std::function<void(snowtools::ChunkFileWriter&)> data)
{
    snowtools::RefData r = Ref(typeId, guid, name);
    r.load = true;
    r.memorySize = kObjectMemory;
    r.data = std::move(data);
    return r;
}

snowtools::EntityRef Carrying(const snowtools::RefData& ref)
{
    snowtools::EntityRef e;
    e.type = static_cast<int16_t>(ref.typeId);
    e.high = ref.high;
    e.low = ref.low;
    e.name = ref.name;
    e.memorySize = ref.memorySize;
    e.data = ref.data;
    return e;
}

namespace {

// A cStr field: the text in 256 zero-filled bytes.
void Text256(ChunkFileWriter& w, const std::string& text)
{
    uint8_t bytes[256] = {};
    std::memcpy(bytes, text.data(), text.size() < 255 ? text.size() : 255);
    w.Bytes(bytes, sizeof(bytes));
}

// The object file header (version 2, with the memory to reserve when a factory loads it).
void Header(ChunkFileWriter& w, const std::string& name, uint32_t memorySize)
{
    w.BeginBlock(2);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.Name(name);
    w.U32(0);
    w.U32(0); // preset
    w.U32(memorySize);
    w.EndBlock();
}

// The cObject block around the cNamed block.
void ObjectPart(ChunkFileWriter& w, const std::string& name)
{
    w.BeginBlock(1);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.EndBlock();
}

// A reference record; in packed files without the name.
void Reference(ChunkFileWriter& w, int16_t typeId, const Guid& guid, uint32_t memorySize, const std::string& name,
               bool load, bool packed)
{
    w.S16(typeId);
    w.S16(1);
    w.Guid(guid.high, guid.low);
    w.U32(memorySize);
    if (!packed) {
        w.Name(name);
    }
    w.Bool(load);
}

void TextData(ChunkFileWriter& w, const std::string& name, const std::string& text)
{
    w.BeginBlock(1);
    ObjectPart(w, name);
    Text256(w, text);
    w.EndBlock();
}

void ValueData(ChunkFileWriter& w, const std::string& name, int32_t value, const Guid& text,
               const std::string& textName)
{
    w.BeginBlock(1);
    ObjectPart(w, name);
    w.S32(value);
    Reference(w, kTextId, text, 0, textName, false, false);
    w.EndBlock();
}

// The factory's block around the object part; the caller writes the group records and closes it.
void BeginFactory(ChunkFileWriter& w, const std::string& name)
{
    w.BeginBlock(1);
    w.BeginBlock(1);
    ObjectPart(w, name);
    w.EndBlock();
}

// Platform record: names, the supported text languages and their voices.
void PlatformRecord(ChunkFileWriter& w)
{
    w.BeginBlock(1);
    Text256(w, "Quarrystone");
    Text256(w, "Snowvale");
    constexpr int kLanguages = 12;
    w.U32(kLanguages);
    for (int i = 0; i < kLanguages; ++i) {
        // English, French and German.
        w.Bool(i == 0 || i == 2 || i == 3);
    }
    for (int i = 0; i < kLanguages; ++i) {
        w.S32(i);
    }
    w.EndBlock();
}

// The console's platform record (cConfigWii around cConfigGC around the platform record).
void ConsoleRecord(ChunkFileWriter& w)
{
    w.BeginObject(kConfigWiiId, 1);
    w.BeginBlock(1);
    PlatformRecord(w);
    w.U32(2);
    w.Bytes("7Q", 2);
    w.S32(1);
    w.S32(4);
    w.Bytes("ZPWA", 4);
    w.EndBlock();
    w.EndBlock();
}

// The engine record, version 9, with the engine's defaults for this console.
void EngineRecord(ChunkFileWriter& w)
{
    w.BeginObject(kEngineConfigId, 9);
    w.S32(0);       // 30 frames per second
    w.U32(0x80000); // display-list capacity
    w.U32(20000);   // dynamic vertices
    w.Bool(false);
    w.S32(0); // resolution
    w.S32(48);
    w.S32(40);
    w.S32(0); // value B
    w.Bool(false);
    w.Bool(true);
    w.Bool(true);
    w.S32(0); // virtual resolution
    w.F32(7.0f);
    w.F32(75.0f);
    w.F32(0.05f);
    w.F32(600.0f);
    w.F32(1024.0f);
    w.U8(25);
    w.U8(10);
    w.F32(0.12f);
    w.S32(2);
    w.S32(6);
    w.S32(22);
    w.S32(500);
    w.S32(1000);
    w.S32(1000);
    w.EndBlock();
}

// The network record: the engine's defaults, with the game's own name on the online service.
void NetworkRecord(ChunkFileWriter& w)
{
    snowtools::NetworkConfigData network;
    network.gameName = "Snowvale";
    snowtools::WriteNetworkConfig(w, network);
}

// The configuration root: the object part, then the core, engine, network and game configurations.
ChunkFileWriter ConfigurationFile()
{
    ChunkFileWriter w;
    w.BeginFile();
    Header(w, "gc", 0);
    w.BeginBlock(1);
    ObjectPart(w, "gc");
    ConsoleRecord(w);
    EngineRecord(w);
    NetworkRecord(w);
    GameConfigRecord(w);
    w.EndBlock();
    w.EndFile();
    return w;
}

ChunkFileWriter TextFile(const std::string& name, const std::string& text)
{
    ChunkFileWriter w;
    w.BeginFile();
    Header(w, name, 0x400);
    TextData(w, name, text);
    w.EndFile();
    return w;
}

// Group record i of a factory: present, the group class, then the group block around the entries.
template <class F> void GroupRecord(ChunkFileWriter& w, int32_t groupId, F entries)
{
    w.U8(1);
    w.S32(groupId);
    w.BeginBlock(2);
    entries(w);
    w.U8(0);
    w.EndBlock();
}

// The ordinary factory: two texts loaded from their own files, and a value in its own data that
// references one of them.
ChunkFileWriter SampleFactoryFile()
{
    ChunkFileWriter w;
    w.BeginFile();
    Header(w, "Sample Disc", 0x8000);
    BeginFactory(w, "Sample Disc");
    w.U32(2);
    GroupRecord(w, kTextGroupId, [](ChunkFileWriter& g) {
        g.U8(1);
        Reference(g, kTextId, kFarewell, 0x400, "Farewell", true, false);
        g.U8(1);
        Reference(g, kTextId, kHint, 0x400, "Hint", true, false);
    });
    GroupRecord(w, kValueGroupId, [](ChunkFileWriter& g) {
        g.U8(1);
        Reference(g, kValueId, kCounter, 0x200, "Counter", true, false);
        ValueData(g, "Counter", 3, kFarewell, "Farewell");
    });
    w.EndBlock();
    w.EndFile();
    return w;
}

// The packed factory: the greeting's default data travels in the factory's own file.
ChunkFileWriter GreetingsFactoryFile()
{
    ChunkFileWriter w;
    w.BeginFile(true);
    Header(w, "Sample Greetings", 0x4000);
    BeginFactory(w, "Sample Greetings");
    w.U32(1);
    GroupRecord(w, kTextGroupId, [](ChunkFileWriter& g) {
        g.U8(1);
        Reference(g, kTextId, kGreeting, 0x400, "", true, true);
        TextData(g, "Greeting", "Hello.");
    });
    w.EndBlock();
    w.EndFile();
    return w;
}

// A localisation file of the greetings factory carrying the greeting in one language.
ChunkFileWriter GreetingLocalisation(const std::string& text)
{
    ChunkFileWriter w;
    w.BeginFile(true);
    w.U8(1);
    w.BeginBlock(1);
    w.U8(1);
    Reference(w, kTextId, kGreeting, 0x400, "", true, true);
    TextData(w, "Greeting", text);
    w.U8(0);
    w.EndBlock();
    w.U8(0);
    w.EndFile();
    return w;
}

// Grows groups to hold slot, every new slot without a record.
snowtools::GroupRecord& Slot(std::vector<snowtools::GroupRecord>& groups, GroupSlot group)
{
    if (groups.size() <= static_cast<std::size_t>(group.slot)) {
        groups.resize(static_cast<std::size_t>(group.slot) + 1);
    }
    snowtools::GroupRecord& record = groups[static_cast<std::size_t>(group.slot)];
    record.typeId = group.typeId;
    return record;
}

} // namespace

void SampleDisc::AddFile(const std::string& path, ChunkFileWriter data)
{
    files.push_back({path, std::move(data)});
}

void SampleDisc::PlaceInMap(GroupSlot group, snowtools::FieldWriter entry)
{
    Slot(mapGroups, group).entries.push_back(std::move(entry));
}

void SampleDisc::PlaceInRegion(GroupSlot group, snowtools::FieldWriter entry)
{
    Slot(regionGroups, group).entries.push_back(std::move(entry));
}

void SampleDisc::PlaceInGame(GroupSlot group, snowtools::FieldWriter entry)
{
    Slot(gameGroups, group).entries.push_back(std::move(entry));
}

std::string DamagedFilePath()
{
    return "Maps/" + GuidText(kMaps[0]) + ".map";
}

std::vector<DiscFile> SampleFactoryFiles()
{
    std::vector<DiscFile> files;
    files.push_back({"Samples/" + GuidText(kSampleFactory) + ".smp", SampleFactoryFile()});
    files.push_back({"SampleTexts/" + GuidText(kFarewell) + ".stx", TextFile("Farewell", "Goodbye.")});
    files.push_back({"SampleTexts/" + GuidText(kHint) + ".stx", TextFile("Hint", "Press A to continue.")});
    files.push_back({"Samples/" + GuidText(kGreetingsFactory) + ".smp", GreetingsFactoryFile()});
    files.push_back({"Samples/fre/" + GuidText(kGreetingsFactory) + ".loc", GreetingLocalisation("Bonjour !")});
    files.push_back({"Samples/ger/" + GuidText(kGreetingsFactory) + ".loc", GreetingLocalisation("Hallo!")});
    return files;
}

std::vector<DiscFile> SampleDiscFiles()
{
    return FinishSampleDisc(SampleDiscContent());
}

SampleDisc SampleDiscContent()
{
    SampleDisc disc;
    disc.AddFile("Configurations/" + GuidText(kConfigurationRoot) + ".cfg", ConfigurationFile());
    AddSampleMedia(disc);
    // The content, one kind after another; each writes its objects' files and places them.
    AddSampleTextures(disc);
    AddSampleModelMaterials(disc);
    AddSampleCameraEffects(disc);
    AddSampleLights(disc);
    AddSampleStaticModels(disc);
    AddSampleHeightmap(disc);
    AddSampleDynamicModels(disc);
    AddSampleWalker(disc);
    AddSampleEntities(disc);
    // After the entities: the emitter is an entity too, and the program's camera follows the first one placed.
    AddSampleParticleSystems(disc);
    AddSampleFallingBody(disc);
    // The map's started event switches on the entities above and spawns one of each of their templates.
    AddSampleScripts(disc);
    // Then it sets a walker's numbers and loops over its relationships.
    AddSampleEntityValues(disc);
    AddSampleLightEffects(disc);
    AddSampleNavigation(disc);
    AddSampleWeather(disc);
    AddSampleStateMachines(disc);
    AddSampleSentry(disc);
    AddSampleFunctions(disc);
    AddSampleAppearance(disc);
    AddSampleWalkerPath(disc);
    AddSampleEntityLoops(disc);
    AddSampleCameraScripts(disc);
    AddSampleCinematics(disc);
    AddSampleMediaActions(disc);
    AddSampleDialogs(disc);
    AddSampleTitleValues(disc);
    AddSampleTexts(disc);
    AddSampleSaves(disc);
    AddSamplePlayers(disc);
    AddSampleNetworkBindings(disc);
    AddSampleTables(disc);
    AddSampleTimers(disc);
    AddSamplePanels(disc);
    return disc;
}

std::vector<DiscFile> FinishSampleDisc(SampleDisc disc)
{
    // Last: the game, the map and the region name what the kinds placed.
    AddSampleGame(disc);
    AddSampleMap(disc);
    return std::move(disc.files);
}

std::vector<DiscFile> BareDiscFiles(bool stopNetwork)
{
    SampleDisc disc;
    disc.AddFile("Configurations/" + GuidText(kConfigurationRoot) + ".cfg", ConfigurationFile());
    AddSampleGame(disc);
    snowtools::MapRecord map;
    map.name = "Bare";
    for (uint32_t& word : map.eventWords) {
        word = 0;
    }
    if (stopNetwork) {
        map.onMapStarted.push_back(snowtools::NetworkOpObject(kNetworkStop));
    }
    disc.AddFile("Maps/" + GuidText(kMaps[0]) + ".map", snowtools::MapFile(map));
    return std::move(disc.files);
}

bool WriteSampleDisc(const std::string& folder, SampleDiscForm form)
{
    const bool damaged = form == SampleDiscForm::kDamaged;
    const bool bare = form == SampleDiscForm::kBare || form == SampleDiscForm::kNetworkStop;
    std::vector<DiscFile> files = bare ? BareDiscFiles(form == SampleDiscForm::kNetworkStop) : SampleDiscFiles();
    std::ofstream contents;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    contents.open(folder + "/CONTENTS.txt", std::ios::trunc);
    if (!contents) {
        return false;
    }
    contents << "Snowvale sample disc"
             << (damaged                                ? " (damaged: " + DamagedFilePath() + " is cut short)"
                 : form == SampleDiscForm::kBare        ? " (bare)"
                 : form == SampleDiscForm::kNetworkStop ? " (bare, its start map stops the network session)"
                                                        : "")
             << "\n";
    for (DiscFile& file : files) {
        if (damaged && file.path == DamagedFilePath()) {
            // Cut inside the file header: the file no longer opens.
            file.data.Truncate(6);
        }
        if (!file.data.WriteFile(folder + "/" + file.path)) {
            return false;
        }
        contents << file.path << "\n";
    }
    return static_cast<bool>(contents);
}

} // namespace snowsample
