#pragma once
// The values that read the online lobby: its connection, session and status codes, its information
// queries and options, the hosted or a listed game's settings, users, mail and scoreboards; and the
// platform's friend and message service. Without a lobby (as on the console) each answers 0.0 and
// evaluates nothing.

#include "core/objects/cBasePtr.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/values/gcValueFrame.h"

class gcValLobbyConnectionStatus : public gcValueFrame<gcValLobbyConnectionStatus>
{
    SNOW_TYPE(gcValLobbyConnectionStatus)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcValLobbyConnectionStatus(cBase* owner) : gcValueFrame(owner) {}
    gcValLobbyConnectionStatus(const gcValLobbyConnectionStatus&) = delete;
    gcValLobbyConnectionStatus& operator=(const gcValLobbyConnectionStatus&) = default;
    bool ReadFields(cReadBlock& block, cMemPool*) { return block.Read(m_nWanted); }
    // 1.0 when the connection status is the wanted one; wanted 1 also takes status 3.
    float Compute() const;

    int m_nWanted = 1;
};

class gcValLobbySessionStatus : public gcValueFrame<gcValLobbySessionStatus>
{
    SNOW_TYPE(gcValLobbySessionStatus)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcValLobbySessionStatus(cBase* owner) : gcValueFrame(owner) {}
    gcValLobbySessionStatus(const gcValLobbySessionStatus&) = delete;
    gcValLobbySessionStatus& operator=(const gcValLobbySessionStatus&) = default;
    bool ReadFields(cReadBlock& block, cMemPool*) { return block.Read(m_nWanted); }
    // 1.0 when the session status is the wanted one.
    float Compute() const;

    int m_nWanted = 0;
};

class gcValLobbyStatus : public gcValueFrame<gcValLobbyStatus>
{
    SNOW_TYPE(gcValLobbyStatus)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcValLobbyStatus(cBase* owner) : gcValueFrame(owner) {}
    gcValLobbyStatus(const gcValLobbyStatus&) = delete;
    gcValLobbyStatus& operator=(const gcValLobbyStatus&) = default;
    // The kind, then the wanted status.
    bool ReadFields(cReadBlock& block, cMemPool*) { return block.Read(m_nKind) && block.Read(m_nWanted); }
    // 1.0 when status query 0 to 3 (by kind) answers the wanted status; another kind asks nothing.
    float Compute() const;

    int m_nKind = 0;
    int m_nWanted = 0;
};

class gcValLobbyInfo : public gcValueFrame<gcValLobbyInfo>
{
    SNOW_TYPE(gcValLobbyInfo)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcValLobbyInfo(cBase* owner) : gcValueFrame(owner) {}
    gcValLobbyInfo(const gcValLobbyInfo&) = delete;
    gcValLobbyInfo& operator=(const gcValLobbyInfo&) = default;
    bool ReadFields(cReadBlock& block, cMemPool*) { return block.Read(m_nCode); }
    // Info query 0 to 18 by code (3 and 16 are none), signed or unsigned as each answers.
    float Compute() const;

    int m_nCode = 0;
};

class gcValLobbyOptions : public gcValueFrame<gcValLobbyOptions, gcLValue>
{
    SNOW_TYPE(gcValLobbyOptions)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcValLobbyOptions(cBase* owner) : gcValueFrame(owner) {}
    gcValLobbyOptions(const gcValLobbyOptions&) = delete;
    gcValLobbyOptions& operator=(const gcValLobbyOptions&) = default;
    bool ReadFields(cReadBlock& block, cMemPool*) { return block.Read(m_nOption); }
    // Option 0 or 1 (unsigned); another option 0.0.
    float Compute() const;
    // gcLValue: option 0 or 1 set on when v is not 0.0.
    void Set(float v) override;

    int m_nOption = 0;
};

class gcValLobbyGameInfo : public gcValueFrame<gcValLobbyGameInfo>
{
    SNOW_TYPE(gcValLobbyGameInfo)
public:
    static constexpr unsigned int kVersion = 2;
    explicit gcValLobbyGameInfo(cBase* owner) : gcValueFrame(owner), m_index(this) {}
    gcValLobbyGameInfo(const gcValLobbyGameInfo&) = delete;
    gcValLobbyGameInfo& operator=(const gcValLobbyGameInfo&) = default;
    // The source, the query, then the index (nested).
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // A setting of the hosted game (sources 0 and 2) or of listed game index (source 1), by query.
    float Compute() const;

    int m_nSource = 0;
    int m_nQuery = 5;
    gcDesiredValue m_index;
};

class gcValLobbyMailInfo : public gcValueFrame<gcValLobbyMailInfo>
{
    SNOW_TYPE(gcValLobbyMailInfo)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcValLobbyMailInfo(cBase* owner) : gcValueFrame(owner), m_index(this) {}
    gcValLobbyMailInfo(const gcValLobbyMailInfo&) = delete;
    gcValLobbyMailInfo& operator=(const gcValLobbyMailInfo&) = default;
    // The query, then the index (nested).
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // Query 9 the mail count; 0 to 6 bits 0 to 6 of mail index's flags, 7 and 8 bits 16 and 17.
    float Compute() const;

    int m_nQuery = 0;
    gcDesiredValue m_index;
};

class gcValLobbyUserInfo : public gcValueFrame<gcValLobbyUserInfo>
{
    SNOW_TYPE(gcValLobbyUserInfo)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcValLobbyUserInfo(cBase* owner) : gcValueFrame(owner), m_index(this) {}
    gcValLobbyUserInfo(const gcValLobbyUserInfo&) = delete;
    gcValLobbyUserInfo& operator=(const gcValLobbyUserInfo&) = default;
    // The source, the query, then the index (nested).
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // A yes/no user query on the id of user index (0 or more, source 0 only); 2 and 3 test bits 0x200 and
    // 0x400 of the user's flags.
    float Compute() const;

    int m_nSource = 0;
    int m_nQuery = 0;
    gcDesiredValue m_index;
};

class gcValLobbyFriendInfo : public gcValueFrame<gcValLobbyFriendInfo>
{
    SNOW_TYPE(gcValLobbyFriendInfo)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcValLobbyFriendInfo(cBase* owner) : gcValueFrame(owner), m_unused(this) {}
    gcValLobbyFriendInfo(const gcValLobbyFriendInfo&) = delete;
    gcValLobbyFriendInfo& operator=(const gcValLobbyFriendInfo&) = default;
    // The unread integer, the query, then the unread value (nested).
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // Queries 16 to 20 of the platform's message service; others 0.0. Needs no lobby.
    float Compute() const;

    int m_nUnused = 0;
    int m_nQuery = 0;
    // Read, copied and visited; nothing evaluates it.
    gcDesiredValue m_unused;
};

class gcValLobbyScoreboardInfo : public gcValueFrame<gcValLobbyScoreboardInfo>
{
    SNOW_TYPE(gcValLobbyScoreboardInfo)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcValLobbyScoreboardInfo(cBase* owner)
        : gcValueFrame(owner), m_boardKey(this), m_argument(this), m_rowIndex(this), m_columnKey(this),
          m_pBoardKeyText(this), m_pColumnKeyText(this)
    {
    }
    gcValLobbyScoreboardInfo(const gcValLobbyScoreboardInfo&) = delete;
    gcValLobbyScoreboardInfo& operator=(const gcValLobbyScoreboardInfo&) = default;
    // The query, the key mode, then (nested) the board key, the row index, the argument and the column
    // key; then the two key texts directly. The record keeps the row index before the argument.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // Query 5 the board's query answer; 0 and 1 the column and row counts of the board, 2 and 3 a row's
    // two values, 4 a row's value under the column key. A row or column outside the board gives 0.0.
    float Compute() const;

    int m_nQuery = 0;
    // 0 takes keys from the values, any other mode from the texts.
    int m_nKeyMode = 0;
    gcDesiredValue m_boardKey;
    gcDesiredValue m_argument;
    gcDesiredValue m_rowIndex;
    gcDesiredValue m_columnKey;
    cBasePtrT<gcStringValue> m_pBoardKeyText;
    cBasePtrT<gcStringValue> m_pColumnKeyText;
};

class gcValLobbyScoreboardRowInfo : public gcValueFrame<gcValLobbyScoreboardRowInfo>
{
    SNOW_TYPE(gcValLobbyScoreboardRowInfo)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcValLobbyScoreboardRowInfo(cBase* owner)
        : gcValueFrame(owner), m_rowIndex(this), m_columnKey(this), m_pColumnKeyText(this)
    {
    }
    gcValLobbyScoreboardRowInfo(const gcValLobbyScoreboardRowInfo&) = delete;
    gcValLobbyScoreboardRowInfo& operator=(const gcValLobbyScoreboardRowInfo&) = default;
    // The query, the key mode, then (nested) the row index and the column key; then the column key text.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // Query 0 and 1 the row's two values, 2 its value under the column key of the current board (0.0 when
    // no column of that board has the key).
    float Compute() const;

    int m_nQuery = 0;
    int m_nKeyMode = 0;
    gcDesiredValue m_rowIndex;
    gcDesiredValue m_columnKey;
    cBasePtrT<gcStringValue> m_pColumnKeyText;
};
