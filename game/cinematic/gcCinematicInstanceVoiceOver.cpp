// The line of a cinematic event: its timing, the voice-over sound from the speaker or on the
// voice-over channels, and the subtitle texts in the run's subtitle dialogs.

#include "game/cinematic/gcCinematicInstance.h"

#include "core/system/cSaturate.h"
#include "engine/platform/audio/eAudio.h"
#include "game/cinematic/gcCinematic.h"
#include "game/cinematic/gcCinematicEvent.h"
#include "game/cinematic/gcVoiceOver.h"
#include "game/core/gcGame.h"
#include "game/core/gcGameSettings.h"
#include "game/entity/core/gcEntity.h"
#include "game/script/core/gcEvent.h"
#include "game/script/definitions/gcEnumeration.h"
#include "game/script/text/gcString.h"
#include "game/script/text/gcStringTable.h"
#include "game/ui/managers/gcUI.h"
#include "game/ui/dialogs/gcUIDialog.h"
#include "game/ui/controls/gcUITextControl.h"

namespace {

using TextRef = gcUITextControl::TextRef;

// A voice-over's line length in seconds: through float seconds at pitch 1.0, as a sound's own
// duration is computed.
float LineSeconds(const gcVoiceOver& voiceOver)
{
    return static_cast<float>(static_cast<int>(voiceOver.m_length)) * cTimeValue::SECONDS_PER_TICK * 1.0f;
}

// The data's references name any class: one that is not of class T names nothing here.
template <class T> cHandleT<T> Typed(const cHandle& handle)
{
    const cObject* object = handle.Get();
    return object != nullptr && object->IsA(T::Type()) ? cHandleT<T>(handle) : cHandleT<T>();
}

TextRef Text(const cHandle& table, unsigned int string)
{
    return TextRef(Typed<gcStringTable>(table), cSubHandleT<gcString>(string));
}

// A text is usable when its table resolves and holds the string.
bool IsUsable(const TextRef& text)
{
    const gcStringTable* table = text.Get();
    return table != nullptr && table->IsValid(text.GetSubHandle(), 0);
}

// The control of a dialog pair: a spawnable dialog stands for its active spawned copy.
gcUIWidget* FindControl(const cHandle& dialogHandle, cSubHandleT<gcUIWidget> control)
{
    gcUIDialog* dialog = gcUIDialog::FromHandle(dialogHandle);
    if (dialog != nullptr && dialog->IsSpawnable()) {
        dialog = gcUI::GetActiveSpawnedDialog(dialog);
    }
    return dialog != nullptr ? dialog->GetControl(control, 0) : nullptr;
}

// Makes sure the dialog of the text control found for a pair is open on ui and finds the control
// again in the dialog that is open there; null when it cannot be opened or found again.
gcUITextControl* OpenAndFindAgain(gcUI& ui, gcUITextControl* control, const cHandle& initiator)
{
    gcUIDialog* dialog = control->GetDialog();
    if (dialog == nullptr) {
        return nullptr;
    }
    gcUIDialog* open = dialog;
    if (!ui.IsDialogOpen(dialog)) {
        open = ui.OpenDialog(dialog, nullptr, initiator, cHandle(), 0.0f, 0.0f, 0.0f);
        if (open == nullptr) {
            return nullptr;
        }
    }
    return dcast<gcUITextControl*>(FindControl(cHandle(open), control->GetHandle()));
}

} // namespace

gcUITextControl* gcCinematicInstance::ControlRef::Get() const
{
    const gcUIDialog* holder = gcUIDialog::FromHandle(dialog);
    return holder != nullptr ? dcast<gcUITextControl*>(holder->GetControl(cSubHandleT<gcUIWidget>(control), 0))
                             : nullptr;
}

void gcCinematicInstance::ControlRef::Set(const gcUITextControl* textControl)
{
    const gcUIDialog* holder = textControl != nullptr ? textControl->GetDialog() : nullptr;
    dialog = cHandle(holder);
    control = holder != nullptr ? textControl->GetHandle().GetWord() : 0u;
}

void gcCinematicInstance::PlayVoiceOver(int index)
{
    const gcCinematic* cinematic = GetCinematic();
    const int n = cinematic != nullptr ? cinematic->GetNumEvents() : 0;
    // A restored index may name no event: then there is no line to show again.
    if (index < 0 || index >= n) {
        return;
    }
    const gcCinematicEvent* event = cinematic->GetEvent(index);
    if (event == nullptr) {
        return;
    }
    const gcVoiceOver* voiceOver = dcast<const gcVoiceOver*>(static_cast<const cBase*>(event->m_voiceOver.Get()));

    if (voiceOver != nullptr) {
        m_lineEndTime = m_playTime;
        m_lineEndTime += cTimeValue::FromSeconds(LineSeconds(*voiceOver));
    } else {
        // The playing line keeps its timing and its text.
        if (m_bLinePlaying) {
            return;
        }
        // The event's own text stays until the next event.
        m_lineEndTime = index < n - 1 ? cinematic->GetEventTime(index + 1) : m_playTime;
    }

    // While a capture is read back, lines keep their timing and text but make no sound.
    const gcGameSettings* settings = gcGameSettings::Get();
    if (voiceOver != nullptr && settings != nullptr && !settings->IsRestoring()) {
        StartLineSound(*event, *voiceOver);
        // The started statements may have freed the cinematic, the event with it.
        if (m_bDeletePending) {
            return;
        }
    }
    ShowLineText(*cinematic, *event, voiceOver);
}

void gcCinematicInstance::TakeRestoredLine(int index)
{
    const gcCinematic* cinematic = GetCinematic();
    const gcCinematicEvent* event =
        cinematic != nullptr && index >= 0 && index < cinematic->GetNumEvents() ? cinematic->GetEvent(index) : nullptr;
    const gcVoiceOver* voiceOver =
        event != nullptr ? dcast<const gcVoiceOver*>(static_cast<const cBase*>(event->m_voiceOver.Get())) : nullptr;
    if (voiceOver == nullptr) {
        return;
    }
    // The line times itself from its start again (PlayVoiceOver), and so does its sound.
    eAudio::StopSound(cHandleT<eSoundData>{cHandle(voiceOver)}, 0);
    StartLineSound(*event, *voiceOver);
}

void gcCinematicInstance::StartLineSound(const gcCinematicEvent& event, const gcVoiceOver& voiceOver)
{
    StopVoiceOver();

    gcEntity* speaker = dcast<gcEntity*>(event.m_speaker.Get());
    if (speaker != nullptr) {
        const gcEntity::EntryRef relationship(Typed<gcEnumeration>(event.m_relationshipEnumeration),
                                              cSubHandleT<gcEnumerationEntry>(event.m_nRelationshipEntry));
        if (gcEnumeration::IsValidEntry(relationship)) {
            int set = -1;
            int slot = -1;
            speaker->FindRelationshipSet(relationship, true, &set, &slot);
            speaker = dcast<gcEntity*>(speaker->GetRelationship(set, slot));
        }
    }
    m_speaker = cHandle(speaker);

    const cHandleT<eSoundData> sound{cHandle(&voiceOver)};
    if (speaker != nullptr && !event.m_bNonPositional) {
        gcEventParams params;
        params.pObject[0] = speaker;
        gcEventStackData data;
        data.fArg[0] = m_fParam;
        const gcValue* value = event.m_soundSlot.Get();
        const float slot = value != nullptr ? gcEvent::EvaluateInStackItem(value, params, data) : 0.0f;
        m_nLineSoundSlot = cSaturateCast<int>(static_cast<double>(slot));
        speaker->PlaySound(m_nLineSoundSlot, sound, 1.0f, 1.0f, 0, false, -1);
    } else {
        m_nLineChannel = eAudio::PlaySound(sound, nullptr, 0, 0, false, 1.0f, -1);
    }
    m_bLinePlaying = true;

    gcEventParams params;
    params.pObject[0] = speaker;
    const int listed = event.m_listedObjects.GetSize();
    if (listed >= 1) {
        params.pObject[1] = event.m_listedObjects[0].Get();
    }
    if (listed >= 2) {
        params.pObject[2] = event.m_listedObjects[1].Get();
    }
    Fire(GameEvent(gcGame::kEventCinematicVOStarted), params, LineSeconds(voiceOver));
}

void gcCinematicInstance::ShowLineText(const gcCinematic& cinematic, const gcCinematicEvent& event,
                                       const gcVoiceOver* voiceOver)
{
    const TextRef text = voiceOver != nullptr ? Text(voiceOver->m_firstTextTable, voiceOver->m_nFirstTextString)
                                              : Text(event.m_textTable, event.m_nTextString);
    const TextRef second =
        voiceOver != nullptr ? Text(voiceOver->m_secondTextTable, voiceOver->m_nSecondTextString) : TextRef();

    // The dialogs are open for the rest of the run: later lines only change the texts. A dialog that
    // someone else closed and freed meanwhile takes no text and is not opened again.
    if (m_textControl.IsKnown()) {
        gcUITextControl* control = m_textControl.Get();
        if (control != nullptr && IsUsable(text)) {
            control->SetText(text, 0, -1);
        }
        gcUITextControl* secondControl = m_secondTextControl.Get();
        if (voiceOver != nullptr && secondControl != nullptr) {
            secondControl->SetText(second, 0, -1);
        }
        return;
    }
    if (m_pSubtitleUI == nullptr) {
        return;
    }
    gcUI& ui = *m_pSubtitleUI;

    // The cinematic's own subtitle control, else the game's default for its kind of run.
    cHandle dialog = cinematic.m_subtitleDialog;
    cSubHandleT<gcUIWidget> control(cinematic.m_nSubtitleControl);
    if (gcUIDialog::FromHandle(dialog) == nullptr || FindControl(dialog, control) == nullptr) {
        dialog = cHandle();
        control = cSubHandleT<gcUIWidget>();
        if (const gcGame* game = gcGame::s_pGame) {
            const gcGame::eReference which =
                GetStreamedCinematic() != nullptr ? gcGame::kRefStreamedVODialog : gcGame::kRefCinematicVODialog;
            dialog = game->GetSubtitleDialog(which);
            control = cSubHandleT<gcUIWidget>(game->GetSubtitleControl(which));
        }
    }
    if (gcUIDialog::FromHandle(dialog) != nullptr && IsUsable(text)) {
        if (auto* found = dcast<gcUITextControl*>(FindControl(dialog, control))) {
            gcUITextControl* control = OpenAndFindAgain(ui, found, m_initiator);
            m_textControl.Set(control);
            if (control != nullptr) {
                control->SetText(text, 0, -1);
            }
        }
    }

    if (voiceOver == nullptr) {
        return;
    }
    const cHandle secondDialog = cinematic.m_secondDialog;
    if (gcUIDialog::FromHandle(secondDialog) != nullptr && IsUsable(second)) {
        const cSubHandleT<gcUIWidget> secondControl(cinematic.m_nSecondControl);
        if (auto* found = dcast<gcUITextControl*>(FindControl(secondDialog, secondControl))) {
            gcUITextControl* control = OpenAndFindAgain(ui, found, m_initiator);
            m_secondTextControl.Set(control);
            if (control != nullptr) {
                control->SetText(second, 0, -1);
            }
        }
    }
}

void gcCinematicInstance::StopVoiceOver()
{
    if (m_bLinePlaying) {
        EndLineSound();
    }
}

void gcCinematicInstance::EndLineSound()
{
    if (m_nLineChannel >= 0) {
        eAudio::StopSound(m_nLineChannel, 0);
        m_nLineChannel = -1;
    } else {
        if (gcEntity* speaker = dcast<gcEntity*>(m_speaker.Get())) {
            speaker->StopSound(m_nLineSoundSlot);
        }
        m_nLineSoundSlot = -1;
    }
    m_bLinePlaying = false;
    gcEventParams params;
    params.pObject[0] = m_speaker.Get();
    Fire(GameEvent(gcGame::kEventCinematicVOEnded), params, 0.0f);
}

void gcCinematicInstance::ClearLineTexts()
{
    for (const ControlRef* ref : {&m_textControl, &m_secondTextControl}) {
        if (gcUITextControl* control = ref->Get()) {
            control->SetText(TextRef(), 0, -1);
        }
    }
}

void gcCinematicInstance::CloseVoiceOverDialog()
{
    for (ControlRef* ref : {&m_textControl, &m_secondTextControl}) {
        if (const gcUITextControl* control = ref->Get()) {
            gcUIDialog* dialog = control->GetDialog();
            if (dialog != nullptr && dialog->m_pUI != nullptr) {
                dialog->m_pUI->CloseDialog(dialog, nullptr, nullptr, true);
            }
        }
        ref->Forget();
    }
}
