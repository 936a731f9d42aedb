/*
 * Keeps a fixed table of viewports that are reset, updated, drawn and given their world together,
 * with counters recording the calls. The per-frame walks touch every slot, active or not, whereas
 * GetListeners picks out the active ones.
 */
#include "game/ui/gcViewport.h"

#include "game/ui/gcUI.h"
#include "platform/os/StandInRecord.h"

gcViewport gcViewport::s_viewports[kNumViewports];
bool gcViewport::s_bInitialized = false;
int gcViewport::s_nResets = 0;
int gcViewport::s_nMouseDraws = 0;
int gcViewport::s_nClears = 0;
int gcViewport::s_nMapEnds = 0;

void gcViewport::Initialize()
{
    for (gcViewport& viewport : s_viewports) {
        // Overwritten in place, so pointers to a slot stay valid.
        viewport = gcViewport();
    }
    s_bInitialized = true;
    // Counts as a reset too: s_nResets is not cleared here but goes up by one.
    ResetAll();
}

void gcViewport::ResetAll()
{
    for (gcViewport& viewport : s_viewports) {
        viewport.m_bPaused = false;
    }
    ++s_nResets;
}

void gcViewport::UpdateAll(cTimeValue time)
{
    for (gcViewport& viewport : s_viewports) {
        ++viewport.m_nUpdates;
        viewport.m_lastUpdateTime = time;
    }
}

void gcViewport::Draw()
{
    for (gcViewport& viewport : s_viewports) {
        ++viewport.m_nDraws;
    }
    // Once per call, after the walk, not once per viewport.
    DrawMouse();
}

void gcViewport::DrawMouse() { ++s_nMouseDraws; }

// The viewports have no interfaces of their own yet: the full-screen interface is the one that can
// hold a pausing dialog.
gcUIDialog* gcViewport::GetPausingDialog() { return gcUI::s_fullscreenUI.GetPausingDialog(); }

void gcViewport::AddToWorld(eWorld* world)
{
    for (gcViewport& viewport : s_viewports) {
        // Inactive slots get the pointer too; null detaches them all.
        viewport.m_pWorld = world;
    }
}

void gcViewport::OnMemPoolResetAll(const cMemPool*, unsigned int) {}

void gcViewport::MemoryCardReplicateDynamic(gcReplicationVisitor&)
{
    platform::RecordCall("gcViewport::MemoryCardReplicateDynamic");
}

void gcViewport::MemCardReplicate(gcReplicationVisitor&)
{
    platform::RecordCall("gcViewport::MemCardReplicate");
}

void gcViewport::CloseAllDialogs()
{
    platform::RecordCall("gcViewport::CloseAllDialogs");
}

void gcViewport::Clear() { ++s_nClears; }

int gcViewport::GetListeners(mOCS* frames, int max)
{
    int count = 0;
    for (const gcViewport& viewport : s_viewports) {
        // Tested before writing: a max of 0 or less leaves frames untouched and returns 0.
        if (count >= max) {
            break;
        }
        if (viewport.m_bActive) {
            // Packed in table order, so an index into frames is not a viewport number.
            frames[count++] = viewport.m_camera.m_cameraToWorld;
        }
    }
    return count;
}

void gcViewport::OnMapEnded() { ++s_nMapEnds; }
