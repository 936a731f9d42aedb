#pragma once
// What the program's demonstrations share: loading one sample object from its own file.

struct cGUID;
class cMemPool;
class cObject;
class cType;

// Makes the object of type in pool, gives it guid, loads it from its own file and enters it in the
// instance table. Null when it cannot be made (noMemory, when given, goes to stderr) or does not
// load (the file's path goes to stderr); nothing is left in the pool's objects then.
cObject* SnowvaleLoadOwnFile(const cType* type, const cGUID& guid, cMemPool* pool, const char* noMemory);
