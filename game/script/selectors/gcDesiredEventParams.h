#pragma once
// The event-parameter selector: describes in script data the parameters that a statement passes
// with a message, a function call or a state change.

#include "core/containers/cBaseArray.h"
#include "core/objects/cBase.h"
#include "core/objects/cBasePtr.h"

struct gcEventParams;
struct gcEventStackData;
class gcDesiredObject;
class gcDesiredEnumerationEntry;
class gcStringValue;

// Up to four object selectors, two entry selectors and a text value, resolved in the running event
// (the sender's) to fill the receiver's parameter record and stack data.
class gcDesiredEventParams : public cBase
{
    SNOW_TYPE(gcDesiredEventParams)
public:
    static constexpr int kNumObjectSelectors = 4;
    static constexpr int kNumEntrySelectors = 2;

    // Four empty object slots, two empty entry slots, no text value.
    explicit gcDesiredEventParams(cBase* owner);
    // Deletes the text value, then the entry selectors, then the object selectors.
    ~gcDesiredEventParams() override;

    // cBase: block version 1 to 3: the object selector array; in versions 1 and 2 one entry
    // selector record, read into entry slot 0, in version 3 the entry selector array; from version 2
    // the text value object. The arrays are then cut or filled to 4 and 2 slots. Another version,
    // or an array count the block cannot hold, skips the block; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then each object selector, each entry selector and the text value.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: deep copies of both arrays and of the text value.
    void AssignCopy(const cBase* source) override;

    // Fills params and stack (neither null) from the selectors: each filled object slot sets its
    // parameter object (null when it selects nothing), each filled entry slot its enumeration
    // parameter (kind 0 the empty reference); empty slots leave what the caller put there. The text
    // value writes into text (nTextSize characters in all) and becomes params' text, only when text
    // is given and has room.
    void Get(gcEventParams* params, gcEventStackData* stack, char16_t* text, int nTextSize) const;

    cBaseArrayT<gcDesiredObject*> objectSelectors;
    cBaseArrayT<gcDesiredEnumerationEntry*> entrySelectors;
    cBasePtrT<gcStringValue> pTextValue;
};
