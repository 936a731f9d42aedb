/*
 * Runs the script statement that opens a dialog, closes it, or clears whole interface managers of
 * dialogs. ReadFields fills the settings from a versioned record, and Evaluate then works through
 * them in a fixed order: close-all first, then the check for a usable target, then close or open.
 * Opening goes through ChooseUI and can hand the new dialog to a temporary script object through
 * StoreResult. Since an open dialog reads its settings from this statement, the destructor must
 * tell the managers to drop it.
 */
#include "game/script/world/gcDoUIShowDialog.h"

#include "core/files/cReadBlock.h"
#include "engine/render/material/eMaterial.h"
#include "game/cinematic/gcCamera.h"
#include "game/core/gcGameTypes.h"
#include "game/script/actions/gcEntityAction.h"
#include "game/script/core/gcExpressionFrame.h"
#include "game/script/media/gcMediaAction.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/managers/gcViewport.h"

GC_DEFINE_GAME_TYPE(gcDoUIShowDialog, 138)

namespace {

// An empty selector counts as 0.0, so callers that must tell "no value" from a real zero have to
// test Get() themselves, as the close branch of Evaluate does.
float EvaluateOr0(const gcDesiredValue& value)
{
    const gcValue* held = value.Get();
    return held != nullptr ? held->Evaluate() : 0.0f;
}

} // namespace

gcDoUIShowDialog::gcDoUIShowDialog(cBase* owner)
    : gcRecordFrame(owner), camera(this), dialog(this), transitionTime(this), firstValue(this), secondValue(this),
      thirdValue(this), m_pFirstObject(this), m_pSecondObject(this), m_pShownEvent(this), m_pHiddenEvent(this)
{
}

gcDoUIShowDialog::~gcDoUIShowDialog()
{
    // A dialog this opened or closed may still be open and read its settings and events later.
    gcUI::ForgetAction(this);
}

bool gcDoUIShowDialog::ReadFields(cReadBlock& block, cMemPool* pool)
{
    const unsigned int version = block.GetVersion();
    camera.Read(block);
    dialog.Read(block.GetFile(), pool);
    // These two reads alone decide whether the record is refused; past them the method returns
    // true.
    if (!block.Read(nFlags) || !block.Read(nTransitionKind)) {
        return false;
    }
    transitionTime.Read(block);
    // The fade draws with it as a material without asking: data naming another class leaves none.
    cHandleT<eMaterial> material(fadeMaterial);
    material.Read(block, pool);
    fadeMaterial = material;
    block.Read(slideStart.x);
    block.Read(slideStart.y);
    block.Read(slideEnd.x);
    block.Read(slideEnd.y);
    firstValue.Read(block);
    secondValue.Read(block);
    thirdValue.Read(block);
    // The event and object slots may hold an object of another class: such a slot stays empty, so it
    // runs no event and hands on a null handle, and the record still reads. So it does past an object
    // whose own record was refused.
    gcExpressionFrame::ReadSlotOfAnyClass(block, m_pShownEvent);
    gcExpressionFrame::ReadSlotOfAnyClass(block, m_pHiddenEvent);
    gcExpressionFrame::ReadSlotOfAnyClass(block, m_pFirstObject);
    // The second object sits between the first object and the result fields, although it came with
    // a later version than they did. In a version 11 record the store flag therefore follows the
    // first object directly, and swapping these two tests would misread version 12 data.
    if (version >= 12) {
        gcExpressionFrame::ReadSlotOfAnyClass(block, m_pSecondObject);
    }
    if (version >= 10) {
        block.Read(bStoreResult);
        block.Read(nResultSlot);
    }
    // For example, a version 10 record with flags 0x51 and a nonzero kind ends up with 0x151,
    // while a version 11 record keeps 0x51 because there the flag is taken as stored.
    if (version <= 10 && nTransitionKind != 0) {
        nFlags |= kFlagOwnTransition;
    }
    if (gcEvent* shown = m_pShownEvent) {
        shown->SetName("OnShown");
    }
    if (gcEvent* hidden = m_pHiddenEvent) {
        hidden->SetName("OnHidden");
    }
    return true;
}

void gcDoUIShowDialog::VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode)
{
    // The camera and dialog selectors are visited as objects in their own right. The value
    // selectors instead forward the visit, with this statement named as the referrer.
    gcVisitChild(&camera, flags, this, visit, context, mode);
    gcVisitChild(&dialog, flags, this, visit, context, mode);
    transitionTime.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(fadeMaterial.Get(), flags, this, visit, context, mode);
    firstValue.VisitReferences(flags, this, visit, context, mode);
    secondValue.VisitReferences(flags, this, visit, context, mode);
    thirdValue.VisitReferences(flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcDesiredObject*>(m_pFirstObject), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcDesiredObject*>(m_pSecondObject), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcEvent*>(m_pShownEvent), flags, this, visit, context, mode);
    gcVisitChild(static_cast<gcEvent*>(m_pHiddenEvent), flags, this, visit, context, mode);
}

gcUI* gcDoUIShowDialog::ChooseUI() const
{
    // The current-manager flag wins over the all-viewports flag, and the camera is consulted only
    // when neither is set. A missing current manager or an unresolved camera falls back to the
    // full-screen manager, so the result is never null and callers use it untested.
    gcUI* ui = nullptr;
    if ((nFlags & kFlagCurrentUI) != 0) {
        ui = gcUI::s_pCurUI;
    } else if ((nFlags & kFlagAllViewports) == 0) {
        if (gcCamera* selected = camera.Get(true)) {
            ui = &selected->GetUI();
        }
    }
    return ui != nullptr ? ui : &gcUI::s_fullscreenUI;
}

void gcDoUIShowDialog::StoreResult(cBase* object) const
{
    // Slots outside the ten temporary objects store nothing.
    if (bStoreResult && nResultSlot < kNumResultSlots) {
        gcEntityAction::StoreTempObject(static_cast<int>(nResultSlot), object);
    }
}

float gcDoUIShowDialog::Evaluate() const
{
    const bool open = (nFlags & kFlagOpen) != 0;
    // Close-all is handled before the dialog is resolved, so it needs neither a target nor a fade
    // material, and it ignores the open flag.
    if ((nFlags & kFlagCloseAll) != 0) {
        // Here the all-viewports flag is tested first and beats the current-manager flag, the
        // reverse of ChooseUI. Inactive viewports are passed over and keep their dialogs.
        if ((nFlags & kFlagAllViewports) != 0) {
            for (int i = 0; i < gcViewport::kNumViewports; ++i) {
                gcViewport* viewport = gcViewport::Get(i);
                if (viewport != nullptr && viewport->m_bActive) {
                    viewport->GetUI().CloseAllDialogs();
                }
            }
            gcUI::s_fullscreenUI.CloseAllDialogs();
        } else {
            ChooseUI()->CloseAllDialogs();
        }
        return 1.0f;
    }
    gcUIDialog* target = dialog.Get(true);
    // The fade material is data: an object of another class is no material.
    const bool noMaterial = dcast<eMaterial*>(fadeMaterial.Get()) == nullptr;
    // This applies to closing as well: a fade without its material returns 0.0 and leaves the
    // dialog as it is. A failed open still reports null to the result slot.
    if (target == nullptr || (nTransitionKind == gcUIDialog::kTransitionFade && noMaterial)) {
        if (open) {
            StoreResult(nullptr);
        }
        return 0.0f;
    }
    if (!open) {
        // Closing does not use ChooseUI: the camera and manager flags play no part. A spawnable
        // target is closed through the current manager, any other through the manager it points
        // to, and with no manager there is nothing to close.
        gcUI* ui = target->IsSpawnable() ? gcUI::s_pCurUI : target->m_pUI;
        if (ui == nullptr) {
            return 1.0f;
        }
        float value = 0.0f;
        // A null pointer tells the manager that no value was given, which differs from a value
        // that evaluates to 0.0.
        const bool given = firstValue.Get() != nullptr;
        if (given) {
            value = EvaluateOr0(firstValue);
        }
        ui->CloseDialog(target, this, given ? &value : nullptr, true);
        return 1.0f;
    }
    gcUI* ui = ChooseUI();
    const cHandle first = gcMediaAction::GetInitiator(m_pFirstObject);
    const cHandle second = gcMediaAction::GetInitiator(m_pSecondObject);
    // Separate locals fix the order of evaluation as third, second, first; written as call
    // arguments, the order would be left to the compiler.
    const float c = EvaluateOr0(thirdValue);
    const float b = EvaluateOr0(secondValue);
    const float a = EvaluateOr0(firstValue);
    gcUIDialog* opened = ui->OpenDialog(target, this, first, second, a, b, c);
    // The result may be null when the manager opened nothing; it is stored all the same and the
    // statement still returns 1.0.
    StoreResult(opened);
    return 1.0f;
}
