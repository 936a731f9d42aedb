// The engine program: runs headless on the host.
//
// Program arguments are joined into one command line whose named values the engine looks up
// ("/name value" or "/name=value"). Values of this host build:
//   /disc=PATH        the folder that stands for the game disc (default: the build's sample disc)
//   /sc_language=N    console language (0 Japanese, 1 English, 2 German, 3 French, 4 Spanish, 5 Italian, 6 Dutch)
//   /sc_aspect=N      0 for 4:3, 1 for 16:9
//   /sc_progressive=N 1 for progressive scan
//   /sc_eurgb60=N     1 for the 60 Hz mode
//   /sc_sound=N       0 mono, 1 stereo, 2 surround
//   /language=NAME    the game's language by its English name (english, french, german, ...)
//   /dump_frame=FILE  writes the last displayed frame to FILE as a binary PPM
// SIGINT and SIGTERM press the power button.

#include "core/system/cBuildInfo.h"
#include "core/objects/cConfigWii.h"
#include "core/files/cFile.h"
#include "core/files/cFileSystem.h"
#include "core/text/cLanguage.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cPlatform.h"
#include "core/files/cReadBlock.h"
#include "core/system/cReset.h"
#include "core/objects/eConfigBase.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "game/core/SnowvaleAudio.h"
#include "game/core/SnowvaleInput.h"
#include "platform/disc/DVDControl.h"
#include "platform/gx/GXControl.h"
#include "platform/os/OSControl.h"
#include "platform/settings/SC.h"
#include "platform/settings/SCControl.h"
#include "tools/sampledisc/SampleConfiguration.h"
#include "tools/sampledisc/SampleDiscLayout.h"
#include "tools/sampledisc/SampleObjects.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef SNOW_DEFAULT_DISC
#define SNOW_DEFAULT_DISC "sample_disc"
#endif

namespace {

// Restart, shut-down and menu returns end the program here.
void EndProgram(platform::os::ExitRequest request, std::uint32_t code)
{
    const char* what = "restart";
    switch (request) {
    case platform::os::ExitRequest::Shutdown:
        what = "shut-down";
        break;
    case platform::os::ExitRequest::ReturnToMenu:
        what = "return to the system menu";
        break;
    case platform::os::ExitRequest::ReturnToDataManager:
        what = "return to the data manager";
        break;
    default:
        break;
    }
    std::printf("snowvale: %s requested (code %u); ending\n", what, code);
    std::fflush(stdout);
    std::exit(0);
}

// The arguments after the program name joined by blanks, as one command line; empty when none.
std::string JoinArguments(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) {
            line += ' ';
        }
        line += argv[i];
    }
    return line;
}

// The disc folder named by /disc=PATH or /disc PATH. Read from the arguments themselves, because
// the engine's look-up folds case and stops at blanks, and paths keep both.
std::string DiscFolder(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "/disc=", 6) == 0) {
            return argv[i] + 6;
        }
        if (std::strcmp(argv[i], "/disc") == 0 && i + 1 < argc) {
            return argv[i + 1];
        }
    }
    return SNOW_DEFAULT_DISC;
}

// The file named by /dump_frame=FILE or /dump_frame FILE; empty when none. Read from the arguments
// themselves for the same reason as the disc folder.
std::string DumpFrameFile(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "/dump_frame=", 12) == 0) {
            return argv[i] + 12;
        }
        if (std::strcmp(argv[i], "/dump_frame") == 0 && i + 1 < argc) {
            return argv[i + 1];
        }
    }
    return "";
}

const char* StatusName(cFileSystem::cFileStatus status)
{
    static const char* const kNames[] = {"retry", "no disc", "cover open", "wrong disc", "fatal error", "ready"};
    return status >= 0 && status <= 5 ? kNames[status] : "unknown";
}

// Reads the configuration root; false (with the reason on stderr) when it is missing or damaged.
bool LoadConfiguration(sConfigurationRoot& root)
{
    const sConfigurationRoot::eResult result = root.Load();
    if (result != sConfigurationRoot::kLoaded) {
        std::fflush(stdout);
        std::fprintf(stderr, "snowvale: cannot load the configuration %s: the file is %s\n",
                     sConfigurationRoot::GetPath().c_str(),
                     result == sConfigurationRoot::kMissing ? "missing or damaged" : "damaged");
        return false;
    }
    return true;
}

// The disc's sample factories, each in a pool of its own that it owns, as the game's factories are.
class SampleObjects
{
public:
    ~SampleObjects()
    {
        for (Loaded& loaded : m_loaded) {
            delete loaded.factory;
            delete loaded.pool;
        }
    }

    // Loads every sample factory and prints one line per object; false (with the reason on stderr)
    // when a file is missing or damaged.
    bool Load()
    {
        sRegisterSampleTypes();
        for (const snowsample::Guid& guid : snowsample::kFactories) {
            cDynamicMemPool* pool = new cDynamicMemPool("Sample", 0x20000, 0);
            sSampleFactory* factory = new (pool) sSampleFactory(nullptr);
            m_loaded.push_back({pool, factory});
            if (factory == nullptr) {
                std::fprintf(stderr, "snowvale: no memory for a sample factory\n");
                return false;
            }
            factory->SetGUID(cGUID(guid.high, guid.low));
            pool->SetOwner(factory);
            if (!factory->Load()) {
                return Failed(factory);
            }
            Report(factory);
            int count = 0;
            cGroup** groups = factory->GetGroups(&count);
            for (int i = 0; i < count; ++i) {
                cObject* first = groups[i] != nullptr ? groups[i]->GetFirstObject() : nullptr;
                for (cObject* object = first; object != nullptr;) {
                    if (object->HasFlags(cObject::kFlagNotLoaded)) {
                        return Failed(object);
                    }
                    Report(object);
                    object = object->GetNextInGroup() != first ? object->GetNextInGroup() : nullptr;
                }
            }
        }
        std::printf("  sample disc: %d objects loaded through %zu factories\n", m_objects, m_loaded.size());
        return true;
    }

private:
    struct Loaded
    {
        cDynamicMemPool* pool;
        sSampleFactory* factory;
    };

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

} // namespace

int main(int argc, char** argv)
{
    std::printf("snowvale: start-up (built %s, platform %d)\n", cGetBuildDateTime(), cGetCurrentPlatform());

    // The console's system settings come first: everything after reads them.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "/sc_", 4) == 0 && !platform::settings::ApplyArgument(argv[i])) {
            std::printf("snowvale: ignoring %s (unknown setting or value out of range)\n", argv[i]);
        }
    }
    std::printf("  settings: language %u, aspect %u, progressive %u, 60 Hz %u, sound %u\n", SCGetLanguage(),
                SCGetAspectRatio(), SCGetProgressiveMode(), SCGetEuRgb60Mode(), SCGetSoundMode());

    cSetResetPowerCallbacks();
    platform::os::InstallPowerSignals();
    platform::os::SetExitHandler(EndProgram);
    std::printf("  reset and power callbacks installed (SIGINT, SIGTERM: power)\n");

    // The command line lives for the whole run: the engine keeps a pointer to it.
    static std::string s_commandLine;
    s_commandLine = JoinArguments(argc, argv);
    const char* commandLine = s_commandLine.empty() ? nullptr : s_commandLine.c_str();
    std::printf("  command line: %s\n", commandLine != nullptr ? commandLine : "(none)");

    const std::string disc = DiscFolder(argc, argv);
    platform::disc::SetRoot(disc.c_str());
    cFileSystem::Initialize(commandLine);
    std::printf("  disc folder: %s (%s)\n", disc.c_str(), platform::disc::RootExists() ? "found" : "missing: no data");
    std::printf("  file system initialised; disc status: %s\n", StatusName(cFileSystem::GetFileStatus()));

    // Video comes up before the pools and the configuration; its hooks start once those exist.
    if (!eVideoPlatform::Preinitialize() || !eVideoPlatform::Initialize()) {
        std::printf("snowvale: video start-up failed\n");
        cFileSystem::Uninitialize();
        return 1;
    }

    // The configuration, the languages it supports, then the disc's objects through their factories.
    // Until the game's root object exists, the root's records are read straight from its file and
    // live until the program ends.
    sConfigurationRoot configuration;
    if (!LoadConfiguration(configuration) || !SnowvaleAudioStart() || !cLanguage::Initialize() ||
        !SnowvaleInputStart()) {
        eVideoPlatform::Uninitialize();
        cFileSystem::Uninitialize();
        return 1;
    }
    std::printf("  languages: text %s, voice %s, system language %s\n",
                cLanguage::GetLanguageName(cLanguage::GetTextLanguage()),
                cLanguage::GetLanguageName(cLanguage::GetVoiceLanguage()),
                cLanguage::GetLanguageName(cLanguage::GetSystemLanguage()));
    SampleObjects samples;
    if (!samples.Load()) {
        cLanguage::Uninitialize();
        eVideoPlatform::Uninitialize();
        cFileSystem::Uninitialize();
        return 1;
    }

    int width = 0;
    int height = 0;
    eVideoPlatform::GetFrameBufferWidthHeight(&width, &height);
    constexpr int kFrames = 3;
    SnowvaleInputLoopStart();
    for (int i = 0; i < kFrames; ++i) {
        SnowvaleInputFrame();
        eVideo::PreFlip();
        eVideo::BeginFrame();
        eVideo::Clear(true, true, eVideo::s_nClearColor.GetColor(), 1.0f, nullptr);
        eVideo::EndFrame();
        eVideo::Flip();
        SnowvaleAudioFrame();
    }
    std::printf("  video: %d frames drawn headless into a %d x %d frame buffer; frame number %d\n", kFrames, width,
                height, eVideo::s_nCurFrame);
    const std::string dumpFile = DumpFrameFile(argc, argv);
    if (!dumpFile.empty()) {
        const platform::gx::Image& frame = platform::gx::LastDisplayCopy();
        if (!platform::gx::WriteDisplayCopyPPM(dumpFile.c_str())) {
            std::fflush(stdout);
            std::fprintf(stderr, "snowvale: cannot write the frame to %s\n", dumpFile.c_str());
            eVideoPlatform::Uninitialize();
            cLanguage::Uninitialize();
            cFileSystem::Uninitialize();
            return 1;
        }
        std::printf("  frame: the last displayed frame (%d x %d) written to %s\n", frame.width, frame.height,
                    dumpFile.c_str());
    }

    cMemPool* pool = cMemPool::s_pPoolList;
    if (pool != nullptr) {
        do {
            std::printf("  pool \"%s\": %u bytes\n", pool->GetName(), pool->GetAllocator()->GetActualSize());
            pool = pool->GetNext();
        } while (pool != cMemPool::s_pPoolList);
    }

    // Requests latched meanwhile are handled as the frame loop would handle them.
    if (s_bPowerPressed.load()) {
        cHandleShutdown();
    }
    SnowvaleInputStop();
    SnowvaleAudioStop();
    eVideoPlatform::Uninitialize();
    cLanguage::Uninitialize();
    cFileSystem::Uninitialize();
    std::printf("snowvale: done\n");
    return 0;
}
