#include "tools/sampledisc/SampleGame.h"

#include "tools/sampledisc/SampleDiscLayout.h"
#include "tools/testsupport/MapFileWriter.h"
#include "tools/testsupport/ScriptWriter.h"

using snowtools::ChunkFileWriter;

namespace snowsample {

namespace {

void Guid(ChunkFileWriter& w, const snowsample::Guid& guid)
{
    w.Guid(guid.high, guid.low);
}

void NullReference(ChunkFileWriter& w)
{
    w.S16(-1);
    w.S16(0);
}

// The settings: four profiles, three save-game slots, one capture buffer; the save title, the profile
// string sets and the profile tables the content gives; no other sets, tables or header variables yet.
void SettingsBlock(ChunkFileWriter& w, const SampleDisc& disc)
{
    w.BeginBlock(9);
    w.U32(4);
    w.U32(3);
    w.U32(1);
    w.U32(0); // profile variable sets
    w.U32(static_cast<uint32_t>(disc.profileStringSets.size()));
    for (const snowtools::FieldWriter& set : disc.profileStringSets) {
        set(w);
    }
    w.U32(static_cast<uint32_t>(disc.profileTables.size()));
    for (const snowtools::RefData& table : disc.profileTables) {
        snowtools::WriteRef(w, table);
    }
    w.U32(0); // save-game variable sets
    w.U32(0); // save-game string sets
    w.U32(0); // save-game tables
    w.U32(0); // header variables
    if (disc.settingsTitle.owner.typeId >= 0) {
        snowtools::WriteSubRef(w, disc.settingsTitle);
    } else {
        NullReference(w);
        w.U32(0);
    }
    NullReference(w); // second string
    w.U32(0);
    w.U32(0); // global variable sets
    w.U32(0); // global string sets
    w.EndBlock();
}

ChunkFileWriter GameFile(const SampleDisc& disc)
{
    ChunkFileWriter w;
    // Packed: the file carries the data of the camera effects' objects.
    w.BeginFile(true);
    w.BeginBlock(2); // header
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.Name("Game");
    w.U32(0);
    w.U32(0);
    w.U32(0x20000);
    w.EndBlock();
    w.BeginBlock(34);
    w.BeginBlock(1); // factory
    w.BeginBlock(1); // object
    w.BeginBlock(1); // name
    w.Name("Game");
    w.EndBlock();
    w.EndBlock();
    w.EndBlock();
    snowtools::WriteGroupRecords(w, disc.gameGroups);
    w.U32(static_cast<uint32_t>(sizeof(kMaps) / sizeof(kMaps[0])));
    for (const snowsample::Guid& map : kMaps) {
        Guid(w, map);
    }
    Guid(w, kMaps[0]);       // start map
    w.Guid(0, 0);            // unused
    Guid(w, kLoadingScreen); // default loading screen
    w.U32(0);                // per-map loading screens
    for (int i = 0; i < 9; ++i) {
        if (i == 0 && disc.gameSystemMessages) {
            disc.gameSystemMessages(w);
        } else if (i == 5 && disc.gameRegionLoadingDialog) { // shown while regions load
            disc.gameRegionLoadingDialog(w);
        } else {
            NullReference(w);
        }
        if (i == 2 || i == 3) {
            w.U32(0); // subtitle widget
        }
    }
    SettingsBlock(w, disc);
    // "OnGameStarted" comes first in the file.
    snowtools::WriteEventBlock(w, disc.gameStartedStatements);
    for (int i = 1; i < 35; ++i) {
        snowtools::WriteEventBlock(w, disc.gameEventStatements[i]);
    }
    w.U32(static_cast<uint32_t>(disc.gameCameraEffects.size()));
    for (const snowtools::RefData& effect : disc.gameCameraEffects) {
        snowtools::WriteRef(w, effect);
    }
    w.EndBlock();
    w.EndFile();
    return w;
}

} // namespace

void GameConfigRecord(ChunkFileWriter& w)
{
    w.BeginObject(kGameConfigId, 1);
    const int32_t kValues[] = {0x300000, 0x200000, 100,     0x60000, 0x60000, 30,      0x400000,
                               0xC00000, 100,      0x60000, 0x60000, 0x4000,  0x18000, 4096};
    for (int32_t value : kValues) {
        w.S32(value);
    }
    w.EndBlock();
}

void AddSampleGame(SampleDisc& disc)
{
    disc.AddFile("Games/" + GuidText(kGame) + ".gam", GameFile(disc));
}

} // namespace snowsample
