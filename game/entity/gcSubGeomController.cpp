/*
 * Manages the optional controller attached to one sub-geometry and forwards time to that geometry.
 * CreateAndResetInstance decides whether the caller's slot keeps, replaces or loses its
 * controller, then binds the geometry and resets it. The slot owns the controller, which merely
 * points at its configuration and geometry.
 */
#include "game/entity/gcSubGeomController.h"

#include "core/files/cReadBlock.h"
#include "engine/world/geometry/eDynamicGeom.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcEntityGeomConfig.h"

GC_DEFINE_ABSTRACT_GAME_TYPE(gcSubGeomController, 469)

bool gcSubGeomController::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    // Any other version is skipped whole, which leaves the file past the block although the read
    // fails.
    if (block.GetVersion() != 1) {
        block.Skip();
        return false;
    }
    return true;
}

void gcSubGeomController::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcSubGeomController*>(source);
    if (other == nullptr) {
        return;
    }
    // Both pointers are shared with the source, not cloned.
    m_pConfiguration = other->m_pConfiguration;
    m_pGeometry = other->m_pGeometry;
    m_fFade = other->m_fFade;
    m_fFadeTarget = other->m_fFadeTarget;
    m_fFadeStep = other->m_fFadeStep;
    m_fadeGroup = other->m_fadeGroup;
}

void gcSubGeomController::Update(cTimeValue dt)
{
    if (m_pGeometry != nullptr) {
        m_pGeometry->Update(dt);
    }
}

void gcSubGeomController::CreateAndResetInstance(cMemPool* pool, gcEntity* entity,
                                                 const gcEntityGeomConfig* configuration, eDynamicGeom* geometry,
                                                 gcSubGeomController** slot)
{
    if (configuration == nullptr) {
        delete *slot;
        *slot = nullptr;
        return;
    }
    // Configurations are compared by address, so an equal one at another address still forces a
    // new controller.
    if (*slot != nullptr && (*slot)->m_pConfiguration != configuration) {
        delete *slot;
        *slot = nullptr;
    }
    if (*slot == nullptr && configuration->m_bHasController) {
        const cType* type = configuration->GetControllerType();
        // A missing type or one without a new-function leaves the slot null.
        cNewFunc create = type != nullptr ? type->GetNewFunc() : nullptr;
        if (create != nullptr) {
            cBase* made = create(pool, entity);
            *slot = dcast<gcSubGeomController*>(made);
            // The class comes from data and may be no sub-geometry controller; such an object is
            // deleted here because nothing else holds it.
            if (*slot == nullptr) {
                delete made;
            } else {
                (*slot)->m_pConfiguration = configuration;
            }
        }
    }
    if (*slot != nullptr) {
        // A kept controller follows the geometry its slot holds now: the old one may have been
        // replaced by a new instance of another template.
        (*slot)->m_pGeometry = geometry;
        (*slot)->Reset(pool, true);
    }
}
