/*
 * Hooks a scripted headless run into the game run and remembers how it went. Installing stores the
 * paths, clears the result flags and sets two callbacks: one called with the loaded game, one
 * called with the names of platform calls. The first prints reports, loads the sample factories,
 * draws three frames, optionally writes an image and lists the memory pools. File-level variables
 * carry the state between the callbacks and the final success query, so the query has meaning only
 * after the game run has returned.
 */
#include "game/core/SnowvaleHeadlessGame.h"

#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cConfigBase.h"
#include "core/objects/eConfigBase.h"
#include "core/system/cCommandLine.h"
#include "core/system/cReset.h"
#include "core/text/cLanguage.h"
#include "core/text/cStr.h"
#include "engine/init/eEngineTypes.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "game/core/SnowvaleAudio.h"
#include "game/core/SnowvaleGame.h"
#include "game/core/SnowvaleCameraEffects.h"
#include "game/core/SnowvaleInput.h"
#include "game/core/SnowvaleLights.h"
#include "game/core/SnowvaleMedia.h"
#include "game/core/SnowvaleModelMaterials.h"
#include "game/core/SnowvaleNavigation.h"
#include "game/core/SnowvaleStaticModels.h"
#include "game/core/SnowvaleTextures.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameTypes.h"
#include "net/nwMsgType.h"
#include "platform/disc/DVDControl.h"
#include "platform/gx/GXControl.h"
#include "platform/os/OS.h"
#include "platform/os/StandInRecord.h"
#include "tools/sampledisc/SampleDiscLayout.h"
#include "tools/sampledisc/SampleObjects.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::string s_disc;
std::string s_dumpFile;
// Tells a game that did not load from a headless run that failed later. It also silences the
// end-of-loop message until there is a game.
bool s_bGameLoaded = false;
// The start map's GUID as text, kept because the call observer is handed a name and no game.
char s_startMap[cGUID::kTextSize] = {};
bool s_bSucceeded = false;

const char* StatusName(cFileSystem::cFileStatus status)
{
    static const char* const kNames[] = {"retry", "no disc", "cover open", "wrong disc", "fatal error", "ready"};
    // The range test guards the table: 5 gives "ready", while -1 or 6 gives "unknown".
    return status >= 0 && status <= 5 ? kNames[status] : "unknown";
}

// The disc's sample factories, each in a pool of its own that it owns, as the game's factories are.
class SampleObjects
{
public:
    ~SampleObjects()
    {
        // The factory was built inside its pool's memory, so it is deleted before the pool. This
        // also runs after a failed Load, for as many entries as were added.
        for (Loaded& loaded : m_loaded) {
            delete loaded.factory;
            delete loaded.pool;
        }
    }

    // Loads every sample factory and prints one line per object; false (with the reason on stderr)
    // when a file is missing or damaged.
    bool Load()
    {
        // The types are registered before the first factory is made and loaded.
        sRegisterSampleTypes();
        for (const snowsample::Guid& guid : snowsample::kFactories) {
            cDynamicMemPool* pool = new cDynamicMemPool("Sample", 0x20000, 0);
            sSampleFactory* factory = new (pool) sSampleFactory(nullptr);
            // The pair is stored before the null test, so the destructor frees the pool even when
            // the factory could not be allocated.
            m_loaded.push_back({pool, factory});
            if (factory == nullptr) {
                std::fprintf(stderr, "snowvale: no memory for a sample factory\n");
                return false;
            }
            // Load takes no argument, so the factory must carry its GUID by then.
            factory->SetGUID(cGUID(guid.high, guid.low));
            pool->SetOwner(factory);
            if (!factory->Load()) {
                return Failed(factory);
            }
            Report(factory);
            int count = 0;
            cGroup** groups = factory->GetGroups(&count);
            for (int i = 0; i < count; ++i) {
                // A group's objects form a ring. From first object A with B and C behind it, the
                // walk visits A, B and C, then sees A as the next object and stops. An empty group
                // or a null slot gives a null first object and the inner loop is skipped.
                cObject* first = groups[i] != nullptr ? groups[i]->GetFirstObject() : nullptr;
                for (cObject* object = first; object != nullptr;) {
                    // A factory can load while one of its objects did not, so the flag is tested
                    // per object. The first such object ends the whole load.
                    if (object->HasFlags(cObject::kFlagNotLoaded)) {
                        return Failed(object);
                    }
                    Report(object);
                    object = object->GetNextInGroup() != first ? object->GetNextInGroup() : nullptr;
                }
            }
        }
        // The object total includes the factories, since they pass through Report as well.
        std::printf("  sample disc: %d objects loaded through %zu factories\n", m_objects, m_loaded.size());
        return true;
    }

private:
    struct Loaded
    {
        cDynamicMemPool* pool;
        sSampleFactory* factory;
    };

    // Returns false in all cases, so that a caller can report and leave in one statement. Standard
    // output is flushed first to keep the error after the lines already printed.
    static bool Failed(const cObject* object)
    {
        cStr path;
        object->GetFilename(&path);
        std::fflush(stdout);
        std::fprintf(stderr, "snowvale: cannot load %s: the file is missing or damaged\n", path.c_str());
        return false;
    }

    // One line per object: type, GUID, name, and what the sample classes hold.
    void Report(const cObject* object)
    {
        ++m_objects;
        char guid[cGUID::kTextSize];
        object->GetGUID().GetText(guid);
        const cType* type = object->GetType();
        std::printf("  loaded type %u (%s) %s \"%s\"", type->GetTypeId(),
                    type->GetDataDirectory() != nullptr ? type->GetDataDirectory() : "embedded", guid,
                    object->GetName().Get());
        // The casts give null for other classes, so an object that is neither a text nor a value
        // gets the common part of the line alone.
        if (const sText* text = dcast<const sText*>(object)) {
            std::printf(": \"%s\"", text->m_text.c_str());
        } else if (const sValue* value = dcast<const sValue*>(object)) {
            std::printf(": %d, text %s", value->m_value, value->m_text.GetName());
        }
        std::printf("%s\n", object->HasFlags(cObject::kFlagLocalized) ? " (localised)" : "");
    }

    std::vector<Loaded> m_loaded;
    int m_objects = 0;
};

// The root start-up loaded: its identity, its children's classes and what the platform
// configuration names.
void ReportConfiguration()
{
    // Without a root there is nothing to describe, and the run goes on without these lines.
    const gcConfiguration* root = gcConfiguration::s_pInstance;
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
        // The rate is 60 when the engine configuration exists and its mode is 1. Any other mode,
        // or no engine configuration, prints 30.
        std::printf("  product: \"%s\" by \"%s\"; engine: %d frames per second\n", core->m_productName.c_str(),
                    core->m_companyName.c_str(),
                    eConfigBase::s_pInstance != nullptr && eConfigBase::s_pInstance->m_frameRateMode == 1 ? 60 : 30);
    }
}

// The engine's registry as static initialisation left it.
void ReportEngineTypes()
{
    int types = 0;
    int creatable = 0;
    for (int i = 0; i < eEngineTypes::kNumTypes; ++i) {
        // A row whose id is not in the registry is skipped, so the first number can be lower than
        // the table's length. The creatable types are those among the found ones that have a
        // creation function.
        if (const cType* record = cType::FromId(eEngineTypes::GetRows()[i].id)) {
            ++types;
            creatable += record->GetNewFunc() != nullptr ? 1 : 0;
        }
    }
    std::printf("  engine types: %d registered (%d creatable so far)\n", types, creatable);
}

// The game layer's registry as static initialisation left it.
void ReportGameTypes()
{
    int types = 0;
    int creatable = 0;
    for (int i = 0; i < gcGameTypes::kNumTypes; ++i) {
        const cType* record = cType::FromId(gcGameTypes::GetRows()[i].id);
        if (record != nullptr) {
            ++types;
            creatable += record->GetNewFunc() != nullptr ? 1 : 0;
        }
    }
    int messages = 0;
    for (int i = 0; i < gcGameTypes::kNumMessageTypes; ++i) {
        // Message types have their own registry and are looked up by id in the same way.
        messages += nwMsgType::FromId(gcGameTypes::GetMessageRows()[i].id) != nullptr ? 1 : 0;
    }
    std::printf("  game types: %d registered (%d creatable so far), %d message types\n", types, creatable, messages);
}

// Counts the game run's frames from its start, and tells where the game loop ends: it leaves its
// map loop when the run is asked to end or the start map cannot load, and then stops the network
// game.
void NoteCall(const char* name)
{
    // The names must match the observed calls' text exactly, because nothing else links this
    // function to them.
    if (std::strcmp(name, "gcGame::Run") == 0) {
        SnowvaleGameRunStarted();
    } else if (std::strcmp(name, "gcNetGame::Stop") == 0 && s_bGameLoaded) {
        // The loop ends for one of two reasons. If no end was requested, the start map is taken to
        // be the cause.
        if (platform::os::EndOfRunRequested()) {
            std::printf("  game loop: the run was asked to end; the game ends\n");
        } else {
            std::printf("  game loop: the start map %s cannot be loaded; the game ends\n", s_startMap);
        }
    }
}

// Runs once the game run has loaded the disc's game, before its game loop.
void RunHeadlessGame(gcGame* game)
{
    // Set before anything here can fail, so that a later failure is not reported as a game that
    // did not load.
    s_bGameLoaded = true;
    game->GetStartMap().GetText(s_startMap);
    // Rasterizing is switched on before the frames, whose last image may be written to a file
    // below.
    platform::gx::SetRasterizing(true);
    std::printf("  command line: %s\n", s_sCommandLine != nullptr ? s_sCommandLine : "(none)");
    std::printf("  disc folder: %s (%s); disc status: %s\n", s_disc.c_str(),
                platform::disc::RootExists() ? "found" : "missing: no data", StatusName(cFileSystem::GetFileStatus()));
    ReportConfiguration();
    ReportEngineTypes();
    ReportGameTypes();
    std::printf("  languages: text %s, voice %s, system language %s\n",
                cLanguage::GetLanguageName(cLanguage::GetTextLanguage()),
                cLanguage::GetLanguageName(cLanguage::GetVoiceLanguage()),
                cLanguage::GetLanguageName(cLanguage::GetSystemLanguage()));
    SnowvaleAudioReport();
    SnowvaleInputReport();
    SnowvaleMediaReport();
    SnowvaleGameReport(*game);

    // Held until this function returns, so the sample objects last through the frames and the pool
    // listing, and are freed on the early returns too.
    SampleObjects samples;
    // Load has printed the reason already. Leaving here keeps the success flag false.
    if (!samples.Load()) {
        return;
    }
    SnowvaleNavigation();

    int width = 0;
    int height = 0;
    eVideoPlatform::GetFrameBufferWidthHeight(&width, &height);
    constexpr int kFrames = 3;
    // Presence must be reset before the first input update of the loop.
    SnowvaleInputLoopStart();
    // The index and the count go to the drawing functions, which load at index 0 and print and
    // free at the last index. The loop must therefore run through without a break.
    for (int i = 0; i < kFrames; ++i) {
        SnowvaleInputFrame();
        // The frame loop's OS upkeep: disc errors and reset or power requests act here.
        cUpdateOS();
        eVideo::PreFlip();
        eVideo::BeginFrame();
        eVideo::Clear(true, true, eVideo::s_nClearColor.GetColor(), 1.0f, nullptr);
        // These draws must stay between BeginFrame and EndFrame, and their order decides what lies
        // on top.
        SnowvaleTextureFrame(i, kFrames);
        SnowvaleModelMaterialFrame(i, kFrames);
        SnowvaleCameraEffectFrame(i, kFrames);
        SnowvaleStaticModelsFrame(i, kFrames);
        // The viewport's 2D pass: the sun's lens flare over the finished view.
        SnowvaleLightsFrame(i, kFrames);
        eVideo::EndFrame();
        eVideo::Flip();
        // Audio moves on once per displayed frame, after the flip.
        SnowvaleAudioFrame();
    }
    std::printf("  video: %d frames drawn headless into a %d x %d frame buffer; frame number %d\n", kFrames, width,
                height, eVideo::s_nCurFrame);
    if (!s_dumpFile.empty()) {
        const platform::gx::Image& frame = platform::gx::LastDisplayCopy();
        // The image is taken after the loop, so it is the last copy to the display. A failed write
        // leaves before the success flag is set and skips the pool list and the summaries.
        if (!platform::gx::WriteDisplayCopyPPM(s_dumpFile.c_str())) {
            std::fflush(stdout);
            std::fprintf(stderr, "snowvale: cannot write the frame to %s\n", s_dumpFile.c_str());
            return;
        }
        std::printf("  frame: the last displayed frame (%d x %d) written to %s\n", frame.width, frame.height,
                    s_dumpFile.c_str());
    }

    cMemPool* pool = cMemPool::s_pPoolList;
    // The pools form a ring, so the loop prints first and tests afterwards, ending when it is back
    // at the head. The null test covers an empty list.
    if (pool != nullptr) {
        do {
            std::printf("  pool \"%s\": %u bytes\n", pool->GetName(), pool->GetAllocator()->GetActualSize());
            pool = pool->GetNext();
        } while (pool != cMemPool::s_pPoolList);
    }
    SnowvaleAudioSummary();
    SnowvaleInputSummary();
    // Requests latched since the last frame act as the next frame's upkeep would have them act.
    cUpdateOS();
    // Reached only when the samples loaded and the requested image, if there was one, was written.
    s_bSucceeded = true;
}

} // namespace

void SnowvaleInstallHeadlessGame(const std::string& disc, const std::string& dumpFile)
{
    // The paths are copied into file-level strings because the callbacks have no argument to carry
    // them. Clearing both flags keeps an earlier run's result out of the next one.
    s_disc = disc;
    s_dumpFile = dumpFile;
    s_bSucceeded = false;
    s_bGameLoaded = false;
    gcGame::s_pOnGameLoaded = RunHeadlessGame;
    platform::SetCallObserver(NoteCall);
}

bool SnowvaleHeadlessGameSucceeded()
{
    // Prints only for a game that did not load, since RunHeadlessGame reports its own failures as
    // they happen.
    if (!s_bGameLoaded) {
        SnowvaleGameFailed();
        return false;
    }
    return s_bSucceeded;
}
