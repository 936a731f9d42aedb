/*
 * Changes the viewport layout or a single viewport's settings when a script runs the statement.
 * Evaluate switches on the operation code read by ReadFields. The full-screen pair works through
 * static state in gcViewport: switching on saves the current layout, and switching off restores
 * whatever was saved, so on has to run first. The world-view and projection operations find their
 * viewport through GetViewport.
 */
#include "game/script/world/gcDoViewportSetConfig.h"

#include "engine/render/texture/eRenderTarget.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpression.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/managers/gcViewport.h"

GC_DEFINE_GAME_TYPE(gcDoViewportSetConfig, 169)

bool gcDoViewportSetConfig::ReadFields(cReadBlock& block, cMemPool* pool)
{
    block.Read(nOperation);
    block.Read(nConfiguration);
    // The typed handle makes the read expect a render target; the field itself keeps a plain
    // handle.
    cHandleT<eRenderTarget> target;
    target.Read(block, pool);
    renderTarget = target;
    viewport.Read(block);
    return true;
}

void gcDoViewportSetConfig::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    viewport.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(renderTarget.Get(), flags, this, visit, context, mode);
}

gcViewport* gcDoViewportSetConfig::GetViewport() const
{
    // An index the five viewports do not have is tested unsigned: -1 names none.
    return gcViewport::Get(viewport.EvaluateToInt());
}

float gcDoViewportSetConfig::Evaluate() const
{
    // A negative code such as -1 becomes 4294967295 here and lands in the default case, which
    // returns before the counter is raised.
    switch (static_cast<unsigned int>(nOperation)) {
    case kSetConfiguration:
        gcViewport::SetConfiguration(nConfiguration);
        break;
    case kFullscreenOn:
        // The layout has to be saved before SetConfiguration replaces it, or switching off would
        // have nothing but the single layout to return to.
        gcViewport::s_prevConfig = gcViewport::s_curConfig;
        gcViewport::SetConfiguration(gcViewport::kConfigSingle);
        gcUI::s_fullscreenUI.GetLetterboxFader().Reset();
        gcUI::s_fullscreenUI.GetScreenFader().Reset();
        gcViewport::s_bFullscreen = true;
        break;
    case kFullscreenOff:
        gcViewport::SetConfiguration(gcViewport::s_prevConfig);
        // Whatever the layout brought back: cinematic subtitles stay in the viewports' interfaces.
        gcViewport::s_bFullscreen = false;
        break;
    case kRenderTarget: {
        // This viewport is picked by constant, so the viewport value plays no part. Whether it is
        // active is settled now, from whether the handle resolves; running the operation with an
        // empty handle switches it off.
        gcViewport& fifth = gcViewport::s_viewports[gcViewport::kTargetViewport];
        fifth.GetCamera().m_renderTarget = renderTarget;
        fifth.m_bActive = renderTarget.Get() != nullptr;
        break;
    }
    case kWorldViewOn:
    case kWorldViewOff:
        if (gcViewport* target = GetViewport()) {
            // One switch: a viewport that does not show the world does not hear it either.
            target->m_bDrawWorld = nOperation == kWorldViewOn;
            target->m_bListener = target->m_bDrawWorld;
        }
        break;
    case kOrthoOn:
    case kOrthoOff:
        if (gcViewport* target = GetViewport()) {
            target->m_gameCamera.SetOrthographic(nOperation == kOrthoOn);
        }
        break;
    default:
        return 1.0f;
    }
    // Counts every known operation, including one whose viewport index named no viewport and so
    // changed nothing.
    ++s_nOperations;
    return 1.0f;
}
