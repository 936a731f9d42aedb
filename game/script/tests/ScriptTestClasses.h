#pragma once
// Statements and values that only the script tests use (ids 730 to 739), the writers of their
// records and of the script core's own records, and a pool to make them in.

#include "core/memory/cMemPool.h"
#include "core/objects/cBasePtr.h"
#include "core/objects/cObject.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcExpressionList.h"
#include "game/script/core/gcStringValue.h"
#include "game/script/core/gcValue.h"
#include "tools/testsupport/ChunkFileWriter.h"

#include <functional>
#include <string>
#include <vector>

// Counts live test statements and values, so tests can see what was deleted.
struct tLive
{
    static int s_count;
};

// Appends its tag to s_log when run. Record: block 1 { statement record, tag }.
class tRecord : public gcAction
{
    SNOW_TYPE(tRecord)
public:
    explicit tRecord(cBase* owner) : gcAction(owner) { ++tLive::s_count; }
    ~tRecord() override { --tLive::s_count; }
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    float Evaluate() const override;

    unsigned int m_tag = 0;
    static std::vector<unsigned int> s_log;
};

// Stores its value as the run's result and sets the return flag. Record: block 1 { statement
// record, value object }.
class tReturn : public gcAction
{
    SNOW_TYPE(tReturn)
public:
    explicit tReturn(cBase* owner) : gcAction(owner), m_value(this) { ++tLive::s_count; }
    ~tReturn() override { --tLive::s_count; }
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    float Evaluate() const override;

    cBasePtrT<gcValue> m_value;
};

// Sets the break flag. Record: block 1 { statement record }.
class tBreak : public gcAction
{
    SNOW_TYPE(tBreak)
public:
    explicit tBreak(cBase* owner) : gcAction(owner) { ++tLive::s_count; }
    ~tBreak() override { --tLive::s_count; }
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override;
};

// Runs its body once per object of s_objects, at most m_passes times, through a loop record.
// Record: block 1 { statement record, passes, statement list }.
class tForEach : public gcAction
{
    SNOW_TYPE(tForEach)
public:
    explicit tForEach(cBase* owner) : gcAction(owner), m_body(this) { ++tLive::s_count; }
    ~tForEach() override { --tLive::s_count; }
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    float Evaluate() const override;
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    unsigned int m_passes = 0;
    gcExpressionList m_body;
    // The objects the passes take, in turn.
    static std::vector<cBase*> s_objects;
};

// Notes the loop object of the running event. Record: block 1 { statement record }.
class tSeeLoop : public gcAction
{
    SNOW_TYPE(tSeeLoop)
public:
    explicit tSeeLoop(cBase* owner) : gcAction(owner) { ++tLive::s_count; }
    ~tSeeLoop() override { --tLive::s_count; }
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override;

    static std::vector<cBase*> s_seen;
};

// Calls s_hook when run (tests look at the interpreter from inside a run). Made by code only.
class tHook : public gcAction
{
    SNOW_TYPE(tHook)
public:
    explicit tHook(cBase* owner) : gcAction(owner) { ++tLive::s_count; }
    ~tHook() override { --tLive::s_count; }
    void AssignCopy(const cBase*) override {}
    float Evaluate() const override { return s_hook ? s_hook(this) : 1.0f; }

    static std::function<float(const tHook*)> s_hook;
};

// A value that counts its evaluations and notes what it gave, in order. Record: block 1 { value record,
// number }.
class tProbe : public gcValue
{
    SNOW_TYPE(tProbe)
public:
    explicit tProbe(cBase* owner) : gcValue(owner) { ++tLive::s_count; }
    ~tProbe() override { --tLive::s_count; }
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    float Evaluate() const override;

    float m_value = 0.0f;
    static int s_evaluations;
    static std::vector<float> s_given;
};

// An assignable value holding a number. Record: block 1 { assignable-value record, number }.
class tVar : public gcLValue
{
    SNOW_TYPE(tVar)
public:
    explicit tVar(cBase* owner) : gcLValue(owner) { ++tLive::s_count; }
    ~tVar() override { --tLive::s_count; }
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    float Evaluate() const override { return m_value; }
    void Set(float value) override { m_value = value; }

    float m_value = 0.0f;
};

// A text value holding its text; Set stores into it.
class tText : public gcStringLValue
{
    SNOW_TYPE(tText)
public:
    using gcStringLValue::Set;
    explicit tText(cBase* owner) : gcStringLValue(owner) {}
    void AssignCopy(const cBase*) override {}
    void Get(char16_t* buffer, int capacity) const override;
    using gcStringValue::Get;
    void Set(const char16_t* text) const override;

    mutable std::u16string m_text;
    // When set, Get writes nothing at all.
    bool m_bSilent = false;
};

// A managed object, to be named by key in parameter streams.
class tThing : public cObject
{
    SNOW_TYPE(tThing)
public:
    explicit tThing(cBase* owner) : cObject(owner) {}
    void AssignCopy(const cBase*) override {}
};

// Resets the logs and counters the test classes keep.
void tResetLogs();

// Record writers. Each writes a polymorphic object: type id, then the record.
namespace tWrite {

using snowtools::ChunkFileWriter;
using Body = std::function<void(ChunkFileWriter&)>;

// The statement record: block 3 { expression block 1, disabled byte }.
void ActionRecord(ChunkFileWriter& w, bool disabled = false, uint32_t outer = 3, uint32_t inner = 1);
// The value record: block 1 { expression block 1 }.
void ValueRecord(ChunkFileWriter& w, uint32_t outer = 1, uint32_t inner = 1);
// A statement list: nested block { count, entries }.
void List(ChunkFileWriter& w, const std::vector<Body>& entries);
// An event record: block 2 { list, two stored words }.
void Event(ChunkFileWriter& w, const std::vector<Body>& entries, uint32_t word0 = 0, uint32_t word1 = 0,
           uint32_t version = 2);

Body Record(unsigned int tag, bool disabled = false);
Body Return(Body value);
Body Break();
Body ForEach(unsigned int passes, const std::vector<Body>& body);
Body SeeLoop();
Body Probe(float value);
Body Number(float value);
Body Unary(int op, Body operand);
Body Binary(int op, Body a, Body b);
Body Trinary(int op, unsigned int flags, Body x, Body y, Body z);
// Type id -1.
Body None();
// An object of a class that cannot be created (an abstract id), with one empty block.
Body Uncreatable(int32_t typeId);

} // namespace tWrite

// A dynamic pool for the objects of one test, checked to be empty again at the end.
struct tPool
{
    explicit tPool(const char* name, unsigned int size = 0x40000) : pool(name, size, 0) {}
    unsigned int Used() const { return pool.GetAllocator()->GetUsedSize(); }
    cDynamicMemPool pool;
};
