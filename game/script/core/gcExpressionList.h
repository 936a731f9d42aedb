#pragma once
// An owned, intrusively linked list of statements: read, run, copied and deleted as a whole.

#include "core/objects/cBase.h"

class cReadBlock;
class gcAction;

// Embedded by value in the object that owns the statements; that object becomes the owner of every
// statement read or copied into the list. Only statements (gcAction) are ever linked: anything else
// would end the chain, since only statements carry a link.
class gcExpressionList
{
public:
    explicit gcExpressionList(cBase* owner) : m_pHead(nullptr), m_pOwner(owner) {}
    ~gcExpressionList() { DeleteExpressions(); }
    gcExpressionList(const gcExpressionList&) = delete;
    // Deletes this list's statements, then links copies of other's, made in the pool that owns this
    // list with this list's owner; a copy that cannot be made ends the list there.
    gcExpressionList& operator=(const gcExpressionList& other);

    // Reads the list record from inside the owner's block: a nested block holding a 32-bit count and
    // that many polymorphic objects. The old statements are deleted first. Entries without an object
    // or of a class that cannot be created are left out; entries that are not statements are skipped unmade.
    // A count the block cannot hold is refused: the list stays empty and the read fails. A statement
    // whose own record was refused stays with what it read and the list reads on: a list fails only
    // for its own damage. An entry that runs past the list's end ends the list there (the read fails).
    bool Read(cReadBlock& block);
    // Runs the statements in the current stack item and returns its result (see gcEvent); with no
    // event running nothing runs and the result is 0.
    float Evaluate() const;
    // Deletes every statement in list order and empties the list.
    void DeleteExpressions();
    // Appends statement at the end, taking ownership (lists built by code).
    void Append(gcAction* statement);

    // The first statement, or null.
    gcAction* GetHead() const { return m_pHead; }
    bool IsEmpty() const { return m_pHead == nullptr; }
    cBase* GetOwner() const { return m_pOwner; }
    // Visits every statement in order with holder as referrer.
    void VisitReferences(unsigned int flags, cBase* holder, cBase::VisitFunc visit, void* context,
                         unsigned int mode) const;

private:
    gcAction* m_pHead;
    cBase* m_pOwner;
};
