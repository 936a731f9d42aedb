#include "game/script/selectors/gcDesiredEntity.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/system/cSaturate.h"
#include "game/entity/gcEntity.h"
#include "game/entity/gcPlayer.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpression.h"

namespace {

gcEntity* AsEntity(cBase* object)
{
    return dcast<gcEntity*>(object);
}

gcEntity* PlayerEntity(int slot)
{
    const gcPlayer* player = gcPlayer::Get(slot);
    return player != nullptr ? player->GetEntity().Get() : nullptr;
}

} // namespace

gcEntity* gcDesiredEntityHelper::Get(bool) const
{
    const gcEventParams* params = gcEvent::GetCurParams();
    const gcEventStackData* data = gcEvent::GetCurStackData();
    if (params == nullptr || data == nullptr) {
        return nullptr;
    }
    switch (nPrimary) {
    case 1:
    case 2:
    case 3:
    case 4:
        return AsEntity(params->pObject[nPrimary - 1]);
    case 5:
    case 6:
    case 7:
    case 8:
        return PlayerEntity(nPrimary - 5);
    case kHandle:
        return hEntity.Get();
    case 10:
        return AsEntity(data->pLoopObject);
    case 11:
    case 12:
        return AsEntity(data->pObjects[nPrimary - 11]);
    case 13:
    case 14:
    case 15:
        return PlayerEntity(cSaturateCast<int>(data->fVar[nPrimary - 13]));
    case 16:
    case 17:
    case 18:
        return AsEntity(data->pObjects[nPrimary - 14]);
    case 19:
    case 20:
        return PlayerEntity(cSaturateCast<int>(data->fVar[nPrimary - 16]));
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
        return AsEntity(data->pObjects[nPrimary - 17]);
    default:
        // The map's manager entity joins with the map.
        return nullptr;
    }
}

gcDesiredEntity& gcDesiredEntity::operator=(const gcDesiredEntity& source)
{
    if (this != &source) {
        m_record = source.m_record;
    }
    return *this;
}

bool gcDesiredEntity::Read(cFile& file, cMemPool* pool)
{
    cReadBlock outer(file, 3);
    if (outer.GetVersion() != 3) {
        outer.Skip();
        return false;
    }
    {
        // The selector base: its relationship object is passed over.
        cReadBlock base(file, 1);
        if (base.GetVersion() != 1) {
            base.Skip();
            outer.Skip();
            return false;
        }
        base.Skip();
    }
    {
        cReadBlock record(file, 2);
        outer.Read(m_record.nPrimary);
        outer.Read(m_record.nRelationship1);
        outer.Read(m_record.nRelationship2);
        m_record.hEntity = cHandleT<gcEntity>();
        m_record.hEntity.Read(record, pool);
    }
    // The relationship entry is passed over.
    outer.Skip();
    return true;
}

bool gcDesiredEntity::Read(cReadBlock& enclosing)
{
    return Read(enclosing.GetFile(), cMemPool::GetPoolFromPtr(this));
}

void gcDesiredEntity::AssignCopy(const cBase* source)
{
    *this = *static_cast<const gcDesiredEntity*>(source);
}

void gcDesiredEntity::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                      unsigned int mode)
{
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    gcVisitChild(m_record.hEntity.Get(), flags, this, visit, context, mode);
}
