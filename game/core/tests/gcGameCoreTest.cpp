#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cConfigBase.h"
#include "core/system/cCommandLine.h"
#include "core/system/cReset.h"
#include "core/text/cLanguage.h"
#include "core/text/cStr.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eAudioPlatform.h"
#include "engine/platform/audio/eAudioStreamer.h"
#include "engine/platform/eMemCardPlatform.h"
#include "engine/platform/media/eHomeButton.h"
#include "engine/platform/media/eSafetyScreen.h"
#include "engine/render/video/eIVideoRegisterInit.h"
#include "engine/render/video/eVideoPlatform.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameCore.h"
#include "game/core/tests/GameCoreFixture.h"
#include "game/script/core/gcAction.h"
#include "platform/audio/AXControl.h"
#include "platform/disc/DVD.h"
#include "platform/disc/DVDControl.h"
#include "platform/flash/NAND.h"
#include "platform/flash/NANDControl.h"
#include "platform/os/OS.h"
#include "platform/os/OSControl.h"
#include "platform/os/StandInRecord.h"
#include "platform/settings/SCControl.h"
#include "platform/vi/VIControl.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A statement that notes the first argument of the run it is in.
class tNoteArg : public gcAction
{
    SNOW_TYPE(tNoteArg)
public:
    explicit tNoteArg(cBase* owner) : gcAction(owner) {}
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override
    {
        // Without stack data nothing is noted, so the size of s_args counts the runs that carried
        // data. The tests use that size to tell whether an event ran at all.
        if (const gcEventStackData* data = gcEvent::GetCurStackData()) {
            s_args.push_back(data->fArg[0]);
        }
        return 1.0f;
    }
    // Static, so a test can read the notes without keeping hold of the statement. It carries over
    // between tests until SetUp clears it.
    static std::vector<float> s_args;
};
SNOW_DEFINE_TYPE(tNoteArg, gcAction, 732)
std::vector<float> tNoteArg::s_args;

namespace {

// A video start-up hook that notes its start and stop in the stand-in record, and fails to start
// while its switch is set.
class tVideoHook : public eIVideoRegisterInit
{
public:
    bool Initialize() override
    {
        // The record comes before the failure check, so a start that is made to fail still leaves
        // its name. The failing-step test depends on that to find the last step reached.
        platform::RecordCall("video hook up");
        return !platform::CallFails("video hook up");
    }
    void Uninitialize() override { platform::RecordCall("video hook down"); }
    const char* GetName() override { return "tVideoHook"; }
    void Flip() override {}
};

// What start-up had done when a call was recorded.
struct State
{
    bool resetCallbacks;
    bool resetNotify;
    bool commandLine;
    bool discCallbacks;
    bool videoStarted;
    bool rootLoaded;
    bool root;
    bool audio;
    bool language;
    bool input;
    bool memCard;
    bool systemUI;
};

// Runs in the middle of start-up, from the call observer, so it must leave everything it inspects
// as it found it.
State TakeState()
{
    State s{};
    // The setter returns the previous callback, which makes it usable as a getter: set null, keep
    // what comes back, set it again. Without the second call the start-up being observed would go
    // on with no callback. The power callback and the reset notification are read the same way.
    const OSResetCallback reset = OSSetResetCallback(nullptr);
    OSSetResetCallback(reset);
    const OSPowerCallback power = OSSetPowerCallback(nullptr);
    OSSetPowerCallback(power);
    s.resetCallbacks = reset == cResetCallback && power == cPowerCallback;
    const cResetNotifyFunc notify = cSetResetNotify(nullptr);
    cSetResetNotify(notify);
    s.resetNotify = notify == ResetNotify;
    s.commandLine = s_sCommandLine != nullptr;
    s.discCallbacks =
        cFileSystem::s_errorDisplay == DisplayFileError && cFileSystem::s_errorNotify == gcGame::FileSystemError;
    // Counts configurations since the last platform::vi::Reset. SetUp does that reset, so a start
    // in an earlier test does not show here.
    s.videoStarted = platform::vi::ConfigureCount() > 0;
    // Stricter than root below: the instance must exist and also carry the loaded flag. During
    // shut-down the tests look at root alone.
    s.rootLoaded =
        gcConfiguration::s_pInstance != nullptr && gcConfiguration::s_pInstance->HasFlags(cObject::kFlagLoaded);
    s.root = gcConfiguration::s_pInstance != nullptr;
    // Audio is up while the streamer holds its buffers.
    s.audio = eAudioStreamer::Instance().m_pBuffers[0] != nullptr;
    s.language = gcGameCore::s_bLanguageInitialized;
    s.input = gcGameCore::s_bInputInitialized;
    // A non-empty home directory stands for saves being up. SetUp empties the string so that a
    // value from an earlier test cannot pass for this one.
    s.memCard = eMemCardPlatform::s_sHomeDir[0] != 0;
    s.systemUI = eHomeButton::s_uiCallback == gcGameCoreOnSystemUI;
    return s;
}

std::map<std::string, State> s_states;

// Has the observer's signature, so SetCallObserver can take it directly and the snapshot is taken
// at the moment of the call.
void NoteState(const char* name)
{
    // emplace keeps an existing entry, so a name recorded twice holds the state at its first call.
    s_states.emplace(name, TakeState());
}

// The records of the given names, in order.
std::vector<std::string> Calls(const std::vector<std::string>& names)
{
    // Repeats are kept and other names dropped. Comparing the result with kStepNames therefore
    // proves the order and also that each listed step ran exactly once.
    std::vector<std::string> calls;
    for (const std::string& call : platform::GetCallRecord()) {
        if (std::find(names.begin(), names.end(), call) != names.end()) {
            calls.push_back(call);
        }
    }
    return calls;
}

// Six start-up steps, the game's run, then five shut-down steps in reverse order. The counts
// differ because eSafetyScreen::Show has no matching step on the way down.
const std::vector<std::string> kStepNames = {
    "video hook up",        "eHomeButton::Initialize",   "eInput::Initialize",
    "eSafetyScreen::Show",  "eMovie::Initialize",        "ePhysics::Initialize",
    "gcGame::Run",          "ePhysics::Uninitialize",    "eMovie::Uninitialize",
    "eInput::Uninitialize", "eHomeButton::Uninitialize", "video hook down",
};

} // namespace

// Gives a disc with a usable root file and puts the start-up flags, callbacks and pointers back to
// their not-started values, so Run behaves like a first start even though earlier tests ran in the
// same process.
class gcGameCoreTest : public GameCoreTest
{
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        // Needs the base SetUp before it. Tests that want an early stop remove this file again or
        // write another over it.
        ASSERT_TRUE(Put(gctest::kRootPath, gctest::RootFile()));
        platform::vi::Reset();
        gcGameCore::s_nLanguage = 0;
        gcGameCore::s_bLanguageInitialized = false;
        gcGameCore::s_bInputInitialized = false;
        eHomeButton::s_uiCallback = nullptr;
        eSafetyScreen::s_bLoad = false;
        cFileSystem::s_errorDisplay = nullptr;
        cFileSystem::s_errorNotify = nullptr;
        eMemCardPlatform::s_sHomeDir[0] = 0;
        gcGame::s_pOnGameLoaded = nullptr;
        gcGame::s_pGame = nullptr;
        s_sCommandLine = nullptr;
        s_states.clear();
        tNoteArg::s_args.clear();
        // No other call hands the hook to video, so creating it is enough to take part in video
        // start-up. It has to exist before Run.
        m_hook = std::make_unique<tVideoHook>();
    }

    void TearDown() override
    {
        // Whatever a failed start left running goes down.
        if (eAudioStreamer::Instance().m_pBuffers[0] != nullptr) {
            eAudioPlatform::Uninitialize();
        }
        // Must come before m_hook is reset, since taking video down can still call the hook's
        // Uninitialize.
        eVideoPlatform::Uninitialize();
        cLanguage::Uninitialize();
        m_hook.reset();
        gcGame::s_pOnGameLoaded = nullptr;
        gcGame::s_pGame = nullptr;
        cFileSystem::s_errorDisplay = nullptr;
        cFileSystem::s_errorNotify = nullptr;
        eHomeButton::s_uiCallback = nullptr;
        cFileSystem::Initialize(nullptr);
        GameCoreTest::TearDown();
    }

    // Runs start-up with the given arguments.
    static int Run(std::vector<std::string> args)
    {
        // The pointers refer to the strings in args, which is taken by value so the characters are
        // writable and live until Run returns. The closing null is not part of the count:
        // {"snowvale", "/a", "b"} gives a count of 3 and four entries.
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        return gcGameCore::Run(static_cast<int>(args.size()), argv.data());
    }

    std::unique_ptr<tVideoHook> m_hook;
};

TEST_F(gcGameCoreTest, BringsTheServicesUpInOrderRunsTheGameAndTakesThemDownInReverse)
{
    // Set before the run so that a state is kept for each step, and removed afterwards so that
    // later calls add none.
    platform::SetCallObserver(NoteState);
    ASSERT_EQ(Run({"snowvale", "/a", "b"}), 1);
    platform::SetCallObserver(nullptr);
    EXPECT_EQ(Calls(kStepNames), kStepNames);

    // When video's hooks start, everything before them stands and nothing after.
    const State& video = s_states.at("video hook up");
    EXPECT_TRUE(video.resetCallbacks);
    EXPECT_TRUE(video.resetNotify);
    EXPECT_TRUE(video.commandLine);
    EXPECT_TRUE(video.discCallbacks);
    EXPECT_TRUE(video.videoStarted);
    EXPECT_TRUE(video.rootLoaded);
    EXPECT_TRUE(video.audio);
    EXPECT_TRUE(video.language);
    EXPECT_FALSE(video.input);
    EXPECT_FALSE(video.memCard);
    EXPECT_FALSE(video.systemUI);
    // The flag is still false inside eInput::Initialize and true by the next step, so it is set
    // after input has come up and not before.
    EXPECT_FALSE(s_states.at("eInput::Initialize").input);
    EXPECT_TRUE(s_states.at("eSafetyScreen::Show").input);
    // Saves leave no step record of their own. Their place is pinned from both sides: not up when
    // the safety screen shows, up when movies start.
    EXPECT_FALSE(s_states.at("eSafetyScreen::Show").memCard);
    EXPECT_TRUE(s_states.at("eMovie::Initialize").memCard);
    // Together with the next line this places the system UI callback between the start of physics
    // and the game's run.
    EXPECT_FALSE(s_states.at("ePhysics::Initialize").systemUI);
    EXPECT_TRUE(s_states.at("gcGame::Run").systemUI);
    // Video goes down before audio, languages, the root and the file system.
    const State& down = s_states.at("video hook down");
    EXPECT_TRUE(down.audio);
    EXPECT_TRUE(down.root);
    EXPECT_TRUE(s_states.at("ePhysics::Uninitialize").root);

    // After shut-down: audio and the root are gone; the flags, the callbacks and the saves stay.
    EXPECT_EQ(eAudioStreamer::Instance().m_pBuffers[0], nullptr);
    EXPECT_EQ(gcConfiguration::s_pInstance, nullptr);
    EXPECT_TRUE(gcGameCore::s_bLanguageInitialized);
    EXPECT_TRUE(gcGameCore::s_bInputInitialized);
    EXPECT_EQ(eHomeButton::s_uiCallback, gcGameCoreOnSystemUI);
    EXPECT_NE(eMemCardPlatform::s_sHomeDir[0], 0);
    EXPECT_STREQ(s_sCommandLine, "snowvale /a b");
}

// Each case breaks one step and expects Run to return 0 with that step as the last one recorded
// and no shut-down step after it.
TEST_F(gcGameCoreTest, AFailingStepReturnsZeroAtOnceWithoutShuttingDown)
{
    struct Case
    {
        // Used as the trace text and also compared below to pick out the allocation case, so
        // changing that wording means changing both places.
        const char* what;
        std::function<void()> arrange;
        // The last step record expected; empty when none ran.
        const char* last;
    };
    // In the order of start-up, so the expected last record moves forward from case to case. The
    // first three fail before any listed step. A failure in saves shows eSafetyScreen::Show, the
    // step just before it, because saves make no record.
    const Case kCases[] = {
        {"no memory for the root",
         [] {
             cMemPool* global = cMemPool::AllocGlobalPool();
             // Large blocks first, then smaller ones to fill the gaps the larger size could not
             // use. Stopping after 256 could leave enough room for the root to be allocated.
             for (std::size_t size : {256, 8, 1}) {
                 while (cPoolNew(global, size, 1, nullptr, 0) != nullptr) {
                 }
             }
         },
         ""},
        {"no configuration file", [this] { ASSERT_EQ(std::remove(m_disc.PathOf(gctest::kRootPath).c_str()), 0); }, ""},
        {"audio cannot lay out its channels",
         [this] {
             // Writes over the root file from SetUp. The root itself can still be created, which
             // the check on s_pInstance below relies on.
             ASSERT_TRUE(Put(gctest::kRootPath,
                             gctest::RootFile(gctest::NoRecord, [](auto& w) { gctest::EngineRecord(w, -1); })));
         },
         ""},
        {"a video hook fails", [] { platform::SetCallFails("video hook up", true); }, "video hook up"},
        {"the HOME button menu fails", [] { platform::SetCallFails("eHomeButton::Initialize", true); },
         "eHomeButton::Initialize"},
        {"input fails", [] { platform::SetCallFails("eInput::Initialize", true); }, "eInput::Initialize"},
        {"saves fail", [] { platform::flash::InjectResult(platform::flash::Call::Init, NAND_RESULT_FATAL_ERROR); },
         "eSafetyScreen::Show"},
        {"movies fail", [] { platform::SetCallFails("eMovie::Initialize", true); }, "eMovie::Initialize"},
        {"physics fails", [] { platform::SetCallFails("ePhysics::Initialize", true); }, "ePhysics::Initialize"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp once, so the loop takes that down first and sets up
        // afresh for each case. The last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        c.arrange();
        EXPECT_EQ(Run({"snowvale"}), 0);
        // Only a root that could not be allocated is missing.
        EXPECT_EQ(gcConfiguration::s_pInstance == nullptr, std::string(c.what) == "no memory for the root");
        const std::vector<std::string> calls = Calls(kStepNames);
        if (c.last[0] == 0) {
            EXPECT_TRUE(calls.empty());
        } else {
            // An assertion and not an expectation, because back() on an empty vector is undefined.
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.back(), c.last);
        }
        for (const std::string& call : calls) {
            // The video hook's record does not contain "Uninitialize", so it needs the separate
            // check that follows.
            EXPECT_EQ(call.find("Uninitialize"), std::string::npos) << "no shut-down";
            EXPECT_NE(call, "video hook down");
        }
    }
}

// Input is the step chosen to fail, as it has services on both sides: the root, audio and
// languages stay up before it, while the input flag and the system UI callback stay unset.
TEST_F(gcGameCoreTest, StepsBeforeAFailureStayAsTheyAre)
{
    platform::SetCallFails("eInput::Initialize", true);
    ASSERT_EQ(Run({"snowvale"}), 0);
    EXPECT_NE(gcConfiguration::s_pInstance, nullptr);
    EXPECT_NE(eAudioStreamer::Instance().m_pBuffers[0], nullptr);
    EXPECT_TRUE(gcGameCore::s_bLanguageInitialized);
    EXPECT_FALSE(gcGameCore::s_bInputInitialized);
    EXPECT_EQ(eHomeButton::s_uiCallback, nullptr);
}

TEST_F(gcGameCoreTest, JoinsTheArgumentsIntoOneCommandLineInACopy)
{
    // Without the configuration start-up stops after the file system took the command line.
    ASSERT_EQ(std::remove(m_disc.PathOf(gctest::kRootPath).c_str()), 0);

    // No arguments leave the command line null and not an empty string, and a lookup in it then
    // finds nothing.
    EXPECT_EQ(gcGameCore::Run(0, nullptr), 0);
    // A failed start leaves video up, so it is taken down before the next Run.
    eVideoPlatform::Uninitialize();
    EXPECT_EQ(s_sCommandLine, nullptr);
    EXPECT_FALSE(cGetCommandLineValue("disc", nullptr));

    char program[] = "snowvale";
    char* one[] = {program, nullptr};
    EXPECT_EQ(gcGameCore::Run(1, one), 0);
    eVideoPlatform::Uninitialize();
    EXPECT_STREQ(s_sCommandLine, "snowvale");

    char name[] = "/Language";
    char value[] = "French";
    char* three[] = {program, name, value, nullptr};
    EXPECT_EQ(gcGameCore::Run(3, three), 0);
    EXPECT_STREQ(s_sCommandLine, "snowvale /Language French");
    cStr language;
    // The lookup ignores case and the leading slash, and the value comes back in lower case:
    // "/Language French" answers "language" with "french". The stored command line keeps its
    // capitals.
    EXPECT_TRUE(cGetCommandLineValue("language", &language));
    EXPECT_STREQ(language.c_str(), "french");
    // The arguments themselves are left as they were.
    EXPECT_STREQ(three[0], "snowvale");
    EXPECT_STREQ(three[1], "/Language");
}

TEST_F(gcGameCoreTest, MapsTheConsoleLanguageToARowOfTheDiscErrorTable)
{
    // Ends each run early. The row is chosen before the configuration is needed, so a failed start
    // still sets it.
    ASSERT_EQ(std::remove(m_disc.PathOf(gctest::kRootPath).c_str()), 0);
    // Console setting -> row: English 1, Spanish 4, French 3, German 2, Dutch 6, Italian 5; the rest English.
    const std::pair<std::uint8_t, int> kCases[] = {{1, 0}, {4, 1}, {3, 2}, {2, 3}, {6, 4},
                                                   {5, 5}, {0, 0}, {7, 0}, {9, 0}};
    for (const auto& [setting, row] : kCases) {
        platform::settings::SetLanguage(setting);
        // A value that is no row, so an expected row 0 proves that Run wrote it. Setting 4, for
        // example, must turn -1 into 1, and the unmapped setting 9 must turn it into 0.
        gcGameCore::s_nLanguage = -1;
        EXPECT_EQ(Run({"snowvale"}), 0);
        EXPECT_EQ(gcGameCore::s_nLanguage, row) << static_cast<int>(setting);
        // A failed start leaves video up; the next one starts it again.
        eVideoPlatform::Uninitialize();
    }
}

// Calls the display directly, with only video's first stage and a root in place, and no full
// start-up.
class gcDiscErrorTest : public gcGameCoreTest
{
protected:
    void SetUp() override
    {
        gcGameCoreTest::SetUp();
        ASSERT_TRUE(eVideoPlatform::Preinitialize());
        // The product title comes from the platform configuration.
        m_root = static_cast<gcConfiguration*>(gcConfiguration::New(cMemPool::AllocGlobalPool(), nullptr));
        ASSERT_NE(m_root, nullptr);
        cSetResetNotify(ResetNotify);
    }

    void TearDown() override
    {
        cSetResetNotify(nullptr);
        platform::disc::ClearDriveScript();
        gcGameCoreTest::TearDown();
    }

    // The drive reports state for the next poll; the display shows one frame.
    static std::string Display(std::int32_t state)
    {
        // Drops statuses left from an earlier call, so the display meets the state given here.
        platform::disc::ClearDriveScript();
        platform::disc::ScriptDriveStatus(state, 1);
        const std::size_t before = platform::GetRecordedTexts().size();
        DisplayFileError();
        const std::vector<std::string> texts = platform::GetRecordedTexts();
        // One text is expected per call, even when the message is empty. ASSERT_EQ cannot be used
        // in a function that returns a value, hence the check for an empty list on the next line.
        EXPECT_EQ(texts.size(), before + 1);
        return texts.empty() ? std::string() : texts.back();
    }

    gcConfiguration* m_root = nullptr;
};

TEST_F(gcDiscErrorTest, ShowsTheMessageForTheDiscStatusWithTheProductTitle)
{
    EXPECT_EQ(Display(DVD_STATE_NO_DISK), "No disc is inserted.\nPlease insert the\nSnowvale Disc.");
    EXPECT_TRUE(eSafetyScreen::s_bLoad);
    EXPECT_EQ(Display(DVD_STATE_WRONG_DISK), "Wrong disc is inserted.\nPlease insert the\nSnowvale Disc.");
    EXPECT_EQ(Display(DVD_STATE_COVER_OPEN),
              "The disc Cover is open.\nIf you want to continue the game,\nplease close the Disc Cover.");
    EXPECT_EQ(Display(DVD_STATE_RETRY),
              "The disc could not be read.\nRefer to the\nWii Operations Manual\nfor details.");
    EXPECT_EQ(Display(DVD_STATE_END), "") << "ready: an empty message";
    // The name goes in through "%s" so that Set stores the characters 100%s unchanged. The message
    // must then show them literally.
    static_cast<cConfigBase*>(m_root->GetChild(gcConfiguration::kCore))->m_productName.Set("%s", "100%s");
    EXPECT_EQ(Display(DVD_STATE_NO_DISK), "No disc is inserted.\nPlease insert the\n100%s Disc.")
        << "the title is text, not a format";
}

TEST_F(gcDiscErrorTest, TheRowFollowsTheConsoleLanguageInLatin1)
{
    // The language flag is still false here, so s_nLanguage picks the row directly: 1 is Spanish
    // and 3, below, is German.
    gcGameCore::s_nLanguage = 1;
    EXPECT_EQ(Display(DVD_STATE_NO_DISK), "Inserta el disco de\nSnowvale.");
    EXPECT_EQ(Display(DVD_STATE_RETRY), "No se puede leer el disco.\nConsulta el manual de\ninstrucciones de la "
                                        "consola Wii\npara obtener m\xE1s informaci\xF3n.");
    gcGameCore::s_nLanguage = 3;
    EXPECT_EQ(Display(DVD_STATE_NO_DISK), "Bitte schiebe die\nSnowvale-Disc ein.");
    // Once the language service is up, its system language chooses the row.
    gcGameCore::s_bLanguageInitialized = true;
    // s_nLanguage is still 3, the German row, while console setting 3 is French. A French message
    // shows that the row now comes from the language service.
    platform::settings::SetLanguage(3);
    EXPECT_EQ(Display(DVD_STATE_NO_DISK), "Veuillez ins\xE9rer le disque\nSnowvale.");
}

TEST_F(gcDiscErrorTest, JapaneseShowsEnglishBeforeTheLanguageServiceAndNothingAfter)
{
    // Start-up itself, up to the language service and video, on a console set to Japanese.
    eVideoPlatform::Uninitialize();
    // The root made in SetUp is not used here, as Run creates its own. Clearing the pointer keeps
    // it from being used by mistake.
    m_root = nullptr;
    platform::settings::SetLanguage(0);
    // Stops start-up at the first step after video, with the language service already up.
    platform::SetCallFails("eHomeButton::Initialize", true);
    char program[] = "snowvale";
    char* argv[] = {program, nullptr};
    gcGameCore::s_nLanguage = -1;
    EXPECT_EQ(gcGameCore::Run(1, argv), 0);
    EXPECT_EQ(gcGameCore::s_nLanguage, 0);
    ASSERT_TRUE(gcGameCore::s_bLanguageInitialized);
    EXPECT_EQ(Display(DVD_STATE_NO_DISK), "") << "no Japanese text";
    // Clearing the flag by hand returns the choice to s_nLanguage, which Run set to 0, so the same
    // console shows English again.
    gcGameCore::s_bLanguageInitialized = false;
    EXPECT_EQ(Display(DVD_STATE_NO_DISK), "No disc is inserted.\nPlease insert the\nSnowvale Disc.");
}

TEST_F(gcDiscErrorTest, AFatalErrorDrawsWithoutAResetCheck)
{
    // Latches a restart before the display runs. The exit count of 0 below shows that the fatal
    // message leaves the request waiting.
    cForceRestart();
    const std::string fatal = Display(DVD_STATE_FATAL_ERROR);
    EXPECT_EQ(fatal.substr(0, 24), "An error has occurred.\n\n");
    EXPECT_EQ(platform::os::ExitRequestCount(), 0);
    // Any other status lets a latched request act.
    cResetOSStateForTest();
    // The OS state was just reset, so the notification is registered again before the second
    // request is made.
    cSetResetNotify(ResetNotify);
    cForceRestart();
    Display(DVD_STATE_NO_DISK);
    EXPECT_EQ(platform::os::ExitRequestCount(), 1);
    EXPECT_EQ(platform::os::LastExitRequest(), platform::os::ExitRequest::Restart);
}

TEST_F(gcDiscErrorTest, TheGamesNotificationShowsTheDisplayUntilTheDriveIsReady)
{
    cFileSystem::s_errorDisplay = DisplayFileError;
    platform::disc::ClearDriveScript();
    // Six polls report an open cover before the script runs out, so the notification has to keep
    // showing the display and cannot return after one frame.
    platform::disc::ScriptDriveStatus(DVD_STATE_COVER_OPEN, 6);
    gcGame::FileSystemError(cFileSystem::kStatusCoverOpen);
    EXPECT_EQ(cFileSystem::GetFileStatus(), cFileSystem::kStatusReady);
    const std::vector<std::string> texts = platform::GetRecordedTexts();
    // A lower bound, since the script fixes the number of polls and not of frames. It also guards
    // the front() below.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.front().substr(0, 23), "The disc Cover is open.");
}

class gcResetTest : public gcGameCoreTest
{
};

TEST_F(gcResetTest, BeforeAudioAndInputAResetOnlyBlanksThePictureAndActsByKind)
{
    const std::pair<int, platform::os::ExitRequest> kCases[] = {
        {0, platform::os::ExitRequest::Restart},      {1, platform::os::ExitRequest::Shutdown},
        {2, platform::os::ExitRequest::ReturnToMenu}, {3, platform::os::ExitRequest::ReturnToDataManager},
        {4, platform::os::ExitRequest::None},
    };
    // Audio never started: no channel table.
    eAudioChannel* const channels = eAudio::s_channels;
    // Puts the channel table in its never-started state. The pointer is saved above and put back
    // at the end because it is shared with the other tests.
    eAudio::s_channels = nullptr;
    for (const auto& [kind, request] : kCases) {
        SCOPED_TRACE(kind);
        platform::os::ClearExitRequests();
        // Cleared for each kind, like the video counters below, so the expected one flush and two
        // retrace waits belong to a single notification.
        platform::ResetStandIns();
        platform::vi::Reset();
        ResetNotify(kind);
        EXPECT_TRUE(platform::vi::IsBlack());
        EXPECT_EQ(platform::vi::FlushCount(), 1);
        EXPECT_EQ(platform::vi::RetraceWaits(), 2);
        EXPECT_EQ(platform::os::LastExitRequest(), request);
        EXPECT_TRUE(platform::GetCallRecord().empty()) << "no rumble to stop";
    }
    eAudio::s_channels = channels;
}

namespace {
bool s_stoppedBeforeBlack = false;
void CheckAtRumble(const char* name)
{
    // Looks at the first rumble stop alone, the earliest recorded point. By then channel 0 must be
    // free and no flush may have reached the display, which puts sounds first, rumble next and the
    // black picture last.
    if (std::string(name) == "eInputJoystick::StopRumble(0)") {
        s_stoppedBeforeBlack = !eAudio::s_channels[0].IsInUse() && platform::vi::FlushCount() == 0;
    }
}
} // namespace

TEST_F(gcResetTest, OnceAudioAndInputAreUpSoundsAndRumbleStopFirst)
{
    ASSERT_TRUE(eAudioPlatform::Initialize());
    gcGameCore::s_bInputInitialized = true;
    // Marks a channel as in use without playing a sound. Otherwise the check in CheckAtRumble
    // would hold even if nothing had been stopped.
    eAudio::s_channels[0].m_flags |= eAudioChannel::kFlagActive;
    platform::vi::Reset();
    s_stoppedBeforeBlack = false;
    platform::SetCallObserver(CheckAtRumble);
    ResetNotify(1);
    platform::SetCallObserver(nullptr);
    EXPECT_TRUE(s_stoppedBeforeBlack);
    EXPECT_EQ(platform::GetCallRecord(),
              (std::vector<std::string>{"eInputJoystick::StopRumble(0)", "eInputJoystick::StopRumble(1)",
                                        "eInputJoystick::StopRumble(2)", "eInputJoystick::StopRumble(3)"}));
    EXPECT_TRUE(platform::vi::IsBlack());
    EXPECT_EQ(platform::vi::RetraceWaits(), 2);
    EXPECT_EQ(platform::os::LastExitRequest(), platform::os::ExitRequest::Shutdown);
}

TEST_F(gcGameCoreTest, TheSystemUIRunsTheGamesConsoleEventWithTheMenuState)
{
    // No game: nothing.
    gcGameCoreOnSystemUI(1);
    gcGame game;
    gcGame::s_pGame = &game;
    // An empty event runs nothing.
    gcGameCoreOnSystemUI(1);
    EXPECT_TRUE(tNoteArg::s_args.empty());
    game.m_onConsoleUI.GetStatements().Append(new tNoteArg(&game.m_onConsoleUI));
    gcGameCoreOnSystemUI(1);
    gcGameCoreOnSystemUI(0);
    // The menu state reaches the event as its first argument, as a float: 1 arrives as 1.0 and 0
    // as 0.0. The earlier calls, with no game and with an empty event, added nothing.
    EXPECT_EQ(tNoteArg::s_args, (std::vector<float>{1.0f, 0.0f}));
    // Nothing runs while events are disabled.
    --gcEvent::s_nEnableEvents;
    gcGameCoreOnSystemUI(1);
    // The counter is global, so it is raised again at once to leave events enabled for later
    // tests.
    ++gcEvent::s_nEnableEvents;
    EXPECT_EQ(tNoteArg::s_args.size(), 2u);
    EXPECT_STREQ(game.m_onConsoleUI.GetName(), "OnConsoleUI");
}
