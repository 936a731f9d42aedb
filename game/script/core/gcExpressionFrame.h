#pragma once
// What the game-flow values and statements share besides their base classes: reading their owned
// slots and arrays in place, the conventions for evaluating what data may leave empty, and the
// network-role test of the statements that change the shared world. Records open with the read
// prelude (cReadBlock::CheckVersion<gcAction>, <gcValue> or <gcLValue>), copies go through
// cAssignCopyFields with a defaulted copy assignment, and owned members are visited with
// gcVisitChild.

#include "core/containers/cBaseArray.h"
#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/objects/cBasePtr.h"
#include "core/system/cSaturate.h"
#include "game/script/core/gcExpression.h"

#include <type_traits>

namespace gcExpressionFrame {

// Reads one polymorphic object into slot, made in the pool that owns the slot's address with the
// slot's owner: -1 empties the slot, an object of the held class is read over, another replaces
// it, and a class that cannot be created or is not a T is skipped and empties it. The read's
// result; a refused object leaves the file after its record either way.
template <class T> bool ReadSlot(cReadBlock& block, cBasePtrT<T>& slot)
{
    // Taken out first: the read may delete the old object, which the slot must not name then.
    T* object = slot;
    cBase* const owner = slot.GetOwner();
    slot.Store(nullptr);
    const bool ok = block.ReadBase(cMemPool::GetPoolFromPtr(&slot), owner, object);
    slot.Store(object);
    return ok;
}

// ReadSlot for a slot whose record may hold an object of any class: one that is not a T is skipped
// unmade (data may name a class that takes over shared state once made), the slot is left empty and
// the record reads on. The read's result otherwise.
template <class T> bool ReadSlotOfAnyClass(cReadBlock& block, cBasePtrT<T>& slot)
{
    cBase* object = static_cast<T*>(slot);
    cBase* const owner = slot.GetOwner();
    slot.Store(nullptr);
    const bool ok = block.ReadBase(cMemPool::GetPoolFromPtr(&slot), owner, object, T::Type());
    slot.Store(object);
    return ok;
}

// Reads one nested member of a record in place: an embedded selector, an event, a value slot or an
// owned slot. Its result is not the record's: a refused member keeps what its reader left it and the
// record reads on with its next field, the file standing after the member's record either way.
template <class T> void ReadMember(cReadBlock& block, cMemPool*, cBasePtrT<T>& slot)
{
    ReadSlot(block, slot);
}
template <class Member> void ReadMember(cReadBlock& block, cMemPool* pool, Member& member)
{
    if constexpr (requires { member.Read(block); }) {
        member.Read(block);
    } else {
        member.Read(block.GetFile(), pool);
    }
}
// ReadMember for each of members in record order.
template <class... Members> void ReadMembers(cReadBlock& block, cMemPool* pool, Members&... members)
{
    (ReadMember(block, pool, members), ...);
}

// Reads an owned array's record (a count, then that many polymorphic objects) into array. False,
// with nothing changed, when the block cannot hold the count: the record is damaged and its reader
// skips the block. An element whose own read fails is no failure of the record.
bool ReadArray(cReadBlock& block, cBaseArray& array, const cType* required);
template <class TPtr> bool ReadArray(cReadBlock& block, cBaseArrayT<TPtr>& array)
{
    return ReadArray(block, array, std::remove_cv_t<std::remove_pointer_t<TPtr>>::Type());
}

// The value of an optional sub-expression; an empty slot counts as 0.0.
inline float Evaluate(const gcExpression* expression)
{
    return expression != nullptr ? expression->Evaluate() : 0.0f;
}

// An integer argument: the sub-expression's value truncated toward zero (NaN gives 0, values past
// the range its bounds); an empty slot gives 0.
inline int EvaluateInt(const gcExpression* expression)
{
    return cSaturateCast<int>(Evaluate(expression));
}

// Whether index lies in 0 .. count-1, tested as an unsigned number so that negatives fall outside.
inline bool InRange(int index, int count)
{
    return static_cast<unsigned int>(index) < static_cast<unsigned int>(count);
}

// The network-role test of statements that change the shared world: true when no network game is
// active or this peer carries the host mark; with bCinematicPasses also while a full-screen
// streamed cinematic is in progress on the current map.
bool PassesNetworkRoleTest(bool bCinematicPasses);

} // namespace gcExpressionFrame
