// Languages: names, selection from the command line and the platform configuration, the console's
// system language, language files and the text-language subscriber.

#include "core/system/cCommandLine.h"
#include "core/objects/cConfigBase.h"
#include "core/files/cFile.h"
#include "core/text/cLanguage.h"
#include "core/text/cLanguageSubscriber.h"
#include "core/text/cStr.h"
#include "core/tests/DataFileFixture.h"
#include "platform/settings/SCControl.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The language state, the command line and the live platform record, restored after each test.
class cLanguageState
{
public:
    // Saves the globals and then starts the test without a platform record. Language 0 is the text
    // slot and language 1 the voice slot.
    cLanguageState()
        : m_commandLine(s_sCommandLine), m_text(cLanguage::s_languages[0]), m_voice(cLanguage::s_languages[1]),
          m_config(cConfigBase::s_pInstance)
    {
        cConfigBase::s_pInstance = nullptr;
    }
    ~cLanguageState()
    {
        // The test's own record is deleted before s_pInstance is restored, so whatever the record
        // left in that pointer is overwritten by the saved one.
        delete m_pOwnConfig;
        s_sCommandLine = m_commandLine;
        cLanguage::s_languages[0] = m_text;
        cLanguage::s_languages[1] = m_voice;
        cConfigBase::s_pInstance = m_config;
        // The subscribers are locals of the tests and may still be linked when they go out of
        // scope; clearing both heads keeps the next test from walking into them.
        cLanguage::s_pSubscribers[0] = nullptr;
        cLanguage::s_pSubscribers[1] = nullptr;
        platform::settings::Reset();
    }

    // A live platform record supporting the given text languages, each voiced in voice (or itself).
    cConfigBase* Supporting(const std::vector<int>& languages, int voice = -1)
    {
        // An earlier record is replaced, which makes pointers from a previous call invalid. The
        // class owns the returned record, so callers must not delete it.
        delete m_pOwnConfig;
        m_pOwnConfig = static_cast<cConfigBase*>(cConfigBase::New(nullptr, nullptr));
        for (int i = 0; i < cConfigBase::kLanguageCount; ++i) {
            m_pOwnConfig->m_textLanguages[i] = false;
            // The voice is filled in for unsupported text languages too. With voice 0, text
            // language 2 is voiced by 0; with the default -1 it is voiced by 2.
            m_pOwnConfig->m_voiceLanguages[i] = voice < 0 ? i : voice;
        }
        for (int language : languages) {
            // The values are used as array indices unchecked, so they must lie from 0 to
            // kLanguageCount - 1.
            m_pOwnConfig->m_textLanguages[language] = true;
        }
        return m_pOwnConfig;
    }

private:
    const char* m_commandLine;
    int m_text;
    int m_voice;
    cConfigBase* m_config;
    cConfigBase* m_pOwnConfig = nullptr;
};

TEST(cLanguage, NamesComeFromTheTableAndUnknownIndicesGiveQuestionMarks)
{
    EXPECT_STREQ(cLanguage::GetLanguageName(3), "German");
    EXPECT_STREQ(cLanguage::GetLanguageShortName(8), "jap");
    EXPECT_STREQ(cLanguage::GetLanguageNameLocalized(11), "Russian");
    EXPECT_EQ(std::string(cLanguage::GetLanguageNameLocalized(1)), "Espa\xF1ol");
    // The literal is split because a hex escape takes in as many hex digits as follow: without the
    // break, the a of \"ais\" would become part of the escape.
    EXPECT_EQ(std::string(cLanguage::GetLanguageNameLocalized(2)), "Fran\xE7"
                                                                   "ais");
    for (int language : {-1, 12, 1000}) {
        EXPECT_STREQ(cLanguage::GetLanguageName(language), "???");
        EXPECT_STREQ(cLanguage::GetLanguageShortName(language), "???");
        EXPECT_STREQ(cLanguage::GetLanguageNameLocalized(language), "???");
    }
    int language = -1;
    EXPECT_TRUE(cLanguage::GetLanguage("sWEDISH", &language));
    EXPECT_EQ(language, 7);
    // The whole name is required, in any case of letters, and a failed lookup leaves the output as
    // it was: still 7 from the call before.
    EXPECT_FALSE(cLanguage::GetLanguage("swe", &language));
    EXPECT_EQ(language, 7);
}

TEST(cLanguage, InitializeTakesTheCommandLineValueAndFallsBackToTheFirstSupportedLanguage)
{
    struct Case
    {
        const char* commandLine;
        std::vector<int> supported; // empty: no platform record
        int text;
        int voice;
    };
    const Case cases[] = {
        {nullptr, {0}, 0, 0},                // German is not supported: English
        {nullptr, {0, 3}, 3, 3},             // the default, German
        {"/language=french", {3, 5}, 3, 3},  // French is not supported: the first supported
        {"/language Italian", {3, 5}, 5, 5}, // by name, any case
        {"/language=klingon", {0, 3}, 3, 3}, // an unknown name keeps German
        {"/language=dutch", {}, 4, 0},       // without a platform record the language is kept
    };
    for (const Case& c : cases) {
        // Built anew for each row, so one row's platform record and languages are undone before
        // the next begins.
        cLanguageState state;
        s_sCommandLine = c.commandLine;
        if (!c.supported.empty()) {
            state.Supporting(c.supported);
        }
        // For \"/language=french\" with languages 3 and 5 supported, the name gives 2, which is
        // not in the set, so the first supported one, 3, becomes both text and voice.
        EXPECT_TRUE(cLanguage::Initialize());
        EXPECT_EQ(cLanguage::GetTextLanguage(), c.text) << (c.commandLine ? c.commandLine : "(none)");
        EXPECT_EQ(cLanguage::GetVoiceLanguage(), c.voice) << (c.commandLine ? c.commandLine : "(none)");
    }
}

TEST(cLanguage, SetLanguageIgnoresIndicesAboveTheTableAndVoicesThroughTheConfiguration)
{
    cLanguageState state;
    state.Supporting({0, 2, 3}, 0);
    cLanguage::SetLanguage(2);
    EXPECT_EQ(cLanguage::GetTextLanguage(), 2);
    EXPECT_EQ(cLanguage::GetVoiceLanguage(), 0);
    // 12 is one past the last name in the table and is dropped without a fallback, so the text
    // language stays 2.
    cLanguage::SetLanguage(12);
    EXPECT_EQ(cLanguage::GetTextLanguage(), 2);
    // An index below the table is no supported language: the first supported one replaces it.
    cLanguage::SetLanguage(-1);
    EXPECT_EQ(cLanguage::GetTextLanguage(), 0);
    EXPECT_FALSE(cLanguage::IsTextLanguageSupported(-1));
    EXPECT_FALSE(cLanguage::IsTextLanguageSupported(12));
    EXPECT_EQ(cLanguage::GetSupportedVoiceLanguage(12), 0);
}

TEST(cLanguage, TheSystemLanguageMapsTheConsoleSetting)
{
    cLanguageState state;
    // Indexed by the console setting: setting 2 gives 3, German. Settings 7 and 8 share language
    // 9, and the last two fall back to 0.
    const int expected[] = {8, 0, 3, 2, 1, 5, 4, 9, 9, 10, 0, 0};
    for (int setting = 0; setting < 12; ++setting) {
        platform::settings::SetLanguage(static_cast<std::uint8_t>(setting));
        EXPECT_EQ(cLanguage::GetSystemLanguage(), expected[setting]) << "setting " << setting;
    }
}

class cLanguageFileTest : public DataFileTest
{
protected:
    // One byte is enough, since the search is checked by the path it returns and not by the
    // content.
    void Touch(const std::string& path) { ASSERT_TRUE(m_disc.Write(path, std::vector<uint8_t>{1})); }
    cLanguageState m_state;
};

TEST_F(cLanguageFileTest, LanguageFilesAreSearchedVoiceFirstThenTextThenPlain)
{
    // The slots are set directly, without SetLanguage, so text and voice can differ without a
    // platform record to map them.
    cLanguage::s_languages[0] = cLanguage::kEnglish;
    cLanguage::s_languages[1] = cLanguage::kFrench;
    // Each step adds a file that the search prefers over every earlier one.
    const char* const steps[][2] = {
        {"Sounds/banner.tpl", "/Sounds/banner.tpl"},
        {"Sounds/eng/banner.tpl", "/Sounds/eng/banner.tpl"},
        {"Sounds/English/banner.tpl", "/Sounds/English/banner.tpl"},
        {"Sounds/fre/banner.tpl", "/Sounds/fre/banner.tpl"},
        {"Sounds/French/banner.tpl", "/Sounds/French/banner.tpl"},
    };
    cStr found;
    // Even when nothing is found, the output receives the plain path.
    EXPECT_FALSE(cLanguage::FindLanguageFile("Sounds", "banner.tpl", &found));
    EXPECT_STREQ(found.c_str(), "/Sounds/banner.tpl");
    // Files from earlier steps stay on the disc, so each step shows that the new path wins over
    // all those before it.
    for (const auto& step : steps) {
        Touch(step[0]);
        EXPECT_TRUE(cLanguage::FindLanguageFile("Sounds", "banner.tpl", &found));
        EXPECT_STREQ(found.c_str(), step[1]);
    }
}

// An item is not an address: its low 32 bits are the bits of a float. They are reinterpreted, not
// converted, so a pointer value of 0x40400000 reads as 3.0f.
float ItemValue(void* item)
{
    return std::bit_cast<float>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(item)));
}

TEST(cLanguageSubscriber, ItemsAreTheSupportedTextLanguagesAsFloatBits)
{
    cLanguageState state;
    cLanguageSubscriber subscriber(nullptr);
    EXPECT_EQ(subscriber.GetItem(0), nullptr); // no platform record
    state.Supporting({0, 2, 3});
    // Item 1 is language 2, yet its value is 3.0f: an item holds the language index plus one.
    // Language 0 is thus 1.0f and cannot be confused with the null that stands for no item.
    EXPECT_EQ(ItemValue(subscriber.GetItem(1)), 3.0f);
    EXPECT_EQ(subscriber.GetItem(3), nullptr);
    EXPECT_EQ(subscriber.GetItem(-1), nullptr);
    EXPECT_EQ(subscriber.GetIndex(cLanguageSubscriber::MakeItem(3)), 2);
    EXPECT_EQ(subscriber.GetIndex(cLanguageSubscriber::MakeItem(1)), -1);
    // Any bit pattern may arrive through script values.
    for (std::uint32_t bits : {0x7FC00000u, 0xFF800000u, 0x4F000000u, 0xCF000000u, 0u}) {
        // The patterns are a NaN, minus infinity, 2^31, -2^31 and zero. Converting a NaN or 2^31
        // to a 32-bit int is undefined in C++, so such values have to be ruled out before any
        // conversion.
        EXPECT_EQ(subscriber.GetIndex(reinterpret_cast<void*>(static_cast<std::uintptr_t>(bits))), -1);
    }
}

TEST(cLanguageSubscriber, AttachReplaysTheLanguagesAndDetachLeavesTheList)
{
    cLanguageState state;
    state.Supporting({0, 2, 3});
    cLanguageSubscriber first(nullptr);
    cLanguageSubscriber second(nullptr);
    first.Attach();
    EXPECT_TRUE(first.IsAttached());
    EXPECT_EQ(first.GetNumItems(), 3);
    EXPECT_EQ(first.GetSelection(), 0);
    EXPECT_EQ(cLanguage::s_pSubscribers[0], &first);
    // The chain is a ring, so a lone subscriber is its own neighbour. New ones join at the end,
    // before the head, and the head stays where it is.
    EXPECT_EQ(first.GetNext(), &first);
    second.Attach();
    EXPECT_EQ(cLanguage::s_pSubscribers[0], &first);
    EXPECT_EQ(first.GetNext(), &second);
    EXPECT_EQ(second.GetNext(), &first);

    // Attaching again neither links it twice nor counts the languages twice.
    second.Attach();
    // Replaying on top of the old count would give 6.
    EXPECT_EQ(second.GetNumItems(), 3);
    EXPECT_EQ(first.GetPrev(), &second);

    first.Detach();
    EXPECT_FALSE(first.IsAttached());
    EXPECT_EQ(first.GetNumItems(), 0);
    EXPECT_EQ(first.GetSelection(), -1);
    EXPECT_EQ(first.GetNext(), nullptr);
    // Removing the head passes that role to the next in the ring; removing the last one empties
    // the list.
    EXPECT_EQ(cLanguage::s_pSubscribers[0], &second);
    EXPECT_EQ(second.GetNext(), &second);
    second.Detach();
    EXPECT_EQ(cLanguage::s_pSubscribers[0], nullptr);

    // Voice subscriptions are linked but told nothing.
    cLanguage::Subscribe(cLanguage::kSubscribeVoice, &first);
    EXPECT_EQ(cLanguage::s_pSubscribers[1], &first);
    // The count is still 0 after Detach reset it, whereas a text subscription would have replayed
    // the three supported languages.
    EXPECT_EQ(first.GetNumItems(), 0);
}

} // namespace
