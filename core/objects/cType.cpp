/*
 * Builds and searches the run-time type records. InitializeType constructs the whole table on its
 * first call, then finds or fills the slot numbered by the id; Initialize copies what a class
 * leaves out from its parent and links the record among the parent's children. A parent therefore
 * has to be registered before its subclasses. FromId and IsDerivedFrom read the records without
 * changing them.
 */
#include "core/objects/cType.h"

#include <new>

namespace {
// Raw, zero-initialised storage: classes register from any module's static initialisers, possibly
// before this file's own, so the records are built on the first registration and never destroyed
// (static destructors of other modules may still ask for types).
alignas(cType) unsigned char s_typesList[sizeof(cType) * cType::kMaxTypes];
} // namespace

// Both statics have constant initialisers, so they are set before any module's dynamic
// initialisers run and cannot wipe an earlier registration.
cType* cType::s_types = nullptr;
bool cType::s_bInitialized = false;

cType::cType()
    : m_flags(0), m_typeId(0), m_pName(nullptr), m_pShortName(nullptr), m_pNewFunc(nullptr), m_pDataDirectory(nullptr),
      m_pFileExtension(nullptr), m_pParent(nullptr), m_bNewFuncPending(false), m_pFirstChild(nullptr), m_pPrevSibling(nullptr),
      m_pNextSibling(nullptr)
{
}

cType::~cType() = default;

cType* cType::InitializeType(const char* name, const char* shortName, unsigned int id, const cType* parent,
                             cNewFunc newFunc, const char* dataDirectory, const char* fileExtension, unsigned int flags,
                             bool newFuncLater)
{
    if (!s_bInitialized) {
        cType* table = reinterpret_cast<cType*>(s_typesList);
        for (int i = 0; i < kMaxTypes; ++i) {
            new (&table[i]) cType();
        }
        s_types = table;
        s_bInitialized = true;
    }
    if (id >= static_cast<unsigned int>(kMaxTypes)) {
        return nullptr;
    }
    cType* record = &s_types[id];
    // A constructed but unregistered slot holds id 0, so equality marks the slot as taken.
    if (record->m_typeId == id) {
        if (record->m_bNewFuncPending && newFunc != nullptr) {
            record->m_pNewFunc = newFunc;
            record->m_bNewFuncPending = false;
        }
        return record;
    }
    record->Initialize(name, shortName, id, parent, newFunc, dataDirectory, fileExtension, flags);
    record->m_bNewFuncPending = newFuncLater && newFunc == nullptr;
    return record;
}

void cType::Initialize(const char* name, const char* shortName, unsigned int id, const cType* parent, cNewFunc newFunc,
                       const char* dataDirectory, const char* fileExtension, unsigned int flags)
{
    m_pName = name;
    m_pShortName = shortName;
    m_typeId = id;
    m_pParent = parent;
    m_pNewFunc = newFunc;
    m_pDataDirectory =
        dataDirectory != nullptr ? dataDirectory : (parent != nullptr ? parent->m_pDataDirectory : nullptr);
    m_pFileExtension =
        fileExtension != nullptr ? fileExtension : (parent != nullptr ? parent->m_pFileExtension : nullptr);
    // Zero means not given, so a class cannot drop its parent's flags by passing 0: under an
    // external parent it becomes external too.
    m_flags |= flags != 0 ? flags : (parent != nullptr ? parent->m_flags : 0u);

    m_pFirstChild = nullptr;
    // A lone child is its own neighbour on both sides, which lets the append below find the last
    // child through the first.
    m_pPrevSibling = this;
    m_pNextSibling = this;
    if (parent != nullptr) {
        cType* first = parent->m_pFirstChild;
        if (first == nullptr) {
            parent->m_pFirstChild = this;
        } else {
            // Appended just before the first child: the end of the circular list.
            cType* last = first->m_pPrevSibling;
            // Adding C after A and B: last is B, so B leads to C, C leads to A, and A's previous
            // becomes C.
            m_pPrevSibling = last;
            m_pNextSibling = first;
            last->m_pNextSibling = this;
            first->m_pPrevSibling = this;
        }
    }
}

const cType* cType::FromId(int id)
{
    if (!s_bInitialized || id < 1 || id >= kMaxTypes) {
        return nullptr;
    }
    const cType* record = &s_types[id];
    return record->m_typeId == static_cast<unsigned int>(id) ? record : nullptr;
}

bool cType::IsDerivedFrom(const cType* other) const
{
    if (other == nullptr) {
        return false;
    }
    // Comparing addresses is enough because each id has a single record.
    for (const cType* t = this; t != nullptr; t = t->m_pParent) {
        if (t == other) {
            return true;
        }
    }
    return false;
}
