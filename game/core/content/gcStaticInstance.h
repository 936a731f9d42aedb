#pragma once
// Static instances: placed content of a region that puts one piece of static geometry, made from
// a geometry template, into the world. For now the type, the copy and reference visiting, with
// the geometry made from the template on Reset.

#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"

class eGeom;
class eGeomTemplate;

class gcStaticInstance : public cObject
{
    SNOW_TYPE(gcStaticInstance)
public:
    explicit gcStaticInstance(cBase* owner);
    // Deletes the geometry.
    ~gcStaticInstance() override;

    // cBase: the object part inside the record's block; the rest of the block is passed over.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: makes the geometry from the template (none when the template does not resolve) and
    // hands it the scale.
    void Reset(cMemPool* pool, bool flag) override;
    // cBase: itself, then the live template. The owned geometry is not visited.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the object part, template and scale (the flag byte stays), then Reset; the new
    // geometry takes the source geometry's placement when the frames differ or an update is
    // pending, and the copy is named afresh after a live template.
    void AssignCopy(const cBase* source) override;

    cHandleT<eGeomTemplate> hTemplate;
    eGeom* pGeom = nullptr;
    float fScale = 1.0f;
    unsigned char nFlags = 0;
};
