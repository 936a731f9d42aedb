// Reads arbitrary bytes as entity blocks: an entity (with its model), an entity template (whose controller
// list may name the harness's controller template class), a lone controller template and a group of entities.
// The first byte chooses the reader of each of up to three blocks in a row; the harness writes the file header.
// What reads is built, put into the world, activated, updated through a frame and a destruction, and freed. A
// template is also reset with its keep-tables flag flipped both ways, copied, visited, and spawns a dynamic
// instance that the frame's removal pass releases.

#include "core/memory/cMemPool.h"
#include "core/objects/cManager.h"
#include "fuzz/FuzzBlocks.h"
#include "fuzz/FuzzInput.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameGroups.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/controllers/gcEntityController.h"
#include "game/entity/templates/gcEntityTemplate.h"

#include <cstdint>
#include <cstdlib>

namespace {

// A concrete movement controller and its template, under ids no game class uses.
class fController : public gcEntityController
{
    SNOW_TYPE(fController)
public:
    explicit fController(cBase* owner) : gcEntityController(owner) {}
    void AssignCopy(const cBase*) override {}
    void Move(cTimeValue dt) override { HandleNextAnimation(dt); }
};

class fControllerTemplate : public gcEntityControllerTemplate
{
    SNOW_TYPE(fControllerTemplate)
public:
    explicit fControllerTemplate(cBase* owner) : gcEntityControllerTemplate(owner) {}
    void AssignCopy(const cBase* source) override
    {
        if (const auto* other = dcast<const fControllerTemplate*>(source)) {
            CopyBase(*other);
        }
    }
    const cType* GetInstanceType() const override { return fController::Type(); }
};

SNOW_DEFINE_TYPE(fController, gcEntityController, 667)
SNOW_DEFINE_TYPE(fControllerTemplate, gcEntityControllerTemplate, 672)

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// One entity's life: into the world, activated, two frames, destroyed, taken out of the table.
void Run(gcEntity* entity)
{
    entity->AddToWorld(nullptr);
    entity->Activate(true);
    gcEntity::UpdateAll(10);
    entity->Destroy(300);
    gcEntity::UpdateAll(600);
    entity->Activate(false);
    gcEntity::RemoveAllInactive();
    Check(gcEntity::s_nActiveEntities == 0);
}

// The template's own operations: resets that keep and drop its tables, a copy, a visit, and one dynamic
// instance that comes and goes with all its memory.
void Exercise(gcEntityTemplate* tmpl, cMemPool& pool)
{
    static cDynamicMemPool instances("Dynamic Instances", 0x100000, 0);
    static gcGame game;
    gcGame::s_pGame = &game;
    game.m_pDynamicInstancesPool = &instances;

    const unsigned char flags = tmpl->m_nTemplateFlags;
    tmpl->m_nTemplateFlags = static_cast<unsigned char>(flags | gcEntityTemplate::kFlagKeepRelationships);
    tmpl->Reset(&pool, false);
    cBase* copy = tmpl->Copy(&pool, nullptr);
    delete copy;
    tmpl->VisitReferences(0x200, nullptr, nullptr, nullptr, 0);
    tmpl->m_nTemplateFlags = static_cast<unsigned char>(flags & ~gcEntityTemplate::kFlagKeepRelationships);
    tmpl->Reset(&pool, false);
    Check(tmpl->m_relationshipTables.GetSize() == 0);
    tmpl->m_nTemplateFlags = flags;

    const unsigned int used = instances.GetAllocator()->GetUsedSize();
    // The block size comes from the data; keep it inside the pool so the spawn is tried.
    tmpl->m_nInstanceBlockSize &= 0xFFFF;
    if (gcEntity* entity = tmpl->CreateDynamicInstance(cGUID(), -1, -1, cHandleT<eGeomTemplate>())) {
        entity->Activate(true);
        gcEntity::UpdateAll(10);
        entity->Destroy(0);
        gcEntity::RemoveAllInactive();
        Check(gcEntity::s_nActiveEntities == 0);
    }
    Check(FuzzPoolUseIsBack(instances.GetAllocator()->GetUsedSize(), used));
    gcGame::s_pGame = nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("entity");
    static cDynamicMemPool pool("EntityFuzz", 0x200000, 0);
    static const bool registered = fController::Type() != nullptr && fControllerTemplate::Type() != nullptr;
    Check(registered);
    const FuzzInput scope;
    if (size < 1) {
        return 0;
    }
    const uint8_t mode = data[0];
    if (!FuzzWriteDataFile(disc, "/Entities/fuzz.ent", data + 1, size - 1)) {
        return 0;
    }
    FuzzReadBlocks("/Entities/fuzz.ent", mode, 4, pool, [&](int kind, cFile& file) {
        switch (kind) {
        case 0: {
            auto* entity = new (&pool) gcEntity(nullptr);
            if (entity != nullptr && entity->Read(file, &pool)) {
                Run(entity);
            }
            delete entity;
            break;
        }
        case 1: {
            auto* tmpl = new (&pool) gcEntityTemplate(nullptr);
            if (tmpl != nullptr && tmpl->Read(file, &pool) && cManager::Add(tmpl)) {
                auto* entity = new (&pool) gcEntity(nullptr);
                if (entity != nullptr) {
                    entity->SetTemplate(tmpl);
                    entity->Reset(&pool, false);
                    Check(entity->GetControllerCount() == tmpl->m_controllerTemplates.GetSize());
                    Run(entity);
                    // A second build from the same template keeps what it made.
                    entity->Reset(&pool, false);
                }
                delete entity;
                Exercise(tmpl, pool);
                cManager::Remove(tmpl);
            }
            delete tmpl;
            break;
        }
        case 2: {
            auto* tmpl = new (&pool) fControllerTemplate(nullptr);
            if (tmpl != nullptr && tmpl->Read(file, &pool)) {
                cBase* copy = tmpl->Copy(&pool, nullptr);
                delete copy;
            }
            delete tmpl;
            break;
        }
        default: {
            auto* group = new (&pool) gcEntityGroup(nullptr);
            if (group != nullptr) {
                (void)group->Read(file, &pool);
            }
            delete group;
            break;
        }
        }
    });
    return 0;
}
