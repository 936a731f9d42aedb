#pragma once
// Objects a test files for the readers: while the finder is installed, a reference resolves to the listed
// object of its class and GUID, and nothing is loaded or created.

#include "core/memory/cMemPool.h"
#include "core/objects/cHandle.h"
#include "core/objects/cManager.h"
#include "core/objects/cObject.h"

#include <cstdint>
#include <vector>

namespace snowtools {

class ObjectFinder
{
public:
    // Installs the finder as the resolver for what is read into pool (whose owner becomes the list).
    void Install(cMemPool* pool)
    {
        m_previous = cReferenceResolver::s_pResolver;
        cReferenceResolver::s_pResolver = &s_resolver;
        pool->SetOwner(&objects);
    }
    // Puts back the resolver installed before.
    void Uninstall() { cReferenceResolver::s_pResolver = m_previous; }
    // Gives the object the GUID and files it with the manager and in the list.
    void Register(cObject* object, uint32_t high, uint32_t low)
    {
        // The manager files objects by GUID: one already added is taken out while its GUID changes.
        if (!object->GetHandle().IsNull()) {
            cManager::Remove(object);
        }
        object->SetGUID(cGUID(high, low));
        cManager::Add(object);
        objects.push_back(object);
    }

    std::vector<cObject*> objects;

private:
    static cObject* Find(void* factory, const cType* type, const cGUID& guid, bool)
    {
        for (cObject* object : *static_cast<std::vector<cObject*>*>(factory)) {
            if (object->IsA(type) && object->GetGUID() == guid) {
                return object;
            }
        }
        return nullptr;
    }
    static cObject* NoLoad(void*, const cType*, const cGUID&, unsigned int, cFile*, bool) { return nullptr; }
    static cObject* NoCreate(void*, const cType*, const cGUID&, bool, unsigned int, bool) { return nullptr; }

    static constexpr cReferenceResolver s_resolver = {&Find, &NoLoad, &NoCreate};
    const cReferenceResolver* m_previous = nullptr;
};

} // namespace snowtools
