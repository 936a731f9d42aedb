// gcUI: drawing the dialogs in their passes with the faders, and where the pointers are on the surface.

#include "game/ui/managers/gcUI.h"

#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputMouse.h"
#include "engine/render/material/eMaterial.h"
#include "engine/render/text/eSprite.h"
#include "engine/render/video/eRect.h"
#include "engine/world/camera/eCamera.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "math/mOCS.h"
#include "math/mPlane.h"
#include "math/mRay.h"

#include <algorithm>

namespace {

// Dialogs drawn after the screen overlay (above-fade while a fade runs) take passes 2 and 3; late-draw ones
// the odd passes.
constexpr int kNumPasses = 4;
// The pointer ray reaches this far.
constexpr float kPointerRayLength = 1000000.0f;

// A box of a material's colour at size, its lower-left corner placed in rect by origin and moved by offset.
void DrawMaterial(const eCamera& camera, const cHandleT<eMaterial>& material, eSprite::eOrigin origin,
                  const mVec2& offset, const mVec2& size, float opacity, const eRect& rect)
{
    // GetScreenPos turns origin and offset into a position within rect, and CalcPivotTransform
    // builds the sprite's frame from it. Both and the draw get the same size, so that placement
    // and drawn box agree.
    eSprite sprite(nullptr);
    sprite.m_material = material;
    mVec2 position;
    eSprite::GetScreenPos(&camera, origin, offset, size, &position, &rect);
    mOCS transform;
    eSprite::CalcPivotTransform(position, size, 0.0f, 1.0f, nullptr, &transform);
    sprite.Draw(camera, transform, &size, opacity, 1.0f);
}

// Whether a dialog on the stack has anything to draw.
bool IsVisible(const gcUIDialog* dialog)
{
    if (dialog == nullptr || (dialog->m_nFlags & gcUIDialog::kFlagHidden) != 0) {
        return false;
    }
    return dialog->GetRoot().GetNumShownChildren() > 0 ||
           ((dialog->m_nFlags & gcUIDialog::kFlagBackdrop) != 0 && dialog->m_backdrop.Get() != nullptr) ||
           dialog->m_nBackgroundRows != 0 || dialog->m_nBackgroundCols != 0 ||
           (dialog->m_nFlags & gcUIDialog::kFlagBorder) != 0;
}

// The frame's coordinates of p: its offsets along the frame's three axes from the frame's position.
mVec3 Local(const mVec3& p, const mOCS& frame)
{
    // Dot products undo the frame's rotation only for axes of unit length at right angles. That is
    // why CalcMousePos passes the frame without its scale and divides by scale at the end.
    mVec3 d;
    d.Sub(p, frame.origin);
    mVec3 local(d.Dot(frame.right), d.Dot(frame.forward), d.Dot(frame.up));
    local.w = 0.0f;
    return local;
}

} // namespace

// Sorts the dialogs into passes first, then draws the letterbox bars, passes 0 and 1, the screen
// overlay, and passes 2 and 3. Within a pass the stack order holds, so a higher dialog lands on a
// lower one.
void gcUI::Draw(const eCamera& camera, const mOCS& frame, float scale, const eRect& rect) const
{
    // Indexed by stack position, so m_nTopIndex must stay below kMaxDialogs.
    unsigned char pass[kMaxDialogs];
    bool any = false;
    for (int i = 0; i <= m_nTopIndex; ++i) {
        const gcUIDialog* dialog = m_pDialogs[i];
        if (!IsVisible(dialog)) {
            // No pass has this number, so the drawing loop leaves the dialog out.
            pass[i] = kNumPasses;
            continue;
        }
        any = true;
        // The above-fader flag matters only while the screen fader is active. A late-draw dialog
        // with that flag gets 2 + 1 = 3 during a fade and 1 otherwise.
        const bool aboveFade = m_screenFader.IsActive() && (dialog->m_nFlags & gcUIDialog::kFlagAboveFader) != 0;
        pass[i] = static_cast<unsigned char>((aboveFade ? 2 : 0) +
                                             ((dialog->m_nFlags & gcUIDialog::kFlagLateDraw) != 0 ? 1 : 0));
    }
    // Leaving here also skips GetMousePositions, so the pointer positions keep their previous
    // values.
    if (!any && !m_letterbox.IsActive() && !m_screenFader.IsActive()) {
        return;
    }

    const mOCS saved = eSprite::s_extraTransform;
    mOCS transform = frame;
    if (scale != 1.0f) {
        // Scaling the axes but not the origin makes one unit of dialog space scale world units
        // long, with the frame's position as the fixed point.
        for (mVec3* row : {&transform.right, &transform.forward, &transform.up}) {
            row->x *= scale;
            row->y *= scale;
            row->z *= scale;
        }
    }
    eSprite::s_extraTransform = transform;

    if (m_letterbox.IsActive()) {
        // With a surface 480 high, a size of 0 gives bars of 48, and a size of 600 is cut to 480.
        const float height = m_letterbox.m_size > 0.0f ? std::min(m_letterbox.m_size, rect.height) : 0.1f * rect.height;
        const mVec2 size(rect.width, height);
        DrawMaterial(camera, m_letterbox.m_material, eSprite::kOriginNone,
                     mVec2(-0.5f * rect.width, -0.5f * rect.height), size, m_letterbox.m_level, rect);
        DrawMaterial(camera, m_letterbox.m_material, eSprite::kOriginNone,
                     mVec2(-0.5f * rect.width, 0.5f * rect.height - height), size, m_letterbox.m_level, rect);
    }

    // Takes the original frame, not the scaled copy, because CalcMousePos applies the scale
    // itself.
    GetMousePositions(camera, frame, scale);

    for (int p = 0; p < kNumPasses; ++p) {
        for (int i = 0; i <= m_nTopIndex; ++i) {
            if (pass[i] != p) {
                continue;
            }
            gcUIDialog* dialog = m_pDialogs[i];
            // A covering dialog hides the one directly beneath it, unless that one draws late.
            const bool covered = (dialog->m_nFlags & gcUIDialog::kFlagLateDraw) == 0 && i < m_nTopIndex &&
                                 m_pDialogs[i + 1] != nullptr &&
                                 (m_pDialogs[i + 1]->m_nFlags & gcUIDialog::kFlagCoversBelow) != 0;
            if (!covered) {
                dialog->Draw(camera, rect, 0);
            }
        }
        // Runs after pass 1 even when no dialog was in it, so the overlay covers passes 0 and 1
        // and leaves 2 and 3 above it.
        if (p == 1 && m_screenFader.IsActive()) {
            DrawMaterial(camera, m_screenFader.m_material, eSprite::kOriginCentre, mVec2(0.0f, 0.0f),
                         mVec2(rect.width, rect.height), m_screenFader.m_level, rect);
        }
    }
    eSprite::s_extraTransform = saved;
}

// Recomputes the flag from nothing. A mouse that is present and not dragging is enough; otherwise
// one present controller with its pointer enabled will do, and the search stops there.
void gcUI::GetMouseAvailable()
{
    m_nFlags &= ~kFlagPointerAvailable;
    const eInputMouse::eInputState& mouse = eInputMouse::s_state;
    bool available = mouse.m_present && !mouse.m_dragging;
    for (int i = 0; i < eInputJoystick::kMaxControllers && !available; ++i) {
        available = eInputJoystick::s_state[i].m_present && eInputJoystick::s_state[i].m_pointerEnabled;
    }
    if (available) {
        m_nFlags |= kFlagPointerAvailable;
    }
}

// Fills the positions in screen coordinates, and for a world-space interface converts them to the
// surface's own units. When no pointer is available the old positions stay.
void gcUI::GetMousePositions(const eCamera& camera, const mOCS& frame, float scale) const
{
    if ((m_nFlags & kFlagPointerAvailable) == 0) {
        return;
    }
    const bool world = (m_nFlags & kFlagWorldSpace) != 0;
    const eInputMouse::eInputState& mouse = eInputMouse::s_state;
    m_mousePos =
        mouse.m_present ? mVec2(static_cast<float>(mouse.m_posX), static_cast<float>(mouse.m_posY)) : mVec2(0.0f, 0.0f);
    if (world) {
        CalcMousePos(m_mousePos, camera, frame, scale, &m_mousePos);
    }
    for (int i = 0; i < kNumRemotes; ++i) {
        const eInputJoystick::eInputState& remote = eInputJoystick::s_state[i];
        if (!remote.m_present || !remote.m_pointerEnabled) {
            m_pointerPos[i] = mVec2(0.0f, 0.0f);
            continue;
        }
        m_pointerPos[i] = mVec2(remote.m_buttons[eInputJoystick::kPointerScreenX].m_value,
                                remote.m_buttons[eInputJoystick::kPointerScreenY].m_value);
        if (world) {
            CalcMousePos(m_pointerPos[i], camera, frame, scale, &m_pointerPos[i]);
        }
    }
}

// Casts a ray from the camera through the screen point and finds where it meets the frame's
// surface. point and out may be the same vector, because out is written last.
bool gcUI::CalcMousePos(const mVec2& point, const eCamera& camera, const mOCS& frame, float scale, mVec2* out)
{
    mVec3 nearPoint;
    camera.XformScreenToWorld(point, &nearPoint);
    const mVec3 from = Local(camera.m_cameraToWorld.origin, frame);
    const mVec3 to = Local(nearPoint, frame);
    mVec3 dir;
    dir.Sub(to, from);
    dir.w = 0.0f;
    if (dir.Dot(dir) != 0.0f) {
        dir.Normalize();
    }
    const mRay ray(from, dir, kPointerRayLength);
    // The frame's own x-z plane through its position.
    const mPlane plane(0.0f, 1.0f, 0.0f, 0.0f);
    mRayVolHit hit;
    // A miss returns before out is written. On a hit, scale must not be 0: with a scale of 1/640,
    // a hit 0.25 along the right axis becomes 160 on the surface.
    if (!ray.Intersect(plane, &hit, false, false)) {
        return false;
    }
    *out = mVec2(hit.point.x / scale, hit.point.z / scale);
    return true;
}
