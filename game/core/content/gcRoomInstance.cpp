#include "game/core/content/gcRoomInstance.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "engine/world/scene/eRoom.h"
#include "engine/world/scene/eRoomEnvironment.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"

GC_DEFINE_GAME_TYPE(gcRoomInstance, 544)

namespace {

eRoom* ResolveRoom(const cHandle& handle)
{
    cObject* object = handle.Get();
    return object != nullptr ? dcast<eRoom*>(static_cast<cBase*>(object)) : nullptr;
}

} // namespace

gcRoomInstance::gcRoomInstance(cBase* owner) : cObject(owner), event1(this), event2(this) {}

gcRoomInstance::~gcRoomInstance()
{
    if (eRoom* room = ResolveRoom(hRoom)) {
        // Another instance read later owns the back-reference now; leave it to that one.
        const cBase* self = this;
        room->m_pInstance.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    }
    event2.GetStatements().DeleteExpressions();
    event1.GetStatements().DeleteExpressions();
}

bool gcRoomInstance::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<cObject>(this, pool, 1)) {
        return false;
    }
    // Each reference keeps only an object of its own class: the room hands its environment handle
    // to the cameras as an environment, whatever the data named.
    cHandleT<eRoom> room;
    room.Read(block, pool);
    hRoom = room;
    cHandleT<eRoomEnvironment> environment;
    environment.Read(block, pool);
    hEnvironment = environment;
    cMemPool* ownPool = cMemPool::GetPoolFromPtr(this);
    for (gcEvent* event : {&event1, &event2}) {
        event->Read(file, ownPool);
        // An event that ran past this record leaves nothing of it to read: the records after this
        // one start at its end.
        if (block.IsPastEnd()) {
            block.Skip();
            return false;
        }
    }
    Reset(pool, false);
    return block.Finish();
}

void gcRoomInstance::Reset(cMemPool*, bool)
{
    eRoom* room = ResolveRoom(hRoom);
    if (room == nullptr) {
        return;
    }
    room->m_environment = hEnvironment;
    room->m_pInstance.store(this, std::memory_order_release);
}

void gcRoomInstance::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                     unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(hRoom.Get(), flags, this, visit, context, mode);
    gcVisitChild(hEnvironment.Get(), flags, this, visit, context, mode);
    event1.VisitReferences(flags, this, visit, context, mode);
    event2.VisitReferences(flags, this, visit, context, mode);
}

void gcRoomInstance::AssignCopy(const cBase* source)
{
    if (source == nullptr || !source->IsA(gcRoomInstance::Type())) {
        return;
    }
    const gcRoomInstance& other = *static_cast<const gcRoomInstance*>(source);
    cObject::operator=(other);
    hRoom = other.hRoom;
    hEnvironment = other.hEnvironment;
    event1 = other.event1;
    event2 = other.event2;
}
