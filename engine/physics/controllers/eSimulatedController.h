#pragma once
// Base of the controllers that simulate a dynamic model's collision bodies as free rigid bodies: one state per
// configuration of the template, the constraints and motors made from it, the last few contacts its bodies
// reported, and its gravity. The physics world integrates the awake ones every sub-step.

#include "core/containers/cArray.h"
#include "core/containers/cBaseArray.h"
#include "core/objects/cHandle.h"
#include "engine/physics/controllers/ePhysicsController.h"
#include "math/mVec3.h"

class cName;
class eFluidVolume;
class eRigidBodyState;
class eShape;
class eSimulatedConstraint;
class eSimulatedControllerConfig;
class eSimulatedControllerTemplate;
class eSimulatedMotor;
class eSurface;
class mBox;

// The simulation state of one body.
class eSimulatedState
{
public:
    // Puts the body to sleep: refiles its pairs, stops it, drops its controller's contacts and refiles the
    // controller with the world.
    void Sleep();
    // Clears the body's asleep flag and refiles its pairs and controller, restarts the rest count and, inside a
    // physics step, collides the body's pairs again at once; sleeping simulated bodies it touches wake too.
    void WakeUp();

    // Fields, in order.
    // World axes; accumulated during a sub-step.
    mVec3 m_force;
    // Body axes.
    mVec3 m_torque;
    // Null when the model's mesh has no shape of the configuration's name.
    eRigidBodyState* m_pBody;
    const eSimulatedControllerConfig* m_pConfig;
    // Consecutive sub-steps the body has been at rest.
    int m_nRestCount;
};

// A contact a body reported to its controller.
struct eSimulatedContact
{
    mVec3 point;
    mVec3 normal;
    // The owner of the other body's model; null against static geometry.
    cBase* other;
    cHandleT<eSurface> surface;
    // The other body's sub-object index; 0 against static geometry.
    int otherIndex;
    float speed;
    float cosine;
};

class eSimulatedController : public ePhysicsController
{
    SNOW_TYPE(eSimulatedController)
public:
    static constexpr int kMaxContacts = 4;
    // A body is at rest below these speeds.
    static constexpr float kRestSpeed = 0.05f;
    static constexpr float kRestAngularSpeed = 0.02f;
    // Angular speed allowed per sub-step of a frame.
    static constexpr float kAngularLimitPerSubStep = 7.5f;

    // No states, no contacts, gravity (0, 0, -1) at scale 1.
    explicit eSimulatedController(cBase* owner);
    ~eSimulatedController() override;
    // Copies everything but the world's ring links: a copy is never filed with the world.
    eSimulatedController& operator=(const eSimulatedController& other);

    // cBase: rebuilds the states, constraints and motors from the template and binds each state to the model's
    // body of its configuration's name.
    void Reset(cMemPool* pool, bool) override;
    // cBase: one block of version 1 holding the controller block.
    bool Read(cFile& file, cMemPool* pool) override;

    // ePhysicsController: files the controller with the world and links its motors into the motor ring.
    void Activate(eDynamicModel* model) override;
    // Drops the contacts and takes the controller and its motors out of the world.
    void Deactivate(eDynamicModel* model) override;
    void RemoveFromWorld() override;

    // Queries; an absent state (out of range, or without body or configuration) answers zeros.
    int GetSubObjectIndex(const cName& name) const;
    int GetMotorIndex(const cName& name) const;
    // True when every body is asleep; true without bodies.
    bool IsSleeping() const;
    bool IsInFluid() const;
    float GetColliderHeight() const override;
    void GetVelocity(int index, const mVec3& point, mVec3* velocity) const override;
    void GetVelocity(int index, mVec3* linear, mVec3* angular) const override;
    void GetInvMass(int index, float* invMass, mVec3* invInertia) const override;
    void GetLocalToWorld(int index, mOCS* frame) const override;
    void GetPosition(int index, mVec3* position) const override;
    unsigned int GetCollisionMask() const override { return m_nCollisionMask; }

    // Actions on one body; each that changes it wakes it.
    void SetPosition(int index, const mVec3& position) override;
    void ApplyImpulse(int index, const mVec3& linear, const mVec3& angular) override;
    void ApplyForce(int index, const mVec3& force, const mVec3& torque) override;
    void ApplyUnembedImpulse(int index, const mVec3& velocity) override;
    // Impulses and forces shorter than 1e-5 are ignored.
    void ApplyPositionedImpulse(int index, const mVec3& point, const mVec3& impulse) override;
    void ApplyPositionedForce(int index, const mVec3& point, const mVec3& force) override;

    void SetCollisionMask(unsigned int mask) override;
    void SnapConstraints() override;
    // Puts every body to sleep, or wakes every body.
    void ForceSleepState(bool sleep);

    // The box a camera culls the model by, and its centre.
    virtual void GetCullAABB(mBox* box, mVec3* centre) const = 0;

    // Step operations of the physics world: weight and fluid forces, velocity, clearing the forces, position.
    void AddExternalForces(float h, float g);
    void IntegrateVelocity(float h);
    void ClearExternalForces();
    void IntegrateLocalToWorld(float h);
    // Buoyancy, drag and the push out through a sloped boundary of one fluid on state index, all at the centre
    // of the submerged part; true when the body touches the fluid. A fluid without a region holds nothing.
    bool AddFluidForces(const mOCS& fluidFrame, const eFluidVolume* volume, const mOCS& bodyFrame, const mVec3& gravity,
                        const eShape* shape, const eSimulatedControllerTemplate* tmpl,
                        const eSimulatedControllerConfig* config, int index);

    // Empties the list of reported contacts.
    void RemoveContacts() { m_nContactCount = 0; }
    // Records a contact of one of the bodies; ignored when four are held or when a held one has the same other
    // object and surface.
    void AddContact(const mVec3& point, const mVec3& normal, cBase* other, cHandleT<eSurface> surface, int otherIndex,
                    float speed, float cosine);

    // The index of the state that holds body, -1 when none does: a state is bound by its configuration's name, so
    // its index need not be the body's place among the model's colliders.
    int GetBodyIndex(const eRigidBodyState& body) const override;
    // The state that holds body under the simulated controller that moves it; null when none does.
    static eSimulatedState* GetStateOf(const eRigidBodyState* body);

    // The state of body index; null outside the states.
    eSimulatedState* GetState(int index);
    // The state of index when it has a body and a configuration; null otherwise.
    eSimulatedState* GetLiveState(int index);
    const eSimulatedState* GetLiveState(int index) const;

    // Fields after the controller's, in order.
    bool m_bGravityOff;
    // Which of the world's rings holds the controller (true: the sleeping ring).
    bool m_bFiledAsleep;
    mVec3 m_gravityDirection;
    float m_fGravityScale;
    unsigned int m_nCollisionMask;
    cArray<eSimulatedState> m_states;
    cBaseArrayT<eSimulatedConstraint*> m_constraints;
    cBaseArrayT<eSimulatedMotor*> m_motors;
    eSimulatedContact m_contacts[kMaxContacts];
    int m_nContactCount;
    // The world's controller rings; null while not filed.
    eSimulatedController* m_pPrev;
    eSimulatedController* m_pNext;

private:
    void UnlinkMotors();
    // This copy's entry at the index state has among source's entries; null when it is none of them.
    eSimulatedState* GetCopiedState(const eSimulatedController& source, const eSimulatedState* state);
    // Tries the fluids of the rooms the model lies in, then the moving fluids in no room, on state index; whether
    // any holds the body.
    bool TryFluids(const mVec3& gravity, const eSimulatedControllerTemplate* tmpl, int index);
};
