#pragma once
// The sample disc: the data files that `snowvale` plays when no other disc is given, written with the
// chunked-format writer. The game's file names the start map; the map and its region place the content the
// way a game places it, in their groups and fields. The game's, the map's and the region's files are packed:
// each carries the data of every object it loads, with each reference that loads it. Each kind of content has
// one file here (Sample<Kind>.cpp) that places its objects through SampleDisc.

#include "tools/sampledisc/SampleDiscLayout.h"
#include "tools/testsupport/ChunkFileWriter.h"
#include "tools/testsupport/EntityWriter.h"
#include "tools/testsupport/MapFileWriter.h"
#include "tools/testsupport/StateMachineWriter.h"
#include "tools/testsupport/StaticModelWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace snowsample {

// The file-name form of a GUID: 16 upper-case hexadecimal digits.
std::string GuidText(const Guid& guid);

// A reference to the object of typeId and guid, named name, that only names it.
snowtools::RefData Ref(int32_t typeId, const Guid& guid, const char* name);
// A reference that loads the object and carries its data, written by data (inside that data, a reference back to
// the object only names it).
snowtools::RefData Embed(int32_t typeId, const Guid& guid, const char* name,
                         std::function<void(snowtools::ChunkFileWriter&)> data);
// A statement's reference that carries the object's data, like ref's: whichever of the records comes first loads
// the object, the others find it.
snowtools::EntityRef Carrying(const snowtools::RefData& ref);

// One file of the disc: its path inside the disc folder and its bytes.
struct DiscFile
{
    std::string path;
    snowtools::ChunkFileWriter data;
};

// A group of the game, of the start map or of its region: its slot in the factory's group list and its class's type id.
struct GroupSlot
{
    int slot;
    int32_t typeId;
};

// The disc as the kinds of content fill it: its files, and what the start map, its region and the game name.
struct SampleDisc
{
    std::vector<DiscFile> files;
    // The map's own group records and the region's, by slot.
    std::vector<snowtools::GroupRecord> mapGroups;
    std::vector<snowtools::GroupRecord> regionGroups;
    // The map's sun light and the region's room set (references, with data where it travels with them).
    snowtools::FieldWriter mapSunLight;
    snowtools::FieldWriter regionRoomSet;
    // The map's weather effect templates.
    std::vector<snowtools::FieldWriter> mapWeatherEffects;
    // The statements of the game's "OnGameStarted" event, run before the start map starts.
    std::vector<snowtools::FieldWriter> gameStartedStatements;
    // The statements of the game's other events, by the event's place in the game's file (1 "OnMapStarted" to
    // 34 "OnPlayerLeft"; 0 unused): the sample leaves them empty, a harness fills them.
    std::vector<snowtools::FieldWriter> gameEventStatements[35];
    // The statements of the map's "OnMapStarted" event, each with its type id.
    std::vector<snowtools::FieldWriter> mapStartedStatements;
    // The statements of the region's "OnRegionLoaded" event, each with its type id.
    std::vector<snowtools::FieldWriter> regionLoadedStatements;
    // The same for the meadow, the map's second region: the sample leaves it empty, a harness fills it.
    std::vector<snowtools::FieldWriter> meadowLoadedStatements;
    // The statements of the map's "OnPlayerJoining" event, run on the host for a joining client's slot.
    std::vector<snowtools::FieldWriter> playerJoiningStatements;
    // The statements of the map's "OnPlayerJoined" event, run on the host once a client's slot is given.
    std::vector<snowtools::FieldWriter> playerJoinedStatements;
    // The game's camera effects, which every viewport's camera shows.
    std::vector<snowtools::RefData> gameCameraEffects;
    // The game's own group records, by slot, and its reference to the system-message enumeration.
    std::vector<snowtools::GroupRecord> gameGroups;
    snowtools::FieldWriter gameSystemMessages;
    // The game's reference to the dialog shown while regions load.
    snowtools::FieldWriter gameRegionLoadingDialog;
    // The game settings' save title (no table: none) and profile string sets (each with its type id).
    snowtools::SubRefData settingsTitle;
    std::vector<snowtools::FieldWriter> profileStringSets;
    // The game settings' profile tables (references with the tables' data).
    std::vector<snowtools::RefData> profileTables;

    void AddFile(const std::string& path, snowtools::ChunkFileWriter data);
    // Adds an entry (a reference record, with the object's data where it travels with it) to a group.
    void PlaceInMap(GroupSlot group, snowtools::FieldWriter entry);
    void PlaceInRegion(GroupSlot group, snowtools::FieldWriter entry);
    void PlaceInGame(GroupSlot group, snowtools::FieldWriter entry);
};

// Every file of the sample disc.
std::vector<DiscFile> SampleDiscFiles();
// The sample disc's content before the game, the map and its regions name it: every kind placed, their own files
// written. A harness adds statements to its events, then finishes it.
SampleDisc SampleDiscContent();
// Adds the game's, the map's and the regions' files, which name what the kinds placed; returns the disc's files.
std::vector<DiscFile> FinishSampleDisc(SampleDisc disc);
// A bare disc: the configuration, the game and its start map, which holds nothing; with stopNetwork its start
// map's "OnMapStarted" runs the network statement's stop.
std::vector<DiscFile> BareDiscFiles(bool stopNetwork = false);
// The files of the sample factories, which the object-file fuzz target's seeds are made from; not on the disc.
std::vector<DiscFile> SampleFactoryFiles();

// What WriteSampleDisc writes: the whole disc, the whole disc with one file cut short (for runs that must
// fail), the bare disc, or the bare disc whose start map stops the network session as it starts.
enum class SampleDiscForm
{
    kWhole,
    kDamaged,
    kBare,
    kNetworkStop,
};

// Writes the sample disc into folder, with a list of its files in CONTENTS.txt. False when a file cannot be
// written.
bool WriteSampleDisc(const std::string& folder, SampleDiscForm form = SampleDiscForm::kWhole);

// The path (inside the disc) of the file that the damaged disc cuts short.
std::string DamagedFilePath();

} // namespace snowsample
