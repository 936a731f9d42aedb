#pragma once
// Skies drawn behind a map: background geometry that follows the camera and draws first, and sky
// geometry that follows the camera or stands at a fixed place. A room's environment names the sky and
// the room's cull culls it once per pass; the sky's geoms are never filed in the world.

#include "core/containers/cArray.h"
#include "core/containers/cBaseArray.h"
#include "core/objects/cHandle.h"
#include "core/objects/cObject.h"

class eCamera;
class eCameraBins;
class eGeom;
class eGeomTemplate;
class eSkyGeomTemplate;
class mFrustum;

class eSky : public cObject
{
    SNOW_TYPE(eSky)
public:
    explicit eSky(cBase* owner);
    // Deletes the geoms and entries it owns.
    ~eSky() override;

    // cBase: block versions 3 to 5 after the cObject part (5: background templates and sky geom entries;
    // 4: a scale, background templates and the templates of camera-centred entries of that scale; 3: a word
    // not used, background templates and the background geoms themselves); then Reset. Another version, or
    // a failed part, leaves the file at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: brings the background and sky geoms into line with the templates and entries.
    void Reset(cMemPool* pool, bool flag) override;
    // cBase: the cObject part, then each resolved background template and each sky geom entry.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the cObject part, the template handles, and deep copies of the entries and geoms.
    void AssignCopy(const cBase* source) override;

    // Culls the background geoms into bin 0, then the sky geoms into their materials' bins.
    void Cull(unsigned int cullId, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins) const;
    // The rooms' sky hook: culls the object when it is a sky.
    static void CullFromRoom(const cObject* sky, unsigned int cullId, const eCamera& camera, const mFrustum& frustum,
                             eCameraBins* bins);

    cArray<cHandleT<eGeomTemplate>> m_backgroundTemplates;
    cBaseArrayT<eSkyGeomTemplate*> m_skyGeomEntries;
    cBaseArrayT<eGeom*> m_backgroundGeoms;
    cBaseArrayT<eGeom*> m_skyGeoms;
};
