#pragma once
// Reading owned, polymorphic children (single slots and arrays) whose slots hold one class.

class cBase;
class cBaseArray;
class cMemPool;
class cReadBlock;
class cType;

// Reads an array as cBaseArray::Read does, except that an element naming a class other than type
// (or a class that cannot be made) is skipped unmade and its slot left empty: data may name any
// class, and some (a game, a map) take over shared state the moment they are made.
bool gcReadTypedArray(cReadBlock& block, cBaseArray& array, const cType* type);

// Reads one polymorphic object record into slot as cReadBlock::ReadBase does, except that a record
// naming a class other than type (or one that cannot be made) is skipped unmade and the slot emptied.
// False when the object's read fails.
bool gcReadTypedBase(cReadBlock& block, cMemPool* pool, cBase* owner, cBase*& slot, const cType* type);
