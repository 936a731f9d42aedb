#include "engine/init/eEngineTypes.h"

#include "core/objects/cGroup.h"
#include "core/objects/cNamed.h"
#include "core/objects/cObject.h"

const eEngineTypeRow* eEngineTypes::GetRow(unsigned int id)
{
    // The rows are sorted by id.
    int low = 0;
    int high = kNumTypes - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        if (s_rows[mid].id == id) {
            return &s_rows[mid];
        }
        if (s_rows[mid].id < id) {
            low = mid + 1;
        } else {
            high = mid - 1;
        }
    }
    return nullptr;
}

const cType* eEngineTypes::Register(unsigned int id)
{
    const eEngineTypeRow* row = GetRow(id);
    if (row == nullptr) {
        return nullptr;
    }
    const cNewFunc newFunc = row->bCreatable && row->getNewFunc != nullptr ? row->getNewFunc() : nullptr;
    // A class that registered itself (lazily, through its Type()) keeps its record; one still waiting for
    // its creation function takes the row's.
    if (const cType* record = cType::FromId(static_cast<int>(id))) {
        return cType::InitializeType(nullptr, nullptr, row->id, record->GetParentType(), newFunc, nullptr, nullptr, 0);
    }
    // Ancestors first: a parent may have a higher id than its child.
    const cType* parent = nullptr;
    switch (row->parentId) {
    case 1:
        parent = cBase::Type();
        break;
    case 2:
        parent = cNamed::Type();
        break;
    case 3:
        parent = cObject::Type();
        break;
    case 4:
        parent = cGroup::Type();
        break;
    default:
        parent = Register(row->parentId);
        break;
    }
    // A creatable class not built yet waits for the creation function its own registration gives.
    return cType::InitializeType(nullptr, nullptr, row->id, parent, newFunc, row->dataDirectory, row->fileExtension,
                                 row->flags, row->bCreatable && newFunc == nullptr);
}

void eEngineTypes::RegisterAll()
{
    for (const eEngineTypeRow& row : s_rows) {
        Register(row.id);
    }
}
