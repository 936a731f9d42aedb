// Reads arbitrary bytes as sub-geometry and look-at data. With the first byte's top bit clear the rest
// is a data file of up to three blocks whose readers the first byte chooses: the base sub-geometry
// configuration, the dynamic-model, particle-system, trail and shadow configurations, the curve
// configuration and the look-at controller template; what reads is copied, visited and deleted. With
// the top bit set the rest is a bit stream read, as a network update (forced or not) or a save
// capture, into the fade, scale, target and look-at records of an entity that carries a second model,
// a particle system, a trail, a shadow, a curve and a look-at; the entity then runs its controllers,
// writes them again and goes away. Peer node indices must come out inside the models' nodes.

#include "core/files/cInStream.h"
#include "core/files/cOutStream.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "engine/model/eDynamicMesh.h"
#include "engine/model/eDynamicModelLookAtTemplate.h"
#include "engine/model/eDynamicModelTemplate.h"
#include "engine/model/eParticleSystemTemplate.h"
#include "engine/model/effects/eGeomCurve.h"
#include "engine/model/effects/eGeomTrail.h"
#include "engine/model/effects/eShadow.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzInput.h"
#include "game/entity/subgeom/gcDynamicModelController.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/entity/subgeom/gcGeomCurveController.h"
#include "game/entity/subgeom/gcGeomTrailController.h"
#include "game/entity/partial/gcLookAtController.h"
#include "game/entity/subgeom/gcParticleSystemController.h"
#include "game/entity/subgeom/gcShadowController.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Gives the object a GUID built from n and marks it loaded before the manager receives it. Callers
// keep n distinct: the fixture uses 1 to 7 and Stream uses 100 for its entity.
template <class T> T* Managed(T* object, unsigned int n)
{
    object->SetGUID(cGUID(0x7F0000 + n, 0x690));
    object->AddFlags(cObject::kFlagLoaded);
    cManager::Add(object);
    return object;
}

// The entity template every streamed input equips an entity from, made once.
struct Fixture
{
    // Builds from the bottom up, because each object is handed to the next: mesh, model template,
    // the other geometry templates, then the entity template that refers to them.
    Fixture()
    {
        auto* mesh = Managed(new (&pool) eDynamicMesh(nullptr), 1);
        mesh->m_fRadius = 1.0f;
        // Node 0 is the root with parent -1, and nodes 1 and 2 both hang from it. The single
        // look-at turns node 1, so its index lies inside the three nodes.
        mesh->m_nodes.SetSize(3, eDynamicMeshNode{});
        for (int i = 0; i < 3; ++i) {
            mesh->m_nodes[i].m_nParent = i == 0 ? -1 : 0;
            mesh->m_nodes[i].m_localFrame = mOCS::Identity();
        }
        mesh->m_lookAts.SetSize(1, eDynamicMeshLookAt{});
        mesh->m_lookAts[0].m_nNode = 1;
        model = Managed(new (&pool) eDynamicModelTemplate(nullptr), 2);
        model->m_mesh = cHandleT<eDynamicMesh>(mesh);
        model->m_lookAtTemplates.SetSize(1);
        model->m_lookAtTemplates[0] = new (&pool) eDynamicModelLookAtTemplate(model);
        model->Reset(&pool, false);
        auto* particles = Managed(new (&pool) eParticleSystemTemplate(nullptr), 3);
        auto* trail = Managed(new (&pool) eGeomTrailTemplate(nullptr), 4);
        auto* shadow = Managed(new (&pool) eShadowTemplate(nullptr), 5);
        auto* curve = Managed(new (&pool) eGeomCurveTemplate(nullptr), 6);

        // Must be assigned before the first NewConfig call, which passes tmpl to the constructor
        // of every configuration.
        tmpl = Managed(new (&pool) gcEntityTemplate(nullptr), 7);
        tmpl->m_geomTemplate = cHandleT<eGeomTemplate>(model);
        // The slot order is a contract with Stream, which casts controller 0 to the dynamic
        // model's, 1 to the particle system's and 4 to the curve's, and uses the results without a
        // null check. A new or moved slot also affects the loops there that count to five.
        tmpl->m_geomConfigs.SetSize(5);
        tmpl->m_geomConfigs[0] = NewConfig<gcDynamicModelConfig>(model);
        tmpl->m_geomConfigs[1] = NewConfig<gcParticleSystemConfig>(particles);
        tmpl->m_geomConfigs[2] = NewConfig<gcGeomTrailConfig>(trail);
        tmpl->m_geomConfigs[3] = NewConfig<gcShadowConfig>(shadow);
        auto* curveConfig = NewConfig<gcGeomCurveConfig>(curve);
        curveConfig->m_bCollide = true;
        curveConfig->m_ignoreList.SetSize(1, gcDesiredEntityHelper(gcDesiredEntityHelper::kMap));
        tmpl->m_geomConfigs[4] = curveConfig;
        tmpl->m_partialControllerTemplates.SetSize(1);
        auto* lookAt = new (&pool) gcLookAtControllerTemplate(tmpl);
        // Index 0 is the only one that fits, since the mesh and the model template each hold one
        // look-at.
        lookAt->m_nLookAtIndex = 0;
        tmpl->m_partialControllerTemplates[0] = lookAt;
    }

    template <class T> T* NewConfig(eGeomTemplate* geometry)
    {
        auto* config = new (&pool) T(tmpl);
        config->m_geomTemplate = cHandleT<eGeomTemplate>(geometry);
        // Stream aborts unless each of the five slots yields a controller, so each configuration
        // asks for one.
        config->m_bHasController = true;
        return config;
    }

    cDynamicMemPool pool{"SubGeomFuzz", 0x100000, 0};
    eDynamicModelTemplate* model = nullptr;
    gcEntityTemplate* tmpl = nullptr;
};

// A function-local static is built on the first call and then shared by later inputs, so an input
// must leave the templates as it found them.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// Every record of the entity's controllers, in the entity's order.
void Replicate(gcEntity* e, gcReplicationVisitor* visitor)
{
    for (int i = 0; i < 5; ++i) {
        if (gcSubGeomController* controller = e->GetSubGeomController(i)) {
            controller->Replicate(visitor);
        }
    }
    for (int i = 0; i < e->GetPartialControllerCount(); ++i) {
        if (gcPartialEntityController* controller = e->GetPartialController(i)) {
            controller->Replicate(visitor);
        }
    }
}

// A node of -1 passes as no node. The upper bound applies only if there is an entity to measure
// against: with three node matrices, -1 to 2 pass and 3 aborts; with no entity, any node from -1
// up passes.
void CheckNode(const gcEntity* model, int node)
{
    Check(node >= -1 && (model == nullptr || node < model->GetModel().m_nodeMatrices.GetSize()));
}

void Stream(Fixture& fixture, uint8_t mode, const uint8_t* body, int size)
{
    static cDynamicMemPool pool("SubGeomFuzzEntity", 0x100000, 0);
    auto* e = new (&pool) gcEntity(nullptr);
    Managed(e, 100);
    // The template goes in before Reset, and the controllers are looked up only after both.
    e->SetTemplate(fixture.tmpl);
    e->Reset(&pool, false);
    for (int i = 0; i < 5; ++i) {
        Check(e->GetSubGeomController(i) != nullptr);
    }
    auto* look = dcast<gcLookAtController*>(e->GetPartialController(0));
    Check(look != nullptr && look->GetLookAt() != nullptr);

    // Bit 0 picks the save capture, and bit 1, the forced flag, counts only for a network update.
    // So 0x80 is a plain update, 0x82 a forced one, and 0x81 and 0x83 both read a save.
    const bool save = (mode & 1) != 0;
    // Each pass makes a new stream over the same bytes, so the real read starts again at the first
    // bit instead of where the dry run stopped.
    for (bool dry : {true, false}) {
        cInStream in(body, size);
        gcReplicationVisitor visitor(save ? gcReplicationVisitor::kModeSaveRead
                                          : gcReplicationVisitor::kModeUpdateRead);
        if (save) {
            visitor.SetMemCardStream(&in);
        } else {
            visitor.SetNetStream(&in, 0, (mode & 2) != 0, false);
        }
        visitor.m_bDryRun = dry;
        Replicate(e, &visitor);
    }

    // These checks sit between the reads and the first Update, so they judge the values as the
    // records left them.
    const auto* model = dcast<const gcDynamicModelController*>(e->GetSubGeomController(0));
    Check(model->m_pGeometry->m_fScale >= gcDynamicModelController::kMinScale);
    const auto* particles = dcast<const gcParticleSystemController*>(e->GetSubGeomController(1));
    const auto* curve = dcast<const gcGeomCurveController*>(e->GetSubGeomController(4));
    CheckNode(particles->m_target.m_entity.Get(), particles->m_target.m_nNodeIndex);
    CheckNode(curve->m_target.m_entity.Get(), curve->m_target.m_nNodeIndex);
    // The look-at's mode decides whose nodes the index counts in: the entity's own or the
    // target's. In other modes the index is not checked.
    if (look->m_nMode == gcLookAtController::kModeOwnNode) {
        CheckNode(e, look->m_nNodeIndex);
    } else if (look->m_nMode == gcLookAtController::kModeEntityNode) {
        CheckNode(look->m_entityTarget.Get(), look->m_nNodeIndex);
    }

    // The look-at is activated whatever the stream held, then the controllers run three steps with
    // the targets just read, sub-geometry first and look-at last in each step.
    look->Activate(true);
    for (int frame = 0; frame < 3; ++frame) {
        for (int i = 0; i < 5; ++i) {
            e->GetSubGeomController(i)->Update(10);
        }
        look->Update(10);
    }
    // The records of all controllers together must fit in these 1024 bytes, whatever was read. If
    // a record grows, this limit may have to grow too.
    static unsigned char buffer[1024];
    cOutStream out(buffer, sizeof(buffer));
    gcReplicationVisitor writer(&out);
    Replicate(e, &writer);
    Check(!out.HasOverflowed());

    // Removal comes before the delete so that the manager is not left with a pointer to freed
    // memory, and the next input can register its entity under the same GUID.
    cManager::Remove(e);
    delete e;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("subgeom");
    static cDynamicMemPool pool("SubGeomFuzzRead", 0x100000, 0);
    Fixture& fixture = Shared();
    // Declared after the statics and ended with each call, while the disc, the pool and the
    // fixture last from one input to the next.
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    // A lone mode byte is still valid here: Stream then gets a body of size 0.
    if ((mode & 0x80) != 0) {
        Stream(fixture, mode, data + 1, static_cast<int>(size - 1));
        return 0;
    }
    if (!FuzzWriteDataFile(disc, "/EntityTemplates/fuzz.et", data + 1, size - 1)) {
        return 0;
    }
    // The 7 matches the kinds in the switch, 0 to 5 by case and 6 through the default. A new
    // reader needs both a higher number and its own case.
    FuzzReadBlocks("/EntityTemplates/fuzz.et", mode, 7, pool, [&](int kind, cFile& file) {
        cBase* object = nullptr;
        switch (kind) {
        case 0:
            object = new (&pool) gcEntityGeomConfig(nullptr);
            break;
        case 1:
            object = new (&pool) gcDynamicModelConfig(nullptr);
            break;
        case 2:
            object = new (&pool) gcParticleSystemConfig(nullptr);
            break;
        case 3:
            object = new (&pool) gcGeomTrailConfig(nullptr);
            break;
        case 4:
            object = new (&pool) gcShadowConfig(nullptr);
            break;
        case 5:
            object = new (&pool) gcGeomCurveConfig(nullptr);
            break;
        default:
            object = new (&pool) gcLookAtControllerTemplate(nullptr);
            break;
        }
        Check(object != nullptr);
        // Only an object that read successfully is copied; one that failed goes straight to the
        // delete below. Copy and original are deleted separately, so neither may free what the
        // other owns.
        if (object->Read(file, &pool)) {
            cBase* copy = object->Copy(&pool, nullptr);
            Check(copy != nullptr);
            copy->VisitReferences(0, nullptr, nullptr, nullptr, 0);
            delete copy;
        }
        delete object;
    });
    return 0;
}
