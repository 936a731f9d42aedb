#include "game/script/actions/gcDoEntitySetAttractor.h"

#include "game/core/gcGameTypes.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"

GC_DEFINE_GAME_TYPE(gcDoEntitySetAttractor, 507)

gcDoEntitySetAttractor::gcDoEntitySetAttractor(cBase* owner)
    : gcEntityAction(owner), entity(this), attractor(this), nodeIndex(this)
{
}

gcDoEntitySetAttractor::~gcDoEntitySetAttractor() = default;

bool gcDoEntitySetAttractor::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kRow.version);
    if (!ReadFrame(block, pool, kRow)) {
        return false;
    }
    block.Read(nOperation);
    entity.Read(block);
    attractor.Read(block);
    nodeName.Read(block);
    nodeIndex.Read(block);
    return true;
}

void gcDoEntitySetAttractor::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                             unsigned int mode)
{
    gcEntityAction::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(&entity, flags, this, visit, context, mode);
    gcVisitChild(&attractor, flags, this, visit, context, mode);
    nodeIndex.VisitReferences(flags, this, visit, context, mode);
}

void gcDoEntitySetAttractor::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoEntitySetAttractor::Evaluate() const
{
    gcEntity* target = GetLocalEntity(entity);
    if (target == nullptr) {
        return kMissing;
    }
    gcEntityControllerCommonState* state = target->GetCommonControllerState();
    if (nOperation == kSet) {
        gcEntity* by = attractor.Get(true);
        if (by == nullptr) {
            return kDone;
        }
        cName node;
        GetAttractNode(&node);
        if (state != nullptr) {
            state->m_attractor = cHandleT<gcEntity>(by);
            state->m_nAttractorNode = node.IsEmpty() ? -1 : by->GetModel().GetSubObjectIndex(node, 0);
        }
    } else if (nOperation == kClear && state != nullptr) {
        state->m_attractor = cHandleT<gcEntity>();
        state->m_nAttractorNode = -1;
    }
    return kDone;
}
