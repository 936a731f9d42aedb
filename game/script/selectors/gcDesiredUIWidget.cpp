/*
 * Resolves the widget or dialog a script selector refers to, either from the running event or from
 * a dialog handle and widget id stored in data. GetEventObject turns the stored kind into an
 * object; GetWidget and GetDialog use it for kinds other than kHandle and kNone, and narrow the
 * result to the class they return. GetDialog passes its result through Active, as GetWidget does
 * with the chosen dialog, so scripts reach the spawned copy rather than the spawnable original.
 * The dialog selector at the end shares the widget-to-dialog step but does not use Active.
 */
#include "game/script/selectors/gcDesiredUIWidget.h"

#include "core/files/cReadBlock.h"
#include "core/memory/cMemPool.h"
#include "core/text/cStringUtil.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcExpression.h"
#include "game/script/selectors/gcDesiredRecordRead.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/widgets/gcUIWidget.h"

GC_DEFINE_GAME_TYPE(gcDesiredUIWidget, 489)

namespace {

// The dialog a handle names; null when it names none or an object of another class.
gcUIDialog* DialogOf(const cHandleT<gcUIDialog>& handle)
{
    return dcast<gcUIDialog*>(handle.cHandle::Get());
}

// The dialog selectors act on: a spawnable dialog's active spawned copy, any other dialog itself.
gcUIDialog* Active(gcUIDialog* dialog)
{
    return dialog != nullptr && dialog->IsSpawnable() ? gcUI::GetActiveSpawnedDialog(dialog) : dialog;
}

// The focused dialog of the manager being served; null when none.
gcUIDialog* FocusedDialog()
{
    const gcUI* ui = gcUI::s_pCurUI;
    return ui != nullptr ? ui->GetFocusedDialog() : nullptr;
}

// A dialog, or the dialog a widget is inserted into; null for anything else.
gcUIDialog* DialogOrWidgetDialog(cBase* object)
{
    if (gcUIDialog* dialog = dcast<gcUIDialog*>(object)) {
        return dialog;
    }
    const gcUIWidget* widget = dcast<gcUIWidget*>(object);
    return widget != nullptr ? widget->GetDialog() : nullptr;
}

} // namespace

// ---- gcDesiredUIWidgetHelper ----

cBase* gcDesiredUIWidgetHelper::GetEventObject() const
{
    const gcEventParams* params = gcEvent::GetCurParams();
    const gcEventStackData* data = gcEvent::GetCurStackData();
    if (params == nullptr || data == nullptr) {
        return nullptr;
    }
    switch (nPrimary) {
    case kInitiator:
    case kParticipant1:
    case kParticipant2:
    case kParticipant3:
        // The four kinds are consecutive from 1, so kParticipant2 (3) reads pObject[2].
        return params->pObject[nPrimary - kInitiator];
    case kIterator:
        return data->pLoopObject;
    case kTempObject1:
    case kTempObject2:
        // kHandle (7) lies between these two kinds, 6 and 8, so the index is chosen instead of
        // subtracted.
        return data->pObjects[nPrimary == kTempObject1 ? 0 : 1];
    case kTempObject3:
    case kTempObject4:
    case kTempObject5:
        // Kinds 10 to 12 map to indices 2 to 4: kTempObject4 gives 11 - 10 + 2 = 3.
        return data->pObjects[nPrimary - kTempObject3 + 2];
    case kTempObject6:
    case kTempObject7:
    case kTempObject8:
    case kTempObject9:
    case kTempObject10:
        // Kinds 14 to 18 map to indices 5 to 9, after the gap left by kMouseOverControl (13):
        // kTempObject10 gives 18 - 14 + 5 = 9.
        return data->pObjects[nPrimary - kTempObject6 + 5];
    case kFocusedControl: {
        gcUIDialog* focused = FocusedDialog();
        if (focused == nullptr) {
            return nullptr;
        }
        // The id is the focused dialog's; the control is taken from its active copy.
        const cSubHandleT<gcUIWidget> id = focused->m_focusedControl;
        return Active(focused)->GetControl(id, 0);
    }
    case kMouseOverControl: {
        const gcUIDialog* focused = FocusedDialog();
        return focused != nullptr ? focused->GetPointer(-1)->pOver : nullptr;
    }
    // kNone, kHandle and numbers outside the enum, which Read does not reject, end here.
    default:
        return nullptr;
    }
}

gcUIWidget* gcDesiredUIWidgetHelper::GetWidget(const cType* type, bool) const
{
    gcUIWidget* widget = nullptr;
    if (nPrimary == kNone) {
        return nullptr;
    }
    if (nPrimary == kHandle) {
        // The copy is found before the id is looked up, so the widget returned is the spawned
        // copy's own. This branch needs no running event.
        gcUIDialog* dialog = Active(DialogOf(hDialog));
        widget = dialog != nullptr ? dialog->GetControl(widgetId, 0) : nullptr;
    } else {
        widget = dcast<gcUIWidget*>(GetEventObject());
    }
    return widget != nullptr && widget->IsA(type) ? widget : nullptr;
}

gcUIDialog* gcDesiredUIWidgetHelper::GetDialog(bool) const
{
    if (nPrimary == kNone) {
        return nullptr;
    }
    gcUIDialog* dialog = nPrimary == kHandle ? DialogOf(hDialog) : DialogOrWidgetDialog(GetEventObject());
    return Active(dialog);
}

void gcDesiredUIWidgetHelper::GetText(char* buffer, int size) const
{
    if (nPrimary != kHandle) {
        cStrAppend(buffer, size, "%s", GetPrimaryText(nPrimary));
        return;
    }
    gcUIDialog* dialog = DialogOf(hDialog);
    cStrAppend(buffer, size, "%s", cHandleT<gcUIDialog>(dialog).GetName());
    const gcUIDialog* active = Active(dialog);
    const gcUIWidget* widget = active != nullptr ? active->GetControl(widgetId, 0) : nullptr;
    if (widget != nullptr) {
        cStrAppend(buffer, size, ".%s", widget->GetName().Get());
    } else if (widgetId.GetWord() != 0) {
        cStrAppend(buffer, size, ".???");
    }
}

const char* gcDesiredUIWidgetHelper::GetPrimaryText(gcPrimary primary)
{
    static const char* const kTexts[] = {
        "<none>",         "<Initiator>",        "<Participant1>", "<Participant2>",
        "<Participant3>", "<Iterator>",         "<TempObject1>",  "???",
        "<TempObject2>",  "<FocusedControl>",   "<TempObject3>",  "<TempObject4>",
        "<TempObject5>",  "<MouseOverControl>", "<TempObject6>",  "<TempObject7>",
        "<TempObject8>",  "<TempObject9>",      "<TempObject10>",
    };
    const int index = primary;
    return index >= 0 && index < static_cast<int>(sizeof(kTexts) / sizeof(kTexts[0])) ? kTexts[index] : "???";
}

bool gcDesiredUIWidgetHelper::Read(cReadBlock& enclosing)
{
    cReadBlock record(enclosing.GetFile(), 1);
    if (!record.IsValid()) {
        record.Skip();
        return false;
    }
    gcReadPrimaryAndHandle(record, nPrimary, hDialog);
    // Starting from the current word keeps the old id when the record ends before this field.
    unsigned int id = widgetId.GetWord();
    record.Read(id);
    widgetId = cSubHandleT<gcUIWidget>(id);
    return record.Finish();
}

void gcDesiredUIWidgetHelper::VisitReferences(unsigned int flags, cBase* parent, cBase::VisitFunc visit, void* context,
                                              unsigned int mode) const
{
    gcVisitChild(DialogOf(hDialog), flags, parent, visit, context, mode);
}

// ---- gcDesiredUIWidget ----

gcDesiredUIWidget::gcDesiredUIWidget(cBase* owner) : gcDesiredObject(owner) {}

gcDesiredUIWidget& gcDesiredUIWidget::operator=(const gcDesiredUIWidget& source)
{
    if (this != &source) {
        gcDesiredObject::operator=(source);
        m_record = source.m_record;
    }
    return *this;
}

gcDesiredUIWidget::~gcDesiredUIWidget() = default;

bool gcDesiredUIWidget::Read(cFile& file, cMemPool* pool)
{
    cReadBlock outer(file, 1);
    // The base record comes first in the file, then the widget record; a failure in the second
    // leaves the base already changed.
    if (outer.GetVersion() != 1 || !gcDesiredObject::Read(file, pool) || !m_record.Read(outer)) {
        outer.Skip();
        return false;
    }
    return outer.Finish();
}

void gcDesiredUIWidget::AssignCopy(const cBase* source)
{
    if (const gcDesiredUIWidget* other = dcast<const gcDesiredUIWidget*>(source)) {
        *this = *other;
    }
}

void gcDesiredUIWidget::VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                                        unsigned int mode)
{
    gcDesiredObject::VisitReferences(flags, referrer, visit, context, mode);
    m_record.VisitReferences(flags, this, visit, context, mode);
}

gcUIWidget* gcDesiredUIWidget::Get(bool bValidate) const
{
    return m_record.GetWidget(gcUIWidget::Type(), bValidate);
}

cBase* gcDesiredUIWidget::GetObject(bool bValidate) const
{
    return Get(bValidate);
}

void gcDesiredUIWidget::GetText(char* buffer, int size) const
{
    m_record.GetText(buffer, size);
}

const cType* gcDesiredUIWidget::GetDesiredType() const
{
    return gcUIWidget::Type();
}

// ---- The dialog selector ----

gcUIDialog* gcDesiredUIDialogHelper::Get(bool bValidate) const
{
    // This kind is handled apart because it also accepts a widget and takes its dialog; a widget
    // found through another kind gives null.
    if (nPrimary == gcDesiredObjectHelper::kInitiator) {
        const gcEventParams* params = gcEvent::GetCurParams();
        return params != nullptr ? DialogOrWidgetDialog(params->pObject[0]) : nullptr;
    }
    // The cast relies on the type argument, which limits the generic lookup to dialogs.
    return static_cast<gcUIDialog*>(
        gcDesiredObjectHelper::GetDesiredObject(nPrimary, hObject, gcUIDialog::Type(), bValidate));
}

cBase* gcDesiredUIDialogHelper::Resolve(const cType*, bool bValidate) const
{
    return Get(bValidate);
}

// The header declares this instantiation extern, so the template's members are emitted here;
// without this line, code that uses them could fail to link.
template class gcDesiredObjectT<gcDesiredUIDialog, gcDesiredUIDialogHelper, gcUIDialog>;

GC_DEFINE_GAME_TYPE(gcDesiredUIDialog, 365)

gcDesiredUIDialog::gcDesiredUIDialog(cBase* owner) : gcDesiredObjectT(owner, gcDesiredObjectHelper::kInitiator) {}
