/*
 * Starts resource objects without a handle and deregisters those that gained one when they die.
 */
#include "core/cObject.h"

SNOW_DEFINE_ABSTRACT_TYPE(cObject, cNamed, 3)

cObject::cObject(cBase* owner)
    : cNamed(owner), m_guid(), m_flags(0), m_memorySize(0), m_handle(), m_pNextKey(nullptr), m_pPrevKey(nullptr)
{
}

cObject::~cObject()
{
    if (!m_handle.IsNull()) {
        cManager::Remove(this);
    }
}
