#pragma once
// The shared, file-backed half of a geometry: names the class of its instances and holds what they
// share. Rooms, skies, weather, placed static content and entities own an instance made from one.

#include "core/objects/cObject.h"

class eGeom;

class eGeomTemplate : public cObject
{
    SNOW_TYPE(eGeomTemplate)
public:
    explicit eGeomTemplate(cBase* owner);

    // cBase: one block of version 1 around the cObject part.
    bool Read(cFile& file, cMemPool* pool) override;

    // The eGeom class that instances of this template are made of.
    virtual const cType* GetInstanceType() const = 0;

    // Makes *instance an instance of the template, reset: a null template deletes it; an instance of this
    // template is kept; otherwise a new one replaces it. A creation that fails leaves null.
    static void CreateAndResetInstance(cMemPool* pool, cBase* owner, const eGeomTemplate* geomTemplate,
                                       eGeom** instance);
};
