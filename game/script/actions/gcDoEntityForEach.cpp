/*
 * Runs a statement body once for each entity of a chosen population. Evaluate picks the walk:
 * player slots, the ring of entities, the active entities under the drag rectangle, or the active
 * list. Each walk hands its entities to EvaluateEntity, which applies the filter and then runs one
 * pass through a gcLoop shared by the whole walk. A false from EvaluateEntity stops the walk, and
 * the loop's End gives the result. The two static counters grow as loops start and passes run.
 */
#include "game/script/actions/gcDoEntityForEach.h"

#include "engine/platform/input/eInputMouse.h"
#include "engine/render/video/eRect.h"
#include "engine/world/camera/eCamera.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/players/gcPlayer.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "game/ui/managers/gcViewport.h"
#include "math/mOCS.h"

GC_DEFINE_GAME_TYPE(gcDoEntityForEach, 310)

int gcDoEntityForEach::s_nLoops = 0;
int gcDoEntityForEach::s_nVisited = 0;

bool gcDoEntityForEach::ReadFields(cReadBlock& block, cMemPool* pool)
{
    block.Read(nSelection);
    block.Read(nScreenSelection);
    entityTemplate.Read(block.GetFile(), pool);
    // A statement that fails its own read stays in the body, as the record's other parts do.
    body.Read(block);
    return gcEnumeration::ReadEntryRefs(block, pool, categories);
}

void gcDoEntityForEach::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    VisitChildren(flags, visit, context, mode, {&entityTemplate});
    body.VisitReferences(flags, this, visit, context, mode);
    const int n = categories.GetSize();
    for (int i = 0; i < n; ++i) {
        gcVisitChild(categories[i].Get(), flags, this, visit, context, mode);
    }
}

bool gcDoEntityForEach::EvaluateEntity(gcEvent::gcLoop& loop, gcEntity* entity) const
{
    // Only the three filtering selections can clear this; the players, the whole ring and an
    // unknown selection number pass each entity they offer.
    bool passes = true;
    switch (nSelection) {
    case kAnyCategory:
        passes = entity->HasAnyCategory(categories.GetSize(), categories.GetData());
        break;
    case kAllCategories:
        passes = entity->HasAllCategories(categories.GetSize(), categories.GetData());
        break;
    case kTemplate:
        passes = entity->GetTemplate() == static_cast<const cObject*>(entityTemplate.Get(true));
        break;
    default:
        break;
    }
    // A filtered-out entity answers true, since false would end the caller's walk; it is not
    // counted as visited either.
    if (!passes) {
        return true;
    }
    ++s_nVisited;
    return loop.Update(entity, body);
}

void gcDoEntityForEach::EvaluateOnScreen(gcEvent::gcLoop& loop) const
{
    eRect rect;
    eInputMouse::GetDragRect(&rect);
    const gcViewport* viewport = gcViewport::Get(0);
    if (viewport == nullptr) {
        return;
    }
    const eCamera& camera = viewport->GetCamera();
    for (int i = 0;; ++i) {
        gcEntity* entity = gcEntity::GetActiveEntity(i);
        if (entity == nullptr) {
            return;
        }
        mVec3 screen;
        if (!camera.XformWorldToScreen(entity->GetLocalToWorld().origin, &screen, -1, -1) ||
            !rect.Contains(mVec2(screen.x, screen.y))) {
            continue;
        }
        if (!EvaluateEntity(loop, entity)) {
            return;
        }
    }
}

float gcDoEntityForEach::Evaluate() const
{
    ++s_nLoops;
    gcEvent::gcLoop loop;
    if (nSelection == kPlayers) {
        // The player array is tested again before each slot, because the body may have run in
        // between and a null array must not be indexed.
        for (int slot = 0; slot < kNumPlayers && gcPlayer::s_players != nullptr; ++slot) {
            gcEntity* entity = gcPlayer::s_players[slot].GetEntity().Get();
            if (entity != nullptr && entity->IsActive() && !EvaluateEntity(loop, entity)) {
                break;
            }
        }
    } else if (nSelection == kEveryEntity) {
        gcEntity* first = gcEntity::s_pFirstEntity;
        for (gcEntity* entity = first; entity != nullptr;) {
            // Taken before the pass: the ring is circular and ends where it began.
            gcEntity* next = entity->GetNextEntity();
            if (!EvaluateEntity(loop, entity)) {
                break;
            }
            // A ring of one entity has next equal to first, so it gets a single pass.
            entity = next != first ? next : nullptr;
        }
    } else if (nScreenSelection == 1) {
        // The screen selection counts only for selections other than players and the whole ring;
        // the category or template filter still applies to what lies inside the rectangle.
        if (eInputMouse::IsDragging()) {
            EvaluateOnScreen(loop);
        }
    } else {
        // The count is read again before each step, so that entities the body lists are visited too.
        for (int i = 0; i < gcEntity::s_nActiveEntities && i < gcEntity::kMaxActiveEntities; ++i) {
            gcEntity* entity = gcEntity::s_pActiveEntities[i];
            if (entity != nullptr && !EvaluateEntity(loop, entity)) {
                break;
            }
        }
    }
    return loop.End();
}
