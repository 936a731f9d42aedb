/*
 * Sets up a pair that is in no ring yet and decides from its bodies which ring it belongs in.
 */
#include "engine/physics/eCollisionPair.h"

#include "engine/physics/eRigidBodyState.h"

eCollisionPair::eCollisionPair()
    : m_separatingAxis(0.0f, 0.0f, 0.0f), m_pBodyA(nullptr), m_pBodyB(nullptr), m_pStaticGeom(nullptr),
      m_pStaticShape(nullptr), m_pRingNext(nullptr), m_pRingPrev(nullptr), m_pNextA(nullptr), m_pPrevA(nullptr),
      m_pNextB(nullptr), m_pPrevB(nullptr), m_nSubObjectIndex(0), m_nFlags(0), m_nContactCount(0), m_nLastFrame(0),
      m_pFirstContact(nullptr), m_savedImpulses{0.0f, 0.0f, 0.0f, 0.0f}
{
    // The constructor above is given x, y and z only.
    m_separatingAxis.w = 0.0f;
}

bool eCollisionPair::BodiesSleeping() const
{
    // Without body A the pair counts as awake.
    return m_pBodyA != nullptr && m_pBodyA->HasFlags(eRigidBodyState::kFlagAsleep) &&
           (m_pBodyB == nullptr || m_pBodyB->HasFlags(eRigidBodyState::kFlagAsleep));
}
