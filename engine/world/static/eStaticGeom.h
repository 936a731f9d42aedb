#pragma once
// Bases of the world geometry that never moves (static models and heightmaps) and of their templates.

#include "engine/world/geometry/eGeom.h"
#include "engine/world/geometry/eGeomTemplate.h"

class eStaticGeom : public eGeom
{
    SNOW_TYPE(eStaticGeom)
public:
    explicit eStaticGeom(cBase* owner) : eGeom(owner) {}

    // cBase: block version 1 around the geometry block.
    bool Read(cFile& file, cMemPool* pool) override;

    // eGeom: forwarded to the collision shape the query placed in the geometry's frame.
    bool CastRay(const eCollisionInfo& info, const mRay& ray, mCollideHit* hit) const override;
    bool CastSphere(const eCollisionInfo& info, const mRay& ray, float radius, mCollideHit* hit) const override;
    int GetSweptContacts(const eCollisionInfo& info, int count, const mSphere* spheres, const mCollideInfo* moves,
                         eContactCollector* collector) const override;
    int GetEmbedContacts(const eCollisionInfo& info, int count, const mSphere* spheres,
                         eContactCollector* collector) const override;
};

class eStaticGeomTemplate : public eGeomTemplate
{
    SNOW_TYPE(eStaticGeomTemplate)
public:
    explicit eStaticGeomTemplate(cBase* owner) : eGeomTemplate(owner) {}

    // cBase: block version 1 around the geometry-template block.
    bool Read(cFile& file, cMemPool* pool) override;
};
