/*
 * Keeps the mouse's buttons, wheel, pointer position and drag box in one static record. Each
 * update clears the movement, lets the host feed write new values when devices are read, steps the
 * buttons against a copy of the old record, and moves the pointer within the virtual screen.
 * Callers start a drag and move its end point themselves, while the update closes it once button 1
 * has been released. The box can be queried as a rectangle whichever way it was dragged.
 */
#include "engine/platform/input/eInputMouse.h"

#include "engine/render/text/eSprite.h"
#include "engine/render/video/eRect.h"
#include "engine/render/video/eVideo.h"
#include "math/mMath.h"

#include <algorithm>
#include <cmath>

eInputMouse::eInputState eInputMouse::s_state;
eInputMouse::eInputState eInputMouse::s_savedState;
void (*eInputMouse::s_pHostFeed)() = nullptr;

namespace {

// A drag ends on the update after the release of button 1.
bool s_bMouseNeedEndDrag = false;

constexpr eColor kDragGreen(0xFF00FF00u);

} // namespace

// Differs from Reset in the drag colour, which starts as 0 here and becomes green there.
eInputMouse::eInputState::eInputState()
    : m_lastPressedButton(0), m_present(true), m_presenceChanged(false), m_dragging(false), m_updated(false), m_hideCount(0), m_moveX(0),
      m_moveY(0), m_posX(0), m_posY(0), m_dragStart(0.0f, 0.0f), m_dragEnd(0.0f, 0.0f), m_dragColour(0u)
{
}

void eInputMouse::eInputState::Reset()
{
    for (eInput::eButtonState& button : m_buttons) {
        button = eInput::eButtonState();
    }
    m_lastPressedButton = 0;
    m_present = true;
    m_presenceChanged = false;
    m_dragging = false;
    m_updated = false;
    m_hideCount = 0;
    m_moveX = 0;
    m_moveY = 0;
    m_idleTime = 0;
    m_posX = 0;
    m_posY = 0;
    m_cursorSprite = cHandleT<eSprite>();
    m_dragStart = mVec2(0.0f, 0.0f);
    m_dragEnd = mVec2(0.0f, 0.0f);
    m_dragColour = kDragGreen;
    m_dragMaterial = cHandleT<eMaterial>();
}

bool eInputMouse::Initialize()
{
    const bool ok = PlatformInitialize();
    s_state.m_cursorSprite = cHandleT<eSprite>();
    return ok;
}

void eInputMouse::Uninitialize() {}

bool eInputMouse::PlatformInitialize()
{
    return true;
}

void eInputMouse::PlatformUninitialize() {}

void eInputMouse::PlatformPreUpdate() {}

void eInputMouse::PlatformUpdate()
{
    if (s_pHostFeed != nullptr) {
        s_pHostFeed();
    }
}

bool eInputMouse::PlatformPresent()
{
    return false;
}

void eInputMouse::Reset()
{
    s_state.Reset();
}

void eInputMouse::RecheckPresent()
{
    s_state.m_present = true;
}

void eInputMouse::Update(cTimeValue dt, bool readDevices, bool countIdle)
{
    eInputState& state = s_state;
    const eInputState previous = state;
    PlatformPreUpdate();
    state.m_updated = true;

    if (readDevices) {
        for (eInput::eButtonState& button : state.m_buttons) {
            button.m_raw = 0;
        }
        state.m_present = PlatformPresent();
        state.m_presenceChanged = state.m_present != previous.m_present;
    }
    // Wheel and movement go back to rest in every update, even when devices are not read, so an
    // old step is not applied twice. This has to come before the feed, which writes over these
    // values.
    state.m_buttons[kWheel].m_raw = 128;
    state.m_moveX = 0;
    state.m_moveY = 0;
    if (readDevices) {
        PlatformUpdate();
    }

    // The wheel is stepped separately with other arguments, and so never becomes the last pressed
    // button. If several buttons go down in one update, the highest index is kept.
    for (int button = 0; button < kWheel; ++button) {
        state.m_buttons[button].Update(previous.m_buttons[button], false, false, 0);
        if (state.m_buttons[button].m_pressed) {
            state.m_lastPressedButton = button;
        }
    }
    state.m_buttons[kWheel].Update(previous.m_buttons[kWheel], false, true, 0);

    int width = 0;
    int height = 0;
    eVideo::GetVirtualWidthHeight(&width, &height);
    // The origin is the centre of the screen, so positions run from minus half to plus half. With
    // a width of 640, a pointer at 310 moved by 25 stops at 320. The sum is made in long long so
    // that a huge movement cannot overflow int before the clamp.
    const long long halfWidth = width / 2;
    const long long halfHeight = height / 2;
    state.m_posX =
        static_cast<int>(std::clamp(static_cast<long long>(state.m_posX) + state.m_moveX, -halfWidth, halfWidth));
    state.m_posY =
        static_cast<int>(std::clamp(static_cast<long long>(state.m_posY) + state.m_moveY, -halfHeight, halfHeight));

    // Only button states are compared, so moving the pointer does not by itself restart the idle
    // time.
    bool changed = false;
    for (int button = 0; button < kButtonCount; ++button) {
        if (!(state.m_buttons[button] == previous.m_buttons[button])) {
            changed = true;
        }
    }
    if (changed) {
        state.m_idleTime = 0;
    } else if (countIdle) {
        state.m_idleTime += dt;
    }

    // The update that sees the release only sets the flag, so IsDragging still returns true after
    // it and callers can act on the finished box. The next update without another release ends the
    // drag.
    if (state.m_buttons[1].m_released) {
        s_bMouseNeedEndDrag = true;
    } else if (s_bMouseNeedEndDrag) {
        EndDrag();
    }
}

void eInputMouse::Draw(const eCamera& camera)
{
    DrawCursor(camera);
    DrawDragBox(camera);
}

void eInputMouse::BeginDrag(const mVec2& point, eColor colour, cHandleT<eMaterial> material)
{
    s_state.m_dragging = true;
    s_state.m_dragColour = colour;
    s_state.m_dragMaterial = material;
    s_state.m_dragStart = point;
    s_state.m_dragEnd = point;
    // Drops an end still pending from an earlier release, which would otherwise close this new
    // drag on the next update.
    s_bMouseNeedEndDrag = false;
}

void eInputMouse::UpdateDrag(const mVec2& point)
{
    s_state.m_dragEnd = point;
}

// The two corner points are left as they are, so GetDragRect still gives the last box afterwards.
void eInputMouse::EndDrag()
{
    s_state.m_dragging = false;
    s_state.m_dragMaterial = cHandleT<eMaterial>();
    s_bMouseNeedEndDrag = false;
}

bool eInputMouse::IsDragging()
{
    return s_state.m_dragging;
}

// Takes the smaller coordinate and the absolute difference on each axis, so width and height are
// never negative. A drag from (10, 50) to (4, 80) gives x 4, y 50, width 6, height 30.
void eInputMouse::GetDragRect(eRect* out)
{
    const mVec2& a = s_state.m_dragStart;
    const mVec2& b = s_state.m_dragEnd;
    out->x = std::min(a.x, b.x);
    out->y = std::min(a.y, b.y);
    out->width = std::fabs(b.x - a.x);
    out->height = std::fabs(b.y - a.y);
}

bool eInputMouse::IsDragEmpty()
{
    eRect rect;
    GetDragRect(&rect);
    // Both sides must be at most 1, so a thin box of 1 by 40 is not empty. A drag that has just
    // begun is, since both its points are the same.
    return rect.width <= 1.0f && rect.height <= 1.0f;
}
