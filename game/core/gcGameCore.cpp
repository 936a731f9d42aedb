/*
 * Brings the console services up one after another, hands control to the game and takes the
 * services down when it ends. A start-up step that fails ends the run at once with 0. The
 * callbacks installed on the way can fire while start-up is still going on, so they look at the
 * two initialized flags, at the audio channels or at the game and configuration pointers before
 * using a service. The disc-error text follows the console's own language setting until the
 * language service has started, and that service's language afterwards.
 */
#include "game/core/gcGameCore.h"

#include "core/files/cFileSystem.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cConfigBase.h"
#include "core/system/cReset.h"
#include "core/text/cLanguage.h"
#include "core/text/cStr.h"
#include "engine/physics/ePhysics.h"
#include "engine/platform/audio/eAudio.h"
#include "engine/platform/audio/eAudioPlatform.h"
#include "engine/platform/eMemCard.h"
#include "engine/platform/input/eInput.h"
#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/media/eHomeButton.h"
#include "engine/platform/media/eMovie.h"
#include "engine/platform/media/eROMFont.h"
#include "engine/platform/media/eSafetyScreen.h"
#include "engine/render/video/eVideo.h"
#include "engine/render/video/eVideoPlatform.h"
#include "game/core/gcConfiguration.h"
#include "game/core/gcGame.h"
#include "game/script/core/gcEvent.h"
#include "platform/settings/SC.h"
#include "platform/vi/VI.h"

#include <string>

int gcGameCore::s_nLanguage = 0;
bool gcGameCore::s_bLanguageInitialized = false;
bool gcGameCore::s_bInputInitialized = false;

// clang-format off
const char* const gcGameCore::s_sDriveErrors[kNumDriveErrorRows][kNumDriveErrorColumns] = {
    // 0 English
    {
        "The disc could not be read.\nRefer to the\nWii Operations Manual\nfor details.",
        "No disc is inserted.\nPlease insert the\n%s Disc.",
        "The disc Cover is open.\nIf you want to continue the game,\nplease close the Disc Cover.",
        "Wrong disc is inserted.\nPlease insert the\n%s Disc.",
        "An error has occurred.\n\nPress the EJECT Button, remove the\ndisc, and turn off the power to\nthe console. Please read\nthe Wii Operations Manual\nfor further instructions.",
        "",
    },
    // 1 Spanish
    {
        "No se puede leer el disco.\nConsulta el manual de\ninstrucciones de la consola Wii\npara obtener m\xE1" "s informaci\xF3" "n.",
        "Inserta el disco de\n%s.",
        "La tapa est\xE1" " abierta.\nSi quieres seguir jugando,\ndebes cerrar la tapa.",
        "Inserta el disco de\n%s.",
        "Se ha producido un error.\n\nPulsa el Bot\xF3" "n EJECT,\nextrae el disco y apaga la consola.\nConsulta el manual de instrucciones\nde la consola Wii para obtener\nm\xE1" "s informaci\xF3" "n.",
        "",
    },
    // 2 French
    {
        "Impossible de lire le disque.\nVeuillez vous r\xE9" "f\xE9" "rer au\nmode d'emploi Wii pour\nplus de d\xE9" "tails.",
        "Veuillez ins\xE9" "rer le disque\n%s.",
        "Le couvercle est ouvert.\nPour continuer \xE0" " jouer,\nveuillez fermer le couvercle.",
        "Veuillez ins\xE9" "rer le disque\n%s.",
        "Une erreur est survenue.\n\nAppuyez sur le bouton EJECT,\nretirez le disque et \xE9" "teignez la console.\nVeuillez vous r\xE9" "f\xE9" "rer au\nmode d'emploi Wii pour\nplus de d\xE9" "tails.",
        "",
    },
    // 3 German
    {
        "Diese Disc kann nicht gelesen werden.\nBitte lies die Wii-Bedienungsanleitung,\num weitere Informationen zu erhalten.",
        "Bitte schiebe die\n%s-Disc ein.",
        "Der Disc-Deckel ist ge\xF6" "ffnet.\nBitte den Disc-Deckel schlie\xDF" "en,\num mit dem Spiel fortzufahren.",
        "Bitte schiebe die\n%s-Disc ein.",
        "Ein Fehler ist aufgetreten.\n\nDr\xFC" "cke den Ausgabeknopf, entnimm\ndie Disc und schalte die Wii-Konsole aus.\nBitte lies die Wii-Bedienungsanleitung,\num weitere Informationen zu erhalten.",
        "",
    },
    // 4 Dutch
    {
        "De disk kan niet worden gelezen.\nLees de Wii-handleiding\nvoor meer informatie.",
        "Voer de disk van\n%s in.",
        "De disc-deksel is open.\nSluit de disc-deksel als je\nverder wilt spelen.",
        "Voer de disk van\n%s in.",
        "Er is een fout opgetreden.\n\nDruk op de EJECT-knop,\nverwijder de disk en zet het\nWii-systeem uit. Lees de\nhandleiding voor meer informatie.",
        "",
    },
    // 5 Italian
    {
        "Impossibile leggere il disco.\nPer maggiori informazioni,\nconsulta il manuale di istruzioni\ndella console Wii.",
        "Inserisci il disco di\n%s.",
        "Il coperchio del disco \xE8" " aperto.\nSe vuoi proseguire nel gioco, chiudi\nil coperchio del disco.",
        "Inserisci il disco di\n%s.",
        "Si \xE8" " verificato un errore.\n\nPremi il pulsante EJECT,\nestrai il disco e spegni la console.\nPer maggiori informazioni,\nconsulta il manuale di istruzioni\ndella console Wii.",
        "",
    },
};
// clang-format on

namespace {

// The disc-error row of a console language setting; Japanese and the rest have the English text.
int DriveErrorRow(unsigned int consoleLanguage)
{
    // The result is used as the first index of s_sDriveErrors, so the cLanguage values and the
    // order of the table's rows have to stay in step. A new language needs a case here and a row
    // at the index of its constant.
    switch (consoleLanguage) {
    case SC_LANG_ENGLISH:
        return cLanguage::kEnglish;
    case SC_LANG_SPANISH:
        return cLanguage::kSpanish;
    case SC_LANG_FRENCH:
        return cLanguage::kFrench;
    case SC_LANG_GERMAN:
        return cLanguage::kGerman;
    case SC_LANG_DUTCH:
        return cLanguage::kDutch;
    case SC_LANG_ITALIAN:
        return cLanguage::kItalian;
    default:
        return cLanguage::kEnglish;
    }
}

// The arguments joined by single blanks: the command line as the first argument reads on the
// console. Kept here because the file system holds on to it for the whole run.
const char* JoinCommandLine(int argc, char** argv)
{
    // Static, so that the returned pointer outlives the call. A second call would rewrite this
    // string and could leave the earlier pointer dangling.
    static std::string s_commandLine;
    // Without a program name there is nothing to join, and the file system is started with a null
    // command line.
    if (argc < 1 || argv == nullptr || argv[0] == nullptr) {
        return nullptr;
    }
    // A copy: writing blanks over the terminators would rely on the arguments lying one after
    // another, and would change them for everyone else who reads them.
    s_commandLine = argv[0];
    // The arguments "game", "-a" and "b" give "game -a b". A null entry ends the list early even
    // when argc promises more.
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        s_commandLine += ' ';
        s_commandLine += argv[i];
    }
    return s_commandLine.c_str();
}

} // namespace

int gcGameCore::Run(int argc, char** argv)
{
    // The reset callbacks go in before any service is up, so a press of the button during start-up
    // already reaches ResetNotify. That is why it checks for audio and input itself.
    cSetResetPowerCallbacks();
    cSetResetNotify(ResetNotify);
    const char* commandLine = JoinCommandLine(argc, argv);
    // Chosen before the file system starts, because a disc error can need its text long before
    // cLanguage is ready. DisplayFileError falls back on this row until s_bLanguageInitialized is
    // set.
    s_nLanguage = DriveErrorRow(SCGetLanguage());
    if (!cFileSystem::Initialize(commandLine)) {
        return 0;
    }
    // The error hooks are in place before the configuration is loaded, so a disc error during that
    // load or a later step can be shown.
    cFileSystem::s_errorDisplay = DisplayFileError;
    cFileSystem::s_errorNotify = gcGame::FileSystemError;
    if (!eVideoPlatform::Preinitialize()) {
        return 0;
    }

    // The configuration root, built in the global pool and loaded before any other service reads it.
    delete gcConfiguration::s_pInstance;
    // The teardown deletes through s_pInstance, not through this local pointer. A failed load
    // returns without deleting the object.
    gcConfiguration* root = new (cMemPool::AllocGlobalPool()) gcConfiguration(nullptr);
    if (root == nullptr || !root->Load()) {
        return 0;
    }

    if (!eAudioPlatform::Initialize()) {
        return 0;
    }
    if (!cLanguage::Initialize()) {
        return 0;
    }
    // From here on DisplayFileError asks cLanguage for the row. Setting the flag before Initialize
    // has succeeded would let an early disc error query a service that is not up.
    s_bLanguageInitialized = true;
    if (!eVideoPlatform::Initialize()) {
        return 0;
    }
    if (!eHomeButton::Initialize()) {
        return 0;
    }
    if (!eInput::Initialize()) {
        return 0;
    }
    // Set straight after the input service has started, because ResetNotify uses it to decide
    // whether the rumble motors can be addressed.
    s_bInputInitialized = true;
    // Comes after video, language and input, and before the remaining services start. A disc error
    // that breaks in here sets eSafetyScreen::s_bLoad to have the pictures read again.
    eSafetyScreen::Show();
    if (!eMemCard::Initialize()) {
        return 0;
    }
    if (!eMovie::Initialize()) {
        return 0;
    }
    if (!ePhysics::Initialize()) {
        return 0;
    }
    // Installed last, when the other services are running. The game object may still be absent at
    // this point, which the callback allows for.
    eHomeButton::s_uiCallback = gcGameCoreOnSystemUI;

    gcGame::Run();

    // The services stop roughly in reverse order of their start, with the file system last because
    // it was the first to start. The configuration root goes just before it, after the services
    // that were started once it had been loaded.
    ePhysics::Uninitialize();
    eMovie::Uninitialize();
    eInput::Uninitialize();
    eHomeButton::Uninitialize();
    eVideoPlatform::Uninitialize();
    eAudioPlatform::Uninitialize();
    cLanguage::Uninitialize();
    delete gcConfiguration::s_pInstance;
    cFileSystem::Uninitialize();
    return 1;
}

void gcGameCore::Update(cTimeValue, bool) {}

void ResetNotify(int kind)
{
    // Sounds and rumble stop first, so that nothing plays on while the picture is black.
    if (eAudio::s_channels != nullptr) {
        // The zero time step lets the audio service process the stop right here. No later frame
        // would do it, since the handlers below do not come back for the known kinds.
        eAudio::StopAllSounds();
        eAudio::Update(cTimeValue(0), 0, nullptr, nullptr);
    }
    // A reset can arrive before eInput has started, and then there is no controller to silence.
    if (gcGameCore::s_bInputInitialized) {
        for (int i = 0; i < eInputJoystick::kMaxControllers; ++i) {
            eInputJoystick::StopRumble(i);
        }
    }
    // The black setting takes effect at a vertical retrace after the flush, so the code waits for
    // two retraces before it acts. Without the wait the restart could begin while the last picture
    // is still showing.
    VISetBlack(true);
    VIFlush();
    VIWaitForRetrace();
    VIWaitForRetrace();
    switch (kind) {
    case kResetCodeReset:
        cHandleReset();
        break;
    case kResetCodePower:
        cHandleShutdown();
        break;
    case kResetCodeSysMenu:
        cHandleSysMenu();
        break;
    case kResetCodeDataMenu:
        cHandleDataMenu();
        break;
    default:
        break;
    }
}

void DisplayFileError()
{
    // A safety screen that the error interrupted reads its pictures again.
    eSafetyScreen::s_bLoad = true;
    // Read once, so that the message and the decision about the reset check at the end refer to
    // the same state.
    const cFileSystem::cFileStatus status = cFileSystem::GetFileStatus();
    const int row = gcGameCore::s_bLanguageInitialized ? cLanguage::GetSystemLanguage() : gcGameCore::s_nLanguage;
    const char* format = nullptr;
    // Both indexes are checked because they come from other services. A row without text holds
    // null pointers, so format stays null and an empty message is drawn. Row 3 with status 1 and
    // the title "X" gives "Bitte schiebe die", then "X-Disc ein." on the next line.
    if (row >= 0 && row < gcGameCore::kNumDriveErrorRows && status >= 0 && status < gcGameCore::kNumDriveErrorColumns) {
        format = gcGameCore::s_sDriveErrors[row][status];
    }
    // The hook is installed before the configuration root is built, so an early error has no
    // product name and prints the message with an empty title.
    const char* title = cConfigBase::s_pInstance != nullptr ? cConfigBase::s_pInstance->m_productName.c_str() : "";
    // The table's texts are the only formats; the title goes in as an argument.
    cStr text;
    if (format != nullptr) {
        text.Set(format, title);
    }

    // Each call draws and flips one whole frame and returns. There is no loop here, so keeping the
    // message on the screen is up to the caller.
    eVideo::BeginFrame();
    eVideoPlatform::ResetState();
    // The finished text goes in as an argument, so a percent sign in the product title is not read
    // as a format a second time.
    eROMFont::Print("%s", text.c_str());
    eVideo::EndFrame();
    eVideo::Flip();
    // After a fatal error only the power button is left.
    if (status != cFileSystem::kStatusFatalError) {
        cCheckResetState();
    }
}

void gcGameCoreOnSystemUI(int shown)
{
    // The menu can open in the loading frames while the game is still being read.
    gcGame* game = gcGame::Get();
    if (game == nullptr) {
        return;
    }
    gcEventParams params;
    params.bHandled = true;
    gcEventStackData data;
    // The event takes float arguments, so any nonzero value of shown is passed as 1.0f.
    data.fArg[0] = shown != 0 ? 1.0f : 0.0f;
    game->m_onConsoleUI.Run(params, data);
}
