#pragma once
// What the game core's tests share: writers of the configuration root's data file, a disc and a
// flash folder, and the engine's start-up state put back between tests.

#include "core/files/cFile.h"
#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cGUID.h"
#include "core/system/cTimeValue.h"
#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/MapFileWriter.h"
#include "tools/testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class cBase;
class gcBackgroundLoader;
class gcCinematic;
class gcGame;
class gcGameSettings;
class gcMap;

namespace gctest {

// The root's data file inside the disc.
constexpr const char* kRootPath = "Configurations/0000000100000001.cfg";

// Writes the file's object header (version 2) naming name.
void ObjectHeader(snowtools::ChunkFileWriter& w, const std::string& name);
// A whole file whose object, named name, is one version-1 block holding a zero word.
snowtools::ChunkFileWriter OneWordFile(const std::string& name);
// An entity template's data file, as a dynamically loaded object's: the header, then the object block
// (version 2) around the name, with its flags word (the property flag marks a loaded set's member).
snowtools::ChunkFileWriter TemplateFile(const std::string& name, unsigned short flags);
// The object part of a resource: the object block around the name block.
void ObjectPart(snowtools::ChunkFileWriter& w, const std::string& name);
// A reference that names no object.
void NullReference(snowtools::ChunkFileWriter& w);
// Game settings of version naming nothing but the counts: two profiles, three save-game slots, one
// capture.
void SettingsBlock(snowtools::ChunkFileWriter& w, unsigned int version = 9);
// Closes the record, then a marker word (0xC0FFEE) and padding; the block whose lead word is at lead
// is made to claim an end inside that padding, past the record.
void EndWithRunawayBlock(snowtools::ChunkFileWriter& w, std::size_t lead);
// A reference to an external object of typeId and guid, loaded where it is found.
void LoadedReference(snowtools::ChunkFileWriter& w, int16_t typeId, const cGUID& guid);
// A factory's block opening: the factory block around the object part.
void FactoryPart(snowtools::ChunkFileWriter& w, const std::string& name);
// A core configuration record (cConfigWii) naming the product; English and French text. Twelve
// language entries follow whatever languageCount says.
void CoreRecord(snowtools::ChunkFileWriter& w, const std::string& product, uint32_t languageCount = 12);

// An engine configuration record (eConfigBase, version 9) with the console's defaults and the
// given number of music channels.
void EngineRecord(snowtools::ChunkFileWriter& w, int musicChannels = 2);

// One child record of the root: the writer of a record, or none.
using Record = std::function<void(snowtools::ChunkFileWriter&)>;
// A record of no object (the slot's child is deleted, and the root's reset makes a new one).
void NoRecord(snowtools::ChunkFileWriter& w);

// The whole root file: header, then block version { object part, core, engine, network, game }.
snowtools::ChunkFileWriter RootFile(const Record& core = NoRecord, const Record& engine = NoRecord,
                                    const Record& network = NoRecord, const Record& game = NoRecord,
                                    unsigned int version = 1);

// A GUID as its text.
std::string GuidText(const cGUID& guid);
// Writes a GUID field.
inline void Guid(snowtools::ChunkFileWriter& w, const cGUID& guid)
{
    w.Guid(guid.m_high, guid.m_low);
}

// A region set of a map's data: its id and its two regions (a zero GUID for none).
inline snowtools::MapRegionSetRecord RegionSet(unsigned int id, const cGUID& first, const cGUID& second = cGUID())
{
    snowtools::MapRegionSetRecord set;
    set.id = id;
    set.first[0] = first.m_high;
    set.first[1] = first.m_low;
    set.second[0] = second.m_high;
    set.second[1] = second.m_low;
    return set;
}

// One call of a reference visit.
struct Visit
{
    cBase* referrer;
    cBase* object;
};
// A visit function that records each call into the std::vector<Visit> given as context.
void Note(cBase* referrer, cBase* object, void* context);

// One event far ahead keeps a run playing until it is stopped: a cinematic without events ends
// as it starts. Returns cinematic.
gcCinematic* WithLongEvent(gcCinematic* cinematic);

// Gives settings what a capture and a save file need: one profile, the current one, one save-game slot
// and one capture buffer of the configured size (the configuration root must exist), made in pool.
void ReadyCaptures(gcGameSettings& settings, cMemPool& pool);
// Evaluates the save-game action's operation op with the numbers a and d for its arguments A and D, as
// a script's statement does; its answer.
float SaveGameOperation(int op, float a = 0.0f, float d = 0.0f);

} // namespace gctest

// A disc of its own with the file system started over it, a flash home of its own, and no
// configuration root; the global pool is emptied between tests down to the audio channels (the
// roots the tests make are its only other users, and a linear pool gives nothing back by itself).
class GameCoreTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the file at path (relative to the disc); false on failure.
    bool Put(const std::string& path, const snowtools::ChunkFileWriter& writer) { return m_disc.Write(path, writer); }
    // Empties the global pool but for the audio channels; nothing else may live in it.
    static void ResetGlobalPool();
    // A game in gamePool and a map of the preset map's kind in mapPool, as the map's own tests start them.
    static void MakePresetGameAndMap(cMemPool& gamePool, cMemPool& mapPool, gcGame** game, gcMap** map);
    // The fixture's set-up, then the configuration root, the video platform and input, as a map's frame needs.
    void SetUpFrameServices();
    // Background loads run at once, the engine's and the game's updates take 20 ticks and events run; the
    // update times they had go to savedTime and savedScaled.
    static void StartSynchronousFrames(cTimeValue* savedTime, cTimeValue* savedScaled);
    // The configuration root and a game in gamePool (null when either cannot be made), with the loader readied
    // and its loads running at once.
    static gcGame* StartLoaderGame(cMemPool& gamePool);
    // Waits for the loader's job, ends its thread and readies it for the next test, loads running at once or not.
    static void RestartLoader(bool synchronous);
    // Starts a job for region into slot 0 on the loader's own thread; the test waits for its end.
    static gcBackgroundLoader& StartRegionJobOnThread(const cGUID& region);

    snowtools::TempFolder m_disc{"gc_disc"};
    snowtools::TempFolder m_flash{"gc_flash"};
};
