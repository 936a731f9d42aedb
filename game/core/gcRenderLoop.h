#pragma once
// The main thread's waiting loops. Whenever it waits (for the loader thread, the disc, a dialog,
// the network server) it keeps running whole frames with the fixed frame time until the loop
// object's check says the wait is over; the map's own frame loop is the same template. The check
// follows the update and precedes the draw, so the frame in which the wait ends is updated but not
// drawn.

#include "core/system/cTimeValue.h"

#include <type_traits>

class gcBackgroundLoader;
class gcUIDialog;

// A full-screen loop: the check object and the dialog the loop updates and draws itself (null:
// all viewports instead). The dialog belongs to whoever opened it.
template <class T> struct gcUIFullscreenRenderLoopT
{
    gcUIFullscreenRenderLoopT(T* check, gcUIDialog* dialog) : m_pCheck(check), m_pDialog(dialog) {}

    // A null check object ends the loop at its first check.
    bool ExitRenderLoop() const { return m_pCheck == nullptr || m_pCheck->ExitRenderLoop(); }
    gcUIDialog* GetDialog() const { return m_pDialog; }

    T* m_pCheck;
    gcUIDialog* m_pDialog;
};

// The disc-error loop: leaves once the disc is ready; draws the file-error dialog when there is one.
struct fileSystemErrorLoop
{
    explicit fileSystemErrorLoop(gcUIDialog* dialog) : m_pCheck(this), m_pDialog(dialog) {}
    fileSystemErrorLoop(const fileSystemErrorLoop&) = delete;
    fileSystemErrorLoop& operator=(const fileSystemErrorLoop&) = delete;

    bool ExitRenderLoop() const;
    gcUIDialog* GetDialog() const { return m_pDialog; }

    fileSystemErrorLoop* m_pCheck;
    gcUIDialog* m_pDialog;
};

// Leaves once no dialog of the full-screen interface has the focus.
struct gcUIOpenDialogExitCheck
{
    bool ExitRenderLoop() const;
};

// Leaves once no full-screen dialog pauses and the map may start: its end is requested, this
// machine is no network client, or the server reports ready.
struct gcMapServerReadyExitCheck
{
    bool ExitRenderLoop() const;
};

// Leaves once the loader thread has stopped; a pausing dialog does not hold it.
struct gcBackgroundLoaderRunningCheck
{
    bool ExitRenderLoop() const;
};

namespace gcRenderLoopDetail {

template <class T> struct IsFullscreen : std::false_type
{
};
template <class T> struct IsFullscreen<gcUIFullscreenRenderLoopT<T>> : std::true_type
{
};
template <> struct IsFullscreen<fileSystemErrorLoop> : std::true_type
{
};

using ExitFunc = bool (*)(const void* loop);
template <class T> bool Exit(const void* loop) { return static_cast<const T*>(loop)->ExitRenderLoop(); }

// The frames of every full-screen loop.
void RunFullscreen(gcUIDialog* dialog, ExitFunc exit, const void* loop);

// What the map loop needs around its object's own frame.
cTimeValue BeginMapLoop();
bool UpdateOS();
void PreFlip();
void Flip();
void EndLoop();

} // namespace gcRenderLoopDetail

// Runs frames until loop's check says to leave. A full-screen loop object runs input, game update,
// network, its dialog or the viewports, and audio, then checks, then draws; any other loop object
// (the map) updates itself (false leaves), handles a cinematic skip and draws itself. After the
// loop: two blank frames and the texture cache invalidated.
template <class T> void gcRenderLoopT(T* loop)
{
    using namespace gcRenderLoopDetail;
    if constexpr (IsFullscreen<T>::value) {
        RunFullscreen(loop->GetDialog(), &Exit<T>, loop);
    } else {
        const cTimeValue time = BeginMapLoop();
        while (UpdateOS()) {
            if (!loop->Update(time, false)) {
                break;
            }
            loop->HandleCinematicSkip();
            PreFlip();
            loop->Draw();
            Flip();
        }
        EndLoop();
    }
}
