/*
 * Opens a dialog on the full-screen interface and draws it in frames of its own, outside the
 * normal loop. The constructor opens it and draws twice, Draw can then be called as often as
 * needed, and the destructor closes it. Since scripts may close the dialog between draws, IsHeld
 * is asked before the pointer is used.
 */
#include "game/ui/managers/gcUIStackDialog.h"

#include "engine/render/text/eSprite.h"
#include "engine/render/video/eRect.h"
#include "engine/render/video/eVideo.h"
#include "engine/world/camera/eCamera.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"
#include "math/mOCS.h"

int gcUIStackDialog::s_nDraws = 0;

gcUIStackDialog::gcUIStackDialog(gcUIDialog* dialog)
{
    if (dialog != nullptr) {
        m_pDialog = gcUI::s_fullscreenUI.OpenDialog(dialog, nullptr, cHandle(), cHandle(), 0.0f, 0.0f, 0.0f);
        m_bInstance = m_pDialog != nullptr && m_pDialog->IsSpawnedInstance();
    }
    Draw();
    Draw();
}

bool gcUIStackDialog::IsHeld() const
{
    return m_pDialog != nullptr && (!m_bInstance || gcUI::s_fullscreenUI.IsDialogOpen(m_pDialog));
}

gcUIStackDialog::~gcUIStackDialog()
{
    if (IsHeld()) {
        gcUI* const saved = gcUI::s_pCurUI;
        gcUI::s_pCurUI = &gcUI::s_fullscreenUI;
        // The active dialog may stand on another manager, so it is closed through its own m_pUI.
        gcUIDialog* dialog = m_pDialog->GetActive();
        // Closed at once: no transition, no hidden message or events.
        if (dialog != nullptr && dialog->m_pUI != nullptr && dialog->m_pUI->IsDialogOpen(dialog)) {
            dialog->m_pClosingAction = nullptr;
            dialog->m_nRunTimeFlags |= gcUIDialog::kRunClosing;
            dialog->m_pUI->ActualCloseDialog(dialog, false);
            dialog->m_nRunTimeFlags &= ~gcUIDialog::kRunClosing;
        }
        gcUI::s_pCurUI = saved;
    }
    eVideo::Flush();
}

void gcUIStackDialog::Draw()
{
    ++s_nDraws;
    if (!IsHeld()) {
        // Once dropped, the pointer is never set again, and the frames that follow are cleared but
        // empty.
        m_pDialog = nullptr;
    }
    eVideo::PreFlip();
    eVideo::BeginFrame();
    eVideo::SetViewport(nullptr);
    eVideo::Clear(true, true, eVideo::s_nClearColor.GetColor(), 1.0f, nullptr);
    if (m_pDialog != nullptr) {
        eCamera camera;
        camera.MakeOrtho(nullptr);
        eVideo::SetCamera(camera);
        eRect rect;
        camera.GetOrthoRect(&rect);
        const mOCS saved = eSprite::s_extraTransform;
        // A transform left by other sprite drawing would shift or scale the dialog.
        eSprite::s_extraTransform = mOCS::Identity();
        m_pDialog->Draw(camera, rect, 0);
        eSprite::s_extraTransform = saved;
    }
    eVideo::EndFrame();
    eVideo::Flip();
}
