#pragma once
// Root of every serialisable object, the per-class type members and the checked downcast.

#include "core/memory/cPoolObject.h"
#include "core/objects/cType.h"

#include <type_traits>

class cFile;
class cMemPool;

// Root of every object that can be read from data, copied, referenced or found at run time.
// Deleting one returns its memory to the pool that owns its address.
class cBase : public cPoolObject
{
public:
    // Reference visitor: (referrer, referenced object, context).
    using VisitFunc = void (*)(cBase* referrer, cBase* object, void* context);

    explicit cBase(cBase* owner = nullptr) : m_pOwner(owner) {}
    cBase(const cBase&) = delete;
    // Copies nothing: an object keeps its own owner.
    cBase& operator=(const cBase&) { return *this; }

    // The object's class record.
    virtual const cType* GetType() const;
    // A new object of the same class in pool, owned by owner, with this object's fields; null when
    // the class cannot be created or the creation fails.
    virtual cBase* Copy(cMemPool* pool, cBase* owner) const;
    // Marks the object as changed.
    virtual void SetDirty();
    // Whether the object may be edited.
    virtual bool IsEditable() const;
    // Reads the object's blocks from file; the root reads nothing.
    virtual bool Read(cFile& file, cMemPool* pool);
    // Returns the object to its initial state.
    virtual void Reset(cMemPool* pool, bool);
    // The object's property description, if any.
    virtual const void* GetProperties() const;
    virtual ~cBase();
    // Told when a pool is being reset.
    virtual void OnMemPoolReset(const cMemPool* pool, unsigned int);
    // Walks the objects this one references, calling visit(referrer, this, context) for itself.
    virtual void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                 unsigned int mode);
    // Copies the fields of source, an object of the same class.
    virtual void AssignCopy(const cBase* source) = 0;

    cBase* GetOwner() const { return m_pOwner; }
    // Sets the owner (groups adopt their objects).
    void SetOwner(cBase* owner) { m_pOwner = owner; }
    // The nearest owner up the chain whose class is type or derives from it; null when none.
    cBase* GetFirstOwner(const cType* type) const;
    // Whether the object's class is type or derives from it; false for null.
    bool IsA(const cType* type) const;
    // Whether the object's class is exactly type.
    bool IsExactlyA(const cType* type) const { return GetType() == type; }

    static const cType* s_pType;
    // The root's record ("cBase", id 1), registered on first use.
    static const cType* Type();
    // The root cannot be created.
    static cNewFunc GetNewFunc() { return nullptr; }

private:
    cBase* m_pOwner;
};

// What a class gives its registration besides id, parent and creation function.
struct cTypeDesc
{
    const char* dataDirectory = nullptr;
    const char* fileExtension = nullptr;
    unsigned int flags = 0;
};

// Registers class T (and so its whole ancestry) on first call and keeps the record in slot.
template <class T, class Parent>
const cType* cRegisterType(const cType*& slot, unsigned int id, cNewFunc newFunc, const cTypeDesc& desc)
{
    if (slot == nullptr) {
        const cType* parent = Parent::Type();
        slot = cType::InitializeType(nullptr, nullptr, id, parent, newFunc, desc.dataDirectory, desc.fileExtension,
                                     desc.flags);
    }
    return slot;
}

// The creation function of class T: allocates from pool (the main heap when pool is null) and
// constructs with owner; null when the pool is exhausted.
template <class T> cBase* cNewObject(cMemPool* pool, cBase* owner)
{
    if (pool == nullptr) {
        return new T(owner);
    }
    return new (pool) T(owner);
}

// Checked downcast: the object as TPtr when its class is (or derives from) the target's; null for
// null and for objects of other branches. Registers the target class on first use.
template <class TPtr> TPtr dcast(cBase* object)
{
    static_assert(std::is_pointer_v<TPtr>);
    using T = std::remove_cv_t<std::remove_pointer_t<TPtr>>;
    if (object == nullptr || !object->IsA(T::Type())) {
        return nullptr;
    }
    return static_cast<TPtr>(object);
}

template <class TPtr> TPtr dcast(const cBase* object)
{
    static_assert(std::is_pointer_v<TPtr> && std::is_const_v<std::remove_pointer_t<TPtr>>,
                  "a const object casts to a const pointer");
    using T = std::remove_cv_t<std::remove_pointer_t<TPtr>>;
    if (object == nullptr || !object->IsA(T::Type())) {
        return nullptr;
    }
    return static_cast<TPtr>(object);
}

// The source of an AssignCopy as the copying class: null when it is of another class or the object
// itself, so that an override copies only from a real peer.
template <class T> const T* cCopySource(const T* self, const cBase* source)
{
    const T* other = dcast<const T*>(source);
    return other == self ? nullptr : other;
}

// The whole AssignCopy of a class whose fields copy plainly: T's copy assignment from a peer source.
template <class T> void cAssignCopyFields(T* self, const cBase* source)
{
    if (const T* other = cCopySource(self, source)) {
        *self = *other;
    }
}

// Per-class type members, first in the body of every registered class:
//     class cNamed : public cBase
//     {
//         SNOW_TYPE(cNamed)
//     public:
//         explicit cNamed(cBase* owner);
//         ...
// and in its source file, one of
//     SNOW_DEFINE_TYPE(cNamed, cBase, 2)                          // creatable
//     SNOW_DEFINE_TYPE(eMesh, eGeom, 77, "Meshes", "msh", 0x01)     // with directory, extension, flags
//     SNOW_DEFINE_ABSTRACT_TYPE(cObject, cNamed, 3)               // no creation function
// A creatable class needs a constructor taking its owner (cBase*). Class templates that register
// one id per instance spell the members out with cRegisterType and cNewObject.
#define SNOW_TYPE(Class)                                                                                               \
public:                                                                                                                \
    static const cType* s_pType;                                                                                       \
    static const cType* Type();                                                                                        \
    const cType* GetType() const override;                                                                             \
    static cBase* New(cMemPool* pool, cBase* owner);                                                                   \
    static cNewFunc GetNewFunc();                                                                                      \
                                                                                                                       \
private:

// The record is registered with the class's own GetNewFunc, so the two cannot disagree and a class that only a
// source file sees (in an unnamed namespace) uses every member the macro defines.
#define SNOW_DEFINE_TYPE_MEMBERS_(Class, Parent, id, newFunc, ...)                                                     \
    static_assert((id) > 1 && (id) < cType::kMaxTypes, "type ids are 2 to 749");                                       \
    const cType* Class::s_pType = nullptr;                                                                             \
    const cType* Class::Type()                                                                                         \
    {                                                                                                                  \
        return cRegisterType<Class, Parent>(s_pType, (id), GetNewFunc(), cTypeDesc{__VA_ARGS__});                      \
    }                                                                                                                  \
    const cType* Class::GetType() const                                                                                \
    {                                                                                                                  \
        return Type();                                                                                                 \
    }                                                                                                                  \
    cNewFunc Class::GetNewFunc()                                                                                       \
    {                                                                                                                  \
        return (newFunc);                                                                                              \
    }

#define SNOW_DEFINE_TYPE(Class, Parent, id, ...)                                                                       \
    SNOW_DEFINE_TYPE_MEMBERS_(Class, Parent, id, &Class::New, __VA_ARGS__)                                             \
    cBase* Class::New(cMemPool* pool, cBase* owner)                                                                    \
    {                                                                                                                  \
        return cNewObject<Class>(pool, owner);                                                                         \
    }

#define SNOW_DEFINE_ABSTRACT_TYPE(Class, Parent, id, ...)                                                              \
    SNOW_DEFINE_TYPE_MEMBERS_(Class, Parent, id, nullptr, __VA_ARGS__)                                                 \
    cBase* Class::New(cMemPool*, cBase*)                                                                               \
    {                                                                                                                  \
        return nullptr;                                                                                                \
    }
