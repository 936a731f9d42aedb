#pragma once
// The statements that forward script requests to the online lobby: session and account commands, the
// hosted game's settings, friends, mail, other users and scoreboards. Without a lobby (as on the
// console) each does nothing, evaluates nothing and answers 0.0.

#include "core/objects/cBasePtr.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/selectors/gcDesiredValue.h"

class nwLobby;

class gcDoLobbyConfigureGame : public gcRecordFrame<gcDoLobbyConfigureGame, gcAction>
{
    SNOW_TYPE(gcDoLobbyConfigureGame)
public:
    static constexpr unsigned int kVersion = 2;
    explicit gcDoLobbyConfigureGame(cBase* owner) : gcRecordFrame(owner), m_value(this) {}
    gcDoLobbyConfigureGame(const gcDoLobbyConfigureGame&) = delete;
    gcDoLobbyConfigureGame& operator=(const gcDoLobbyConfigureGame&) = default;
    // The setting code, then the value (nested).
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // Changes the hosted game's setting the code names (codes 0, 1, 3 to 6) and stores the settings,
    // changed or not: 1.0.
    float Evaluate() const override;

    int m_nCode = 1;
    gcDesiredValue m_value;
};

class gcDoLobbyFriendOp : public gcRecordFrame<gcDoLobbyFriendOp, gcAction>
{
    SNOW_TYPE(gcDoLobbyFriendOp)
public:
    static constexpr unsigned int kVersion = 2;
    explicit gcDoLobbyFriendOp(cBase* owner) : gcRecordFrame(owner), m_index(this) {}
    gcDoLobbyFriendOp(const gcDoLobbyFriendOp&) = delete;
    gcDoLobbyFriendOp& operator=(const gcDoLobbyFriendOp&) = default;
    // The operation, the index (nested), then the flag byte.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // Friend operation 0 to 13 on the index (2 also with the flag): 0.0.
    float Evaluate() const override;

    int m_nOperation = 2;
    gcDesiredValue m_index;
    bool m_bFlag = false;
};

class gcDoLobbyMailOp : public gcRecordFrame<gcDoLobbyMailOp, gcAction>
{
    SNOW_TYPE(gcDoLobbyMailOp)
public:
    static constexpr unsigned int kVersion = 1;
    explicit gcDoLobbyMailOp(cBase* owner) : gcRecordFrame(owner), m_index(this) {}
    gcDoLobbyMailOp(const gcDoLobbyMailOp&) = delete;
    gcDoLobbyMailOp& operator=(const gcDoLobbyMailOp&) = default;
    // The operation, the parameter, then the index (nested).
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // Fetches mail index for every operation, then runs mail operation 0 to 3 on it: 0.0.
    float Evaluate() const override;

    int m_nOperation = 0;
    int m_nParameter = 4;
    gcDesiredValue m_index;
};

class gcDoLobbyUserOp : public gcRecordFrame<gcDoLobbyUserOp, gcAction>
{
    SNOW_TYPE(gcDoLobbyUserOp)
public:
    static constexpr unsigned int kVersion = 2;
    explicit gcDoLobbyUserOp(cBase* owner) : gcRecordFrame(owner), m_index(this) {}
    gcDoLobbyUserOp(const gcDoLobbyUserOp&) = delete;
    gcDoLobbyUserOp& operator=(const gcDoLobbyUserOp&) = default;
    // The operation, the parameter, the index (nested), then the flag byte.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // Fetches user index for every operation, then runs user operation 0 to 3 on its id: 0.0.
    float Evaluate() const override;

    int m_nOperation = 0;
    int m_nParameter = 0;
    gcDesiredValue m_index;
    bool m_bFlag = false;
};

class gcDoLobbyOp : public gcRecordFrame<gcDoLobbyOp, gcAction>
{
    SNOW_TYPE(gcDoLobbyOp)
public:
    static constexpr unsigned int kVersion = 5;
    // The connection name of a joined game keeps at most 7 characters.
    static constexpr int kNameSize = 8;

    explicit gcDoLobbyOp(cBase* owner) : gcRecordFrame(owner), m_a(this), m_b(this), m_pC(this) {}
    gcDoLobbyOp(const gcDoLobbyOp&) = delete;
    gcDoLobbyOp& operator=(const gcDoLobbyOp&) = default;
    // The operation, A and B (nested), then the text C directly.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // The lobby operation of the code; 0.0 but for 5 (1.0 when the client started on the joined game)
    // and 35 (the lobby's answer, unsigned).
    float Evaluate() const override;

    int m_nOperation = 1;
    gcDesiredValue m_a;
    gcDesiredValue m_b;
    cBasePtrT<gcStringValue> m_pC;

private:
    // Joins listed game A and starts the client on it, named by C.
    bool JoinListedGame(nwLobby* lobby) const;
};

class gcDoLobbyScoreboardOp : public gcRecordFrame<gcDoLobbyScoreboardOp, gcAction>
{
    SNOW_TYPE(gcDoLobbyScoreboardOp)
public:
    static constexpr unsigned int kVersion = 2;
    static constexpr unsigned int kLowestVersion = 1;

    explicit gcDoLobbyScoreboardOp(cBase* owner)
        : gcRecordFrame(owner), m_a(this), m_b(this), m_pC(this), m_pD(this), m_e(this), m_f(this)
    {
    }
    gcDoLobbyScoreboardOp(const gcDoLobbyScoreboardOp&) = delete;
    gcDoLobbyScoreboardOp& operator=(const gcDoLobbyScoreboardOp&) = default;
    // The operation, the key mode, A and B (nested), the texts C and D directly, and from version 2 E and
    // F (nested).
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // Scoreboard operation 0 to 14 on keys from A and B (key mode 0) or from the texts C and D, and the
    // integers E and F: 0.0.
    float Evaluate() const override;

    int m_nOperation = 0;
    int m_nKeyMode = 0;
    gcDesiredValue m_a;
    gcDesiredValue m_b;
    cBasePtrT<gcStringValue> m_pC;
    cBasePtrT<gcStringValue> m_pD;
    gcDesiredValue m_e;
    gcDesiredValue m_f;
};
