#pragma once
// The relationship object a selector may own: it names the selected object indirectly, as the object
// some entity or entity template relates to under a named relationship.

#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"

class cObject;
class gcEnumeration;
class gcEnumerationEntry;

// Abstract: the entity and entity-template relationships build on it. Its one field selects the
// relationship's enumeration entry.
class gcObjectRelationship : public cBase
{
    SNOW_TYPE(gcObjectRelationship)
public:
    using EntryRef = cHandlePairT<gcEnumeration, gcEnumerationEntry>;

    explicit gcObjectRelationship(cBase* owner) : cBase(owner), m_entry(this) {}
    gcObjectRelationship(const gcObjectRelationship&) = delete;
    // Copies the entry selector; its index expression becomes a copy in this object's pool.
    gcObjectRelationship& operator=(const gcObjectRelationship& source);

    // cBase: one block of version 2 holding the entry selector; another version is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, the entry's enumeration and the index expression.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The related object when its class is type or derives from it; null otherwise, and for a null
    // type. bValidate goes on to the entity resolution as its validation request.
    virtual cBase* Get(bool bValidate, const cType* type) const = 0;
    // Stores object (null clears) as the related object, where the holder may be changed.
    virtual void Set(cObject* object) const = 0;

    // The relationship's entry: the selector's pair moved on by its index expression; the zero pair
    // for a selector of kind 0 or an index on an enumeration that does not resolve.
    EntryRef GetEntry() const;

    gcDesiredEnumerationEntry m_entry;
};
