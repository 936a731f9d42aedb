#pragma once
// The camera-mode statements: follow an entity, look from a node of an entity's model, look from a point.
// Each acts on the selected camera only while the camera's lock flag equals the statement's, and pushes a new
// camera state that the camera blends into over the blend time.

#include "core/objects/cName.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredObjectT.h"
#include "game/script/selectors/gcDesiredValue.h"
#include "game/script/statements/gcDoCameraMode.h"

// Follows an entity plainly (kind 0) or steering around obstacles (kind 1); a new follow state on every
// evaluation. Another kind does nothing and still gives 1.0.
class gcDoCameraFollowEntity : public gcRecordFrame<gcDoCameraFollowEntity, gcDoCameraMode>
{
    SNOW_TYPE(gcDoCameraFollowEntity)
public:
    static constexpr unsigned int kVersion = 2;
    static constexpr unsigned int kLowestVersion = 1;

    enum gcFollowKind : int
    {
        kFollow = 0,
        kFollowWithAvoidance = 1,
    };

    // The initiator, kind 0.
    explicit gcDoCameraFollowEntity(cBase* owner) : gcRecordFrame(owner), entity(this) {}
    gcDoCameraFollowEntity(const gcDoCameraFollowEntity&) = delete;
    // The camera-mode part, the entity selector and the kind.
    gcDoCameraFollowEntity& operator=(const gcDoCameraFollowEntity&) = default;

    // The entity selector, then the kind; a version-1 record has none and follows with avoidance.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The camera selector, the blend time, then the entity selector.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 1.0 once followed (or for another kind); 0.0 without a camera, without a live entity or
    // while the lock flags differ.
    float Evaluate() const override;

    gcDesiredEntity entity;
    int nFollowKind = kFollow;

    // Follow states pushed since start-up, for the program's report.
    static inline int s_nFollows = 0;
};

// Looks from a node of an entity's model (its base name with the truncated node number appended when one is
// given); the same look with no shorter blend is not pushed again.
class gcDoCameraLookFromEntityNode : public gcRecordFrame<gcDoCameraLookFromEntityNode, gcDoCameraMode>
{
    SNOW_TYPE(gcDoCameraLookFromEntityNode)
public:
    static constexpr unsigned int kVersion = 3;
    static constexpr unsigned int kLowestVersion = 1;

    // The initiator, no node name, no pull-back, no node number.
    explicit gcDoCameraLookFromEntityNode(cBase* owner) : gcRecordFrame(owner), entity(this), nodeNumber(this) {}
    gcDoCameraLookFromEntityNode(const gcDoCameraLookFromEntityNode&) = delete;
    // The camera-mode part, the selector, the name whole, the flag and a deep copy of the number.
    gcDoCameraLookFromEntityNode& operator=(const gcDoCameraLookFromEntityNode&) = default;

    // The entity selector, the node name, from version 2 the pull-back byte, from version 3 the number.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The camera selector, the blend time, the entity selector, then the node number's value.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 1.0 (also when the look is already there); 0.0 without a camera, while the lock flags
    // differ or without a live entity. A name the model lacks looks from node -1, the model's own frame.
    float Evaluate() const override;

    // The effective node name: the base name, or "%s%i" of it and the truncated node number.
    void GetNodeName(cName* name) const;

    gcDesiredEntity entity;
    cName nodeName;
    // The eye sits the near distance behind the node.
    bool bPullBack = false;
    gcDesiredValue nodeNumber;
};

// Looks from a point (or from where the camera is): at a target entity when one is found, else with the
// point's orientation (or the camera's angles); the same fixed look with no shorter blend is not pushed again.
class gcDoCameraLookFromPoint : public gcRecordFrame<gcDoCameraLookFromPoint, gcDoCameraMode>
{
    SNOW_TYPE(gcDoCameraLookFromPoint)
public:
    static constexpr unsigned int kVersion = 1;

    // The point chosen in data (none), no target entity.
    explicit gcDoCameraLookFromPoint(cBase* owner);
    gcDoCameraLookFromPoint(const gcDoCameraLookFromPoint&) = delete;
    // The camera-mode part and the two selectors.
    gcDoCameraLookFromPoint& operator=(const gcDoCameraLookFromPoint&) = default;

    // The point selector's own record, then the target entity selector.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    // The camera selector, the blend time, the point selector, then the target selector.
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 1.0; 0.0 without a camera or while the lock flags differ.
    float Evaluate() const override;

    gcDesiredPoint point;
    gcDesiredEntity target;
};
