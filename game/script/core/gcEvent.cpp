/*
 * Reads, copies and visits a script event's statement list, and supplies the interpreter parts
 * that are not inline in the class: evaluating a lone value and running loop passes. Both work
 * through one static stack of items, whose top gives running statements their parameters and
 * flags. A gcLoop takes its stack data from that top item when built, so it must be created inside
 * the run it serves.
 */
#include "game/script/core/gcEvent.h"

#include "core/files/cReadBlock.h"

SNOW_DEFINE_TYPE(gcEvent, cBase, 105)

gcEvent::gcStackItem* gcEvent::gcStack::s_pCurStackItem = nullptr;
int gcEvent::s_nEnableEvents = 1;
int gcEvent::s_nNesting = 0;
int gcEvent::s_nWork = 0;

gcEvent::gcEvent(cBase* owner, const char* name) : cBase(owner), m_statements(this), m_pName(name), m_storedWords{0, 0}
{
}

gcEvent& gcEvent::operator=(const gcEvent& other)
{
    if (&other != this) {
        m_statements = other.m_statements;
        m_pName = other.m_pName;
    }
    return *this;
}

gcEvent::~gcEvent() = default;

bool gcEvent::Read(cFile& file, cMemPool*)
{
    cReadBlock block(file, 2);
    if (!block.CheckVersion(2)) {
        return false;
    }
    const bool ok = m_statements.Read(block);
    block.Read(m_storedWords[0]);
    block.Read(m_storedWords[1]);
    const bool inside = block.Finish();
    return ok && inside;
}

void gcEvent::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context, unsigned int mode)
{
    if (visit != nullptr) {
        visit(referrer, this, context);
    }
    m_statements.VisitReferences(flags, this, visit, context, mode);
}

void gcEvent::AssignCopy(const cBase* source)
{
    *this = *static_cast<const gcEvent*>(source);
}

float gcEvent::EvaluateInStackItem(const gcExpression* value, const gcEventParams& params, gcEventStackData& data)
{
    if (value == nullptr) {
        return 0.0f;
    }
    gcStackItem* outer = gcStack::s_pCurStackItem;
    gcStackItem item{outer, nullptr, outer != nullptr ? outer->pEvent : nullptr, const_cast<gcEventParams*>(&params),
                     &data};
    const gcScopedPush push(item);
    // RunStatements stops at once on a set flag, so one left over from earlier use of data would
    // silence any list this value runs.
    data.nFlags &= ~kRunFlags;
    return value->Evaluate();
}

gcEvent::gcLoop::gcLoop() : pStackData(GetCurStackData()), pSavedLoopObject(nullptr), fResult(0.0f), m_bEnded(false)
{
    if (pStackData != nullptr) {
        pSavedLoopObject = pStackData->pLoopObject;
    }
}

gcEvent::gcLoop::~gcLoop()
{
    End();
}

bool gcEvent::gcLoop::Update(cBase* object, const gcExpressionList& body)
{
    gcStackItem* item = gcStack::s_pCurStackItem;
    if (pStackData == nullptr || item == nullptr) {
        return false;
    }
    // Every pass inside a run counts against its outermost run's work, whatever loops hold it.
    if (s_nNesting != 0) {
        // The outermost run has already counted 1, so a single loop directly in it gets at most
        // 999,999 passes. At nesting 0, passes are not counted.
        if (s_nWork >= kMaxWork) {
            return false;
        }
        ++s_nWork;
    }
    pStackData->pLoopObject = object;
    // RunStatements puts pCurrent back afterwards, so the looping statement is current again
    // between passes.
    fResult = RunStatements(*item, body.GetHead());
    return (pStackData->nFlags & kRunFlags) == 0;
}

float gcEvent::gcLoop::End()
{
    // The destructor calls End again; without this guard it could clear a break raised since for
    // an enclosing loop.
    if (!m_bEnded) {
        m_bEnded = true;
        if (pStackData != nullptr) {
            pStackData->pLoopObject = pSavedLoopObject;
            pStackData->nFlags &= ~gcEventStackData::kBreak;
        }
    }
    return fResult;
}
