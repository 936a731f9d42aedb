/*
 * Supplies what game core tests run on: small data files built in memory, and a fixture that puts
 * the shared global state back to a known start. The file builders nest, with RootFile writing a
 * header and then letting four callbacks each add a record. SetUp points disc and flash at the
 * test's own folders and clears the configuration and the global pool. The helpers after it then
 * create the configuration, game or loader a test needs, and TearDown clears the shared state
 * again.
 */
#include "game/core/tests/GameCoreFixture.h"
#include "game/core/tests/LoaderHoldPoint.h"

#include "core/system/cReset.h"
#include "core/objects/eConfigBase.h"
#include "engine/platform/input/eInput.h"
#include "engine/render/video/eVideoPlatform.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicEvent.h"
#include "game/core/gcConfig.h"
#include "game/core/gcBackgroundLoader.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/core/gcMap.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/saves/gcDoSaveGameOp.h"
#include "platform/disc/DVDControl.h"
#include "platform/flash/NANDControl.h"
#include "platform/os/OSControl.h"
#include "platform/os/StandInRecord.h"
#include "platform/settings/SCControl.h"
#include "tools/testsupport/GlobalPool.h"
#include "tools/testsupport/EntityWriter.h"

#include <cstring>
#include <utility>

SNOW_DEFINE_TYPE(tHoldTemplate, gcEntityTemplate, 709)

namespace gctest {

std::string GuidText(const cGUID& guid)
{
    char text[cGUID::kTextSize];
    guid.GetText(text);
    return text;
}

void Note(cBase* referrer, cBase* object, void* context)
{
    // The context must be the address of a vector of Visit, as the cast checks nothing. Repeated
    // visits are kept, in call order.
    static_cast<std::vector<Visit>*>(context)->push_back({referrer, object});
}

gcCinematic* WithLongEvent(gcCinematic* cinematic)
{
    cinematic->m_events.SetSize(1);
    // The event is made in the pool the cinematic itself lies in, so the cinematic passed in must
    // have come from a pool.
    auto* event = static_cast<gcCinematicEvent*>(gcCinematicEvent::New(cMemPool::GetPoolFromPtr(cinematic), cinematic));
    event->m_time = 600 * 3600;
    cinematic->m_events[0] = event;
    return cinematic;
}

void ReadyCaptures(gcGameSettings& settings, cMemPool& pool)
{
    settings.m_profiles.SetSize(1);
    settings.m_saveGameHeaders.SetSize(1, gcSaveGameHeader());
    settings.m_captures.SetSize(1, cArray<unsigned char>());
    settings.Reset(&pool, false);
    // Set after Reset, so index 0 holds whatever Reset does with it; the arrays above have just
    // that one element.
    settings.m_nCurrentProfile = 0;
}

float SaveGameOperation(int op, float a, float d)
{
    gcDoSaveGameOp action(nullptr);
    action.m_nOp = op;
    // Only these two arguments get a value. The others stay as the constructor left them, so op
    // should be one that can do without them.
    for (const auto& [argument, number] : {std::pair{&action.m_A, a}, std::pair{&action.m_D, d}}) {
        auto* value = new gcValNumber(&action);
        value->SetValue(number);
        argument->Set(value);
    }
    return action.Evaluate();
}

// Comes straight after BeginFile in the files built here, before the block that holds the object's
// own data.
void ObjectHeader(snowtools::ChunkFileWriter& w, const std::string& name)
{
    w.BeginBlock(2);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.Name(name);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.EndBlock();
}

snowtools::ChunkFileWriter OneWordFile(const std::string& name)
{
    snowtools::ChunkFileWriter w;
    w.BeginFile();
    ObjectHeader(w, name);
    w.BeginBlock(1);
    w.U32(0);
    w.EndBlock();
    w.EndFile();
    return w;
}

snowtools::ChunkFileWriter TemplateFile(const std::string& name, unsigned short flags)
{
    snowtools::ChunkFileWriter w;
    w.BeginFile();
    ObjectHeader(w, name);
    snowtools::WriteEntityObjectPart(w, name, flags);
    w.EndFile();
    return w;
}

void ObjectPart(snowtools::ChunkFileWriter& w, const std::string& name)
{
    w.BeginBlock(1);
    w.BeginBlock(1);
    w.Name(name);
    w.EndBlock();
    w.EndBlock();
}

// Four bytes in all: after type id -1 there is no GUID, name or flag, unlike in LoadedReference.
void NullReference(snowtools::ChunkFileWriter& w)
{
    w.S16(-1);
    w.S16(0);
}

void SettingsBlock(snowtools::ChunkFileWriter& w, unsigned int version)
{
    // The version changes only the block's head. The same fields follow for any version, so a test
    // can pair this body with another number.
    w.BeginBlock(version);
    w.U32(2); // profiles
    w.U32(3); // save-game slots
    w.U32(1); // captures
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.U32(0); // header variables
    NullReference(w);
    w.U32(0);
    NullReference(w);
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.EndBlock();
}

// Expects the caller's block to be still open. It closes that block, adds 68 bytes behind it and
// then overwrites the word at lead + 4 with a value taken from the final position, which is why
// the patch comes last: at position 200 it writes 184.
void EndWithRunawayBlock(snowtools::ChunkFileWriter& w, std::size_t lead)
{
    w.EndBlock();
    w.U32(0xC0FFEE);
    w.Zeros(64);
    w.EndFile();
    w.PatchU32(lead + 4, static_cast<uint32_t>(w.Position() - 16));
}

void LoadedReference(snowtools::ChunkFileWriter& w, int16_t typeId, const cGUID& guid)
{
    w.S16(typeId);
    w.S16(1);
    w.Guid(guid.m_high, guid.m_low);
    w.U32(0);
    w.Name("Ref");
    w.Bool(true);
}

void FactoryPart(snowtools::ChunkFileWriter& w, const std::string& name)
{
    w.BeginBlock(1);
    ObjectPart(w, name);
    w.EndBlock();
}

namespace {

void Text256(snowtools::ChunkFileWriter& w, const std::string& text)
{
    unsigned char bytes[256] = {};
    // Copies at most 255 bytes, so the field ends in a zero even for a longer text, and its width
    // stays 256 whatever the length.
    std::memcpy(bytes, text.data(), text.size() < 255 ? text.size() : 255);
    w.Bytes(bytes, sizeof(bytes));
}

} // namespace

void CoreRecord(snowtools::ChunkFileWriter& w, const std::string& product, uint32_t languageCount)
{
    // The blocks nest from the derived class inwards, so the base fields come first and the middle
    // class's fields follow once the inner block is closed. The outermost adds none of its own.
    w.BeginObject(658, 1); // cConfigWii
    w.BeginBlock(1);       // cConfigGC
    w.BeginBlock(1);       // cConfigBase
    Text256(w, "Quarrystone");
    Text256(w, product);
    w.U32(languageCount);
    // Twelve flags and twelve numbers are written whatever languageCount says, so a test can pass
    // a count that disagrees with the lists without shifting the fields behind them.
    for (int i = 0; i < 12; ++i) {
        w.Bool(i == 0 || i == 2);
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

void EngineRecord(snowtools::ChunkFileWriter& w, int musicChannels)
{
    // The values carry no names in the file, so their order and widths are the layout; one added
    // or left out would shift all that follow.
    w.BeginObject(651, 9);
    w.S32(0);       // 30 frames per second
    w.U32(0x80000); // display-list capacity
    w.U32(20000);   // dynamic vertices
    w.Bool(false);
    w.S32(0); // resolution
    w.S32(48);
    w.S32(40);
    w.S32(0);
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
    w.S32(musicChannels);
    w.S32(6);
    w.S32(22);
    w.S32(500);
    w.S32(1000);
    w.S32(1000);
    w.EndBlock();
}

// Passed to RootFile in place of a record, since RootFile calls all four writers and the place of
// a missing record must still be filled.
void NoRecord(snowtools::ChunkFileWriter& w)
{
    w.NoObject();
}

snowtools::ChunkFileWriter RootFile(const Record& core, const Record& engine, const Record& network, const Record& game,
                                    unsigned int version)
{
    snowtools::ChunkFileWriter w;
    w.BeginFile();
    ObjectHeader(w, "gc");
    w.BeginBlock(version);
    ObjectPart(w, "gc");
    // The order of the four calls fixes which record is which.
    core(w);
    engine(w);
    network(w);
    game(w);
    w.EndBlock();
    w.EndFile();
    return w;
}

} // namespace gctest

void GameCoreTest::SetUp()
{
    ASSERT_FALSE(m_disc.Path().empty());
    ASSERT_FALSE(m_flash.Path().empty());
    platform::disc::SetRoot(m_disc.Path().c_str());
    platform::disc::Reset();
    platform::flash::SetHomeFolder(m_flash.Path());
    platform::settings::Reset();
    platform::os::ClearExitRequests();
    platform::ResetStandIns();
    cResetOSStateForTest();
    cFileSystem::Initialize(nullptr);
    // Removes what an earlier test may have left; deleting null does nothing. It comes before the
    // pool is emptied, so the destructor does not run over memory already given up.
    delete gcConfiguration::s_pInstance;
    ResetGlobalPool();
}

void GameCoreTest::TearDown()
{
    delete gcConfiguration::s_pInstance;
    ResetGlobalPool();
    platform::ResetStandIns();
    platform::os::ClearExitRequests();
    cResetOSStateForTest();
    platform::disc::Reset();
}

void GameCoreTest::ResetGlobalPool()
{
    snowtools::EmptyGlobalPool();
}

// A failed assertion returns from this function only, not from the test that called it. If the
// game is null, the map pointer is left unset.
void GameCoreTest::MakePresetGameAndMap(cMemPool& gamePool, cMemPool& mapPool, gcGame** game, gcMap** map)
{
    *game = new (&gamePool) gcGame(nullptr);
    ASSERT_NE(*game, nullptr);
    *map = new (&mapPool) gcMap(*game, gcConfig::kPresetMap);
    ASSERT_NE(*map, nullptr);
}

void GameCoreTest::SetUpFrameServices()
{
    // The qualified name calls this class's own version, so a derived fixture may call this helper
    // from its SetUp override without looping.
    GameCoreTest::SetUp();
    ASSERT_NE(gcConfiguration::Create(), nullptr);
    ASSERT_TRUE(eVideoPlatform::Preinitialize());
    ASSERT_TRUE(eInput::Initialize());
}

gcGame* GameCoreTest::StartLoaderGame(cMemPool& gamePool)
{
    if (gcConfiguration::Create() == nullptr) {
        return nullptr;
    }
    auto* game = static_cast<gcGame*>(gcGame::New(&gamePool, nullptr));
    gcBackgroundLoader::SetSynchronous(true);
    gcBackgroundLoader::Get().PreLoad();
    return game;
}

void GameCoreTest::RestartLoader(bool synchronous)
{
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    // Lets a running job end before the loader is shut down. The new mode is set last, so the wait
    // still runs under the old one.
    loader.WaitForFinish();
    loader.OnExit();
    loader.PreLoad();
    gcBackgroundLoader::SetSynchronous(synchronous);
}

gcBackgroundLoader& GameCoreTest::StartRegionJobOnThread(const cGUID& region)
{
    gcBackgroundLoader& loader = gcBackgroundLoader::Get();
    gcBackgroundLoader::SetSynchronous(false);
    loader.PreLoad();
    loader.SetRegionJob(0, cGUIDT<gcRegion>(region), 0);
    // Returns without waiting, so the job may still be running. The caller should wait for the
    // loader to finish before TearDown removes the configuration and the pool.
    loader.Start();
    return loader;
}

// Hands the old times to the caller, who must put them back, because TearDown does not restore
// them. Both clocks then get the same step of 20, so scaled and unscaled time advance alike.
void GameCoreTest::StartSynchronousFrames(cTimeValue* savedTime, cTimeValue* savedScaled)
{
    gcBackgroundLoader::SetSynchronous(true);
    *savedTime = eConfigBase::s_updateTime;
    *savedScaled = gcConfig::s_updateTimeScaled;
    eConfigBase::s_updateTime = cTimeValue(20);
    gcConfig::s_updateTimeScaled = cTimeValue(20);
    gcEvent::s_nEnableEvents = 1;
}
