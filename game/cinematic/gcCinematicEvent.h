#pragma once
// One timed event of a cinematic: the statements that run when its time comes and the line (voice-over,
// subtitle and speaker) that starts with it.

#include "core/containers/cArray.h"
#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"
#include "game/script/core/gcEvent.h"
#include "game/script/selectors/gcDesiredValue.h"

class gcCinematicEvent : public cBase
{
    SNOW_TYPE(gcCinematicEvent)
public:
    explicit gcCinematicEvent(cBase* owner);
    // Frees the listed objects, the sound-slot value, the statements and the label.
    ~gcCinematicEvent() override;

    // cBase: a block of version 5 exactly: the label, the time, the event, the line's references,
    // the sound-slot value, the non-positional flag and the listed objects. Another version, or a
    // label or list count the block cannot hold, leaves the file at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: the event, the sound-slot value, the voice-over, the text's table, the speaker and each
    // listed object.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: every field; the sound-slot value is deep-copied.
    void AssignCopy(const cBase* source) override;

    // Data text; playback does not use it.
    cArray<char> m_label;
    // Play time at which the event runs.
    cTimeValue m_time;
    gcEvent m_event;
    // The line's voice-over (a gcVoiceOver).
    cHandle m_voiceOver;
    // Subtitle used when the event has no voice-over: string table and string sub-handle.
    cHandle m_textTable;
    unsigned int m_nTextString = 0;
    cHandle m_speaker;
    // When valid, the speaker's relationship of this entry supplies the real speaker.
    cHandle m_relationshipEnumeration;
    unsigned int m_nRelationshipEntry = 0;
    // Evaluated to the speaker's sound slot.
    gcDesiredValue m_soundSlot;
    bool m_bNonPositional = false;
    // The first two become the second and third objects of the line's started event.
    cArray<cHandle> m_listedObjects;
};
