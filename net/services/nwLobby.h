#pragma once
// The online lobby: accounts, sessions, game listings, friends, mail, scoreboards and users. This console
// has none (nwNetwork::GetLobby answers null); every operation here does nothing and answers 0, so a lobby
// overrides only what it offers. The numbered operations are the ones the lobby scripts pick by code.

#include "core/system/cTimeValue.h"
#include "net/services/nwLobbyRecords.h"
#include "net/socket/nwHandle.h"

class nwLobby
{
public:
    virtual ~nwLobby() = default;

    // Every frame, from the network update.
    virtual void Update(cTimeValue) {}
    // The local user's name (a player's name takes at most 19 characters of it), and setting it.
    virtual const char* GetUserName() { return ""; }
    virtual void SetUserName(const char*) {}
    // Leaving the online service: the game mode became none.
    virtual void GoOffline() {}
    // Connections the lobby opens and closes: the connection's connect answers what OpenConnection does.
    virtual bool OpenConnection(nwConnectionHandle) { return false; }
    virtual void CloseConnection(nwConnectionHandle) {}
    virtual int GetConnectionStatus() { return 0; }
    virtual int GetSessionStatus() { return 0; }
    // Non-zero raises the game's lobby notification event.
    virtual int HasNotification() { return 0; }
    virtual void JoinGame(int) {}
    virtual void OnClientStarted() {}
    virtual void LeaveSession() {}
    virtual void GetListedGame(int, nwLobbyGame&) {}
    virtual void GetSessionSettings(nwLobbyGame&) {}
    virtual void SetSessionSettings(const nwLobbyGame&) {}
    virtual void GetUser(int, nwLobbyUser&) {}
    virtual void GetAccount(int, nwLobbyUser&) {}
    virtual void GetCurrentAccount(nwLobbyUser&) {}
    virtual void GetFriend(int, nwLobbyFriend&) {}
    virtual int GetMailCount() { return 0; }
    virtual void GetMail(int, nwLobbyMail&) {}
    virtual void GetBoard(int, nwLobbyBoard&) {}
    virtual void GetCurrentBoard(nwLobbyBoard&) {}
    virtual void GetBoardRow(int, nwLobbyRow&) {}
    virtual unsigned int GetOption(int) { return 0; }
    virtual void SetOption(int, bool) {}

    // Lobby operations by code; A and B are integer arguments.
    virtual void Operation0() {}
    virtual void Operation2(bool) {}
    virtual void Operation3() {}
    virtual void Operation9() {}
    virtual void Operation10() {}
    virtual void Operation11(int, int) {}
    virtual void Operation12(int) {}
    virtual void Operation17(bool) {}
    virtual void Operation19() {}
    virtual void Operation20(int) {}
    virtual void Operation21() {}
    virtual void Operation22() {}
    virtual void Operation23(int) {}
    virtual void Operation24(int) {}
    virtual void Operation25() {}
    virtual void Operation26() {}
    virtual void Operation27() {}
    virtual void Operation28() {}
    virtual void Operation29() {}
    virtual void Operation30() {}
    virtual void Operation31() {}
    virtual void Operation33(int) {}
    virtual unsigned int Operation35(int) { return 0; }

    // Friend operations 0 to 13 with a friend index; operation 2 also takes a flag.
    virtual void FriendOperation0(int) {}
    virtual void FriendOperation1(int) {}
    virtual void FriendOperation2(int, bool) {}
    virtual void FriendOperation3(int) {}
    virtual void FriendOperation4(int) {}
    virtual void FriendOperation5(int) {}
    virtual void FriendOperation6(int) {}
    virtual void FriendOperation7(int) {}
    virtual void FriendOperation8(int) {}
    virtual void FriendOperation9(int) {}
    virtual void FriendOperation10(int) {}
    virtual void FriendOperation11(int) {}
    virtual void FriendOperation12(int) {}
    virtual void FriendOperation13(int) {}

    // Mail operations on a fetched mail.
    virtual void MailOperation0(const nwLobbyMail&) {}
    virtual void MailOperation1(const nwLobbyMail&, bool) {}
    virtual void MailOperation3(const nwLobbyMail&, int) {}

    // User operations on a user id.
    virtual void UserOperation0(unsigned int, int) {}
    virtual void UserOperation1(unsigned int, bool) {}
    virtual void UserOperation2(unsigned int) {}
    virtual void UserOperation3(unsigned int) {}

    // Scoreboard operations on board keys and integer arguments.
    virtual void ScoreboardOperation0(int) {}
    virtual void ScoreboardOperation1(int) {}
    virtual void ScoreboardOperation2(int, int) {}
    virtual void ScoreboardOperation3(int, int) {}
    virtual void ScoreboardOperation4(int, int, int, int) {}
    virtual void ScoreboardOperation5(int, int) {}
    virtual void ScoreboardOperation6(int) {}
    virtual void ScoreboardOperation7(int) {}
    virtual void ScoreboardOperation8(int, int) {}
    virtual void ScoreboardOperation9(int) {}
    virtual void ScoreboardOperation10(int, int) {}
    virtual void ScoreboardOperation11(int, int) {}
    virtual void ScoreboardOperation12() {}
    virtual void ScoreboardOperation13(int, int, int) {}
    virtual void ScoreboardOperation14(int, int, int) {}
    // A board's query answer for a board key and an argument.
    virtual int QueryScoreboard(int, int) { return 0; }

    // Info queries by code (3 and 16 are none); query 13 answers a float of its own.
    virtual int InfoQuery0() { return 0; }
    virtual unsigned int InfoQuery1() { return 0; }
    virtual int InfoQuery2() { return 0; }
    virtual unsigned int InfoQuery4() { return 0; }
    virtual unsigned int InfoQuery5() { return 0; }
    virtual int InfoQuery6() { return 0; }
    virtual unsigned int InfoQuery7() { return 0; }
    virtual unsigned int InfoQuery8() { return 0; }
    virtual unsigned int InfoQuery9() { return 0; }
    virtual unsigned int InfoQuery10() { return 0; }
    virtual unsigned int InfoQuery11() { return 0; }
    virtual unsigned int InfoQuery12() { return 0; }
    virtual float InfoQuery13() { return 0.0f; }
    virtual unsigned int InfoQuery14() { return 0; }
    virtual unsigned int InfoQuery15() { return 0; }
    virtual unsigned int InfoQuery17() { return 0; }
    virtual unsigned int InfoQuery18() { return 0; }

    // Status queries 0 to 3.
    virtual int StatusQuery0() { return 0; }
    virtual int StatusQuery1() { return 0; }
    virtual int StatusQuery2() { return 0; }
    virtual int StatusQuery3() { return 0; }

    // User queries on a user id, and the user flags word.
    virtual int UserQuery0(unsigned int) { return 0; }
    virtual int UserQuery1(unsigned int) { return 0; }
    virtual int UserQuery4(unsigned int) { return 0; }
    virtual int UserQuery5(unsigned int) { return 0; }
    virtual int UserQuery6(unsigned int) { return 0; }
    virtual int UserQuery7(unsigned int) { return 0; }
    virtual int UserQuery8(unsigned int) { return 0; }
    virtual unsigned int GetUserFlags(unsigned int) { return 0; }

    // The voice status message's talker operations.
    virtual void SetTalkerState(int, bool) {}
    virtual void SetTalkerVoiceFlags(int, bool, bool) {}

protected:
    nwLobby() = default;
};
