#pragma once
// What the effect geometries (dynamic lights, projectors, shadows, trails, wakes, curves) share: their own
// record around the dynamic geometry's, the template as their own kind, the frame update when due, the
// cull prologue and the one depth-sorted record each adds.

#include "core/containers/cArray.h"
#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"
#include "engine/world/geometry/eDynamicGeom.h"
#include "engine/world/geometry/eDynamicGeomTemplate.h"

class eCamera;
class mBox;
class eCameraBins;
class eDrawInfo;
class eGeomMtl;
class eMaterial;
class eVertexShader;
class mFrustum;

class eEffectGeom : public eDynamicGeom
{
public:
    using eDynamicGeom::eDynamicGeom;

    // cBase: three nested blocks of version 1 (the effect's, eDynamicGeom, eGeom).
    bool Read(cFile& file, cMemPool* pool) override;
    // eDynamicGeom: brings the world frame up to date when it is due.
    void Update(cTimeValue elapsed) override;
    // eGeom: nothing when the camera hides this kind of effect, then the cull prologue, then the effect's
    // own records.
    void Cull(unsigned int cullId, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins,
              unsigned int clipMask, int overrideCount, const cHandleT<eMaterial>* overrides,
              float opacity) const final;

protected:
    // The camera's render flag that shows this kind of effect; 0 for effects every camera shows.
    virtual unsigned int GetRenderFlag() const { return 0; }
    // The records of a pass that reached the geometry first, without override materials.
    virtual void CullEffect(const eCamera& camera, eCameraBins* bins, float opacity) const = 0;

    template <class T> const T* GetTemplateAs() const { return dcast<const T*>(m_pTemplate); }

    // The dynamic geometry part of an AssignCopy from a peer of class T: the peer, or null (nothing copied)
    // for another class or the geometry itself.
    template <class T> const T* CopyDynamicPart(const cBase* source)
    {
        const T* other = cCopySource(static_cast<const T*>(this), source);
        if (other != nullptr) {
            eDynamicGeom::operator=(*other);
        }
        return other;
    }

    // Whether the camera shows this kind of effect (one of eCamera's render flags) and the bins take
    // effects at all.
    static bool IsShownBy(unsigned int renderFlag, const eCameraBins* bins);
    // The cull prologue: marks the pass; false when it reached the geometry already or the caller overrides
    // materials (a projector's or a shadow's redraw of the world shows no effects).
    bool BeginCull(unsigned int cullId, int overrideCount, const cHandleT<eMaterial>* overrides) const;
    // Adds the effect's one record: opacity from the distance fade (nothing, null, when it is 0), depth 0
    // for an orthographic camera, else the camera's distance to the geometry.
    eDrawInfo* AddDepthRecord(const eGeomMtl* material, const eVertexShader* shader, unsigned int cullFlags,
                              unsigned short drawFlags, const eCamera& camera, eCameraBins* bins, float opacity) const;
    // The same for a strip effect drawn with its geometry material: the material's shader and passes,
    // depth-sorted.
    void AddMaterialRecord(const eGeomMtl* material, const eCamera& camera, eCameraBins* bins, float opacity) const;
    // A strip effect's record: none without a material handle (no template) or when the handle does not
    // name a geometry material.
    void CullStrip(const cHandleT<eMaterial>* material, const eCamera& camera, eCameraBins* bins, float opacity) const;
    // Loads the texture matrices that project along the geometry's frame through the volume (in the
    // geometry's own space), as seen from the camera.
    void LoadProjection(const eCamera& camera, const mFrustum& volume, bool orthographic, float nearDist,
                        float farDist) const;
    // Redraws the world inside the volume (in the geometry's own space) with the materials, through bins of
    // the mask.
    void RedrawWorldInside(const eCamera& camera, const mFrustum& volume, unsigned short binsMask,
                           const cArray<cHandleT<eMaterial>>& materials, float opacity) const;
    // Takes the box's bounding radius about the world frame; a change asks the world to place the geometry
    // again.
    void TakeBounds(const mBox& box);
};

// What the effect geometries' templates share: the geometry class they make and the template part of
// their copies.
template <class Self, class Instance> class eEffectGeomTemplate : public eDynamicGeomTemplate
{
public:
    using eDynamicGeomTemplate::eDynamicGeomTemplate;

    // eGeomTemplate: the effect's own geometry class.
    const cType* GetInstanceType() const override { return Instance::Type(); }

protected:
    // The template part of an AssignCopy: the source as this class, its template part copied; or null
    // (nothing copied) for another class.
    const Self* CopyTemplatePart(const cBase* source)
    {
        const Self* other = dcast<const Self*>(source);
        if (other != nullptr) {
            eDynamicGeomTemplate::operator=(*other);
        }
        return other;
    }
};
