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
#include <utility>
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
    // The operations only record their calls (a mail by its flags word, a flag as 0 or 1).
    void GoOffline() override { Record("GoOffline", {}); }
    void JoinGame(int index) override { Record("JoinGame", {index}); }
    void OnClientStarted() override { Record("OnClientStarted", {}); }
    void LeaveSession() override { Record("LeaveSession", {}); }
    void Operation0() override { Record("Operation0", {}); }
    void Operation3() override { Record("Operation3", {}); }
    void Operation9() override { Record("Operation9", {}); }
    void Operation10() override { Record("Operation10", {}); }
    void Operation19() override { Record("Operation19", {}); }
    void Operation21() override { Record("Operation21", {}); }
    void Operation22() override { Record("Operation22", {}); }
    void Operation25() override { Record("Operation25", {}); }
    void Operation26() override { Record("Operation26", {}); }
    void Operation27() override { Record("Operation27", {}); }
    void Operation28() override { Record("Operation28", {}); }
    void Operation29() override { Record("Operation29", {}); }
    void Operation30() override { Record("Operation30", {}); }
    void Operation31() override { Record("Operation31", {}); }
    void Operation2(bool flag) override { Record("Operation2", {flag ? 1 : 0}); }
    void Operation11(int a, int b) override { Record("Operation11", {a, b}); }
    void Operation12(int a) override { Record("Operation12", {a}); }
    void Operation20(int a) override { Record("Operation20", {a}); }
    void Operation23(int a) override { Record("Operation23", {a}); }
    void Operation24(int a) override { Record("Operation24", {a}); }
    void Operation33(int a) override { Record("Operation33", {a}); }
    void Operation17(bool flag) override { Record("Operation17", {flag ? 1 : 0}); }
    void FriendOperation0(int index) override { Record("FriendOperation0", {index}); }
    void FriendOperation1(int index) override { Record("FriendOperation1", {index}); }
    void FriendOperation2(int index, bool flag) override { Record("FriendOperation2", {index, flag ? 1 : 0}); }
    void FriendOperation3(int index) override { Record("FriendOperation3", {index}); }
    void FriendOperation4(int index) override { Record("FriendOperation4", {index}); }
    void FriendOperation5(int index) override { Record("FriendOperation5", {index}); }
    void FriendOperation6(int index) override { Record("FriendOperation6", {index}); }
    void FriendOperation7(int index) override { Record("FriendOperation7", {index}); }
    void FriendOperation8(int index) override { Record("FriendOperation8", {index}); }
    void FriendOperation9(int index) override { Record("FriendOperation9", {index}); }
    void FriendOperation10(int index) override { Record("FriendOperation10", {index}); }
    void FriendOperation11(int index) override { Record("FriendOperation11", {index}); }
    void FriendOperation12(int index) override { Record("FriendOperation12", {index}); }
    void FriendOperation13(int index) override { Record("FriendOperation13", {index}); }
    void MailOperation0(const nwLobbyMail& mail) override
    {
        Record("MailOperation0", {static_cast<int>(mail.m_nFlags)});
    }
    void MailOperation1(const nwLobbyMail& mail, bool flag) override
    {
        Record("MailOperation1", {static_cast<int>(mail.m_nFlags), flag ? 1 : 0});
    }
    void MailOperation3(const nwLobbyMail& mail, int parameter) override
    {
        Record("MailOperation3", {static_cast<int>(mail.m_nFlags), parameter});
    }
    void UserOperation0(unsigned int id, int parameter) override
    {
        Record("UserOperation0", {static_cast<int>(id), parameter});
    }
    void UserOperation1(unsigned int id, bool flag) override
    {
        Record("UserOperation1", {static_cast<int>(id), flag ? 1 : 0});
    }
    void UserOperation2(unsigned int id) override { Record("UserOperation2", {static_cast<int>(id)}); }
    void UserOperation3(unsigned int id) override { Record("UserOperation3", {static_cast<int>(id)}); }
    void ScoreboardOperation0(int a) override { Record("ScoreboardOperation0", {a}); }
    void ScoreboardOperation1(int a) override { Record("ScoreboardOperation1", {a}); }
    void ScoreboardOperation2(int a, int b) override { Record("ScoreboardOperation2", {a, b}); }
    void ScoreboardOperation3(int a, int b) override { Record("ScoreboardOperation3", {a, b}); }
    void ScoreboardOperation4(int a, int b, int c, int d) override { Record("ScoreboardOperation4", {a, b, c, d}); }
    void ScoreboardOperation5(int a, int b) override { Record("ScoreboardOperation5", {a, b}); }
    void ScoreboardOperation6(int a) override { Record("ScoreboardOperation6", {a}); }
    void ScoreboardOperation7(int a) override { Record("ScoreboardOperation7", {a}); }
    void ScoreboardOperation8(int a, int b) override { Record("ScoreboardOperation8", {a, b}); }
    void ScoreboardOperation9(int a) override { Record("ScoreboardOperation9", {a}); }
    void ScoreboardOperation10(int a, int b) override { Record("ScoreboardOperation10", {a, b}); }
    void ScoreboardOperation11(int a, int b) override { Record("ScoreboardOperation11", {a, b}); }
    void ScoreboardOperation12() override { Record("ScoreboardOperation12", {}); }
    void ScoreboardOperation13(int a, int b, int c) override { Record("ScoreboardOperation13", {a, b, c}); }
    void ScoreboardOperation14(int a, int b, int c) override { Record("ScoreboardOperation14", {a, b, c}); }
    // Operation 35 answers operation35Answer; StartClient's answer is the net game's.
    unsigned int Operation35(int a) override
    {
        Record("Operation35", {a});
        return operation35Answer;
    }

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

    unsigned int operation35Answer = 0;

    std::vector<LobbyCall> calls;

private:
    void Record(const char* name, std::vector<int> args) { calls.push_back({name, std::move(args), {}}); }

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
