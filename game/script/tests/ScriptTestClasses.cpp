/*
 * Gives the script tests small statements and values whose runs leave traces in static logs, plus
 * functions that write matching records. A test composes Body writers, writes the bytes, lets the
 * Read methods rebuild the objects, runs them and then looks at the logs. Read order must mirror
 * write order field for field, and the type ids in the writers must match those defined here. The
 * logs are static and shared by all instances, so tResetLogs has to run between tests. Return,
 * break and loop statements work through the running event's stack data, so they can be evaluated
 * only inside a run.
 */
#include "game/script/tests/ScriptTestClasses.h"

#include "core/files/cReadBlock.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcValBinaryOp.h"
#include "game/script/core/gcValNumber.h"
#include "game/script/core/gcValTrinaryOp.h"
#include "game/script/core/gcValUnaryOp.h"

int tLive::s_count = 0;
std::vector<unsigned int> tRecord::s_log;
std::vector<cBase*> tForEach::s_objects;
std::vector<cBase*> tSeeLoop::s_seen;
int tProbe::s_evaluations = 0;
std::vector<float> tProbe::s_given;
std::function<float(const tHook*)> tHook::s_hook;

SNOW_DEFINE_TYPE(tRecord, gcAction, 730)
SNOW_DEFINE_TYPE(tReturn, gcAction, 731)
SNOW_DEFINE_TYPE(tBreak, gcAction, 732)
SNOW_DEFINE_TYPE(tForEach, gcAction, 733)
SNOW_DEFINE_TYPE(tSeeLoop, gcAction, 734)
SNOW_DEFINE_TYPE(tProbe, gcValue, 735)
SNOW_DEFINE_TYPE(tText, gcStringLValue, 736)
SNOW_DEFINE_TYPE(tThing, cObject, 737)
SNOW_DEFINE_TYPE(tVar, gcLValue, 738)
SNOW_DEFINE_TYPE(tHook, gcAction, 739)

namespace {

// Registered before any test reads a record naming them.
struct tRegister
{
    // tHook is left out because it has no record writer and is made by code alone.
    tRegister()
    {
        tRecord::Type();
        tReturn::Type();
        tBreak::Type();
        tForEach::Type();
        tSeeLoop::Type();
        tProbe::Type();
        tText::Type();
        tThing::Type();
        tVar::Type();
    }
} s_register;

// Opens the test record's block and the statement record inside it; false (block skipped) when
// either fails.
template <class Base> bool OpenRecord(cReadBlock& block, Base* self, cFile& file, cMemPool* pool)
{
    // The version is tested first, so the base record is not touched in a block of another
    // version. The qualified Base::Read is a non-virtual call; a plain Read would dispatch back to
    // the derived class and recurse.
    if (block.GetVersion() != 1 || !self->Base::Read(file, pool)) {
        block.Skip();
        return false;
    }
    return true;
}

} // namespace

// tLive::s_count is deliberately not reset: it follows constructors and destructors, so zeroing it
// while objects live would drive it negative when they die.
void tResetLogs()
{
    tRecord::s_log.clear();
    tSeeLoop::s_seen.clear();
    tForEach::s_objects.clear();
    tProbe::s_evaluations = 0;
    tProbe::s_given.clear();
    tHook::s_hook = nullptr;
}

bool tRecord::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!OpenRecord<gcAction>(block, this, file, pool)) {
        return false;
    }
    return block.Read(m_tag);
}

void tRecord::AssignCopy(const cBase* source)
{
    const tRecord& other = *static_cast<const tRecord*>(source);
    // Copies the statement's own state through the base assignment before the members added here.
    gcAction::operator=(other);
    m_tag = other.m_tag;
}

float tRecord::Evaluate() const
{
    s_log.push_back(m_tag);
    return 1.0f;
}

bool tReturn::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!OpenRecord<gcAction>(block, this, file, pool)) {
        return false;
    }
    // The pointer is moved to a local for the read and stored back whatever the outcome, so
    // m_value is set again even when ok is false.
    gcValue* value = m_value;
    m_value.Store(nullptr);
    const bool ok = block.ReadBase(pool, this, value);
    m_value.Store(value);
    return ok;
}

void tReturn::AssignCopy(const cBase* source)
{
    const tReturn& other = *static_cast<const tReturn*>(source);
    gcAction::operator=(other);
    m_value = other.m_value;
}

float tReturn::Evaluate() const
{
    const gcValue* value = m_value;
    // A missing value counts as 0.0, and the return flag is still raised, so the run ends with
    // result 0.
    const float result = value != nullptr ? value->Evaluate() : 0.0f;
    gcEventStackData* data = gcEvent::GetCurStackData();
    data->fResult = result;
    data->nFlags |= gcEventStackData::kReturn;
    return result;
}

bool tBreak::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return OpenRecord<gcAction>(block, this, file, pool);
}

float tBreak::Evaluate() const
{
    // The flag is or-ed in, so flags already set in the running event survive.
    gcEvent::GetCurStackData()->nFlags |= gcEventStackData::kBreak;
    return 1.0f;
}

bool tForEach::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!OpenRecord<gcAction>(block, this, file, pool)) {
        return false;
    }
    block.Read(m_passes);
    return m_body.Read(block);
}

void tForEach::AssignCopy(const cBase* source)
{
    const tForEach& other = *static_cast<const tForEach*>(source);
    gcAction::operator=(other);
    m_passes = other.m_passes;
    m_body = other.m_body;
}

// The number of passes is the smaller of m_passes and the object count: 5 passes over 2 objects
// gives 2. A false from Update ends the loop early. End supplies the result in either case, also
// when no pass ran.
float tForEach::Evaluate() const
{
    gcEvent::gcLoop loop;
    for (unsigned int i = 0; i < m_passes && i < s_objects.size(); ++i) {
        if (!loop.Update(s_objects[i], m_body)) {
            break;
        }
    }
    return loop.End();
}

// Reports this statement under the caller's referrer, then descends with itself as referrer, so
// the visits form a chain from owner to nested statement. The body is descended into even when
// visit is null.
void tForEach::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    m_body.VisitReferences(flags, this, visit, context, mode);
}

bool tSeeLoop::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return OpenRecord<gcAction>(block, this, file, pool);
}

float tSeeLoop::Evaluate() const
{
    // Noted at run time, so inside a tForEach body there is one entry for each pass that reaches
    // this statement.
    s_seen.push_back(gcEvent::GetCurStackData()->pLoopObject);
    return 1.0f;
}

bool tProbe::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!OpenRecord<gcValue>(block, this, file, pool)) {
        return false;
    }
    return block.Read(m_value);
}

void tProbe::AssignCopy(const cBase* source)
{
    m_value = static_cast<const tProbe*>(source)->m_value;
}

// Count and log are shared by all probes, which shows both how often operands ran and in what
// order: running Probe(2) and then Probe(3) leaves a count of 2 and {2, 3}. An operand that was
// skipped is missing from both.
float tProbe::Evaluate() const
{
    ++s_evaluations;
    s_given.push_back(m_value);
    return m_value;
}

bool tVar::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!OpenRecord<gcLValue>(block, this, file, pool)) {
        return false;
    }
    return block.Read(m_value);
}

void tVar::AssignCopy(const cBase* source)
{
    m_value = static_cast<const tVar*>(source)->m_value;
}

void tText::Get(char16_t* buffer, int capacity) const
{
    // The buffer keeps whatever the caller had in it, without even a terminator being written.
    if (m_bSilent) {
        return;
    }
    int i = 0;
    // The i + 1 keeps one place for the terminator: with capacity 4, "hello" is cut to "hel" and
    // the zero goes to index 3. Empty text yields the terminator alone.
    for (; i + 1 < capacity && i < static_cast<int>(m_text.size()); ++i) {
        buffer[i] = m_text[static_cast<std::size_t>(i)];
    }
    buffer[i] = 0;
}

// Const like the method it overrides, hence the mutable m_text. The characters are copied, so text
// need not outlive the call, but it must be non-null and zero-terminated.
void tText::Set(const char16_t* text) const
{
    m_text = text;
}

namespace tWrite {

// The inner block is closed before the disabled byte, which therefore belongs to the outer one.
// Passing other numbers for outer or inner makes a record with a version the reader may not
// expect.
void ActionRecord(ChunkFileWriter& w, bool disabled, uint32_t outer, uint32_t inner)
{
    w.BeginBlock(outer);
    w.BeginBlock(inner);
    w.EndBlock();
    w.Bool(disabled);
    w.EndBlock();
}

void ValueRecord(ChunkFileWriter& w, uint32_t outer, uint32_t inner)
{
    w.BeginBlock(outer);
    w.BeginBlock(inner);
    w.EndBlock();
    w.EndBlock();
}

// Each entry writes its own type id, so one list can mix kinds of statement. An empty vector gives
// a block holding just the count 0.
void List(ChunkFileWriter& w, const std::vector<Body>& entries)
{
    w.BeginBlock(1);
    w.S32(static_cast<int32_t>(entries.size()));
    for (const Body& entry : entries) {
        entry(w);
    }
    w.EndBlock();
}

void Event(ChunkFileWriter& w, const std::vector<Body>& entries, uint32_t word0, uint32_t word1, uint32_t version)
{
    w.BeginBlock(version);
    List(w, entries);
    w.U32(word0);
    w.U32(word1);
    w.EndBlock();
}

// The closure captures by value, so it can be stored, nested in other bodies and run more than
// once after the arguments are gone. BeginObject opens a block, which the last EndBlock closes.
Body Record(unsigned int tag, bool disabled)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(730, 1);
        ActionRecord(w, disabled);
        w.U32(tag);
        w.EndBlock();
    };
}

// The value writes itself as a complete object inside this record; passing None() produces a
// return statement without a value.
Body Return(Body value)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(731, 1);
        ActionRecord(w);
        value(w);
        w.EndBlock();
    };
}

Body Break()
{
    return [](ChunkFileWriter& w) {
        w.BeginObject(732, 1);
        ActionRecord(w);
        w.EndBlock();
    };
}

Body ForEach(unsigned int passes, const std::vector<Body>& body)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(733, 1);
        ActionRecord(w);
        w.U32(passes);
        List(w, body);
        w.EndBlock();
    };
}

Body SeeLoop()
{
    return [](ChunkFileWriter& w) {
        w.BeginObject(734, 1);
        ActionRecord(w);
        w.EndBlock();
    };
}

Body Probe(float value)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(735, 1);
        ValueRecord(w);
        w.F32(value);
        w.EndBlock();
    };
}

// The ids in this writer and the three operator writers below lie outside 730 to 739: they name
// the script core's own classes, not test ones.
Body Number(float value)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(114, 1);
        ValueRecord(w);
        w.F32(value);
        w.EndBlock();
    };
}

Body Unary(int op, Body operand)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(110, 1);
        ValueRecord(w);
        w.S32(op);
        operand(w);
        w.EndBlock();
    };
}

Body Binary(int op, Body a, Body b)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(111, 1);
        ValueRecord(w);
        w.S32(op);
        a(w);
        b(w);
        w.EndBlock();
    };
}

// The record holds flags before op, the reverse of the parameter order: Trinary(2, 1, ...) writes
// 1 and then 2. Swapping the two writes would still give a record of the same length.
Body Trinary(int op, unsigned int flags, Body x, Body y, Body z)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(112, 1);
        ValueRecord(w);
        w.U32(flags);
        w.S32(op);
        x(w);
        y(w);
        z(w);
        w.EndBlock();
    };
}

// Opens no block, so there is none to end.
Body None()
{
    return [](ChunkFileWriter& w) { w.NoObject(); };
}

Body Uncreatable(int32_t typeId)
{
    return [=](ChunkFileWriter& w) {
        w.BeginObject(typeId, 1);
        // Gives the block some content, so a reader that cannot make the object has to step over
        // the whole block to reach what follows.
        w.U32(0xDEADBEEF);
        w.EndBlock();
    };
}

} // namespace tWrite
