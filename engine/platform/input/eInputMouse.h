#pragma once
// The pointer device: four buttons and a wheel, a cursor position on the virtual screen, a cursor sprite and
// a drag-selection box. This console has none: the device is never present and never read, so its state
// rests; the interface still answers what the user interface asks. All static; main thread only.

#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "engine/platform/input/eInput.h"
#include "engine/render/video/eColor.h"
#include "math/mVec2.h"

class eCamera;
class eMaterial;
class eRect;
class eSprite;

class eInputMouse
{
public:
    // Buttons 0 to 3 are plain; 4 is the wheel, a centred state.
    static constexpr int kButtonCount = 5;
    static constexpr int kWheel = 4;

    struct eInputState
    {
        // Button states, times, handles and vectors zero, colour 0.
        eInputState();
        // Back to the reset values.
        void Reset();

        eInput::eButtonState m_buttons[kButtonCount];
        // The last of buttons 0 to 3 with a press edge.
        int m_lastPressedButton;
        bool m_present;
        bool m_presenceChanged;
        bool m_dragging;
        // Set by every update, cleared by a reset.
        bool m_updated;
        // The cursor is drawn only while this is 0 or less; the interface moves it a step a frame.
        int m_hideCount;
        // This frame's movement, written by the platform layer.
        int m_moveX;
        int m_moveY;
        cTimeValue m_idleTime;
        // Cursor position in virtual-screen units from the screen centre.
        int m_posX;
        int m_posY;
        cHandleT<eSprite> m_cursorSprite;
        // Drag box corners in screen units.
        mVec2 m_dragStart;
        mVec2 m_dragEnd;
        eColor m_dragColour;
        cHandleT<eMaterial> m_dragMaterial;
    };

    // The platform's start-up, then no cursor sprite.
    static bool Initialize();
    static void Uninitialize();
    static bool PlatformInitialize();
    static void PlatformUninitialize();
    static void PlatformPreUpdate();
    // Writes the buttons' raws and the movement; nothing on this console.
    static void PlatformUpdate();
    // No mouse on this console.
    static bool PlatformPresent();

    // This frame's wheel movement from the wheel's centred state: positive upward.
    static float GetWheel() { return s_state.m_buttons[kWheel].m_value; }

    static void Reset();
    static void RecheckPresent();
    static void Update(cTimeValue dt, bool readDevices, bool countIdle);

    // The cursor (unless hidden by the hide count), then the drag box.
    static void Draw(const eCamera& camera);
    static void DrawCursor(const eCamera& camera);
    static void DrawDragBox(const eCamera& camera);

    // Starts a drag box at a screen point, drawn with the colour and material.
    static void BeginDrag(const mVec2& point, eColor colour, cHandleT<eMaterial> material);
    // Moves the box's free corner.
    static void UpdateDrag(const mVec2& point);
    static void EndDrag();
    static bool IsDragging();
    // The box with its lower corner first and positive extents.
    static void GetDragRect(eRect* out);
    // A click rather than a drag: the box is at most 1 unit wide and high.
    static bool IsDragEmpty();

    static eInputState s_state;
    // The record kept with a saved game state.
    static eInputState s_savedState;
    // The host's test seam: when set, PlatformUpdate calls it to write what a device would (raws and movement).
    // Null on this console.
    static void (*s_pHostFeed)();
};
