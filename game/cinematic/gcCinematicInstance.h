#pragma once
// One playing run of a cinematic for one initiator: advances in game time, runs the cinematic's events
// as they come due, tells the game's scripts of its start, ending and end, and at its end goes on with
// a chained cinematic or deletes itself.

#include "core/objects/cBase.h"
#include "core/objects/cHandle.h"
#include "core/system/cTimeValue.h"

class cInStream;
class cMemPool;
class cOutStream;
class gcCinematic;
class gcCinematicEvent;
class gcEvent;
class gcVoiceOver;
struct gcEventParams;
class gcReplicationVisitor;
class gcStreamedCinematic;
class gcUI;
class gcUITextControl;

class gcCinematicInstance : public cBase
{
    SNOW_TYPE(gcCinematicInstance)
public:
    enum gcCinematicEventType : int
    {
        kEventStarted = 0,
        kEventEnding = 1,
        kEventEnded = 2,
    };

    // An instance for cinematic, which is also its owner; it plays nothing until Play. The instance of
    // a streamed cinematic's cinematic becomes that streamed cinematic's current instance.
    explicit gcCinematicInstance(cBase* cinematic);
    // Stops the line, closes the subtitles, leaves both rings; the streamed cinematic it played is
    // marked for deletion.
    ~gcCinematicInstance() override;
    // cBase: block version 1 holding nothing; instances are never stored in data files.
    bool Read(cFile& file, cMemPool* pool) override;
    // cBase: nothing.
    void Reset(cMemPool*, bool) override {}
    // cBase: the fields from the initiator to the chained parameter; the copy joins no ring.
    void AssignCopy(const cBase* source) override;

    // While one lives, a stopped instance is deleted only when the last one ends (as inside an update),
    // so that code keeping an instance across statements can ask IsDeletePending before using it.
    class gcDeferDelete
    {
    public:
        gcDeferDelete() { ++s_nUpdateDepth; }
        ~gcDeferDelete()
        {
            if (--s_nUpdateDepth == 0) {
                DeletePending();
            }
        }
        gcDeferDelete(const gcDeferDelete&) = delete;
        gcDeferDelete& operator=(const gcDeferDelete&) = delete;
    };

    // Starts the run; false when the instance is gone: the run ended at once (no events) or its
    // started statements stopped it.
    bool Play(const cHandle& initiator, float param, bool notify);
    // Ends the run; true when the instance lives on playing its chained cinematic, false when it is
    // gone or was already stopping.
    bool Stop(bool notify);
    // Advances the run by dt; false only when the run ended in this call and the instance is gone.
    // Allocates nothing. An instance stopped by the statements of an event is deleted only once the
    // outermost update returns, so the code still running on it stays valid.
    bool Update(cTimeValue dt);
    // Fires the notification events of one kind.
    void OnCinematicEvent(gcCinematicEventType type);

    // Starts the line of event index: fixes when it ends.
    void PlayVoiceOver(int index);
    // Stops the playing line's sound.
    void StopVoiceOver();
    // Closes the subtitle dialogs and forgets their controls.
    void CloseVoiceOverDialog();
    // A run read back from a capture takes the sound of its line (event index) over from the audio
    // restore: that copy is stopped and the run starts the line itself, so that its end and its stop end
    // the sound.
    void TakeRestoredLine(int index);

    // Updates every playing instance once, oldest first: the map's cinematics step. Instances that
    // the statements of an earlier one stop are passed over; instances started meanwhile are updated
    // in the same pass.
    static void UpdateAll(cTimeValue dt);
    // The save record of every playing instance that does not belong to a streamed cinematic:
    // written, or read after stopping those playing now.
    static void MemCardReplicate(gcReplicationVisitor& visitor);
    // Stops the runs of cinematic that play for initiator (every run of it with anyInitiator), oldest
    // first. Only the runs playing when the call begins are stopped, each once (a replay of cinematic
    // chained behind one is dropped): another successor that a stop starts, and a run that the ended
    // statements start again, play on, so the call always ends.
    static void StopRuns(const gcCinematic* cinematic, const cHandle& initiator, bool anyInitiator);
    // Told by a cinematic that goes away while instances that played it wait for deletion.
    static void ForgetCinematic(const gcCinematic* cinematic);
    // Told by the cinematic it plays, which goes away: deleted now, or, while a run's code is under way
    // (an update, a start or a stop whose statements freed the cinematic), it leaves the cinematic and
    // both rings, plays nothing more and is deleted once that code has returned.
    void Discard();
    // The pool instances are made in; null without a game.
    static cMemPool* GetPool();

    gcCinematic* GetCinematic() const;
    // The streamed cinematic whose cinematic this plays, or null.
    gcStreamedCinematic* GetStreamedCinematic() const;
    const cHandle& GetInitiator() const { return m_initiator; }
    float GetParam() const { return m_fParam; }
    cTimeValue GetLineEndTime() const { return m_lineEndTime; }
    int GetNextEventIndex() const { return m_nNextEvent; }
    gcUI* GetSubtitleUI() const { return m_pSubtitleUI; }
    bool IsLinePlaying() const { return m_bLinePlaying; }
    // The line's speaker, channel (-1 none), speaker sound slot (-1 none) and subtitle controls.
    const cHandle& GetSpeaker() const { return m_speaker; }
    int GetLineChannel() const { return m_nLineChannel; }
    int GetLineSoundSlot() const { return m_nLineSoundSlot; }
    // Null also once the dialog that held the control is gone.
    gcUITextControl* GetTextControl() const { return m_textControl.Get(); }
    gcUITextControl* GetSecondTextControl() const { return m_secondTextControl.Get(); }
    bool IsActive() const { return m_pNextActive != nullptr; }
    // Stopped and waiting for deletion (see gcDeferDelete).
    bool IsDeletePending() const { return m_bDeletePending; }
    // A run's code is under way (an update, a start, a stop or a gcDeferDelete).
    static bool IsUnderWay() { return s_nUpdateDepth > 0; }
    // The next instance of the active ring (back to s_pFirstActive at the end).
    gcCinematicInstance* GetNextActive() const { return m_pNextActive; }
    // The next instance of the same cinematic's ring.
    gcCinematicInstance* GetNextInCinematic() const { return m_pNextInCinematic; }

    // Time played so far; the cinematic skip waits on it.
    cTimeValue m_playTime;
    // The run started as a chained continuation: the cinematic skip may cut it at once.
    bool m_bChainedStart = false;
    // What plays when this run ends: set by callers, cleared by Play (the parameter stays).
    cHandle m_chainedCinematic;
    cHandle m_chainedInitiator;
    float m_fChainedParam = 0.0f;

    // The oldest playing instance, or null.
    static gcCinematicInstance* s_pFirstActive;

    // The fields of a run that a save record holds after its cinematic, in record order.
    struct RunFields
    {
        cHandle initiator;
        float param = 0.0f;
        cTimeValue playTime;
        cTimeValue lineEndTime;
        int nextEvent = 0;
        cHandle chainedCinematic;
        cHandle chainedInitiator;
        float chainedParam = 0.0f;
    };
    // Writes this run's fields as RunFields orders them.
    void WriteRunFields(cOutStream& out) const;
    // Reads the fields of one record; a short stream leaves the rest at their defaults.
    static void ReadRunFields(cInStream& in, RunFields& fields);
    // Takes the fields into the run as they are.
    void SetRunFields(const RunFields& fields);

private:
    // A subtitle control, held through the handle of the dialog that holds it: a spawned dialog that
    // someone else closes is freed, and the run must then find nothing rather than write into it.
    struct ControlRef
    {
        cHandle dialog;
        unsigned int control = 0;

        // The control while its dialog lives and still holds it; null otherwise.
        gcUITextControl* Get() const;
        // Whether the run has a control here (found once, live or gone since).
        bool IsKnown() const { return !dialog.IsNull(); }
        void Set(const gcUITextControl* textControl);
        void Forget() { *this = ControlRef(); }
    };

    using Link = gcCinematicInstance* gcCinematicInstance::*;
    template <Link Prev, Link Next> void LinkInto(gcCinematicInstance*& head);
    template <Link Prev, Link Next> void UnlinkFrom(gcCinematicInstance*& head);
    void JoinRings();
    void LeaveRings();
    void LeaveCinematicRing();
    void LeaveActiveRing();
    // Ends the playing line's sound and tells the scripts.
    void EndLineSound();
    // Deletes the instance, or queues it while an update runs.
    void Release();
    // Forgets the streamed cinematic it plays, marking that one for deletion.
    void ReleaseStreamedCinematic();
    // Fires event with object as the initiator and value in slot 0.
    static void Fire(const gcEvent* event, cBase* object, float value);
    // The game's event of the given index; null without a game.
    static const gcEvent* GameEvent(int which);
    static void DeletePending();

    // The line's sound and subtitles.
    void StartLineSound(const gcCinematicEvent& event, const gcVoiceOver& voiceOver);
    void ShowLineText(const gcCinematic& cinematic, const gcCinematicEvent& event, const gcVoiceOver* voiceOver);
    // Empties the subtitle texts at a line's end; the dialogs stay open.
    void ClearLineTexts();
    // Fires event with params (the initiator and the other objects) and value in slot 0.
    static void Fire(const gcEvent* event, gcEventParams& params, float value);

    cHandle m_initiator;
    float m_fParam = 0.0f;
    cTimeValue m_lineEndTime;
    int m_nNextEvent = -1;
    gcUI* m_pSubtitleUI = nullptr;
    cHandle m_speaker;
    bool m_bLinePlaying = false;
    int m_nLineChannel = -1;
    int m_nLineSoundSlot = -1;
    ControlRef m_textControl;
    ControlRef m_secondTextControl;
    bool m_bStopping = false;
    gcCinematicInstance* m_pPrevInCinematic = nullptr;
    gcCinematicInstance* m_pNextInCinematic = nullptr;
    gcCinematicInstance* m_pPrevActive = nullptr;
    gcCinematicInstance* m_pNextActive = nullptr;

    // Bookkeeping of the update: the run's serial (a chained start begins a new run), the pass that
    // last updated the instance, and the queue of instances deleted once the update returns.
    unsigned int m_nRun = 0;
    unsigned int m_nWalkMark = 0;
    // The StopRuns call that is to stop this instance; 0 for none.
    unsigned int m_nStopMark = 0;
    bool m_bDeletePending = false;
    gcCinematicInstance* m_pNextPending = nullptr;

    // A mark no instance holds yet, for a pass that visits each instance once.
    static unsigned int NextWalkMark();

    static int s_nUpdateDepth;
    static unsigned int s_nWalkMark;
    static unsigned int s_nStopMark;
    static gcCinematicInstance* s_pWalkNext;
    static gcCinematicInstance* s_pFirstPending;
};
