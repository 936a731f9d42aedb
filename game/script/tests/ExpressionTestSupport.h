#pragma once
// The tests of the game-flow values and statements: records written with the script writer and read back
// as polymorphic objects, a running frame, a frame inside a state machine's delivery, a test selector and
// value, and the checks of the record frame that every class of these families passes.

#include "game/script/core/gcAction.h"
#include "game/script/definitions/gcFunction.h"
#include "game/script/selectors/gcDesiredObject.h"
#include "game/script/tests/SelectorTestSupport.h"
#include "game/script/tests/StateMachineTestSupport.h"
#include "tools/testsupport/ScriptWriter.h"

#include <functional>
#include <vector>

// Selects what the generic resolution gives for its primary kind (any class of object). Record: block 1
// { selector base record, primary }.
class xPick : public gcDesiredObject
{
    SNOW_TYPE(xPick)
public:
    static constexpr int32_t kTypeId = 706;

    explicit xPick(cBase* owner) : gcDesiredObject(owner) { ++tLive::s_count; }
    ~xPick() override { --tLive::s_count; }
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    cBase* GetObject(bool) const override;
    void GetText(char*, int) const override {}
    const cType* GetDesiredType() const override { return cBase::Type(); }

    int m_primary = 0;
    // How often any pick was asked.
    static int s_calls;
};

// The running frame's argument slot m_index (0.0 outside any run). Record: block 1 { value record, index }.
class xArg : public gcValue
{
    SNOW_TYPE(xArg)
public:
    static constexpr int32_t kTypeId = 707;

    explicit xArg(cBase* owner) : gcValue(owner) { ++tLive::s_count; }
    ~xArg() override { --tLive::s_count; }
    bool Read(cFile& file, cMemPool* pool) override;
    void AssignCopy(const cBase* source) override;
    float Evaluate() const override;

    unsigned int m_index = 0;
};

// Record writers of the test classes and the script core's values, as snowtools objects.
namespace xWrite {

using snowtools::ScriptObject;

ScriptObject Pick(int32_t primary);
ScriptObject Arg(uint32_t index);
// A value counting its evaluations (tProbe).
ScriptObject Probe(float value);
// A statement appending tag to tRecord's log.
ScriptObject Record(unsigned int tag);
// A statement calling tHook::s_hook.
ScriptObject Hook();

} // namespace xWrite

// State machines for deliveries (from StateMachineTest) and objects read from records, all deleted at the
// end of the test; the interpreter's stack, the current delivery and the call depth are checked to be empty.
class ExpressionTest : public StateMachineTest
{
protected:
    using ScriptObject = snowtools::ScriptObject;

    void SetUp() override;
    void TearDown() override;

    // Reads record (a polymorphic object) with no owner; null, with a failure, when it is not a T. ok gets
    // the read's result. The object is deleted at the end of the test unless the test deletes it first
    // through Delete.
    template <class T> T* Read(const ScriptObject& record, bool* ok = nullptr)
    {
        cBase* object = ReadOne(record, T::Type(), ok);
        return static_cast<T*>(object);
    }
    // Reads the records one after another from one file; each result and object (owned as above).
    struct Result
    {
        cBase* object = nullptr;
        bool ok = false;
    };
    std::vector<Result> ReadAll(const std::vector<ScriptObject>& records);
    // Reads record over object (which keeps its class).
    bool ReadOver(cBase& object, const ScriptObject& record);
    // A copy of source made the way the object model copies (cBase::Copy) in the test's pool, owned as above.
    template <class T> T* CopyOf(const T& source) { return static_cast<T*>(Keep(source.Copy(&m_pool.pool, nullptr))); }
    // Deletes an object made by Read, ReadAll or CopyOf before the end of the test.
    void Delete(cBase* object);
    // Every object visit reports for object, in order (referrer, object).
    static tVisits Visit(cBase& object);

    // A loaded function of the test's factory (GUID 0x74:n) whose body the records write.
    gcFunction* Function(const std::vector<ScriptObject>& body);
    // A reference to function that records resolve through the test's factory; the empty reference for
    // null.
    static snowtools::RefData FunctionRef(const gcFunction* function);
    // Runs an event holding the statements records write, on m_params and m_data. The event lives in the
    // test's pool, so that references in the records resolve through the test's factory.
    void Run(const std::vector<ScriptObject>& records);
    // A statement list read from records into owner's list.
    void ReadStatements(gcExpressionList& list, const std::vector<ScriptObject>& records);

    // The delivery machine: M (GUID 0x182:0x70) with states A (slot 0, tag 1), B (1) and C (2), and D
    // (0x182:0x71) deriving from it with X (slot 0, tag 2) overriding M.B. m_info runs M in A.
    void MakeMachines();
    // A handler of state for message (user message 0 when not given) whose actions run the statements
    // records write.
    gcStateHandler* Handle(gcState* state, const std::vector<ScriptObject>& records);
    gcStateHandler* Handle(gcState* state, const EntryRef& message, const std::vector<ScriptObject>& records);
    // The first statement of handler's actions.
    template <class T> static T* FirstStatement(const gcStateHandler* handler)
    {
        return dcast<T*>(static_cast<cBase*>(handler->pActions->GetStatements().GetHead()));
    }
    // Sends user message 0 to m_info with m_params and m_data; the delivery's result.
    float Deliver();

    // The checks of the record frame for a class of the families: a record whose own block, base block,
    // expression block (or an assignable value's inner value block) has another version is skipped whole,
    // its read gives false and the record after it reads; fresh holds what New gives. fields writes the
    // class's fields after the base record.
    void ExpectFrameRefusals(int32_t typeId, uint32_t version, snowtools::ScriptBase base, const ScriptObject& fields);
    // For a statement class: the disabled byte sets the flag, a copy keeps it but not the link, and a list
    // passes the statement over.
    void ExpectDisabledFlag(int32_t typeId, uint32_t version, const ScriptObject& fields);
    // A copy made through cBase::Copy owns copies of everything: check passes on the copy before and after
    // the source is deleted (visits of the copy never name the source's objects).
    void ExpectCopyOutlivesSource(cBase* source, const std::function<void(cBase* copy)>& check);

    // What a hook statement read from a record (xWrite::Hook) runs; nothing when empty.
    std::function<void()> m_hook;
    gcEventParams m_params;
    gcEventStackData m_data;
    gcStateMachine* M = nullptr;
    gcStateMachine* D = nullptr;
    gcState* A = nullptr;
    gcState* B = nullptr;
    gcState* C = nullptr;
    gcState* X = nullptr;
    gcStateInfo m_info;

private:
    cBase* ReadOne(const ScriptObject& record, const cType* type, bool* ok);
    cBase* Keep(cBase* object);

    std::vector<cBase*> m_objects;
    unsigned int m_nFunctions = 0;
};
