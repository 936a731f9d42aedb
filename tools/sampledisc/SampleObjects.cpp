/*
 * Implements a factory and the two kinds of resource it loads, texts and values, with their
 * groups. Each Read opens a version 1 block, reads the base class's part first and then its own
 * data; another version or a failing base part skips the block and returns false. The AssignCopy
 * methods leave the target as it is when the source does not cast to their own class.
 */
#include "tools/sampledisc/SampleObjects.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_TYPE(sSampleFactory, cFactory, 744, "Samples", "smp", cType::kFlagExternal)
SNOW_DEFINE_TYPE(sText, cObject, 745, "SampleTexts", "stx", cType::kFlagExternal)
SNOW_DEFINE_TYPE(sTextGroup, cGroup, 746, nullptr, nullptr, cGroup::kGroupTypeFlags)
SNOW_DEFINE_TYPE(sValue, cObject, 747)
SNOW_DEFINE_TYPE(sValueGroup, cGroup, 748, nullptr, nullptr, cGroup::kGroupTypeFlags)

bool sText::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    // The version is tested first, so with any other version the object part is not read at all.
    if (block.GetVersion() != 1 || !cObject::Read(file, pool)) {
        block.Skip();
        return false;
    }
    return m_text.Read(block);
}

void sText::AssignCopy(const cBase* source)
{
    if (const sText* other = dcast<const sText*>(source)) {
        cObject::operator=(*other);
        m_text = other->m_text;
    }
}

bool sValue::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !cObject::Read(file, pool)) {
        block.Skip();
        return false;
    }
    block.Read(m_value);
    m_text.Read(block, pool);
    return true;
}

void sValue::AssignCopy(const cBase* source)
{
    if (const sValue* other = dcast<const sValue*>(source)) {
        cObject::operator=(*other);
        m_value = other->m_value;
        m_text = other->m_text;
    }
}

void sValue::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    // An empty handle ends the visit here. Otherwise the text is told that this value is its
    // referrer, not the one passed in.
    if (sText* text = m_text.Get()) {
        text->VisitReferences(flags, this, visit, context, mode);
    }
}

sSampleFactory::sSampleFactory(cBase* owner) : cFactory(owner)
{
    m_groups[kTextSlot] = static_cast<cGroup*>(sTextGroup::New(GetPool(), this));
    m_groups[kValueSlot] = static_cast<cGroup*>(sValueGroup::New(GetPool(), this));
}

sSampleFactory::~sSampleFactory()
{
    // This has to happen here: after this destructor m_groups is gone, and a virtual GetGroups
    // call no longer reaches this class.
    DeleteGroups();
}

bool sSampleFactory::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (block.GetVersion() != 1 || !cFactory::Read(file, pool)) {
        block.Skip();
        return false;
    }
    return ReadGroups(block, pool);
}

void sSampleFactory::AssignCopy(const cBase* source)
{
    if (const sSampleFactory* other = dcast<const sSampleFactory*>(source)) {
        // m_groups is not assigned here, since two factories holding the same group pointers would
        // both delete them.
        cFactory::operator=(*other);
    }
}

cGroup** sSampleFactory::GetGroups(int* count)
{
    *count = kSlots;
    return m_groups;
}

void sRegisterSampleTypes()
{
    sSampleFactory::Type();
    sText::Type();
    sTextGroup::Type();
    sValue::Type();
    sValueGroup::Type();
}
