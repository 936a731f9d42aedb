#include "game/script/actions/gcDoEntityAttach.h"

#include "game/core/gcGameTypes.h"
#include "game/entity/controllers/gcEntityControllerCommonState.h"
#include "game/entity/core/gcEntity.h"
#include "game/entity/templates/gcEntityTemplate.h"
#include "math/mOCS.h"

GC_DEFINE_GAME_TYPE(gcDoEntityAttach, 342)

int gcDoEntityAttach::s_nAttached = 0;
int gcDoEntityAttach::s_nDetached = 0;

gcDoEntityAttach::gcDoEntityAttach(cBase* owner)
    : gcEntityAction(owner), child(this), parent(this), nodeIndex(this), detachSpeed(this)
{
}

gcDoEntityAttach::~gcDoEntityAttach() = default;

bool gcDoEntityAttach::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, kRow.version);
    if (!ReadFrame(block, pool, kRow)) {
        return false;
    }
    block.Read(nOperation);
    child.Read(block);
    parent.Read(block);
    nodeName.Read(block);
    nodeIndex.Read(block);
    detachSpeed.Read(block);
    return true;
}

void gcDoEntityAttach::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                       unsigned int mode)
{
    gcEntityAction::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(&child, flags, this, visit, context, mode);
    gcVisitChild(&parent, flags, this, visit, context, mode);
    nodeIndex.VisitReferences(flags, this, visit, context, mode);
    detachSpeed.VisitReferences(flags, this, visit, context, mode);
}

void gcDoEntityAttach::AssignCopy(const cBase* source)
{
    cAssignCopyFields(this, source);
}

float gcDoEntityAttach::Evaluate() const
{
    gcEntity* target = GetLocalEntity(child);
    if (target == nullptr) {
        return kMissing;
    }
    if (nOperation == kAttach) {
        gcEntity* holder = parent.Get(true);
        if (holder == nullptr) {
            return kDone;
        }
        cName node;
        GetAttachNode(&node);
        if (node.IsEmpty()) {
            const gcEntityTemplate* tmpl = target->GetEntityTemplate();
            if (tmpl != nullptr) {
                node = tmpl->m_attachNode;
            }
        }
        const int index = node.IsEmpty() ? -1 : holder->GetModel().GetSubObjectIndex(node, 0);
        target->AttachToParent(holder, index, false);
        ++s_nAttached;
    } else if (nOperation == kDetach) {
        const float speed = GetFloat(detachSpeed);
        if (speed != 0.0f) {
            const mOCS& frame = target->GetLocalToWorld();
            if (gcEntityControllerCommonState* state = target->GetCommonControllerState()) {
                state->m_velocity.Set(frame.forward.x * speed, frame.forward.y * speed, frame.forward.z * speed);
            }
        }
        target->Detach(false, false);
        ++s_nDetached;
    }
    return kDone;
}
