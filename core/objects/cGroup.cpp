/*
 * Keeps the objects of one managed type in a circular doubly linked list whose head is m_pFirst,
 * and creates, finds, reads, visits and deletes them. CreateObject and CopyObject both go through
 * AddObject, which links the object, makes the group its owner and registers it with cManager.
 * DeleteObject relies on the object to unlink itself as it is destroyed. Clean deletes objects
 * without a visit mark, so the marks must be set before it runs.
 */
#include "core/objects/cGroup.h"

#include "core/objects/cHandle.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cObject.h"
#include "core/files/cReadBlock.h"

SNOW_DEFINE_ABSTRACT_TYPE(cGroup, cBase, 4)

bool (*cGroup::s_CleanNotify)(cObject* object) = nullptr;

// A null managed type counts as embedded, which also makes Clean leave the group alone.
cGroup::cGroup(cBase* owner, const cType* managedType)
    : cBase(owner), m_bEmbedded(managedType == nullptr || !managedType->IsExternal()), m_pFirst(nullptr)
{
}

cGroup::~cGroup()
{
    RemoveAll();
}

bool cGroup::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (block.GetVersion() != 2) {
        block.Skip();
        return false;
    }
    bool present = false;
    // A missing byte reads as 0, so a truncated file ends the list.
    while (block.Read(present) && present) {
        cHandle handle;
        handle.Read(block, pool);
        if (cObject* object = handle.Get()) {
            object->AddFlags(cObject::kFlagEmbedded);
        }
    }
    return true;
}

void cGroup::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    // In a clean-up pass an external object is kept only when something else references it.
    if ((mode & 1) != 0 && IsManagedTypeExternal()) {
        return;
    }
    cObject* object = m_pFirst;
    if (object == nullptr) {
        return;
    }
    do {
        // Taken before the visit, in case the visit unlinks the object and clears its links.
        cObject* next = object->m_pNextInGroup;
        // An object already visited is reported but not entered again, so references that form a
        // cycle do not recurse without end.
        if (object->WasReferenceVisited(flags)) {
            if (visit != nullptr) {
                visit(this, object, context);
            }
        } else {
            object->VisitReferences(flags, this, visit, context, mode);
        }
        object = next;
    } while (object != m_pFirst && object != nullptr);
}

cObject* cGroup::CreateObject(const cType* type, const cGUID& guid, cMemPool* pool, bool platform, bool embedded)
{
    if (type == nullptr || type->GetNewFunc() == nullptr) {
        return nullptr;
    }
    cBase* base = type->GetNewFunc()(pool, this);
    cObject* object = dcast<cObject*>(base);
    // Null covers both a failed New and an object that is not a cObject; deleting a null base does
    // nothing.
    if (object == nullptr) {
        delete base;
        return nullptr;
    }
    if (!AddObject(object, guid, platform, embedded)) {
        DeleteObject(object);
        return nullptr;
    }
    return object;
}

bool cGroup::AddObject(cObject* object, const cGUID& guid, bool platform, bool embedded)
{
    if (m_pFirst == nullptr) {
        m_pFirst = object;
        object->m_pNextInGroup = object;
        object->m_pPrevInGroup = object;
    } else {
        // In the circular list the head's previous link is the last object, so appending needs no
        // walk: with A and B present, C goes between B and A, and m_pFirst stays A.
        cObject* last = m_pFirst->m_pPrevInGroup;
        object->m_pPrevInGroup = last;
        object->m_pNextInGroup = m_pFirst;
        last->m_pNextInGroup = object;
        m_pFirst->m_pPrevInGroup = object;
    }
    object->SetGUID(guid);
    object->SetOwner(this);
    if (platform) {
        object->AddFlags(cObject::kFlagPlatform);
    }
    if (embedded || m_bEmbedded) {
        object->AddFlags(cObject::kFlagEmbedded);
    }
    // By now the object is linked and owned, so a caller that gets false must remove it with
    // DeleteObject, as CreateObject and CopyObject do.
    return cManager::Add(object);
}

cObject* cGroup::CopyObject(const cObject* source, const cGUID& guid, cMemPool* pool)
{
    const cType* type = source->GetType();
    if (type->GetNewFunc() == nullptr) {
        return nullptr;
    }
    cBase* base = type->GetNewFunc()(pool, this);
    cObject* object = dcast<cObject*>(base);
    if (object == nullptr) {
        delete base;
        return nullptr;
    }
    if (!AddObject(object, guid, source->HasFlags(cObject::kFlagPlatform), source->HasFlags(cObject::kFlagEmbedded))) {
        DeleteObject(object);
        return nullptr;
    }
    object->AssignCopy(source);
    return object;
}

cObject* cGroup::FindObject(const cGUID& guid) const
{
    cObject* object = m_pFirst;
    if (object == nullptr) {
        return nullptr;
    }
    do {
        if (object->GetGUID() == guid) {
            return object;
        }
        object = object->m_pNextInGroup;
    } while (object != m_pFirst);
    return nullptr;
}

bool cGroup::ReadLocalized(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    bool present = false;
    while (block.Read(present) && present) {
        cHandle handle;
        handle.Read(block, pool);
        if (cObject* object = handle.Get()) {
            object->AddFlags(cObject::kFlagLocalized);
        }
    }
    return true;
}

void cGroup::RemoveAll()
{
    // Each object unlinks itself, so the head moves on until the list is empty.
    while (m_pFirst != nullptr) {
        DeleteObject(m_pFirst);
    }
}

void cGroup::ClearVisitedReferences(unsigned int bits)
{
    cObject* object = m_pFirst;
    if (object == nullptr) {
        return;
    }
    do {
        object->ClearFlags(bits & cObject::kVisitMask);
        object = object->m_pNextInGroup;
    } while (object != m_pFirst);
}

bool cGroup::Clean(unsigned int bits, bool checkOnly)
{
    if (m_bEmbedded || !IsManagedTypeExternal() || m_pFirst == nullptr) {
        return true;
    }
    cObject* object = m_pFirst;
    // The end is fixed before anything is deleted, because deleting the head moves m_pFirst. With
    // A, B and C in the list and A unmarked, the head becomes B, and the walk still ends after C.
    cObject* const last = m_pFirst->m_pPrevInGroup;
    for (;;) {
        // Taken first: the object may be deleted below.
        cObject* next = object->m_pNextInGroup;
        const bool wasLast = object == last;
        if (!checkOnly) {
            object->ClearFlags(bits & cObject::kVisitMask);
        }
        if (!object->HasFlags(cObject::kVisitMask)) {
            // The hook is asked in a checkOnly pass as well. Its refusal stops the pass, and
            // objects deleted before it stay deleted.
            if (s_CleanNotify != nullptr && !s_CleanNotify(object)) {
                return false;
            }
            if (!checkOnly) {
                DeleteObject(object);
            }
        }
        if (wasLast || m_pFirst == nullptr) {
            break;
        }
        object = next;
    }
    return true;
}

void cGroup::DeleteObject(cObject* object)
{
    // The object opened the chunk it was loaded into, so its address names the chunk; everything
    // the object allocated inside the chunk goes back with it.
    cMemBlockAllocation release(object);
    // release goes out of scope after this, so the destructor still runs on memory that has not
    // been given back.
    delete object;
}

void cGroup::Unlink(cObject* object)
{
    // A null link means the object is in no list, so a second call does nothing.
    if (object->m_pNextInGroup == nullptr) {
        return;
    }
    // An object linked to itself is the only one in its list, so no neighbours need joining.
    if (object->m_pNextInGroup == object) {
        if (m_pFirst == object) {
            m_pFirst = nullptr;
        }
    } else {
        if (m_pFirst == object) {
            m_pFirst = object->m_pNextInGroup;
        }
        object->m_pPrevInGroup->m_pNextInGroup = object->m_pNextInGroup;
        object->m_pNextInGroup->m_pPrevInGroup = object->m_pPrevInGroup;
    }
    object->m_pNextInGroup = nullptr;
    object->m_pPrevInGroup = nullptr;
}

int cGroup::GetNumObjects() const
{
    int count = 0;
    const cObject* object = m_pFirst;
    if (object == nullptr) {
        return 0;
    }
    do {
        ++count;
        object = object->m_pNextInGroup;
    } while (object != m_pFirst);
    return count;
}
