#pragma once
// Reading arrays of owned, polymorphic children whose slots hold one class.

class cBaseArray;
class cReadBlock;
class cType;

// Reads an array as cBaseArray::Read does, except that an element naming a class other than type
// (or a class that cannot be made) is skipped unmade and its slot left empty: data may name any
// class, and some (a game, a map) take over shared state the moment they are made.
bool gcReadTypedArray(cReadBlock& block, cBaseArray& array, const cType* type);
