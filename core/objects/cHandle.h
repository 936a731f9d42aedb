#pragma once
// References to managed objects: handles into the instance table, typed handles, sub handles and
// handle pairs that name a sub-object of their owner.

#include "core/memory/cMemPool.h"

#include <concepts>

class cObject;
class cMemPool;
class cReadBlock;
class cOutStream;
class cInStream;
class cType;
struct cGUID;
class cFile;

// A reference to a managed object: slot index in the low 16 bits, an odd serial in the high 16.
// 0 is null. It resolves to null once its object has left the slot, even if the slot was reused.
class cHandle
{
public:
    static constexpr unsigned int kSlotMask = 0xFFFF;

    constexpr cHandle() = default;
    constexpr explicit cHandle(unsigned int word) : m_handle(word) {}
    // The object's own handle; null for null.
    inline explicit cHandle(const cObject* object);

    constexpr unsigned int GetWord() const { return m_handle; }
    constexpr int GetSlot() const { return static_cast<int>(m_handle & kSlotMask); }
    constexpr bool IsNull() const { return m_handle == 0; }
    friend constexpr bool operator==(const cHandle& a, const cHandle& b) { return a.m_handle == b.m_handle; }

    // The object when it is still in its slot with this very handle, else null.
    inline cObject* Get() const;
    // The object in the slot without the serial test, for handles known to be live; null for null.
    inline cObject* operator->() const;

    // Reads a reference record and finds, loads or creates its object through the factory that owns
    // pool. A record without an object, or whose object cannot be had, leaves the handle as it was.
    void Read(cReadBlock& block, cMemPool* pool);
    // Bit-stream form: the key of the resolved object (0 when none).
    void Write(cOutStream& stream) const;
    // Reads a key and takes the handle of the loaded object it names; null when there is none.
    void Read(cInStream& stream);

protected:
    // Makes the handle null unless it resolves to an object of type (or a class derived from it).
    void KeepOnly(const cType* type);

private:
    unsigned int m_handle = 0;
};

// What reading a reference needs of the factory that owns the pool being read into. The core's
// start-up installs the factories' own (cFactory::s_referenceResolver); each call takes the pool's
// owner as the factory.
struct cReferenceResolver
{
    // The object of type and guid in the factory's group, and when searchParents in its parents'.
    cObject* (*findObject)(void* factory, const cType* type, const cGUID& guid, bool searchParents);
    // Creates the object and reads it from file (packed file or embedded class) or from its own file.
    cObject* (*loadObject)(void* factory, const cType* type, const cGUID& guid, unsigned int memorySize, cFile* file,
                           bool embedded);
    // Creates an empty object in the factory's group for the type.
    cObject* (*createObject)(void* factory, const cType* type, const cGUID& guid, bool platform,
                             unsigned int memorySize, bool embedded);

    // The installed resolver; while none is installed references resolve to nothing and their
    // embedded data is skipped.
    static const cReferenceResolver* s_pResolver;
};

// A handle typed by its target class T (a cObject class).
template <class T> class cHandleT : public cHandle
{
public:
    constexpr cHandleT() = default;
    constexpr explicit cHandleT(const cHandle& handle) : cHandle(handle) {}
    explicit cHandleT(const T* object) : cHandle(static_cast<const cObject*>(object)) {}

    // The target, serial-tested.
    T* Get() const { return static_cast<T*>(cHandle::Get()); }
    operator T*() const { return Get(); }
    // The target without the serial test.
    T* operator->() const { return static_cast<T*>(cHandle::operator->()); }

    friend bool operator==(const cHandleT& a, const cHandleT& b) { return a.GetWord() == b.GetWord(); }
    friend bool operator==(const cHandleT& a, T* object) { return a.Get() == object; }

    using cHandle::Read;
    // cHandle::Read, keeping only an object of class T: data naming an object of another class
    // reads as the null handle, so the target is never taken for what it is not.
    void Read(cReadBlock& block, cMemPool* pool)
    {
        cHandle::Read(block, pool);
        KeepOnly(T::Type());
    }
    void Read(cInStream& stream)
    {
        cHandle::Read(stream);
        KeepOnly(T::Type());
    }

    // The target's name for display: "<none>" when it does not resolve, "( Unnamed )" when empty.
    const char* GetName() const
    {
        const T* object = Get();
        if (object == nullptr) {
            return "<none>";
        }
        return object->GetName().IsEmpty() ? "( Unnamed )" : object->GetName().Get();
    }
};

// Names a sub-object inside its owner; the low 16 bits are the sub-object's index.
template <class TSub> class cSubHandleT
{
public:
    constexpr cSubHandleT() = default;
    constexpr explicit cSubHandleT(unsigned int word) : m_handle(word) {}

    constexpr unsigned int GetWord() const { return m_handle; }
    constexpr int GetIndex() const { return static_cast<int>(m_handle & 0xFFFF); }
    friend constexpr bool operator==(const cSubHandleT& a, const cSubHandleT& b) { return a.m_handle == b.m_handle; }

private:
    unsigned int m_handle = 0;
};

// What a handle pair needs of its owner class: the sub-object offset places after the one the sub
// handle names, and whether that sub-object exists.
template <class TOwner, class TSub>
concept cSubObjectOwner = requires(const TOwner& owner, cSubHandleT<TSub> sub, int offset)
{
    owner.GetSubObject(sub, offset);
    {
        owner.IsValid(sub, offset)
        } -> std::convertible_to<bool>;
};

// The 32-bit sub-handle word that follows an owner's reference record in data; false on a short read.
bool cReadSubHandleWord(cReadBlock& block, unsigned int& word);

// An owner handle and a sub handle: a sub-object of a managed object.
template <class TOwner, class TSub> class cHandlePairT
{
public:
    constexpr cHandlePairT() = default;
    cHandlePairT(const cHandleT<TOwner>& owner, const cSubHandleT<TSub>& sub) : m_owner(owner), m_sub(sub) {}

    // The data form: the owner's reference record (read into an empty handle, so a record without
    // an object gives the empty owner) and the 32-bit sub-handle. False on a short read.
    bool Read(cReadBlock& block, cMemPool* pool)
    {
        m_owner = cHandleT<TOwner>();
        m_owner.Read(block, pool);
        unsigned int word = 0;
        const bool ok = cReadSubHandleWord(block, word);
        m_sub = cSubHandleT<TSub>(word);
        return ok;
    }

    const cHandleT<TOwner>& GetOwnerHandle() const { return m_owner; }
    const cSubHandleT<TSub>& GetSubHandle() const { return m_sub; }
    friend bool operator==(const cHandlePairT& a, const cHandlePairT& b)
    {
        return a.m_owner == b.m_owner && a.m_sub == b.m_sub;
    }

    // The owner, serial-tested.
    TOwner* Get() const { return m_owner.Get(); }

    // The sub-object offset places after the named one; null when the owner does not resolve.
    auto GetSubObject(int offset) const requires cSubObjectOwner<TOwner, TSub>
    {
        const TOwner* owner = Get();
        return owner != nullptr ? owner->GetSubObject(m_sub, offset) : nullptr;
    }

    // Whether the owner resolves and has the named sub-object.
    bool IsValid() const requires cSubObjectOwner<TOwner, TSub>
    {
        const TOwner* owner = Get();
        return owner != nullptr && owner->IsValid(m_sub, 0);
    }

    // offset plus the named sub-object's index; -1 when the owner does not resolve or has no such
    // sub-object.
    int GetSubObjectIndex(int offset) const requires cSubObjectOwner<TOwner, TSub>
    {
        const TOwner* owner = Get();
        if (owner == nullptr || !owner->IsValid(m_sub, offset)) {
            return -1;
        }
        return offset + m_sub.GetIndex();
    }

private:
    cHandleT<TOwner> m_owner;
    cSubHandleT<TSub> m_sub;
};

// Array elements that are handles: each slot is cleared to the null handle, then reads its reference
// record in the pool that owns the slot (the pool whose factory finds or loads the object).
bool cReadArrayElement(cReadBlock& block, cHandle& handle);
template <typename T> bool cReadArrayElement(cReadBlock& block, cHandleT<T>& handle)
{
    handle = cHandleT<T>();
    handle.Read(block, cMemPool::GetPoolFromPtr(&handle));
    return true;
}
// Array elements that are handle pairs: each reads its data form in the pool that owns the slot.
template <class TOwner, class TSub> bool cReadArrayElement(cReadBlock& block, cHandlePairT<TOwner, TSub>& pair)
{
    return pair.Read(block, cMemPool::GetPoolFromPtr(&pair));
}

// The inline resolution needs cObject's layout; cObject.h includes this header first.
#include "core/objects/cObject.h"
