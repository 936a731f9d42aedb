/*
 * Runs the script statements that act on the online lobby: session settings, friends, mail, users,
 * general lobby commands and scoreboards. Each Evaluate first asks nwNetwork for the lobby and
 * gives 0.0 without evaluating any operand when there is none. Otherwise it picks a lobby call by
 * the operation code from script data, and a code without a call of its own is ignored. Most
 * statements give 0.0 even after doing their work, so a script can't tell success from that value.
 * Joining a listed game also starts the network client.
 */
#include "game/script/network/gcLobbyActions.h"

#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/network/gcNetworkScript.h"
#include "net/gcNetGame.h"
#include "net/network/nwNetwork.h"
#include "net/services/nwLobby.h"

#include <iterator>

GC_DEFINE_GAME_TYPE(gcDoLobbyConfigureGame, 394)
GC_DEFINE_GAME_TYPE(gcDoLobbyFriendOp, 454)
GC_DEFINE_GAME_TYPE(gcDoLobbyMailOp, 499)
GC_DEFINE_GAME_TYPE(gcDoLobbyUserOp, 459)
GC_DEFINE_GAME_TYPE(gcDoLobbyOp, 385)
GC_DEFINE_GAME_TYPE(gcDoLobbyScoreboardOp, 291)

bool gcDoLobbyConfigureGame::ReadFields(cReadBlock& block, cMemPool*)
{
    // The code is the only field whose absence refuses the record.
    if (!block.Read(m_nCode)) {
        return false;
    }
    m_value.Read(block);
    return true;
}

void gcDoLobbyConfigureGame::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_value.VisitReferences(flags, this, visit, context, mode);
}

float gcDoLobbyConfigureGame::Evaluate() const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        return 0.0f;
    }
    nwLobbyGame game;
    // The current settings are fetched first because the whole structure is written back below;
    // starting from a blank one would reset every setting the code does not name.
    lobby->GetSessionSettings(game);
    switch (m_nCode) {
    case 0:
        game.m_nSetting2 = m_value.EvaluateToInt();
        break;
    case 1:
        game.m_nSetting1 = m_value.EvaluateToInt();
        break;
    case 3:
        // Flags compare the raw float with zero instead of truncating it, so 0.5 sets the flag
        // although it would become 0 as an integer.
        game.m_bFlag2 = gcExpressionFrame::Evaluate(m_value.Get()) != 0.0f;
        break;
    case 4:
        game.m_nMapIndex = m_value.EvaluateToInt();
        break;
    case 5:
        game.m_bFlag4 = gcExpressionFrame::Evaluate(m_value.Get()) != 0.0f;
        break;
    case 6:
        game.m_bFlag5 = gcExpressionFrame::Evaluate(m_value.Get()) != 0.0f;
        break;
    // A code without a case, such as 2, writes the settings back as they were fetched and still
    // gives 1.0.
    default:
        break;
    }
    lobby->SetSessionSettings(game);
    return 1.0f;
}

bool gcDoLobbyFriendOp::ReadFields(cReadBlock& block, cMemPool*)
{
    if (!block.Read(m_nOperation)) {
        return false;
    }
    m_index.Read(block);
    // The flag comes last in the record and is required: if it can't be read, the record is
    // refused, though the operation and index have already been stored.
    return block.Read(m_bFlag);
}

void gcDoLobbyFriendOp::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_index.VisitReferences(flags, this, visit, context, mode);
}

float gcDoLobbyFriendOp::Evaluate() const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        return 0.0f;
    }
    // Evaluated before the operation is checked, so the index expression runs even for a code that
    // does nothing.
    const int index = m_index.EvaluateToInt();
    using Operation = void (nwLobby::*)(int);
    // The position in the table is the operation code, so entries must keep their order. Slot 2 is
    // null because that operation also takes the flag and has a different signature; it is a
    // placeholder that keeps the later codes aligned.
    static constexpr Operation kOperations[] = {
        &nwLobby::FriendOperation0,  &nwLobby::FriendOperation1,  nullptr,
        &nwLobby::FriendOperation3,  &nwLobby::FriendOperation4,  &nwLobby::FriendOperation5,
        &nwLobby::FriendOperation6,  &nwLobby::FriendOperation7,  &nwLobby::FriendOperation8,
        &nwLobby::FriendOperation9,  &nwLobby::FriendOperation10, &nwLobby::FriendOperation11,
        &nwLobby::FriendOperation12, &nwLobby::FriendOperation13,
    };
    // Code 2 must be caught before the table is used, since its slot holds no function. The table
    // has 14 slots, so 13 is the last code called through it, while 14 and negative codes do
    // nothing.
    if (m_nOperation == 2) {
        lobby->FriendOperation2(index, m_bFlag);
    } else if (m_nOperation >= 0 && m_nOperation < static_cast<int>(std::size(kOperations))) {
        (lobby->*kOperations[m_nOperation])(index);
    }
    return 0.0f;
}

bool gcDoLobbyMailOp::ReadFields(cReadBlock& block, cMemPool*)
{
    // The order of the two reads is the order in the record; the second is not tried when the
    // first fails.
    if (!block.Read(m_nOperation) || !block.Read(m_nParameter)) {
        return false;
    }
    m_index.Read(block);
    return true;
}

void gcDoLobbyMailOp::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_index.VisitReferences(flags, this, visit, context, mode);
}

float gcDoLobbyMailOp::Evaluate() const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        return 0.0f;
    }
    nwLobbyMail mail;
    // The mail is looked up before the switch, so the index is evaluated and the lookup made
    // whatever the operation is. The operations work on this local structure, not on the index.
    lobby->GetMail(m_index.EvaluateToInt(), mail);
    switch (m_nOperation) {
    case 0:
        lobby->MailOperation0(mail);
        break;
    // One lobby call serves both codes, with the flag false for 1 and true for 2.
    case 1:
    case 2:
        lobby->MailOperation1(mail, m_nOperation == 2);
        break;
    case 3:
        lobby->MailOperation3(mail, m_nParameter);
        break;
    default:
        break;
    }
    return 0.0f;
}

bool gcDoLobbyUserOp::ReadFields(cReadBlock& block, cMemPool*)
{
    if (!block.Read(m_nOperation) || !block.Read(m_nParameter)) {
        return false;
    }
    m_index.Read(block);
    // The trailing flag is required here as well, unlike the index, whose read result is ignored.
    return block.Read(m_bFlag);
}

void gcDoLobbyUserOp::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_index.VisitReferences(flags, this, visit, context, mode);
}

float gcDoLobbyUserOp::Evaluate() const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        return 0.0f;
    }
    nwLobbyUser user;
    lobby->GetUser(m_index.EvaluateToInt(), user);
    // The index serves only to find the user; the operations address the user by id.
    const unsigned int id = user.m_nUserId;
    switch (m_nOperation) {
    case 0:
        lobby->UserOperation0(id, m_nParameter);
        break;
    case 1:
        lobby->UserOperation1(id, m_bFlag);
        break;
    case 2:
        lobby->UserOperation2(id);
        break;
    case 3:
        lobby->UserOperation3(id);
        break;
    default:
        break;
    }
    return 0.0f;
}

bool gcDoLobbyOp::ReadFields(cReadBlock& block, cMemPool*)
{
    if (!block.Read(m_nOperation)) {
        return false;
    }
    m_a.Read(block);
    m_b.Read(block);
    // A text whose own record is refused is no failure of this one.
    gcExpressionFrame::ReadSlot(block, m_pC);
    return true;
}

void gcDoLobbyOp::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_a.VisitReferences(flags, this, visit, context, mode);
    m_b.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcStringValue*>(m_pC), flags, this, visit, context, mode);
}

// Joins the game at index A, then starts the network client with the host address that the session
// settings hold after the join. The result is StartClient's alone.
bool gcDoLobbyOp::JoinListedGame(nwLobby* lobby) const
{
    const int index = m_a.EvaluateToInt();
    // Starts as an empty string, which is the name the client is started with when the statement
    // has no text.
    char name[kNameSize] = {};
    if (static_cast<const gcStringValue*>(m_pC) != nullptr) {
        gcNetworkScript::GetNarrowText(m_pC, name, kNameSize);
    }
    nwLobbyGame game;
    // The join must come before the settings are fetched, because StartClient takes the host
    // address and the connection route from them.
    lobby->JoinGame(index);
    lobby->GetSessionSettings(game);
    const bool started = gcNetGame::StartClient(game.m_bConnectThroughLobby, game.m_hostAddress, name);
    // Called after StartClient has returned, whatever its result was.
    lobby->OnClientStarted();
    return started;
}

float gcDoLobbyOp::Evaluate() const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        return 0.0f;
    }
    // Only codes 5 and 35 give a value of their own; the other codes fall out of the switch to
    // 0.0. Codes without a case, such as 4, 7, 8 and 34, do nothing.
    switch (m_nOperation) {
    case 0:
        lobby->Operation0();
        break;
    case 1:
        lobby->GoOffline();
        break;
    // Code 2 passes false and code 32 passes true to the same call.
    case 2:
    case 32:
        lobby->Operation2(m_nOperation == 32);
        break;
    case 3:
        lobby->Operation3();
        break;
    case 5:
        return JoinListedGame(lobby) ? 1.0f : 0.0f;
    case 6:
        lobby->LeaveSession();
        break;
    case 9:
        lobby->Operation9();
        break;
    case 10:
        lobby->Operation10();
        break;
    case 11: {
        // B is evaluated in its own statement so that it runs before A. C++ does not fix the order
        // in which call arguments are evaluated, and the order shows when the expressions have
        // side effects.
        const int b = m_b.EvaluateToInt();
        lobby->Operation11(m_a.EvaluateToInt(), b);
        break;
    }
    case 12:
        lobby->Operation12(m_a.EvaluateToInt());
        break;
    // Here the lower code passes true: 17 gives true and 18 gives false.
    case 17:
    case 18:
        lobby->Operation17(m_nOperation == 17);
        break;
    case 19:
        lobby->Operation19();
        break;
    case 20:
        lobby->Operation20(m_a.EvaluateToInt());
        break;
    case 21:
        lobby->Operation21();
        break;
    case 22:
        lobby->Operation22();
        break;
    case 23:
        lobby->Operation23(m_a.EvaluateToInt());
        break;
    case 24:
        lobby->Operation24(m_a.EvaluateToInt());
        break;
    case 25:
        lobby->Operation25();
        break;
    case 26:
        lobby->Operation26();
        break;
    case 27:
        lobby->Operation27();
        break;
    case 28:
        lobby->Operation28();
        break;
    case 29:
        lobby->Operation29();
        break;
    case 30:
        lobby->Operation30();
        break;
    case 31:
        lobby->Operation31();
        break;
    case 33:
        lobby->Operation33(m_a.EvaluateToInt());
        break;
    case 35:
        return static_cast<float>(lobby->Operation35(m_a.EvaluateToInt()));
    default:
        break;
    }
    return 0.0f;
}

bool gcDoLobbyScoreboardOp::ReadFields(cReadBlock& block, cMemPool*)
{
    // The operation and the key mode are both required; the operands after them can't refuse the
    // record.
    if (!block.Read(m_nOperation) || !block.Read(m_nKeyMode)) {
        return false;
    }
    m_a.Read(block);
    m_b.Read(block);
    // Texts whose own records are refused are no failure of this one.
    gcExpressionFrame::ReadSlot(block, m_pC);
    gcExpressionFrame::ReadSlot(block, m_pD);
    // Version 1 records stop after the two texts, so E and F then keep what they held before the
    // read.
    if (block.GetVersion() >= 2) {
        m_e.Read(block);
        m_f.Read(block);
    }
    return true;
}

void gcDoLobbyScoreboardOp::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_a.VisitReferences(flags, this, visit, context, mode);
    m_b.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcStringValue*>(m_pC), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcStringValue*>(m_pD), flags, this, visit, context, mode);
    m_e.VisitReferences(flags, this, visit, context, mode);
    m_f.VisitReferences(flags, this, visit, context, mode);
}

float gcDoLobbyScoreboardOp::Evaluate() const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        return 0.0f;
    }
    const int op = m_nOperation;
    // These two tests list the operations that take keys, and must agree with the arguments passed
    // in the switch: a code missing here would send key 0. Every operation with a second key also
    // has a first.
    const bool firstKey = (op >= 0 && op <= 4) || (op >= 9 && op <= 11) || op == 13 || op == 14;
    const bool secondKey = (op >= 2 && op <= 4) || op == 10 || op == 11;
    // Key mode 0 takes the keys from the numbers A and B, any other mode from the texts C and D.
    // Operation 3 in mode 1 uses the keys of C and D and never evaluates A or B; operation 0 in
    // mode 0 uses A alone and leaves second at 0.
    const int first = !firstKey ? 0 : m_nKeyMode == 0 ? m_a.EvaluateToInt() : gcNetworkScript::GetTextKey(m_pC);
    const int second = !secondKey ? 0 : m_nKeyMode == 0 ? m_b.EvaluateToInt() : gcNetworkScript::GetTextKey(m_pD);
    switch (op) {
    case 0:
        lobby->ScoreboardOperation0(first);
        break;
    case 1:
        lobby->ScoreboardOperation1(first);
        break;
    case 2:
        lobby->ScoreboardOperation2(first, second);
        break;
    case 3:
        lobby->ScoreboardOperation3(first, second);
        break;
    case 4: {
        // F is evaluated before E, although E comes earlier in the call; the separate statement
        // fixes that order.
        const int f = m_f.EvaluateToInt();
        lobby->ScoreboardOperation4(first, m_e.EvaluateToInt(), second, f);
        break;
    }
    case 5:
        lobby->ScoreboardOperation5(m_e.EvaluateToInt(), 0);
        break;
    case 6:
        lobby->ScoreboardOperation6(m_e.EvaluateToInt());
        break;
    case 7:
        lobby->ScoreboardOperation7(m_e.EvaluateToInt());
        break;
    case 8: {
        // F goes first here too, as in operation 4.
        const int f = m_f.EvaluateToInt();
        lobby->ScoreboardOperation8(m_e.EvaluateToInt(), f);
        break;
    }
    case 9:
        lobby->ScoreboardOperation9(first);
        break;
    case 10:
        lobby->ScoreboardOperation10(first, second);
        break;
    case 11:
        lobby->ScoreboardOperation11(first, second);
        break;
    case 12:
        lobby->ScoreboardOperation12();
        break;
    case 13:
    case 14: {
        // One call each: 13 does not go on to 14's.
        const int e = m_e.EvaluateToInt();
        // For 13 and 14 the order is the reverse of operations 4 and 8: E has already been
        // evaluated when F is.
        const int f = m_f.EvaluateToInt();
        if (op == 13) {
            lobby->ScoreboardOperation13(first, e, f);
        } else {
            lobby->ScoreboardOperation14(first, e, f);
        }
        break;
    }
    default:
        break;
    }
    return 0.0f;
}
