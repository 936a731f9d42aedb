/*
 * Resolves a stored camera choice to a camera at the moment of the call; nothing is cached, so the
 * result can change between calls. Get picks a fixed viewport's camera or the current one
 * directly, and for the entity kind passes the embedded selector's entity on to GetFromEntity.
 * Reading, copying and visiting treat the kind and the entity selector as one unit.
 */
#include "game/script/selectors/gcDesiredCamera.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "game/cinematic/gcCamera.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/players/gcPlayer.h"
#include "game/ui/managers/gcViewport.h"

SNOW_DEFINE_TYPE(gcDesiredCamera, cBase, 166)

gcDesiredCamera::gcDesiredCamera(cBase* owner) : cBase(owner), nKind(kEntity), entitySelector(this) {}

gcDesiredCamera& gcDesiredCamera::operator=(const gcDesiredCamera& source)
{
    if (this != &source) {
        nKind = source.nKind;
        entitySelector = source.entitySelector;
    }
    return *this;
}

gcDesiredCamera::~gcDesiredCamera() = default;

bool gcDesiredCamera::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    block.Read(nKind);
    // Uses the pool that holds this selector, not the one passed in, so the embedded selector
    // reads with the pool it lives in itself.
    entitySelector.Read(file, cMemPool::GetPoolFromPtr(this));
    return block.Finish();
}

bool gcDesiredCamera::Read(cReadBlock& enclosing)
{
    return Read(enclosing.GetFile(), cMemPool::GetPoolFromPtr(this));
}

void gcDesiredCamera::AssignCopy(const cBase* source)
{
    *this = *static_cast<const gcDesiredCamera*>(source);
}

void gcDesiredCamera::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                      unsigned int mode)
{
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    entitySelector.VisitReferences(flags, this, visit, context, mode);
}

gcCamera* gcDesiredCamera::Get(bool bValidate) const
{
    // Kinds 1 and 2 both name the first viewport; the fifth comes after the current camera.
    static constexpr int kViewportOfKind[] = {-1, 0, 0, 1, 2, 3, -1, 4};
    switch (nKind) {
    case kEntity: {
        const gcEntity* entity = entitySelector.GetLocallyControlled(true);
        return entity != nullptr ? GetFromEntity(entity, bValidate) : nullptr;
    }
    case kCurrent:
        return gcCamera::s_pCurCamera;
    case kViewport1:
    case kViewport1Too:
    case kViewport2:
    case kViewport3:
    case kViewport4:
    case kViewport5:
        // Only viewport kinds get here, so the -1 entries of kinds 0 and 6 are never used as an
        // index. Kind 5 gives viewport 3 and kind 7 gives viewport 4.
        return &gcViewport::s_viewports[kViewportOfKind[nKind]].m_gameCamera;
    default:
        return nullptr;
    }
}

gcCamera* gcDesiredCamera::GetFromEntity(const gcEntity* entity, bool)
{
    // Without this test a null entity would match the first viewport camera whose handle resolves
    // to null.
    if (entity == nullptr) {
        return nullptr;
    }
    for (gcViewport& viewport : gcViewport::s_viewports) {
        if (viewport.m_gameCamera.m_hEntity.Get() == entity) {
            return &viewport.m_gameCamera;
        }
    }
    // A player without a camera does not end the search; the viewport following the entity is
    // still tried.
    if (const gcPlayer* player = entity->GetPlayer()) {
        if (gcCamera* camera = player->GetCamera()) {
            return camera;
        }
    }
    gcViewport* following = gcViewport::Get(entity);
    return following != nullptr ? &following->m_gameCamera : nullptr;
}
