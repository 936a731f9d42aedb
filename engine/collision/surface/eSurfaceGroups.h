#pragma once
// The groups that hold collision surfaces, surface sets and surface-property tables in a factory.

#include "core/files/cReadBlock.h"
#include "core/objects/cGroup.h"
#include "engine/collision/surface/eSurface.h"
#include "engine/collision/surface/eSurfacePropertyTable.h"
#include "engine/collision/surface/eSurfaceSet.h"

// A group record in a factory's data is a version-1 block around the base group record.
template <class T> class eSurfaceGroupT : public cGroupT<T>
{
public:
    using cGroupT<T>::cGroupT;

    bool Read(cFile& file, cMemPool* pool) override
    {
        cReadBlock block(file, 1);
        if (block.GetVersion() != 1 || !cGroup::Read(file, pool)) {
            block.Skip();
            return false;
        }
        return block.Finish();
    }
};

class eSurfaceGroup : public eSurfaceGroupT<eSurface>
{
    SNOW_TYPE(eSurfaceGroup)
public:
    using eSurfaceGroupT::eSurfaceGroupT;
};

class eSurfaceSetGroup : public eSurfaceGroupT<eSurfaceSet>
{
    SNOW_TYPE(eSurfaceSetGroup)
public:
    using eSurfaceGroupT::eSurfaceGroupT;
};

class eSurfacePropertyTableGroup : public eSurfaceGroupT<eSurfacePropertyTable>
{
    SNOW_TYPE(eSurfacePropertyTableGroup)
public:
    using eSurfaceGroupT::eSurfaceGroupT;
};
