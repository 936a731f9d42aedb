#pragma once
// The alternative appearances of a model: a list of material sets and a list of surface sets, indexed
// independently (a model picks material set i and surface set j).

#include "core/containers/cArray.h"
#include "core/objects/cObject.h"

class eMaterialSet;
// The physics' list of collision surfaces. Physics sits above the renderer, so skins name its class by id.
class eSurfaceSet;

class eSkin : public cObject
{
    SNOW_TYPE(eSkin)
public:
    // The type id of the surface sets a skin lists.
    static constexpr int kSurfaceSetTypeId = 59;

    // Both lists empty.
    explicit eSkin(cBase* owner) : cObject(owner) {}
    // Frees the surface-set list's storage, then the material-set list's.
    ~eSkin() override;

    // cBase: block version 1: the object part, a count and that many material-set handles, a count and that
    // many surface-set handles. Each list is resized to its count and every entry read afresh.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part, then each list: when the counts differ the storage is reallocated from the pool
    // that holds this skin, then every handle is copied.
    void AssignCopy(const cBase* source) override;
    // cBase: the object part, then each material set, then each surface set.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;

    cArray<cHandleT<eMaterialSet>> m_materialSets;
    cArray<cHandleT<eSurfaceSet>> m_surfaceSets;
};
