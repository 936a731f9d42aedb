#pragma once
// The engine's start-up before main: after the core's, the engine's type records, static pools, video
// hooks, audio streamer and constant tables, in one fixed order. Objects with destructors are destroyed
// at exit in the reverse order of their construction.

#include "core/containers/cSet.h"
#include "core/objects/cPtr.h"

class eGeomHelper;

// Runs once; later calls do nothing.
void eEngineStaticInit();

// Debug shapes kept for drawing; made at start-up, emptied at exit.
using eGeomHelperSet = cSet<cPtr<eGeomHelper>, cRedBlackTreeAllocator<cRedBlackTreeNode<cPtr<eGeomHelper>>>,
                            cPtr<eGeomHelper>, cRedBlackTreeCompare>;
extern eGeomHelperSet* s_geomHelperBuffer;
