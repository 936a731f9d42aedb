#pragma once
// The entity-template selector: names an entity template in the manner of the typed selectors, or
// as the template of the entity an owned entity selector chooses.

#include "core/objects/cBasePtr.h"
#include "core/objects/cHandle.h"
#include "game/script/selectors/gcDesiredEntity.h"
#include "game/script/selectors/gcDesiredObject.h"

class gcEntityTemplate;

class gcDesiredEntityTemplate : public gcDesiredObject
{
    SNOW_TYPE(gcDesiredEntityTemplate)
public:
    // No relationship, primary kHandle, null handle, no entity selector.
    explicit gcDesiredEntityTemplate(cBase* owner);
    gcDesiredEntityTemplate(const gcDesiredEntityTemplate&) = delete;
    // The relationship (deep), the primary, the handle word (not resolved) and the entity selector
    // (deep, made in the pool that holds this selector's slot, owned by the slot's owner).
    gcDesiredEntityTemplate& operator=(const gcDesiredEntityTemplate& source);
    // Deletes the entity selector and the relationship.
    ~gcDesiredEntityTemplate() override;

    // cBase: outer block version 2 exactly: the base record, the selector record block (version
    // not checked) with the 32-bit primary and the handle record, then the entity selector as a
    // polymorphic record. Another version, or a base record or record block that fails, is skipped and
    // gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, the relationship, the object of hObject (whatever the primary), then the
    // entity selector.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The selected template: with an entity selector, the template of the entity it selects (always
    // validated), and nothing else is consulted; else through the relationship when one is held;
    // else the primary's object when it is a template. Null otherwise.
    gcEntityTemplate* Get(bool bValidate) const;
    // gcDesiredObject: Get.
    cBase* GetObject(bool bValidate) const override;
    // gcDesiredObject: with an entity selector "( <its text> ).Template"; nothing with a
    // relationship; the name of hObject for kHandle; else "???".
    void GetText(char* buffer, int size) const override;
    // gcDesiredObject: the entity template's type.
    const cType* GetDesiredType() const override;
    // gcDesiredObject: queries on the selected template's own tables; false, false and 0 without
    // one. With bWithEntry the entry's object must lie inside the template's set and resolve.
    bool HasRelationship(const EntryRef& entry, bool bWithEntry) const override;
    bool HasCategory(const EntryRef& entry) const override;
    int GetRelationships(cHandleT<gcEnumeration> enumeration, int nMax, cObject** out) const override;

    // The held entity selector, or null.
    gcDesiredEntity* GetEntitySelector() const { return pEntitySelector; }
    // Deletes the held entity selector and takes selector (built by code) in its place.
    void SetEntitySelector(gcDesiredEntity* selector);

    gcDesiredObjectHelper::gcPrimary nPrimary;
    cHandle hObject;

private:
    // Empty, it remembers this selector's owner, which an entity selector read into it gets.
    cBasePtrT<gcDesiredEntity> pEntitySelector;
};
