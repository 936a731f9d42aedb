#include "core/objects/cHandle.h"

#include "core/files/cInStream.h"
#include "core/memory/cMemPool.h"
#include "core/files/cOutStream.h"
#include "core/files/cReadBlock.h"

const cReferenceResolver* cReferenceResolver::s_pResolver = nullptr;

void cHandle::KeepOnly(const cType* type)
{
    const cObject* object = Get();
    if (object != nullptr && !object->IsA(type)) {
        m_handle = 0;
    }
}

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

namespace {

// Steps over an object's data: its first block, whole.
void SkipObjectData(cFile& file)
{
    cReadBlock block(file, 0);
    block.Skip();
}

} // namespace

bool cReadSubHandleWord(cReadBlock& block, unsigned int& word)
{
    return block.Read(word);
}

bool cReadArrayElement(cReadBlock& block, cHandle& handle)
{
    handle = cHandle();
    handle.Read(block, cMemPool::GetPoolFromPtr(&handle));
    return true;
}

void cHandle::Read(cReadBlock& block, cMemPool* pool)
{
    cFile& file = block.GetFile();
    // Past the block's end the bytes are another record's: nothing is found, loaded or made from them.
    if (block.IsPastEnd()) {
        return;
    }
    short typeId = -1;
    short version = 0;
    block.Read(typeId);
    block.Read(version);
    if (typeId < 0) {
        return;
    }
    cGUID guid;
    guid.Read(block);
    unsigned int memorySize = 0;
    if (version >= 1) {
        block.Read(memorySize);
    }
    const bool packed = file.IsPacked();
    cName name;
    if (!packed) {
        name.Read(block);
    }
    bool load = false;
    block.Read(load);
    // A record cut short by its block's end took its last fields from whatever follows the block:
    // nothing is found, loaded or made from them. The holder's own end check puts the file back.
    if (block.IsPastEnd()) {
        return;
    }

    // An id nothing registered reads like a class without the external flag.
    const cType* type = cType::FromId(typeId);
    const bool dataHere = packed || type == nullptr || !type->IsExternal();
    // Without a factory behind the pool nothing can be found or made; the record is still read
    // whole so the file stays in step.
    void* factory = pool != nullptr ? pool->GetOwner() : nullptr;
    const cReferenceResolver* resolver = cReferenceResolver::s_pResolver;
    const bool canResolve = factory != nullptr && resolver != nullptr && type != nullptr;

    cObject* object = canResolve ? resolver->findObject(factory, type, guid, load) : nullptr;
    bool made = false;
    if (object != nullptr) {
        if (load && dataHere) {
            SkipObjectData(file);
        }
    } else if (load) {
        if (canResolve && !(packed && memorySize == 0)) {
            object = resolver->loadObject(factory, type, guid, memorySize, &file, false);
        }
        if (object == nullptr && dataHere) {
            SkipObjectData(file);
        }
        made = true;
    } else if (canResolve && dataHere && (!packed || memorySize != 0)) {
        object = resolver->createObject(factory, type, guid, false, memorySize, true);
        if (object != nullptr) {
            object->SetFlags(object->GetFlags() | cObject::kFlagNotLoaded);
        }
        made = true;
    }

    if (object == nullptr) {
        return;
    }
    if (made && object->HasFlags(cObject::kFlagNotLoaded)) {
        // A missing object shows the name it should have had.
        char missing[cName::kSize];
        cStrFormat(missing, sizeof(missing), "%.18s*", name.Get());
        object->SetName(missing);
    }
    m_handle = object->GetHandle().GetWord();
}
