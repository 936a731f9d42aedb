#include "game/script/core/gcExpressionList.h"

#include "core/files/cFile.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"

namespace {

gcAction* NextOf(const gcAction* statement)
{
    return static_cast<gcAction*>(statement->GetNext());
}

// The last statement of a list starting at head.
gcAction* TailOf(gcAction* head)
{
    gcAction* tail = head;
    while (tail != nullptr) {
        gcAction* next = NextOf(tail);
        if (next == nullptr) {
            break;
        }
        tail = next;
    }
    return tail;
}

} // namespace

gcExpressionList& gcExpressionList::operator=(const gcExpressionList& other)
{
    // Deleting first would destroy the statements about to be copied.
    if (&other == this) {
        return *this;
    }
    DeleteExpressions();
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    gcAction* tail = nullptr;
    for (const gcAction* source = other.m_pHead; source != nullptr; source = NextOf(source)) {
        cBase* made = source->Copy(pool, m_pOwner);
        gcAction* copy = dcast<gcAction*>(made);
        if (copy == nullptr) {
            delete made;
            break;
        }
        copy->SetNext(nullptr);
        if (tail == nullptr) {
            m_pHead = copy;
        } else {
            tail->SetNext(copy);
        }
        tail = copy;
    }
    return *this;
}

bool gcExpressionList::Read(cReadBlock& outer)
{
    DeleteExpressions();
    cReadBlock block(outer.GetFile(), 0);
    cFile& file = block.GetFile();
    int count = 0;
    if (!block.IsValid() || !file.Read(count)) {
        block.Skip();
        return false;
    }
    // Every entry takes at least its 4-byte type id.
    const unsigned int position = file.GetCurrentPos();
    if (count < 0 || position > block.GetEnd() || static_cast<unsigned int>(count) > (block.GetEnd() - position) / 4) {
        block.Skip();
        return false;
    }
    cMemPool* pool = cMemPool::GetPoolFromPtr(this);
    gcAction* tail = nullptr;
    for (int i = 0; i < count; ++i) {
        cBase* object = nullptr;
        // Only statements are made: a value has no link (kept in the list it would cut off every
        // statement after it), and other classes (a game, a map) take over shared state once made.
        // A statement whose record was refused is kept as its read left it; only none is left out.
        block.ReadBase(pool, m_pOwner, object, gcAction::Type());
        if (object != nullptr) {
            auto* statement = static_cast<gcAction*>(object);
            statement->SetNext(nullptr);
            if (tail == nullptr) {
                m_pHead = statement;
            } else {
                tail->SetNext(statement);
            }
            tail = statement;
        }
        // An entry whose record ran past the list's end leaves nothing more of the list to read: what
        // follows is the holder's, and entries taken from it would make statements of its bytes.
        if (block.IsPastEnd()) {
            break;
        }
    }
    return block.Finish();
}

float gcExpressionList::Evaluate() const
{
    // A list runs in the running frame, and the frame stack is the event's: an event holds its statements as a
    // list, and a list runs them through the event's interpreter.
    gcEvent::gcStackItem* item = gcEvent::gcStack::s_pCurStackItem;
    if (item == nullptr) {
        return 0.0f;
    }
    return gcEvent::RunStatements(*item, m_pHead);
}

void gcExpressionList::DeleteExpressions()
{
    gcAction* statement = m_pHead;
    m_pHead = nullptr;
    while (statement != nullptr) {
        gcAction* next = NextOf(statement);
        delete statement;
        statement = next;
    }
}

void gcExpressionList::Append(gcAction* statement)
{
    if (statement == nullptr) {
        return;
    }
    statement->SetNext(nullptr);
    gcAction* tail = TailOf(m_pHead);
    if (tail == nullptr) {
        m_pHead = statement;
    } else {
        tail->SetNext(statement);
    }
}

void gcExpressionList::VisitReferences(unsigned int flags, cBase* holder, cBase::VisitFunc visit, void* context,
                                       unsigned int mode) const
{
    for (gcAction* statement = m_pHead; statement != nullptr; statement = NextOf(statement)) {
        gcVisitChild(statement, flags, holder, visit, context, mode);
    }
}
