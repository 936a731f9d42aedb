#pragma once
// The records the lobby fills and reads: a listed or hosted game, a user, a friend, a mail, a scoreboard
// row and a scoreboard.

#include "net/transport/nwAddress.h"

#include <cstddef>
#include <cstring>

// A terminated copy of a record's text field: a lobby may leave a field unterminated, and nothing past
// the field is ever read.
template <std::size_t N> class nwLobbyText
{
public:
    explicit nwLobbyText(const char (&field)[N])
    {
        std::memcpy(m_text, field, N);
        m_text[N] = 0;
    }
    const char* Get() const { return m_text; }

private:
    char m_text[N + 1];
};

// A game on the lobby: one listed, or the session this machine hosts.
struct nwLobbyGame
{
    static constexpr int kNameSize = 20;
    static constexpr int kTextSize = 8;

    char m_name[kNameSize] = {};
    char m_text[kTextSize] = {};
    bool m_bConnectThroughLobby = false;
    bool m_bFlag2 = false;
    bool m_bFlag3 = false;
    int m_nNumber1 = 0;
    // Cleared by the caller before each fill.
    nwAddress m_hostAddress;
    unsigned int m_nNumber2 = 0;
    int m_nSetting1 = 0;
    int m_nSetting2 = 0;
    int m_nPlayerCount = 0;
    int m_nMapIndex = -1;
    bool m_bFlag4 = false;
    bool m_bFlag5 = false;
};

struct nwLobbyUser
{
    static constexpr int kNameSize = 20;

    unsigned int m_nUserId = 0;
    char m_name[kNameSize] = {};
};

struct nwLobbyFriend
{
    static constexpr int kNameSize = 20;
    static constexpr int kTextSize = 64;

    unsigned int m_nUserId = 0;
    char m_name[kNameSize] = {};
    char m_text[kTextSize] = {};
};

struct nwLobbyMail
{
    static constexpr int kNumLabels = 2;
    static constexpr int kLabelSize = 32;

    // Scripts test bits 0 to 6, 16 and 17.
    unsigned int m_nFlags = 0;
    char m_labels[kNumLabels][kLabelSize] = {};
};

struct nwLobbyRow
{
    static constexpr int kNameSize = 20;
    static constexpr int kNumValues = 64;

    int m_nValue1 = 0;
    int m_nValue2 = 0;
    char m_name[kNameSize] = {};
    int m_values[kNumValues] = {};
};

struct nwLobbyBoard
{
    static constexpr int kMaxColumns = nwLobbyRow::kNumValues;
    static constexpr int kMaxRows = 16;

    int m_nNumColumns = 0;
    unsigned int m_columnIds[kMaxColumns] = {};
    int m_nNumRows = 0;
    nwLobbyRow m_rows[kMaxRows];
};
