/*
 * Answers script questions about the online lobby as floats. ReadFields takes a value's codes and
 * nested operands from its record, VisitFields passes those operands to a visitor, and Compute
 * asks nwLobby afresh and converts the reply, keeping no result between calls. Apart from the
 * friend value, each Compute fetches the lobby first and leaves with 0.0 before evaluating an
 * operand. Games, mails, users and boards are filled into local records. The two scoreboard values
 * share the key and column lookups, so a change there reaches both.
 */
#include "game/script/network/gcLobbyValues.h"

#include "engine/platform/eWiiMessage.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/network/gcNetworkScript.h"
#include "net/network/nwNetwork.h"
#include "net/services/nwLobby.h"

GC_DEFINE_GAME_TYPE(gcValLobbyConnectionStatus, 386)
GC_DEFINE_GAME_TYPE(gcValLobbySessionStatus, 414)
GC_DEFINE_GAME_TYPE(gcValLobbyStatus, 496)
GC_DEFINE_GAME_TYPE(gcValLobbyInfo, 389)
GC_DEFINE_GAME_TYPE(gcValLobbyOptions, 484)
GC_DEFINE_GAME_TYPE(gcValLobbyGameInfo, 390)
GC_DEFINE_GAME_TYPE(gcValLobbyMailInfo, 500)
GC_DEFINE_GAME_TYPE(gcValLobbyUserInfo, 458)
GC_DEFINE_GAME_TYPE(gcValLobbyFriendInfo, 453)
GC_DEFINE_GAME_TYPE(gcValLobbyScoreboardInfo, 292)
GC_DEFINE_GAME_TYPE(gcValLobbyScoreboardRowInfo, 295)

namespace {

float YesNo(bool answer)
{
    return answer ? 1.0f : 0.0f;
}

// A float holds integers exactly only up to 16777216 in size; larger answers are rounded.
float Signed(int value)
{
    return static_cast<float>(value);
}

// Kept apart from Signed because the top bit matters: 0xFFFFFFFF becomes about 4294967296.0 here,
// but would be -1.0 as an int.
float Unsigned(unsigned int value)
{
    return static_cast<float>(value);
}

// Reads the two integers in record order and stops at the first that fails. Only they decide the
// result; the nested value is read last and cannot refuse the record.
bool ReadIntsAndValue(cReadBlock& block, int& first, int& second, gcDesiredValue& value)
{
    if (!block.Read(first) || !block.Read(second)) {
        return false;
    }
    value.Read(block);
    return true;
}

// The key of value (key mode 0) or of text (any other mode).
int GetKey(int keyMode, const gcDesiredValue& value, const gcStringValue* text)
{
    // Only the chosen source is evaluated; the other operand is left alone.
    return keyMode == 0 ? value.EvaluateToInt() : gcNetworkScript::GetTextKey(text);
}

// Value number column (its position among board's columns whose id is key) of row; 0.0 when no column
// of the board has the key. Only the board's own columns are searched.
float ColumnValue(const nwLobbyBoard& board, const nwLobbyRow& row, int key)
{
    // The count is held to 0 up to kMaxColumns because the loop uses it to index both the board's
    // ids and the row's values.
    const int columns = board.m_nNumColumns < 0                           ? 0
                        : board.m_nNumColumns > nwLobbyBoard::kMaxColumns ? nwLobbyBoard::kMaxColumns
                                                                          : board.m_nNumColumns;
    for (int i = 0; i < columns; ++i) {
        // The ids are unsigned, so a key of -1 is compared as 4294967295. The first match wins:
        // with ids 3, 7, 7 and key 7 the answer is the row's value 1.
        if (board.m_columnIds[i] == static_cast<unsigned int>(key)) {
            return Signed(row.m_values[i]);
        }
    }
    return 0.0f;
}

} // namespace

float gcValLobbyConnectionStatus::Compute() const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        return 0.0f;
    }
    const int status = lobby->GetConnectionStatus();
    // The widening goes one way: wanted 1 accepts statuses 1 and 3, while wanted 3 accepts only 3.
    return YesNo(m_nWanted == 1 ? (status == 1 || status == 3) : status == m_nWanted);
}

float gcValLobbySessionStatus::Compute() const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    return lobby != nullptr ? YesNo(lobby->GetSessionStatus() == m_nWanted) : 0.0f;
}

float gcValLobbyStatus::Compute() const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        return 0.0f;
    }
    // Only the query picked by the kind is called.
    switch (m_nKind) {
    case 0:
        return YesNo(lobby->StatusQuery0() == m_nWanted);
    case 1:
        return YesNo(lobby->StatusQuery1() == m_nWanted);
    case 2:
        return YesNo(lobby->StatusQuery2() == m_nWanted);
    case 3:
        return YesNo(lobby->StatusQuery3() == m_nWanted);
    default:
        return 0.0f;
    }
}

float gcValLobbyInfo::Compute() const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        return 0.0f;
    }
    switch (m_nCode) {
    case 0:
        return Signed(lobby->InfoQuery0());
    case 1:
        return Unsigned(lobby->InfoQuery1());
    case 2:
        return Signed(lobby->InfoQuery2());
    case 4:
        return Unsigned(lobby->InfoQuery4());
    case 5:
        return Unsigned(lobby->InfoQuery5());
    case 6:
        return Signed(lobby->InfoQuery6());
    case 7:
        return Unsigned(lobby->InfoQuery7());
    case 8:
        return Unsigned(lobby->InfoQuery8());
    case 9:
        return Unsigned(lobby->InfoQuery9());
    case 10:
        return Unsigned(lobby->InfoQuery10());
    case 11:
        return Unsigned(lobby->InfoQuery11());
    case 12:
        return Unsigned(lobby->InfoQuery12());
    case 13:
        // Returned as it comes, without the integer conversions the other codes go through.
        return lobby->InfoQuery13();
    case 14:
        return Unsigned(lobby->InfoQuery14());
    case 15:
        return Unsigned(lobby->InfoQuery15());
    case 17:
        return Unsigned(lobby->InfoQuery17());
    case 18:
        return Unsigned(lobby->InfoQuery18());
    default:
        return 0.0f;
    }
}

float gcValLobbyOptions::Compute() const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    // The option is checked here so that GetOption is called with 0 or 1 only.
    if (lobby == nullptr || (m_nOption != 0 && m_nOption != 1)) {
        return 0.0f;
    }
    return Unsigned(lobby->GetOption(m_nOption));
}

void gcValLobbyOptions::Set(float v)
{
    nwLobby* lobby = nwNetwork::GetLobby();
    // The same guard as in Compute: without a lobby, or with another option, the assignment is
    // dropped.
    if (lobby != nullptr && (m_nOption == 0 || m_nOption == 1)) {
        // Any non-zero number switches the option on, including 0.5 and -1.0.
        lobby->SetOption(m_nOption, v != 0.0f);
    }
}

bool gcValLobbyGameInfo::ReadFields(cReadBlock& block, cMemPool*)
{
    return ReadIntsAndValue(block, m_nSource, m_nQuery, m_index);
}

void gcValLobbyGameInfo::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_index.VisitReferences(flags, this, visit, context, mode);
}

float gcValLobbyGameInfo::Compute() const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        return 0.0f;
    }
    // A fresh record: its host address cleared.
    nwLobbyGame game;
    // These sources leave the index unevaluated; only a listed game needs it.
    if (m_nSource == 0 || m_nSource == 2) {
        lobby->GetSessionSettings(game);
    } else if (m_nSource == 1) {
        lobby->GetListedGame(m_index.EvaluateToInt(), game);
    } else {
        return 0.0f;
    }
    // The game is fetched before the query is looked at, so an unknown query such as 0 still costs
    // the fetch and then gives 0.0.
    switch (m_nQuery) {
    case 1:
        return Signed(game.m_nNumber1);
    case 2:
        return Unsigned(game.m_nNumber2);
    case 3:
        return Signed(game.m_nSetting1);
    case 4:
        return Signed(game.m_nSetting2);
    case 5:
        return Signed(game.m_nPlayerCount);
    case 6:
        return Signed(game.m_nMapIndex);
    case 7:
        return YesNo(game.m_bFlag2);
    case 8:
        return YesNo(game.m_bFlag3);
    default:
        return 0.0f;
    }
}

bool gcValLobbyMailInfo::ReadFields(cReadBlock& block, cMemPool*)
{
    if (!block.Read(m_nQuery)) {
        return false;
    }
    m_index.Read(block);
    return true;
}

void gcValLobbyMailInfo::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_index.VisitReferences(flags, this, visit, context, mode);
}

float gcValLobbyMailInfo::Compute() const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        return 0.0f;
    }
    // The count concerns no single mail, so it is answered before the index is evaluated or a mail
    // fetched.
    if (m_nQuery == 9) {
        return Signed(lobby->GetMailCount());
    }
    nwLobbyMail mail;
    lobby->GetMail(m_index.EvaluateToInt(), mail);
    // The query is itself the bit number: query 3 tests 1 << 3, which is 8. The range check also
    // keeps the shift count valid.
    if (m_nQuery >= 0 && m_nQuery <= 6) {
        return YesNo((mail.m_nFlags & (1u << m_nQuery)) != 0);
    }
    // Adding 9 skips the bits between the two groups: query 7 tests bit 16 (0x10000) and query 8
    // bit 17 (0x20000).
    if (m_nQuery == 7 || m_nQuery == 8) {
        return YesNo((mail.m_nFlags & (1u << (m_nQuery + 9))) != 0);
    }
    return 0.0f;
}

bool gcValLobbyUserInfo::ReadFields(cReadBlock& block, cMemPool*)
{
    return ReadIntsAndValue(block, m_nSource, m_nQuery, m_index);
}

void gcValLobbyUserInfo::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_index.VisitReferences(flags, this, visit, context, mode);
}

float gcValLobbyUserInfo::Compute() const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        return 0.0f;
    }
    // Evaluated before the source is checked, so the index expression runs even when the source is
    // then refused.
    const int index = m_index.EvaluateToInt();
    if (index < 0 || m_nSource != 0) {
        return 0.0f;
    }
    nwLobbyUser user;
    lobby->GetUser(index, user);
    // The index serves only to find the user; the queries below work on the id.
    const unsigned int id = user.m_nUserId;
    switch (m_nQuery) {
    case 0:
        return YesNo(lobby->UserQuery0(id) != 0);
    case 1:
        return YesNo(lobby->UserQuery1(id) != 0);
    case 2:
        return YesNo((lobby->GetUserFlags(id) & 0x200u) != 0);
    case 3:
        return YesNo((lobby->GetUserFlags(id) & 0x400u) != 0);
    case 4:
        return YesNo(lobby->UserQuery4(id) != 0);
    case 5:
        return YesNo(lobby->UserQuery5(id) != 0);
    case 6:
        return YesNo(lobby->UserQuery6(id) != 0);
    case 7:
        return YesNo(lobby->UserQuery7(id) != 0);
    case 8:
        return YesNo(lobby->UserQuery8(id) != 0);
    default:
        return 0.0f;
    }
}

bool gcValLobbyFriendInfo::ReadFields(cReadBlock& block, cMemPool*)
{
    // The two unused fields still have to be read, since the query lies between them in the
    // record.
    return ReadIntsAndValue(block, m_nUnused, m_nQuery, m_unused);
}

void gcValLobbyFriendInfo::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_unused.VisitReferences(flags, this, visit, context, mode);
}

float gcValLobbyFriendInfo::Compute() const
{
    // Goes straight to the platform calls without fetching the lobby, so these queries also answer
    // when there is none.
    switch (m_nQuery) {
    case 16:
        return Unsigned(static_cast<unsigned int>(WiiGetNumFriends()));
    case 17:
        return Signed(WiiGetErrorMsg());
    case 18:
        return Signed(WiiGetErrorCode());
    case 19:
        return Signed(WiiResetErrorCode());
    case 20:
        return Signed(WiiGetNWC24IsBusy());
    default:
        return 0.0f;
    }
}

bool gcValLobbyScoreboardInfo::ReadFields(cReadBlock& block, cMemPool*)
{
    if (!block.Read(m_nQuery) || !block.Read(m_nKeyMode)) {
        return false;
    }
    // These four reads follow the record, not the order in which the members are declared.
    // Swapping the row index and the argument would exchange their contents without any read
    // failing.
    m_boardKey.Read(block);
    m_rowIndex.Read(block);
    m_argument.Read(block);
    m_columnKey.Read(block);
    // A text whose own record is refused is no failure of this one.
    gcExpressionFrame::ReadSlot(block, m_pBoardKeyText);
    gcExpressionFrame::ReadSlot(block, m_pColumnKeyText);
    return true;
}

void gcValLobbyScoreboardInfo::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    // The visiting order differs from the reading order: here the argument comes before the row
    // index.
    m_boardKey.VisitReferences(flags, this, visit, context, mode);
    m_argument.VisitReferences(flags, this, visit, context, mode);
    m_rowIndex.VisitReferences(flags, this, visit, context, mode);
    m_columnKey.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcStringValue*>(m_pBoardKeyText), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcStringValue*>(m_pColumnKeyText), flags, this, visit, context, mode);
}

float gcValLobbyScoreboardInfo::Compute() const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        return 0.0f;
    }
    // Worked out for every query, even one that is refused further down.
    const int boardKey = GetKey(m_nKeyMode, m_boardKey, m_pBoardKeyText);
    // Handled ahead of the negative key check, so this query passes a negative key on to the
    // lobby. It also needs no board record.
    if (m_nQuery == 5) {
        return Signed(lobby->QueryScoreboard(boardKey, m_argument.EvaluateToInt()));
    }
    // A key text without digits gives key 0, not a negative one, so it passes this check and asks
    // for board 0.
    if (boardKey < 0) {
        return 0.0f;
    }
    nwLobbyBoard board;
    lobby->GetBoard(boardKey, board);
    // The counts are given as the board states them, not cut to the room in the record.
    if (m_nQuery == 0) {
        return Signed(board.m_nNumColumns);
    }
    if (m_nQuery == 1) {
        return Signed(board.m_nNumRows);
    }
    // Refuses unknown queries before the row index is evaluated.
    if (m_nQuery < 2 || m_nQuery > 4) {
        return 0.0f;
    }
    // Rows past the board's count (or its room) hold nothing.
    const int row = m_rowIndex.EvaluateToInt();
    // Takes the smaller of the count and the room, because the result bounds the index into
    // m_rows.
    const int rows = board.m_nNumRows < nwLobbyBoard::kMaxRows ? board.m_nNumRows : nwLobbyBoard::kMaxRows;
    if (m_nQuery == 4) {
        // The column key is evaluated before the row is checked, so its expression runs even for a
        // row outside the board.
        const int key = GetKey(m_nKeyMode, m_columnKey, m_pColumnKeyText);
        // The range test must come first in this expression, as it guards the access to m_rows.
        return gcExpressionFrame::InRange(row, rows) ? ColumnValue(board, board.m_rows[row], key) : 0.0f;
    }
    if (!gcExpressionFrame::InRange(row, rows)) {
        return 0.0f;
    }
    return Signed(m_nQuery == 2 ? board.m_rows[row].m_nValue1 : board.m_rows[row].m_nValue2);
}

bool gcValLobbyScoreboardRowInfo::ReadFields(cReadBlock& block, cMemPool*)
{
    // The two codes decide whether the record is accepted; the operands after them cannot refuse
    // it.
    if (!block.Read(m_nQuery) || !block.Read(m_nKeyMode)) {
        return false;
    }
    m_rowIndex.Read(block);
    m_columnKey.Read(block);
    gcExpressionFrame::ReadSlot(block, m_pColumnKeyText);
    return true;
}

void gcValLobbyScoreboardRowInfo::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    m_rowIndex.VisitReferences(flags, this, visit, context, mode);
    m_columnKey.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcStringValue*>(m_pColumnKeyText), flags, this, visit, context, mode);
}

float gcValLobbyScoreboardRowInfo::Compute() const
{
    nwLobby* lobby = nwNetwork::GetLobby();
    if (lobby == nullptr) {
        return 0.0f;
    }
    const int index = m_rowIndex.EvaluateToInt();
    // A negative index never reaches the lobby. There is no upper check here, as the row is
    // fetched singly and not indexed out of a board.
    if (index < 0) {
        return 0.0f;
    }
    nwLobbyRow row;
    lobby->GetBoardRow(index, row);
    switch (m_nQuery) {
    case 0:
        return Signed(row.m_nValue1);
    case 1:
        return Signed(row.m_nValue2);
    case 2: {
        // The row holds values without column ids, so the current board is fetched to supply them.
        // Queries 0 and 1 need neither the board nor the key.
        nwLobbyBoard board;
        lobby->GetCurrentBoard(board);
        return ColumnValue(board, row, GetKey(m_nKeyMode, m_columnKey, m_pColumnKeyText));
    }
    default:
        return 0.0f;
    }
}
