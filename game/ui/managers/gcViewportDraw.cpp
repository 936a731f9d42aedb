// gcViewport: the interfaces drawn over the views and the whole screen, the pointers, and the fifth
// viewport's render target.

#include "game/ui/managers/gcViewport.h"

#include "engine/platform/input/eInputJoystick.h"
#include "engine/platform/input/eInputMouse.h"
#include "engine/render/texture/eRenderTarget.h"
#include "engine/render/video/eRect.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/scene/eStaticLight.h"
#include "game/core/gcMap.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"

namespace {

// An orthographic camera over the whole screen, made current.
void SetFullscreenCamera(eCamera* camera)
{
    camera->MakeOrtho(nullptr);
    eVideo::SetViewport(nullptr);
    eVideo::SetCamera(*camera);
}

// Whether ui's focused dialog takes the pointer.
bool WantsPointer(const gcUI& ui)
{
    const gcUIDialog* focused = ui.GetFocusedDialog();
    return focused != nullptr && (focused->m_nFlags & gcUIDialog::kFlagIgnoresPointers) == 0;
}

} // namespace

void gcViewport::Draw()
{
    // While a map runs, its sun's lens flare lies over each active view (there is none while the loader's thread
    // builds a map).
    const gcMap* map = gcMap::Get();
    const eStaticSunLight* sun =
        map != nullptr && (map->GetStateFlags() & gcMap::kRunning) != 0 ? map->m_sunLight.Get() : nullptr;
    for (gcViewport& viewport : s_viewports) {
        ++viewport.m_nDraws;
        if (!viewport.m_bActive) {
            continue;
        }
        eVideo::SetViewport(&viewport.GetCamera().m_viewport);
        eCamera ortho;
        ortho.MakeOrtho(&viewport.GetCamera());
        eVideo::SetCamera(ortho);
        if (sun != nullptr) {
            sun->DrawLensFlare(map->GetWorld(), viewport.GetCamera(), ortho);
        }
        eRect rect;
        ortho.GetOrthoRect(&rect);
        viewport.GetUI().Draw(ortho, mOCS::Identity(), 1.0f, rect);
    }
    eCamera screen;
    SetFullscreenCamera(&screen);
    eRect rect;
    screen.GetOrthoRect(&rect);
    gcUI::s_fullscreenUI.Draw(screen, mOCS::Identity(), 1.0f, rect);
    DrawMouse();
}

void gcViewport::DrawMouse()
{
    ++s_nMouseDraws;
    eCamera screen;
    SetFullscreenCamera(&screen);
    // A full-screen dialog that ignores the pointer leaves it to a viewport's dialog that wants it.
    bool wanted = WantsPointer(gcUI::s_fullscreenUI);
    for (int i = 0; i < kNumViewports && !wanted; ++i) {
        wanted = WantsPointer(s_viewports[i].m_gameCamera.GetUI());
    }
    // One step a frame: the cursor shows while the counter is 0 or less.
    int& hidden = eInputMouse::s_state.m_hideCount;
    if (wanted && hidden > 0) {
        --hidden;
    } else if (!wanted && hidden <= 0) {
        ++hidden;
    }
    eInputMouse::Draw(screen);
    eInputJoystick::Draw(screen);
}

void gcViewport::Clear()
{
    ++s_nClears;
    gcViewport& viewport = s_viewports[kTargetViewport];
    if (!viewport.m_bActive) {
        return;
    }
    eCamera& camera = viewport.GetCamera();
    auto* target = dcast<eRenderTarget*>(static_cast<cBase*>(camera.m_renderTarget.Get()));
    if (target == nullptr) {
        return;
    }
    target->Select(cHandleT<eTexture>(), true, true, target->m_bAlpha ? 0x00000000u : 0xFF000000u, nullptr);
    target->Unselect();
    const eViewport rect{0, 0, target->m_nWidth, target->m_nHeight};
    camera.SetViewport(&rect, false);
}
