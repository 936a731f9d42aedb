/*
 * Gives one attack a managed resource of its own, which creates, loads, copies and deletes it. The
 * attack shares the object's pool, both when the constructor makes it and when AssignCopy
 * duplicates it. The name is borrowed from two levels down, the clip in the attack's animation
 * configuration, so Reset can supply one only after that clip is set.
 */
#include "game/entity/attacks/gcEntityCustomAttack.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/model/eAnimation.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/attacks/gcEntityAttack.h"
#include "game/script/core/gcExpression.h"

GC_DEFINE_GAME_TYPE(gcEntityCustomAttack, 461)

gcEntityCustomAttack::gcEntityCustomAttack(cBase* owner) : cObject(owner)
{
    m_pAttack = new (cMemPool::GetPoolFromPtr(this)) gcEntityAttack(this);
}

gcEntityCustomAttack::~gcEntityCustomAttack()
{
    delete m_pAttack;
    m_pAttack = nullptr;
}

bool gcEntityCustomAttack::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    // The object part is read within the version check, so a failure there leaves the held attack
    // untouched.
    if (!block.CheckVersion<cObject>(this, pool, 1)) {
        return false;
    }
    cBase* held = m_pAttack;
    // A held record that is refused has been skipped whole; it costs only itself.
    block.ReadBase(pool, this, held, gcEntityAttack::Type());
    m_pAttack = static_cast<gcEntityAttack*>(held);
    return block.Finish();
}

void gcEntityCustomAttack::Reset(cMemPool*, bool)
{
    // The null test on the attack must come before the look into its animation.
    if (!GetName().IsEmpty() || m_pAttack == nullptr || m_pAttack->m_animation.m_animation.Get() == nullptr) {
        return;
    }
    SetName(m_pAttack->m_animation.m_animation.GetName());
    OnNameChanged();
}

void gcEntityCustomAttack::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcEntityCustomAttack*>(source);
    // A source of another type changes nothing, and a self-copy would delete its own source below.
    if (other == nullptr || other == this) {
        return;
    }
    cObject::operator=(*other);
    delete m_pAttack;
    m_pAttack = nullptr;
    // The copy is deep: the two objects never share an attack, because each destructor deletes its
    // own.
    if (other->m_pAttack != nullptr) {
        m_pAttack = static_cast<gcEntityAttack*>(other->m_pAttack->Copy(cMemPool::GetPoolFromPtr(this), this));
    }
}

void gcEntityCustomAttack::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                           unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(m_pAttack, flags, this, visit, context, mode);
}
