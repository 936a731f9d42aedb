#include "game/core/gcGameTypes.h"

#include "core/objects/cFactory.h"
#include "core/objects/cGroup.h"
#include "core/objects/cNamed.h"
#include "core/objects/cObject.h"
#include "core/text/cListSubscriber.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/platform/audio/eSoundData.h"
#include "engine/world/geometry/eDynamicGeom.h"
#include "engine/world/geometry/eDynamicGeomTemplate.h"
#include "net/messages/nwMsgType.h"

const cType* gcGameTypes::s_records[gcGameTypes::kNumTypes] = {};
const nwMsgType* gcGameTypes::s_messageTypes[gcGameTypes::kNumMessageTypes] = {};

namespace {

// Row index by type id, -1 for ids that are no class of the game layer. Built on first use: a
// class may register lazily before the game's static initialiser runs.
const short* RowIndex()
{
    static const struct Index
    {
        short rows[cType::kMaxTypes];
        Index()
        {
            for (short& row : rows) {
                row = -1;
            }
            const gcGameTypeRow* table = gcGameTypes::GetRows();
            for (int i = 0; i < gcGameTypes::kNumTypes; ++i) {
                rows[table[i].id] = static_cast<short>(i);
            }
        }
    } s_index;
    return s_index.rows;
}

} // namespace

const gcGameTypeRow* gcGameTypes::GetRow(unsigned int id)
{
    if (id >= static_cast<unsigned int>(cType::kMaxTypes)) {
        return nullptr;
    }
    const short row = RowIndex()[id];
    return row < 0 ? nullptr : &s_rows[row];
}

const cType* gcGameTypes::GetParentType(unsigned int parentId)
{
    if (GetRow(parentId) != nullptr) {
        return Register(parentId);
    }
    // The parents outside the game layer: core and engine classes, registered by their own Type().
    switch (parentId) {
    case 1:
        return cBase::Type();
    case 2:
        return cNamed::Type();
    case 3:
        return cObject::Type();
    case 4:
        return cGroup::Type();
    case 5:
        return cFactory::Type();
    case 23:
        return eDynamicGeom::Type();
    case 34:
        return eDynamicGeomTemplate::Type();
    case 38:
        return eSoundData::Type();
    case 57:
        return eSurface::Type();
    case 391:
        return cListSubscriber::Type();
    default:
        return nullptr;
    }
}

const cType* gcGameTypes::Register(unsigned int id)
{
    const gcGameTypeRow* row = GetRow(id);
    if (row == nullptr) {
        return nullptr;
    }
    const int index = static_cast<int>(row - s_rows);
    if (s_records[index] == nullptr) {
        const cType* parent = GetParentType(row->parentId);
        const cNewFunc newFunc = row->getNewFunc != nullptr && !row->bAbstract ? row->getNewFunc() : nullptr;
        // The first registration of an id wins: a class that registered itself earlier keeps its
        // record, and this returns it.
        s_records[index] = cType::InitializeType(nullptr, nullptr, row->id, parent, newFunc, row->dataDirectory,
                                                 row->fileExtension, row->flags);
    }
    return s_records[index];
}

void gcGameTypes::RegisterAll()
{
    for (const gcGameTypeRow& row : s_rows) {
        Register(row.id);
    }
    for (int i = 0; i < kNumMessageTypes; ++i) {
        const gcGameMessageRow& message = s_messageRows[i];
        s_messageTypes[i] =
            nwMsgType::InitializeType(message.id, message.flag, message.className, message.newFunc, message.sender);
    }
}
