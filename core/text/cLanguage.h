#pragma once
// The program's languages: the current text and voice languages, their names, the console's system
// language, language-specific data files and the subscribers to the language lists.

class cStr;
class cListSubscriber;

// Static facade; nothing is constructed.
class cLanguage
{
public:
    // The language index.
    enum cLanguages : int
    {
        kEnglish = 0,
        kSpanish = 1,
        kFrench = 2,
        kGerman = 3,
        kDutch = 4,
        kItalian = 5,
        kDanish = 6,
        kSwedish = 7,
        kJapanese = 8,
        kChinese = 9,
        kKorean = 10,
        kRussian = 11,
        kNumLanguages = 12,
    };

    // The lists a subscriber can follow.
    enum gcSubscription
    {
        kSubscribeText = 0,
        kSubscribeVoice = 1,
        kNumSubscriptions = 2,
    };

    // Chooses the language from the "language" command-line value (German without one) and sets it.
    static bool Initialize();
    static void Uninitialize();
    // Makes language the text language, or the first supported text language when it is not
    // supported; its voice language follows. An index above 11 changes nothing.
    static void SetLanguage(int language);
    // The language whose English name is name, ignoring ASCII case; false when none is.
    static bool GetLanguage(const char* name, int* language);
    // The three names of a language; "???" for an index outside the table.
    static const char* GetLanguageName(int language);
    static const char* GetLanguageShortName(int language);
    // The language's own name, single-byte Latin-1 text.
    static const char* GetLanguageNameLocalized(int language);
    // Whether the platform configuration has the text in language; false without a configuration.
    static bool IsTextLanguageSupported(int language);
    // The voice language the platform configuration plays for a text language; 0 without one.
    static int GetSupportedVoiceLanguage(int language);
    // The console's language setting as a language index (for disc errors, the safety screen and
    // the HOME button menu only).
    static int GetSystemLanguage();
    // The first existing path among the voice and text language directories of directory, then
    // directory itself; false when none exists, out then holding the last path tried.
    static bool FindLanguageFile(const char* directory, const char* name, cStr* out);
    // Links subscriber into the list of kind; a text-language subscriber then hears of every
    // supported text language.
    static void Subscribe(int kind, cListSubscriber* subscriber);
    static bool PlatformInitialize();
    static void PlatformUninitialize();
    // Told after the language changed.
    static void OnLanguageChanged();

    static int GetTextLanguage() { return s_languages[0]; }
    static int GetVoiceLanguage() { return s_languages[1]; }

    // The current text language, then the current voice language.
    static int s_languages[2];
    // Head of each subscription kind's circular list of subscribers.
    static cListSubscriber* s_pSubscribers[kNumSubscriptions];
};
