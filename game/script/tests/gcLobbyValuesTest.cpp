/*
 * Checks the lobby values that answer a number, and the option value that also stores one. Each
 * test writes a record with a type id and its settings, reads it into a value, evaluates it, and
 * compares the answer and often the calls noted by tLobby, a fake lobby with fixed or adjustable
 * answers. Probes count evaluations, to show that a key or index is evaluated only when it is
 * needed. The later tests cover the scoreboard values, which find rows and columns in boards
 * filled by FillBoards.
 */
#include "engine/platform/eWiiMessage.h"
#include "game/script/network/gcLobbyValues.h"
#include "game/script/tests/ExpressionTestSupport.h"
#include "game/script/tests/TextSourceTestSupport.h"
#include "tools/testsupport/NetworkScriptWriter.h"
#include "tools/testsupport/online/OnlineServiceFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

namespace sw = snowtools;
using sw::LobbyCall;
using sw::NumberObject;
using sw::ScriptObject;

// The type id written into a record decides which lobby value is built from it, so these must
// match the ids under which the values are registered.
constexpr int32_t kConnection = 386;
constexpr int32_t kGame = 390;
constexpr int32_t kInfo = 389;
constexpr int32_t kMail = 500;
constexpr int32_t kOptions = 484;
constexpr int32_t kSession = 414;
constexpr int32_t kStatus = 496;
constexpr int32_t kUser = 458;
constexpr int32_t kFriend = 453;

// A lobby answering the status, information, option and user queries from its fields.
class tLobby : public sw::FakeLobby
{
public:
    int GetConnectionStatus() override { return connection; }
    int GetSessionStatus() override { return session; }
    int StatusQuery2() override { return status2; }
    // The three fixed answers differ in kind: a negative int, an unsigned number above the int
    // range and a fraction. A conversion through the wrong type would change at least one of them.
    int InfoQuery0() override { return -5; }
    unsigned int InfoQuery1() override { return 0x80000000u; }
    float InfoQuery13() override { return 0.25f; }
    // Only options 0 and 1 exist in the array, so the value under test must refuse other numbers
    // before it asks.
    unsigned int GetOption(int option) override { return options[option]; }
    void SetOption(int option, bool on) override { options[option] = on ? 1u : 0u; }
    int UserQuery4(unsigned int id) override
    {
        // The id is noted so that a test can tell the user's id from the index used to find the
        // user.
        calls.push_back({"UserQuery4", {static_cast<int>(id)}, {}});
        return 1;
    }
    int QueryScoreboard(int board, int argument) override
    {
        calls.push_back({"QueryScoreboard", {board, argument}, {}});
        // The same negative answer for every board, so a test must look at the noted call to see
        // which keys were used.
        return -3;
    }
    unsigned int GetUserFlags(unsigned int id) override
    {
        calls.push_back({"GetUserFlags", {static_cast<int>(id)}, {}});
        // Only bit 9 is set, so of the two queries that ask for these flags just one answers 1.
        return 0x200u;
    }

    // The status tests change these between evaluations; the overrides read them at each call.
    int connection = 0;
    int session = 0;
    int status2 = 0;
    unsigned int options[2] = {};
};

} // namespace

// Adds a one-step helper for values that need only a type id, a list of integers and at most one
// sub-value. The scoreboard values have more keys and are read directly.
class gcLobbyValuesTest : public ExpressionTest
{
protected:
    float Value(int32_t typeId, const std::vector<int32_t>& ints, ScriptObject value = {})
    {
        auto* v = Read<gcValue>(sw::LobbyValueObject(typeId, ints, value));
        EXPECT_NE(v, nullptr);
        // ASSERT cannot be used in a function that returns a number. The -1 for a failed read
        // matches no answer expected through this helper, so the caller's comparison fails too.
        return v != nullptr ? v->Evaluate() : -1.0f;
    }
};

// Without a lobby there is nothing to ask, so a value must answer 0 before it touches its index.
// Evaluating first would run script values for no result.
TEST_F(gcLobbyValuesTest, WithoutALobbyEveryValueAnswersZeroAndEvaluatesNothing)
{
    tProbe::s_evaluations = 0;
    const struct
    {
        int32_t typeId;
        std::vector<int32_t> ints;
    } kCases[] = {
        {kConnection, {1}}, {kSession, {0}}, {kStatus, {0, 0}}, {kInfo, {0}},    {kOptions, {0}},
        {kGame, {1, 5}},    {kMail, {9}},    {kMail, {0}},      {kUser, {0, 0}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typeId);
        // Each value gets a probe as its sub-value, even where the query has no use for one, so a
        // needless evaluation would be counted below.
        EXPECT_EQ(Value(c.typeId, c.ints, xWrite::Probe(1.0f)), 0.0f);
    }
    EXPECT_EQ(tProbe::s_evaluations, 0);
    auto* option = Read<gcValLobbyOptions>(sw::LobbyValueObject(kOptions, {1}));
    ASSERT_NE(option, nullptr);
    // Nothing can be checked after this store; the point is that it returns without a lobby.
    option->Set(1.0f);
    // The friend queries need no lobby: 0 to 15 answer nothing, the message service answers 0.
    for (int32_t query = 0; query <= 21; ++query) {
        EXPECT_EQ(Value(kFriend, {0, query}, xWrite::Probe(1.0f)), 0.0f);
    }
    EXPECT_EQ(tProbe::s_evaluations, 0);
}

TEST_F(gcLobbyValuesTest, StatusesCompareWithTheWantedOne)
{
    tLobby lobby;
    // A wanted connection status of 1 also accepts 3, but a wanted 3 does not accept 1; the other
    // statuses must be equal. For kStatus the first integer picks the query. With {4, 0} there is
    // no such query, and the answer is 0 although the wanted status is also 0, so an unknown query
    // is not treated as a status of 0.
    const struct
    {
        int32_t typeId;
        std::vector<int32_t> ints;
        int connection;
        int session;
        int status2;
        float answer;
    } kCases[] = {
        {kConnection, {1}, 1, 0, 0, 1.0f}, {kConnection, {1}, 3, 0, 0, 1.0f}, {kConnection, {1}, 2, 0, 0, 0.0f},
        {kConnection, {3}, 3, 0, 0, 1.0f}, {kConnection, {3}, 1, 0, 0, 0.0f}, {kSession, {4}, 0, 4, 0, 1.0f},
        {kSession, {4}, 0, 3, 0, 0.0f},    {kStatus, {2, 7}, 0, 0, 7, 1.0f},  {kStatus, {2, 7}, 0, 0, 6, 0.0f},
        {kStatus, {0, 0}, 0, 0, 0, 1.0f},  {kStatus, {4, 0}, 0, 0, 0, 0.0f},
    };
    for (const auto& c : kCases) {
        lobby.connection = c.connection;
        lobby.session = c.session;
        lobby.status2 = c.status2;
        EXPECT_EQ(Value(c.typeId, c.ints), c.answer);
    }
}

TEST_F(gcLobbyValuesTest, InformationAndOptions)
{
    tLobby lobby;
    EXPECT_EQ(Value(kInfo, {0}), -5.0f);
    // The unsigned 0x80000000 must come out as 2147483648. Taken as a signed int first, it would
    // turn negative.
    EXPECT_EQ(Value(kInfo, {1}), 2147483648.0f);
    EXPECT_EQ(Value(kInfo, {13}), 0.25f);
    // Codes without a query, below, between and above the known ones, answer 0.
    for (int32_t code : {3, 16, 19, -1}) {
        EXPECT_EQ(Value(kInfo, {code}), 0.0f);
    }
    auto* option = Read<gcValLobbyOptions>(sw::LobbyValueObject(kOptions, {1}));
    auto* other = Read<gcValLobbyOptions>(sw::LobbyValueObject(kOptions, {2}));
    ASSERT_NE(option, nullptr);
    ASSERT_NE(other, nullptr);
    // Any number but 0 turns the option on. Cutting 0.5 to an integer first would give 0 and turn
    // it off.
    option->Set(0.5f);
    EXPECT_EQ(lobby.options[1], 1u);
    EXPECT_EQ(option->Evaluate(), 1.0f);
    option->Set(0.0f);
    EXPECT_EQ(option->Evaluate(), 0.0f);
    // Option 2 is out of range: the store is dropped and the read answers 0 without asking the
    // lobby, whose array ends at option 1.
    other->Set(1.0f);
    EXPECT_EQ(other->Evaluate(), 0.0f);
    EXPECT_EQ(lobby.options[0], 0u);
}

TEST_F(gcLobbyValuesTest, GameSettingsBySourceAndQuery)
{
    tLobby lobby;
    lobby.sessionSettings.m_nPlayerCount = 3;
    // The largest unsigned value shows that the field is not read as signed, which would give -1.
    // A float cannot hold 4294967295 exactly, but the literal in the table rounds to the same
    // float.
    lobby.sessionSettings.m_nNumber2 = 0xFFFFFFFFu;
    lobby.sessionSettings.m_bFlag3 = true;
    lobby.listedGames[2].m_nMapIndex = 4;
    struct Case
    {
        int32_t source;
        int32_t query;
        float answer;
        std::vector<LobbyCall> calls;
    };
    // Sources 0 and 2 both read the session settings, and source 1 reads a listed game, with index
    // 2.5 cut to 2. An unknown query such as 0 still fetches the record, while an unknown source
    // fetches nothing.
    const Case kCases[] = {
        {0, 5, 3.0f, {{"GetSessionSettings", {}, {}}}},
        {2, 2, 4294967295.0f, {{"GetSessionSettings", {}, {}}}},
        {0, 8, 1.0f, {{"GetSessionSettings", {}, {}}}},
        {0, 7, 0.0f, {{"GetSessionSettings", {}, {}}}},
        {1, 6, 4.0f, {{"GetListedGame", {2}, {}}}},
        {0, 0, 0.0f, {{"GetSessionSettings", {}, {}}}},
        {3, 5, 0.0f, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.query);
        lobby.calls.clear();
        EXPECT_EQ(Value(kGame, {c.source, c.query}, NumberObject(2.5f)), c.answer);
        EXPECT_EQ(lobby.calls, c.calls);
    }
    // The default query is the player count.
    auto* fresh = static_cast<gcValLobbyGameInfo*>(gcValLobbyGameInfo::New(&m_pool.pool, nullptr));
    // The answer 3 also shows the default source: the test puts that count only into the session
    // settings.
    EXPECT_EQ(fresh->Evaluate(), 3.0f);
    delete fresh;
}

TEST_F(gcLobbyValuesTest, MailFlagsAndCount)
{
    tLobby lobby;
    // Bits 2 and 16 are set in mail 1, and bit 7 alone in mail 2. Most flag queries would pass if
    // the query number were simply the bit number; query 7 is the exception.
    lobby.mails[1].m_nFlags = 0x10004u;
    lobby.mails[2].m_nFlags = 0x80u;
    struct Case
    {
        int32_t query;
        float index;
        float answer;
    };
    // Query 7 tests bit 16: mail 1 answers 1, and mail 2, with only bit 7, answers 0. Query 2 does
    // test bit 2. Query 10 has no flag and answers 0.
    const Case kCases[] = {
        {2, 1.0f, 1.0f},  {0, 1.0f, 0.0f}, {7, 1.0f, 1.0f}, {8, 1.0f, 0.0f}, {7, 2.0f, 0.0f} /* bit 7 is not 16 */,
        {10, 1.0f, 0.0f},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(Value(kMail, {c.query}, NumberObject(c.index)), c.answer);
    }
    // The flag cases above have already noted calls, and the count query must be seen on its own.
    lobby.calls.clear();
    tProbe::s_evaluations = 0;
    // The count needs no mail, so the index must stay unevaluated and GetMailCount must be the
    // only call.
    EXPECT_EQ(Value(kMail, {9}, xWrite::Probe(1.0f)), 2.0f);
    EXPECT_EQ(lobby.CallNames(), (std::vector<std::string>{"GetMailCount"}));
    EXPECT_EQ(tProbe::s_evaluations, 0);
}

TEST_F(gcLobbyValuesTest, UserQueriesOnTheUsersId)
{
    tLobby lobby;
    // The id 77 differs from the index 1, so the noted calls show that the second query uses the
    // id from the fetched record.
    lobby.users[1].m_nUserId = 77;
    struct Case
    {
        int32_t source;
        int32_t query;
        float index;
        float answer;
        std::vector<LobbyCall> calls;
    };
    // A valid query takes two steps: fetch the user by index, then ask about its id. Queries 2 and
    // 3 ask for the same flags but test different bits. Query 0 stops after the fetch; a negative
    // index or source 1 stops before it.
    const Case kCases[] = {
        {0, 4, 1.0f, 1.0f, {{"GetUser", {1}, {}}, {"UserQuery4", {77}, {}}}},
        {0, 2, 1.0f, 1.0f, {{"GetUser", {1}, {}}, {"GetUserFlags", {77}, {}}}},
        {0, 3, 1.0f, 0.0f, {{"GetUser", {1}, {}}, {"GetUserFlags", {77}, {}}}},
        {0, 0, 1.0f, 0.0f, {{"GetUser", {1}, {}}}},
        {0, 4, -1.0f, 0.0f, {}},
        {1, 4, 1.0f, 0.0f, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.query);
        lobby.calls.clear();
        EXPECT_EQ(Value(kUser, {c.source, c.query}, NumberObject(c.index)), c.answer);
        EXPECT_EQ(lobby.calls, c.calls);
    }
}

TEST_F(gcLobbyValuesTest, RecordsCopiesAndVisits)
{
    for (const ScriptObject& refused :
         {sw::LobbyValueObject(kGame, {0, 5}, {}, 1), sw::LobbyValueObject(kInfo, {0}, {}, 2),
          sw::LobbyValueObject(kFriend, {0, 16}, {}, 2)}) {
        // Starts as true, so the check below passes only if the read really reports a refusal.
        bool ok = true;
        Read<cBase>(refused, &ok);
        EXPECT_FALSE(ok);
    }
    auto* user = Read<gcValLobbyUserInfo>(sw::LobbyValueObject(kUser, {0, 3}, NumberObject(2.0f)));
    ASSERT_NE(user, nullptr);
    ExpectCopyOutlivesSource(user, [](cBase* copy) {
        auto* c = dcast<gcValLobbyUserInfo*>(copy);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_nQuery, 3);
        const tVisits visits = Visit(*c);
        // Entry 1 must be the index held by the copy itself, so a visitor that walks the copy does
        // not reach into the source.
        ASSERT_EQ(visits.size(), 2u);
        EXPECT_EQ(visits[1].second, c->m_index.Get());
    });
}

namespace {

// Board 3: columns 7 and 9 (a third id past the count), two rows; row 4 for the row value.
void FillBoards(tLobby& lobby)
{
    nwLobbyBoard& board = lobby.boards[3];
    // Two columns count, so id 11 is outside although it is stored. Its value 300 in row 1 is a
    // trap for a search that goes by the array and not by the count.
    board.m_nNumColumns = 2;
    board.m_columnIds[0] = 7;
    board.m_columnIds[1] = 9;
    board.m_columnIds[2] = 11;
    board.m_nNumRows = 2;
    board.m_rows[1].m_nValue1 = 10;
    board.m_rows[1].m_nValue2 = -20;
    // A column's value sits at the place of its id: 9 is the second id, so its value is
    // m_values[1], 200.
    board.m_rows[1].m_values[1] = 200;
    board.m_rows[1].m_values[2] = 300;
    // Past the row count: never answered.
    board.m_rows[2].m_nValue1 = 99;
    // Copied only after the board is filled. The row value takes its column ids from the current
    // board, so a copy made earlier would miss them.
    lobby.currentBoard = board;
    lobby.rows[4].m_nValue1 = 5;
    lobby.rows[4].m_nValue2 = 6;
    lobby.rows[4].m_values[1] = 60;
    lobby.rows[4].m_values[2] = 70;
}

// The scoreboard value's keys, its texts none.
sw::ScoreboardKeys Keys(ScriptObject board, ScriptObject row = {}, ScriptObject argument = {}, ScriptObject column = {})
{
    sw::ScoreboardKeys keys;
    keys.boardKey = std::move(board);
    keys.rowIndex = std::move(row);
    keys.argument = std::move(argument);
    keys.columnKey = std::move(column);
    return keys;
}

// Sets the tests' text held in slot.
void SetText(gcStringValue* slot, const std::u16string& text)
{
    // This ends only SetText, not the calling test, but it keeps a wrong kind of text from being
    // used as a null pointer on the next line.
    ASSERT_NE(dcast<tText*>(slot), nullptr);
    dcast<tText*>(slot)->m_text = text;
}

} // namespace

// As for the simpler values, the missing lobby must be noticed before any of the keys is
// evaluated, whatever the query.
TEST_F(gcLobbyValuesTest, ScoreboardsWithoutALobbyAnswerZeroAndEvaluateNothing)
{
    tProbe::s_evaluations = 0;
    const sw::ScoreboardKeys probes =
        Keys(xWrite::Probe(3.0f), xWrite::Probe(1.0f), xWrite::Probe(1.0f), xWrite::Probe(9.0f));
    for (int32_t query : {0, 2, 4, 5}) {
        auto* info = Read<gcValue>(sw::LobbyScoreboardInfoObject(query, 0, probes));
        // The row value has fewer queries, so the remainder keeps the number in its range: 0, 2, 4
        // and 5 become 0, 2, 1 and 2.
        auto* row =
            Read<gcValue>(sw::LobbyScoreboardRowInfoObject(query % 3, 0, xWrite::Probe(4.0f), xWrite::Probe(9.0f)));
        ASSERT_NE(info, nullptr);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(info->Evaluate(), 0.0f);
        EXPECT_EQ(row->Evaluate(), 0.0f);
    }
    EXPECT_EQ(tProbe::s_evaluations, 0);
}

// Queries 0 to 4 fetch the board and read from it; query 5 asks the lobby directly with the board
// key and the argument.
TEST_F(gcLobbyValuesTest, ScoreboardInfoByQuery)
{
    tLobby lobby;
    FillBoards(lobby);
    struct Case
    {
        int32_t query;
        float board;
        float row;
        float column;
        float answer;
        std::vector<LobbyCall> calls;
    };
    const std::vector<LobbyCall> fetch{{"GetBoard", {3}, {}}};
    // Query 4 with row 1 and column 9 finds id 9 at place 1 and answers m_values[1], 200. Column 8
    // is no column of the board and gives 0. Row 1.9 is cut to 1, so query 3 answers -20. Query 6
    // is unknown but still costs the fetch.
    const Case kCases[] = {
        {0, 3.0f, 0.0f, 0.0f, 2.0f, fetch},
        {1, 3.0f, 0.0f, 0.0f, 2.0f, fetch},
        {2, 3.0f, 1.0f, 0.0f, 10.0f, fetch},
        {3, 3.0f, 1.9f, 0.0f, -20.0f, fetch},
        {4, 3.0f, 1.0f, 9.0f, 200.0f, fetch},
        {4, 3.0f, 1.0f, 8.0f, 0.0f, fetch},
        {6, 3.0f, 1.0f, 9.0f, 0.0f, fetch},
        // Rows and columns outside the board answer nothing.
        {2, 3.0f, 2.0f, 0.0f, 0.0f, fetch},
        {2, 3.0f, -1.0f, 0.0f, 0.0f, fetch},
        {2, 3.0f, 1000.0f, 0.0f, 0.0f, fetch},
        {4, 3.0f, 5.0f, 9.0f, 0.0f, fetch},
        {4, 3.0f, 1.0f, 11.0f, 0.0f, fetch},
        // A negative board is fetched only by the board query.
        {0, -1.0f, 0.0f, 0.0f, 0.0f, {}},
        {5, -1.0f, 0.0f, 4.0f, -3.0f, {{"QueryScoreboard", {-1, 4}, {}}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.query << " row " << c.row << " column " << c.column);
        lobby.calls.clear();
        // The argument is the column for query 5: the two never meet.
        const sw::ScoreboardKeys keys =
            Keys(NumberObject(c.board), NumberObject(c.row), NumberObject(c.column), NumberObject(c.column));
        auto* value = Read<gcValue>(sw::LobbyScoreboardInfoObject(c.query, 0, keys));
        ASSERT_NE(value, nullptr);
        // Each value is evaluated once, so the call list must hold one fetch, one direct query or
        // nothing at all.
        EXPECT_EQ(value->Evaluate(), c.answer);
        EXPECT_EQ(lobby.calls, c.calls);
    }
    // A board whose counts pass its room reads no row past it.
    lobby.boards[3].m_nNumRows = 1000;
    // A negative column count must act as no columns. Column 7 is the board's first id and would
    // be found if the count were ignored.
    lobby.boards[3].m_nNumColumns = -1;
    auto* past = Read<gcValue>(sw::LobbyScoreboardInfoObject(
        2, 0, Keys(NumberObject(3.0f), NumberObject(static_cast<float>(nwLobbyBoard::kMaxRows)))));
    auto* column = Read<gcValue>(
        sw::LobbyScoreboardInfoObject(4, 0, Keys(NumberObject(3.0f), NumberObject(1.0f), {}, NumberObject(7.0f))));
    ASSERT_NE(past, nullptr);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(past->Evaluate(), 0.0f);
    EXPECT_EQ(column->Evaluate(), 0.0f);
}

TEST_F(gcLobbyValuesTest, ScoreboardKeysFromTexts)
{
    tLobby lobby;
    FillBoards(lobby);
    // A key text is read as far as it is a number, so "12a" gives 12 and "+7" gives 7. The lobby
    // texts' scoreboard id is stricter and gives 0 for such texts. Of the 21 characters in the
    // zeros case, the first 19 are 17 zeros and "12". Numbers too large for an int stop at its
    // limits.
    const struct
    {
        std::u16string text;
        int key;
    } kCases[] = {
        {u"12a", 12},
        {u"-5x", -5},
        {u"+7", 7},
        {u"abc", 0},
        {u"", 0},
        // Only the first 19 characters count.
        {u"000000000000000001234", 12},
        {u"99999999999999999999", 2147483647},
        {u"-99999999999999999", -2147483647 - 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.key);
        lobby.calls.clear();
        sw::ScoreboardKeys keys;
        keys.argument = NumberObject(1.0f);
        keys.boardKeyText = WriteTestText;
        // Query 5 with key mode 1 passes the key straight to QueryScoreboard, so the key read from
        // the text is visible in the noted call.
        auto* value = Read<gcValLobbyScoreboardInfo>(sw::LobbyScoreboardInfoObject(5, 1, keys));
        ASSERT_NE(value, nullptr);
        SetText(value->m_pBoardKeyText, c.text);
        // The answer is the same for every key; only the call below tells the cases apart.
        EXPECT_EQ(value->Evaluate(), -3.0f);
        EXPECT_EQ(lobby.calls, (std::vector<LobbyCall>{{"QueryScoreboard", {c.key, 1}, {}}}));
    }
    // Any mode but 0 takes both keys from the texts; an absent text is key 0.
    sw::ScoreboardKeys keys = Keys(NumberObject(5.0f), NumberObject(1.0f), {}, NumberObject(7.0f));
    keys.boardKeyText = WriteTestText;
    keys.columnKeyText = WriteTestText;
    // The numbers 5 and 7 are decoys, since mode 2 takes both keys from the texts. "3" picks the
    // filled board and "9 points" is read as 9, so row 1 answers 200.
    auto* value = Read<gcValLobbyScoreboardInfo>(sw::LobbyScoreboardInfoObject(4, 2, keys));
    ASSERT_NE(value, nullptr);
    SetText(value->m_pBoardKeyText, u"3");
    SetText(value->m_pColumnKeyText, u"9 points");
    EXPECT_EQ(value->Evaluate(), 200.0f);
    lobby.calls.clear();
    // Mode 1 without a text asks for board 0; it does not fall back to the number key 3.
    auto* absent = Read<gcValue>(sw::LobbyScoreboardInfoObject(0, 1, Keys(NumberObject(3.0f))));
    ASSERT_NE(absent, nullptr);
    EXPECT_EQ(absent->Evaluate(), 0.0f);
    EXPECT_EQ(lobby.calls, (std::vector<LobbyCall>{{"GetBoard", {0}, {}}}));
}

// This value fetches one row by number. A row carries no column ids, so a column query also needs
// the current board to turn an id into a place.
TEST_F(gcLobbyValuesTest, ScoreboardRowByQuery)
{
    tLobby lobby;
    FillBoards(lobby);
    struct Case
    {
        int32_t query;
        float row;
        float column;
        float answer;
        std::vector<LobbyCall> calls;
    };
    const std::vector<LobbyCall> fetch{{"GetBoardRow", {4}, {}}};
    // The current board is fetched after the row and only for the column query; the other queries
    // need just the row.
    const std::vector<LobbyCall> both{{"GetBoardRow", {4}, {}}, {"GetCurrentBoard", {}, {}}};
    // Column 9 is at place 1 of the current board, so row 4 answers m_values[1], 60. Column 11 is
    // stored at place 2, where the row holds 70, but the count of 2 shuts it out. A negative row
    // is refused before any fetch.
    const Case kCases[] = {
        {0, 4.0f, 0.0f, 5.0f, fetch},
        {1, 4.0f, 0.0f, 6.0f, fetch},
        {2, 4.0f, 9.0f, 60.0f, both},
        {2, 4.0f, 8.0f, 0.0f, both},
        // Column 11 lies past the current board's column count.
        {2, 4.0f, 11.0f, 0.0f, both},
        {3, 4.0f, 9.0f, 0.0f, fetch},
        {0, -1.0f, 0.0f, 0.0f, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.query << " column " << c.column);
        lobby.calls.clear();
        auto* value =
            Read<gcValue>(sw::LobbyScoreboardRowInfoObject(c.query, 0, NumberObject(c.row), NumberObject(c.column)));
        ASSERT_NE(value, nullptr);
        // Cleared once more after the read, so that only calls made by Evaluate are compared.
        lobby.calls.clear();
        EXPECT_EQ(value->Evaluate(), c.answer);
        EXPECT_EQ(lobby.calls, c.calls);
    }
    // Key mode 1 takes the column from the text: "9" leads to 60, while the number 7 beside it
    // would lead to place 0.
    auto* byText = Read<gcValLobbyScoreboardRowInfo>(
        sw::LobbyScoreboardRowInfoObject(2, 1, NumberObject(4.0f), NumberObject(7.0f), WriteTestText));
    ASSERT_NE(byText, nullptr);
    SetText(byText->m_pColumnKeyText, u"9");
    EXPECT_EQ(byText->Evaluate(), 60.0f);
}

TEST_F(gcLobbyValuesTest, ScoreboardRecordsCopiesAndVisits)
{
    for (const ScriptObject& refused :
         {sw::LobbyScoreboardInfoObject(0, 0, {}, 2), sw::LobbyScoreboardRowInfoObject(0, 0, {}, {}, {}, 2)}) {
        bool ok = true;
        Read<cBase>(refused, &ok);
        EXPECT_FALSE(ok);
    }
    // The record keeps the row index before the argument; the members visit the argument first.
    sw::ScoreboardKeys keys = Keys(NumberObject(1.0f), NumberObject(2.0f), NumberObject(3.0f), NumberObject(4.0f));
    keys.boardKeyText = WriteTestText;
    keys.columnKeyText = WriteTestText;
    auto* info = Read<gcValLobbyScoreboardInfo>(sw::LobbyScoreboardInfoObject(4, 1, keys));
    ASSERT_NE(info, nullptr);
    // The row index must be 2 and the argument 3; reading the record in the visit order would swap
    // them.
    EXPECT_EQ(info->m_rowIndex.EvaluateToInt(), 2);
    EXPECT_EQ(info->m_argument.EvaluateToInt(), 3);
    ExpectCopyOutlivesSource(info, [](cBase* copy) {
        auto* c = dcast<gcValLobbyScoreboardInfo*>(copy);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_nQuery, 4);
        EXPECT_EQ(c->m_nKeyMode, 1);
        const tVisits visits = Visit(*c);
        // Six sub-values follow the first entry, which is why the loop below compares against i +
        // 1.
        ASSERT_EQ(visits.size(), 7u);
        const std::vector<cBase*> order{c->m_boardKey.Get(),
                                        c->m_argument.Get(),
                                        c->m_rowIndex.Get(),
                                        c->m_columnKey.Get(),
                                        static_cast<gcStringValue*>(c->m_pBoardKeyText),
                                        static_cast<gcStringValue*>(c->m_pColumnKeyText)};
        for (std::size_t i = 0; i < order.size(); ++i) {
            // Without this check a lost sub-value could pass, since two null pointers compare
            // equal.
            ASSERT_NE(order[i], nullptr);
            EXPECT_EQ(visits[i + 1].second, order[i]);
        }
    });
    // Key mode 0 makes no use of the text, but the record carries one all the same, and the copy
    // must keep it.
    auto* row = Read<gcValLobbyScoreboardRowInfo>(
        sw::LobbyScoreboardRowInfoObject(1, 0, NumberObject(4.0f), NumberObject(9.0f), WriteTestText));
    ASSERT_NE(row, nullptr);
    ExpectCopyOutlivesSource(row, [](cBase* copy) {
        auto* c = dcast<gcValLobbyScoreboardRowInfo*>(copy);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->m_nQuery, 1);
        const tVisits visits = Visit(*c);
        ASSERT_EQ(visits.size(), 4u);
        EXPECT_EQ(visits[1].second, c->m_rowIndex.Get());
        EXPECT_EQ(visits[3].second, static_cast<gcStringValue*>(c->m_pColumnKeyText));
    });
}
