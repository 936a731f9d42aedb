/*
 * Creates an object from its type, loads it under its GUID and registers it once loaded; a failure
 * at either step deletes what was made and returns null.
 */
#include "game/core/SnowvaleObjects.h"

#include "core/objects/cObject.h"
#include "core/objects/cType.h"
#include "core/text/cStr.h"

#include <cstdio>

cObject* SnowvaleLoadOwnFile(const cType* type, const cGUID& guid, cMemPool* pool, const char* noMemory)
{
    cNewFunc create = type != nullptr ? type->GetNewFunc() : nullptr;
    cBase* made = create != nullptr ? create(pool, nullptr) : nullptr;
    cObject* object = dcast<cObject*>(made);
    if (object == nullptr) {
        // made may be an object of another class here, or null, which delete accepts.
        delete made;
        if (noMemory != nullptr) {
            std::fprintf(stderr, "%s\n", noMemory);
        }
        return nullptr;
    }
    object->SetGUID(guid);
    if (!object->Load()) {
        cStr path;
        object->GetFilename(&path);
        std::fflush(stdout);
        std::fprintf(stderr, "snowvale: cannot load %s: the file is missing or damaged\n", path.c_str());
        delete object;
        return nullptr;
    }
    // Entered last, so an object whose load failed is deleted without having been entered here.
    cManager::Add(object);
    return object;
}
