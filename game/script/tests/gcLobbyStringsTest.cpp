/*
 * Checks the lobby text values, which write a text into a caller's buffer and, for some, store one
 * back. Each test writes a record, reads it into a value through Make, then compares the text from
 * TextOf with the calls a FakeLobby noted. The result "keep" means the value left the buffer as it
 * was. With a FakeLobby in scope the values query it; without one, most do nothing, and the friend
 * and mail values turn to the message service. Its calls reach s_messageCalls through a global
 * hook that the fixture sets and removes around each test.
 */
#include "engine/platform/eWiiMessage.h"
#include "game/script/tests/ExpressionTestSupport.h"
#include "game/script/tests/TextSourceTestSupport.h"
#include "game/script/text/gcLobbyStrings.h"
#include "net/network/nwNetwork.h"
#include "tools/testsupport/online/OnlineServiceFakes.h"
#include "tools/testsupport/TextSourceWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace sw = snowtools;
using sw::LobbyCall;
using sw::NumberObject;
using sw::ScriptObject;

// The message-service calls seen while a test runs: (call, index, length).
struct MessageCall
{
    eWiiMessageCall call;
    int index;
    int length;
    // EXPECT_EQ compares whole vectors of these, so the struct needs equality; the defaulted form
    // compares call, index and length.
    bool operator==(const MessageCall&) const = default;
};
// Kept at file level because the hook is a free function with no fixture to write to. SetUp
// empties it, so no test sees the calls of an earlier one.
std::vector<MessageCall> s_messageCalls;

void NoteMessageCall(eWiiMessageCall call, int index, int length)
{
    s_messageCalls.push_back({call, index, length});
}

template <std::size_t N> void Fill(char (&field)[N], const char* text)
{
    // strncpy fills the rest of the field with zeros but adds no terminator when the text is as
    // long as the field, so the texts given here must be shorter than N.
    std::strncpy(field, text, N);
}

// A text value of the tests' class; its text is set after reading.
ScriptObject Text()
{
    return WriteTestText;
}

} // namespace

// Adds the message hook to the shared expression fixture. Tests that want a lobby declare a
// FakeLobby themselves, so its lifetime is the test body and not the fixture's.
class gcLobbyStringsTest : public ExpressionTest
{
protected:
    void SetUp() override
    {
        ExpressionTest::SetUp();
        s_messageCalls.clear();
        // The hook is set after the list is emptied and after the base set-up, so only calls made
        // by the test body are counted.
        gWiiMessageHook = NoteMessageCall;
    }
    void TearDown() override
    {
        // The hook is global and would go on recording for other fixtures in the same program, so
        // it is removed before the base tears down.
        gWiiMessageHook = nullptr;
        ExpressionTest::TearDown();
    }

    // Reads one record as a T. ASSERT macros need a function returning void, so a failed read is
    // only noted here and the pointer is still returned; callers check it for null before use.
    template <class T> T* Make(const ScriptObject& record)
    {
        bool ok = false;
        T* value = Read<T>(record, &ok);
        EXPECT_TRUE(ok);
        return value;
    }
    // Puts a value counting up from start in slot.
    tCountUp* CountUp(gcDesiredValue& slot, float start)
    {
        // The counter gets the slot's owner, as a value read into the slot would. The pointer is
        // returned as well so that a test can later ask how often the slot was evaluated.
        auto* counter = static_cast<tCountUp*>(cNewObject<tCountUp>(&m_pool.pool, slot.GetOwner()));
        counter->m_next = start;
        slot.Set(counter);
        return counter;
    }
};

TEST_F(gcLobbyStringsTest, WithoutALobbySixValuesLeaveTheBufferAndTheStoresDoNothing)
{
    // The test means something only with no lobby present; this stops it at once if one is left
    // over from elsewhere.
    ASSERT_EQ(nwNetwork::GetLobby(), nullptr);
    struct Case
    {
        const char* what;
        ScriptObject record;
    };
    // Codes and modes are chosen that would give a text if a lobby were there, so "keep" can come
    // only from the missing lobby. Game mode 2 is the one that can also store.
    const Case kCases[] = {
        {"user", sw::LobbyIndexStringsObject(sw::kLobbyUserStringsTypeId, NumberObject(1.0f), 0)},
        {"account", sw::LobbyModeStringsObject(sw::kLobbyAccountStringsTypeId, 1, NumberObject(1.0f), 0)},
        {"game", sw::LobbyModeStringsObject(sw::kLobbyGameStringsTypeId, 2, NumberObject(1.0f), 0)},
        {"config", sw::LobbyConfigStringsObject(0)},
        {"scoreboard", sw::LobbyScoreboardStringsObject(NumberObject(1.0f), NumberObject(0.0f), 0, {}, 0)},
        {"row", sw::LobbyScoreboardRowStringsObject(0, NumberObject(0.0f))},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        auto* value = Make<gcStringValue>(c.record);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(TextOf(*value), u"keep");
        // Not every value in the table can be set, so the cast picks those that can. The store
        // must return without a lobby, and a later read must still leave the buffer alone.
        if (auto* settable = dcast<gcStringLValue*>(value)) {
            settable->Set(u"changed");
            EXPECT_EQ(TextOf(*value), u"keep");
        }
    }
    EXPECT_TRUE(s_messageCalls.empty());
}

TEST_F(gcLobbyStringsTest, WithoutALobbyFriendAndMailAskTheMessageServiceForEveryCode)
{
    // Code 7 selects no text when a lobby is present, yet the message service is asked all the
    // same: without a lobby the code plays no part.
    for (int32_t code : {0, 1, 7}) {
        SCOPED_TRACE(code);
        s_messageCalls.clear();
        auto* person =
            Make<gcStringValue>(sw::LobbyIndexStringsObject(sw::kLobbyFriendStringsTypeId, NumberObject(2.5f), code));
        auto* mail =
            Make<gcStringValue>(sw::LobbyIndexStringsObject(sw::kLobbyMailStringsTypeId, NumberObject(3.0f), code));
        ASSERT_NE(person, nullptr);
        ASSERT_NE(mail, nullptr);
        EXPECT_EQ(TextOf(*person, 40), u"keep");
        EXPECT_EQ(TextOf(*mail, 50), u"keep");
        // Index 2.5 is cut to 2, and the buffer lengths 40 and 50 are passed on. They differ so
        // that a mixed-up length or call would show.
        const std::vector<MessageCall> expected = {{eWiiMessageCall::kFriendName, 2, 40},
                                                   {eWiiMessageCall::kMailLabel, 3, 50}};
        EXPECT_EQ(s_messageCalls, expected);
    }
}

// The query comes before the code is looked at, so a code without a text still costs one query and
// then leaves the buffer alone.
TEST_F(gcLobbyStringsTest, UserFriendAndMailAskTheLobbyWhateverTheCode)
{
    sw::FakeLobby lobby;
    Fill(lobby.users[4].m_name, "Ulla");
    Fill(lobby.friends[4].m_name, "Fred");
    Fill(lobby.friends[4].m_text, "playing");
    Fill(lobby.mails[4].m_labels[0], "Hello");
    struct Case
    {
        const char* what;
        int32_t typeId;
        int32_t code;
        std::u16string text;
        const char* query;
    };
    // Mail code 1 reads m_labels[0]. Mail code 0 is absent from the table because it goes on to
    // the message service, which the next test covers.
    const Case kCases[] = {
        {"user 0", sw::kLobbyUserStringsTypeId, 0, u"Ulla", "GetUser"},
        {"user 1", sw::kLobbyUserStringsTypeId, 1, u"keep", "GetUser"},
        {"friend 0", sw::kLobbyFriendStringsTypeId, 0, u"Fred", "GetFriend"},
        {"friend 1", sw::kLobbyFriendStringsTypeId, 1, u"playing", "GetFriend"},
        {"friend 2", sw::kLobbyFriendStringsTypeId, 2, u"keep", "GetFriend"},
        {"mail 1", sw::kLobbyMailStringsTypeId, 1, u"Hello", "GetMail"},
        {"mail 7", sw::kLobbyMailStringsTypeId, 7, u"keep", "GetMail"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        lobby.calls.clear();
        // Index 4.9 must reach the lobby as 4: it is cut, not rounded to 5.
        auto* value = Make<gcStringValue>(sw::LobbyIndexStringsObject(c.typeId, NumberObject(4.9f), c.code));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(TextOf(*value), c.text);
        EXPECT_EQ(lobby.calls, (std::vector<LobbyCall>{{c.query, {4}, {}}}));
    }
    // With a lobby present, none of these codes may fall back to the message service, not even
    // those that find no text.
    EXPECT_TRUE(s_messageCalls.empty());
}

// Mail code 0 uses its index twice: once to fetch the mail and once for the message service. An
// index whose value changes between evaluations therefore gives two different numbers.
TEST_F(gcLobbyStringsTest, MailCodeZeroLabelsTheIndexEvaluatedAgain)
{
    sw::FakeLobby lobby;
    // The record holds no index value; the counter is put into the empty slot after reading.
    auto* mail = Make<gcLobbyMailStrings>(sw::LobbyIndexStringsObject(sw::kLobbyMailStringsTypeId, {}, 0));
    ASSERT_NE(mail, nullptr);
    tCountUp* index = CountUp(mail->m_index, 5.0f);
    EXPECT_EQ(TextOf(*mail, 30), u"keep");
    // The counter starts at 5, so the first evaluation gives 5 for GetMail and the second gives 6
    // for the label call. Keeping the first result in a variable would change both this count and
    // the index below.
    EXPECT_EQ(index->m_evaluations, 2);
    EXPECT_EQ(lobby.calls, (std::vector<LobbyCall>{{"GetMail", {5}, {}}}));
    EXPECT_EQ(s_messageCalls, (std::vector<MessageCall>{{eWiiMessageCall::kMailLabel, 6, 30}}));
}

// The mode picks the source and the code picks the field. The index is evaluated only when the
// source is a list, which the probe's counter shows.
TEST_F(gcLobbyStringsTest, AccountAndGameModesChooseTheQuery)
{
    sw::FakeLobby lobby;
    Fill(lobby.currentAccount.m_name, "Me");
    Fill(lobby.accounts[2].m_name, "Second");
    Fill(lobby.sessionSettings.m_name, "Hosted");
    Fill(lobby.sessionSettings.m_text, "ctf");
    Fill(lobby.listedGames[2].m_name, "Listed");
    struct Case
    {
        const char* what;
        int32_t typeId;
        int32_t mode;
        int32_t code;
        std::u16string text;
        std::vector<LobbyCall> calls;
        int evaluations;
    };
    // Game modes 0 and 2 read the same session settings and differ only in storing. A code without
    // a text still queries, whereas mode 3 has no source, so it neither queries nor evaluates the
    // index.
    const Case kCases[] = {
        {"current account", sw::kLobbyAccountStringsTypeId, 0, 0, u"Me", {{"GetCurrentAccount", {}, {}}}, 0},
        {"account 2", sw::kLobbyAccountStringsTypeId, 1, 0, u"Second", {{"GetAccount", {2}, {}}}, 1},
        {"account code 1", sw::kLobbyAccountStringsTypeId, 1, 1, u"keep", {{"GetAccount", {2}, {}}}, 1},
        {"account mode 3", sw::kLobbyAccountStringsTypeId, 3, 0, u"keep", {}, 0},
        {"hosted game", sw::kLobbyGameStringsTypeId, 0, 0, u"Hosted", {{"GetSessionSettings", {}, {}}}, 0},
        {"settable hosted game", sw::kLobbyGameStringsTypeId, 2, 1, u"ctf", {{"GetSessionSettings", {}, {}}}, 0},
        {"listed game 2", sw::kLobbyGameStringsTypeId, 1, 0, u"Listed", {{"GetListedGame", {2}, {}}}, 1},
        {"game code 2", sw::kLobbyGameStringsTypeId, 1, 2, u"keep", {{"GetListedGame", {2}, {}}}, 1},
        {"game mode 3", sw::kLobbyGameStringsTypeId, 3, 0, u"keep", {}, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        lobby.calls.clear();
        // The probe counter is static and shared by all probes, so it must be reset for each case.
        tProbe::s_evaluations = 0;
        auto* value = Make<gcStringValue>(sw::LobbyModeStringsObject(c.typeId, c.mode, xWrite::Probe(2.0f), c.code));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(TextOf(*value), c.text);
        EXPECT_EQ(lobby.calls, c.calls);
        EXPECT_EQ(tProbe::s_evaluations, c.evaluations);
    }
}

// A store fetches the whole settings record, changes one text and sends the record back. Only mode
// 2 may do this; the other modes must not even query.
TEST_F(gcLobbyStringsTest, GameSettingsAreStoredOnlyInModeTwoForEveryCode)
{
    sw::FakeLobby lobby;
    Fill(lobby.sessionSettings.m_name, "Hosted");
    Fill(lobby.sessionSettings.m_text, "ctf");
    // The map index is a marker. A store that sent a new record instead of the fetched one would
    // lose the 3.
    lobby.sessionSettings.m_nMapIndex = 3;
    const std::u16string thirty = u"abcdefghijklmnopqrstuvwxyz0123";
    struct Case
    {
        const char* what;
        int32_t mode;
        int32_t code;
        std::string name;
        std::string text;
        bool stored;
    };
    // The 30 characters are cut to 19 for the name and 7 for the text, each followed by a
    // terminator. Code 5 names no field, but the record is still fetched and sent back as it was.
    const Case kCases[] = {
        {"code 0 keeps 19", 2, 0, "abcdefghijklmnopqrs", "ctf", true},
        {"code 1 keeps 7", 2, 1, "Hosted", "abcdefg", true},
        {"code 5 stores the record unchanged", 2, 5, "Hosted", "ctf", true},
        {"mode 0 is read-only", 0, 0, "Hosted", "ctf", false},
        {"mode 1 is read-only", 1, 0, "Hosted", "ctf", false},
    };
    const nwLobbyGame before = lobby.sessionSettings;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // An earlier case has already stored into the fake, so each case starts again from the
        // saved settings; otherwise code 1 would see the name left by code 0.
        lobby.sessionSettings = before;
        lobby.calls.clear();
        auto* value = Make<gcLobbyGameStrings>(
            sw::LobbyModeStringsObject(sw::kLobbyGameStringsTypeId, c.mode, NumberObject(0.0f), c.code));
        ASSERT_NE(value, nullptr);
        value->Set(thirty.c_str());
        EXPECT_EQ(lobby.sessionSettings.m_name, c.name);
        EXPECT_EQ(lobby.sessionSettings.m_text, c.text);
        EXPECT_EQ(lobby.sessionSettings.m_nMapIndex, 3);
        // The order matters: the settings must be fetched before they are sent, or the untouched
        // fields would have no values to keep.
        EXPECT_EQ(lobby.CallNames(), c.stored ? (std::vector<std::string>{"GetSessionSettings", "SetSessionSettings"})
                                              : std::vector<std::string>{});
    }
}

// Only code 0 stands for the name. Another code leaves the buffer alone on reading and makes no
// lobby call when set.
TEST_F(gcLobbyStringsTest, TheOnlineNameIsReadAndSetForCodeZero)
{
    sw::FakeLobby lobby;
    lobby.userName = "Nick";
    auto* name = Make<gcLobbyConfigStrings>(sw::LobbyConfigStringsObject(0));
    auto* other = Make<gcLobbyConfigStrings>(sw::LobbyConfigStringsObject(1));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(TextOf(*name), u"Nick");
    EXPECT_EQ(TextOf(*other), u"keep");
    // A lobby that answers a null name gives an empty text, which differs from "keep": the buffer
    // is written here, not left alone.
    lobby.userNameIsNull = true;
    EXPECT_EQ(TextOf(*name), u"");

    lobby.calls.clear();
    other->Set(u"Ignored");
    EXPECT_TRUE(lobby.calls.empty());
    const std::u16string long300(300, u'n');
    name->Set(long300.c_str());
    // A long name is cut before it is sent: of 300 characters the lobby receives 254. The third
    // member of a LobbyCall holds the text of the call.
    EXPECT_EQ(lobby.calls, (std::vector<LobbyCall>{{"SetUserName", {}, std::string(254, 'n')}}));
}

// When the id comes from a text, that text must be a plain number with an optional minus sign. The
// number slot is then ignored.
TEST_F(gcLobbyStringsTest, ScoreboardIdsByValueOrByTheLeadingNumberOfTheIdText)
{
    sw::FakeLobby lobby;
    const std::u16string nineteenZeros(19, u'0');
    struct Case
    {
        std::u16string text;
        int id;
    };
    // "12a", " 12" and "+5" all give 0, so a partly numeric text is not read up to its first bad
    // character. The last text has its 7 in twentieth place, and the id is still 0.
    const Case kCases[] = {
        {u"12", 12}, {u"-3", -3}, {u"12a", 0}, {u" 12", 0}, {u"+5", 0}, {u"", 0}, {nineteenZeros + u"7", 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        lobby.calls.clear();
        // The number 99 is a decoy: it would appear in the GetBoard call if the id were taken from
        // the slot instead of the text.
        auto* value = Make<gcLobbyScoreboardStrings>(
            sw::LobbyScoreboardStringsObject(NumberObject(99.0f), NumberObject(0.0f), 1, Text(), 1));
        ASSERT_NE(value, nullptr);
        dcast<tText*>(static_cast<gcStringValue*>(value->m_pIdText))->m_text = c.text;
        EXPECT_EQ(TextOf(*value), u"keep");
        EXPECT_EQ(lobby.calls, (std::vector<LobbyCall>{{"GetBoard", {c.id}, {}}}));
    }
    // By value, and from an absent text.
    lobby.calls.clear();
    // Code 1 writes no text, so a null buffer of length 0 is enough; only the query matters.
    // Number 7.5 is cut to 7 and the text beside it is ignored, while an absent text gives id 0.
    Make<gcStringValue>(sw::LobbyScoreboardStringsObject(NumberObject(7.5f), {}, 1, Text(), 0))->Get(nullptr, 0);
    Make<gcStringValue>(sw::LobbyScoreboardStringsObject(NumberObject(7.5f), {}, 1, {}, 1))->Get(nullptr, 0);
    EXPECT_EQ(lobby.calls, (std::vector<LobbyCall>{{"GetBoard", {7}, {}}, {"GetBoard", {0}, {}}}));
}

TEST_F(gcLobbyStringsTest, ScoreboardRowNamesOnlyInsideTheRecordsRows)
{
    sw::FakeLobby lobby;
    nwLobbyBoard& board = lobby.boards[5];
    board.m_nNumRows = 2;
    Fill(board.m_rows[0].m_name, "first");
    Fill(board.m_rows[1].m_name, "second");
    // This row lies past the count of 2. Its name must not appear, although the record still holds
    // it.
    Fill(board.m_rows[2].m_name, "stale");
    struct Case
    {
        const char* what;
        float row;
        int32_t code;
        std::u16string text;
    };
    // Rows are cut toward zero before the range check, so -0.5 becomes row 0 and gives "first",
    // while -1 stays negative and is refused. Row 2 equals the count and is already outside.
    const Case kCases[] = {
        {"row 1", 1.0f, 0, u"second"},   {"row -0.5", -0.5f, 0, u"first"}, {"past the count", 2.0f, 0, u"keep"},
        {"negative", -1.0f, 0, u"keep"}, {"code 1", 0.0f, 1, u"keep"},     {"huge", 1e9f, 0, u"keep"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        auto* value = Make<gcStringValue>(
            sw::LobbyScoreboardStringsObject(NumberObject(5.0f), NumberObject(c.row), c.code, {}, 0));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(TextOf(*value), c.text);
    }
    // A count past the record's room reads only the rows it holds.
    board.m_nNumRows = 1000;
    // Row kMaxRows is the first index past the array. It is below the claimed count of 1000, so
    // only a check against the array's own size can refuse it.
    auto* last = Make<gcStringValue>(sw::LobbyScoreboardStringsObject(
        NumberObject(5.0f), NumberObject(static_cast<float>(nwLobbyBoard::kMaxRows)), 0, {}, 0));
    EXPECT_EQ(TextOf(*last), u"keep");
}

// This value asks for a single row and knows no row count, so a negative number is the only row it
// refuses by itself.
TEST_F(gcLobbyStringsTest, TheRowValueQueriesRowsOfZeroOrMore)
{
    sw::FakeLobby lobby;
    Fill(lobby.rows[0].m_name, "top");
    struct Case
    {
        float row;
        int32_t code;
        std::u16string text;
        std::vector<LobbyCall> calls;
    };
    // Row -0.5 is cut to 0 and queried; -1 makes no call. Code 1 shows the row is fetched before
    // the code is checked.
    const Case kCases[] = {
        {-0.5f, 0, u"top", {{"GetBoardRow", {0}, {}}}},
        {-1.0f, 0, u"keep", {}},
        {0.0f, 1, u"keep", {{"GetBoardRow", {0}, {}}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.row);
        lobby.calls.clear();
        auto* value = Make<gcStringValue>(sw::LobbyScoreboardRowStringsObject(c.code, NumberObject(c.row)));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(TextOf(*value), c.text);
        EXPECT_EQ(lobby.calls, c.calls);
    }
}

TEST_F(gcLobbyStringsTest, UnterminatedRecordTextsAreNeverReadPastTheirFields)
{
    // The fake fills records of unknown indexes to the end of every text without a terminator.
    sw::FakeLobby lobby;
    struct Case
    {
        const char* what;
        ScriptObject record;
        std::size_t length;
    };
    // Index 9 is set up nowhere in this test, so the fake answers with filled records. The
    // expected length is the whole field, with no character given up for a terminator.
    const Case kCases[] = {
        {"user", sw::LobbyIndexStringsObject(sw::kLobbyUserStringsTypeId, NumberObject(9.0f), 0),
         nwLobbyUser::kNameSize},
        {"friend", sw::LobbyIndexStringsObject(sw::kLobbyFriendStringsTypeId, NumberObject(9.0f), 1),
         nwLobbyFriend::kTextSize},
        {"mail", sw::LobbyIndexStringsObject(sw::kLobbyMailStringsTypeId, NumberObject(9.0f), 1),
         nwLobbyMail::kLabelSize},
        {"listed game", sw::LobbyModeStringsObject(sw::kLobbyGameStringsTypeId, 1, NumberObject(9.0f), 1),
         nwLobbyGame::kTextSize},
        {"scoreboard", sw::LobbyScoreboardStringsObject(NumberObject(9.0f), NumberObject(3.0f), 0, {}, 0),
         nwLobbyRow::kNameSize},
        {"row", sw::LobbyScoreboardRowStringsObject(0, NumberObject(9.0f)), nwLobbyRow::kNameSize},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        auto* value = Make<gcStringValue>(c.record);
        ASSERT_NE(value, nullptr);
        // The buffer of 500 is larger than the fields, so the text can end only because the reader
        // stops at the field's size, not because the buffer is full.
        EXPECT_EQ(TextOf(*value, 500), std::u16string(c.length, u'?'));
    }
}

TEST_F(gcLobbyStringsTest, RecordsReadInTheirOwnOrderAndRefuseOtherVersions)
{
    // The numbers 1 to 4 all differ, so two members read in the wrong order would show.
    auto* scoreboard = Make<gcLobbyScoreboardStrings>(
        sw::LobbyScoreboardStringsObject(NumberObject(1.0f), NumberObject(2.0f), 3, Text(), 4));
    ASSERT_NE(scoreboard, nullptr);
    EXPECT_EQ(scoreboard->m_nCode, 3);
    EXPECT_EQ(scoreboard->m_nIdFromText, 4);
    EXPECT_NE(static_cast<gcStringValue*>(scoreboard->m_pIdText), nullptr);
    auto* row = Make<gcLobbyScoreboardRowStrings>(sw::LobbyScoreboardRowStringsObject(6, NumberObject(2.0f)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->m_nCode, 6);
    EXPECT_NE(row->m_row.Get(), nullptr);

    struct Case
    {
        const char* what;
        ScriptObject record;
    };
    // The last argument replaces the record's version. Each type has its own: the account value
    // refuses 1 and 3, while 2 is refused by the others listed here.
    const Case kCases[] = {
        {"account 1", sw::LobbyModeStringsObject(sw::kLobbyAccountStringsTypeId, 0, {}, 0, 1)},
        {"account 3", sw::LobbyModeStringsObject(sw::kLobbyAccountStringsTypeId, 0, {}, 0, 3)},
        {"game 2", sw::LobbyModeStringsObject(sw::kLobbyGameStringsTypeId, 0, {}, 0, 2)},
        {"user 2", sw::LobbyIndexStringsObject(sw::kLobbyUserStringsTypeId, {}, 0, 2)},
        {"config 2", sw::LobbyConfigStringsObject(0, 2)},
        {"scoreboard 2", sw::LobbyScoreboardStringsObject({}, {}, 0, {}, 0, 2)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // A good record follows the refused one. It must still read as code 5, which shows that
        // the reader carries on at the right place after a refusal.
        const std::vector<Result> read = ReadAll({c.record, sw::LobbyConfigStringsObject(5)});
        ASSERT_EQ(read.size(), 2u);
        EXPECT_FALSE(read[0].ok);
        EXPECT_TRUE(read[1].ok);
        EXPECT_EQ(dcast<gcLobbyConfigStrings*>(read[1].object)->m_nCode, 5);
    }
    // Defaults: mode 1 for the account and game values.
    for (cBase* fresh :
         {gcLobbyAccountStrings::New(&m_pool.pool, nullptr), gcLobbyGameStrings::New(&m_pool.pool, nullptr)}) {
        if (auto* account = dcast<gcLobbyAccountStrings*>(fresh)) {
            EXPECT_EQ(account->m_nMode, 1);
        } else {
            EXPECT_EQ(dcast<gcLobbyGameStrings*>(fresh)->m_nMode, 1);
        }
        delete fresh;
    }
}

TEST_F(gcLobbyStringsTest, CopiesOwnTheirSubValues)
{
    auto* scoreboard = Make<gcLobbyScoreboardStrings>(
        sw::LobbyScoreboardStringsObject(NumberObject(1.0f), NumberObject(2.0f), 0, Text(), 1));
    ASSERT_NE(scoreboard, nullptr);
    // The checks run on the copy. A failed ASSERT leaves only this lambda, which must return void
    // for that to compile.
    ExpectCopyOutlivesSource(scoreboard, [](cBase* copy) {
        auto* c = dcast<gcLobbyScoreboardStrings*>(copy);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_nIdFromText, 1);
        const tVisits visits = Visit(*c);
        // The visit order is part of what is checked: scoreboard, row, then id text at places 1 to
        // 3. The pointers must be the copy's own members.
        ASSERT_EQ(visits.size(), 4u);
        EXPECT_EQ(visits[1].second, c->m_scoreboard.Get());
        EXPECT_EQ(visits[2].second, c->m_row.Get());
        EXPECT_EQ(visits[3].second, static_cast<gcStringValue*>(c->m_pIdText));
    });
}
