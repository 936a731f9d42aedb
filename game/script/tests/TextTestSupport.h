#pragma once
// The text tests: string tables with handles in the definitions' factory, a running event to
// resolve text values in, and references for the text records' writers (tools/testsupport).

#include "game/script/core/gcValNumber.h"
#include "game/script/tests/SelectorTestSupport.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"
#include "tools/testsupport/TextWriter.h"

#include <string>
#include <vector>

class TextTest : public SelectorTest
{
protected:
    struct Slot
    {
        uint32_t sub;
        const char16_t* text;
    };
    static cGUID TableGuid(unsigned int low) { return cGUID(0x284, low); }
    // References to the table under TableGuid(low) and to the enumeration under Guid(low).
    static snowtools::RefData TableRef(unsigned int low, bool load = false);
    static snowtools::RefData EnumerationRef(unsigned int low);
    // A table in the factory (so it has a handle) under TableGuid(low); slot i holds an entry with
    // sub-handle slots[i].sub and text slots[i].text (null: no text), or nothing when the sub-handle
    // is 0.
    gcStringTable* MakeTable(unsigned int low, const std::vector<Slot>& slots);
    // A number value owned by owner.
    gcValNumber* Number(float value, cBase* owner);
    // Reads an object record (type id first) into a new object of the test's pool made by its type's
    // creation function, as data makes it; the read's result.
    bool ReadObject(const tWrite::Body& record, cBase*& made);
    // What value writes into a buffer of size characters that held start.
    static std::u16string TextOf(const gcStringValue& value, int size = 256, const std::u16string& start = u"");
};
