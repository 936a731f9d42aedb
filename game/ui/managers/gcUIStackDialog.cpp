#include "game/ui/managers/gcUIStackDialog.h"

#include "engine/render/video/eVideo.h"
#include "game/ui/dialogs/gcUIDialog.h"

int gcUIStackDialog::s_nDraws = 0;

void gcUIStackDialog::Draw()
{
    ++s_nDraws;
    eVideo::PreFlip();
    eVideo::BeginFrame();
    eVideo::SetViewport(nullptr);
    eVideo::Clear(true, true, eVideo::s_nClearColor.GetColor(), 1.0f, nullptr);
    if (m_pDialog != nullptr) {
        m_pDialog->Draw(0);
    }
    eVideo::EndFrame();
    eVideo::Flip();
}
