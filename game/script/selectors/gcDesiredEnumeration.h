#pragma once
// The enumeration selector: names a whole enumeration in the manner of the typed selectors.

#include "game/script/selectors/gcDesiredObject.h"

class gcEnumeration;

class gcDesiredEnumeration : public gcDesiredObject
{
    SNOW_TYPE(gcDesiredEnumeration)
public:
    // No relationship, primary kHandle, null handle.
    explicit gcDesiredEnumeration(cBase* owner);
    // The relationship (deep), the primary and the handle word (not resolved).
    gcDesiredEnumeration& operator=(const gcDesiredEnumeration& source);
    ~gcDesiredEnumeration() override;

    // cBase: outer block version 1 exactly: the base record, then the selector record block
    // (version not checked) with the 32-bit primary and the handle record. Another version, or a
    // base record that fails, is skipped and gives false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, the relationship, then the object of hObject (whatever the primary).
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The selected enumeration: through the relationship when one is held, else the primary's
    // object when it is an enumeration; null otherwise.
    gcEnumeration* Get(bool bValidate) const;
    // gcDesiredObject: Get.
    cBase* GetObject(bool bValidate) const override;
    // gcDesiredObject: nothing with a relationship; the name of hObject for kHandle; else "???".
    void GetText(char* buffer, int size) const override;
    // gcDesiredObject: the enumeration's type.
    const cType* GetDesiredType() const override;

    gcDesiredObjectHelper::gcPrimary nPrimary;
    cHandle hObject;
};
