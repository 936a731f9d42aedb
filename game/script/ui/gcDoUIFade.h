#pragma once
// The statement that starts a fade on a fader of a camera's interface manager or the full-screen one.
// When the fade ends the fader runs the statement's "OnCompleted" event with an initiator and a value.

#include "game/script/ui/gcUIActionTally.h"
#include "core/containers/cBaseArray.h"
#include "core/objects/cBasePtr.h"
#include "core/objects/cHandle.h"
#include "game/script/core/gcAction.h"
#include "game/script/core/gcEvent.h"
#include "game/script/core/gcRecordFrame.h"
#include "game/script/selectors/gcDesiredCamera.h"
#include "game/script/selectors/gcDesiredObject.h"
#include "game/script/selectors/gcDesiredValue.h"

class eMaterial;
class gcUIFader;

class gcDoUIFade : public gcRecordFrame<gcDoUIFade, gcAction>
{
    SNOW_TYPE(gcDoUIFade)
public:
    static constexpr unsigned int kVersion = 4;
    static constexpr unsigned int kLowestVersion = 3;

    enum eFlags : unsigned int
    {
        kFlagFullScreen = 0x1,
        kFlagUp = 0x2,
        kFlagRestart = 0x4,
    };
    enum eFader : int
    {
        kScreenFader = 0,
        kLetterboxFader = 1,
    };

    // The full-screen manager's screen fader, fading up from its level; one empty event value.
    explicit gcDoUIFade(cBase* owner);
    gcDoUIFade(const gcDoUIFade&) = delete;
    gcDoUIFade& operator=(const gcDoUIFade&) = default;
    // A fader still holding the completion event forgets it.
    ~gcDoUIFade() override;

    // Version 3 has no size.
    bool ReadFields(cReadBlock& block, cMemPool* pool);
    void VisitFields(unsigned int flags, VisitFunc visit, void* context, unsigned int mode);
    // gcExpression: 1.0 once the fade started; 0.0 without a material, without a camera (when not full
    // screen) or for another fader number.
    float Evaluate() const override { return s_tally.Note(Run()); }

    // Runs since start-up, for the program's report.
    static inline gcUIActionTally s_tally;

    // The fader a run would start, or null.
    gcUIFader* ChooseFader() const;
    const gcEvent& GetCompletedEvent() const { return m_completed; }

    int nFader = kScreenFader;
    unsigned int nFlags = kFlagFullScreen | kFlagUp;
    gcDesiredCamera camera;
    cHandleT<eMaterial> material;
    gcDesiredValue duration;
    gcDesiredValue size;
    gcEvent m_completed;
    cBasePtrT<gcDesiredObject> m_pInitiator;
    cBaseArrayT<gcExpression*> eventValues;

private:
    // The statement's work; Evaluate counts its result.
    float Run() const;
};
