#include "core/tests/TestClasses.h"

#include "core/files/cReadBlock.h"

int tBase::s_live = 0;
int tBase::s_constructed = 0;

SNOW_DEFINE_TYPE(tBase, cBase, 744, "TestData", "tst")
SNOW_DEFINE_TYPE(tDerived, tBase, 745)
SNOW_DEFINE_ABSTRACT_TYPE(tAbstract, cBase, 746)
SNOW_DEFINE_TYPE(tMeshLike, cBase, 748, "Meshes", "msh", cType::kFlagExternal)
SNOW_DEFINE_TYPE(tNode, cBase, 749)

// tNullNew spells its members out: its creation function exists but never creates anything.
const cType* tNullNew::s_pType = nullptr;
const cType* tNullNew::Type()
{
    return cRegisterType<tNullNew, cBase>(s_pType, 747, &tNullNew::New, {});
}
const cType* tNullNew::GetType() const
{
    return Type();
}
cBase* tNullNew::New(cMemPool*, cBase*)
{
    return nullptr;
}
cNewFunc tNullNew::GetNewFunc()
{
    return &tNullNew::New;
}

void tBase::AssignCopy(const cBase* source)
{
    if (const tBase* other = dcast<const tBase*>(source)) {
        m_value = other->m_value;
    }
}

void tDerived::AssignCopy(const cBase* source)
{
    tBase::AssignCopy(source);
    if (const tDerived* other = dcast<const tDerived*>(source)) {
        m_extra = other->m_extra;
        m_extra2 = other->m_extra2;
    }
}

// The test classes read like every class: unknown versions are skipped and fail; the base class's
// block comes first.
bool tBase::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<cBase>(this, pool, 1)) {
        return false;
    }
    block.Read(m_value);
    return true;
}

bool tDerived::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 2);
    if (!block.CheckVersion<tBase>(this, pool, 1, 2)) {
        return false;
    }
    block.Read(m_extra);
    if (block.GetVersion() >= 2) {
        block.Read(m_extra2);
    }
    return true;
}

bool tNode::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion(1)) {
        return false;
    }
    block.Read(m_value);
    return block.ReadBase(pool, this, m_pChild);
}

namespace {
// Like a module's static initialiser: the reader finds classes by id only once they are registered.
const bool s_registered = [] {
    tBase::Type();
    tDerived::Type();
    tAbstract::Type();
    tNullNew::Type();
    tMeshLike::Type();
    tNode::Type();
    return true;
}();
} // namespace
