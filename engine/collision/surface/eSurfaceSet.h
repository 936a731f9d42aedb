#pragma once
// Sets of collision surfaces: the surfaces a model's collision triangles and colliders name by index.

#include "core/containers/cArray.h"
#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"
#include "engine/collision/surface/eSurface.h"

// A resource ("SurfaceSets", "ss"): a list of surface handles, empty by default.
class eSurfaceSet : public cObject
{
    SNOW_TYPE(eSurfaceSet)
public:
    explicit eSurfaceSet(cBase* owner) : cObject(owner) {}
    ~eSurfaceSet() override;

    // cBase: block version 1: the object part, a count and that many surface references; each entry is
    // cleared and read, a reference to anything but a surface reads as none. Another version, a count the
    // block cannot hold or a block that ends early leaves the file at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part and the surfaces.
    void AssignCopy(const cBase* source) override;
    // cBase: itself, then every surface in order.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    // The surfaces, by surface number.
    cArray<cHandleT<eSurface>> m_surfaces;
};
