#include "game/entity/animation/gcEntityAnimationConfig.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "game/core/gcGameTypes.h"
#include "game/entity/animation/gcAnimationEvents.h"
#include "game/entity/core/gcEntityVisit.h"
#include "game/script/core/gcValue.h"

GC_DEFINE_GAME_TYPE(gcEntityAnimationConfig, 176)
GC_DEFINE_GAME_TYPE(gcEntityAnimationConfigSet, 177)

namespace {

// A handle record is at least its type id and version.
constexpr unsigned int kMinHandleBytes = 4;

// Replaces slot with a copy of source made in pool (empty when source is).
template <class T> void ReplaceWithCopy(T*& slot, const T* source, cMemPool* pool, cBase* owner)
{
    delete slot;
    slot = nullptr;
    if (source != nullptr) {
        slot = dcast<T*>(source->Copy(pool, owner));
    }
}

} // namespace

gcEntityAnimationConfig::~gcEntityAnimationConfig()
{
    m_timedEvents.RemoveAll();
    delete m_pEvents;
    delete m_pSoundSlot;
}

gcEntityAnimationConfig& gcEntityAnimationConfig::operator=(const gcEntityAnimationConfig& other)
{
    if (&other == this) {
        return *this;
    }
    m_animation = other.m_animation;
    if (m_sounds.GetSize() != other.m_sounds.GetSize()) {
        m_sounds = other.m_sounds;
    } else {
        for (int i = 0; i < m_sounds.GetSize(); ++i) {
            m_sounds[i] = other.m_sounds[i];
        }
    }
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    ReplaceWithCopy(m_pSoundSlot, other.m_pSoundSlot, pool, this);
    ReplaceWithCopy(m_pEvents, other.m_pEvents, pool, this);
    m_nFlags = other.m_nFlags;
    m_timedEvents = other.m_timedEvents;
    return *this;
}

void gcEntityAnimationConfig::AssignCopy(const cBase* source)
{
    if (const auto* other = dcast<const gcEntityAnimationConfig*>(source)) {
        *this = *other;
    }
}

bool gcEntityAnimationConfig::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 5);
    if (!block.CheckVersion(5)) {
        return false;
    }
    m_animation.Read(block, pool);

    // A count the block cannot hold is damage: it fails before anything is allocated.
    unsigned int count = 0;
    block.Read(count);
    const unsigned int position = file.GetCurrentPos();
    if (position > block.GetEnd() || count > (block.GetEnd() - position) / kMinHandleBytes ||
        (static_cast<int>(count) != m_sounds.GetSize() &&
         !m_sounds.SetSize(static_cast<int>(count), cHandleT<eSoundData>()))) {
        block.Skip();
        return false;
    }
    for (int i = 0; i < m_sounds.GetSize(); ++i) {
        m_sounds[i].Read(block, pool);
    }
    block.Read(m_nFlags);

    // A refused event set, timed event or expression costs only itself; a timed-event count the
    // block cannot hold leaves the rest out of step.
    block.ReadBase(pool, this, m_pEvents);
    if (!m_timedEvents.ReadEach(block)) {
        block.Skip();
        return false;
    }
    bool inExpression = true;
    {
        // The expression's block is read whatever its version; a refused expression costs only itself.
        cReadBlock expression(file, 1);
        expression.ReadBase(pool, this, m_pSoundSlot);
        inExpression = expression.Finish();
    }
    const bool inside = block.Finish();
    return inExpression && inside;
}

void gcEntityAnimationConfig::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                              unsigned int mode)
{
    cBase::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitReference(m_animation.Get(), flags, this, visit, context, mode);
    for (int i = 0; i < m_sounds.GetSize(); ++i) {
        gcVisitReference(m_sounds[i].Get(), flags, this, visit, context, mode);
    }
    gcVisitChild(m_pSoundSlot, flags, this, visit, context, mode);
    gcVisitChild(m_pEvents, flags, this, visit, context, mode);
    for (int i = 0; i < m_timedEvents.GetSize(); ++i) {
        gcVisitChild(m_timedEvents[i], flags, this, visit, context, mode);
    }
}

bool gcEntityAnimationConfigSet::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    // A refused configuration costs only itself; a damaged count fails the set.
    if (block.GetVersion() != 1 || !gcNamedSet::Read(file, pool) || !m_configs.ReadEach(block)) {
        block.Skip();
        return false;
    }
    Reset(pool, false);
    return block.Finish();
}

void gcEntityAnimationConfigSet::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcEntityAnimationConfigSet*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    hEnumeration = other->hEnumeration;
    m_configs = other->m_configs;
}

void gcEntityAnimationConfigSet::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                                 unsigned int mode)
{
    gcNamedSet::VisitReferences(flags, referrer, visit, context, mode);
    for (int i = 0; i < m_configs.GetSize(); ++i) {
        gcVisitChild(m_configs[i], flags, this, visit, context, mode);
    }
}
