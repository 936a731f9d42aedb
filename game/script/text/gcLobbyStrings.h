#pragma once
// Text values that show what the online lobby knows: users, accounts, friends, mail, listed and hosted
// games, the local player's online name, scoreboards and their rows. Each Get asks the lobby afresh
// for one record and copies one of its texts, chosen by the code. Without a lobby (as on the console)
// the friend and mail values ask the console's message service instead and the others give nothing.

#include "core/objects/cBasePtr.h"
#include "game/script/text/gcIndexedStringFrame.h"

class gcLobbyUserStrings : public gcIndexedStringFrame<gcLobbyUserStrings>
{
    SNOW_TYPE(gcLobbyUserStrings)
public:
    static constexpr unsigned int kVersion = 1;

    explicit gcLobbyUserStrings(cBase* owner) : gcIndexedStringFrame(owner) {}
    gcLobbyUserStrings(const gcLobbyUserStrings&) = delete;
    gcLobbyUserStrings& operator=(const gcLobbyUserStrings&) = default;

    // gcStringValue: code 0 the name of user index (asked whatever the code).
    void Get(char16_t* buffer, int capacity) const override;
    using gcStringValue::Get;
};

class gcLobbyAccountStrings : public gcIndexedStringFrame<gcLobbyAccountStrings>
{
    SNOW_TYPE(gcLobbyAccountStrings)
public:
    static constexpr unsigned int kVersion = 2;
    enum Mode : int
    {
        kModeCurrent = 0,
        kModeIndexed = 1,
    };

    explicit gcLobbyAccountStrings(cBase* owner) : gcIndexedStringFrame(owner) {}
    gcLobbyAccountStrings(const gcLobbyAccountStrings&) = delete;
    gcLobbyAccountStrings& operator=(const gcLobbyAccountStrings&) = default;

    // The text-value frame: the mode, then the index (nested) and the code.
    bool ReadFields(cReadBlock& block, cMemPool* pool);

    // gcStringValue: code 0 the name of the current account (mode 0) or of account index (mode 1).
    void Get(char16_t* buffer, int capacity) const override;
    using gcStringValue::Get;

    int m_nMode = kModeIndexed;
};

class gcLobbyFriendStrings : public gcIndexedStringFrame<gcLobbyFriendStrings>
{
    SNOW_TYPE(gcLobbyFriendStrings)
public:
    static constexpr unsigned int kVersion = 1;

    explicit gcLobbyFriendStrings(cBase* owner) : gcIndexedStringFrame(owner) {}
    gcLobbyFriendStrings(const gcLobbyFriendStrings&) = delete;
    gcLobbyFriendStrings& operator=(const gcLobbyFriendStrings&) = default;

    // gcStringValue: code 0 the friend's first text, code 1 its second; without a lobby the message
    // service's friend name for every code.
    void Get(char16_t* buffer, int capacity) const override;
    using gcStringValue::Get;
};

class gcLobbyMailStrings : public gcIndexedStringFrame<gcLobbyMailStrings>
{
    SNOW_TYPE(gcLobbyMailStrings)
public:
    static constexpr unsigned int kVersion = 1;

    explicit gcLobbyMailStrings(cBase* owner) : gcIndexedStringFrame(owner) {}
    gcLobbyMailStrings(const gcLobbyMailStrings&) = delete;
    gcLobbyMailStrings& operator=(const gcLobbyMailStrings&) = default;

    // gcStringValue: code 0 the message service's label of the index evaluated again, code 1 the mail
    // record's text; without a lobby the message service's label for every code.
    void Get(char16_t* buffer, int capacity) const override;
    using gcStringValue::Get;
};

class gcLobbyGameStrings : public gcIndexedStringFrame<gcLobbyGameStrings, gcStringLValue>
{
    SNOW_TYPE(gcLobbyGameStrings)
public:
    static constexpr unsigned int kVersion = 3;
    enum Mode : int
    {
        kModeHosted = 0,
        kModeListed = 1,
        kModeHostedSettable = 2,
    };

    explicit gcLobbyGameStrings(cBase* owner) : gcIndexedStringFrame(owner) {}
    gcLobbyGameStrings(const gcLobbyGameStrings&) = delete;
    gcLobbyGameStrings& operator=(const gcLobbyGameStrings&) = default;

    // The text-value frame: the mode, then the index (nested) and the code.
    bool ReadFields(cReadBlock& block, cMemPool* pool);

    // gcStringValue: code 0 the game's name, code 1 its second text, of the hosted game's settings
    // (modes 0 and 2) or of listed game index (mode 1).
    void Get(char16_t* buffer, int capacity) const override;
    using gcStringValue::Get;
    // gcStringLValue: mode 2 only: the hosted game's settings with the name (code 0, 19 characters)
    // or the second text (code 1, 7 characters) replaced, stored back for every code.
    void Set(const char16_t* text) const override;
    using gcStringLValue::Set;

    int m_nMode = kModeListed;
};

class gcLobbyConfigStrings : public gcStringValueFrame<gcLobbyConfigStrings, gcStringLValue>
{
    SNOW_TYPE(gcLobbyConfigStrings)
public:
    static constexpr unsigned int kVersion = 1;
    // A name set is narrowed to at most 254 characters.
    static constexpr int kNameSize = 256;

    explicit gcLobbyConfigStrings(cBase* owner) : gcStringValueFrame(owner) {}
    gcLobbyConfigStrings(const gcLobbyConfigStrings&) = delete;
    gcLobbyConfigStrings& operator=(const gcLobbyConfigStrings&) = default;

    // The text-value frame: the code.
    bool ReadFields(cReadBlock& block, cMemPool* pool);

    // gcStringValue: code 0 the local player's online name (null reads as the empty text).
    void Get(char16_t* buffer, int capacity) const override;
    using gcStringValue::Get;
    // gcStringLValue: code 0 sets the online name.
    void Set(const char16_t* text) const override;
    using gcStringLValue::Set;

    int m_nCode = 0;
};

class gcLobbyScoreboardStrings : public gcStringValueFrame<gcLobbyScoreboardStrings>
{
    SNOW_TYPE(gcLobbyScoreboardStrings)
public:
    static constexpr unsigned int kVersion = 1;
    // The id text is parsed from at most 19 characters.
    static constexpr int kIdSize = 20;

    explicit gcLobbyScoreboardStrings(cBase* owner)
        : gcStringValueFrame(owner), m_scoreboard(this), m_row(this), m_pIdText(this)
    {
    }
    gcLobbyScoreboardStrings(const gcLobbyScoreboardStrings&) = delete;
    gcLobbyScoreboardStrings& operator=(const gcLobbyScoreboardStrings&) = default;

    // The text-value frame: the scoreboard and the row (nested), the code, the id text directly, the
    // id-from-text flag.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);

    // gcStringValue: code 0 the name of the row the row value gives, of the scoreboard whose id the
    // scoreboard value or the id text gives; a row outside the scoreboard's rows gives nothing.
    void Get(char16_t* buffer, int capacity) const override;
    using gcStringValue::Get;

    // The scoreboard's id: the scoreboard value, or with the flag the id text's leading number.
    int GetScoreboardId() const;

    gcDesiredValue m_scoreboard;
    gcDesiredValue m_row;
    int m_nCode = 0;
    int m_nIdFromText = 0;
    cBasePtrT<gcStringValue> m_pIdText;
};

class gcLobbyScoreboardRowStrings : public gcStringValueFrame<gcLobbyScoreboardRowStrings>
{
    SNOW_TYPE(gcLobbyScoreboardRowStrings)
public:
    static constexpr unsigned int kVersion = 1;

    explicit gcLobbyScoreboardRowStrings(cBase* owner) : gcStringValueFrame(owner), m_row(this) {}
    gcLobbyScoreboardRowStrings(const gcLobbyScoreboardRowStrings&) = delete;
    gcLobbyScoreboardRowStrings& operator=(const gcLobbyScoreboardRowStrings&) = default;

    // The text-value frame: the code, then the row (nested).
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);

    // gcStringValue: code 0 the name of row index 0 or more; a negative row asks nothing.
    void Get(char16_t* buffer, int capacity) const override;
    using gcStringValue::Get;

    gcDesiredValue m_row;
    int m_nCode = 0;
};
