/*
 * Starts a fade on a screen or letterbox fader and ties the statement's completion event to it.
 * Run checks the material, chooses the fader, evaluates duration, size, initiator and event value,
 * and passes them on with the address of m_completed. That address outlives the call, so the
 * destructor must take it back from the faders before the event goes away.
 */
#include "game/script/ui/gcDoUIFade.h"

#include "core/files/cReadBlock.h"
#include "engine/render/material/eMaterial.h"
#include "game/cinematic/gcCamera.h"
#include "game/core/gcGameTypes.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/core/gcTruncateToInt.h"
#include "game/script/media/gcMediaAction.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/managers/gcViewport.h"

GC_DEFINE_GAME_TYPE(gcDoUIFade, 353)

namespace {

constexpr const char* kCompletedName = "OnCompleted";

// Compares by address, so a fader that has since been given another statement's event keeps it.
void Forget(gcUI& ui, const gcEvent* event)
{
    for (gcUIFader* fader : {&ui.GetScreenFader(), &ui.GetLetterboxFader()}) {
        if (fader->m_pEvent == event) {
            fader->m_pEvent = nullptr;
        }
    }
}

} // namespace

gcDoUIFade::gcDoUIFade(cBase* owner)
    : gcRecordFrame(owner), camera(this), duration(this), size(this), m_completed(this, kCompletedName),
      m_pInitiator(this), eventValues(this)
{
    // Gives the array its one slot for the event value, which Run reads as element 0.
    eventValues.SetSize(1);
}

gcDoUIFade::~gcDoUIFade()
{
    // The faders keep a plain pointer to the event; every manager a fade can reach is looked at.
    Forget(gcUI::s_fullscreenUI, &m_completed);
    for (gcViewport& viewport : gcViewport::s_viewports) {
        Forget(viewport.GetUI(), &m_completed);
    }
}

bool gcDoUIFade::ReadFields(cReadBlock& block, cMemPool* pool)
{
    if (!block.Read(nFader) || !block.Read(nFlags) || !camera.Read(block)) {
        return false;
    }
    // Starts from an empty handle so that no material of an earlier read can remain.
    material = cHandleT<eMaterial>();
    material.Read(block, pool);
    duration.Read(block);
    // A version 3 block goes from the duration straight to the event. Reading a size there would
    // consume data of the fields that follow.
    if (block.GetVersion() >= 4) {
        size.Read(block);
    }
    // The event is read from the block's file rather than through the block, and the order of the
    // three reads is the order of the data.
    const bool ok = m_completed.Read(block.GetFile(), pool) && gcExpressionFrame::ReadSlot(block, m_pInitiator) &&
                    gcExpressionFrame::ReadArray(block, eventValues);
    // The name is set again after reading, so it is the fixed one whatever the data held.
    m_completed.SetName(kCompletedName);
    return ok;
}

void gcDoUIFade::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    gcVisitChild(&camera, flags, this, visit, context, mode);
    gcVisitChild(material.Get(), flags, this, visit, context, mode);
    duration.VisitReferences(flags, this, visit, context, mode);
    size.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(&m_completed, flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcDesiredObject*>(m_pInitiator), flags, this, visit, context, mode);
    for (int i = 0; i < eventValues.GetSize(); ++i) {
        gcVisitChild(eventValues[i], flags, this, visit, context, mode);
    }
}

gcUIFader* gcDoUIFade::ChooseFader() const
{
    gcUI* ui = &gcUI::s_fullscreenUI;
    // With the full-screen flag the camera is not evaluated at all; without it, a camera that
    // resolves to nothing means no fader.
    if ((nFlags & kFlagFullScreen) == 0) {
        gcCamera* selected = camera.Get(true);
        if (selected == nullptr) {
            return nullptr;
        }
        ui = &selected->GetUI();
    }
    switch (nFader) {
    case kScreenFader:
        return &ui->GetScreenFader();
    case kLetterboxFader:
        return &ui->GetLetterboxFader();
    default:
        return nullptr;
    }
}

float gcDoUIFade::Run() const
{
    // Tested before anything is evaluated, so a run without a material has no side effects from
    // its expressions.
    if (material.Get() == nullptr) {
        return 0.0f;
    }
    gcUIFader* fader = ChooseFader();
    if (fader == nullptr) {
        return 0.0f;
    }
    const float seconds = gcExpressionFrame::Evaluate(duration.Get());
    // The duration is given in seconds: 0.5 becomes half of TICKS_PER_SECOND, and a remaining
    // fraction of a tick is dropped.
    const cTimeValue ticks = gcTruncateToInt(seconds * static_cast<float>(cTimeValue::TICKS_PER_SECOND));
    const cHandle initiator = gcMediaAction::GetInitiator(m_pInitiator);
    // Data may hold no element at all.
    const float value = eventValues.GetSize() > 0 ? gcExpressionFrame::Evaluate(eventValues[0]) : 0.0f;
    // Initiator and value are fixed now, at the start of the fade, not when it completes. The
    // default flags, 0x1 | 0x2, give up as true and restart as false.
    fader->Fade((nFlags & kFlagUp) != 0, (nFlags & kFlagRestart) != 0, material,
                gcExpressionFrame::Evaluate(size.Get()), ticks, &m_completed, initiator, value);
    return 1.0f;
}
