/*
 * Places an interface manager on a flat rectangle in the world. Read fills the template's pixel
 * size, world width and event, and the geometry's Reset derives its radius from the template. When
 * the geometry enters the world, the event runs with its manager current. From then on Update
 * advances the manager, Cull records the geometry in the camera's bins with a distance fade, and
 * Draw hands the manager the frame, scale and centred rectangle. The manager's dialogs must be
 * closed and its queue freed before it is destroyed or overwritten.
 */
#include "game/ui/managers/gcUIGeom.h"

#include "core/files/cReadBlock.h"
#include "core/system/cSaturate.h"
#include "engine/render/video/eRect.h"
#include "engine/world/camera/eCamera.h"
#include "engine/world/scene/eCameraBins.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcEventParams.h"
#include "game/script/core/gcExpression.h"

#include <cmath>

GC_DEFINE_GAME_TYPE(gcUIGeomTemplate, 131)
GC_DEFINE_GAME_TYPE(gcUIGeom, 130)

namespace {

// Beyond the fade distance plus this, a geometry starts to fade; two units further it is gone.
constexpr float kFadeMargin = 1.0f;

} // namespace

gcUIGeomTemplate::gcUIGeomTemplate(cBase* owner)
    : eDynamicGeomTemplate(owner), m_nWidth(640), m_nHeight(480), m_fSize(1.0f), m_event(this)
{
    m_fFadeDistance = 1000.0f;
}

gcUIGeomTemplate::~gcUIGeomTemplate() = default;

bool gcUIGeomTemplate::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    if (!block.CheckVersion<eDynamicGeomTemplate>(this, pool, 1)) {
        return false;
    }
    // The block is read into locals first, so a short one leaves the present sizes as they were.
    int width = 0;
    int height = 0;
    float size = 0.0f;
    if (!block.Read(width) || !block.Read(height) || !block.Read(size)) {
        block.Skip();
        return false;
    }
    m_nWidth = width;
    m_nHeight = height;
    m_fSize = size;
    m_event.Read(file, pool);
    Reset(pool, false);
    return block.Finish();
}

void gcUIGeomTemplate::Reset(cMemPool*, bool) {}

void gcUIGeomTemplate::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                       unsigned int mode)
{
    cObject::VisitReferences(flags, referrer, visit, context, mode);
    gcVisitChild(&m_event, flags, this, visit, context, mode);
}

void gcUIGeomTemplate::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcUIGeomTemplate*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    eDynamicGeomTemplate::operator=(*other);
    m_nWidth = other->m_nWidth;
    m_nHeight = other->m_nHeight;
    m_fSize = other->m_fSize;
    m_event = other->m_event;
}

const cType* gcUIGeomTemplate::GetInstanceType() const
{
    return gcUIGeom::Type();
}

// The world-space flag makes the manager convert pointer positions from the screen to this
// rectangle's virtual pixels.
gcUIGeom::gcUIGeom(cBase* owner) : eDynamicGeom(owner), m_ui(this, gcUI::kFlagWorldSpace) {}

gcUIGeom::~gcUIGeom()
{
    m_ui.CloseAllDialogs();
    m_ui.FreeQueuedDialogs();
}

const gcUIGeomTemplate* gcUIGeom::GetUITemplate() const
{
    return dcast<const gcUIGeomTemplate*>(m_pTemplate);
}

bool gcUIGeom::Read(cFile& file, cMemPool* pool)
{
    cReadBlock block(file, 1);
    return block.CheckVersion<eDynamicGeom>(this, pool, 1) && block.Finish();
}

void gcUIGeom::Reset(cMemPool*, bool)
{
    const gcUIGeomTemplate* geomTemplate = GetUITemplate();
    if (geomTemplate == nullptr) {
        return;
    }
    // The world culls only geometry whose passes meet the bins'; the panel draws in the first.
    m_nCullFlags = 1;
    // A size of 1 gives 0.5 * 1.414, about 0.707. m_nHeight plays no part.
    const float radius = 0.5f * geomTemplate->m_fSize * std::sqrt(2.0f);
    if (radius != m_fRadius) {
        m_fRadius = radius;
        // Update sees this flag and recomputes the frame; an unchanged radius asks for nothing.
        SetGeomFlagsOnOff(kGeomNeedsUpdate, 0);
    }
}

void gcUIGeom::AssignCopy(const cBase* source)
{
    const auto* other = dcast<const gcUIGeom*>(source);
    if (other == nullptr || other == this) {
        return;
    }
    eDynamicGeom::operator=(*other);
    // A dialog stands on one manager only: the source keeps its open and queued dialogs (sharing the queue
    // would free its instances twice), and this geometry's own go first.
    m_ui.CloseAllDialogs();
    m_ui.FreeQueuedDialogs();
    // The assignment also copies the source's dialog pointers, which ForgetCopiedDialogs must drop
    // at once, before anything closes or frees through them.
    m_ui = other->m_ui;
    m_ui.ForgetCopiedDialogs();
}

float gcUIGeom::GetDistanceFade(float distance, float fadeDistance)
{
    // With a fade distance of 1000 the opacity is 1 up to 1001, 0.5 at 1002 and 0 from 1003 on.
    const float d = fadeDistance + kFadeMargin;
    if (distance <= d) {
        return 1.0f;
    }
    // fmax returns its other argument when one is NaN, so a NaN distance ends as 0 here.
    return std::fmax(0.0f, 1.0f - 0.5f * (distance - d));
}

void gcUIGeom::Cull(unsigned int cullId, const eCamera& camera, const mFrustum&, eCameraBins* bins, unsigned int,
                    int overrideCount, const cHandleT<eMaterial>* overrides, float opacity) const
{
    if (m_nLastCullId == cullId) {
        return;
    }
    // Stamped before the tests below, so a geometry turned away once is not tried again under the
    // same id.
    const_cast<gcUIGeom*>(this)->m_nLastCullId = cullId;
    const gcUIGeomTemplate* geomTemplate = GetUITemplate();
    if (m_fOpacity == 0.0f || overrideCount != 0 || overrides != nullptr || geomTemplate == nullptr) {
        return;
    }
    const mOCS& frame = GetLocalToWorld();
    float distance = 0.0f;
    if (!camera.IsOrtho()) {
        distance = camera.m_cameraToWorld.origin.Distance(frame.origin) * camera.m_fFOVScale;
    }
    const float fade = GetDistanceFade(distance, geomTemplate->m_fFadeDistance);
    // Also catches a NaN distance: no record rather than one of unknown opacity.
    if (!(fade > 0.0f)) {
        return;
    }
    // Three factors multiply: a distance fade of 0.5, a passed opacity of 1 and an own opacity of
    // 0.5 give 0.25.
    const float o = fade * opacity * m_fOpacity;
    if (bins == nullptr || bins->GetGeomCullFlags() == 0 || bins->GetCount() >= eCameraBins::kMaxDrawInfos) {
        return;
    }
    bins->AddDrawInfo(nullptr, nullptr, bins->GetGeomCullFlags(), 0, &camera, this, 0, distance, o, 1.0f);
}

void gcUIGeom::Draw(const eDrawInfo& info) const
{
    const gcUIGeomTemplate* geomTemplate = GetUITemplate();
    // A rectangle without width has no pixel size to scale by.
    if (geomTemplate == nullptr || info.m_pCamera == nullptr || geomTemplate->m_nWidth <= 0) {
        return;
    }
    const float width = static_cast<float>(geomTemplate->m_nWidth);
    const float height = static_cast<float>(geomTemplate->m_nHeight);
    // A 640 x 480 template gives a rectangle from (-320, -240), so its centre falls on the
    // geometry's position.
    const eRect rect(-0.5f * width, -0.5f * height, width, height);
    m_ui.Draw(*info.m_pCamera, GetLocalToWorld(), geomTemplate->GetScale(), rect);
    ++m_nDraws;
}

void gcUIGeom::OnAddedToWorld()
{
    const gcUIGeomTemplate* geomTemplate = GetUITemplate();
    if (geomTemplate == nullptr) {
        return;
    }
    // Dialog statements in the event need this geometry's manager as the current one. The previous
    // one is put back afterwards, so code that was working with another manager finds it
    // unchanged.
    gcUI* saved = gcUI::s_pCurUI;
    gcUI::s_pCurUI = &m_ui;
    gcEventParams params;
    params.pObject[0] = GetOwner();
    gcEventStackData data;
    geomTemplate->m_event.Run(params, data);
    gcUI::s_pCurUI = saved;
}

void gcUIGeom::Update(cTimeValue elapsed)
{
    m_ui.Update(elapsed);
    if ((GetGeomFlags() & kGeomNeedsUpdate) != 0) {
        UpdateLocalToWorld();
    }
}
