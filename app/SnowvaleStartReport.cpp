/*
 * Prints what start-up and the game load left behind, reading it from the engine's global
 * instances and static state. SnowvaleGameRunStarted has to run before the load, because
 * ReportGame subtracts the frame number it notes. SnowvaleReportStart then needs the loaded game
 * and prints its sections in a fixed order, leaving out the configuration or network section when
 * its instance is null. The two failure functions write to stderr instead and judge the cause from
 * how far the global state got.
 */
#include "app/SnowvaleStartReport.h"

#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cConfigBase.h"
#include "core/objects/eConfigBase.h"
#include "core/system/cCommandLine.h"
#include "core/text/cLanguage.h"
#include "core/text/cStr.h"
#include "engine/init/eEngineTypes.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/media/eHomeButton.h"
#include "engine/platform/media/eSafetyScreen.h"
#include "engine/render/video/eVideo.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameCore.h"
#include "game/core/gcGameTypes.h"
#include "net/messages/nwMsgType.h"
#include "net/network/nwConfigBase.h"
#include "net/network/nwNetwork.h"
#include "platform/audio/MIX.h"
#include "platform/disc/DVDControl.h"

#include <cstdio>

namespace {

// The value of eVideo::s_nCurFrame when the game run began; 0 until SnowvaleGameRunStarted sets
// it.
int s_nRunStartFrame = 0;

const char* StatusName(cFileSystem::cFileStatus status)
{
    // Indexed by the status value itself, so the order has to follow cFileStatus: 0 gives "retry"
    // and 5 gives "ready". A new status needs a name here and a wider bound below.
    static const char* const kNames[] = {"retry", "no disc", "cover open", "wrong disc", "fatal error", "ready"};
    return status >= 0 && status <= 5 ? kNames[status] : "unknown";
}

// The root start-up loaded: its identity, its children's classes and what the platform configuration names.
void ReportConfiguration()
{
    const gcConfiguration* root = gcConfiguration::s_pInstance;
    // Without a root the product line is left out too, even if cConfigBase has an instance.
    if (root == nullptr) {
        return;
    }
    cStr path;
    root->GetRelativeFilename(&path);
    char guid[cGUID::kTextSize];
    root->GetGUID().GetText(guid);
    std::printf("  configuration: root \"%s\" %s (type %u) loaded from %s; children: core %u, engine %u, network %u, "
                "game %u\n",
                root->GetName().Get(), guid, root->GetType()->GetTypeId(), path.c_str(),
                root->GetChild(gcConfiguration::kCore)->GetType()->GetTypeId(),
                root->GetChild(gcConfiguration::kEngine)->GetType()->GetTypeId(),
                root->GetChild(gcConfiguration::kNetwork)->GetType()->GetTypeId(),
                root->GetChild(gcConfiguration::kGame)->GetType()->GetTypeId());
    if (const cConfigBase* core = cConfigBase::s_pInstance) {
        // Mode 1 prints 60; any other mode, or no engine configuration, prints 30.
        std::printf("  product: \"%s\" by \"%s\"; engine: %d frames per second\n", core->m_productName.c_str(),
                    core->m_companyName.c_str(),
                    eConfigBase::s_pInstance != nullptr && eConfigBase::s_pInstance->m_frameRateMode == 1 ? 60 : 30);
    }
}

// The engine's and the game layer's registries as static initialisation left them.
void ReportTypes()
{
    int types = 0;
    int creatable = 0;
    for (int i = 0; i < eEngineTypes::kNumTypes; ++i) {
        // Counts a table row only if its id finds a registered type, so the total can be lower
        // than kNumTypes.
        if (const cType* record = cType::FromId(eEngineTypes::GetRows()[i].id)) {
            ++types;
            // A type counts as creatable once it has a function that makes new objects; the others
            // are registered but add nothing here.
            creatable += record->GetNewFunc() != nullptr ? 1 : 0;
        }
    }
    std::printf("  engine types: %d registered (%d creatable so far)\n", types, creatable);
    // The same two counters serve the game table, so they have to be reset after the engine line
    // is printed.
    types = 0;
    creatable = 0;
    for (int i = 0; i < gcGameTypes::kNumTypes; ++i) {
        if (const cType* record = cType::FromId(gcGameTypes::GetRows()[i].id)) {
            ++types;
            creatable += record->GetNewFunc() != nullptr ? 1 : 0;
        }
    }
    int messages = 0;
    for (int i = 0; i < gcGameTypes::kNumMessageTypes; ++i) {
        // Message types have a registry of their own, looked up through nwMsgType rather than
        // cType.
        messages += nwMsgType::FromId(gcGameTypes::GetMessageRows()[i].id) != nullptr ? 1 : 0;
    }
    std::printf("  game types: %d registered (%d creatable so far), %d message types\n", types, creatable, messages);
}

// The network configuration the root loaded, the network pool, the game transport the platform offers and the
// network layer's own message types.
void ReportNetwork()
{
    const nwConfigBase* config = nwConfigBase::s_pInstance;
    // Returning here also leaves out the pool and the transport, though neither is read from the
    // configuration.
    if (config == nullptr) {
        return;
    }
    static const char* const kTransports[] = {"none", "UDP on the loopback address", "the in-memory link"};
    // Used as an index into kTransports, whose order has to match the platform's values; anything
    // outside 0 to 2 prints as "unknown".
    const int transport = nwNetwork::PlatformGetGameTransport();
    int framework = 0;
    // Looks up message ids 1 to 4, so the printed framework count is 4 when all of them are
    // registered.
    for (int id = 1; id <= 4; ++id) {
        framework += nwMsgType::FromId(id) != nullptr ? 1 : 0;
    }
    // The pool's size here is the requested one, while ReportGame and SnowvaleReportPools print
    // actual sizes, so the figures for one pool may differ.
    std::printf("  network: game version %d, port %u, reliable buffers of %d bytes, networked session %s, "
                "platform memory %d bytes, game \"%s\"; pool \"%s\" %u bytes; transport %s; %d framework message "
                "types\n",
                config->m_nGameVersion, static_cast<unsigned int>(config->m_nPort), config->m_nReliableBufferSize,
                config->m_bNetworkedSession ? "on" : "off", config->m_nPlatformNetworkMemory, config->m_gameName,
                nwNetwork::GetMemPool()->GetName(), nwNetwork::GetMemPool()->GetAllocator()->GetRequestedSize(),
                transport >= 0 && transport <= 2 ? kTransports[transport] : "unknown", framework);
}

// How the audio system came up (the sound mode comes from the console's settings), and input.
void ReportServices()
{
    // The group index fixes the label: 0 is music, 1 voice-over, 2 the 2D sounds and 3 the world.
    // Reordering the groups means reordering the arguments below.
    const eAudioGroup* g = eAudio::s_groups;
    std::printf("  audio: %d channels (music %d-%d, voice-over %d-%d, 2D %d-%d, world %d-%d), %s mixing\n",
                eAudio::s_nChannels, g[0].m_nFirstChannel, g[0].m_nLastChannel, g[1].m_nFirstChannel,
                g[1].m_nLastChannel, g[2].m_nFirstChannel, g[2].m_nLastChannel, g[3].m_nFirstChannel,
                g[3].m_nLastChannel, MIXGetSoundMode() == MIX_SOUND_MODE_MONO ? "mono" : "stereo");
    // The number is the constant limit on controllers, not a count of remotes connected.
    std::printf("  input: %d remote channels, pointer device and keyboard started\n", eInputJoystick::kMaxControllers);
}

// The HOME button menu service and the health-and-safety screen that start-up brought up and showed, and the
// movies it played: none.
void ReportMedia()
{
    if (eHomeButton::s_bHomeButtonValid) {
        std::printf(
            "  HOME menu: service up, resources in pool \"HomeButton\" (configuration %u bytes, icon %d x %d)\n",
            eHomeButton::s_homeButtonInfo.configBufSize, eHomeButton::s_nIconWidth, eHomeButton::s_nIconHeight);
    } else {
        std::printf("  HOME menu: not available (its resources are not on the disc)\n");
    }
    // Any state but kFinished takes the other line, so the page size and frame count are printed
    // only for a screen that ran to its end.
    if (eSafetyScreen::s_state == eSafetyScreen::kFinished) {
        std::printf("  safety screen: shown, three %d x %d pages over %d frames, ended by time\n",
                    eSafetyScreen::s_nWidth, eSafetyScreen::s_nHeight, eSafetyScreen::s_totalFrame);
    } else {
        std::printf("  safety screen: not shown (its pages are not on the disc)\n");
    }
    std::printf("  movies: none played\n");
}

// What the game holds, and how it was loaded.
void ReportGame(const gcGame& constGame)
{
    // The getters below are called through a non-const reference; the function only reads what
    // they return.
    gcGame& game = const_cast<gcGame&>(constGame);
    cStr path;
    game.GetRelativeFilename(&path);
    int groups = 0;
    // GetGroups returns the slot array and stores its length in groups. Slots may be null, so the
    // filled ones are counted: 8 slots with 3 null print as 5 groups.
    cGroup** slots = game.GetGroups(&groups);
    int made = 0;
    for (int i = 0; i < groups; ++i) {
        made += slots[i] != nullptr ? 1 : 0;
    }
    char guid[cGUID::kTextSize];
    game.GetGUID().GetText(guid);
    char start[cGUID::kTextSize];
    game.GetStartMap().GetText(start);
    // The order here is the order in the printed line.
    cMemPool* const kPools[] = {&game.GetGameVideoPool(),    &game.GetGameAudioPool(),
                                &game.GetLoadingPool(),      &game.GetLoadingVideoPool(),
                                &game.GetLoadingAudioPool(), &game.GetDynamicInstancesPool()};
    std::string pools;
    for (cMemPool* p : kPools) {
        // The separator is left out while the text is still empty, so two pools A and B of 100 and
        // 200 bytes read "A" 100, "B" 200.
        pools += std::string(pools.empty() ? "" : ", ") + "\"" + p->GetName() + "\" " +
                 std::to_string(p->GetAllocator()->GetActualSize());
    }
    const int effects = game.GetCameraEffects().GetSize();
    std::printf("  game: \"%s\" %s loaded from %s: %d groups, %d events, %d maps (start %s), %d profiles, %d camera "
                "effect%s; pools %s and six cinematic slot pools on the loading pools\n",
                game.GetName().Get(), guid, path.c_str(), made, gcGame::kNumEvents, game.GetMaps().GetSize(), start,
                game.m_settings.m_profiles.GetSize(), effects, effects == 1 ? "" : "s", pools.c_str());
    // The frames counted are those since the noted start: a start at 40 and a current frame of 100
    // print 60.
    std::printf("  game load: read on the background loader thread while the main thread ran the loading loop (%d "
                "frames)\n",
                eVideo::s_nCurFrame - s_nRunStartFrame);
}

} // namespace

// Call this just before the game run begins; a later call would leave frames of the load
// uncounted.
void SnowvaleGameRunStarted()
{
    s_nRunStartFrame = eVideo::s_nCurFrame;
}

void SnowvaleReportStart(const gcGame& game, const std::string& disc)
{
    // printf's %s needs a valid string, so a null command line is replaced by a text.
    std::printf("  command line: %s\n", s_sCommandLine != nullptr ? s_sCommandLine : "(none)");
    std::printf("  disc folder: %s (%s); disc status: %s\n", disc.c_str(),
                platform::disc::RootExists() ? "found" : "missing: no data", StatusName(cFileSystem::GetFileStatus()));
    ReportConfiguration();
    ReportTypes();
    std::printf("  languages: text %s, voice %s, system language %s\n",
                cLanguage::GetLanguageName(cLanguage::GetTextLanguage()),
                cLanguage::GetLanguageName(cLanguage::GetVoiceLanguage()),
                cLanguage::GetLanguageName(cLanguage::GetSystemLanguage()));
    ReportNetwork();
    ReportServices();
    ReportMedia();
    ReportGame(game);
}

void SnowvaleReportPools()
{
    cMemPool* pool = cMemPool::s_pPoolList;
    // The loop below reads a pool before it tests for the end, so an empty list has to be caught
    // here.
    if (pool == nullptr) {
        return;
    }
    // The pools form a ring that leads back to s_pPoolList. The test comes after the step because
    // the first pool is also the end mark; testing first would print nothing.
    do {
        std::printf("  pool \"%s\": %u bytes\n", pool->GetName(), pool->GetAllocator()->GetActualSize());
        pool = pool->GetNext();
    } while (pool != cMemPool::s_pPoolList);
}

void SnowvaleReportFailedStart()
{
    // Flushes the report lines still buffered on stdout, so that they come out ahead of the error
    // when both streams go to the same place.
    std::fflush(stdout);
    const gcConfiguration* root = gcConfiguration::s_pInstance;
    cStr path;
    // The path stays empty without a root; the two branches that print it both require one.
    if (root != nullptr) {
        root->GetFilename(&path);
    }
    // The root object exists but lacks the loaded flag, so reading its own file did not complete.
    if (root != nullptr && !root->HasFlags(cObject::kFlagLoaded)) {
        std::fprintf(stderr, "snowvale: cannot load the configuration %s: the file is missing or damaged\n",
                     path.c_str());
    } else if (root != nullptr && !gcGameCore::s_bLanguageInitialized && eAudio::s_channels == nullptr) {
        // Here the root is flagged as loaded, yet neither the language nor the audio channels were
        // set up. The file was therefore found, and the message speaks of damage only.
        std::fprintf(stderr, "snowvale: cannot load the configuration %s: the file is damaged\n", path.c_str());
    } else {
        // Covers the rest: no root at all, or a loaded root with the language or the audio already
        // up, where the configuration is not blamed.
        std::fprintf(stderr, "snowvale: start-up failed\n");
    }
}

void SnowvaleReportGameNotLoaded()
{
    std::fflush(stdout);
    // No game object is at hand to ask for its path, so the message gives the data directory of
    // the gcGame type.
    std::fprintf(stderr, "snowvale: cannot load the disc's game: its file in \"%s\" is missing or damaged\n",
                 gcGame::Type()->GetDataDirectory());
}
