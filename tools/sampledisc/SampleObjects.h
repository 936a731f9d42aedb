#pragma once
// The classes of the sample factories' resources and the factory that loads them, for the fuzz targets
// of factory and localisation files. They take ids 744 to 748, which no class of the program uses.

#include "core/objects/cFactory.h"
#include "core/objects/cGroup.h"
#include "core/text/cStr.h"

// A text resource in its own file ("SampleTexts"/"stx"): the object part and a 256-byte text.
class sText : public cObject
{
    SNOW_TYPE(sText)
public:
    explicit sText(cBase* owner) : cObject(owner) {}
    // cBase: block version 1: the object part, then the text.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: copies the object part and the text.
    void AssignCopy(const cBase* source) override;

    cStr m_text;
};

// A value kept in its factory's data: the object part, a number and a reference to a text.
class sValue : public cObject
{
    SNOW_TYPE(sValue)
public:
    explicit sValue(cBase* owner) : cObject(owner) {}
    // cBase: block version 1: the object part, the number, the text's reference.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: copies the object part, the number and the reference.
    void AssignCopy(const cBase* source) override;
    // cBase: visits itself and the text it references.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    int m_value = 0;
    cHandleT<sText> m_text;
};

class sTextGroup : public cGroupT<sText>
{
    SNOW_TYPE(sTextGroup)
public:
    using cGroupT::cGroupT;
};

class sValueGroup : public cGroupT<sValue>
{
    SNOW_TYPE(sValueGroup)
public:
    using cGroupT::cGroupT;
};

// A factory of texts and values ("Samples"/"smp"); its data is the factory block followed by the
// group records, texts first.
class sSampleFactory : public cFactory
{
    SNOW_TYPE(sSampleFactory)
public:
    enum
    {
        kTextSlot = 0,
        kValueSlot = 1,
        kSlots = 2,
    };

    // Makes both groups in the factory's pool.
    explicit sSampleFactory(cBase* owner);
    ~sSampleFactory() override;

    // cBase: block version 1: the factory block, then the group records.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: copies the factory part.
    void AssignCopy(const cBase* source) override;
    // cFactory: the text and value groups.
    cGroup** GetGroups(int* count) override;

private:
    cGroup* m_groups[kSlots] = {};
};

// Registers the sample classes, so that references find them by id.
void sRegisterSampleTypes();
