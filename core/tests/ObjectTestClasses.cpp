/*
 * Defines small resources that read and copy themselves, and a scope that owns the objects a test
 * makes. The scope keeps its pointers packed at the front of a fixed array: Make appends, Destroy
 * closes the hole, and the destructor deletes what is left.
 */
#include "core/tests/ObjectTestClasses.h"

#include "core/files/cReadBlock.h"

std::atomic<int> tObject::s_live{0};

SNOW_DEFINE_TYPE(tObject, cObject, 740, "TestObjects", "tob")
SNOW_DEFINE_TYPE(tExternalObject, tObject, 741, nullptr, nullptr, cType::kFlagExternal)
SNOW_DEFINE_TYPE(tNamedCounter, cNamed, 742)

bool tObject::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !cNamed::Read(file, pool)) {
        block.Skip();
        return false;
    }
    block.Read(m_value);
    return true;
}

void tObject::AssignCopy(const cBase* source)
{
    if (const tObject* other = dcast<const tObject*>(source)) {
        cNamed::AssignCopy(other);
        m_value = other->m_value;
    }
}

tObjectScope::~tObjectScope()
{
    for (int i = 0; i < m_count; ++i) {
        delete m_objects[i];
    }
}

tObject* tObjectScope::Make(const cGUID& guid, bool add)
{
    // Checked before anything is created, so a full scope leaves no object without an owner.
    if (m_count == kMax) {
        return nullptr;
    }
    tObject* object = new tObject(nullptr);
    object->SetGUID(guid);
    if (add) {
        cManager::Add(object);
    }
    m_objects[m_count++] = object;
    return object;
}

void tObjectScope::Destroy(tObject* object)
{
    for (int i = 0; i < m_count; ++i) {
        if (m_objects[i] == object) {
            delete object;
            // The last pointer fills the hole, so order is not kept: destroying A of A, B, C
            // leaves C, B.
            m_objects[i] = m_objects[--m_count];
            return;
        }
    }
}

namespace {
// Like a module's static initialiser: references find classes by id only once they are registered.
const bool s_registered = [] {
    tObject::Type();
    tExternalObject::Type();
    tNamedCounter::Type();
    return true;
}();
} // namespace
