/*
 * Keeps a single animation configuration inside a managed resource, from construction through
 * loading and copying to destruction. The configuration is made in the pool that holds the object,
 * found from the object's own address, and the copy is placed there too. Naming depends on
 * loading: Reset takes the clip's name from the configuration, so it has an effect only once a
 * clip is there.
 */
#include "game/entity/attacks/gcEntityCustomAnimation.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/model/eAnimation.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/animation/gcEntityAnimationConfig.h"
#include "game/script/core/gcExpression.h"

GC_DEFINE_GAME_TYPE(gcEntityCustomAnimation, 406)

gcEntityCustomAnimation::gcEntityCustomAnimation(cBase* owner) : cObject(owner)
{
    m_pAnimation = new (cMemPool::GetPoolFromPtr(this)) gcEntityAnimationConfig(this);
}

gcEntityCustomAnimation::~gcEntityCustomAnimation()
{
    delete m_pAnimation;
    m_pAnimation = nullptr;
}

bool gcEntityCustomAnimation::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<cObject>(this, pool, 1)) {
        return false;
    }
    // The record is polymorphic, so the slot is passed as a plain cBase pointer and written back
    // even when the record was refused.
    cBase* held = m_pAnimation;
    // A held record that is refused has been skipped whole; it costs only itself.
    block.ReadBase(pool, this, held, gcEntityAnimationConfig::Type());
    m_pAnimation = static_cast<gcEntityAnimationConfig*>(held);
    return block.Finish();
}

void gcEntityCustomAnimation::Reset(cMemPool*, bool)
{
    // A name already given wins; without a configuration or a clip there is no name to take.
    if (!GetName().IsEmpty() || m_pAnimation == nullptr || m_pAnimation->m_animation.Get() == nullptr) {
        return;
    }
    SetName(m_pAnimation->m_animation.GetName());
    OnNameChanged();
}

void gcEntityCustomAnimation::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcEntityCustomAnimation*>(source);
    // Self-copy has to stop here, since the delete below would destroy the configuration about to
    // be copied.
    if (other == nullptr || other == this) {
        return;
    }
    cObject::operator=(*other);
    delete m_pAnimation;
    // Cleared first, so that a source without a configuration leaves null and not a dangling
    // pointer.
    m_pAnimation = nullptr;
    if (other->m_pAnimation != nullptr) {
        m_pAnimation =
            static_cast<gcEntityAnimationConfig*>(other->m_pAnimation->Copy(cMemPool::GetPoolFromPtr(this), this));
    }
}

void gcEntityCustomAnimation::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                              unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(m_pAnimation, flags, this, visit, context, mode);
}
