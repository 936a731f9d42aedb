#pragma once
// The statements that bind the game's eight players to controller channels and local join slots, to the
// entities they control and to the viewports they see through, and the player warp, which does nothing.

#include "game/script/core/gcAction.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredValue.h"

// Controller channels, local join slots and join parameters by operation; A and B are its arguments.
class gcDoPlayerAssignController : public gcRecordFrame<gcDoPlayerAssignController, gcAction>
{
    SNOW_TYPE(gcDoPlayerAssignController)
public:
    static constexpr unsigned int kVersion = 5;

    enum eOp : int
    {
        kProbeAndSetDefault = 0,
        kBindLocal = 1,
        kReleaseAll = 2,
        kSetJoinParam = 3,
        kReleaseAllButFirst = 4,
        kAssign = 5,
        kProbe = 6,
        kFindPlayer = 7,
    };

    // Operation 0, both arguments empty.
    explicit gcDoPlayerAssignController(cBase* owner) : gcRecordFrame(owner), m_A(this), m_B(this) {}
    gcDoPlayerAssignController(const gcDoPlayerAssignController&) = delete;
    // The flag bits, the operation and deep copies of the arguments.
    gcDoPlayerAssignController& operator=(const gcDoPlayerAssignController&) = default;

    // The record frame: the operation, then A and B in nested blocks. The arguments are not visited.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // gcExpression: the operation's result (a channel, slot or player for 0, 1, 6 and 7; else 1.0).
    float Evaluate() const override;

    int m_nOp = kProbeAndSetDefault;
    gcDesiredValue m_A;
    gcDesiredValue m_B;
};

// Sets the entity a player controls; refused on a network client.
class gcDoPlayerSetEntity : public gcRecordFrame<gcDoPlayerSetEntity, gcAction>
{
    SNOW_TYPE(gcDoPlayerSetEntity)
public:
    static constexpr unsigned int kVersion = 2;

    // Player empty; the entity selector naming the event's initiator.
    explicit gcDoPlayerSetEntity(cBase* owner) : gcRecordFrame(owner), m_player(this), m_entity(this) {}
    gcDoPlayerSetEntity(const gcDoPlayerSetEntity&) = delete;
    gcDoPlayerSetEntity& operator=(const gcDoPlayerSetEntity&) = default;

    // The record frame: the player value in a nested block, then the entity selector's record.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: the player value, then the entity selector.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 0.0 on a client or for a player outside 0 to 7; else the player takes the selected
    // entity (none when nothing is selected) and 1.0.
    float Evaluate() const override;

    gcDesiredValue m_player;
    gcDesiredEntity m_entity;
};

// Sets the viewport a player sees through. Always 0.0.
class gcDoPlayerSetViewport : public gcRecordFrame<gcDoPlayerSetViewport, gcAction>
{
    SNOW_TYPE(gcDoPlayerSetViewport)
public:
    static constexpr unsigned int kVersion = 4;
    static constexpr int kNumViewports = 5;

    explicit gcDoPlayerSetViewport(cBase* owner) : gcRecordFrame(owner), m_player(this), m_viewport(this) {}
    gcDoPlayerSetViewport(const gcDoPlayerSetViewport&) = delete;
    gcDoPlayerSetViewport& operator=(const gcDoPlayerSetViewport&) = default;

    // The record frame: the player value, then the viewport value, each in a nested block.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The record frame: both values.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: sets the viewport of a player 0 to 7 to a viewport 0 to 4 (the viewport value is not
    // evaluated for another player); 0.0 on every path.
    float Evaluate() const override;

    gcDesiredValue m_player;
    gcDesiredValue m_viewport;
};

// Kept in data; does nothing.
class gcDoPlayerWarp : public gcRecordFrame<gcDoPlayerWarp, gcAction>
{
    SNOW_TYPE(gcDoPlayerWarp)
public:
    static constexpr unsigned int kVersion = 1;

    explicit gcDoPlayerWarp(cBase* owner) : gcRecordFrame(owner) {}
    gcDoPlayerWarp(const gcDoPlayerWarp&) = delete;
    gcDoPlayerWarp& operator=(const gcDoPlayerWarp&) = default;

    // The record frame: no fields.
    bool ReadFields(cReadBlock&, cMemPool*) { return true; }
    // gcExpression: 1.0.
    float Evaluate() const override { return 1.0f; }
};
