// Reads arbitrary bytes either as an event record in a data file, which is then run, copied, run
// again and visited, or as the bit-stream form of event parameters. The first byte chooses: bit 0
// clear for the event record (the harness writes the file header; the input starts at the event's
// block), set for the parameter stream (bits 1 and 2 give the receiver a frame and a text buffer).
// Event records mix the script core's operator values with fuzz-local statements (ids 744 to 748):
// variables, loops through the interpreter's loop record, return and break. Everything read must go
// back to the pool, and the interpreter's stack must be empty again after each run.

#include "core/files/cFile.h"
#include "core/files/cInStream.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cBasePtr.h"
#include "fuzz/FuzzDisc.h"
#include "fuzz/FuzzInput.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValue.h"
#include "math/mOCS.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

gcEventStackData* Data()
{
    gcEventStackData* data = gcEvent::GetCurStackData();
    if (data == nullptr) {
        std::abort(); // statements run only inside a run
    }
    return data;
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

SNOW_DEFINE_TYPE(fSetVar, gcAction, 744)
SNOW_DEFINE_TYPE(fVar, gcValue, 745)
SNOW_DEFINE_TYPE(fLoop, gcAction, 746)
SNOW_DEFINE_TYPE(fReturn, gcAction, 747)
SNOW_DEFINE_TYPE(fBreak, gcAction, 748)

void RunChecked(const gcEvent& event)
{
    gcEventParams params;
    gcEventStackData data;
    s_passBudget = 2000;
    event.Run(params, data);
    if (gcEvent::gcStack::s_pCurStackItem != nullptr || data.pLoopObject != nullptr) {
        std::abort();
    }
}

void EventRecord(const uint8_t* data, size_t size)
{
    static FuzzDisc disc("script");
    static cDynamicMemPool pool("ScriptFuzz", 0x100000, 0);
    std::FILE* out = disc.Create("/Scripts/event.dat");
    if (out == nullptr) {
        return;
    }
    FuzzPutFileHeader(out, false);
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    const unsigned int usedBefore = pool.GetAllocator()->GetUsedSize();
    auto* event = static_cast<gcEvent*>(gcEvent::New(&pool, nullptr));
    auto* copy = static_cast<gcEvent*>(gcEvent::New(&pool, nullptr));
    if (event == nullptr || copy == nullptr) {
        std::abort();
    }
    // The second pass reads over what the first one made.
    for (int pass = 0; pass < 2; ++pass) {
        cFile file;
        if (!file.Open("/Scripts/event.dat")) {
            std::abort();
        }
        event->Read(file, &pool);
        if (file.GetCurrentPos() > file.GetSize()) {
            std::abort();
        }
        file.Close(false);
    }
    RunChecked(*event);
    *copy = *event;
    RunChecked(*copy);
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
    fSetVar::Type();
    fVar::Type();
    fLoop::Type();
    fReturn::Type();
    fBreak::Type();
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
