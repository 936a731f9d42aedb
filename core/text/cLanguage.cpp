/*
 * Holds the current text and voice language as a pair of indexes, maps indexes to names, and finds
 * the data files that belong to them. Initialize picks a language and passes it to SetLanguage,
 * which writes both entries of s_languages; FindLanguageFile later builds its paths from that
 * pair. What counts as supported comes from the cConfigBase instance, so that must exist before
 * SetLanguage for the check to have effect. Subscribe links list subscribers into one chain per
 * kind and replays the supported text languages to a new text subscriber.
 */
#include "core/text/cLanguage.h"

#include "core/system/cCommandLine.h"
#include "core/objects/cConfigBase.h"
#include "core/files/cFile.h"
#include "core/files/cFileSystem.h"
#include "core/text/cLanguageSubscriber.h"
#include "core/text/cStr.h"

#include "platform/settings/SC.h"

int cLanguage::s_languages[2] = {0, 0};
cListSubscriber* cLanguage::s_pSubscribers[cLanguage::kNumSubscriptions] = {};

namespace {

struct LanguageNames
{
    const char* name;
    const char* shortName;
    const char* nativeName;
};

// Native names are Latin-1: 0xF1 is n with tilde, 0xE7 c with cedilla.
constexpr LanguageNames kNames[cLanguage::kNumLanguages] = {
    {"English", "eng", "English"},
    {"Spanish", "spa", "Espa\xF1ol"},
    {"French", "fre",
     "Fran\xE7"
     "ais"},
    {"German", "ger", "Deutsch"},
    {"Dutch", "dut", "Nederlands"},
    {"Italian", "ita", "Italiano"},
    {"Danish", "dan", "Dansk"},
    {"Swedish", "swe", "Svenska"},
    {"Japanese", "jap", "Japanese"},
    {"Chinese", "chi", "Chinese"},
    {"Korean", "kor", "Korean"},
    {"Russian", "rus", "Russian"},
};

constexpr const char* kUnknown = "???";

bool InTable(int language)
{
    return language >= 0 && language < cLanguage::kNumLanguages;
}

} // namespace

bool cLanguage::Initialize()
{
    if (!PlatformInitialize()) {
        return false;
    }
    // Stays in force when the value is absent or GetLanguage finds no match, since GetLanguage
    // writes its result only on success.
    int language = kGerman;
    cStr value;
    if (cGetCommandLineValue("language", &value)) {
        // An unknown name keeps the default.
        GetLanguage(value, &language);
    }
    SetLanguage(language);
    return true;
}

void cLanguage::Uninitialize()
{
    PlatformUninitialize();
}

void cLanguage::SetLanguage(int language)
{
    // Only the upper bound is tested here; a negative index goes on and is replaced below like an
    // unsupported one.
    if (language > kNumLanguages - 1) {
        return;
    }
    if (!IsTextLanguageSupported(language)) {
        // The lowest supported index wins. With Spanish (1) and German (3) supported, a request
        // for Danish (6) ends as Spanish. When nothing is supported, as without a configuration,
        // the requested index is kept.
        for (int i = 0; i < kNumLanguages; ++i) {
            if (IsTextLanguageSupported(i)) {
                language = i;
                break;
            }
        }
    }
    s_languages[0] = language;
    // Derived from the language after the fallback, so text and voice stay matched even when the
    // request was replaced.
    s_languages[1] = GetSupportedVoiceLanguage(language);
    OnLanguageChanged();
}

bool cLanguage::GetLanguage(const char* name, int* language)
{
    if (name == nullptr) {
        return false;
    }
    for (int i = 0; i < kNumLanguages; ++i) {
        if (cStrCompare(kNames[i].name, name, true) == 0) {
            *language = i;
            return true;
        }
    }
    return false;
}

const char* cLanguage::GetLanguageName(int language)
{
    return InTable(language) ? kNames[language].name : kUnknown;
}

const char* cLanguage::GetLanguageShortName(int language)
{
    return InTable(language) ? kNames[language].shortName : kUnknown;
}

const char* cLanguage::GetLanguageNameLocalized(int language)
{
    return InTable(language) ? kNames[language].nativeName : kUnknown;
}

bool cLanguage::IsTextLanguageSupported(int language)
{
    // The index may come from data or the command line: never read past the record's table.
    const cConfigBase* config = cConfigBase::s_pInstance;
    return config != nullptr && InTable(language) && config->m_textLanguages[language];
}

int cLanguage::GetSupportedVoiceLanguage(int language)
{
    const cConfigBase* config = cConfigBase::s_pInstance;
    return config != nullptr && InTable(language) ? config->m_voiceLanguages[language] : 0;
}

int cLanguage::GetSystemLanguage()
{
    // Indexed by the console's setting, so the order of the entries matters. Settings 7 and 8 both
    // give kChinese.
    static constexpr int kFromConsole[] = {
        kJapanese, kEnglish, kGerman, kFrench, kSpanish, kItalian, kDutch, kChinese, kChinese, kKorean,
    };
    // Held unsigned, so the one comparison below catches every value outside the table and returns
    // English.
    const unsigned int setting = SCGetLanguage();
    return setting < sizeof(kFromConsole) / sizeof(kFromConsole[0]) ? kFromConsole[setting] : kEnglish;
}

bool cLanguage::FindLanguageFile(const char* directory, const char* name, cStr* out)
{
    const char* root = cFile::s_dataDir;
    // Voice directories come before text ones, the full name before the short one. With voice
    // German and text Danish, the order is German, ger, Danish, dan, then the plain directory.
    const char* subdirectories[] = {
        GetLanguageName(s_languages[1]),
        GetLanguageShortName(s_languages[1]),
        GetLanguageName(s_languages[0]),
        GetLanguageShortName(s_languages[0]),
    };
    for (const char* subdirectory : subdirectories) {
        out->Set("%s/%s/%s/%s", root, directory, subdirectory, name);
        if (cFileSystem::Exists(*out)) {
            return true;
        }
    }
    out->Set("%s/%s/%s", root, directory, name);
    return cFileSystem::Exists(*out);
}

void cLanguage::Subscribe(int kind, cListSubscriber* subscriber)
{
    // kind indexes s_pSubscribers directly below, so it has to be in range.
    if (kind < 0 || kind >= kNumSubscriptions || subscriber == nullptr) {
        return;
    }
    // A subscriber already in a chain stays where it is: linking it twice would corrupt the chain.
    if (subscriber->GetNext() != nullptr || subscriber->GetPrev() != nullptr) {
        return;
    }
    // A reference, because Link replaces the stored head when the chain is empty.
    cListSubscriber*& head = s_pSubscribers[kind];
    cListSubscriber::Link(head, subscriber);
    // The languages were there before the subscriber, so they are replayed to it alone; its item
    // count and first selection come from these calls. Voice subscribers are only linked.
    if (kind == kSubscribeText) {
        for (int i = 0; i < kNumLanguages; ++i) {
            if (IsTextLanguageSupported(i)) {
                subscriber->OnAdded(cLanguageSubscriber::MakeItem(i));
            }
        }
    }
}

bool cLanguage::PlatformInitialize()
{
    return true;
}

void cLanguage::PlatformUninitialize() {}

void cLanguage::OnLanguageChanged() {}
