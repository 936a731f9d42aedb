#pragma once
// Named script events and the interpreter that runs them: the stack of running events, the enable
// counter, statement-list runs and loop passes.

#include "core/objects/cBase.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/core/gcExpressionList.h"

// A hook inside a game object (a timer, a trigger, a dialog, ...) holding the statements that run
// when the object decides the event happens. Runs keep everything in the caller's records: an
// event holds no run-time state.
class gcEvent : public cBase
{
    SNOW_TYPE(gcEvent)
public:
    // One running event (or one value evaluated for an owner). Lives in the frame of the code that
    // runs it; items form a strict stack through pPrev.
    struct gcStackItem
    {
        gcStackItem* pPrev;
        // The statement being run; null before the first and after the last.
        const gcExpression* pCurrent;
        // The event whose statements run; for a value, the event that was running, or null.
        const gcEvent* pEvent;
        gcEventParams* pParams;
        gcEventStackData* pStackData;
    };

    struct gcStack
    {
        // The innermost item; null while no script runs.
        static gcStackItem* s_pCurStackItem;
    };

    // The state of one looping statement, kept on its own stack: begins on the current stack item,
    // runs the body once per pass with the pass's object as the loop object, and on End puts the
    // outer loop object back and clears the break flag (the return flag stays, ending the run).
    class gcLoop
    {
    public:
        gcLoop();
        // Ends the loop if End was not called.
        ~gcLoop();
        gcLoop(const gcLoop&) = delete;
        gcLoop& operator=(const gcLoop&) = delete;

        // One pass of body with object as the loop object; false when the return or break flag is
        // set afterwards (the loop must stop). False, running nothing, outside a run or once the
        // outermost run's work is spent.
        bool Update(cBase* object, const gcExpressionList& body);
        // Restores the loop object and clears the break flag; returns the result of the last pass
        // (0 before the first). Later calls only return the result.
        float End();

        gcEventStackData* pStackData;
        cBase* pSavedLoopObject;
        float fResult;

    private:
        bool m_bEnded;
    };

    // Events run only while this counter is exactly 1. Code that must change game state without
    // scripts decrements it before and increments it after, so such sections nest.
    static int s_nEnableEvents;
    // Runs nested in one another at most: handlers, calls, and trigger, timer and cinematic events.
    // A send, a call or a trigger can reach the same event again without end, and each nesting takes
    // host stack, so a run past this depth runs nothing.
    static constexpr int kMaxNesting = 64;
    // Runs and loop passes one outermost run may make in all, the outermost itself counted. The depth
    // cap alone bounds no work: a function that calls itself twice would run 2^64 times. Past this
    // nothing more runs, as past the depth cap: calls give 0.0, loops end and the run returns. A
    // hundred times a while loop's own cap of passes, far above what real scripts spend in one run.
    static constexpr int kMaxWork = 1000000;

    // Whether a run may nest one level deeper now (within the depth and within the outermost run's work).
    static bool CanNest() { return s_nNesting < kMaxNesting && s_nWork < kMaxWork; }
    // The runs under way, one inside the other.
    static int GetNesting() { return s_nNesting; }

    // Owning classes make their events with a fixed name text (not owned, not copied).
    explicit gcEvent(cBase* owner, const char* name = nullptr);
    gcEvent(const gcEvent&) = delete;
    // Deep-copies the statements and takes the name pointer; the owner and stored words stay.
    gcEvent& operator=(const gcEvent& other);
    ~gcEvent() override;

    // cBase: block version 2 exactly holding the statement list and two stored words; another
    // version is skipped, keeping the old statements. A refused statement is no failure of the event;
    // a list record the block cannot hold is.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: itself, then each statement in order.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: as operator=.
    void AssignCopy(const cBase* source) override;

    // Runs the statements with params and data as the run's records. Nothing happens (data stays
    // untouched) when the list is empty, events are not enabled or CanNest refuses. The caller reads
    // data.fResult and, for messages, params.bHandled afterwards. Inline, as RunStatements: a script calling a function
    // then nests one host frame (the call statement's) rather than three, and the returns of deep nesting stay
    // predictable.
    void Run(const gcEventParams& params, gcEventStackData& data) const
    {
        // Both tests come before anything is pushed: an event without statements costs only these.
        if (m_statements.IsEmpty() || s_nEnableEvents != 1 || !CanNest()) {
            return;
        }
        // The firing code's records are its own writable locals; a run hands them on as writable,
        // since scripts write back the handled flag.
        gcStackItem item{gcStack::s_pCurStackItem, nullptr, this, const_cast<gcEventParams*>(&params), &data};
        const gcScopedPush push(item);
        const gcNesting nesting;
        data.nFlags &= ~kRunFlags;
        RunStatements(item, m_statements.GetHead());
    }

    // Runs a statement list in item, from first: before each statement the return and break flags
    // are tested, disabled statements are passed over. Returns the item's result.
    static float RunStatements(gcStackItem& item, const gcAction* first)
    {
        const gcExpression* const saved = item.pCurrent;
        const gcEventStackData& data = *item.pStackData;
        for (const gcAction* statement = first; statement != nullptr;
             statement = static_cast<const gcAction*>(statement->GetNext())) {
            // Tested before each statement, so a return or break also ends every enclosing list.
            if ((data.nFlags & kRunFlags) != 0) {
                break;
            }
            item.pCurrent = statement;
            if (!statement->IsDisabled()) {
                statement->Evaluate();
            }
        }
        item.pCurrent = saved;
        return data.fResult;
    }
    // Evaluates value in a stack item of its own with params and data (the event that is running,
    // if any, stays the item's event). The enable counter is not tested. 0 for no value.
    static float EvaluateInStackItem(const gcExpression* value, const gcEventParams& params, gcEventStackData& data);

    // The parameters of the innermost run, or null outside any run.
    static gcEventParams* GetCurParams()
    {
        return gcStack::s_pCurStackItem != nullptr ? gcStack::s_pCurStackItem->pParams : nullptr;
    }
    // The stack data of the innermost run, or null outside any run.
    static gcEventStackData* GetCurStackData()
    {
        return gcStack::s_pCurStackItem != nullptr ? gcStack::s_pCurStackItem->pStackData : nullptr;
    }

    const gcExpressionList& GetStatements() const { return m_statements; }
    gcExpressionList& GetStatements() { return m_statements; }
    const char* GetName() const { return m_pName; }
    // Owners naming an event read through the generic object record; name is a fixed text, not owned.
    void SetName(const char* name) { m_pName = name; }
    // The two words stored with the record (0 or 1); the interpreter does not use them.
    unsigned int GetStoredWord(int index) const { return m_storedWords[index]; }

private:
    static constexpr unsigned int kRunFlags = gcEventStackData::kReturn | gcEventStackData::kBreak;

    // Makes item the innermost stack item for its lifetime.
    class gcScopedPush
    {
    public:
        explicit gcScopedPush(gcStackItem& item) : m_item(item) { gcStack::s_pCurStackItem = &item; }
        ~gcScopedPush() { gcStack::s_pCurStackItem = m_item.pPrev; }
        gcScopedPush(const gcScopedPush&) = delete;
        gcScopedPush& operator=(const gcScopedPush&) = delete;

    private:
        gcStackItem& m_item;
    };

    // Counts one run for its lifetime, and its work against the outermost run's; the outermost
    // leaves the work at 0 for the next.
    class gcNesting
    {
    public:
        gcNesting()
        {
            ++s_nNesting;
            ++s_nWork;
        }
        ~gcNesting()
        {
            if (--s_nNesting == 0) {
                s_nWork = 0;
            }
        }
        gcNesting(const gcNesting&) = delete;
        gcNesting& operator=(const gcNesting&) = delete;
    };

    static int s_nNesting;
    // The runs and loop passes of the outermost run under way; 0 outside every run.
    static int s_nWork;

    gcExpressionList m_statements;
    const char* m_pName;
    unsigned int m_storedWords[2];
};
