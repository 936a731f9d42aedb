/*
 * Turns lobby records into script texts. A Get evaluates its index expressions, has the lobby fill
 * a local record and copies the field its code selects; most ways out before that copy leave the
 * caller's buffer untouched. The two settable values go the other way, narrowing a script text and
 * handing it to the lobby. ReadFields must take the fields in the order they are stored, and
 * VisitFields passes on the nested values that can hold references.
 */
#include "game/script/text/gcLobbyStrings.h"

#include "core/text/cStringUtil.h"
#include "engine/platform/eWiiMessage.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcByteText.h"
#include "game/script/core/gcExpressionFrame.h"
#include "net/network/nwNetwork.h"
#include "net/services/nwLobby.h"

GC_DEFINE_GAME_TYPE(gcLobbyUserStrings, 396)
GC_DEFINE_GAME_TYPE(gcLobbyAccountStrings, 255)
GC_DEFINE_GAME_TYPE(gcLobbyFriendStrings, 452)
GC_DEFINE_GAME_TYPE(gcLobbyMailStrings, 503)
GC_DEFINE_GAME_TYPE(gcLobbyGameStrings, 388)
GC_DEFINE_GAME_TYPE(gcLobbyConfigStrings, 370)
GC_DEFINE_GAME_TYPE(gcLobbyScoreboardStrings, 293)
GC_DEFINE_GAME_TYPE(gcLobbyScoreboardRowStrings, 296)

namespace {

// A record's text into the caller's buffer, read only within its field.
template <std::size_t N> void CopyText(char16_t* buffer, int capacity, const char (&field)[N])
{
    // N is deduced from the array, so a plain pointer does not compile here and the field's size
    // cannot be given wrongly.
    gcCopyByteText(buffer, nwLobbyText<N>(field).Get(), capacity);
}

} // namespace

void gcLobbyUserStrings::Get(char16_t* buffer, int capacity) const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        return;
    }
    nwLobbyUser user;
    // The index is evaluated and the lobby asked before the code is looked at, so another code
    // still runs the expression but writes nothing.
    lobby->GetUser(m_index.EvaluateToInt(), user);
    if (m_nCode == 0) {
        CopyText(buffer, capacity, user.m_name);
    }
}

bool gcLobbyAccountStrings::ReadFields(cReadBlock& block, cMemPool* pool)
{
    // The mode is stored ahead of the fields the frame reads; if it cannot be read, the index and
    // code are not tried. The qualified call reaches the frame's reader instead of this one.
    return block.Read(m_nMode) && gcIndexedStringFrame::ReadFields(block, pool);
}

void gcLobbyAccountStrings::Get(char16_t* buffer, int capacity) const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        return;
    }
    nwLobbyUser account;
    if (m_nMode == kModeCurrent) {
        // The index expression is not evaluated in this mode.
        lobby->GetCurrentAccount(account);
    } else if (m_nMode == kModeIndexed) {
        lobby->GetAccount(m_index.EvaluateToInt(), account);
    } else {
        return;
    }
    if (m_nCode == 0) {
        CopyText(buffer, capacity, account.m_name);
    }
}

void gcLobbyFriendStrings::Get(char16_t* buffer, int capacity) const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        // The message service writes wide characters straight into the caller's buffer, so no
        // narrow record is involved and the code plays no part.
        WiiGetFriendName(m_index.EvaluateToInt(), buffer, capacity);
        return;
    }
    nwLobbyFriend person;
    lobby->GetFriend(m_index.EvaluateToInt(), person);
    if (m_nCode == 0) {
        CopyText(buffer, capacity, person.m_name);
    } else if (m_nCode == 1) {
        CopyText(buffer, capacity, person.m_text);
    }
}

void gcLobbyMailStrings::Get(char16_t* buffer, int capacity) const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        WiiGetMailLabel(m_index.EvaluateToInt(), buffer, capacity);
        return;
    }
    nwLobbyMail mail;
    // For code 0 this record goes unused and the index expression runs a second time below, so an
    // expression with side effects has them twice.
    lobby->GetMail(m_index.EvaluateToInt(), mail);
    if (m_nCode == 0) {
        // The label comes from the message service, for the index as it is now.
        WiiGetMailLabel(m_index.EvaluateToInt(), buffer, capacity);
    } else if (m_nCode == 1) {
        CopyText(buffer, capacity, mail.m_labels[0]);
    }
}

bool gcLobbyGameStrings::ReadFields(cReadBlock& block, cMemPool* pool)
{
    return block.Read(m_nMode) && gcIndexedStringFrame::ReadFields(block, pool);
}

void gcLobbyGameStrings::Get(char16_t* buffer, int capacity) const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        return;
    }
    nwLobbyGame game;
    // Both hosted modes read alike and ignore the index; they differ only in Set, which refuses
    // kModeHosted.
    if (m_nMode == kModeHosted || m_nMode == kModeHostedSettable) {
        lobby->GetSessionSettings(game);
    } else if (m_nMode == kModeListed) {
        lobby->GetListedGame(m_index.EvaluateToInt(), game);
    } else {
        return;
    }
    if (m_nCode == 0) {
        CopyText(buffer, capacity, game.m_name);
    } else if (m_nCode == 1) {
        CopyText(buffer, capacity, game.m_text);
    }
}

void gcLobbyGameStrings::Set(const char16_t* text) const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr || m_nMode != kModeHostedSettable) {
        return;
    }
    nwLobbyGame game;
    // The settings are fetched first because they are stored back whole: starting from an empty
    // record would wipe the fields that this call does not replace.
    lobby->GetSessionSettings(game);
    if (m_nCode == 0) {
        cStrCopy(game.m_name, text, nwLobbyGame::kNameSize);
    } else if (m_nCode == 1) {
        cStrCopy(game.m_text, text, nwLobbyGame::kTextSize);
    }
    lobby->SetSessionSettings(game);
}

bool gcLobbyConfigStrings::ReadFields(cReadBlock& block, cMemPool*)
{
    return block.Read(m_nCode);
}

void gcLobbyConfigStrings::Get(char16_t* buffer, int capacity) const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    // The code is checked before the lobby is asked, unlike in the values that fetch a record
    // first.
    if (lobby == nullptr || m_nCode != 0) {
        return;
    }
    gcCopyByteText(buffer, lobby->GetUserName(), capacity);
}

void gcLobbyConfigStrings::Set(const char16_t* text) const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        return;
    }
    char name[kNameSize];
    // The narrowing happens for every code, but only code 0 hands the result on. An empty text is
    // passed on as an empty name.
    cStrCopy(name, text, kNameSize - 1);
    if (m_nCode == 0) {
        lobby->SetUserName(name);
    }
}

bool gcLobbyScoreboardStrings::ReadFields(cReadBlock& block, cMemPool*)
{
    // Only the reads of the code and the flag decide whether this record counts as read; the
    // nested values do not report back here.
    m_scoreboard.Read(block);
    m_row.Read(block);
    if (!block.Read(m_nCode)) {
        return false;
    }
    // An id text whose own record is refused is no failure of this one.
    gcExpressionFrame::ReadSlot(block, m_pIdText);
    return block.Read(m_nIdFromText);
}

void gcLobbyScoreboardStrings::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    // The code and the flag are plain numbers and hold no references, so they are not visited. A
    // nested value added to this class must be added here too.
    m_scoreboard.VisitReferences(flags, this, visit, context, mode);
    m_row.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcStringValue*>(m_pIdText), flags, this, visit, context, mode);
}

int gcLobbyScoreboardStrings::GetScoreboardId() const
{
    // Any flag other than 0 selects the id text, and the scoreboard value is then not evaluated.
    if (m_nIdFromText == 0) {
        return m_scoreboard.EvaluateToInt();
    }
    const gcStringValue* idText = m_pIdText;
    if (idText == nullptr) {
        // A missing id text gives id 0, and Get still asks the lobby for that scoreboard.
        return 0;
    }
    // Cleared first because a text value may write nothing at all; the number is then parsed from
    // an empty text and not from leftover stack contents.
    char16_t text[kIdSize] = {};
    idText->Get(text, kIdSize);
    // Ends the text within the array whatever the text value wrote, so the parse cannot run past
    // it. A text "1207 x" gives 1207.
    text[kIdSize - 1] = 0;
    return cAtoI(text);
}

void gcLobbyScoreboardStrings::Get(char16_t* buffer, int capacity) const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        return;
    }
    nwLobbyBoard board;
    lobby->GetBoard(GetScoreboardId(), board);
    if (m_nCode != 0) {
        return;
    }
    // The row is not checked by the lobby: one outside the record's rows gives nothing.
    const int row = m_row.EvaluateToInt();
    // The record's own row count is capped by the size of its array, since the count comes from
    // the lobby. With 3 rows, rows 0 to 2 pass and -1 or 3 do not.
    const int rows = board.m_nNumRows < nwLobbyBoard::kMaxRows ? board.m_nNumRows : nwLobbyBoard::kMaxRows;
    if (gcExpressionFrame::InRange(row, rows)) {
        CopyText(buffer, capacity, board.m_rows[row].m_name);
    }
}

bool gcLobbyScoreboardRowStrings::ReadFields(cReadBlock& block, cMemPool*)
{
    // Here the code comes before the nested row, the reverse of the scoreboard value's order.
    if (!block.Read(m_nCode)) {
        return false;
    }
    m_row.Read(block);
    return true;
}

void gcLobbyScoreboardRowStrings::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_row.VisitReferences(flags, this, visit, context, mode);
}

void gcLobbyScoreboardRowStrings::Get(char16_t* buffer, int capacity) const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        return;
    }
    const int index = m_row.EvaluateToInt();
    // Checked before the query, so a negative row never reaches the lobby. How far rows go upwards
    // is left to GetBoardRow.
    if (index < 0) {
        return;
    }
    nwLobbyRow row;
    lobby->GetBoardRow(index, row);
    if (m_nCode == 0) {
        CopyText(buffer, capacity, row.m_name);
    }
}
