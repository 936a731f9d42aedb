#include "game/script/selectors/gcDesiredEventParams.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/core/gcExpression.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/selectors/gcDesiredEnumerationEntry.h"
#include "game/script/selectors/gcDesiredObject.h"

SNOW_DEFINE_TYPE(gcDesiredEventParams, cBase, 339)

gcDesiredEventParams::gcDesiredEventParams(cBase* owner)
    : cBase(owner), objectSelectors(this), entrySelectors(this), pTextValue(this)
{
    // Without a table a selector fills nothing; every read tries again.
    objectSelectors.SetSize(kNumObjectSelectors);
    entrySelectors.SetSize(kNumEntrySelectors);
}

// The members go in reverse order: the text value, then the entry and the object selectors.
gcDesiredEventParams::~gcDesiredEventParams() = default;

bool gcDesiredEventParams::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 3);
    const unsigned int version = block.GetVersion();
    bool ok = version >= 1 && version <= 3 && gcExpressionFrame::ReadArray(block, objectSelectors);
    if (ok && version == 3) {
        ok = gcExpressionFrame::ReadArray(block, entrySelectors);
    } else if (ok) {
        // The older records hold one entry selector's own record, without a type id.
        auto* entry = static_cast<gcDesiredEnumerationEntry*>(gcDesiredEnumerationEntry::New(pool, this));
        ok = entry != nullptr;
        if (ok) {
            entry->Read(file, pool);
            if (entrySelectors.GetSize() < 1) {
                entrySelectors.SetSize(kNumEntrySelectors);
            }
            if (entrySelectors.GetSize() < 1) {
                delete entry;
            } else {
                delete entrySelectors[0];
                entrySelectors[0] = entry;
            }
        }
    }
    if (ok && version >= 2) {
        gcExpressionFrame::ReadSlot(block, pTextValue);
    }
    if (!ok) {
        block.Skip();
    }
    objectSelectors.SetSize(kNumObjectSelectors);
    entrySelectors.SetSize(kNumEntrySelectors);
    const bool inside = block.Finish();
    return ok && inside;
}

void gcDesiredEventParams::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                           unsigned int mode)
{
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    for (int i = 0; i < objectSelectors.GetSize(); ++i) {
        gcVisitChild(objectSelectors[i], flags, this, visit, context, mode);
    }
    for (int i = 0; i < entrySelectors.GetSize(); ++i) {
        gcVisitChild(entrySelectors[i], flags, this, visit, context, mode);
    }
    gcVisitChild(static_cast<gcStringValue*>(pTextValue), flags, this, visit, context, mode);
}

void gcDesiredEventParams::AssignCopy(const cBase* source)
{
    const gcDesiredEventParams& other = *static_cast<const gcDesiredEventParams*>(source);
    objectSelectors = other.objectSelectors;
    entrySelectors = other.entrySelectors;
    pTextValue = other.pTextValue;
}

void gcDesiredEventParams::Get(gcEventParams* params, gcEventStackData* stack, char16_t* text, int nTextSize) const
{
    const int objects =
        objectSelectors.GetSize() < kNumObjectSelectors ? objectSelectors.GetSize() : kNumObjectSelectors;
    for (int i = 0; i < objects; ++i) {
        if (const gcDesiredObject* selector = objectSelectors[i]) {
            params->pObject[i] = selector->GetObject(false);
        }
    }
    const int entries = entrySelectors.GetSize() < kNumEntrySelectors ? entrySelectors.GetSize() : kNumEntrySelectors;
    for (int i = 0; i < entries; ++i) {
        if (const gcDesiredEnumerationEntry* selector = entrySelectors[i]) {
            // Resolved before it is stored: the sender's parameter may be the very one it replaces.
            stack->enumParams[i] = selector->GetKey();
        }
    }
    // A buffer without room for the terminator cannot take a text.
    const gcStringValue* value = pTextValue;
    if (value != nullptr && text != nullptr && nTextSize > 0) {
        // Some values write nothing (a lobby text with no lobby): the event then gets an empty text, not
        // whatever the buffer held.
        text[0] = 0;
        value->Get(text, nTextSize);
        params->pText = text;
    }
}
