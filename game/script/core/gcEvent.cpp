#include "game/script/core/gcEvent.h"

#include "core/files/cReadBlock.h"
#include "game/script/core/gcAction.h"

SNOW_DEFINE_TYPE(gcEvent, cBase, 105)

gcEvent::gcStackItem* gcEvent::gcStack::s_pCurStackItem = nullptr;
int gcEvent::s_nEnableEvents = 1;

namespace {

constexpr unsigned int kRunFlags = gcEventStackData::kReturn | gcEventStackData::kBreak;

// Makes item the innermost stack item for its lifetime.
class ScopedPush
{
public:
    explicit ScopedPush(gcEvent::gcStackItem& item) : m_item(item) { gcEvent::gcStack::s_pCurStackItem = &item; }
    ~ScopedPush() { gcEvent::gcStack::s_pCurStackItem = m_item.pPrev; }
    ScopedPush(const ScopedPush&) = delete;
    ScopedPush& operator=(const ScopedPush&) = delete;

private:
    gcEvent::gcStackItem& m_item;
};

// The firing code's records are its own writable locals; a run hands them on as writable, since
// scripts write back the handled flag.
gcEventParams* Writable(const gcEventParams& params)
{
    return const_cast<gcEventParams*>(&params);
}

} // namespace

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
    return ok;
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

void gcEvent::Run(const gcEventParams& params, gcEventStackData& data) const
{
    // Both tests come before anything is pushed: an event without statements costs only these.
    if (m_statements.IsEmpty() || s_nEnableEvents != 1) {
        return;
    }
    gcStackItem item{gcStack::s_pCurStackItem, nullptr, this, Writable(params), &data};
    ScopedPush push(item);
    data.nFlags &= ~kRunFlags;
    RunStatements(item, m_statements.GetHead());
}

float gcEvent::RunStatements(gcStackItem& item, const gcAction* first)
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

float gcEvent::EvaluateInStackItem(const gcExpression* value, const gcEventParams& params, gcEventStackData& data)
{
    if (value == nullptr) {
        return 0.0f;
    }
    gcStackItem* outer = gcStack::s_pCurStackItem;
    gcStackItem item{outer, nullptr, outer != nullptr ? outer->pEvent : nullptr, Writable(params), &data};
    ScopedPush push(item);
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
    pStackData->pLoopObject = object;
    fResult = RunStatements(*item, body.GetHead());
    return (pStackData->nFlags & kRunFlags) == 0;
}

float gcEvent::gcLoop::End()
{
    if (!m_bEnded) {
        m_bEnded = true;
        if (pStackData != nullptr) {
            pStackData->pLoopObject = pSavedLoopObject;
            pStackData->nFlags &= ~gcEventStackData::kBreak;
        }
    }
    return fResult;
}
