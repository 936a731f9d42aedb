#pragma once
// Resource objects: named objects with a GUID, flags and a handle in the instance manager, stored in
// data files whose paths follow from their class, GUID, platform and language.

#include "core/objects/cGUID.h"
#include "core/objects/cHandle.h"
#include "core/objects/cManager.h"
#include "core/objects/cName.h"
#include "core/objects/cNamed.h"

#include <atomic>

class cStr;
class cFilename;
class cGroup;

// Base of every resource. Lives in a group of a factory, is found by type and GUID and referenced
// through its handle; an object of an external class loads itself from its own data file.
class cObject : public cNamed
{
    SNOW_TYPE(cObject)
public:
    enum eFlags : unsigned int
    {
        kFlagPacked = 0x0001,      // read from a packed file
        kFlagPlatform = 0x0002,    // platform subdirectory in the object's path
        kFlagEmbedded = 0x0004,    // stored in its factory's data
        kFlagNotLoaded = 0x0008,   // own file missing or failed, or an empty placeholder
        kFlagLoaded = 0x0010,      // loaded (even when its data failed to read)
        kFlagNotEditable = 0x0020, // from the object's data
        kFlagProperty = 0x0040,    // from the object's data; carried by assignment
        kFlagLocalized = 0x0080,   // language subdirectory in the object's path
        kFlagDerived = 0x0100,     // left to derived classes
        kVisitMask = 0xFE00,       // one bit per reference-visit pass
    };

    // What an object file's header block holds.
    struct cFileInfo
    {
        unsigned int m_unused = 0; // not filled by the header
        unsigned int m_wordA = 0;
        cName m_name;
        unsigned int m_wordB = 0;
        unsigned short m_headerWord = 0;
        unsigned int m_memorySize = 0; // left as set when the header is version 1
        unsigned int m_preset = 0;
    };

    explicit cObject(cBase* owner);
    // Leaves its group's list and the instance table.
    ~cObject() override;
    // Copies the name and merges the source's property flag; identity and links stay.
    cObject& operator=(const cObject& other);

    // cBase: a copy made by the factory that created pool, under a new GUID; null when pool has no
    // owner factory (owner is not used).
    cBase* Copy(cMemPool* pool, cBase* owner) const override;
    // cBase: nothing.
    void SetDirty() override;
    // cBase: only loaded external objects whose data allows it, and whose file is writable.
    bool IsEditable() const override;
    // cBase: block version 1 or 2 around the name block; version 2 adds the flags word.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: tells visit about itself and marks itself with the pass's visit bits.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    void AssignCopy(const cBase* source) override = 0;

    // Loads the object from its own data file; false when the file is missing or the data failed.
    virtual bool Load();
    // Names the index-th file the object needs besides its own; nothing here.
    virtual void GetExternalDependency(int index, cFilename* out) const;
    // How many such files there are; none here.
    virtual int GetNumExternalDependencies() const;
    // Data a derived class hands to loaders (a map's preset); null here.
    virtual void* GetUserData() const;

    // Reads the header block of an object file into info; false, info unchanged, for a header of
    // another version or one that does not hold its fields.
    static bool ReadHeader(cFile& file, cFileInfo* info);
    // Reads the header of the object file at path; false when the file does not open.
    static bool GetFileInfo(const char* path, cFileInfo* info);
    // The data path of an object of type with guid: data root, data directory, optionally the
    // platform and language subdirectories, then the GUID text and the extension.
    static void BuildFilename(const cType* type, const cGUID& guid, bool platform, bool language, cStr* out);
    // The path of the localisation file of a factory of type with guid.
    static void GetLocalizedFilename(const cType* type, const cGUID& guid, cStr* out);
    // The GUID's text form as a name; the other arguments are not used.
    static bool GetNameFromGUID(const cGUID& guid, const cType* type, bool, bool, cName* out);
    // Whether a reference visitor should take object as going away: it lies in pool, or every
    // visit bit of its nearest object is among bits.
    static bool WillBeDeleted(const cBase* object, const cMemPool* pool, unsigned int bits);
    // The platform subdirectory name of a platform id; "???" for ids outside the table.
    static const char* GetPlatformName(int platform);

    // The object's own data path.
    void GetFilename(cStr* out) const;
    // The same path with an empty data root.
    void GetRelativeFilename(cStr* out) const;
    // Whether the object carries one of the visit bits in bits.
    bool WasReferenceVisited(unsigned int bits) const { return (GetFlags() & bits & kVisitMask) != 0; }

    const cGUID& GetGUID() const { return m_guid; }
    void SetGUID(const cGUID& guid) { m_guid = guid; }
    cObjectKey GetKey() const { return cObjectKey(m_guid); }
    unsigned int GetFlags() const { return m_flags.load(std::memory_order_relaxed); }
    void SetFlags(unsigned int flags) { m_flags.store(static_cast<unsigned short>(flags), std::memory_order_relaxed); }
    void AddFlags(unsigned int flags)
    {
        m_flags.fetch_or(static_cast<unsigned short>(flags), std::memory_order_relaxed);
    }
    void ClearFlags(unsigned int flags)
    {
        m_flags.fetch_and(static_cast<unsigned short>(~flags), std::memory_order_relaxed);
    }
    bool HasFlags(unsigned int flags) const { return (GetFlags() & flags) != 0; }
    unsigned int GetMemorySize() const { return m_memorySize; }
    void SetMemorySize(unsigned int size) { m_memorySize = size; }
    // The handle the manager gave; null until the object was added.
    const cHandle& GetHandle() const { return m_handle; }
    // The next object of its group's circular list (itself when alone; null outside a group).
    cObject* GetNextInGroup() const { return m_pNextInGroup; }

private:
    friend class cManager;
    friend class cHandle;
    friend class cGroup;

    cGUID m_guid;
    // A region read on the loader thread marks the shared objects it references with its visit bit
    // while the main thread reads and sets flags of the same objects: each change is one atomic step.
    std::atomic<unsigned short> m_flags;
    unsigned int m_memorySize;
    cHandle m_handle;
    cObject* m_pNextInGroup;
    cObject* m_pPrevInGroup;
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
