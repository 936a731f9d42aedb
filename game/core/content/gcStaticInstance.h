#pragma once
// Static instances: placed content of a region that puts one piece of static geometry, made from
// a geometry template, into the world while the region is in it.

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

    // The least scale a geometry is given.
    static constexpr float kMinScale = 0.00001f;

    // cBase: a block of version 9 or 10: the object part, the template, the geometry (type id and
    // its own block, read only when the template resolves and skipped otherwise), the scale, two
    // ignored words in version 9, the display switch; then Reset. Another version, an object part
    // that fails or a short block leaves the file at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: remakes the geometry from the template (resets it when it already has the template),
    // keeping its world frame, and gives it the scale, the scale flags and the display switch; the
    // instance takes the template's name.
    void Reset(cMemPool* pool, bool flag) override;
    // cBase: itself, then the live template. The owned geometry is not visited.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the object part, template and scale (the flag byte stays), then Reset; the new
    // geometry takes the source geometry's placement when the frames differ or an update is
    // pending, and the copy is named afresh after a live template.
    void AssignCopy(const cBase* source) override;

    // Puts the geometry into the current map's world (joining once, switching it on every time) or
    // takes it out. Nothing without a geometry.
    void Activate(bool on);

    cHandleT<eGeomTemplate> hTemplate;
    eGeom* pGeom = nullptr;
    float fScale = 1.0f;
    // The display switch: nonzero turns the geometry's world-bin flag on.
    unsigned char nFlags = 0;
};
