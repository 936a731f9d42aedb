/*
 * Holds the links to template and model that controllers share, and gives the optional operations
 * defaults that do nothing, so a concrete class overrides just those it needs. Read does not fill
 * the links; ePhysicsControllerTemplate sets them on a new instance.
 */
#include "engine/physics/controllers/ePhysicsController.h"

#include "core/files/cReadBlock.h"
#include "engine/physics/bodies/eRigidBodyState.h"

SNOW_DEFINE_ABSTRACT_TYPE(ePhysicsController, cBase, 562)

ePhysicsController::ePhysicsController(cBase* owner) : cBase(owner), m_pTemplate(nullptr), m_pModel(nullptr) {}

ePhysicsController& ePhysicsController::operator=(const ePhysicsController& other)
{
    // Neither object is owned, so both controllers simply refer to the same two afterwards.
    m_pTemplate = other.m_pTemplate;
    m_pModel = other.m_pModel;
    return *this;
}

bool ePhysicsController::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    return true;
}

int ePhysicsController::GetBodyIndex(const eRigidBodyState& body) const
{
    return body.m_nSubObjectIndex;
}

void ePhysicsController::ApplyUnembedImpulse(int, const mVec3&) {}

void ePhysicsController::SnapConstraints() {}

void ePhysicsController::OnSnappedTo() {}

unsigned int ePhysicsController::GetCollisionMask() const
{
    return 0;
}

void ePhysicsController::SetCollisionMask(unsigned int) {}

void ePhysicsController::RemoveFromWorld() {}
