#pragma once
// Base of the controllers that simulate a dynamic model's collision bodies as free rigid bodies: one state per
// body, and the last few contacts its bodies reported. So far what the collision pairs need of it: its states,
// waking a body, and the contacts it records; the integration, sleeping and the rest of the controller come with
// the simulated controller.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "engine/physics/ePhysicsController.h"
#include "math/mVec3.h"

class eRigidBodyState;
class eSimulatedControllerConfig;
class eSurface;

// The simulation state of one body.
class eSimulatedState
{
public:
    // Clears the body's asleep flag and refiles its pairs, restarts the rest count and, inside a physics step,
    // collides the body's pairs again at once; sleeping simulated bodies it touches wake too.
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

    // No states and no contacts.
    explicit eSimulatedController(cBase* owner);

    // Empties the list of reported contacts.
    void RemoveContacts() { m_nContactCount = 0; }
    // Records a contact of one of the bodies; ignored when four are held or when a held one has the same other
    // object and surface.
    void AddContact(const mVec3& point, const mVec3& normal, cBase* other, cHandleT<eSurface> surface, int otherIndex,
                    float speed, float cosine);

    // The state of body index; null outside the states.
    eSimulatedState* GetState(int index);

    // Fields after the controller's, in order.
    cArray<eSimulatedState> m_states;
    eSimulatedContact m_contacts[kMaxContacts];
    int m_nContactCount;
};
