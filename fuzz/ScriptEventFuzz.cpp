// Reads arbitrary bytes either as an event record in a data file, which is then run, copied, run
// again and visited, or as the bit-stream form of event parameters. The first byte chooses: bit 0
// clear for the event record (the harness writes the file header; the input starts at the event's
// block), set for the parameter stream (bits 1 and 2 give the receiver a frame and a text buffer).
// Event records mix the script core's operator values and control-flow statements (if, assignment,
// switch with cases and ranges, while) with fuzz-local records (ids 730 to 734 and 744 to 748):
// variables, an assignable variable, loops through the interpreter's loop record, return and break,
// a statement that holds a message handler and processes the running event's records with it, one
// that holds an event-parameter selector and fills fresh records from it, a text value, and one that
// clears the handled flag. An event whose worst case (every while running its 10000 passes) would
// take too long is read, copied and visited but not run. Everything read must go back to the pool,
// and the interpreter's stack must be empty again after each run.

#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cBasePtr.h"
#include "core/objects/cManager.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzScriptWork.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcMessageHandler.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/core/gcValue.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/selectors/gcDesiredEventParams.h"
#include "game/script/statements/gcDoSwitch.h"
#include "game/script/statements/gcDoWhile.h"
#include "math/mOCS.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Loop passes left for the current input: nested loops would otherwise multiply.
int s_passBudget = 0;

// Opens a fuzz-local record's block and its base record; false (block skipped) when either fails.
template <class Base, class Self> bool OpenRecord(cReadBlock& block, Self* self, cFile& file, cMemPool* pool)
{
    if (block.GetVersion() != 1 || !self->Base::Read(file, pool)) {
        block.Skip();
        return false;
    }
    return true;
}

// Reads an owned value slot in place.
bool ReadValue(cReadBlock& block, cMemPool* pool, cBase* owner, cBasePtrT<gcValue>& slot)
{
    gcValue* value = slot;
    slot.Store(nullptr);
    const bool ok = block.ReadBase(pool, owner, value);
    slot.Store(value);
    return ok;
}

void CheckAt(bool condition, int line)
{
    if (!condition) {
        std::fprintf(stderr, "ScriptEventFuzz: check on line %d failed\n", line);
        std::abort();
    }
}
#define Check(condition) CheckAt((condition), __LINE__)

gcEventStackData* Data()
{
    gcEventStackData* data = gcEvent::GetCurStackData();
    Check(data != nullptr); // statements run only inside a run
    return data;
}

// Reads an owned slot of any class in place; one that is not a T is dropped.
template <class T> bool ReadSlot(cReadBlock& block, cMemPool* pool, cBase* owner, cBasePtrT<T>& slot)
{
    T* object = slot;
    slot.Store(nullptr);
    const bool ok = block.ReadBase(pool, owner, object);
    slot.Store(object);
    return ok;
}

// Whether two stack data records hold the same words (floats by their bits: NaN equals itself).
bool SameStackData(const gcEventStackData& a, const gcEventStackData& b)
{
    return a.nFlags == b.nFlags && std::memcmp(&a.fResult, &b.fResult, sizeof(float)) == 0 &&
           std::memcmp(a.fArg, b.fArg, sizeof(a.fArg)) == 0 && std::memcmp(a.fVar, b.fVar, sizeof(a.fVar)) == 0 &&
           a.pLoopObject == b.pLoopObject && std::memcmp(a.pObjects, b.pObjects, sizeof(a.pObjects)) == 0 &&
           a.enumParams[0] == b.enumParams[0] && a.enumParams[1] == b.enumParams[1];
}

// fVar[index & 7] = value. Record: block 1 { statement record, index, value object }.
class fSetVar : public gcAction
{
    SNOW_TYPE(fSetVar)
public:
    explicit fSetVar(cBase* owner) : gcAction(owner), m_value(this) {}
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        if (!OpenRecord<gcAction>(block, this, file, pool)) {
            return false;
        }
        block.Read(m_index);
        return ReadValue(block, pool, this, m_value);
    }
    void AssignCopy(const cBase* source) override
    {
        const fSetVar& other = *static_cast<const fSetVar*>(source);
        gcAction::operator=(other);
        m_index = other.m_index;
        m_value = other.m_value;
    }
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override
    {
        gcAction::VisitReferences(flags, referrer, visit, context, mode);
        gcVisitChild(static_cast<gcValue*>(m_value), flags, this, visit, context, mode);
    }
    float Evaluate() const override
    {
        const gcValue* value = m_value;
        const float x = value != nullptr ? value->Evaluate() : 0.0f;
        Data()->fVar[m_index & 7] = x;
        return 1.0f;
    }

    unsigned int m_index = 0;
    cBasePtrT<gcValue> m_value;
};

// fVar[index & 7] of the run. Record: block 1 { value record, index }.
class fVar : public gcValue
{
    SNOW_TYPE(fVar)
public:
    explicit fVar(cBase* owner) : gcValue(owner) {}
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        if (!OpenRecord<gcValue>(block, this, file, pool)) {
            return false;
        }
        return block.Read(m_index);
    }
    void AssignCopy(const cBase* source) override { m_index = static_cast<const fVar*>(source)->m_index; }
    float Evaluate() const override { return Data()->fVar[m_index & 7]; }

    unsigned int m_index = 0;
};

// Runs its body up to passes & 3 times through a loop record. Record: block 1 { statement record,
// passes, statement list }.
class fLoop : public gcAction
{
    SNOW_TYPE(fLoop)
public:
    explicit fLoop(cBase* owner) : gcAction(owner), m_body(this) {}
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        if (!OpenRecord<gcAction>(block, this, file, pool)) {
            return false;
        }
        block.Read(m_passes);
        return m_body.Read(block);
    }
    void AssignCopy(const cBase* source) override
    {
        const fLoop& other = *static_cast<const fLoop*>(source);
        gcAction::operator=(other);
        m_passes = other.m_passes;
        m_body = other.m_body;
    }
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override
    {
        gcAction::VisitReferences(flags, referrer, visit, context, mode);
        m_body.VisitReferences(flags, this, visit, context, mode);
    }
    float Evaluate() const override
    {
        gcEvent::gcLoop loop;
        cBase* const saved = Data()->pLoopObject;
        for (unsigned int i = 0; i < (m_passes & 3) && s_passBudget > 0; ++i) {
            --s_passBudget;
            if (!loop.Update(const_cast<fLoop*>(this), m_body)) {
                break;
            }
        }
        const float result = loop.End();
        if (Data()->pLoopObject != saved || (Data()->nFlags & gcEventStackData::kBreak) != 0) {
            std::abort(); // a loop puts back the outer loop object and clears break
        }
        return result;
    }

    unsigned int m_passes = 0;
    gcExpressionList m_body;
};

// Sets the result and the return flag. Record: block 1 { statement record, value object }.
class fReturn : public gcAction
{
    SNOW_TYPE(fReturn)
public:
    explicit fReturn(cBase* owner) : gcAction(owner), m_value(this) {}
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        if (!OpenRecord<gcAction>(block, this, file, pool)) {
            return false;
        }
        return ReadValue(block, pool, this, m_value);
    }
    void AssignCopy(const cBase* source) override
    {
        const fReturn& other = *static_cast<const fReturn*>(source);
        gcAction::operator=(other);
        m_value = other.m_value;
    }
    float Evaluate() const override
    {
        const gcValue* value = m_value;
        gcEventStackData* data = Data();
        data->fResult = value != nullptr ? value->Evaluate() : 0.0f;
        data->nFlags |= gcEventStackData::kReturn;
        return data->fResult;
    }

    cBasePtrT<gcValue> m_value;
};

// Sets the break flag. Record: block 1 { statement record }.
class fBreak : public gcAction
{
    SNOW_TYPE(fBreak)
public:
    explicit fBreak(cBase* owner) : gcAction(owner) {}
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        return OpenRecord<gcAction>(block, this, file, pool);
    }
    void AssignCopy(const cBase* source) override { gcAction::operator=(*static_cast<const fBreak*>(source)); }
    float Evaluate() const override
    {
        Data()->nFlags |= gcEventStackData::kBreak;
        return 1.0f;
    }
};

// fVar[index & 7] of the run, assignable. Record: block 1 { assignable-value record, index }.
class fSlot : public gcLValue
{
    SNOW_TYPE(fSlot)
public:
    explicit fSlot(cBase* owner) : gcLValue(owner) {}
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        if (!OpenRecord<gcLValue>(block, this, file, pool)) {
            return false;
        }
        return block.Read(m_index);
    }
    void AssignCopy(const cBase* source) override { m_index = static_cast<const fSlot*>(source)->m_index; }
    float Evaluate() const override { return Data()->fVar[m_index & 7]; }
    void Set(float value) override { Data()->fVar[m_index & 7] = value; }

    unsigned int m_index = 0;
};

// Processes the running event's records with the handler it holds, checking that nothing but the
// result and the handled flag comes back. Record: block 1 { statement record, handler object }.
class fHandle : public gcAction
{
    SNOW_TYPE(fHandle)
public:
    explicit fHandle(cBase* owner) : gcAction(owner), m_handler(this) {}
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        if (!OpenRecord<gcAction>(block, this, file, pool)) {
            return false;
        }
        return ReadSlot(block, pool, this, m_handler);
    }
    void AssignCopy(const cBase* source) override
    {
        const fHandle& other = *static_cast<const fHandle*>(source);
        gcAction::operator=(other);
        m_handler = other.m_handler;
    }
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override
    {
        gcAction::VisitReferences(flags, referrer, visit, context, mode);
        gcVisitChild(static_cast<gcMessageHandler*>(m_handler), flags, this, visit, context, mode);
    }
    float Evaluate() const override
    {
        const gcMessageHandler* handler = m_handler;
        if (handler == nullptr) {
            return 0.0f;
        }
        gcEventParams* params = gcEvent::GetCurParams();
        gcEventStackData* data = Data();
        gcEvent::gcStackItem* item = gcEvent::gcStack::s_pCurStackItem;
        const gcEventStackData before = *data;
        // Only the kinds that must leave the result alone are checked by its bits: data can compute
        // any float, the mark included.
        const uint32_t mark = 0x7FA5A5A5u;
        float result = 0.0f;
        std::memcpy(&result, &mark, sizeof(result));
        const bool answer = handler->Process(*params, *data, &result);
        uint32_t bits = 0;
        std::memcpy(&bits, &result, sizeof(bits));
        Check(gcEvent::gcStack::s_pCurStackItem == item);
        Check(SameStackData(*data, before));
        Check(!answer || params->bHandled);
        switch (handler->nKind) {
        case gcMessageHandler::kHandled:
            Check(answer && bits == mark);
            break;
        case gcMessageHandler::kRunEvent:
            if (static_cast<gcEvent*>(handler->pEvent) == nullptr) {
                Check(bits == mark);
            } else if (handler->pEvent->GetStatements().IsEmpty()) {
                Check(result == 0.0f);
            }
            break;
        default:
            // No function can be had here: functions are found through a factory, and there is none.
            Check(!answer && result == 0.0f);
            break;
        }
        handler->Answers(before.enumParams[0]);
        return answer ? 1.0f : 0.0f;
    }

    cBasePtrT<gcMessageHandler> m_handler;
};

// Fills fresh records from the event-parameter selector it holds, with and without a text buffer
// guarded past its stated size. Record: block 1 { statement record, text size, selector object }.
class fParams : public gcAction
{
    SNOW_TYPE(fParams)
public:
    explicit fParams(cBase* owner) : gcAction(owner), m_selector(this) {}
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        if (!OpenRecord<gcAction>(block, this, file, pool)) {
            return false;
        }
        block.Read(m_size);
        return ReadSlot(block, pool, this, m_selector);
    }
    void AssignCopy(const cBase* source) override
    {
        const fParams& other = *static_cast<const fParams*>(source);
        gcAction::operator=(other);
        m_size = other.m_size;
        m_selector = other.m_selector;
    }
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override
    {
        gcAction::VisitReferences(flags, referrer, visit, context, mode);
        gcVisitChild(static_cast<gcDesiredEventParams*>(m_selector), flags, this, visit, context, mode);
    }
    float Evaluate() const override
    {
        const gcDesiredEventParams* selector = m_selector;
        if (selector == nullptr) {
            return 0.0f;
        }
        Check(selector->objectSelectors.GetSize() == gcDesiredEventParams::kNumObjectSelectors);
        Check(selector->entrySelectors.GetSize() == gcDesiredEventParams::kNumEntrySelectors);
        const gcEventStackData before = *Data();
        // Sizes 0 to 128: the buffer holds kTextSize characters and a guard behind them.
        const int size = static_cast<int>(m_size % (gcEventParams::kTextSize + 1));
        char16_t text[gcEventParams::kTextSize + 1];
        std::fill(text, text + gcEventParams::kTextSize + 1, u'#');
        for (char16_t* buffer : {static_cast<char16_t*>(nullptr), text}) {
            gcEventParams params;
            gcEventStackData stack;
            selector->Get(&params, &stack, buffer, size);
            Check(params.pText == nullptr || (params.pText == text && size > 0));
            if (params.pText != nullptr) {
                Check(std::find(text, text + size, u'\0') != text + size);
            }
        }
        Check(text[gcEventParams::kTextSize] == u'#');
        Check(SameStackData(*Data(), before));
        return 1.0f;
    }

    unsigned int m_size = 0;
    cBasePtrT<gcDesiredEventParams> m_selector;
};

// A text of length 'x' characters, cut to the buffer. Record: block 1 { text value record, length }.
class fText : public gcStringValue
{
    SNOW_TYPE(fText)
public:
    using gcStringValue::Get;
    explicit fText(cBase* owner) : gcStringValue(owner) {}
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        if (!OpenRecord<gcStringValue>(block, this, file, pool)) {
            return false;
        }
        return block.Read(m_length);
    }
    void AssignCopy(const cBase* source) override { m_length = static_cast<const fText*>(source)->m_length; }
    void Get(char16_t* buffer, int capacity) const override
    {
        Check(capacity > 0);
        unsigned int i = 0;
        for (; i + 1 < static_cast<unsigned int>(capacity) && i < m_length; ++i) {
            buffer[i] = u'x';
        }
        buffer[i] = 0;
    }

    unsigned int m_length = 0;
};

// Clears the running event's handled flag. Record: block 1 { statement record }.
class fClearHandled : public gcAction
{
    SNOW_TYPE(fClearHandled)
public:
    explicit fClearHandled(cBase* owner) : gcAction(owner) {}
    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        return OpenRecord<gcAction>(block, this, file, pool);
    }
    void AssignCopy(const cBase* source) override { gcAction::operator=(*static_cast<const fClearHandled*>(source)); }
    float Evaluate() const override
    {
        gcEvent::GetCurParams()->bHandled = false;
        return 1.0f;
    }
};

SNOW_DEFINE_TYPE(fSlot, gcLValue, 730)
SNOW_DEFINE_TYPE(fHandle, gcAction, 731)
SNOW_DEFINE_TYPE(fParams, gcAction, 732)
SNOW_DEFINE_TYPE(fText, gcStringValue, 733)
SNOW_DEFINE_TYPE(fClearHandled, gcAction, 734)
SNOW_DEFINE_TYPE(fSetVar, gcAction, 744)
SNOW_DEFINE_TYPE(fVar, gcValue, 745)
SNOW_DEFINE_TYPE(fLoop, gcAction, 746)
SNOW_DEFINE_TYPE(fReturn, gcAction, 747)
SNOW_DEFINE_TYPE(fBreak, gcAction, 748)

// Evaluations an event may need at worst before the harness runs it: each object counts once,
// times 10000 under every while that holds it and 3 under every fuzz loop.
constexpr double kWorkBudget = 100000.0;

double Passes(const cBase* holder)
{
    if (dcast<const gcDoWhile*>(holder) != nullptr) {
        return gcDoWhile::kMaxPasses;
    }
    return dcast<const fLoop*>(holder) != nullptr ? 3.0 : 1.0;
}

bool Affordable(gcEvent& event)
{
    return FuzzScriptWork(event, Passes, nullptr) <= kWorkBudget;
}

// An enumeration of three entries with a handle, made once in a pool of its own and only read by the
// inputs: runs pass it as their first enumeration parameter and as objects, for entry selectors.
gcEnumeration* SharedEnumeration()
{
    static cDynamicMemPool pool("ScriptFuzzEnumeration", 0x4000, 0);
    static gcEnumeration* const s_enumeration = [] {
        auto* enumeration = new (&pool) gcEnumeration(nullptr);
        Check(enumeration != nullptr && cManager::Add(enumeration) && enumeration->pEntries.SetSize(3));
        for (unsigned int i = 0; i < 3; ++i) {
            auto* entry = static_cast<gcEnumerationEntry*>(gcEnumerationEntry::New(&pool, enumeration));
            Check(entry != nullptr);
            entry->nId = 0x10000u * (i + 1) + i;
            enumeration->pEntries[static_cast<int>(i)] = entry;
        }
        enumeration->Reset(&pool, false);
        return enumeration;
    }();
    return s_enumeration;
}

// Runs the event when affordable; answers whether it was.
bool RunChecked(gcEvent& event, bool affordable)
{
    if (!affordable) {
        return false;
    }
    gcEnumeration* enumeration = SharedEnumeration();
    gcEventParams params;
    params.pObject[1] = enumeration;
    gcEventStackData data;
    data.pObjects[0] = enumeration;
    data.enumParams[0] = enumeration->Get(1);
    s_passBudget = 2000;
    gcDoSwitch::s_fCurCondition = 0.0f;
    event.Run(params, data);
    Check(gcEvent::gcStack::s_pCurStackItem == nullptr && data.pLoopObject == nullptr);
    // Every switch puts back the value it found.
    Check(gcDoSwitch::s_fCurCondition == 0.0f);
    return true;
}

void EventRecord(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("script");
    static cDynamicMemPool pool("ScriptFuzz", 0x100000, 0);
    if (!disc.WriteDataFile("/Scripts/event.dat", nullptr, 0, data, size)) {
        return;
    }

    const unsigned int usedBefore = pool.GetAllocator()->GetUsedSize();
    auto* event = static_cast<gcEvent*>(gcEvent::New(&pool, nullptr));
    auto* copy = static_cast<gcEvent*>(gcEvent::New(&pool, nullptr));
    if (event == nullptr || copy == nullptr) {
        std::abort();
    }
    // The second pass reads over what the first one made, from after the header of the file opened once.
    cFile file;
    if (!file.Open("/Scripts/event.dat")) {
        std::abort();
    }
    const unsigned int start = file.GetCurrentPos();
    for (int pass = 0; pass < 2; ++pass) {
        file.SetCurrentPos(start);
        event->Read(file, &pool);
        if (file.GetCurrentPos() > file.GetSize()) {
            std::abort();
        }
    }
    file.Close(false);
    const bool ran = RunChecked(*event, Affordable(*event));
    *copy = *event;
    // A copy holds what its source holds (less when the pool runs out): it needs weighing only when the
    // source was too costly.
    RunChecked(*copy, ran || Affordable(*copy));
    int visited = 0;
    copy->VisitReferences(
        0x2000, nullptr, [](cBase*, cBase*, void* context) { ++*static_cast<int*>(context); }, &visited, 1);
    delete copy;
    delete event;
    if (pool.GetAllocator()->GetUsedSize() != usedBefore) {
        std::abort();
    }
}

void ParameterStream(uint8_t mode, const uint8_t* data, size_t size)
{
    mOCS frame = mOCS::Identity();
    char16_t text[gcEventParams::kTextSize + 1];
    text[gcEventParams::kTextSize] = u'#';
    gcEventParams params;
    params.pTransform = (mode & 2) != 0 ? &frame : nullptr;
    params.pText = (mode & 4) != 0 ? text : nullptr;
    params.bHandled = false;
    cInStream in(data, static_cast<int>(size));
    params.Read(in);
    if (in.GetPosition() > static_cast<int>(size) * 8 || params.bHandled) {
        std::abort();
    }
    if (params.pText != nullptr) {
        // Always terminated inside the buffer; the guard past it is never written.
        int length = 0;
        while (length < gcEventParams::kTextSize && text[length] != 0) {
            ++length;
        }
        if (length >= gcEventParams::kTextSize || text[gcEventParams::kTextSize] != u'#') {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fSlot::Type();
    fHandle::Type();
    fParams::Type();
    fText::Type();
    fClearHandled::Type();
    fSetVar::Type();
    fVar::Type();
    fLoop::Type();
    fReturn::Type();
    fBreak::Type();
    // Made before the first input's scope opens: it lives across inputs.
    SharedEnumeration();
    const FuzzInput scope;
    if (size < 1 || size > 0x10000) {
        return 0;
    }
    const uint8_t mode = data[0];
    if ((mode & 1) == 0) {
        EventRecord(data + 1, size - 1);
    } else {
        ParameterStream(mode, data + 1, size - 1);
    }
    return 0;
}
