#pragma once
// The map. For now only the load requests that live across maps; the map grows here later.

#include "core/objects/cGUID.h"

class cObject;
class cType;
class gcRegion;

class gcMap
{
public:
    static constexpr int kNumInitialRegions = 2;
    static constexpr int kMaxObjectLoads = 100;

    // One queued object-load request.
    struct cObjectLoad
    {
        const cType* pManagedType = nullptr;
        cObject* pObject = nullptr;
        cGUID guid;
        // 0x200 shifted left by the request's group (0 to 3).
        unsigned int nVisitMask = 0;
    };

    // The regions the next map starts with; zero when unset.
    static cGUIDT<gcRegion> s_initialRegionsToLoad[kNumInitialRegions];
    // The loader's queue of objects.
    static cObjectLoad s_objectsToLoad[kMaxObjectLoads];
};
