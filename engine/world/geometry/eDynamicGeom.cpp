/*
 * Keeps the world frame of a movable geometry in step with the tree it is attached to. Placement
 * is stored relative to the parent; a change only marks the geometry and its descendants stale,
 * and the world frame is rebuilt when it is next read or the update ring is drained. Children sit
 * in a circular list, so walks end on coming back to the first child. Culling descends this tree,
 * while opacity climbs it to find the distance fade.
 */
#include "engine/world/geometry/eDynamicGeom.h"

#include "core/files/cReadBlock.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/geometry/eDynamicGeomTemplate.h"

SNOW_DEFINE_ABSTRACT_TYPE(eDynamicGeom, eGeom, 23)

eDynamicGeom::eDynamicGeom(cBase* owner)
    : eGeom(owner), m_local(mOCS::Identity()), m_nSubObject(-1), m_nDynamicFlags(kDynMoved), m_fOpacity(1.0f),
      m_lightColor(0xFFFFFFFFu), m_pParent(nullptr), m_pFirstChild(nullptr), m_pPrevSibling(nullptr),
      m_pNextSibling(nullptr)
{
}

eDynamicGeom::~eDynamicGeom()
{
    // Must come before the eGeom destructor, which takes off the update ring whatever Detach
    // queues here.
    LeaveHierarchy();
}

eDynamicGeom& eDynamicGeom::operator=(const eDynamicGeom& other)
{
    if (this == &other) {
        return *this;
    }
    eGeom::operator=(other);
    m_local = other.m_local;
    m_nDynamicFlags = other.m_nDynamicFlags;
    m_fOpacity = other.m_fOpacity;
    m_lightColor = other.m_lightColor;
    return *this;
}

bool eDynamicGeom::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<eGeom>(this, pool, 1) && block.Finish();
}

void eDynamicGeom::SetGeomFlagsOnOff(unsigned int on, unsigned int off)
{
    eGeom::SetGeomFlagsOnOff(on, off);
    // Outside the base call, which returns early when no bit changes: a repeated request still
    // marks the geometry as moved.
    if ((on & kGeomNeedsUpdate) != 0) {
        m_nDynamicFlags = static_cast<unsigned char>(m_nDynamicFlags | kDynMoved);
    }
    // Forwarded whether or not this geometry changed: a child may differ from its parent.
    eDynamicGeom* first = m_pFirstChild;
    if (first == nullptr) {
        return;
    }
    eDynamicGeom* child = first;
    do {
        eDynamicGeom* next = child->m_pNextSibling;
        UpdateChildFlags(child, on, off);
        child = next;
    } while (child != first && child != nullptr);
}

void eDynamicGeom::UpdateChildFlags(eDynamicGeom* child, unsigned int on, unsigned int off)
{
    if ((child->m_nDynamicFlags & kDynKeepActive) != 0) {
        on &= ~static_cast<unsigned int>(kGeomActive);
        off &= ~static_cast<unsigned int>(kGeomActive);
    }
    child->SetGeomFlagsOnOff(on, off);
}

void eDynamicGeom::SetDynamicGeomFlagsOnOff(unsigned int on, unsigned int off)
{
    // A bit present in both masks ends up off.
    m_nDynamicFlags = static_cast<unsigned char>((m_nDynamicFlags | on) & ~off);
}

void eDynamicGeom::ApplyLocalToWorld(const mOCS& frame)
{
    if (m_pParent == nullptr) {
        m_local = frame;
    } else {
        // The full parent frame, even for position-only children.
        mOCS parent;
        m_pParent->GetSubObjectToWorld(m_nSubObject, &parent);
        static_cast<mBasis&>(m_local).XformInv(frame, parent);
        m_local.origin.XformInv(frame.origin, parent);
    }
    // Leaves m_localToWorld stale; descendants get the request too, since their frames derive from
    // this one.
    SetGeomFlagsOnOff(kGeomNeedsUpdate, 0);
}

void eDynamicGeom::UpdateLocalToWorld()
{
    if (m_pParent != nullptr) {
        mOCS parent;
        // Reading the parent's frame refreshes a stale parent first, so ancestors are brought up
        // to date by recursion, whatever the ring's order.
        m_pParent->GetSubObjectToWorld(m_nSubObject, &parent);
        if ((m_nDynamicFlags & kDynPositionOnly) != 0) {
            // With only the origin left, a parent at (10,0,0) and a local origin of (1,0,0) give
            // (11,0,0) however the parent is turned.
            static_cast<mBasis&>(parent) = mBasis::Identity();
        }
        m_localToWorld.Xform(m_local, parent);
    } else {
        m_localToWorld = m_local;
    }
    // The base step clears the bit and has the world file the geometry again, so it needs the new
    // frame already stored.
    if ((m_nGeomFlags & kGeomNeedsUpdate) != 0) {
        eGeom::UpdateLocalToWorld();
    }
}

void eDynamicGeom::UpdateLocalToWorldRecurse()
{
    // Parent before children: each child composes with the frame computed here.
    UpdateLocalToWorld();
    eDynamicGeom* first = m_pFirstChild;
    if (first == nullptr) {
        return;
    }
    eDynamicGeom* child = first;
    do {
        child->UpdateLocalToWorldRecurse();
        child = child->m_pNextSibling;
    } while (child != first && child != nullptr);
}

void eDynamicGeom::GetSubObjectToWorld(int, mOCS* frame) const
{
    *frame = GetLocalToWorld();
}

int eDynamicGeom::GetSubObjectIndex(const cName&, int) const
{
    return -1;
}

bool eDynamicGeom::AddChild(eDynamicGeom* child, int subObject)
{
    if (child == nullptr) {
        return false;
    }
    // Attaching this geometry or one of its ancestors would close a loop that every walk follows forever.
    for (const eDynamicGeom* g = this; g != nullptr; g = g->m_pParent) {
        if (g == child) {
            return false;
        }
    }
    if (child->m_pParent == this) {
        return true;
    }
    if (child->m_pParent != nullptr) {
        child->Detach();
    }
    if (m_pFirstChild == nullptr) {
        m_pFirstChild = child;
        // An only child links to itself, so the first child's previous link is the last child and
        // appending needs no walk.
        child->m_pPrevSibling = child;
        child->m_pNextSibling = child;
    } else {
        child->m_pNextSibling = m_pFirstChild;
        child->m_pPrevSibling = m_pFirstChild->m_pPrevSibling;
        m_pFirstChild->m_pPrevSibling->m_pNextSibling = child;
        m_pFirstChild->m_pPrevSibling = child;
    }
    // m_local is not converted: from here on its value is read relative to the parent's
    // sub-object.
    child->m_pParent = this;
    child->m_nSubObject = static_cast<short>(subObject);
    const unsigned int flags = m_nGeomFlags;
    // Bits the parent lacks are turned off in the child, except the world-bin bit, which is left
    // out of that mask.
    UpdateChildFlags(child, (flags & 0x1Fu) | kGeomNeedsUpdate, ~(flags | kGeomWorldBin | kGeomNeedsUpdate) & 0xFFu);
    return true;
}

void eDynamicGeom::Detach()
{
    eDynamicGeom* parent = m_pParent;
    if (parent == nullptr) {
        return;
    }
    // Done while the parent is still linked, because the world frame saved below depends on it.
    if ((m_nGeomFlags & kGeomNeedsUpdate) != 0) {
        UpdateLocalToWorld();
    }
    mOCS world = m_localToWorld;
    world.Orthonormalize();
    SetGeomFlagsOnOff(kGeomNeedsUpdate, 0);
    if (parent->m_pFirstChild == this) {
        parent->m_pFirstChild = m_pNextSibling;
    }
    m_pPrevSibling->m_pNextSibling = m_pNextSibling;
    m_pNextSibling->m_pPrevSibling = m_pPrevSibling;
    m_pPrevSibling = nullptr;
    m_pNextSibling = nullptr;
    // An only child's next link is itself, so the head still names it after the unlinking and is
    // cleared here.
    if (parent->m_pFirstChild == this) {
        parent->m_pFirstChild = nullptr;
    }
    m_pParent = nullptr;
    m_nSubObject = -1;
    // Without a parent the local frame is the world frame, so the pending update reproduces the
    // saved placement.
    m_local = world;
}

void eDynamicGeom::DetachChildren()
{
    // Each Detach moves the head to the next child, or to null after the last, which ends the
    // loop.
    while (m_pFirstChild != nullptr) {
        m_pFirstChild->Detach();
    }
}

void eDynamicGeom::CullAttached(const cType* type, unsigned int cullId, const eCamera& camera, const mFrustum& frustum,
                                eCameraBins* bins, unsigned int clipMask, int overrideCount,
                                const cHandleT<eMaterial>* overrides, float opacity) const
{
    // Failing this test skips only this geometry; its children are still visited.
    if (m_pTemplate != nullptr && GetType() == type && (m_nDynamicFlags & kDynNoCullAttached) == 0) {
        Cull(cullId, camera, frustum, bins, clipMask, overrideCount, overrides, opacity);
    }
    const eDynamicGeom* first = m_pFirstChild;
    if (first == nullptr) {
        return;
    }
    const eDynamicGeom* child = first;
    do {
        child->CullAttached(type, cullId, camera, frustum, bins, clipMask, overrideCount, overrides, opacity);
        child = child->m_pNextSibling;
    } while (child != first && child != nullptr);
}

float eDynamicGeom::GetOpacity(const eCamera& camera, float opacity) const
{
    // Attached geometry fades with the root of its tree.
    if (m_pParent != nullptr && m_pParent->m_pTemplate != nullptr) {
        // Own opacities multiply on the way up: 0.5 here under a root of 0.8 gives 0.4 times the
        // root's fade.
        return m_pParent->GetOpacity(camera, opacity * m_fOpacity);
    }
    if (m_pTemplate == nullptr) {
        return 0.0f;
    }
    const float distance = GetCameraDistance(camera);
    // Fade templates are dynamic ones; any other template fades from distance 0.
    const eDynamicGeomTemplate* fadeTemplate = dcast<const eDynamicGeomTemplate*>(m_pTemplate);
    const float fadeDistance = fadeTemplate != nullptr ? fadeTemplate->m_fFadeDistance : 0.0f;
    return GetFarFade(distance, fadeDistance) * opacity * m_fOpacity;
}

float eDynamicGeom::GetCameraDistance(const eCamera& camera) const
{
    const mOCS& frame = GetLocalToWorld();
    if (camera.IsOrtho()) {
        return 0.0f;
    }
    // At a scale of 0.5, 100 units count as 50, so fading starts twice as far away.
    return camera.m_cameraToWorld.origin.Distance(frame.origin) * camera.m_fFOVScale;
}

float eDynamicGeom::GetFarFade(float distance, float fadeDistance) const
{
    const float r = GetRadius();
    const float begin = fadeDistance + r;
    if (!(distance > begin)) {
        return 1.0f;
    }
    // With fade distance 100 and radius 10, fading begins at 110, reaches 0.5 at 120 and 0 at 130.
    const float factor = 1.0f - (distance - begin) / (2.0f * r);
    // A geometry without extent (radius 0 or below) would divide by zero or grow past 1.
    if (!(factor >= 0.0f)) {
        return 0.0f;
    }
    // A negative radius makes the quotient negative and the factor exceed 1, hence the upper
    // clamp.
    return factor > 1.0f ? 1.0f : factor;
}
