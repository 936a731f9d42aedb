/*
 * Reads small text values from written script records and checks the characters they give for
 * languages, players, users, build texts and the running event. A test builds a record with its
 * arguments, reads it into a value, then asks for the text, in places with a tiny buffer to see
 * where it is cut. Player and user values look at global tables, which the fixture saves before a
 * test and restores afterwards. The expected text "keep" stands for a value that supplies nothing,
 * unlike an empty text, which is a result.
 */
#include "core/system/cBuildInfo.h"
#include "engine/platform/eUser.h"
#include "game/entity/players/gcPlayer.h"
#include "game/script/tests/ExpressionTestSupport.h"
#include "game/script/tests/TextSourceTestSupport.h"
#include "game/script/text/gcSimpleStrings.h"
#include "tools/testsupport/TextSourceWriter.h"
#include "tools/testsupport/TestNames.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

namespace sw = snowtools;
using sw::NumberObject;
using sw::ScriptObject;

std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

} // namespace

class gcSimpleStringsTest : public ExpressionTest
{
protected:
    void SetUp() override
    {
        ExpressionTest::SetUp();
        // The array put in place belongs to the fixture and dies with it, so the old pointer has
        // to be kept for TearDown or the global would dangle after the test.
        m_savedPlayers = gcPlayer::s_players;
        gcPlayer::s_players = m_players;
        for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
            // Names count from one while indexes count from zero: m_players[0] is "P1" and
            // m_players[7] is "P8".
            m_players[i].SetName(snowtools::Numbered("P", i + 1).c_str());
        }
        m_savedMask = eUser::s_nSignedInMask;
        std::memcpy(m_savedNames, eUser::s_sNames, sizeof(m_savedNames));
    }
    void TearDown() override
    {
        gcPlayer::s_players = m_savedPlayers;
        eUser::s_nSignedInMask = m_savedMask;
        std::memcpy(eUser::s_sNames, m_savedNames, sizeof(m_savedNames));
        ExpressionTest::TearDown();
    }

    static ScriptObject Arg(bool given, float value) { return given ? NumberObject(value) : ScriptObject(); }

    gcPlayer m_players[gcPlayer::kMaxPlayers];
    gcPlayer* m_savedPlayers = nullptr;
    unsigned short m_savedMask = 0;
    char m_savedNames[eUser::kMaxNames][eUser::kNameSize] = {};
};

TEST_F(gcSimpleStringsTest, LanguageNamesInTheirOwnLanguageAndUnknownOnesAsQuestionMarks)
{
    struct Case
    {
        const char* what;
        bool given;
        float language;
        std::u16string name;
    };
    // The number is truncated, so 3.9 picks language 3. Bytes above 0x7F must widen unsigned: 0xF1
    // has to become U+00F1, where a signed char would give U+FFF1. Language 11 is the last with a
    // name; 12 and -1 fall outside and give question marks.
    const Case kCases[] = {
        {"no argument", false, 0.0f, u"English"},
        {"3.9 truncates", true, 3.9f, u"Deutsch"},
        {"0xF1 widened unsigned", true, 1.0f, u"Espa\u00F1ol"},
        {"0xE7 widened unsigned", true, 2.0f, u"Fran\u00E7ais"},
        {"the last", true, 11.0f, u"Russian"},
        {"-1", true, -1.0f, u"???"},
        {"12", true, 12.0f, u"???"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        auto* value = Read<gcLanguageStrings>(sw::LanguageStringsObject(Arg(c.given, c.language)));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(TextOf(*value), c.name);
        // A size counts the terminator: 4 leaves room for three characters, "Deu" of "Deutsch".
        EXPECT_EQ(TextOf(*value, 4), c.name.substr(0, 3));
    }
}

TEST_F(gcSimpleStringsTest, PlayerNamesOfPlayersOneToEight)
{
    struct Case
    {
        const char* what;
        bool given;
        float player;
        int32_t kind;
        std::u16string text;
    };
    // 8.5 truncates to 8 and reaches m_players[7]; 0 and 9 lie just outside the range. Kind 1
    // gives no name even for a valid player.
    const Case kCases[] = {
        {"no argument", false, 0.0f, 0, u"keep"}, {"player 0", true, 0.0f, 0, u"keep"},
        {"player 1", true, 1.0f, 0, u"P1"},       {"8.5 the eighth", true, 8.5f, 0, u"P8"},
        {"player 9", true, 9.0f, 0, u"keep"},     {"kind 1", true, 1.0f, 1, u"keep"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        auto* value = Read<gcPlayerStrings>(sw::PlayerStringsObject(Arg(c.given, c.player), c.kind));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(TextOf(*value), c.text);
    }
}

TEST_F(gcSimpleStringsTest, SettingAPlayerNameKeepsNineteenLowBytesForKindZeroOnly)
{
    auto* second = Read<gcPlayerStrings>(sw::PlayerStringsObject(NumberObject(2.0f), 0));
    ASSERT_NE(second, nullptr);
    const std::u16string thirty = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    second->Set(thirty.c_str());
    // Player 2 is index 1. Nineteen characters of the thirty are kept, A to S, and reading the
    // text back must show the same cut.
    EXPECT_STREQ(m_players[1].GetName(), "ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(TextOf(*second), thirty.substr(0, 19));
    // Each character keeps its low byte.
    second->Set(u"\u0141x");
    EXPECT_STREQ(m_players[1].GetName(), "Ax");

    // Two ways to be refused: a valid player with kind 1, and kind 0 with a player past the
    // eighth. The loop covers the whole array, so a write to a wrong slot shows too.
    auto* otherKind = Read<gcPlayerStrings>(sw::PlayerStringsObject(NumberObject(3.0f), 1));
    auto* ninth = Read<gcPlayerStrings>(sw::PlayerStringsObject(NumberObject(9.0f), 0));
    ASSERT_NE(otherKind, nullptr);
    ASSERT_NE(ninth, nullptr);
    otherKind->Set(u"Nobody");
    ninth->Set(u"Nobody");
    for (int i = 0; i < gcPlayer::kMaxPlayers; ++i) {
        EXPECT_NE(std::string(m_players[i].GetName()), "Nobody");
    }
    // The base form passes another value's text through.
    auto* source = Read<gcLanguageStrings>(sw::LanguageStringsObject(NumberObject(3.0f)));
    ASSERT_NE(source, nullptr);
    second->Set(source);
    EXPECT_STREQ(m_players[1].GetName(), "Deutsch");
}

TEST_F(gcSimpleStringsTest, UserNamesOfSignedInUsersCappedAtNineteenCharacters)
{
    // Nineteen characters plus the terminator take 20 bytes. Mask 0x2 has just bit 1 set, so user
    // 1 is signed in and user 0 is not.
    std::strcpy(eUser::s_sNames[1], "NineteenCharacters!");
    eUser::s_nSignedInMask = 0x2;
    struct Case
    {
        const char* what;
        float user;
        int32_t kind;
        int size;
        std::u16string text;
    };
    // 65537 is 0x10001, whose low 16 bits are 1. A user who is not signed in or out of range gives
    // an empty text, while kind 1 gives nothing at all.
    const Case kCases[] = {
        {"into 100", 1.0f, 0, 100, u"NineteenCharacters!"},
        {"into 5", 1.0f, 0, 5, u"Nine"},
        {"65537 is user 1 as 16 bits", 65537.0f, 0, 100, u"NineteenCharacters!"},
        {"not signed in", 0.0f, 0, 100, u""},
        {"past the four users", 5.0f, 0, 100, u""},
        {"kind 1", 1.0f, 1, 100, u"keep"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        auto* value = Read<gcUserStrings>(sw::UserStringsObject(NumberObject(c.user), c.kind));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(TextOf(*value, c.size), c.text);
    }
}

TEST_F(gcSimpleStringsTest, BuildTextsByKind)
{
    const std::u16string dateTime = Wide(cGetBuildDateTime());
    const std::u16string info = Wide(cGetBuildInfo());
    ASSERT_EQ(dateTime.size(), 20u);
    ASSERT_EQ(info.size(), 40u);
    auto* date = Read<gcGameStrings>(sw::GameStringsObject(0));
    auto* build = Read<gcGameStrings>(sw::GameStringsObject(1));
    auto* other = Read<gcGameStrings>(sw::GameStringsObject(2));
    ASSERT_NE(date, nullptr);
    ASSERT_NE(build, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(TextOf(*date, 41), dateTime);
    EXPECT_EQ(TextOf(*build, 41), info);
    EXPECT_EQ(TextOf(*build, 11), info.substr(0, 10));
    EXPECT_EQ(TextOf(*other, 41), u"keep");
}

TEST_F(gcSimpleStringsTest, TheRunningEventsTextWithinTheBuffer)
{
    // One value serves the whole test: it looks up the running event at each call, so its text
    // follows what run and its params hold at that moment.
    auto* value = Read<gcEventString>(sw::EventStringObject());
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(TextOf(*value), u"");

    tRun run;
    EXPECT_EQ(TextOf(*value), u"") << "an event without text";
    char16_t text[gcEventParams::kTextSize] = {};
    const std::u16string hundred(100, u'e');
    // The array starts zeroed, so the terminator after the hundred characters is already there as
    // long as kTextSize is over 100.
    std::copy(hundred.begin(), hundred.end(), text);
    run.params.pText = text;
    EXPECT_EQ(TextOf(*value, 64), hundred.substr(0, 63));
    EXPECT_EQ(TextOf(*value, 256), hundred);
    // A text that fills the event's buffer to its end is not read past it.
    std::fill(std::begin(text), std::end(text), u'f');
    // No terminator is left in the array, so the value itself has to stop at kTextSize - 1
    // characters.
    EXPECT_EQ(TextOf(*value, 256), std::u16string(gcEventParams::kTextSize - 1, u'f'));
}

TEST_F(gcSimpleStringsTest, RecordsOfAnotherVersionAreSkipped)
{
    struct Case
    {
        const char* what;
        ScriptObject record;
    };
    const Case kCases[] = {
        {"user 1", sw::UserStringsObject(NumberObject(1.0f), 0, 1)},
        {"user 3", sw::UserStringsObject(NumberObject(1.0f), 0, 3)},
        {"game 2", sw::GameStringsObject(1, 2)},
        {"event 2", sw::EventStringObject(2)},
        {"language 2", sw::LanguageStringsObject(NumberObject(1.0f), 2)},
        {"player 1", sw::PlayerStringsObject(NumberObject(1.0f), 0, 1)},
        {"a base block of version 2",
         sw::TextValueRecord(
             sw::kGameStringsTypeId, 1, false, [](sw::ChunkFileWriter& w) { w.S32(1); }, 2)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // A good record follows the bad one: reading kind 1 from it shows that the refused record
        // was passed over to its exact end.
        const std::vector<Result> read = ReadAll({c.record, sw::GameStringsObject(1)});
        ASSERT_EQ(read.size(), 2u);
        EXPECT_FALSE(read[0].ok);
        EXPECT_TRUE(read[1].ok) << "the record after it reads";
        auto* after = dcast<gcGameStrings*>(read[1].object);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->m_nKind, 1);
    }
}

TEST_F(gcSimpleStringsTest, CopiesOwnTheirArgumentsAndVisitThem)
{
    auto* player = Read<gcPlayerStrings>(sw::PlayerStringsObject(NumberObject(4.0f), 0));
    ASSERT_NE(player, nullptr);
    ExpectCopyOutlivesSource(player, [&](cBase* copy) {
        auto* c = dcast<gcPlayerStrings*>(copy);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(TextOf(*c), u"P4");
        const tVisits visits = Visit(*c);
        // The second visit must go from the copy to the argument that the copy itself holds.
        ASSERT_EQ(visits.size(), 2u);
        EXPECT_EQ(visits[1].first, c);
        EXPECT_EQ(visits[1].second, c->m_player.Get());
    });
}
