#pragma once
// The base of the object selectors and the resolver of the generic primary kinds: the small objects
// in script data that say which object a statement acts on, resolved afresh against the running
// event every time it runs.

#include "core/objects/cBase.h"
#include "core/objects/cBasePtr.h"
#include "core/objects/cHandle.h"
#include "game/entity/relationships/gcObjectRelationship.h"

class cObject;
class gcEnumeration;
class gcEnumerationEntry;

// Static functions only: where a selector record's object comes from.
class gcDesiredObjectHelper
{
public:
    // Stored in script data as 32-bit numbers. The ten event object slots are 6 and 8 to 16 in slot
    // order; the fixed object sits between slots 1 and 2. 17 and above name nothing.
    enum gcPrimary : int
    {
        kNone = 0,
        kInitiator = 1,
        kParticipant1 = 2,
        kParticipant2 = 3,
        kParticipant3 = 4,
        kIterator = 5,
        kTempObject1 = 6,
        kHandle = 7,
        kTempObject2 = 8,
        kTempObject3 = 9,
        kTempObject4 = 10,
        kTempObject5 = 11,
        kTempObject6 = 12,
        kTempObject7 = 13,
        kTempObject8 = 14,
        kTempObject9 = 15,
        kTempObject10 = 16,
    };

    gcDesiredObjectHelper() = delete;

    // The object primary names in the running event (for kHandle the object of handle), or null;
    // null for every kind while no script runs.
    static cBase* GetDesiredObject(gcPrimary primary, cHandle handle);
    // The same object when its class is type or derives from it; else null, and null for a null
    // type. bValidate is not used by the generic resolution.
    static cBase* GetDesiredObject(gcPrimary primary, cHandle handle, const cType* type, bool bValidate);
    // The display text of a primary kind: "???" for every kind.
    static const char* GetPrimaryText(gcPrimary primary);
    // Appends a record's display text: the name of handle's object for kHandle, else the kind's text.
    static void AppendRecordText(char* buffer, int size, gcPrimary primary, cHandle handle);
};

// Abstract base of the object selectors. Its one field is an optional owned relationship object
// that, when present, selects instead of the selector's own record.
class gcDesiredObject : public cBase
{
    SNOW_TYPE(gcDesiredObject)
public:
    using EntryRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;

    explicit gcDesiredObject(cBase* owner);
    gcDesiredObject(const gcDesiredObject&) = delete;
    // Deletes the held relationship, then holds a copy of source's (in the pool that holds this
    // selector, owned by it) when source holds one.
    gcDesiredObject& operator=(const gcDesiredObject& source);
    // Deletes the held relationship.
    ~gcDesiredObject() override;

    // cBase: the base record, block version 1 exactly around one polymorphic relationship record,
    // made in the pool that holds the selector with the selector as owner: one of the held class is
    // read over, another replaces it, "none" or a class that cannot be created empties the slot.
    // Another version is skipped, keeps the slot and gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then the held relationship as a child.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The selected object, or null.
    virtual cBase* GetObject(bool bValidate) const = 0;
    // Appends the display text of the selection to buffer (size characters in all, terminator
    // included); text that does not fit is cut.
    virtual void GetText(char* buffer, int size) const = 0;
    // The class of the objects the selector yields.
    virtual const cType* GetDesiredType() const = 0;
    // Whether the selected object has the relationship entry names; false here.
    virtual bool HasRelationship(const EntryRef& entry, bool bWithEntry) const;
    // Whether the selected object is in the category entry names; false here.
    virtual bool HasCategory(const EntryRef& entry) const;
    // Writes at most nMax objects related to the selected object under the set keyed by enumeration
    // and returns how many; 0 here.
    virtual int GetRelationships(cHandleT<gcEnumeration> enumeration, int nMax, cObject** out) const;

    // The held relationship, or null.
    gcObjectRelationship* GetRelationship() const { return pRelationship; }
    // Deletes the held relationship and takes relationship (built by code) in its place.
    void SetRelationship(gcObjectRelationship* relationship);

protected:
    cBasePtrT<gcObjectRelationship> pRelationship;
};

// The typed selectors' layer between gcDesiredObject and a selector class X whose record XHelper
// selects objects of class T.
template <class X, class XHelper, class T> class gcDesiredObjectT;
