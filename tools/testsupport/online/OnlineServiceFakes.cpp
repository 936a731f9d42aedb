/*
 * Answers for the platform's lobby and statistics services in tests. While a fake is alive, the
 * network layer's global service pointer leads to it; the constructor saves the former pointer and
 * the destructor puts it back. Service calls are logged in calls, or in lookUps for documents, and
 * then answered from members that the test can set. A lobby lookup by index or key that finds no
 * record fills text fields without a terminator, to exercise callers that must not rely on one.
 */
#include "tools/testsupport/online/OnlineServiceFakes.h"

#include "core/text/cStringUtil.h"
#include "core/text/cXML.h"
#include "net/network/nwNetwork.h"

#include <cstring>

namespace snowtools {

namespace {

// The last byte is filled too, so the field holds no 0 at all. Taking the array by reference gives
// N from the field itself, where a pointer would lose the size.
template <std::size_t N> void Unterminated(char (&field)[N])
{
    std::memset(field, '?', N);
}

// The set record for index, or an unterminated one.
template <class Record> void Answer(const std::map<int, Record>& records, int index, Record& out)
{
    const auto found = records.find(index);
    if (found != records.end()) {
        out = found->second;
    } else {
        // Only the name is filled; the other members keep what the caller had in them.
        Unterminated(out.m_name);
    }
}

// Overload resolution prefers a plain function to an equally good template, so friends come here
// and have both text fields filled.
void Answer(const std::map<int, nwLobbyFriend>& records, int index, nwLobbyFriend& out)
{
    const auto found = records.find(index);
    if (found != records.end()) {
        out = found->second;
    } else {
        Unterminated(out.m_name);
        Unterminated(out.m_text);
    }
}

void Answer(const std::map<int, nwLobbyMail>& records, int index, nwLobbyMail& out)
{
    const auto found = records.find(index);
    if (found != records.end()) {
        out = found->second;
    } else {
        // A mail's text is in its labels, so each of them is left without a terminator.
        for (auto& label : out.m_labels) {
            Unterminated(label);
        }
    }
}

void Answer(const std::map<int, nwLobbyGame>& records, int index, nwLobbyGame& out)
{
    const auto found = records.find(index);
    if (found != records.end()) {
        out = found->second;
    } else {
        Unterminated(out.m_name);
        Unterminated(out.m_text);
    }
}

void Answer(const std::map<int, nwLobbyBoard>& records, int index, nwLobbyBoard& out)
{
    const auto found = records.find(index);
    if (found != records.end()) {
        out = found->second;
    } else {
        // The row count is raised to the maximum so that a reader going by it meets the
        // unterminated names.
        out.m_nNumRows = nwLobbyBoard::kMaxRows;
        for (nwLobbyRow& row : out.m_rows) {
            Unterminated(row.m_name);
        }
    }
}

} // namespace

FakeLobby::FakeLobby() : m_pPrevious(nwNetwork::s_pPlatformLobby)
{
    // The initialiser list has already saved the old pointer, which this line overwrites.
    nwNetwork::s_pPlatformLobby = this;
}

FakeLobby::~FakeLobby()
{
    // Overlapping fakes must go in reverse order. With A made before B, destroying A first and B
    // second would leave the pointer on the dead A.
    nwNetwork::s_pPlatformLobby = m_pPrevious;
}

std::vector<std::string> FakeLobby::CallNames() const
{
    // Names stay in call order with repeats kept, so a test can compare the whole sequence.
    std::vector<std::string> names;
    for (const LobbyCall& call : calls) {
        names.push_back(call.name);
    }
    return names;
}

const char* FakeLobby::GetUserName()
{
    calls.push_back({"GetUserName", {}, {}});
    // The pointer leads into userName, so it is good only until that string changes. The separate
    // switch lets a test answer null as well as an empty name.
    return userNameIsNull ? nullptr : userName.c_str();
}

void FakeLobby::SetUserName(const char* name)
{
    // A std::string must not be built from null, so null is logged and stored as empty. After
    // either, GetUserName no longer answers null.
    calls.push_back({"SetUserName", {}, name != nullptr ? name : ""});
    userName = name != nullptr ? name : "";
    userNameIsNull = false;
}

void FakeLobby::GetListedGame(int index, nwLobbyGame& game)
{
    calls.push_back({"GetListedGame", {index}, {}});
    Answer(listedGames, index, game);
}

void FakeLobby::GetSessionSettings(nwLobbyGame& game)
{
    calls.push_back({"GetSessionSettings", {}, {}});
    game = sessionSettings;
}

void FakeLobby::SetSessionSettings(const nwLobbyGame& game)
{
    // A std::string made from a bare char array reads on to the first 0, which a full name may not
    // have, so the name goes through nwLobbyText at the field's size.
    calls.push_back({"SetSessionSettings", {}, nwLobbyText<nwLobbyGame::kNameSize>(game.m_name).Get()});
    sessionSettings = game;
}

void FakeLobby::GetUser(int index, nwLobbyUser& user)
{
    calls.push_back({"GetUser", {index}, {}});
    Answer(users, index, user);
}

void FakeLobby::GetAccount(int index, nwLobbyUser& user)
{
    calls.push_back({"GetAccount", {index}, {}});
    Answer(accounts, index, user);
}

void FakeLobby::GetCurrentAccount(nwLobbyUser& user)
{
    calls.push_back({"GetCurrentAccount", {}, {}});
    user = currentAccount;
}

void FakeLobby::GetFriend(int index, nwLobbyFriend& person)
{
    calls.push_back({"GetFriend", {index}, {}});
    Answer(friends, index, person);
}

int FakeLobby::GetMailCount()
{
    calls.push_back({"GetMailCount", {}, {}});
    // This counts records and not the highest index: mails at 0 and 5 give 2, and GetMail(1) then
    // finds none and answers with unterminated labels.
    return static_cast<int>(mails.size());
}

void FakeLobby::GetMail(int index, nwLobbyMail& mail)
{
    calls.push_back({"GetMail", {index}, {}});
    Answer(mails, index, mail);
}

void FakeLobby::GetBoard(int key, nwLobbyBoard& board)
{
    calls.push_back({"GetBoard", {key}, {}});
    Answer(boards, key, board);
}

void FakeLobby::GetCurrentBoard(nwLobbyBoard& board)
{
    calls.push_back({"GetCurrentBoard", {}, {}});
    board = currentBoard;
}

void FakeLobby::GetBoardRow(int index, nwLobbyRow& row)
{
    calls.push_back({"GetBoardRow", {index}, {}});
    Answer(rows, index, row);
}

FakeStatsTracking::FakeStatsTracking()
    : m_pool("FakeStatsTracking", 0x40000, 0), m_pPrevious(nwStatsTracking::s_pPlatformService)
{
    // The two sets are separate objects, so a change made to a writable document does not show in
    // the read-only one of the same index.
    for (int i = 0; i < kDocuments; ++i) {
        m_writable[i] = new (&m_pool, nullptr, 0) cXML;
        m_readOnly[i] = new (&m_pool, nullptr, 0) cXML;
    }
    // The fake is installed last, once its documents exist.
    nwStatsTracking::s_pPlatformService = this;
}

FakeStatsTracking::~FakeStatsTracking()
{
    // The pointer is put back before the documents go, so the service cannot be reached through it
    // while they are deleted.
    nwStatsTracking::s_pPlatformService = m_pPrevious;
    for (int i = 0; i < kDocuments; ++i) {
        // The documents were allocated from m_pool, so they are deleted here in the body, before
        // the members are destroyed.
        delete m_writable[i];
        delete m_readOnly[i];
    }
}

void FakeStatsTracking::Command0(const char* a, const char* b)
{
    // Null counts as empty and the bar is always there, so "x" and null are logged as "x|".
    calls.push_back({"Command0", {}, std::string(a != nullptr ? a : "") + "|" + (b != nullptr ? b : "")});
}

int FakeStatsTracking::Command6()
{
    calls.push_back({"Command6", {}, {}});
    return command6Answer;
}

unsigned int FakeStatsTracking::Command7(int index, bool flag)
{
    // The flag is logged as a number after the index: index 3 with true gives 3, 1.
    calls.push_back({"Command7", {index, flag ? 1 : 0}, {}});
    return command7Answer;
}

unsigned int FakeStatsTracking::Query4(int index)
{
    calls.push_back({"Query4", {index}, {}});
    // The three queries share one answer, so only the logged name tells them apart.
    return queryAnswer;
}

unsigned int FakeStatsTracking::Query5(int index)
{
    calls.push_back({"Query5", {index}, {}});
    return queryAnswer;
}

unsigned int FakeStatsTracking::Query6(int index)
{
    calls.push_back({"Query6", {index}, {}});
    return queryAnswer;
}

const cXML* FakeStatsTracking::GetDocument(int index) const
{
    lookUps.push_back("get " + std::to_string(index));
    // The lookup is logged before the range test, so an index out of range leaves a trace too and
    // then gets null.
    return index >= 0 && index < kDocuments ? m_writable[index] : nullptr;
}

cXML* FakeStatsTracking::GetDocument(int index)
{
    // This returns the same document as the const overload; the word "write" in the log shows that
    // the caller took the one that allows changes.
    lookUps.push_back("write " + std::to_string(index));
    return index >= 0 && index < kDocuments ? m_writable[index] : nullptr;
}

const cXML* FakeStatsTracking::GetSecondDocument(int index) const
{
    lookUps.push_back("second " + std::to_string(index));
    return index >= 0 && index < kDocuments ? m_readOnly[index] : nullptr;
}

} // namespace snowtools
