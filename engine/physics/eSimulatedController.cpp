/*
 * Wakes simulated bodies and keeps the short contact list of their controller. Waking spreads
 * through touching bodies: each woken state walks its body's collision pairs, finds a sleeping
 * neighbour's state through that body's controller and sub-object index, and wakes it in turn.
 * While the world is inside a sub-step, the pairs are also collided into the running solver on the
 * way.
 */
#include "engine/physics/eSimulatedController.h"

#include "engine/physics/eCollisionPair.h"
#include "engine/physics/ePhysics.h"
#include "engine/physics/eRigidBodyState.h"

SNOW_DEFINE_ABSTRACT_TYPE(eSimulatedController, ePhysicsController, 563)

void eSimulatedState::WakeUp()
{
    eRigidBodyState* body = m_pBody;
    if (body == nullptr) {
        return;
    }
    // The flag is cleared before any neighbour is visited; this ends the recursion, since a
    // neighbour walking back over the shared pair finds this body awake.
    body->m_nFlags &= static_cast<unsigned short>(~eRigidBodyState::kFlagAsleep);
    body->UpdatePairs();
    m_nRestCount = 0;
    eCollisionPair* first = body->m_pFirstPair;
    if (first == nullptr) {
        return;
    }
    ePhysics* world = ePhysics::Get();
    eCollisionPair* pair = first;
    do {
        eCollisionPair* next = pair->GetNextOf(body);
        if (world != nullptr && world->m_bInStep && world->m_pSolver != nullptr) {
            pair->Collide(ePhysics::s_nPhysicsFrame, world->m_pSolver);
        }
        eRigidBodyState* other = pair->m_pBodyA == body ? pair->m_pBodyB : pair->m_pBodyA;
        // The contact count is tested after the collision above, so inside a sub-step the fresh
        // result decides whether the neighbour is touched.
        if (pair->m_nContactCount != 0 && other != nullptr && other->HasFlags(eRigidBodyState::kFlagSimulated) &&
            other->HasFlags(eRigidBodyState::kFlagAsleep)) {
            if (eSimulatedController* controller = dcast<eSimulatedController*>(other->m_pController)) {
                if (eSimulatedState* state = controller->GetState(other->m_nSubObjectIndex)) {
                    state->WakeUp();
                }
            }
        }
        pair = next;
    } while (pair != nullptr && pair != first);
}

eSimulatedController::eSimulatedController(cBase* owner) : ePhysicsController(owner), m_contacts{}, m_nContactCount(0)
{
}

void eSimulatedController::AddContact(const mVec3& point, const mVec3& normal, cBase* other, cHandleT<eSurface> surface,
                                      int otherIndex, float speed, float cosine)
{
    if (m_nContactCount >= kMaxContacts) {
        return;
    }
    for (int i = 0; i < m_nContactCount; ++i) {
        // The first contact wins: a later one with the same other object and surface is dropped
        // even when its speed is higher.
        if (m_contacts[i].other == other && m_contacts[i].surface.GetWord() == surface.GetWord()) {
            return;
        }
    }
    eSimulatedContact& contact = m_contacts[m_nContactCount++];
    contact.point = point;
    contact.normal = normal;
    contact.other = other;
    contact.surface = surface;
    contact.otherIndex = otherIndex;
    contact.speed = speed;
    contact.cosine = cosine;
}

eSimulatedState* eSimulatedController::GetState(int index)
{
    return index >= 0 && index < m_states.GetSize() ? &m_states[index] : nullptr;
}
