#pragma once
// Objects as the fuzz targets see them: the ones an input's references may name, the file an
// object's data is read from, and how many objects are alive.

#include "core/memory/cMemPool.h"
#include "core/objects/cGUID.h"
#include "core/objects/cHandle.h"
#include "core/objects/cManager.h"
#include "core/objects/cObject.h"

#include <string>
#include <vector>

// The objects references in an input may name, found by type and GUID; nothing is loaded or made.
struct FuzzKnownObjects
{
    std::vector<cObject*> objects;

    // Points the resolver at these objects for references read into pool.
    void Use(cMemPool& pool)
    {
        pool.SetOwner(this);
        cReferenceResolver::s_pResolver = &s_resolver;
    }

private:
    static cObject* FindObject(void* factory, const cType* type, const cGUID& guid, bool)
    {
        for (cObject* object : static_cast<FuzzKnownObjects*>(factory)->objects) {
            if (object->IsA(type) && object->GetGUID() == guid) {
                return object;
            }
        }
        return nullptr;
    }
    static cObject* NoLoad(void*, const cType*, const cGUID&, unsigned int, cFile*, bool) { return nullptr; }
    static cObject* NoCreate(void*, const cType*, const cGUID&, bool, unsigned int, bool) { return nullptr; }

    static constexpr cReferenceResolver s_resolver = {&FindObject, &NoLoad, &NoCreate};
};

// The disc path of the object guid's own data file of type.
inline std::string FuzzObjectPath(const cType* type, const cGUID& guid)
{
    char text[cGUID::kTextSize];
    guid.GetText(text);
    return std::string("/") + type->GetDataDirectory() + "/" + text + "." + type->GetFileExtension();
}

// How many objects the manager holds: the same before and after an input, or the input leaked one. Counted
// after every input: left out of the coverage feedback and the sanitizers' checks, whose tracing of each slot's
// comparison would make the count cost as much as a small target's whole input. Never inlined, since the
// caller's instrumentation would come back with it.
#if defined(__clang__)
__attribute__((noinline, no_sanitize("coverage", "address", "undefined")))
#endif
inline int
FuzzLiveObjects()
{
    static_assert(sizeof(cManager::s_pInstances[0]) == sizeof(cObject*));
    int live = 0;
    for (int i = 0; i < cManager::kSlotCount; ++i) {
        // The slot's pointer read in place: the accessor and the atomic's load are calls of their own,
        // instrumented.
        const auto* slot = reinterpret_cast<cObject* const*>(&cManager::s_pInstances[i]);
        live += __atomic_load_n(slot, __ATOMIC_ACQUIRE) != nullptr ? 1 : 0;
    }
    return live;
}
