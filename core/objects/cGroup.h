#pragma once
// The objects of one managed type inside a factory, and the group-class pattern every managed type
// follows.

#include "core/objects/cBase.h"
#include "core/objects/cGUID.h"

class cObject;
class cFile;

// Owns the objects of one managed type (and its derived types) in a circular list in insertion
// order. Each managed type has its own group class, made with cGroupT.
class cGroup : public cBase
{
    SNOW_TYPE(cGroup)
public:
    // Type flags of every group class.
    static constexpr unsigned int kGroupTypeFlags = 0x08;

    // A group of managedType's objects owned by the factory; embedded when the type is not external.
    cGroup(cBase* owner, const cType* managedType);
    // Deletes every object of the group.
    ~cGroup() override;

    // The managed type's record, data directory, file extension and external flag.
    virtual const cType* GetManagedType() const = 0;
    virtual const char* GetDataDirectory() const = 0;
    virtual const char* GetFileExtension() const = 0;
    virtual bool IsManagedTypeExternal() const = 0;

    // cBase: block version 2 holding the references of the group's objects; each that resolves is
    // marked as stored in its factory's data.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: tells visit about the group, then visits its objects (in a clean-up pass, the objects
    // of an external type only count when something else references them).
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // Creates an object of type in pool, owned by the group, and adds it; null when the type cannot
    // be created or the instance table is full.
    cObject* CreateObject(const cType* type, const cGUID& guid, cMemPool* pool, bool platform, bool embedded);
    // Appends object to the list, gives it guid, the group as owner and the platform and embedded
    // flags, and enters it in the instance table; false when the table is full.
    bool AddObject(cObject* object, const cGUID& guid, bool platform, bool embedded);
    // A copy of source under guid in pool, with source's platform and embedded flags; null on failure.
    cObject* CopyObject(const cObject* source, const cGUID& guid, cMemPool* pool);
    // The first object in list order with guid; null when none.
    cObject* FindObject(const cGUID& guid) const;
    // Reads one localisation block: every reference that resolves is marked localised.
    static bool ReadLocalized(cFile& file, cMemPool* pool);
    // Deletes every object of the group.
    void RemoveAll();
    // Clears the visit bits in bits of every object.
    void ClearVisitedReferences(unsigned int bits);
    // Deletes the unreferenced objects of an external type (none when checkOnly); false when the
    // clean notification stopped it.
    bool Clean(unsigned int bits, bool checkOnly);

    // Deletes object, its memory going back with the block it was loaded into.
    static void DeleteObject(cObject* object);
    // Takes object out of the list (its destructor calls this).
    void Unlink(cObject* object);

    // The keep-objects mark: set when the managed type is not external (its objects are listed
    // and never cleaned).
    bool IsEmbedded() const { return m_bEmbedded; }
    // The first object of the circular list; null when empty.
    cObject* GetFirstObject() const { return m_pFirst; }
    int GetNumObjects() const;

    // Asked before an unreferenced object is cleaned; returning false stops the clean-up.
    static bool (*s_CleanNotify)(cObject* object);

protected:
    void SetEmbedded(bool embedded) { m_bEmbedded = embedded; }

private:
    bool m_bEmbedded;
    cObject* m_pFirst;
};

// The group class of managed type T: everything from T's type record. A managed type's group is
//     class eMeshGroup : public cGroupT<eMesh>
//     {
//         SNOW_TYPE(eMeshGroup)
//     public:
//         using cGroupT::cGroupT;
//     };
//     SNOW_DEFINE_TYPE(eMeshGroup, cGroup, <id>, nullptr, nullptr, cGroup::kGroupTypeFlags)
template <class T> class cGroupT : public cGroup
{
public:
    explicit cGroupT(cBase* owner) : cGroup(owner, T::Type()) {}

    const cType* GetManagedType() const override { return T::Type(); }
    const char* GetDataDirectory() const override { return T::Type()->GetDataDirectory(); }
    const char* GetFileExtension() const override { return T::Type()->GetFileExtension(); }
    bool IsManagedTypeExternal() const override { return T::Type()->IsExternal(); }
    // What factories ask when they build their groups themselves.
    static bool IsManagedTypeExternalStatic() { return T::Type()->IsExternal(); }
    // From a group of the same class: the keep-objects mark only. The objects stay with their own
    // group: two groups sharing one ring would both delete it.
    void AssignCopy(const cBase* source) override
    {
        if (source != nullptr && source->GetType() == GetType()) {
            SetEmbedded(static_cast<const cGroup*>(source)->IsEmbedded());
        }
    }
};
