#pragma once
// An interface in the world: a flat rectangle (a screen, a sign, a console panel) that shows the dialogs
// of an interface manager of its own. The template gives the rectangle's resolution in virtual pixels and
// its width in world units, and an event that runs, with the geometry's manager current, when a geometry
// of the template enters the world: that is where its dialogs are usually opened.

#include "engine/world/geometry/eDynamicGeom.h"
#include "engine/world/geometry/eDynamicGeomTemplate.h"
#include "game/script/core/gcEvent.h"
#include "game/ui/managers/gcUI.h"

class gcUIGeomTemplate : public eDynamicGeomTemplate
{
    SNOW_TYPE(gcUIGeomTemplate)
public:
    // 640 x 480 virtual pixels one world unit wide, fade distance 1000, no statements.
    explicit gcUIGeomTemplate(cBase* owner);
    ~gcUIGeomTemplate() override;

    // cBase: a block of version 1 exactly: the dynamic template block, width, height, size and the event.
    // Another version, a failed template block, a short one or an event that ran past this block's end
    // leaves the file at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: nothing to prepare.
    void Reset(cMemPool* pool, bool fromEditor) override;
    // cBase: the object part, then the event.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the dynamic template part, the sizes and a deep copy of the event.
    void AssignCopy(const cBase* source) override;
    // eGeomTemplate: gcUIGeom.
    const cType* GetInstanceType() const override;

    // World units per virtual pixel; 0 when the width is 0 or less (nothing is drawn then).
    float GetScale() const { return m_nWidth > 0 ? m_fSize / static_cast<float>(m_nWidth) : 0.0f; }

    // Fields after eDynamicGeomTemplate's, in order.
    int m_nWidth;
    int m_nHeight;
    // Width of the rectangle in world units.
    float m_fSize;
    gcEvent m_event;
};

class gcUIGeom : public eDynamicGeom
{
    SNOW_TYPE(gcUIGeom)
public:
    // Its manager, owned by the geometry, is a world-space one.
    explicit gcUIGeom(cBase* owner);
    // Closes the manager's dialogs and frees its queued instances.
    ~gcUIGeom() override;

    // cBase: a block of version 1 exactly around the dynamic geometry block.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the radius from the template's size (half the diagonal of a square of that side).
    void Reset(cMemPool* pool, bool fromEditor) override;
    // cBase: the dynamic geometry part and the manager's settings; the source's dialogs stay with it, and this
    // geometry's own are closed first.
    void AssignCopy(const cBase* source) override;
    // eGeom: one record per cull stamp, faded by distance past the template's fade distance.
    void Cull(unsigned int cullId, const eCamera& camera, const mFrustum& frustum, eCameraBins* bins,
              unsigned int clipMask, int overrideCount, const cHandleT<eMaterial>* overrides,
              float opacity) const override;
    // eGeom: the manager's dialogs on the rectangle centred on the geometry's frame.
    void Draw(const eDrawInfo& info) const override;
    // eGeom: runs the template's event with this geometry's manager current.
    void OnAddedToWorld() override;
    // eDynamicGeom: the manager's update, then the frame when it changed.
    void Update(cTimeValue elapsed) override;

    const gcUIGeomTemplate* GetUITemplate() const;
    gcUI& GetUI() { return m_ui; }
    const gcUI& GetUI() const { return m_ui; }

    // The opacity at a camera distance for a fade distance: full up to fade + 1, gone 2 units further.
    static float GetDistanceFade(float distance, float fadeDistance);

    // What the geometry did since it was made, for reports.
    int GetDrawCount() const { return m_nDraws; }

private:
    gcUI m_ui;
    // Written by drawing, which is const.
    mutable int m_nDraws = 0;
};
