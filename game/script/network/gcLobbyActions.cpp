#include "game/script/network/gcLobbyActions.h"

#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "net/network/nwNetwork.h"
#include "net/services/nwLobby.h"

#include <iterator>

GC_DEFINE_GAME_TYPE(gcDoLobbyConfigureGame, 394)
GC_DEFINE_GAME_TYPE(gcDoLobbyFriendOp, 454)
GC_DEFINE_GAME_TYPE(gcDoLobbyMailOp, 499)
GC_DEFINE_GAME_TYPE(gcDoLobbyUserOp, 459)

bool gcDoLobbyConfigureGame::ReadFields(cReadBlock& block, cMemPool*)
{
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
    lobby->GetSessionSettings(game);
    switch (m_nCode) {
    case 0:
        game.m_nSetting2 = m_value.EvaluateToInt();
        break;
    case 1:
        game.m_nSetting1 = m_value.EvaluateToInt();
        break;
    case 3:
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
    const int index = m_index.EvaluateToInt();
    using Operation = void (nwLobby::*)(int);
    static constexpr Operation kOperations[] = {
        &nwLobby::FriendOperation0,  &nwLobby::FriendOperation1,  nullptr,
        &nwLobby::FriendOperation3,  &nwLobby::FriendOperation4,  &nwLobby::FriendOperation5,
        &nwLobby::FriendOperation6,  &nwLobby::FriendOperation7,  &nwLobby::FriendOperation8,
        &nwLobby::FriendOperation9,  &nwLobby::FriendOperation10, &nwLobby::FriendOperation11,
        &nwLobby::FriendOperation12, &nwLobby::FriendOperation13,
    };
    if (m_nOperation == 2) {
        lobby->FriendOperation2(index, m_bFlag);
    } else if (m_nOperation >= 0 && m_nOperation < static_cast<int>(std::size(kOperations))) {
        (lobby->*kOperations[m_nOperation])(index);
    }
    return 0.0f;
}

bool gcDoLobbyMailOp::ReadFields(cReadBlock& block, cMemPool*)
{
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
    lobby->GetMail(m_index.EvaluateToInt(), mail);
    switch (m_nOperation) {
    case 0:
        lobby->MailOperation0(mail);
        break;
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
