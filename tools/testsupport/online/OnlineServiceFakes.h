#pragma once
// Online services for tests, installed for a scope (the console has none): a lobby that answers from
// records the test sets and records every call, and a stats-tracking service over two sets of XML
// documents. A lobby query for an index the test has not set answers a record whose texts are filled
// to the end of their fields without a terminator, as a careless service might leave them.

#include "core/memory/cMemPool.h"
#include "net/services/nwLobby.h"
#include "net/services/nwStatsTracking.h"

#include <map>
#include <string>
#include <vector>

class cXML;

namespace snowtools {

// One call the lobby saw: its operation's name, integer arguments and text argument.
struct LobbyCall
{
    std::string name;
    std::vector<int> args;
    std::string text;

    bool operator==(const LobbyCall&) const = default;
};

class FakeLobby : public nwLobby
{
public:
    // Installed as the platform's lobby until destroyed (the previous one then comes back).
    FakeLobby();
    ~FakeLobby() override;
    FakeLobby(const FakeLobby&) = delete;
    FakeLobby& operator=(const FakeLobby&) = delete;

    // The names of the calls seen, in order.
    std::vector<std::string> CallNames() const;

    // nwLobby
    const char* GetUserName() override;
    void SetUserName(const char* name) override;
    void GetListedGame(int index, nwLobbyGame& game) override;
    void GetSessionSettings(nwLobbyGame& game) override;
    void SetSessionSettings(const nwLobbyGame& game) override;
    void GetUser(int index, nwLobbyUser& user) override;
    void GetAccount(int index, nwLobbyUser& user) override;
    void GetCurrentAccount(nwLobbyUser& user) override;
    void GetFriend(int index, nwLobbyFriend& person) override;
    int GetMailCount() override;
    void GetMail(int index, nwLobbyMail& mail) override;
    void GetBoard(int key, nwLobbyBoard& board) override;
    void GetCurrentBoard(nwLobbyBoard& board) override;
    void GetBoardRow(int index, nwLobbyRow& row) override;

    // What the lobby answers; a missing index answers an unterminated record.
    std::map<int, nwLobbyUser> users;
    std::map<int, nwLobbyUser> accounts;
    nwLobbyUser currentAccount;
    std::map<int, nwLobbyFriend> friends;
    std::map<int, nwLobbyMail> mails;
    std::map<int, nwLobbyGame> listedGames;
    nwLobbyGame sessionSettings;
    std::map<int, nwLobbyBoard> boards;
    nwLobbyBoard currentBoard;
    std::map<int, nwLobbyRow> rows;
    // The online name; null when userNameIsNull.
    std::string userName;
    bool userNameIsNull = false;

    std::vector<LobbyCall> calls;

private:
    nwLobby* m_pPrevious;
};

class FakeStatsTracking : public nwStatsTracking
{
public:
    // Documents per set: indexes 0 and 1 answer, others none.
    static constexpr int kDocuments = 2;

    // Installed as the platform's service until destroyed; every document starts empty.
    FakeStatsTracking();
    ~FakeStatsTracking() override;
    FakeStatsTracking(const FakeStatsTracking&) = delete;
    FakeStatsTracking& operator=(const FakeStatsTracking&) = delete;

    // nwStatsTracking: the state and count the test sets, commands and queries recorded into calls
    // (queries answer queryAnswer, commands 6 and 7 their answers)...
    int GetState() override { return state; }
    int GetCount() override { return count; }
    void Command0(const char* a, const char* b) override;
    void Command1() override { calls.push_back({"Command1", {}, {}}); }
    void Command2() override { calls.push_back({"Command2", {}, {}}); }
    void Command3(bool flag) override { calls.push_back({"Command3", {flag ? 1 : 0}, {}}); }
    void Command5() override { calls.push_back({"Command5", {}, {}}); }
    int Command6() override;
    unsigned int Command7(int index, bool flag) override;
    void Command8(int index) override { calls.push_back({"Command8", {index}, {}}); }
    unsigned int Query4(int index) override;
    unsigned int Query5(int index) override;
    unsigned int Query6(int index) override;
    // ... and the writable set (both forms) and the read-only set.
    const cXML* GetDocument(int index) const override;
    cXML* GetDocument(int index) override;
    const cXML* GetSecondDocument(int index) const override;

    // The documents themselves, for a test to fill and inspect.
    cXML& Writable(int index) { return *m_writable[index]; }
    cXML& ReadOnly(int index) { return *m_readOnly[index]; }

    // Which document each look-up asked for, in order ("get 0", "write 1", "second 0").
    mutable std::vector<std::string> lookUps;
    int state = 0;
    int count = 0;
    int command6Answer = 0;
    unsigned int command7Answer = 0;
    unsigned int queryAnswer = 0;
    // The commands and queries seen; command 0's two texts are joined by "|".
    std::vector<LobbyCall> calls;

private:
    cDynamicMemPool m_pool;
    cXML* m_writable[kDocuments] = {};
    cXML* m_readOnly[kDocuments] = {};
    nwStatsTracking* m_pPrevious;
};

} // namespace snowtools
