#include "game/entity/subgeom/gcGeomCurveController.h"

#include "core/files/cReadBlock.h"
#include "engine/model/effects/eGeomCurve.h"
#include "engine/world/navigation/ePoint.h"
#include "game/core/content/gcSurface.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/core/gcEntityVisit.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/selectors/gcDesiredEventParams.h"

GC_DEFINE_GAME_TYPE(gcGeomCurveConfig, 470)
GC_DEFINE_GAME_TYPE(gcGeomCurveController, 471)

gcGeomCurveConfig::gcGeomCurveConfig(cBase* owner) : gcEntityGeomConfig(owner), m_onCollide(this, "OnCollide")
{
    m_bHasController = true;
}

gcGeomCurveConfig::~gcGeomCurveConfig()
{
    m_ignoreList.RemoveAll();
    delete m_pEventParams;
}

bool gcGeomCurveConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 4);
    if (!block.CheckVersion(4)) {
        return false;
    }
    if (!gcEntityGeomConfig::Read(file, pool)) {
        block.Skip();
        return false;
    }
    block.Read(m_bCollide);
    block.Read(m_nStepsPerSegment);
    // A refused event or parameter record costs only itself.
    m_onCollide.Read(file, pool);
    block.ReadBase(pool, this, m_pEventParams);
    block.Read(m_nCollisionMask);
    block.Read(m_bRunSurfaceEvent);
    cHandleT<gcEnumeration> enumeration;
    enumeration.Read(block, pool);
    unsigned int entry = 0;
    block.Read(entry);
    m_entry = cHandlePairT<gcEnumeration, gcEnumerationEntry>(enumeration, cSubHandleT<gcEnumerationEntry>(entry));
    const bool ok = m_ignoreList.Read(block);
    if (!ok) {
        block.Skip();
    }
    const bool inside = block.Finish();
    return ok && inside;
}

void gcGeomCurveConfig::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                        unsigned int mode)
{
    gcEntityGeomConfig::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitReference(&m_onCollide, flags, this, visit, context, mode);
    gcVisitReference(m_pEventParams, flags, this, visit, context, mode);
    gcVisitReference(m_entry.Get(), flags, this, visit, context, mode);
    for (int i = 0; i < m_ignoreList.GetSize(); ++i) {
        m_ignoreList[i].VisitReferences(flags, this, visit, context, mode);
    }
}

void gcGeomCurveConfig::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcGeomCurveConfig*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    gcEntityGeomConfig::AssignCopy(source);
    m_bCollide = other->m_bCollide;
    m_nStepsPerSegment = other->m_nStepsPerSegment;
    m_onCollide = other->m_onCollide;
    delete m_pEventParams;
    m_pEventParams = nullptr;
    if (other->m_pEventParams != nullptr) {
        m_pEventParams =
            dcast<gcDesiredEventParams*>(other->m_pEventParams->Copy(cMemPool::GetPoolFromPtr(this), this));
    }
    m_nCollisionMask = other->m_nCollisionMask;
    m_bRunSurfaceEvent = other->m_bRunSurfaceEvent;
    m_entry = other->m_entry;
    m_ignoreList = other->m_ignoreList;
}

const cType* gcGeomCurveConfig::GetControllerType() const
{
    return gcGeomCurveController::Type();
}

bool gcGeomCurveController::Read(cFile& file, cMemPool* pool)
{
    return ReadInVersion1Block(file, pool);
}

void gcGeomCurveController::Update(cTimeValue dt)
{
    auto* curve = dcast<eGeomCurve*>(m_pGeometry);
    if (curve == nullptr) {
        // Another kind of geometry still gets what every sub-geometry gets.
        gcSubGeomController::Update(dt);
        return;
    }

    if (m_target.m_nMode == gcSubGeomTarget::kModePoint) {
        if (const ePoint* point = m_target.m_point.Get()) {
            curve->m_target = point->GetFrame();
            curve->m_bHasTarget = true;
        }
    } else if (m_target.m_nMode == gcSubGeomTarget::kModeEntityNode) {
        // An entity fresh from its reset has not placed its nodes yet.
        const gcEntity* entity = m_target.m_entity.Get();
        if (entity != nullptr && (entity->GetFlags() & gcEntity::kFlagFirstUpdatePending) == 0) {
            entity->GetModel().GetSubObjectToWorld(m_target.m_nNodeIndex, &curve->m_target);
            curve->m_bHasTarget = true;
        }
    }

    const auto* config = dcast<const gcGeomCurveConfig*>(m_pConfiguration);
    if (config == nullptr || !config->m_bCollide) {
        curve->m_bCollide = false;
        curve->m_nRayStepsPerSpan = 0;
        curve->m_nCollisionMask = 0;
        curve->m_nIgnoreCount = 0;
    } else {
        // Selectors resolve only inside a run: the list is resolved in an empty one of its own, so
        // that what does not depend on a run's parameters (a chosen entity, players, the map) is found.
        gcEventParams none;
        gcEventStackData scratch;
        gcEvent::gcStackItem item{gcEvent::gcStack::s_pCurStackItem, nullptr, nullptr, &none, &scratch};
        gcEvent::gcStack::s_pCurStackItem = &item;
        int count = 0;
        // The curve holds kMaxIgnoreGeoms: a longer list gives it the first ones found.
        for (int i = 0; i < config->m_ignoreList.GetSize() && count < eGeomCurve::kMaxIgnoreGeoms; ++i) {
            gcEntity* ignored = config->m_ignoreList[i].Get(true);
            if (ignored == nullptr) {
                continue;
            }
            // The whole hierarchy goes through its root geometry.
            const eDynamicGeom* root = &ignored->GetModel();
            while (root->GetParent() != nullptr) {
                root = root->GetParent();
            }
            curve->m_pIgnoreList[count++] = root;
        }
        gcEvent::gcStack::s_pCurStackItem = item.pPrev;
        curve->m_bCollide = true;
        curve->m_nRayStepsPerSpan = config->m_nStepsPerSegment;
        curve->m_nCollisionMask = static_cast<unsigned int>(config->m_nCollisionMask);
        curve->m_nIgnoreCount = count;

        if (curve->m_bHit) {
            mOCS at = curve->m_hitFrame;
            gcEventParams params;
            params.pObject[0] = GetEntity();
            // The hit was found in the previous update; its geometry may have gone since with its
            // entity, so the entity is found through its handle, never the geometry's pointer.
            params.pObject[1] = dcast<gcEntity*>(curve->m_hitOwner.Get());
            params.pTransform = &at;
            gcEventStackData data;
            if (config->m_pEventParams != nullptr) {
                config->m_pEventParams->Get(&params, &data, nullptr, 0);
            }
            data.enumParams[0] = config->m_entry;
            if (config->m_bRunSurfaceEvent) {
                if (const auto* surface = dcast<const gcSurface*>(curve->m_hitSurface.Get())) {
                    surface->OnTouched.Run(params, data);
                }
            }
            // Sees what the surface's event left in the stack data.
            config->m_onCollide.Run(params, data);
        }
    }

    gcSubGeomController::Update(dt);
}
