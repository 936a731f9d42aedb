#include "core/cHandle.h"

#include "core/cInStream.h"
#include "core/cOutStream.h"

const cReferenceResolver* cReferenceResolver::s_pResolver = nullptr;

void cHandle::Write(cOutStream& stream) const
{
    const cObject* object = Get();
    const cObjectKey key = object != nullptr ? object->GetKey() : cObjectKey();
    key.Write(stream);
}

void cHandle::Read(cInStream& stream)
{
    cObjectKey key;
    key.Read(stream);
    const cObject* object = cManager::Find(key);
    // Only a loaded object is taken: a placeholder the peer cannot have meant reads as null.
    m_handle = (object != nullptr && object->HasFlags(cObject::kFlagLoaded)) ? object->GetHandle().GetWord() : 0;
}
