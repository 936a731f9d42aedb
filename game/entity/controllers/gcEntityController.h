#pragma once
// The movement-controller framework: the template read with the entity template, the controller
// made from it for one entity, and the rule that makes one from the other. Exactly one controller
// of an entity, its primary one, is updated, moved and receives the entity's messages.

#include "core/containers/cBaseArray.h"
#include "core/objects/cHandle.h"
#include "core/objects/cNamed.h"
#include "core/system/cTimeValue.h"
#include "game/core/gcReplicationVisitor.h"
#include "game/script/definitions/gcStateInfo.h"

class cInStream;
class cOutStream;
class gcEntity;
class gcEntityAnimationConfig;
class gcEntityAttackState;
class gcEntityController;
class eDynamicModel;
class ePath;
class gcEvent;
class mOCS;
class mVec3;

// Shared by every controller made from it; concrete kinds name their controller class.
class gcEntityControllerTemplate : public cBase
{
    SNOW_TYPE(gcEntityControllerTemplate)
public:
    enum eTemplateFlags : unsigned int
    {
        kFlagQueriesTriggers = 0x1, // the entity queries triggers while it moves
    };

    explicit gcEntityControllerTemplate(cBase* owner);
    // Deletes the elements of both arrays.
    ~gcEntityControllerTemplate() override;

    // cBase: one block of version 6; any other version is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: resets both arrays.
    void Reset(cMemPool* pool, bool) override;
    // cBase: itself, the animation sets, the two state machines, the attack sets.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The class of the controller this template makes.
    virtual const cType* GetInstanceType() const = 0;

    // Makes *slot the entity's controller for tmpl, then resets it. A null template empties the
    // slot; a controller made from another template is replaced; one made from tmpl is kept.
    static void CreateAndResetInstance(cMemPool* pool, gcEntity* entity, const gcEntityControllerTemplate* tmpl,
                                       gcEntityController** slot);

    // Copies the base fields; concrete templates call it from their AssignCopy.
    void CopyBase(const gcEntityControllerTemplate& other);

    bool QueriesTriggers() const { return (m_nTemplateFlags & kFlagQueriesTriggers) != 0; }

    // gcEntityAnimationConfigSet elements.
    cBaseArray m_animationSets;
    cHandleT<gcStateMachine> m_stateMachines[2];
    // Not read from data: set by the concrete class.
    unsigned int m_nTemplateFlags = 0;
    // gcEntityAttackSet elements; non-empty means the controller keeps an attack state.
    cBaseArray m_attackSets;
    // Heading, pitch, roll and the word after them.
    float m_orientationSmoothing[4] = {0.85f, 0.85f, 0.85f, 0.0f};
    float m_travelSmoothing[2] = {0.85f, 0.85f};
    float m_fRootMotionScaleSmoothing = 0.0f;
};

class gcEntityController : public cNamed
{
    SNOW_TYPE(gcEntityController)
public:
    enum eControllerFlags : unsigned char
    {
        kFlagPhysics = 0x1, // the model runs a physics controller: moved around the physics step
    };

    explicit gcEntityController(cBase* owner);
    // Frees the attack state.
    ~gcEntityController() override;

    // cBase: one block of version 1 around the cNamed part.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the state infos from the template and the entity's starting states, the common
    // state's target orientation and smoothing, and the attack state.
    void Reset(cMemPool* pool, bool) override;
    // cBase: forgets animation choices and attacks that go with the pool.
    void OnMemPoolReset(const cMemPool* pool, unsigned int flags) override;

    // The per-frame update of the primary controller: root-motion scale, the state machines'
    // timers and update messages, the nav-mesh search counter.
    virtual void Update(cTimeValue dt);
    // The movement step; every concrete class defines it.
    virtual void Move(cTimeValue dt) = 0;
    // After the physics step; nothing in the base.
    virtual void PostPhysicsMove(cTimeValue) {}
    // Writes or reads the controller's replication record (network updates and save captures).
    virtual void Replicate(gcReplicationVisitor* visitor);
    // The movement record: the entity's position, orientation and velocity. While s_bScratchRead is
    // set a reader reads its record whole and applies nothing (the check that a peer's state reads
    // whole before any of it is taken).
    virtual void WriteMovement(cOutStream& out, bool forced) const;
    virtual void ReadMovement(cInStream& in, bool forced);
    static bool s_bScratchRead;
    // The entity was activated or deactivated; this controller became or stopped being primary.
    virtual void OnActivated();
    virtual void OnDeactivated();
    virtual void OnSelected();
    virtual void OnDeselected();
    // The entity moved without travel to frame: no turn, a fresh nav-mesh search, the physics snapped
    // (velocities zeroed with zeroVelocity).
    virtual void OnSnappedTo(const mOCS& frame, bool zeroVelocity);

    // The animation step: the next choice becomes current and starts on the model.
    void HandleNextAnimation(cTimeValue dt);
    // After the entity's final update: the running attack's hit query.
    void PostUpdateFinal();
    // Makes the model's physics controller of exactly type current (none for null) and notes
    // whether one now drives the entity.
    void SetPhysicsController(const cType* type);

    // ---- Movement, paths and the nav-mesh position ----
    // The entity's next frame from the clip's root motion, the travel direction and the turn toward
    // the target orientation; hpr (when given) receives the resulting heading, pitch and roll.
    void UpdateLocalToWorld(cTimeValue dt, mOCS* frame, mVec3* hpr);
    // One turning step toward the target orientation into hpr (advancing a followed path first).
    void HandleHPRChange(mVec3* hpr, cTimeValue dt);
    // Applies frame to the entity: a running timed move first, then the trigger query, the velocity
    // and the nav-mesh check. Nothing after a snap in the same move.
    void ApplyMovement(cTimeValue dt, mOCS* frame);
    // Starts following path between the two fractions of its length.
    void FollowPath(const ePath* path, float start, float end, bool closest, bool snap, bool ground, bool navMesh,
                    bool endless, const gcEvent* completion);
    // Advances path following by one step and completes the path when it is done.
    void HandleFollowPath(cTimeValue dt);
    // Keeps the current nav-mesh position under the entity; false when it stands on no mesh.
    bool ValidateNavMeshPos();
    // The current nav-mesh position is no longer up to date for script queries.
    void ClearCurrentNavMeshPosition();

    // ---- Replication (the record's and the movement stream's forms) ----
    // The code of animation choice: a custom animation's handle, its place in sets (the template's
    // gcEntityAnimationConfigSet elements; a set or entry index its field cannot hold goes as not in
    // the sets), the running attack's, or none.
    static void WriteAnimation(cOutStream& out, const gcEntityAnimationConfig* choice, const cBaseArray& sets,
                               const gcEntityAttackState* attack);
    // The choice a code names; null for none and for anything outside the sets or the running attack.
    static const gcEntityAnimationConfig* ReadAnimation(cInStream& in, const cBaseArray& sets,
                                                        const gcEntityAttackState* attack);

    gcEntity* GetEntity() const;
    // The model's frame, brought up to date first when the model has a change pending.
    static const mOCS& RefreshedFrame(eDynamicModel& model);
    bool IsPhysicsDriven() const { return (m_nControllerFlags & kFlagPhysics) != 0; }
    // While a message is delivered to either machine, primary-controller changes wait.
    bool IsHeld() const { return m_stateInfos[0].nSendDepth != 0 || m_stateInfos[1].nSendDepth != 0; }

    const gcEntityControllerTemplate* m_pTemplate = nullptr;
    unsigned char m_nControllerFlags = 0;
    unsigned char m_nAnimationSerial = 0;
    gcStateInfo m_stateInfos[2];
    const gcEntityAnimationConfig* m_pCurrentAnimation = nullptr;
    const gcEntityAnimationConfig* m_pNextAnimation = nullptr;
    cTimeValue m_nextStartTime;
    cTimeValue m_animationEndTime;
    gcEntityAttackState* m_pAttackState = nullptr;
    gcReplicationGroup m_group;
    float m_fRootMotionScale = 0.0f;
    cTimeValue m_ticksSinceNavMeshSearch;
};
