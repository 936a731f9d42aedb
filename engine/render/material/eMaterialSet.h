#pragma once
// Ordered lists of materials that dress one piece of geometry, addressed by index, and the typed lists that say
// which kind of material a list is meant for.

#include "core/containers/cArray.h"
#include "core/objects/cObject.h"

class eMaterial;

class eMaterialSet : public cObject
{
    SNOW_TYPE(eMaterialSet)
public:
    explicit eMaterialSet(cBase* owner) : cObject(owner) {}
    // Releases the list's storage.
    ~eMaterialSet() override;
    // The object part, then the list: storage reallocated only when the counts differ.
    eMaterialSet& operator=(const eMaterialSet& other);

    // cBase: block version 1: the object part, a count and that many material handles. The list is resized to
    // the count (entries kept up to the smaller count) and every entry read afresh.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part, then every material in order.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    void AssignCopy(const cBase* source) override = 0;

    cArray<cHandleT<eMaterial>> m_materials;
};

// A list of geometry materials.
class eGeomMtlSet : public eMaterialSet
{
    SNOW_TYPE(eGeomMtlSet)
public:
    explicit eGeomMtlSet(cBase* owner) : eMaterialSet(owner) {}
    // cBase: block version 1 around the material-set block.
    bool Read(cFile& file, cMemPool* pool) override;
};

// A list of model materials.
class eModelMtlSet : public eGeomMtlSet
{
    SNOW_TYPE(eModelMtlSet)
public:
    explicit eModelMtlSet(cBase* owner) : eGeomMtlSet(owner) {}
    // cBase: block version 1 around the geometry-material-set block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part and the list.
    void AssignCopy(const cBase* source) override;
};

// A list of sprite materials.
class eSpriteMtlSet : public eMaterialSet
{
    SNOW_TYPE(eSpriteMtlSet)
public:
    explicit eSpriteMtlSet(cBase* owner) : eMaterialSet(owner) {}
    // cBase: block version 1 around the material-set block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the object part and the list.
    void AssignCopy(const cBase* source) override;
};
