#pragma once
// Base of every movable scene object. Adds a frame relative to a parent, the attachment tree (parent,
// the parent's sub-object to follow, a circular list of children), a second flag byte, an own opacity,
// a light colour and the distance fade of dynamic objects. Flag changes reach every descendant at once;
// frames are recomputed lazily through the needs-update ring.

#include "core/system/cTimeValue.h"
#include "engine/render/video/eColor.h"
#include "engine/world/geometry/eGeom.h"

class cName;

class eDynamicGeom : public eGeom
{
    SNOW_TYPE(eDynamicGeom)
public:
    enum eDynamicGeomFlags : unsigned int
    {
        kDynKeepActive = 0x01,     // the parent's flag changes never touch this child's active bit
        kDynPositionOnly = 0x04,   // follows the parent's position, not its rotation
        kDynMoved = 0x10,          // set whenever an update is requested; consumed by subclasses
        kDynNoCullAttached = 0x20, // skipped by CullAttached; keeps its own light colour
        kDynLightGrid = 0x40,
        kDynModelFlag80 = 0x80,
    };

    // Unattached, identity local frame, dynamic flags 0x10, opacity 1, white light.
    explicit eDynamicGeom(cBase* owner);
    // Detaches from its parent and detaches its children, who keep their world placement.
    ~eDynamicGeom() override;
    // Copies the geometry part as eGeom does and every own field but the tree links: the copy keeps its
    // own attachment.
    eDynamicGeom& operator=(const eDynamicGeom& other);

    // cBase: one block of version 1 around the eGeom block.
    bool Read(cFile& file, cMemPool* pool) override;
    // eGeom: the geometry's own change, then the same request to every child.
    void SetGeomFlagsOnOff(unsigned int on, unsigned int off) override;
    // eGeom: stores the frame relative to the parent's sub-object (the full frame, rotation included).
    void ApplyLocalToWorld(const mOCS& frame) override;
    // eGeom: the world frame from the local one and the parent's, then the geometry's own update.
    void UpdateLocalToWorld() override;

    // Per-frame update of each dynamic kind.
    virtual void Update(cTimeValue elapsed) = 0;
    // The incoming opacity scaled by the distance fade of the tree's root and the own opacities.
    virtual float GetOpacity(const eCamera& camera, float opacity) const;
    // The camera's distance to the world frame's origin, scaled by its field of view; 0 for an orthographic
    // camera.
    float GetCameraDistance(const eCamera& camera) const;
    // The far fade at a distance: 1 up to the fade distance plus the radius, then down to 0 over twice the
    // radius.
    float GetFarFade(float distance, float fadeDistance) const;
    // The index of a named sub-object; none here.
    virtual int GetSubObjectIndex(const cName& name, int start) const;
    // The world frame of a sub-object; here the geometry's own frame whatever the index.
    virtual void GetSubObjectToWorld(int index, mOCS* frame) const;

    // Attaches a child to follow one of this geometry's sub-objects (-1: its own frame) and pushes this
    // geometry's flags down to it. A child already attached here is left as it is. False, changing
    // nothing, for null, this geometry itself or one of its ancestors (which would close a loop).
    bool AddChild(eDynamicGeom* child, int subObject);
    // Detaches from the parent, keeping the world placement.
    void Detach();
    // Detaches every child.
    void DetachChildren();
    // Detaches from the parent and every child: nothing in the hierarchy links to this geometry after.
    void LeaveHierarchy()
    {
        Detach();
        DetachChildren();
    }
    // Turns dynamic flag bits on and off; nothing else.
    void SetDynamicGeomFlagsOnOff(unsigned int on, unsigned int off);
    // Passes a flag request to a child; a child that keeps its own active state never gets bit 0x01.
    void UpdateChildFlags(eDynamicGeom* child, unsigned int on, unsigned int off);
    // Updates this geometry and then its descendants in pre-order.
    void UpdateLocalToWorldRecurse();
    // Culls this geometry and its descendants, in pre-order, that have a template, are of exactly the
    // given class and are not excluded by dynamic flag 0x20.
    void CullAttached(const cType* type, unsigned int cullId, const eCamera& camera, const mFrustum& frustum,
                      eCameraBins* bins, unsigned int clipMask, int overrideCount, const cHandleT<eMaterial>* overrides,
                      float opacity) const;

    unsigned int GetDynamicGeomFlags() const { return m_nDynamicFlags; }
    eDynamicGeom* GetParent() const { return m_pParent; }
    // The top of the parent chain (this geometry when it has no parent): what a cast ignores to pass through a
    // whole attached hierarchy.
    const eDynamicGeom* GetTopmost() const
    {
        const eDynamicGeom* geom = this;
        // Parent chains are short; the bound only guards against a damaged one.
        for (int i = 0; i < 1000 && geom->m_pParent != nullptr; ++i) {
            geom = geom->m_pParent;
        }
        return geom;
    }
    eDynamicGeom* GetFirstChild() const { return m_pFirstChild; }
    eDynamicGeom* GetNextSibling() const { return m_pNextSibling; }
    int GetSubObject() const { return m_nSubObject; }

    // Fields after eGeom's, in order.
    // Relative to the parent's sub-object frame, or the world frame without a parent.
    mOCS m_local;
    short m_nSubObject;
    unsigned char m_nDynamicFlags;
    float m_fOpacity;
    eColor m_lightColor;

private:
    eDynamicGeom* m_pParent;
    eDynamicGeom* m_pFirstChild;
    eDynamicGeom* m_pPrevSibling;
    eDynamicGeom* m_pNextSibling;
};
