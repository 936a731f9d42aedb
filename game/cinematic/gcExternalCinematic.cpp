#include "game/cinematic/gcExternalCinematic.h"

#include "core/files/cReadBlock.h"
#include "game/core/gcGameTypes.h"

GC_DEFINE_GAME_TYPE(gcExternalCinematic, 521)

gcExternalCinematic::gcExternalCinematic(cBase* owner) : cObject(owner), m_cinematic(this) {}

gcExternalCinematic::~gcExternalCinematic() = default;

bool gcExternalCinematic::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<cObject>(this, pool, 1)) {
        return false;
    }
    // A refused embedded cinematic has skipped its own block and stays as it was.
    m_cinematic.Read(file, pool);
    return block.Finish();
}

void gcExternalCinematic::Reset(cMemPool*, bool)
{
    // The name record as read, stored hash included, so both compare equal.
    m_cinematic.cNamed::operator=(*this);
    m_cinematic.OnNameChanged();
}

void gcExternalCinematic::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                          unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    m_cinematic.VisitReferences(flags, this, visit, context, mode);
}

void gcExternalCinematic::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcExternalCinematic*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    cObject::operator=(*other);
    m_cinematic.AssignCopy(&other->m_cinematic);
}
