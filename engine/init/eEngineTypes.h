#pragma once
// The engine's type registry: one row per serialisable engine class (its id, parent, data directory,
// file extension, flags and, once the class is built, its creation function) and the registration of
// the rows with the core's type table.

#include "core/objects/cBase.h"

// One engine class as it is registered.
struct eEngineTypeRow
{
    unsigned short id;
    // The parent's type id: a row of this table or a core class (1 to 4).
    unsigned short parentId;
    // Null: the parent's (inherited when registered).
    const char* dataDirectory;
    const char* fileExtension;
    // 0: the parent's.
    unsigned int flags;
    // Whether objects of the class can be created from data.
    bool bCreatable;
    // The class's GetNewFunc, for the creatable classes built so far.
    cNewFunc (*getNewFunc)();
    const char* className;
};

class eEngineTypes
{
public:
    static constexpr int kNumTypes = 176;

    // Registers the class of id (its parent chain first) unless the id is registered already, and
    // returns its record; null when id is not an engine class.
    static const cType* Register(unsigned int id);
    // Registers every row; later calls change nothing.
    static void RegisterAll();

    // The row of id; null when id is not an engine class.
    static const eEngineTypeRow* GetRow(unsigned int id);
    // The table, by id.
    static const eEngineTypeRow* GetRows() { return s_rows; }

private:
    static const eEngineTypeRow s_rows[kNumTypes];
};
