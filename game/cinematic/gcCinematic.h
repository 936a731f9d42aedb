#pragma once
// An in-engine cinematic: timed cinematic events, the "OnEnded" event, the dialogs its subtitles show
// in, and the ring of its playing instances.

#include "core/containers/cBaseArray.h"
#include "core/objects/cObject.h"
#include "core/system/cTimeValue.h"
#include "game/script/core/gcEvent.h"

class gcCinematicEvent;
class gcCinematicInstance;

class gcCinematic : public cObject
{
    SNOW_TYPE(gcCinematic)
public:
    explicit gcCinematic(cBase* owner);
    // Deletes its playing instances first, so none outlives what it plays.
    ~gcCinematic() override;

    // cBase: a block of version 5 exactly: the object part, the events, three option bytes, the two
    // dialog pairs and the ended event. Another version, a failing object part or an event list
    // the block cannot hold leaves the file at the block's end; false.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: nothing; a cinematic is ready once read.
    void Reset(cMemPool*, bool) override {}
    // cBase: the object part, each event, both dialogs and the ended event.
    void VisitReferences(unsigned int flags, cBase* referrer, VisitFunc visit, void* context,
                         unsigned int mode) override;
    // cBase: the object part, deep copies of the events, the option bytes, the dialog pairs and the
    // ended statements; never the playing instances.
    void AssignCopy(const cBase* source) override;

    // Whether a running copy may be cut short (the second option byte).
    bool IsStoppable() const { return m_flags[kStoppable] != 0; }
    void SetStoppable(bool stoppable) { m_flags[kStoppable] = stoppable ? 1 : 0; }
    // Subtitles of every run go to the full-screen interface.
    bool IsFullScreen() const { return m_flags[kFullScreen] != 0; }
    void SetFullScreen(bool on) { m_flags[kFullScreen] = on ? 1 : 0; }
    unsigned char GetOptionByte(int i) const { return m_flags[i]; }

    int GetNumEvents() const { return m_events.GetSize(); }
    // Event i, or null for an empty slot or an index outside the list.
    gcCinematicEvent* GetEvent(int i) const;
    // The time of event i; 0 for an empty slot.
    cTimeValue GetEventTime(int i) const;

    // In file order; playback takes the times as they stand.
    cBaseArrayT<gcCinematicEvent*> m_events;
    // Dialog and text control of the subtitle, and of a voice-over's second text.
    cHandle m_subtitleDialog;
    unsigned int m_nSubtitleControl = 0;
    cHandle m_secondDialog;
    unsigned int m_nSecondControl = 0;
    gcEvent m_onEnded;
    // Head of the ring of its playing instances; null when none plays.
    gcCinematicInstance* m_pFirstInstance = nullptr;

private:
    // The first option byte is read and copied only; the second is the stoppable flag.
    static constexpr int kStoppable = 1;
    static constexpr int kFullScreen = 2;
    unsigned char m_flags[3] = {};
};
