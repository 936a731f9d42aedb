#pragma once
// Resource objects: named objects with a GUID, flags and a handle in the instance manager.

#include "core/cGUID.h"
#include "core/cHandle.h"
#include "core/cManager.h"
#include "core/cNamed.h"

// Base of every resource. Lives in a group of a factory, is found by type and GUID and referenced
// through its handle.
class cObject : public cNamed
{
    SNOW_TYPE(cObject)
public:
    enum eFlags : unsigned int
    {
        kFlagPacked = 0x0001,    // read from a packed file
        kFlagPlatform = 0x0002,  // platform subdirectory in the object's path
        kFlagEmbedded = 0x0004,  // stored in its factory's data
        kFlagNotLoaded = 0x0008, // own file missing or failed, or an empty placeholder
        kFlagLoaded = 0x0010,
        kVisitMask = 0xFE00, // one bit per reference-visit pass
    };

    explicit cObject(cBase* owner);
    // Leaves the instance table when it has a handle.
    ~cObject() override;

    void AssignCopy(const cBase* source) override = 0;

    const cGUID& GetGUID() const { return m_guid; }
    void SetGUID(const cGUID& guid) { m_guid = guid; }
    cObjectKey GetKey() const { return cObjectKey(m_guid); }
    unsigned int GetFlags() const { return m_flags; }
    void SetFlags(unsigned int flags) { m_flags = static_cast<unsigned short>(flags); }
    bool HasFlags(unsigned int flags) const { return (m_flags & flags) != 0; }
    unsigned int GetMemorySize() const { return m_memorySize; }
    void SetMemorySize(unsigned int size) { m_memorySize = size; }
    // The handle the manager gave; null until the object was added.
    const cHandle& GetHandle() const { return m_handle; }

private:
    friend class cManager;
    friend class cHandle;

    cGUID m_guid;
    unsigned short m_flags;
    unsigned int m_memorySize;
    cHandle m_handle;
    cObject* m_pNextKey;
    cObject* m_pPrevKey;
};

inline cHandle::cHandle(const cObject* object) : m_handle(object != nullptr ? object->m_handle.m_handle : 0) {}

inline cObject* cHandle::Get() const
{
    if (m_handle == 0) {
        return nullptr;
    }
    cObject* object = cManager::GetSlot(GetSlot());
    return (object != nullptr && object->m_handle.m_handle == m_handle) ? object : nullptr;
}

inline cObject* cHandle::operator->() const
{
    return m_handle == 0 ? nullptr : cManager::GetSlot(GetSlot());
}
