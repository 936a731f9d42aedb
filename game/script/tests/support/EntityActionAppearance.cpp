/*
 * Builds a small world of appearance resources and an entity template that uses them, then hands
 * out entities made from it. The constructor works from the bottom up: the category enumeration,
 * skins and their sets, decal material, mesh and model come first, because the template's geometry
 * configurations and look-at controllers refer to them. Objects that must be found by GUID go into
 * the map's groups through InMap, and the others are handed to the scene's Keep. Place makes an
 * entity from the template and passes it through Restore, which tests can also call on an entity
 * to undo changes between cases.
 */
#include "game/script/tests/support/EntityActionAppearance.h"

#include "core/objects/cGroup.h"
#include "engine/collision/surface/eSurfaceSet.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelLookAtTemplate.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/model/eParticleSystemTemplate.h"
#include "engine/model/effects/eGeomCurve.h"
#include "engine/render/material/eMaterialSet.h"
#include "engine/render/material/eOnePassModelMtl.h"
#include "engine/render/material/eSkin.h"
#include "engine/world/navigation/ePoint.h"
#include "game/core/gcMap.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/partial/gcLookAtController.h"
#include "game/entity/subgeom/gcDynamicModelController.h"
#include "game/entity/subgeom/gcGeomCurveController.h"
#include "game/entity/subgeom/gcParticleSystemController.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/tests/support/EntityActionScene.h"

namespace {

// Adds object to the map's group of its class under guid, where records read into the map's pools find it.
template <class T> T* InMap(EntityActionScene& scene, T* object, const cGUID& guid)
{
    cGroup* group = scene.GetMap()->FindGroup(T::Type());
    // A null object, a class without a group in the map and a refused add end the same way: the
    // object is deleted and null comes back, so the caller must not use its own pointer
    // afterwards.
    if (object == nullptr || group == nullptr || !group->AddObject(object, guid, false, false)) {
        delete object;
        return nullptr;
    }
    object->AddFlags(cObject::kFlagLoaded);
    return object;
}

} // namespace

EntityActionAppearance::EntityActionAppearance(EntityActionScene& scene) : m_scene(scene)
{
    cMemPool& pool = scene.GetPool();
    m_pCategories = InMap(scene, new (&pool) gcEnumeration(nullptr), cGUID(kEnumerationGuid, 1));
    m_pCategories->nFlags = gcEnumeration::kFlagIndexed;
    // Two indexed entries, so Category takes 0 or 1.
    m_pCategories->nCount = kNumCategories;

    for (int s = 0; s < kNumSkins; ++s) {
        // GUID low words count from 1, so skin 0 gets 1 and skin 1 gets 2.
        eSkin* skin = InMap(scene, new (&pool) eSkin(nullptr), cGUID(kSkinGuid, static_cast<unsigned int>(s + 1)));
        skin->m_materialSets.SetSize(kNumMaterialSets, cHandleT<eMaterialSet>());
        for (int i = 0; i < kNumMaterialSets; ++i) {
            // Each skin has its own set objects, so a pointer alone tells which skin and which
            // index were chosen: set 0 of skin 1 is a different object from set 0 of skin 0.
            m_pMaterialSets[s][i] = scene.Keep(new (&pool) eModelMtlSet(nullptr));
            skin->m_materialSets[i] = cHandleT<eMaterialSet>(m_pMaterialSets[s][i]);
        }
        skin->m_surfaceSets.SetSize(kNumSurfaceSets, cHandleT<eSurfaceSet>());
        for (int i = 0; i < kNumSurfaceSets; ++i) {
            m_pSurfaceSets[s][i] = scene.Keep(new (&pool) eSurfaceSet(nullptr));
            skin->m_surfaceSets[i] = cHandleT<eSurfaceSet>(m_pSurfaceSets[s][i]);
        }
        m_pSkins[s] = skin;
    }
    m_pDecalMaterial = InMap<eMaterial>(scene, new (&pool) eOnePassModelMtl(nullptr), cGUID(kMaterialGuid, 1));

    // The model: three nodes and one look-at entry turning the head.
    auto* mesh = scene.Keep(new (&pool) eDynamicMesh(nullptr));
    mesh->m_fRadius = 1.0f;
    struct Node
    {
        const char* name;
        float y;
        float z;
    };
    const Node nodes[] = {{kRootNode, 0.0f, 0.0f}, {kHeadNode, 0.0f, 2.0f}, {kTipNode, 1.0f, 1.0f}};
    mesh->m_nodes.SetSize(3, eDynamicMeshNode{});
    for (int i = 0; i < 3; ++i) {
        eDynamicMeshNode& node = mesh->m_nodes[i];
        // The root has parent -1 and the two other nodes hang directly from it. The tip is
        // therefore at (0, 1, 1) from the root and does not inherit the head's offset.
        node.m_nParent = i == 0 ? -1 : 0;
        node.m_localFrame = mOCS::Identity();
        node.m_localFrame.origin.Set(0.0f, nodes[i].y, nodes[i].z);
        node.m_name.SetText(nodes[i].name);
    }
    mesh->m_lookAts.SetSize(1, eDynamicMeshLookAt{});
    // Node 1 is the head, following the order of the nodes table.
    mesh->m_lookAts[0].m_nNode = 1;
    m_pModel = scene.Keep(new (&pool) eDynamicModelTemplate(nullptr));
    m_pModel->m_mesh = cHandleT<eDynamicMesh>(mesh);
    m_pModel->m_skins.SetSize(kNumSkins, cHandleT<eSkin>());
    for (int s = 0; s < kNumSkins; ++s) {
        m_pModel->m_skins[s] = cHandleT<eSkin>(m_pSkins[s]);
    }
    m_pModel->m_lookAtTemplates.SetSize(1);
    m_pModel->m_lookAtTemplates[0] = new (&pool) eDynamicModelLookAtTemplate(m_pModel);
    // Runs after the mesh, skins and look-at template are in place, so that it works on the
    // complete model.
    m_pModel->Reset(&pool, false);

    auto* particles = scene.Keep(new (&pool) eParticleSystemTemplate(nullptr));
    particles->m_bLocalSpace = false;
    auto* curve = scene.Keep(new (&pool) eGeomCurveTemplate(nullptr));

    m_pTemplate = InMap(scene, new (&pool) gcEntityTemplate(nullptr), cGUID(EntityActionScene::kTemplateGuid, 0x100));
    m_pTemplate->SetName("Dresser");
    m_pTemplate->m_geomTemplate = cHandleT<eGeomTemplate>(m_pModel);

    // Index i here, in geometries and in gcSubGeom means the same sub-geometry, so the three must
    // be changed together.
    gcEntityGeomConfig* configs[kNumSubGeoms] = {
        new (&pool) gcDynamicModelConfig(m_pTemplate),
        new (&pool) gcParticleSystemConfig(m_pTemplate),
        new (&pool) gcGeomCurveConfig(m_pTemplate),
        new (&pool) gcEntityGeomConfig(m_pTemplate),
    };
    // The first slot reuses the main model's template, so both models draw from the same skins.
    // Slots 1 and 3 share one particle template and differ in their configuration class and
    // controller flag.
    const eGeomTemplate* geometries[kNumSubGeoms] = {m_pModel, particles, curve, particles};
    m_pTemplate->m_geomConfigs.SetSize(kNumSubGeoms);
    for (int i = 0; i < kNumSubGeoms; ++i) {
        configs[i]->m_geomTemplate = cHandleT<eGeomTemplate>(geometries[i]);
        configs[i]->m_bHasController = i != kSubBare;
        m_pTemplate->m_geomConfigs[i] = configs[i];
    }

    // Category and look-at index of each controller, in gcLookAt order. The mesh has one look-at
    // entry, index 0, so the fourth row's index 1 finds nothing there.
    const struct
    {
        int category;
        signed char index;
    } lookAts[kNumLookAts] = {{0, 0}, {0, 0}, {1, 0}, {0, 1}, {0, 0}};
    m_pTemplate->m_partialControllerTemplates.SetSize(kNumLookAts);
    for (int i = 0; i < kNumLookAts; ++i) {
        auto* t = new (&pool) gcLookAtControllerTemplate(m_pTemplate);
        t->m_category = Category(lookAts[i].category);
        t->m_nLookAtIndex = lookAts[i].index;
        m_pTemplate->m_partialControllerTemplates[i] = t;
    }
}

gcEntity* EntityActionAppearance::Place(cFactory* factory, const mOCS& frame, bool active)
{
    gcEntity* e = m_scene.Place(factory, m_pTemplate, frame, 0, active);
    // A failed placement is passed on to the caller as null.
    if (e != nullptr) {
        Restore(e);
    }
    return e;
}

void EntityActionAppearance::Restore(gcEntity* entity)
{
    // Scale and its axis flags are reset on whatever geometry comes in; the casts pick out what
    // belongs to models and curves, so a particle system passes through both untouched.
    const auto putBack = [](eGeom* geometry) {
        geometry->m_fScale = 1.0f;
        // The qualified name calls eGeom's own version directly, without going through an override
        // in a derived geometry.
        geometry->eGeom::SetGeomFlagsOnOff(gcDynamicModelController::kScaleBits, 0);
        if (auto* model = dcast<eDynamicModel*>(geometry)) {
            model->m_fOpacity = 1.0f;
            model->SetSkin(0, 0, 0, 0);
        }
        if (auto* curve = dcast<eGeomCurve*>(geometry)) {
            curve->m_bHasTarget = false;
            curve->m_bReady = false;
        }
    };
    putBack(&entity->GetModel());
    for (int i = 0; i < entity->GetSubGeomCount(); ++i) {
        // Geometry and controller are checked separately, since a sub-geometry such as kSubBare is
        // configured without a controller.
        if (eGeom* geometry = entity->GetSubGeom(i)) {
            putBack(geometry);
        }
        if (gcSubGeomController* controller = entity->GetSubGeomController(i)) {
            // Value and target both at 1 with a step of 0 means that no fade is left running.
            controller->m_fFade = 1.0f;
            controller->m_fFadeTarget = 1.0f;
            controller->m_fFadeStep = 0.0f;
            // Particle and curve controllers each hold a target under their own class, so it has
            // to be fetched by cast; for other controllers it stays null and is skipped.
            gcSubGeomTarget* target = nullptr;
            if (auto* particles = dcast<gcParticleSystemController*>(controller)) {
                target = &particles->m_target;
            } else if (auto* curve = dcast<gcGeomCurveController*>(controller)) {
                target = &curve->m_target;
            }
            if (target != nullptr) {
                target->SetEntityNode(nullptr, cName());
            }
        }
    }
    for (int i = 0; i < entity->GetPartialControllerCount(); ++i) {
        // Other kinds of partial controller fail the cast and are left alone, which lets this run
        // on entities with a different set of controllers.
        if (auto* lookAt = dcast<gcLookAtController*>(entity->GetPartialController(i))) {
            lookAt->m_nMode = gcLookAtController::kModeAngles;
            lookAt->m_pointTarget = cHandleT<ePoint>();
            lookAt->m_entityTarget = cHandleT<gcEntity>();
            // The mode, both target handles and the node index go back together, so no earlier
            // target lingers behind the angles mode.
            lookAt->m_nNodeIndex = -1;
        }
    }
}

EntityActionAppearance::EntryRef EntityActionAppearance::Category(int i) const
{
    return m_pCategories->Get(i);
}
